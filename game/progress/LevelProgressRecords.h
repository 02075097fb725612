// The level progress records: one per level, indexed by the level's index
// field. So far a record keeps the level's best time; the records come with
// the saved game (tests set them).
#pragma once

#include <cstdint>

struct GizmoProgressItem;
struct WorldInfo;

struct LevelProgressRecord {
    float bestTime;  // seconds; 0 or less: none yet
    // The level's animation-set progress, one byte per set (made by
    // GameAnimSys_CreateProgress, game/levels/PropGroups.h); null none.
    GizmoProgressItem* animSetProgress = nullptr;
};

// The records and their count; null (and 0) while there are none.
extern LevelProgressRecord* LevelProgress_Records;
extern int32_t LevelProgress_RecordCount;

// The record of a level index; null without records or outside them.
LevelProgressRecord* LevelProgress_Get(int32_t levelIndex);

// The progress items of a level's record: 0 is the animation sets' item
// (animSetProgress). Null without a world, a record, such an item or for any
// other `which`.
GizmoProgressItem* LevelProgress_GetItem(WorldInfo* world, int32_t which);

void LevelProgressRecordsResetForTests();
