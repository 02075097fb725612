// What the level-script actions ask of the characters' later services: the
// suits (none until they exist), the customiser's no-time-limit flag and the
// flag that blocks releasing take-overs. Calls note themselves in the seam
// log.
#pragma once

#include <cstdint>

struct GameObject;

// The suit after suit; -1 (none) until the suits exist.
int32_t Suits_Next(int32_t suit);
// 1 when the suit is owned; 0 until the suits exist.
int32_t Suits_IsOwned(int32_t suit);
int32_t Suits_Count();
// The suit's two character indexes (-1 none).
void Suit_CharIndexes(int32_t suit, int32_t* first, int32_t* second);
// The suit the character wears, -1 none.
int32_t Char_WornSuit(const GameObject* character);

// Set: take-overs cannot be released.
extern uint8_t TakeOver_ReleaseBlocked;
// Set: the character customiser has no time limit.
extern uint8_t CharCustomiser_NoTimeLimit;

void LBCharSeamsResetForTests();
