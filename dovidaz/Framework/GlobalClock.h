// The global clock that synchronised animations follow, in seconds. The
// game's frame loop sets it; until then it stays where it was last set.
#pragma once

extern float g_globalClock;

void GlobalClock_Set(float seconds);
float GlobalClock_Get();
void GlobalClockResetForTests();
