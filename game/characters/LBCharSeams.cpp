/*
 * Answers that no character wears a suit and holds the release-block flag.
 */
#include "game/characters/LBCharSeams.h"

#include "davade/qocore/qoseams.h"

uint8_t TakeOver_ReleaseBlocked = 0;

int32_t Char_WornSuit(const GameObject*) { return -1; }

void LBCharSeamsResetForTests() { TakeOver_ReleaseBlocked = 0; }
