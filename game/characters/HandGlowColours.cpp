/*
 * Keeps a changeable colour table beside constant defaults, and answers lookups by index through
 * CharColour_Row, which does the range check for the others. The spark types can thus be filled in
 * later and the reset still has the starting rows to copy back.
 */
#include "game/characters/HandGlowColours.h"

namespace {

constexpr CharColourRow kCharColourDefaults[kCharColourRows] = {
    {-1, {255, 0, 0}, -1, -1},    // red
    {-1, {0, 255, 0}, -1, -1},    // green
    {-1, {0, 0, 255}, -1, -1},    // blue
    {-1, {160, 0, 255}, -1, -1},  // purple
    {-1, {255, 128, 0}, -1, -1},  // orange
};

}  // namespace

constinit CharColourRow CharColour_Table[kCharColourRows] = {
    kCharColourDefaults[0], kCharColourDefaults[1], kCharColourDefaults[2],
    kCharColourDefaults[3], kCharColourDefaults[4],
};

// Points into the live table, so later changes to the row show through the pointer.
const CharColourRow* CharColour_Row(int32_t index) {
    return index >= 0 && index < kCharColourRows ? &CharColour_Table[index] : nullptr;
}

uint32_t CharColour_Argb(int32_t index, uint8_t alpha) {
    const CharColourRow* row = CharColour_Row(index);
    // Purple (160, 0, 255) with alpha 0x80 gives 0x80A000FF.
    const uint32_t rgb =
        row ? (uint32_t(row->rgb[0]) << 16) | (uint32_t(row->rgb[1]) << 8) | uint32_t(row->rgb[2])
            : 0xFFFFFFu;
    return (uint32_t(alpha) << 24) | rgb;
}

int32_t CharColour_Spark(int32_t index) {
    const CharColourRow* row = CharColour_Row(index);
    return row ? row->spark : -1;
}

void CharColourTableResetForTests() {
    for (int32_t i = 0; i < kCharColourRows; ++i)
        CharColour_Table[i] = kCharColourDefaults[i];
}
