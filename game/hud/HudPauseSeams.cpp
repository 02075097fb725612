/*
 * Holds the pause values and the hint box timer as plain globals; HintBox_ClearTimer touches the
 * timer alone, the test reset all of them.
 */
#include "game/hud/HudPauseSeams.h"

#include "davade/qocore/qoseams.h"

constinit SpringValue Hud_PauseSprings[2] = {};
constinit float Hud_PauseValue = 0.0f;
constinit float HintBox_Timer = 0.0f;

void HintBox_ClearTimer() { HintBox_Timer = 0.0f; }

void HudPauseSeamsResetForTests() {
    Hud_PauseSprings[0] = Hud_PauseSprings[1] = SpringValue{};
    Hud_PauseValue = 0.0f;
    HintBox_Timer = 0.0f;
}
