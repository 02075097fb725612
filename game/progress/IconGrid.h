// The icon grid of a collection list: its items drawn as character icons in
// rows and columns centred on a point, the chosen characters picked out and
// the locked ones dimmed. The layout of the last grid drawn is published for
// the cursor code. Main thread only.
#pragma once

#include <cstdint>

struct CollectionEntry;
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
// Cursor mode (a grid worked by a cursor, the level builder's piece grid):
// on while the cursor code publishes its cursor index (-1 none), or for the
// next grid when the one-shot switch is set (cleared by every draw).
extern int32_t IconGrid_CursorIndex;
extern uint8_t IconGrid_CursorOnce;
// In cursor mode: the builder's visibility test of an item, 0 dims it; null
// shows every item.
using IconGridVisibleFn = int32_t (*)(const CollectionEntry* item);
extern IconGridVisibleFn IconGrid_EntryVisible;

// Draws the list's grid centred on (x, y) with cells of cellScale; the
// selection (characters ended by -1, null none) are the players' choices: the
// first two are tinted in their player's colour and pulse (in cursor mode
// brighter, faster and 1.25 times larger), later ones are drawn at a quarter
// brightness, and hideSelected leaves them out. With a selection the game's
// IconHook_Players can name the two players' characters, whose cells dim
// their neighbours (else the selection's first two are taken). Each item's
// cell is written into the item. 0 when nothing was drawn: no items or
// columns, or while a screen transition runs.
int32_t IconGrid_Draw(CollectionList* list, float x, float y, float cellScale,
                      const int16_t* selection, float iconScale, int32_t hideSelected,
                      int32_t userValue);

void IconGridResetForTests();
