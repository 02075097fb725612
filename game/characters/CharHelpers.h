// Small services of the game's character API that other parts of the game
// call.
#pragma once

#include <cstdint>

// The number of events of a random process in a time step: the expected
// count rate x step as a 16.16 fixed-point number, its integer part (at most
// 0xFFFF) plus 1 when the upper 16 bits of a fresh engine random number are
// below its fraction. A rate or step of 0 (or below) gives 0.
int32_t RandomEventCount(float ratePerSecond, float timeStep);
// The same for a rate given per 1/60 s.
int32_t RandomEventCountPerFrame(float ratePerFrame, float timeStep);
