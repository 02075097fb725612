/*
 * Orders small arrays in place, by two unrelated methods. The heap half shares one sift-down and
 * one heapsort between two element layouts, which differ only in how a key is read. The depth half
 * works in two steps: QoDepthSortKeys must first fill the squared camera distances into the
 * entries, then QoDepthSortDescending orders those entries by key alone. The elements themselves
 * stay where they are, and each entry's index leads back to its element.
 */
#include "davade/qo3d/qosort.h"

#include "davade/qo3d/qodevicelayer.h"

#include <cmath>
#include <utility>

namespace {

inline int32_t SortRecordKey(const void* record) { return *static_cast<const int32_t*>(record); }

// The sift-down of both heap forms; `key` reads an element's key.
template <class T, class Key>
void SortSiftDown(T* a, int32_t i, int32_t n, Key key) {
    if (i < 1 || i > n / 2)
        return;
    // The element is held aside while larger children move up, and is written back once. Keys {1,
    // 5, 3} sifted from 1: 5 moves to the top, 1 lands in slot 1, giving {5, 1, 3}.
    const T saved = a[i - 1];
    const int32_t savedKey = key(saved);
    while (i <= n / 2) {
        int32_t c = 2 * i;
        // With an even n the last parent has only a left child; c < n keeps the comparison inside
        // the array.
        if (c < n && key(a[c - 1]) < key(a[c]))
            ++c;
        if (savedKey >= key(a[c - 1]))
            break;
        a[i - 1] = a[c - 1];
        i = c;
    }
    a[i - 1] = saved;
}

template <class T, class Sift>
void SortHeap(T* a, int32_t n, Sift sift) {
    if (!a || n < 2)
        return;
    for (int32_t i = n / 2; i >= 1; --i)
        sift(a, i, n);
    // The heap's largest element goes behind the shrinking heap each round, which gives ascending
    // order: {5, 1, 3} becomes {3, 1, 5}, then {1, 3, 5}.
    for (int32_t m = n; m > 1;) {
        std::swap(a[0], a[m - 1]);
        --m;
        sift(a, 1, m);
    }
}

}  // namespace

void QoHeapSiftDown(void** array, int32_t i, int32_t n) {
    if (array)
        SortSiftDown(array, i, n, [](const void* p) { return SortRecordKey(p); });
}

// The class byte outranks the order field: one class step is 131072, while 16-bit orders span only
// 65535. Class 1 with order -1 gives 131071, still above class 0 with order 32767.
void QoHeapSiftDownKeyed(QoHeapKeyedEntry* array, int32_t i, int32_t n) {
    if (array)
        SortSiftDown(array, i, n,
                     [](const QoHeapKeyedEntry& e) { return QoHeapClassKeyOf(e.record); });
}

void QoHeapSort(void** array, int32_t n) { SortHeap(array, n, QoHeapSiftDown); }

void QoHeapSortKeyed(QoHeapKeyedEntry* array, int32_t n) {
    SortHeap(array, n, QoHeapSiftDownKeyed);
}

// ---------------------------------------------------------------------------
// Depth sort

namespace {

inline float SortDistance(const float* camera, const QoDepthSortElement& e) {
    const float dx = camera[0] - e.position[0];
    const float dy = camera[1] - e.position[1];
    const float dz = camera[2] - e.position[2];
    const float sum = dx * dx + dy * dy;
    return sum + dz * dz;
}

}  // namespace

int32_t QoDepthSortKeys(QoDepthSortElement* elements, QoDepthSortEntry* entries, int32_t n,
                        float* nearest, float* farthest) {
    const float camera[3] = {QoRndrView.cameraPosition.x, QoRndrView.cameraPosition.y,
                             QoRndrView.cameraPosition.z};
    float lo = 3.4028235e38f, hi = 0.0f;
    // Missing arrays count as no elements, but the two outputs are still written: nearest gets
    // about 1.84e19, the root of the starting value, and farthest gets 0.
    if (!elements || !entries)
        n = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const float d0 = SortDistance(camera, elements[i]);
        const float d1 = SortDistance(camera, elements[i + 1]);
        const float d2 = SortDistance(camera, elements[i + 2]);
        const float d3 = SortDistance(camera, elements[i + 3]);
        elements[i].key = d0;
        elements[i + 1].key = d1;
        elements[i + 2].key = d2;
        elements[i + 3].key = d3;
        for (const float d : {d0, d1, d2, d3}) {
            if (hi < d)
                hi = d;
            if (lo > d)
                lo = d;
        }
    }
    // Takes what the blocks of four leave over: with n = 10 they cover 0 to 7, and 8 and 9 are
    // done here.
    for (; i < n; ++i) {
        const float d = SortDistance(camera, elements[i]);
        elements[i].key = d;
        if (hi < d)
            hi = d;
        if (lo > d)
            lo = d;
    }
    // Needs a loop of its own, as an entry may name any element and so all keys must be stored
    // first.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t k = entries[j].index;
        entries[j].key = k >= 0 && k < n ? elements[k].key : 0.0f;
    }
    if (nearest)
        *nearest = std::sqrt(lo);
    if (farthest)
        *farthest = std::sqrt(hi);
    return 1;
}

int32_t QoDepthSortDescending(QoDepthSortEntry* e, const QoDepthSortElement*, int32_t first,
                              int32_t last) {
    if (!e)
        return 1;
    while (first < last) {
        const int32_t middle = first + (last - first) / 2;
        std::swap(e[first], e[middle]);
        const QoDepthSortEntry pivot = e[first];
        const float p = pivot.key;
        // The partition moves a hole (where the pivot belongs) between i and
        // j; keys equal to the pivot stop both scans.
        int32_t i = first, j = last;
        // One pass on {2, 5, 8}: the middle key 5 is swapped to the front, 8 drops into slot 0, 2
        // into slot 2 and the pivot into slot 1, giving {8, 5, 2}. Stopping on equal keys still
        // moves both ends inwards, so runs of duplicates finish.
        do {
            while (e[j].key < p && i < j)
                --j;
            if (i != j)
                e[i++] = e[j];
            while (e[i].key > p && i < j)
                ++i;
            if (j != i)
                e[j--] = e[i];
            e[i] = pivot;
        } while (i < j);
        // The smaller side recursively, the larger one by the loop.
        if (i - first < last - i) {
            if (first < i)
                QoDepthSortDescending(e, nullptr, first, i - 1);
            first = i + 1;
        } else {
            if (i < last)
                QoDepthSortDescending(e, nullptr, i + 1, last);
            last = i - 1;
        }
    }
    return 1;
}
