// Countdowns in seconds that run with the frame time things receive.
#pragma once

#include <cstdint>

// Takes this frame's time (the framework's scaled frame time; 0 before a
// framework exists) off the timer; 1 when the timer is then at 0 or below,
// else 0. A null timer answers 0.
int32_t FrameworkTimerTick(float* timer);
