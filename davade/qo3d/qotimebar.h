// The time-bar profiler's measuring side: code puts QoTimeBarStart and
// QoTimeBarStop around a section of the frame so that the profiling display
// can show how long it took.
//
// A table of kQoTimeBarSets bar sets is indexed by row + 1: row -1 is the
// frame bar (entry 0), rows 0 and up further bars. A bar set holds one record
// per section (column). Start and Stop write the copy 1 - selector of a
// section; readers take copy `selector`, and the exchange of the two copies
// toggles it. QoTimeBarInitEx (qosceneinit.h) makes the frame bar's set with
// 33 sections and row 0's with 24.
//
// Start and Stop do nothing (Stop answers 0) while the time bars are off, on
// row -1 while the frame bar is off, and for a row without a set or a column
// outside its set.
//
// The display side (davade/qocore/qooverlay.h) keeps its smoothed values,
// peak, sampled value and colour in each section; a new set gives section c
// the debug palette's colour c.
#pragma once

#include <cstdint>

struct QoMaterial;

constexpr int32_t kQoTimeBarSets = 24;
constexpr int32_t kQoTimeBarFrameSections = 33;
constexpr int32_t kQoTimeBarRowSections = 24;
// The frame bar's section that holds the render thread's time of a frame.
constexpr int32_t kQoTimeBarRenderColumn = 1;

struct QoTimeBarSection {
    uint64_t rawStart;  // the counter reading at the section's start
    int32_t selector;   // the copy readers take (0 or 1)
    int32_t startUs[2];
    int32_t totalUs[2];
    int32_t pairs[2];
    const char* label;
    // Kept by the display.
    uint32_t smoothedUs;
    uint32_t smoothedStartUs;
    uint32_t peakUs;
    uint32_t sampledUs;  // the value shown as text, refreshed every few draws
    uint32_t colour;     // engine colour word
};

struct QoTimeBarSet {
    int32_t borrowed;  // 0: the set owns its memory (QoTimeBarFree releases it)
    int32_t columns;
    QoTimeBarSection* sections;
};

extern QoTimeBarSet* QoTimeBarTable[kQoTimeBarSets];
// The time bars as a whole (turned on by QoTimeBarInitEx) and the frame bar.
extern bool QoTimeBarsOn;
extern bool QoTimeBarFrameBarOn;
// The bars' drawing material, made at start-up (null when the material
// system could not make it).
extern QoMaterial* QoTimeBarMaterial;

// QoTimeBarInitEx with no start-up block.
void QoTimeBarInit();
void QoTimeBarStart(int32_t row, int32_t column, const char* label);
// The bars' per-frame markers: noted in the seam log until the display
// draws them.
void QoTimeBarMarkers();
// The section's accumulated microseconds in the written copy.
int32_t QoTimeBarStop(int32_t row, int32_t column);
// Adds a section timed elsewhere (from counter reading `start` to `end`) to
// the written copy as a Start/Stop pair would, under the same conditions.
void QoTimeBarRecord(int32_t row, int32_t column, uint64_t start, uint64_t end);
// Releases the set of a row and clears its table entry; a row outside the
// table does nothing.
void QoTimeBarFree(int32_t row);

// Exchanges the two copies of a column: the selector toggles, and the new
// written copy's start time, accumulated time and pair count are cleared in
// that order. Null, changing nothing, while the time bars are off and for a
// row without a set. Row -1 exchanges every column with column 0 and returns
// its set, and returns the set unchanged for any other column. Other rows:
// column c (0 or above, inside the set) alone, returning the address of its
// written copy's pair count (null for a column outside the set); a negative
// column exchanges every column and returns the set.
void* QoTimeBarSwap(int32_t row, int32_t column);

// Every set released, both switches off, no material.
void QoTimeBarResetForTests();
