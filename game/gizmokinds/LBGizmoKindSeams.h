// What the level-script actions ask of gizmo kinds whose own code is not
// built yet: obstacle looping, teleport pads and the switch between
// animation and physics. Each call notes itself in the seam log and is
// recorded with its arguments.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class GizmoBase;

// The obstacle's looping on or off (its no-loop bit and its animation set).
void GizmoObstacle_SetLooping(GizmoBase* obstacle, int32_t on);
// The position of the hatch's first (0, its base) or second (1, where a
// character comes out) pad; another gizmo's own position. Built with the
// hatches (game/gizmokinds/transport/GizmoTeleport.cpp); records the pad
// asked for.
const QoVec* Teleport_PadPosition(GizmoBase* teleport, int32_t pad);
// The gizmo's animation set physics-driven (on) or animation-driven.
void Gizmo_SetDynamic(GizmoBase* gizmo, int32_t on);

struct LBGizmoKindRecord {
    GizmoBase* looped = nullptr;
    int32_t loopOn = -1;
    GizmoBase* dynamicGizmo = nullptr;
    int32_t dynamicOn = -1;
    int32_t padAsked = -1;
};
extern LBGizmoKindRecord LBGizmoKind_Record;

void LBGizmoKindSeamsResetForTests();
