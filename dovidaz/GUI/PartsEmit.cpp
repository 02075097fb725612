/*
 * Keeps the latest emit calls; the running count also picks where the next record goes.
 */
#include "dovidaz/GUI/PartsEmit.h"

constinit PartsEmitRecord g_partsEmitRecords[kPartsEmitRecords] = {};
constinit int32_t g_partsEmitCount = 0;

void Parts_Emit(int32_t typeIndex, const VuVec* position, float rate, float frameTime,
                const VuMtx* matrix) {
    // When the array is full the records move down one, which drops the oldest and frees the last:
    // call 17 lands at index 15.
    if (g_partsEmitCount >= kPartsEmitRecords) {
        for (int32_t i = 1; i < kPartsEmitRecords; ++i)
            g_partsEmitRecords[i - 1] = g_partsEmitRecords[i];
    }
    const int32_t at =
        g_partsEmitCount < kPartsEmitRecords ? g_partsEmitCount : kPartsEmitRecords - 1;
    PartsEmitRecord& r = g_partsEmitRecords[at];
    r = PartsEmitRecord{};
    r.typeIndex = typeIndex;
    if (position)
        r.position = *position;
    r.rate = rate;
    r.frameTime = frameTime;
    r.hasMatrix = matrix ? 1 : 0;
    if (matrix)
        r.matrix = *matrix;
    // Saturates, since a count that overflowed could turn negative and serve as an index.
    if (g_partsEmitCount < INT32_MAX)
        ++g_partsEmitCount;
}

void PartsEmitResetForTests() {
    for (PartsEmitRecord& r : g_partsEmitRecords)
        r = PartsEmitRecord{};
    g_partsEmitCount = 0;
}
