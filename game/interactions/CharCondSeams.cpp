/*
 * Answers two interaction queries with fixed values, -1 and 0, logging each call.
 */
#include "game/interactions/CharCondSeams.h"

#include "davade/qocore/qoseams.h"

int32_t TrackedPairs_Entry(const GameObject*) {
    QoSeamCall("TrackedPairs_Entry");
    return -1;
}

int32_t BusStop_PartyCounter(const GameObject*) {
    QoSeamCall("BusStop_PartyCounter");
    return 0;
}
