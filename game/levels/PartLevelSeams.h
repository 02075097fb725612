// What loose parts ask of the level layer before its sections exist: the
// ripple effect of each terrain surface type (from the level's ripple-effect
// section).
#pragma once

#include "game/levels/surfacetypes.h"

#include <cstdint>

// The ripple effect of a surface type; -1 (none) for a type outside the
// table and, at start, for every type.
extern int32_t Level_RippleEffects[kSurfaceTypeCount];
int32_t Level_RippleEffectFor(int32_t surfaceType);

void PartLevelSeamsResetForTests();
