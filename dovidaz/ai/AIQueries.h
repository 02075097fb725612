// Queries the game makes of the AI library's world: the ground below a
// point.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The height of the ground below the point, 2000000.0 when none is found.
// With the AI library's physics world (AI_SetPhysicsWorld): a ray from the
// point raised by `offset` straight down 1000 units, against static bodies
// only. Without one: the floor probe (ProbeFloorCeiling) with `value`,
// `offset` as both ranges and the flag mask.
float Ground_HeightBelow(const QoVec* point, float value, float offset, int32_t flags);
