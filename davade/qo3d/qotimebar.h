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
#pragma once

#include <cstdint>

struct QoMaterial;

constexpr int32_t kQoTimeBarSets = 24;
constexpr int32_t kQoTimeBarFrameSections = 33;
constexpr int32_t kQoTimeBarRowSections = 24;

struct QoTimeBarSection {
    uint64_t rawStart;  // the counter reading at the section's start
    int32_t selector;   // the copy readers take (0 or 1)
    int32_t startUs[2];
    int32_t totalUs[2];
    int32_t pairs[2];
    const char* label;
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
// Releases the set of a row and clears its table entry; a row outside the
// table does nothing.
void QoTimeBarFree(int32_t row);

// Every set released, both switches off, no material.
void QoTimeBarResetForTests();
