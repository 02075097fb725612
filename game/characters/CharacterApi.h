// The game's character API as far as the start-up uses it before the
// character types, the animation player and the character helpers exist:
// the animation-name hook the character system is given, and the two
// character silhouette materials.
#pragma once

#include <cstdint>

// The game animation id of an animation name; -1 for a name without one
// (every name until the game's animation table exists).
int32_t CharAnim_IdFromName(const char* animationName);

// Creates the two silhouette materials the characters are drawn with behind
// walls. Not made yet: the call is noted in the seam log.
void CharSilhouette_Init();
