/*
 * Keeps two polygon pointers and an exit counter, which the reset puts back to null and zero.
 */
#include "game/hud/FlightAreaSeams.h"

#include "davade/qocore/qoseams.h"

constinit const PointPath* PlayerArea_Polygons[2] = {};
constinit int PlayerArea_ExitCalls = 0;

void PlayerArea_Exit(GameObject*) {
    QoSeamCall("PlayerArea_Exit");
    ++PlayerArea_ExitCalls;
}

void FlightAreaSeamsResetForTests() {
    PlayerArea_Polygons[0] = PlayerArea_Polygons[1] = nullptr;
    PlayerArea_ExitCalls = 0;
}
