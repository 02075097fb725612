// The icon grid of a collection list: its items drawn as character icons in
// rows and columns centred on a point, the chosen characters picked out and
// the locked ones dimmed. The layout of the last grid drawn is published for
// the cursor code. Main thread only.
#pragma once

#include <cstdint>

struct CollectionList;

struct IconGridLayout {
    int32_t rows;
    int32_t columns;
    float centreX, centreY;
    float originX, originY;  // the first cell
    float cellWidth, cellHeight;
};
extern IconGridLayout IconGrid_Layout;
// One-shot switch: the next grid dims every item (cleared by every draw).
extern uint8_t IconGrid_DimAll;

// Draws the list's grid centred on (x, y) with cells of cellScale; the
// selection (characters ended by -1, null none) are the players' choices: the
// first two take their player's place and pulse, later ones are drawn at a
// quarter brightness, and hideSelected leaves them out. Each item's cell is
// written into the item. 0 when nothing was drawn: no items or columns, or
// while a screen transition runs.
int32_t IconGrid_Draw(CollectionList* list, float x, float y, float cellScale,
                      const int16_t* selection, float iconScale, int32_t hideSelected,
                      int32_t userValue);

void IconGridResetForTests();
