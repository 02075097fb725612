// In-place sorts of the render code, none of which allocates: the sift-down
// of a max-heap and the heapsort built on it (small arrays of records ordered
// by a key), and the camera-distance keys with the descending quicksort that
// orders transparent primitives from the farthest to the nearest.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Heaps

// The heap is the caller's array seen with 1-based indices: element i (1 to
// n) is slot i - 1, its children 2i and 2i + 1. Keys compare as signed
// 32-bit integers; a parent equal to its larger child stays, and of two equal
// children the left one is taken.

// Pointers to records whose first field is their signed 32-bit key.
void QoHeapSiftDown(void** array, int32_t i, int32_t n);

// A record ordered by the keyed form: key = class byte << 17 + order.
struct QoHeapClassKey {
    uint8_t classByte;
    uint8_t spare;
    int16_t order;
};
// An entry of the keyed form: the record and a value that travels with it
// and takes no part in the order.
struct QoHeapKeyedEntry {
    const QoHeapClassKey* record;
    uint32_t value;
};
inline int32_t QoHeapClassKeyOf(const QoHeapClassKey* record) {
    return (int32_t(record->classByte) << 17) + int32_t(record->order);
}
void QoHeapSiftDownKeyed(QoHeapKeyedEntry* array, int32_t i, int32_t n);

// Heapsorts of n elements into ascending key order: every i from n / 2 down
// to 1 sifted over the whole array, then, while more than one element is
// left, the first swapped with the last of the heap, the heap shrunk by one
// and element 1 sifted. Equal keys may change their order. Nothing for n < 2.
void QoHeapSort(void** array, int32_t n);
void QoHeapSortKeyed(QoHeapKeyedEntry* array, int32_t n);

// ---------------------------------------------------------------------------
// Depth sort

// A primitive as the keys read it: its world position and the slot that
// receives its squared camera distance.
struct QoDepthSortElement {
    float position[3];
    float key;
};
// A 12-byte sort entry: the element's index, its key and a spare word that
// moves with the entry.
struct QoDepthSortEntry {
    int32_t index;
    float key;
    uint32_t spare;
};
static_assert(sizeof(QoDepthSortEntry) == 12);

// For each of the n elements: d = the squared distance from the camera
// position the view setter derived (QoRndrView, qodevicelayer.h; each
// difference and the sum rounded to float) stored in its key slot; entry j
// then takes the key of the element its index names (an index outside 0 to
// n - 1 gives key 0). The square roots of the smallest and the largest d go
// to *nearest and *farthest (3.4028235e38 and 0 before the first element).
// Returns 1.
int32_t QoDepthSortKeys(QoDepthSortElement* elements, QoDepthSortEntry* entries, int32_t n,
                        float* nearest, float* farthest);

// Sorts entries first to last (inclusive) by key, largest first; the element
// array is not used. Returns 1. The order among equal keys is open; the
// recursion goes into the smaller side only, so its depth stays below
// log2(count) + 1 whatever the keys.
int32_t QoDepthSortDescending(QoDepthSortEntry* entries, const QoDepthSortElement* elements,
                              int32_t first, int32_t last);
