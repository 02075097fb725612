// The state of a menu page on the page stack, as far as the pages read and
// write it so far: the time it has been open, its selection, the input the
// menu layer stores for the page's update callback each frame, and the entry
// position its draw callback prints from.
#pragma once

#include <cstdint>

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
};
