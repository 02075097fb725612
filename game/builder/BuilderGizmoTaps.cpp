/*
 * Stands in for the builder's piece look-up with a small fixed table that tests fill through
 * BuilderEditor_SetPieceForTests and BuilderEditor_FindPieceForGizmo searches. An entry with a
 * null gizmo is free. The calls that would change or walk builder pieces do nothing, and marker
 * draws are only counted.
 */
#include "game/builder/BuilderGizmoTaps.h"

uint8_t Builder_RedrawFlags[2] = {};
uint32_t BuilderCategoryMask = 0;

namespace {

struct BuilderGizmoTapsPiece {
    const GizmoBase* gizmo;
    const BuilderPieceNode* piece;
};
BuilderGizmoTapsPiece BuilderGizmoTaps_pieces[kBuilderTestPieces] = {};
int32_t BuilderGizmoTaps_markerDraws = 0;

}  // namespace

void* BuilderEditor_FindPieceForGizmo(BuilderEditorRecord*, WorldInfo*, GizmoBase* gizmo) {
    // The null test keeps a null gizmo from matching a free entry.
    for (const BuilderGizmoTapsPiece& p : BuilderGizmoTaps_pieces)
        if (gizmo && p.gizmo == gizmo)
            return const_cast<BuilderPieceNode*>(p.piece);
    return nullptr;
}

void BuilderEditor_SetPieceForTests(const GizmoBase* gizmo, const BuilderPieceNode* piece) {
    // Looks for the gizmo's own entry first, so setting it again replaces its piece instead of
    // adding a second entry.
    for (BuilderGizmoTapsPiece& p : BuilderGizmoTaps_pieces)
        if (p.gizmo == gizmo) {
            p.piece = piece;
            // A null piece frees the entry for another gizmo.
            if (!piece)
                p.gizmo = nullptr;
            return;
        }
    // Takes the first free entry; when all 16 are in use, the table stays unchanged.
    for (BuilderGizmoTapsPiece& p : BuilderGizmoTaps_pieces)
        if (!p.gizmo && piece) {
            p = {gizmo, piece};
            return;
        }
}

bool BuilderPiece_StartsInvisible(const void* piece) {
    return piece && (static_cast<const BuilderPieceNode*>(piece)->flags & 1u) != 0;
}

void BuilderEditor_ForgetGizmo(BuilderEditorRecord*, GizmoBase*, int32_t, int32_t) {}

void BuilderEditor_ForEachLinkedGroup(WorldInfo*, BuilderGroupFn, void*) {}
void BuilderEditor_AdoptGizmo(WorldInfo*, GizmoBase*) {}

void BuilderEditor_DrawLinkMarker(WorldInfo*) { ++BuilderGizmoTaps_markerDraws; }
int32_t BuilderEditor_LinkMarkerDrawsForTests() { return BuilderGizmoTaps_markerDraws; }

void BuilderGizmoTapsResetForTests() {
    BuilderGizmoTaps_markerDraws = 0;
    Builder_RedrawFlags[0] = Builder_RedrawFlags[1] = 0;
    BuilderCategoryMask = 0;
    for (BuilderGizmoTapsPiece& p : BuilderGizmoTaps_pieces)
        p = {};
}
