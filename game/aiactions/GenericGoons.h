// The game's two generic-goon character types, with a gun and without one:
// set by the script action "SetGenericGoon", used by "CreateCreatures";
// -1 none (the level start clears them).
#pragma once

#include <cstdint>

extern int32_t GenericGoon_GunType;
extern int32_t GenericGoon_PlainType;
