// The level progress records: one per level, indexed by the level's index
// field. A record keeps the level's best time, its animation sets' progress
// and its gizmos' saved state; the records come with the saved game (tests
// set them).
#pragma once

#include <cstdint>

class EdStream;
class GizmoProgress;
class GizmoProgressItem;
struct LevelGizmoBlocks;
struct WorldInfo;

struct LevelProgressRecord {
    float bestTime;  // seconds; 0 or less: none yet
    // The level's animation-set progress, one byte per set (made by
    // GameAnimSys_CreateProgress, game/levels/PropGroups.h); null none.
    GizmoProgressItem* animSetProgress = nullptr;
    // The level's gizmo records, one per kind (Gizmos_CreateProgress,
    // game/gizmos/GizKeep.h), and the raw blocks of the kinds that keep a
    // block instead; null until made.
    GizmoProgress** gizmoProgress = nullptr;
    LevelGizmoBlocks* gizmoBlocks = nullptr;
    // The level's flow graph state (GizFlow_CreateProgress,
    // game/gizmos/FlowBoxes.h); null when the level has no graph or none
    // was made yet.
    GizmoProgress* flowProgress = nullptr;
};

// The records and their count; null (and 0) while there are none.
extern LevelProgressRecord* LevelProgress_Records;
extern int32_t LevelProgress_RecordCount;

// The record of a level index: the table's while there is one (null
// outside it), else the gizmo records of the level's live progress record
// (game/progress/AreaProgress.h); null without one.
LevelProgressRecord* LevelProgress_Get(int32_t levelIndex);
// The same, the world's current level answered from its own slot.
LevelProgressRecord* LevelProgress_RecordOf(WorldInfo* world, int32_t levelIndex);

// The progress items of a level's record: 0 is the animation sets' item
// (animSetProgress). Null without a world, a record, such an item or for any
// other `which`.
GizmoProgressItem* LevelProgress_GetItem(WorldInfo* world, int32_t which);

// ---- Gizmo state kept per level ----
// The records and blocks of a level are made once, when the level is loaded
// with its gizmos (LevelProgress_MakeGizmoRecords), and freed with the level
// progress. `level` is a level index; `world` is the loaded level whose gizmo
// set gives the kinds.

// The raw blocks of a level: per kind, the block its progress-block function
// took from the level's block arena (null for kinds without one) and its size.
constexpr int32_t kLevelProgressBlockArena = 1024;
constexpr int32_t kLevelProgressKinds = 64;
struct LevelGizmoBlocks {
    void* block[kLevelProgressKinds];
    uint16_t size[kLevelProgressKinds];
    alignas(16) uint8_t arena[kLevelProgressBlockArena];
};

// Makes the level's records (Gizmos_CreateProgress), blocks (each block
// kind's progress-block function, then its progress defaults) and flow
// record (GizFlow_CreateProgress) unless they exist. False when the level
// has no record or nothing could be made.
bool LevelProgress_MakeGizmoRecords(WorldInfo* world, int32_t level);
// The same into a given record.
bool LevelProgress_MakeGizmoRecordsIn(WorldInfo* world, LevelProgressRecord* record);
// The level's per-kind record array; null when none was made.
GizmoProgress** LevelProgress_GizmoRecords(WorldInfo* world, int32_t level);
// The record of (world, level, kind); null for no record, an invalid kind or
// a kind without one.
GizmoProgress* LevelProgress_FindGizmoRecord(WorldInfo* world, int32_t level, int32_t kind);
// The raw block of (world, level, kind); null when the kind keeps none.
void* LevelProgress_FindGizmoBlock(WorldInfo* world, int32_t level, int32_t kind);
// Writes (stream mode 2) or reads the level's gizmo records in kind order,
// then its blocks in kind order, then its flow record, as their raw bytes,
// after a 32-bit count of those bytes. A read whose count differs from what the level's records and
// blocks take skips the bytes and leaves them as they are; a refused read
// stops there and leaves the rest as they are.
void LevelProgress_SerialiseGizmos(int32_t level, EdStream* stream);
// Frees the level's records, blocks and flow record.
void LevelProgress_FreeGizmoRecords(int32_t level);
// Frees a record's raw blocks (nothing for null).
void LevelProgress_FreeGizmoBlocks(LevelProgressRecord* record);

void LevelProgressRecordsResetForTests();
