// The state of one level of the text-menu page stack, handed to the page's
// callbacks: its times and selection with the limits, the definition it
// shows, the timed redirect, key repeat, the input block the menu layer
// writes before the update callback runs, the draw block the entries print
// from, the page's own words and the entry look. After the menu layer's
// fields come those a game list page keeps (scroll, rows, its own font).
#pragma once

#include <cstdint>

struct QoQFnt;

struct ApiMenuPageState {
    float timeOpen;                                // seconds
    float timeOnSelection;                         // seconds; 0 whenever the row or column changes
    int16_t column, row;                           // the current selection
    int16_t columnMin, rowMin, columnMax, rowMax;  // rowMax = entries - 1
    int16_t definition;                            // table index; -1: no page
    uint8_t parent;                                // the page on top when this one was pushed
    // Timed redirect: while elapsed < duration, navigation, accept and back
    // are suspended; on reaching duration the page id (255 none) is pushed.
    uint8_t redirectPage;
    float redirectElapsed, redirectDuration;
    // Key repeat: up, down, left, right.
    float repeatTimer[4];
    uint8_t repeatCount[4];
    // The input block (0 or the masked bits).
    int32_t inputRow, inputColumn, inputPrevious;
    int32_t held, pressed;
    int32_t columnCount, rowCount;
    int32_t up, down, left, right;
    int32_t accept, back;
    int32_t upHeld, downHeld, leftHeld, rightHeld;
    int32_t third, fourth;
    int32_t shoulder4, shoulder8;
    // The draw block: the next entry's index (the entry count after the
    // opening count), a 1.0 factor, the entry position and depth, a zero,
    // half the list height and ApiMenu_Draw's argument.
    int32_t entryCounter;
    float entryFactor;
    float entryX, entryY, entryDepth;
    float entryZero;
    float halfHeight;
    int32_t drawArgument;
    // The page's own words: the first, second, third and fifth are 0, 1, 1
    // and 0 at opening; the fourth is cleared by a push over the page and by
    // a pop of its level.
    int32_t pagePrivate[5];
    // Entry shadow: a dark copy through the secondary font at the entry
    // position moved by offset x distance (null: none).
    const float* shadowOffset;
    float shadowDistance;
    float entryScale;   // 0: 0.5
    float lineStep;     // 0: -0.10664
    int32_t inputLock;  // up, down, accept, back and the third mask ignored, no sounds
    // 1: left/right always move the column; 2: on row 0 only; 3: on every
    // row but the last; other: no column movement.
    int32_t columnMode;

    // A game list page: the scroll value with its bounds, the selected row
    // (scroll - scrollMin), and the row height, row spacing and first-row
    // offset in screen units.
    int16_t scroll, scrollMin, scrollMax, selectedRow;
    float rowHeight, rowSpacing, firstRowOffset;
    // The page's own font (null none) and the factors its text scale takes.
    QoQFnt* font;
    float fontScale[2];
};
