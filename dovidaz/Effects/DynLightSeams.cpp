/*
 * Counts the zones added to a record and overwrites the single stored zone, so only the latest one
 * can be read back.
 */
#include "dovidaz/Effects/DynLightSeams.h"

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

void DynLightSeamsResetForTests() { FearLight_Level = nullptr; }
