// The global draw light: one point light that the draw path adds to what it
// draws next (a character lit by its own light), given as a point, a packed
// colour word and two ranges. One call sets all of it.
#pragma once

#include <cstdint>

struct QoDrawLightValues {
    float point[3];
    uint32_t colour;  // packed, alpha in the top byte
    float ranges[2];
    int32_t sets;  // calls of QoSetDrawLight so far
};
extern QoDrawLightValues QoDrawLight;

// Sets the point, the colour word and the two ranges.
void QoSetDrawLight(float x, float y, float z, uint32_t colour, float range0, float range1);

void QoDrawLightResetForTests();
