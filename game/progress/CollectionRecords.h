// The collection records of the progress as the level code asks them before
// the progress records exist: the progress counters (one per area and
// counter id, 7 ids per area) and each level's list of collected pickup
// names. Both are plain tables; tests fill the lists.
#pragma once

#include "game/levels/AreaList.h"

#include <cstdint>

constexpr int32_t kProgressCounterIdsPerArea = 7;
constexpr int32_t kProgressCounterAreas = kAreasMax;
constexpr int32_t kProgressCounters = kProgressCounterIdsPerArea * kProgressCounterAreas;

// The counters by index (area x 7 + id).
extern int32_t ProgressCounters[kProgressCounters];
// Adds one to the counter of that index; nothing outside the table.
void ProgressCounter_Add(int32_t index);
// The counter of that index; 0 outside the table.
int32_t ProgressCounter_Get(int32_t index);

// A level's collected pickups: count names (null: none).
struct LevelPickupList {
    const char* const* names;
    int32_t count;
};
// The lists by level index (null and 0: none).
extern const LevelPickupList* LevelPickups_Lists;
extern int32_t LevelPickups_ListCount;
// Whether the name is in the list of that level (without regard to case);
// false for a null name or a level outside the lists.
bool LevelPickups_IsListed(int32_t level, const char* name);

void CollectionRecordsResetForTests();
