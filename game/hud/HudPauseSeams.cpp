#include "game/hud/HudPauseSeams.h"

#include "davade/qocore/qoseams.h"

constinit SpringValue Hud_PauseSprings[2] = {};
constinit float Hud_PauseValue = 0.0f;
constinit int32_t PlayerAssign_Showing = 0;
constinit float HintBox_Timer = 0.0f;

int32_t PlayerAssign_IsShowing() { return PlayerAssign_Showing; }

void PlayerAssign_Close() {
    QoSeamCall("PlayerAssign_Close");
    PlayerAssign_Showing = 0;
}

void HintBox_ClearTimer() { HintBox_Timer = 0.0f; }

void HudPauseSeamsResetForTests() {
    Hud_PauseSprings[0] = Hud_PauseSprings[1] = SpringValue{};
    Hud_PauseValue = 0.0f;
    PlayerAssign_Showing = 0;
    HintBox_Timer = 0.0f;
}
