// What hits and respawns ask of the game's play settings before they are
// kept: the difficulty value of the current play settings (1 to 10) and the
// adaptive difficulty's additions (recorded: the seam log notes
// "AdaptiveDifficulty_Add" and the sum is kept).
#pragma once

#include <cstdint>

// The difficulty value of the current play settings, 1 to 10 (1 at start).
extern uint8_t DifficultyValue;

void AdaptiveDifficulty_Add(float amount);
extern float AdaptiveDifficulty_Added;

void HitFlowSeamsResetForTests();
