/*
 * Both functions note the call by name and return null, so callers must cope with having no record
 * or piece.
 */
#include "game/builder/AdventureSeams.h"

#include "davade/qocore/qoseams.h"

const QuestforgeRecord* Questforge_CurrentRecord() {
    QoSeamCall("Questforge_CurrentRecord");
    return nullptr;
}

const BuilderPiece* BuilderEditor::FindPieceForGizmo(const GIZMO*) {
    QoSeamCall("BuilderEditor::FindPieceForGizmo");
    return nullptr;
}
