// What spawning asks of the shadows before their per-level parts exist: the
// shadow pool (which has no shadows to hand out yet). Each call notes itself
// in the seam log (davade/qocore/qoseams.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// A shadow handle from the shadow pool: -1, none is free yet.
int32_t ShadowPool_Take();
// Shows and resets a handle taken from the pool; nothing for -1.
void ShadowPool_Show(int32_t handle);
void ShadowPool_Reset(int32_t handle);
