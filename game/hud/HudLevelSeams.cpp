/*
 * Logs the door web's two calls by name without using their arguments, and holds its present flag
 * and three floats, all zero at start and after the reset.
 */
#include "game/hud/HudLevelSeams.h"

#include "davade/qocore/qoseams.h"

constinit float Hud_SmoothedValues[3] = {};
constinit int32_t DoorWeb_Present = 0;
void DoorWeb_TakeWorld(WorldInfo*) { QoSeamCall("DoorWeb_TakeWorld"); }
void DoorWeb_RecordDoor(void*, void*) { QoSeamCall("DoorWeb_RecordDoor"); }
void HudLevelSeamsResetForTests() {
    DoorWeb_Present = 0;
    Hud_SmoothedValues[0] = Hud_SmoothedValues[1] = Hud_SmoothedValues[2] = 0.0f;
}
