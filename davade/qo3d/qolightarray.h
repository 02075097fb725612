// Light arrays: the engine's dynamic array of light records, and tracked
// arrays, records that hold one and are linked into a process-wide list
// while they are set up.
#pragma once

#include "davade/qo3d/qolight.h"
#include "davade/qocore/qoarray.h"
#include "davade/qocore/qolist.h"

#include <cstdint>

// {allocator record, data, count, capacity}: resizing builds new lights with
// their defaults and moves kept lights into new 16-byte aligned storage when
// the capacity changes.
using QoLightArray = QoArray<QoLight>;

struct QoTrackedArray : CSListLinkBase {
    QoLightArray lights;
};

// Every tracked array set up and not yet released (head, tail, count).
extern CSListHeaderBase QoTrackedArrays;

// Link the record at the head of the tracked list (a record already in it
// stays where it is), count it and set its array up over the allocator
// record with no data: the first form with no lights and room for 10, the
// second with `count` lights built with their defaults. False when the array
// cannot be allocated (the record is tracked, without data).
bool QoTrackedArrayInit(QoTrackedArray* record, const QoAllocator* allocator);
bool QoTrackedArrayInitSized(QoTrackedArray* record, const QoAllocator* allocator, uint32_t count);
// Destroys every light, gives the data back through the given allocator
// record, clears data, count and capacity, and takes the record off the
// tracked list.
void QoTrackedArrayRelease(QoTrackedArray* record, const QoAllocator* allocator);
// Destroys every light and gives the data back through the array's own
// record; the record stays tracked.
void QoTrackedArrayClear(QoTrackedArray* record);

// Empties the tracked list (the records themselves are left alone).
void QoTrackedArraysResetForTests();
