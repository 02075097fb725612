// The gizmos within a character's reach as the character rules look for
// them, before the gizmo kinds exist: each gizmo's place, axis and flag
// word. The level's gizmos are a list tests fill.
#pragma once

#include "davade/qomath/qovec.h"

#include <cstdint>

struct WorldInfo;

struct ReachGizmo {
    QoVec position;
    QoVec axis;  // the gizmo's axis
    uint32_t flags;
};

// The level's gizmos (null: none).
extern ReachGizmo* Gizmos_ReachList;
extern int32_t Gizmos_ReachCount;

// The gizmo nearest to `point` no further than `reach` away; null when there
// is none (or no point, or a negative reach).
ReachGizmo* Gizmos_FindNearest(WorldInfo* world, const QoVec* point, float reach);

// The record of the list (each with a `position`) nearest to `point` no
// further than `reach` away; the first of equally near ones; null when there
// is none (or no list or point, or a negative reach).
template <typename Record>
Record* Gizmos_NearestOf(Record* list, int32_t count, const QoVec* point, float reach) {
    if (!list || !point || !(reach >= 0.0f))
        return nullptr;
    Record* nearest = nullptr;
    float best = reach * reach;
    for (int32_t i = 0; i < count; ++i) {
        const float d = QoVecDistSqrOnly(&list[i].position, point);
        if (d < best || (d == best && !nearest)) {
            best = d;
            nearest = &list[i];
        }
    }
    return nearest;
}

void GizmoReachSeamsResetForTests();
