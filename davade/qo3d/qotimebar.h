// The time-bar profiler's measuring pair: code puts QoTimeBarStart and
// QoTimeBarStop around a section (row -1 is the frame bar) so that the
// profiling display can show how long the section took. The profiler is not
// built yet: both do nothing and a stop answers 0 microseconds.
#pragma once

#include <cstdint>

void QoTimeBarStart(int32_t row, int32_t column, const char* label);
// The section's accumulated microseconds.
int32_t QoTimeBarStop(int32_t row, int32_t column);
