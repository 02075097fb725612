// The gizmos within a character's reach as the character rules look for
// them, before the gizmo kinds exist: each gizmo's place, axis and flag
// word. The level's gizmos are a list tests fill.
#pragma once

#include "davade/qomath/qotypes.h"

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

void GizmoReachSeamsResetForTests();
