// The rope style table the grapple lines and the whip draw with: seven rows
// of widths and drawer values, each with the grapple kind's rope material of
// its row (null until the kind loads them, or without that texture).
#pragma once

#include <cstdint>

struct QoMaterial;

struct RibbonStyleRow {
    QoMaterial* material;
    float textureScale;  // texture repeats per unit of length
    float maxLength;     // the ribbon's cut-off length, 0 none
    float startWidth;
    float endWidth;
    float skew;
};

constexpr int32_t kRibbonStyleRows = 7;
// The whip's row; rows outside the table read as it.
constexpr int32_t kRibbonStyleWhip = 5;

// Copies row `row` (the whip's row when outside 0..6) into *out.
void RibbonStyle_Get(int32_t row, RibbonStyleRow* out);
