/*
 * Counts the point lights handed in and keeps the last one's values, each call overwriting the one
 * before.
 */
#include "dovidaz/Effects/WorldLightSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t WorldLights_On = 1;
constinit WorldLightRecord WorldLights_Record = {};

void WorldLights_AddPoint(const QoVec* position, float strength, uint32_t colour) {
    QoSeamCall("WorldLights_AddPoint");
    ++WorldLights_Record.calls;
    // A null position is stored as a value-initialised vector and still counted.
    WorldLights_Record.position = position ? *position : QoVec{};
    WorldLights_Record.strength = strength;
    WorldLights_Record.colour = colour;
}

void WorldLightSeamsResetForTests() {
    WorldLights_On = 1;
    WorldLights_Record = WorldLightRecord{};
}
