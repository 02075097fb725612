// Text drawn in world space (labels and markers over characters). Until the
// text layer draws in 3-D, each call is recorded: the seam log notes
// "GameText_Print3D" and the last call's values are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Draws `text` in font `font` placed by `matrix`, moved by (xOffset,
// yOffset) in the text's plane and scaled by (xScale, yScale), in the colour
// word (alpha in the top byte). The other arguments are passed as 0.
void GameText_Print3D(int32_t font, const char* text, int32_t a, float xOffset, float yOffset,
                      float xScale, float yScale, int32_t b, uint32_t colour, const QoMtx* matrix,
                      int32_t c);

struct WorldLabelsCall {
    int32_t calls;
    int32_t font;
    char text[64];
    float xOffset, yOffset;
    float xScale, yScale;
    uint32_t colour;
    QoMtx matrix;
};
extern WorldLabelsCall WorldLabels_Last;

void WorldLabelsResetForTests();
