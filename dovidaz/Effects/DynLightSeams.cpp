#include "dovidaz/Effects/DynLightSeams.h"

#include "davade/qocore/qoseams.h"

constinit DynLightRecord DynLight_Record;
constinit FearLightRecord* FearLight_Level = nullptr;

void FearLight_AddZone(FearLightRecord* record, const QoVec* point, float radius, float strength,
                       float falloff) {
    if (!record || !point)
        return;
    ++record->zones;
    record->point = *point;
    record->radius = radius;
    record->strength = strength;
    record->falloff = falloff;
}

int32_t DynLight_SetOn(int32_t light, int32_t on) {
    if (light < 0)
        return 0;
    QoSeamCall("DynLight_SetOn");
    ++DynLight_Record.switches;
    DynLight_Record.light = light;
    DynLight_Record.on = on;
    return 0;
}

void DynLight_SetPosition(int32_t light, const QoVec* point) {
    if (light < 0 || !point)
        return;
    QoSeamCall("DynLight_SetPosition");
    ++DynLight_Record.placements;
    DynLight_Record.light = light;
    DynLight_Record.position = *point;
}

void DynLight_SetRange(int32_t light, float inner, float outer) {
    if (light < 0)
        return;
    QoSeamCall("DynLight_SetRange");
    ++DynLight_Record.placements;
    ++DynLight_Record.ranges;
    DynLight_Record.light = light;
    DynLight_Record.range[0] = inner;
    DynLight_Record.range[1] = outer;
}

void DynLight_SetColours(int32_t light, const QoVec* first, const QoVec* second) {
    if (light < 0)
        return;
    QoSeamCall("DynLight_SetColours");
    ++DynLight_Record.placements;
    ++DynLight_Record.colourCalls;
    DynLight_Record.light = light;
    if (first)
        DynLight_Record.colours[0] = *first;
    if (second)
        DynLight_Record.colours[1] = *second;
}

void DynLightSeamsResetForTests() {
    DynLight_Record = DynLightRecord{};
    FearLight_Level = nullptr;
}
