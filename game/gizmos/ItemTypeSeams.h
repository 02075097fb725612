// What the AI set activation asks of the item layer before it exists: the
// record of an item type. Each call notes itself in the seam log.
#pragma once

#include <cstdint>

struct WorldInfo;

// The record of the item type, from which an AI set member's item is
// spawned: the record's answer (null at start; tests set one).
void* Items_GetForType(WorldInfo* level, int32_t itemType);

struct ItemTypeSeamRecord {
    void* typeRecord = nullptr;
    int32_t lookups = 0;
    int32_t lastType = -1;
};
extern ItemTypeSeamRecord ItemTypeSeam_Record;
void ItemTypeSeamsResetForTests();
