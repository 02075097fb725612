/*
 * Creates, finds, saves and frees what a level keeps about its gizmos: item records by kind, a set
 * of blocks by kind and a flow record. Lookups use the LevelProgress_Records table while it is set
 * and the live progress otherwise. The parts are made from a world and stay until freed.
 * Serialising works on the parts present at that moment, so they must be made before a load for
 * the saved bytes to be taken in.
 */
#include "game/progress/LevelProgressRecords.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/levels/LevelSeams.h"
#include "game/progress/AreaProgress.h"

#include <climits>
#include <cstring>

// Blocks are indexed by gizmo kind, so the arrays must reach the highest kind.
static_assert(kLevelProgressKinds >= kGizTypeMaxKinds);
// Block sizes are kept in 16 bits, so even a block filling the whole arena must fit.
static_assert(kLevelProgressBlockArena <= 0xFFFF);

constinit LevelProgressRecord* LevelProgress_Records = nullptr;
constinit int32_t LevelProgress_RecordCount = 0;

LevelProgressRecord* LevelProgress_Get(int32_t levelIndex) {
    // While the table is set it alone answers: an index outside it gives null and does not fall
    // back to the live progress.
    if (LevelProgress_Records)
        return levelIndex >= 0 && levelIndex < LevelProgress_RecordCount
                   ? &LevelProgress_Records[levelIndex]
                   : nullptr;
    LevelProgress* live = Progress_GetLevelOf(Levels_Get(levelIndex));
    return live ? &live->gizmos : nullptr;
}

LevelProgressRecord* LevelProgress_RecordOf(WorldInfo* world, int32_t levelIndex) {
    // Only the world's own level is looked up through the world; any other level goes through
    // LevelProgress_Get.
    if (LevelProgress_Records || !world || levelIndex != world->levelIndex)
        return LevelProgress_Get(levelIndex);
    LevelProgress* live = Progress_GetLevel(world, 0);
    return live ? &live->gizmos : nullptr;
}

namespace {

// The blocks of every kind that supplies a progress-block function, taken
// from the level's block arena and given their start values; null when the
// set has no such kind or the pool no room.
LevelGizmoBlocks* LevelProgressRecords_makeBlocks(WorldInfo* world) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    if (!set || !set->kinds || !g_frameworkPool)
        return nullptr;
    const int32_t count =
        set->kindCount < kLevelProgressKinds ? set->kindCount : kLevelProgressKinds;
    // Looks for a supplier first, so a level without one takes no pool memory.
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
        any = any || (set->kinds[i].record && set->kinds[i].record->callbacks.progressBlock);
    if (!any)
        return nullptr;
    auto* blocks = static_cast<LevelGizmoBlocks*>(
        g_frameworkPool->AllocMem(int32_t(sizeof(LevelGizmoBlocks)), 16, "LevelGizmoBlocks"));
    if (!blocks)
        return nullptr;
    // Kinds without a block must read as null with size 0, which the lookup, the byte count and
    // the serialising rely on.
    std::memset(blocks, 0, sizeof *blocks);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(blocks->arena);
    uintptr_t end = cursor + kLevelProgressBlockArena;
    for (int32_t i = 0; i < count; ++i) {
        const GizmoTypeRecord* record = set->kinds[i].record;
        if (!record || !record->callbacks.progressBlock)
            continue;
        const uintptr_t before = cursor;
        void* block = record->callbacks.progressBlock(&cursor, &end);
        const auto at = reinterpret_cast<uintptr_t>(block);
        // A block must lie within what the function took from the arena.
        if (!block || at < before || at >= cursor || cursor > end) {
            // Gives back whatever the refused kind took, so the next kind starts from the same
            // place; the refused kind keeps a null block.
            cursor = before;
            continue;
        }
        blocks->block[i] = block;
        // Measured from the block itself, leaving out any padding before it: with the cursor at
        // 100, a block at 112 and the cursor then at 144, the size is 32.
        blocks->size[i] = uint16_t(cursor - at);
        if (record->callbacks.progressDefaults)
            record->callbacks.progressDefaults(world, block);
    }
    return blocks;
}

}  // namespace

bool LevelProgress_MakeGizmoRecords(WorldInfo* world, int32_t level) {
    return LevelProgress_MakeGizmoRecordsIn(world, LevelProgress_RecordOf(world, level));
}

bool LevelProgress_MakeGizmoRecordsIn(WorldInfo* world, LevelProgressRecord* record) {
    if (!record || !world)
        return false;
    // Each part is made only when missing, so a repeated call keeps the progress already held and
    // tries again only for absent parts.
    if (!record->gizmoProgress)
        record->gizmoProgress = Gizmos_CreateProgress(world);
    if (!record->gizmoBlocks)
        record->gizmoBlocks = LevelProgressRecords_makeBlocks(world);
    if (!record->flowProgress)
        record->flowProgress = GizFlow_CreateProgress(world);
    // True when at least one part exists, even if it was made by an earlier call.
    return record->gizmoProgress || record->gizmoBlocks || record->flowProgress;
}

GizmoProgress** LevelProgress_GizmoRecords(WorldInfo* world, int32_t level) {
    LevelProgressRecord* record = LevelProgress_RecordOf(world, level);
    return record ? record->gizmoProgress : nullptr;
}

GizmoProgress* LevelProgress_FindGizmoRecord(WorldInfo* world, int32_t level, int32_t kind) {
    GizmoProgress** records = LevelProgress_GizmoRecords(world, level);
    return kind >= 0 && kind < Gizmos_ProgressCount(records) ? records[kind] : nullptr;
}

void* LevelProgress_FindGizmoBlock(WorldInfo* world, int32_t level, int32_t kind) {
    LevelProgressRecord* record = LevelProgress_RecordOf(world, level);
    if (!record || !record->gizmoBlocks || kind < 0 || kind >= kLevelProgressKinds)
        return nullptr;
    return record->gizmoBlocks->block[kind];
}

namespace {

// The bytes a record's items take in the saved form.
int64_t LevelProgressRecords_recordBytes(const GizmoProgress* record) {
    int64_t total = 0;
    for (int32_t j = 0; record && j < record->itemCount; ++j)
        if (const GizmoProgressItem* item = record->Item(j))
            total += item->data ? item->byteCount : 0;
    // An item without data adds nothing, whatever its byteCount says.
    return total;
}

// The bytes the level's records, blocks and flow record take in the saved
// form.
int64_t LevelProgressRecords_gizmoBytes(const LevelProgressRecord* record) {
    int64_t total = LevelProgressRecords_recordBytes(record->flowProgress);
    GizmoProgress** records = record->gizmoProgress;
    const int32_t count = Gizmos_ProgressCount(records);
    for (int32_t i = 0; i < count; ++i)
        total += LevelProgressRecords_recordBytes(records[i]);
    if (const LevelGizmoBlocks* blocks = record->gizmoBlocks)
        for (int32_t i = 0; i < kLevelProgressKinds; ++i)
            total += blocks->block[i] ? blocks->size[i] : 0;
    return total;
}

}  // namespace

// The stream holds the byte count, the records by kind, the blocks by kind, then the flow record.
// Reading and writing share this order, and a part added here must also be counted in
// LevelProgressRecords_gizmoBytes or the count no longer matches the bytes.
void LevelProgress_SerialiseGizmos(int32_t level, EdStream* stream) {
    LevelProgressRecord* record = LevelProgress_Get(level);
    if (!record || !stream || stream->failed)
        return;
    // The byte count lets a reader whose records differ from the writer's
    // (not made yet, another gizmo file) step over the level's bytes.
    const int64_t expected = LevelProgressRecords_gizmoBytes(record);
    // The total is summed in 64 bits because the stream carries it in four bytes; a larger one
    // writes nothing, not even the count.
    if (expected > INT32_MAX)
        return;
    int32_t bytes = int32_t(expected);
    // Writing sends the expected size, while reading replaces it with the saved one, which the
    // next test compares with the present records. A saved 120 against an expected 80 skips 120
    // bytes and leaves the records unchanged.
    stream->Transfer(&bytes, 4, 1);
    if (stream->failed)
        return;
    if (stream->IsReading() && bytes != expected) {
        if (bytes > 0)
            stream->Skip(1, bytes);
        return;
    }
    // A refused read leaves the rest unread: its bytes would belong to the
    // refused piece.
    GizmoProgress** records = record->gizmoProgress;
    const int32_t count = Gizmos_ProgressCount(records);
    for (int32_t i = 0; i < count && !stream->failed; ++i)
        if (records[i])
            records[i]->Serialise(stream);
    if (LevelGizmoBlocks* blocks = record->gizmoBlocks)
        for (int32_t i = 0; i < kLevelProgressKinds && !stream->failed; ++i)
            if (blocks->block[i] && blocks->size[i] > 0)
                stream->Transfer(blocks->block[i], 1, blocks->size[i]);
    if (record->flowProgress && !stream->failed)
        record->flowProgress->Serialise(stream);
}

void LevelProgress_FreeGizmoRecords(int32_t level) {
    LevelProgressRecord* record = LevelProgress_Get(level);
    if (!record)
        return;
    Gizmos_FreeProgress(record->gizmoProgress);
    // Cleared so that LevelProgress_MakeGizmoRecordsIn sees the part as missing and can make it
    // again.
    record->gizmoProgress = nullptr;
    LevelProgress_FreeGizmoBlocks(record);
    delete record->flowProgress;
    record->flowProgress = nullptr;
}

void LevelProgress_FreeGizmoBlocks(LevelProgressRecord* record) {
    // The size must be the one given to AllocMem in LevelProgressRecords_makeBlocks.
    if (record && record->gizmoBlocks && g_frameworkPool)
        g_frameworkPool->FreeMem(record->gizmoBlocks, int32_t(sizeof(LevelGizmoBlocks)));
    // The pointer is cleared even when there is no pool to return the memory to.
    if (record)
        record->gizmoBlocks = nullptr;
}

// Lookups go back to the live progress; the table's records and their parts are not freed here.
void LevelProgressRecordsResetForTests() {
    LevelProgress_Records = nullptr;
    LevelProgress_RecordCount = 0;
}
