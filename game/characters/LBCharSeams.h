// What the level-script actions ask of the characters' later services: the
// suit a character wears and the flag that blocks releasing take-overs. Calls note themselves in
// the seam log.
#pragma once

#include <cstdint>

struct GameObject;

// The suit the character wears, -1 none.
int32_t Char_WornSuit(const GameObject* character);

// Set: take-overs cannot be released.
extern uint8_t TakeOver_ReleaseBlocked;

void LBCharSeamsResetForTests();
