// The obstacle gizmo's record as the game rules read it, and the gizmo kind
// of the door networks, before the gizmo kinds exist.
#pragma once

#include <cstdint>

struct GizObstacle {
    uint8_t type;
    float motion2;       // the second motion value
    uint32_t flags;      // bits 0x4, 0x20, 0x80 are read
    int16_t soundId;     // -1 none
    uint32_t ruleFlags;  // the bits the game's obstacle rules test
};

// The gizmo kind index of the door networks in a level's gizmo set (-1 until
// the gizmo kinds are registered).
extern int32_t GizKind_DoorNetwork;

void ObstacleGizmoSeamsResetForTests();
