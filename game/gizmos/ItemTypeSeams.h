// What the AI set activation and removal ask of the item layer before it
// exists: the record of an item type and the release of a torpedo stock.
// Each call notes itself in the seam log.
#pragma once

#include <cstdint>

struct WorldInfo;

// The record of the item type, from which an AI set member's item is
// spawned: the record's answer (null at start; tests set one).
void* Items_GetForType(WorldInfo* level, int32_t itemType);
// Releases the torpedo stock whose pointer is at `stock` (and clears it).
void TorpedoStock_Release(void** stock);

struct ItemTypeSeamRecord {
    void* typeRecord = nullptr;
    int32_t lookups = 0;
    int32_t lastType = -1;
    int32_t stockReleases = 0;
};
extern ItemTypeSeamRecord ItemTypeSeam_Record;
void ItemTypeSeamsResetForTests();
