// The level's record of light zones that keep fear away, before the level
// lighting keeps such zones.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The level's record of light zones that keep fear away (null: the level has
// none; no level makes one yet). A zone given to it is counted and the last
// one kept.
struct FearLightRecord {
    int32_t zones = 0;
    QoVec point = {};
    float radius = 0.0f;
    float strength = 0.0f;
    float falloff = 0.0f;  // 0 a bright zone, -1 a dim one
};
extern FearLightRecord* FearLight_Level;
void FearLight_AddZone(FearLightRecord* record, const QoVec* point, float radius, float strength,
                       float falloff);

void DynLightSeamsResetForTests();
