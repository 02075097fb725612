#include "game/gizmos/GizmoReachSeams.h"

constinit ReachGizmo* Gizmos_ReachList = nullptr;
constinit int32_t Gizmos_ReachCount = 0;

ReachGizmo* Gizmos_FindNearest(WorldInfo*, const QoVec* point, float reach) {
    if (!point || !Gizmos_ReachList || !(reach >= 0.0f))
        return nullptr;
    ReachGizmo* nearest = nullptr;
    float best = reach * reach;
    for (int32_t i = 0; i < Gizmos_ReachCount; ++i) {
        const QoVec& p = Gizmos_ReachList[i].position;
        const float dx = p.x - point->x, dy = p.y - point->y, dz = p.z - point->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d <= best) {
            best = d;
            nearest = &Gizmos_ReachList[i];
        }
    }
    return nearest;
}

void GizmoReachSeamsResetForTests() {
    Gizmos_ReachList = nullptr;
    Gizmos_ReachCount = 0;
}
