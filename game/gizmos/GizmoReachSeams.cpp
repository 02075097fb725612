/*
 * Searches the shared gizmo list through Gizmos_NearestOf, ignoring the world; the reset drops the
 * list without freeing it.
 */
#include "game/gizmos/GizmoReachSeams.h"

constinit ReachGizmo* Gizmos_ReachList = nullptr;
constinit int32_t Gizmos_ReachCount = 0;

ReachGizmo* Gizmos_FindNearest(WorldInfo*, const QoVec* point, float reach) {
    return Gizmos_NearestOf(Gizmos_ReachList, Gizmos_ReachCount, point, reach);
}

void GizmoReachSeamsResetForTests() {
    Gizmos_ReachList = nullptr;
    Gizmos_ReachCount = 0;
}
