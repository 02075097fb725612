#include "game/builder/BuilderGizmoTaps.h"

uint8_t Builder_RedrawFlags[2] = {};
uint32_t BuilderCategoryMask = 0;

void* BuilderEditor_FindPieceForGizmo(BuilderEditorRecord*, WorldInfo*, GizmoBase*) {
    return nullptr;
}

bool BuilderPiece_StartsInvisible(const void* piece) {
    return piece && (static_cast<const BuilderPieceNode*>(piece)->flags & 1u) != 0;
}

void BuilderEditor_ForgetGizmo(BuilderEditorRecord*, GizmoBase*, int32_t, int32_t) {}

void BuilderEditor_ForEachLinkedGroup(WorldInfo*, BuilderGroupFn, void*) {}
void BuilderEditor_AdoptGizmo(WorldInfo*, GizmoBase*) {}

void BuilderGizmoTapsResetForTests() {
    Builder_RedrawFlags[0] = Builder_RedrawFlags[1] = 0;
    BuilderCategoryMask = 0;
}
