/*
 * Keeps one record of the latest label call, overwritten by the next, while its count runs on
 * until the reset.
 */
#include "dovidaz/GUI/WorldLabels.h"

#include <cstdio>

constinit WorldLabelsCall WorldLabels_Last = {};

void WorldLabels_Note(const char* text, float x, float y, float z, float xScale, float yScale,
                      uint32_t colour, const QoMtx* matrix) {
    WorldLabelsCall& r = WorldLabels_Last;
    ++r.calls;
    // Null text is noted as empty, and longer text is cut to 63 characters.
    std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
    r.x = x;
    r.y = y;
    r.z = z;
    r.xScale = xScale;
    r.yScale = yScale;
    r.colour = colour;
    // Without a matrix, the previous one stays in the record.
    if (matrix)
        r.matrix = *matrix;
}

void WorldLabelsResetForTests() { WorldLabels_Last = {}; }
