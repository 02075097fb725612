// The colour table of the character definitions: the colours that the
// definitions' hand and streak colour indices name (0 red, 1 green, 2 blue,
// 3 purple, 4 orange), each with the spark types its glowing hands and
// blades give off. Index -1 (or one past the table) names no row: trails
// drawn in it are white. Main thread only.
#pragma once

#include <cstdint>

struct CharColourRow {
    int16_t spark;     // the colour's spark type (its first spark id), -1 none
    uint8_t rgb[3];    // red, green, blue
    int16_t spark2;    // its second spark id, -1 none
    int16_t hitSpark;  // sparks where its blade cuts into the world, -1 none
};
constexpr int32_t kCharColourRows = 5;
// Filled with the five colours and no spark types at start; the particle
// set of a level names the spark types.
extern CharColourRow CharColour_Table[kCharColourRows];

// The row of a colour index; null for -1 or an index outside the table.
const CharColourRow* CharColour_Row(int32_t index);
// The colour of an index as ARGB with the alpha given; white for an index
// without a row.
uint32_t CharColour_Argb(int32_t index, uint8_t alpha);
// The spark type of a colour index (its first spark id); -1 without a row.
int32_t CharColour_Spark(int32_t index);

void CharColourTableResetForTests();
