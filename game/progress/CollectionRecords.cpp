/*
 * Counts progress in a bounds-checked table and looks names up in per-level pickup lists. The
 * lists are borrowed: reset drops the pointer and frees nothing.
 */
#include "game/progress/CollectionRecords.h"

#include "davade/qocore/qostr.h"

constinit int32_t ProgressCounters[kProgressCounters] = {};
constinit const LevelPickupList* LevelPickups_Lists = nullptr;
constinit int32_t LevelPickups_ListCount = 0;

void ProgressCounter_Add(int32_t index) {
    // Area 2 with id 3 is index 2 x 7 + 3 = 17.
    if (index >= 0 && index < kProgressCounters)
        ++ProgressCounters[index];
}

int32_t ProgressCounter_Get(int32_t index) {
    return index >= 0 && index < kProgressCounters ? ProgressCounters[index] : 0;
}

bool LevelPickups_IsListed(int32_t level, const char* name) {
    if (!name || !LevelPickups_Lists || level < 0 || level >= LevelPickups_ListCount)
        return false;
    const LevelPickupList& list = LevelPickups_Lists[level];
    // The search gives a position, so 0 is a match too.
    return QoStrFindInList(list.names, list.count, name) >= 0;
}

void CollectionRecordsResetForTests() {
    for (int32_t& counter : ProgressCounters)
        counter = 0;
    LevelPickups_Lists = nullptr;
    LevelPickups_ListCount = 0;
}
