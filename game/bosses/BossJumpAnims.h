// The jump animations a boss fight imposes on a character: three overrides
// (take-off, in the air, landing) with their mode, and the take-off
// animation as the character's current jump animation.
#pragma once

#include <cstdint>

struct GameObject;

// GameObject::jumpAnimOverrideMode once the overrides are set.
constexpr uint8_t kJumpAnimOverrideMode = 2;

// Sets the three overrides (-1 keeps one) and the mode, and the take-off
// animation (when given) as the current jump animation. Null does nothing.
void Char_SetJumpAnimOverrides(GameObject* character, int32_t takeOff, int32_t inAir,
                               int32_t landing);
