// Text drawn in world space (labels and markers over characters) is printed
// by GameText_Print3D (ApiText.h); each call is also noted here, so that the
// callers' tests can see what was printed without a font.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/ApiText.h"

#include <cstdint>

struct WorldLabelsCall {
    int32_t calls;
    char text[64];
    float x, y, z;
    float xScale, yScale;
    uint32_t colour;
    QoMtx matrix;
};
extern WorldLabelsCall WorldLabels_Last;

// Notes one call.
void WorldLabels_Note(const char* text, float x, float y, float z, float xScale, float yScale,
                      uint32_t colour, const QoMtx* matrix);

void WorldLabelsResetForTests();
