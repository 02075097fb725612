// The world's light set as the game's item lights use it before the dynamic
// lights take point lights: whether the world's lights are on, and a point
// light of a strength and an ARGB colour put into the set for this frame.
// Recorded: the seam log notes "WorldLights_AddPoint"; the calls and the last
// light are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Non-zero while the world's lights are on (1 at start).
extern int32_t WorldLights_On;
void WorldLights_AddPoint(const QoVec* position, float strength, uint32_t colour);

struct WorldLightRecord {
    int32_t calls;
    QoVec position;
    float strength;
    uint32_t colour;
};
extern WorldLightRecord WorldLights_Record;

void WorldLightSeamsResetForTests();
