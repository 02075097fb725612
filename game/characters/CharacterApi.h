// The game's character API as far as the start-up uses it: the animation-name hook
// the character system is given, and the two character silhouette materials
// (game/characters/CharHelpers.h).
#pragma once

#include "game/characters/CharHelpers.h"

#include <cstdint>

// The game animation id of an animation name or alias in the game's anim
// table (game/characters/CharAnimTable.h); -1 for a name without one.
int32_t CharAnim_IdFromName(const char* animationName);
