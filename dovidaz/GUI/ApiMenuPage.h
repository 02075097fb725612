// The state of a menu page on the page stack, as far as the pages read and
// write it so far: the time it has been open, its selection, the input the
// menu layer stores for the page's update callback each frame, the entry
// position its draw callback prints from, the scroll and row layout of a
// list page, and the font a page may carry with its two scale factors.
#pragma once

#include <cstdint>

struct QoQFnt;

struct ApiMenuContext {
    float timeOpen;         // seconds
    float timeOnSelection;  // seconds; 0 whenever the row or column changes
    int16_t column, row;    // the current selection
    int16_t columnMin, rowMin, columnMax, rowMax;
    // This frame's presses (0 or the masked bits).
    int32_t up, down, left, right, accept, back;
    // Where the next entry prints: its number, position and depth.
    int32_t entryCounter;
    float entryX, entryY, entryDepth;
    // A list page: the scroll value with its bounds, the selected row
    // (scroll - scrollMin), and the row height, row spacing and first-row
    // offset in screen units.
    int16_t scroll, scrollMin, scrollMax, selectedRow;
    float rowHeight, rowSpacing, firstRowOffset;
    // The page's own font (null none) and the factors its text scale takes.
    QoQFnt* font;
    float fontScale[2];
};
