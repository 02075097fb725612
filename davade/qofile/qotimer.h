// Reading the high-resolution counter and turning readings into seconds. The
// counter frequency is fixed once at start-up (QoTimerInit).
#pragma once

#include <cstdint>

void QoTimerGetTicks(uint64_t* reading);
// Seconds in a reading (or a difference of two), 0 while the frequency is unknown.
float QoTimerTicksToSeconds(uint64_t reading);
