/*
 * Defines the throw target kind and list, starting from and resetting to no targets.
 */
#include "game/gizmos/TargetGizmoSeams.h"

constinit int32_t GizKind_ThrowTarget = -1;
constinit TargetGizmo* TargetGizmos_List = nullptr;
constinit int32_t TargetGizmos_Count = 0;

void TargetGizmoSeamsResetForTests() {
    GizKind_ThrowTarget = -1;
    TargetGizmos_List = nullptr;
    TargetGizmos_Count = 0;
}
