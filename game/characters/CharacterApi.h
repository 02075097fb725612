// The game's character API as far as the start-up uses it before the
// character types and the animation player exist: the animation-name hook
// the character system is given, and the two character silhouette materials
// (game/characters/CharHelpers.h).
#pragma once

#include "game/characters/CharHelpers.h"

#include <cstdint>

// The game animation id of an animation name; -1 for a name without one
// (every name until the game's animation table exists).
int32_t CharAnim_IdFromName(const char* animationName);
