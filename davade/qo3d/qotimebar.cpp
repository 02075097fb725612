/*
 * Times sections of a frame and sums the results in two copies per section, so that one can be
 * read while the other fills. Starting, stopping and recording all go through one lookup that
 * applies the switches and range checks, then write microseconds to the copy readers are not
 * using. The exchange flips the copies and empties the new written one, so sums build up until it
 * is called.
 */
#include "davade/qo3d/qotimebar.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qosceneinit.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qotimer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

constinit QoTimeBarSet* QoTimeBarTable[kQoTimeBarSets] = {};
constinit bool QoTimeBarsOn = false;
constinit bool QoTimeBarFrameBarOn = false;
constinit QoMaterial* QoTimeBarMaterial = nullptr;

namespace {

// A cleared block that QoMemFree gives back.
void* TimeBarAlloc(size_t size) { return QoMemAllocFreeable(size); }

// A set of `columns` sections, its records following it in one block.
QoTimeBarSet* TimeBarSetCreate(int32_t columns) {
    // Header and sections share one allocation, so freeing the set pointer releases both and
    // `sections` must not be freed by itself.
    const size_t size = sizeof(QoTimeBarSet) + sizeof(QoTimeBarSection) * size_t(columns);
    auto* set = static_cast<QoTimeBarSet*>(TimeBarAlloc(size));
    if (!set) {
        QO_WARNING("QoTimeBarInitEx: no memory for a bar set of %d sections", columns);
        return nullptr;
    }
    set->borrowed = 0;
    set->columns = columns;
    set->sections = reinterpret_cast<QoTimeBarSection*>(set + 1);
    for (int32_t c = 0; c < columns; ++c)
        set->sections[c].colour = QoDebugPaletteColour(c);
    return set;
}

// Whole microseconds of a count, held at the 32-bit limit: a counter reading
// since start-up passes it after some 35 minutes.
int32_t TimeBarMicros(uint64_t ticks) {
    const float us = QoTimerTicksToMicroseconds(ticks);
    // 2147483520 is the largest float below 2^31. Anything from there up is answered before the
    // cast, which is undefined for a value an int32_t cannot hold.
    return us >= 2147483520.0f ? INT32_MAX : int32_t(us);
}

QoTimeBarSet* TimeBarSetOf(int32_t row) {
    if (row < -1 || row + 1 >= kQoTimeBarSets)
        return nullptr;
    return QoTimeBarTable[row + 1];
}

QoTimeBarSection* TimeBarSection(int32_t row, int32_t column) {
    // QoTimeBarSwap does not come through here, so the frame bar's copies can be exchanged even
    // while its own switch is off.
    if (!QoTimeBarsOn || (row == -1 && !QoTimeBarFrameBarOn))
        return nullptr;
    QoTimeBarSet* set = TimeBarSetOf(row);
    if (!set || column < 0 || column >= set->columns)
        return nullptr;
    return &set->sections[column];
}

// The elapsed count added to the written copy as one pair; its new sum.
int32_t TimeBarAddPair(QoTimeBarSection* s, uint64_t elapsed) {
    const int32_t w = 1 - s->selector;
    // Both terms can be close to the 32-bit limit, so they are added in 64 bits and held at the
    // limit afterwards.
    const int64_t total = int64_t(s->totalUs[w]) + TimeBarMicros(elapsed);
    s->totalUs[w] = total > INT32_MAX ? INT32_MAX : int32_t(total);
    if (s->pairs[w] < INT32_MAX)
        ++s->pairs[w];
    return s->totalUs[w];
}

void TimeBarExchange(QoTimeBarSection* s) {
    // With selector 0 the writers fill copy 1. After the toggle readers take copy 1, and copy 0 is
    // cleared to become the written one.
    s->selector ^= 1;
    const int32_t w = 1 - s->selector;
    s->startUs[w] = 0;
    s->totalUs[w] = 0;
    s->pairs[w] = 0;
}

}  // namespace

void QoTimeBarInitEx(uintptr_t*, uintptr_t*) {
    // Old sets go first, so a repeated call does not leak them. The material is kept from the
    // first call and made again only while it is null.
    for (int32_t i = 0; i < kQoTimeBarSets; ++i)
        QoTimeBarFree(i - 1);
    QoTimeBarTable[0] = TimeBarSetCreate(kQoTimeBarFrameSections);
    QoTimeBarTable[1] = TimeBarSetCreate(kQoTimeBarRowSections);
    // Vertex-coloured, blended (the peak bars are see-through) and over the
    // frame.
    if (!QoTimeBarMaterial)
        QoTimeBarMaterial = QoDebugMaterialCreate(1.0f, 3);
    QoTimeBarsOn = true;
}

void QoTimeBarInit() { QoTimeBarInitEx(nullptr, nullptr); }

void QoTimeBarStart(int32_t row, int32_t column, const char* label) {
    QoTimeBarSection* s = TimeBarSection(row, column);
    if (!s)
        return;
    QoTimerGetTicks(&s->rawStart);
    // The microsecond start may be held at the limit, so durations are taken from the raw reading
    // instead.
    s->startUs[1 - s->selector] = TimeBarMicros(s->rawStart);
    // Only the pointer is kept, so the label's text must live as long as the section may be read.
    if (row != -1)
        s->label = label;
}

int32_t QoTimeBarStop(int32_t row, int32_t column) {
    QoTimeBarSection* s = TimeBarSection(row, column);
    if (!s)
        return 0;
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    // The raw start is not cleared, so each stop needs its own start; a second stop would add the
    // time since the same start again.
    return TimeBarAddPair(s, now - s->rawStart);
}

void QoTimeBarRecord(int32_t row, int32_t column, uint64_t start, uint64_t end) {
    QoTimeBarSection* s = TimeBarSection(row, column);
    if (!s)
        return;
    s->rawStart = start;
    s->startUs[1 - s->selector] = TimeBarMicros(start);
    // An end before the start would wrap in unsigned arithmetic. It adds no time but still counts
    // as a pair.
    TimeBarAddPair(s, end >= start ? end - start : 0);
}

void QoTimeBarFree(int32_t row) {
    if (row < -1 || row + 1 >= kQoTimeBarSets)
        return;
    QoTimeBarSet*& entry = QoTimeBarTable[row + 1];
    // A borrowed set only leaves the table; its memory stays with its owner.
    if (entry && entry->borrowed == 0)
        QoMemFree(entry);
    entry = nullptr;
}

void* QoTimeBarSwap(int32_t row, int32_t column) {
    if (!QoTimeBarsOn)
        return nullptr;
    QoTimeBarSet* set = TimeBarSetOf(row);
    if (!set)
        return nullptr;
    if (row == -1 && column != 0)
        return set;
    if (row != -1 && column >= 0) {
        if (column >= set->columns)
            return nullptr;
        QoTimeBarSection* s = &set->sections[column];
        TimeBarExchange(s);
        return &s->pairs[1 - s->selector];
    }
    for (int32_t c = 0; c < set->columns; ++c)
        TimeBarExchange(&set->sections[c]);
    return set;
}

void QoTimeBarResetForTests() {
    for (int32_t i = 0; i < kQoTimeBarSets; ++i)
        QoTimeBarFree(i - 1);
    QoTimeBarsOn = false;
    QoTimeBarFrameBarOn = false;
    QoTimeBarMaterial = nullptr;
}

void QoTimeBarMarkers() { QoSeamCall("QoTimeBarMarkers"); }
