/*
 * Answers the blow-up search from a global record: a call logs its seam, counts itself, keeps four
 * arguments and returns the preset answer, null until one is set. The reset also drops that
 * answer.
 */
#include "game/gizmokinds/ATStandIns.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/RubbleKeeper.h"

constinit BlowUpFindTargetRecord BlowUp_FindTargetRecord = {};

BlowUp* BlowUpManager::FindTarget(GameObject* character, float range, float height, float,
                                  int32_t kind, uint32_t, uint32_t) {
    QoSeamCall("BlowUp_FindTarget");
    BlowUpFindTargetRecord& r = BlowUp_FindTargetRecord;
    ++r.calls;
    r.character = character;
    r.range = range;
    r.height = height;
    r.kind = kind;
    return r.answer;
}

void BlowUpFindTargetResetForTests() { BlowUp_FindTargetRecord = BlowUpFindTargetRecord{}; }
