// The game's seven slab-burst effects: the particle-effect types a pile of
// slabs bursts with when pieces fly or break loose. Each id is -1 (no
// burst) until the particle-effect type list fills the table at start-up.
#pragma once

#include <cstdint>

constexpr int32_t kSlabBurstCount = 7;
extern int32_t Effects_SlabBurstIds[kSlabBurstCount];

// Every id back to -1.
void SlabBurstsResetForTests();
