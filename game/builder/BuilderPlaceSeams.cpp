/*
 * Logs and counts placement requests and remembers the last character, without moving it; the
 * world and flags are ignored.
 */
#include "game/builder/BuilderPlaceSeams.h"

#include "davade/qocore/qoseams.h"

constinit BuilderPlaceRecord Builder_PlaceRecord = {};

void Builder_PlaceAtStartPoint(WorldInfo*, GameObject* character, int32_t) {
    QoSeamCall("Builder_PlaceAtStartPoint");
    ++Builder_PlaceRecord.calls;
    Builder_PlaceRecord.character = character;
}

void BuilderPlaceSeamsResetForTests() { Builder_PlaceRecord = {}; }
