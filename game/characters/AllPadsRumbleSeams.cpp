/*
 * Records a rumble request without driving a pad: the calls add up, while strength and ticks are
 * those of the latest call.
 */
#include "game/characters/AllPadsRumbleSeams.h"

#include "davade/qocore/qoseams.h"

constinit AllPadsRumbleRecord Rumble_AllPlayersRecord = {};

void Rumble_AllPlayers(float strength, int32_t ticks) {
    QoSeamCall("Rumble_AllPlayers");
    ++Rumble_AllPlayersRecord.calls;
    Rumble_AllPlayersRecord.strength = strength;
    Rumble_AllPlayersRecord.ticks = ticks;
}

void AllPadsRumbleSeamsResetForTests() { Rumble_AllPlayersRecord = AllPadsRumbleRecord{}; }
