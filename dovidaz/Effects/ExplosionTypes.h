// The particle types of the standard explosion: three effects fired
// together, filled when the level's particle library loads (-1 none).
#pragma once

#include <cstdint>

constexpr int32_t kExplosionTypeCount = 3;
extern int32_t Particles_ExplosionTypes[kExplosionTypeCount];
// The spark particle type (carts' wheels), filled with the explosion types;
// -1 none.
extern int32_t Particles_SparkType;

// All four back to -1.
void ExplosionTypes_Reset();
