// What the pause asks of the HUD before its panels exist: the two smoothed
// values and the value the pause resets, the player and input-device
// assignment overlay's showing state, and the hint box timer.
#pragma once

#include "game/characters/SpringValue.h"

#include <cstdint>

extern SpringValue Hud_PauseSprings[2];
extern float Hud_PauseValue;

// Whether the assignment overlay is shown; closing it clears the flag and is
// noted in the seam log.
extern int32_t PlayerAssign_Showing;
int32_t PlayerAssign_IsShowing();
void PlayerAssign_Close();

// The hint box timer (seconds); cleared by HintBox_ClearTimer.
extern float HintBox_Timer;
void HintBox_ClearTimer();

void HudPauseSeamsResetForTests();
