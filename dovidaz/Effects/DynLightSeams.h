// The game's dynamic lights as the character code switches them before the
// level lighting keeps them: no light exists yet. Each switch notes its call
// in the seam log (davade/qocore/qoseams.h) and is kept in DynLight_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Switches the light on or off; whether it was on (never yet). A negative
// handle is no light: nothing happens and nothing is noted.
int32_t DynLight_SetOn(int32_t light, int32_t on);
// Placing a light: noted and kept the same way; nothing for a negative
// handle. Moves the light to the point.
void DynLight_SetPosition(int32_t light, const QoVec* point);
// The light's inner and outer range.
void DynLight_SetRange(int32_t light, float inner, float outer);
// The light's two colours (red, green, blue); null leaves one unchanged.
void DynLight_SetColours(int32_t light, const QoVec* first, const QoVec* second);

struct DynLightRecord {
    int32_t switches = 0;
    int32_t light = -1;  // the last light switched
    int32_t on = -1;     // and how
    // DynLight_SetPosition, SetRange and SetColours calls, and what they set.
    int32_t placements = 0;
    int32_t ranges = 0;       // of them SetRange
    int32_t colourCalls = 0;  // and SetColours
    QoVec position = {};
    float range[2] = {};
    QoVec colours[2] = {};
};
extern DynLightRecord DynLight_Record;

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
