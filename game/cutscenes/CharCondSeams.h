// The level's bug pits as the game's character conditions ask about them.
// Not built yet: the level has no pits (each call is noted in the seam log).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Every pit kind.
constexpr uint32_t kBugPitAllKinds = 0xFFFF;

// The current level's bug-pit list (null: none).
const void* BugPits_Level();
// Non-zero when a pit of the list whose kind is in the mask covers the point
// (its w is 1.0).
int32_t BugPits_Covers(const void* pits, const QoVec4* point, uint32_t kindMask);
