// The cutscene flag mask: cutscene playback sets its bits at given times and
// clears them again; the game applies it through CutsceneFlagApply.
#pragma once

#include <cstdint>

extern uint32_t CutsceneFlagMask;

// What the cutscene player passes to every gizmo's SetHiddenByCutscene while
// a cutscene runs (0 when it ends).
constexpr int32_t kCutsceneHideValue = 1;

void CutsceneFlagsResetForTests();
