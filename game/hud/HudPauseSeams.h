// What the pause asks of the HUD before its panels exist: the two smoothed
// values and the value the pause resets, and the hint box timer.
#pragma once

#include "game/characters/SpringValue.h"

#include <cstdint>

extern SpringValue Hud_PauseSprings[2];
extern float Hud_PauseValue;

// The hint box timer (seconds); cleared by HintBox_ClearTimer.
extern float HintBox_Timer;
void HintBox_ClearTimer();

void HudPauseSeamsResetForTests();
