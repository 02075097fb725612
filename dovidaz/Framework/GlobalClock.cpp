/*
 * Keeps the clock as one float, zero at start; setting replaces the value.
 */
#include "dovidaz/Framework/GlobalClock.h"

constinit float g_globalClock = 0.0f;

void GlobalClock_Set(float seconds) { g_globalClock = seconds; }

float GlobalClock_Get() { return g_globalClock; }

void GlobalClockResetForTests() { g_globalClock = 0.0f; }
