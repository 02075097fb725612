#include "dovidaz/GUI/WorldLabels.h"

#include "davade/qocore/qoseams.h"

#include <cstring>

constinit WorldLabelsCall WorldLabels_Last = {};

void GameText_Print3D(int32_t font, const char* text, int32_t, float xOffset, float yOffset,
                      float xScale, float yScale, int32_t, uint32_t colour, const QoMtx* matrix,
                      int32_t) {
    QoSeamCall("GameText_Print3D");
    WorldLabelsCall& r = WorldLabels_Last;
    ++r.calls;
    r.font = font;
    r.text[0] = '\0';
    if (text) {
        std::strncpy(r.text, text, sizeof(r.text) - 1);
        r.text[sizeof(r.text) - 1] = '\0';
    }
    r.xOffset = xOffset;
    r.yOffset = yOffset;
    r.xScale = xScale;
    r.yScale = yScale;
    r.colour = colour;
    if (matrix)
        r.matrix = *matrix;
}

void WorldLabelsResetForTests() { WorldLabels_Last = {}; }
