// The game's control mode word, set by the game flow: while it is 1 the
// characters' torpedo stocks stand still.
#pragma once

#include <cstdint>

extern int32_t Game_ControlMode;

void ReinsResetForTests();
