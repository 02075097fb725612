// The cutscene flag mask: cutscene playback sets its bits at given times and
// clears them again; the game applies it through CutsceneFlagApply.
#pragma once

#include <cstdint>

extern uint32_t CutsceneFlagMask;

void CutsceneFlagsResetForTests();
