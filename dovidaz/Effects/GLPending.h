// The dynamic-light settings the hand glow asks for before the level
// lighting keeps its lights: range, colours and position. A negative handle
// is no light: nothing happens and nothing is noted. Each call notes itself
// in the seam log (davade/qocore/qoseams.h) and is kept in
// DynLight_Settings.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// The light's inner and outer range.
void DynLight_SetRange(int32_t light, float inner, float outer);
// The light's two colours (red, green, blue in x, y, z); null leaves one as
// it is.
void DynLight_SetColours(int32_t light, const QoVec* first, const QoVec* second);
// Where the light sits.
void DynLight_SetPosition(int32_t light, const QoVec* position);

struct DynLightSettingsRecord {
    int32_t ranges = 0;
    int32_t colourCalls = 0;
    int32_t positions = 0;
    int32_t light = -1;  // the last light set
    float inner = 0.0f;
    float outer = 0.0f;
    QoVec first = {};
    QoVec second = {};
    bool hasFirst = false;
    bool hasSecond = false;
    QoVec position = {};
};
extern DynLightSettingsRecord DynLight_Settings;

void DynLightSettingsResetForTests();
