#include "game/hud/HudLevelSeams.h"

#include "davade/qocore/qoseams.h"

constinit float Hud_SmoothedValues[3] = {};
void DoorWeb_TakeWorld(WorldInfo*) { QoSeamCall("DoorWeb_TakeWorld"); }
void HudLevelSeamsResetForTests() {
    Hud_SmoothedValues[0] = Hud_SmoothedValues[1] = Hud_SmoothedValues[2] = 0.0f;
}
