// The gizmos a player may aim a throw at, as the special-move targeting
// looks for them before the gizmo kinds exist: the level's target gizmo kind
// and a list of its gizmos that tests fill.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The gizmo kind whose gizmos are throw targets (-1 until the gizmo kinds
// register it: no gizmo targets then).
extern int32_t GizKind_ThrowTarget;

struct TargetGizmo {
    QoVec position;
    uint32_t flags;        // handed on with the target
    uint32_t abilityMask;  // the type ability bits that may use it; 0 every type
    uint8_t active;
    uint8_t visible;
};

// The level's gizmos of that kind (null: none).
extern TargetGizmo* TargetGizmos_List;
extern int32_t TargetGizmos_Count;

void TargetGizmoSeamsResetForTests();
