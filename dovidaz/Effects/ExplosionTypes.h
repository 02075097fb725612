// The particle types of the standard explosion: three effects fired
// together, filled when the level's particle library loads (-1 none).
#pragma once

#include <cstdint>

constexpr int32_t kExplosionTypeCount = 3;
extern int32_t Particles_ExplosionTypes[kExplosionTypeCount];

// All three back to -1.
void ExplosionTypes_Reset();
