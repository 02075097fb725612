/*
 * Keeps what the player changed in a level as a record: the state of specials, gizmos, flow graph
 * and animation sets, plus a raw block of level values. Progress_GetLevelSlot decides where a
 * world's record lives: its local slot, the global slot or an entry of the area's array.
 * ZuboProgressAllocateProgress must fill that slot first, because store, restore and reset do
 * nothing while it is empty. Serialise moves existing records through a stream but creates none.
 * The world's progressBlock points into a record, so deleting a record must also deal with that
 * pointer.
 */
#include "game/progress/AreaProgress.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/PropMemo.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/PropGroups.h"
#include "game/levels/SockTable.h"
#include "game/levels/leveldata.h"

#include <cstring>

constinit LevelProgress* Progress_GlobalSlot = nullptr;

namespace {

// The one bit of a sock's flags that progress keeps; restoring leaves the other bits as they are.
constexpr uint16_t kAreaProgressSockOn = 0x100;

// The current area record of the world: null outside areas.
AreaData* AreaProgress_areaOf(const WorldInfo* world) {
    const LevelData* level = world ? world->level : nullptr;
    if (!level || level->areaIndex < 0)
        return nullptr;
    // The world's own area pointer wins; the lookup by index serves a world where it is not set.
    return world->area ? world->area : Areas_Get(level->areaIndex);
}

AreaProgress* AreaProgress_of(const AreaData* area) {
    return area ? static_cast<AreaProgress*>(area->progress) : nullptr;
}

// Setting failed is what stops the read: the loops in the Serialise methods test it before going
// on to the next item.
void AreaProgress_refuse(EdStream* stream, const char* what) {
    QoWarning("level progress: %s", what);
    stream->failed = 1;
}

// Frees the gizmo records of a record: the kinds' records, their blocks, the
// flow graph's and the animation sets'.
void AreaProgress_freeGizmos(LevelProgressRecord* record) {
    Gizmos_FreeProgress(record->gizmoProgress);
    record->gizmoProgress = nullptr;
    LevelProgress_FreeGizmoBlocks(record);
    delete record->flowProgress;
    record->flowProgress = nullptr;
    delete record->animSetProgress;
    record->animSetProgress = nullptr;
}

// Deletes a record; the current world's block pointer goes with it when it
// points into the record.
void AreaProgress_delete(LevelProgress* record) {
    if (!record)
        return;
    // Compared before the delete, while the address inside the record is still valid. Only
    // WorldInfo_Current is looked at; Progress_ReleaseLevel clears the pointer of the world it is
    // given itself.
    if (WorldInfo_Current && WorldInfo_Current->progressBlock == &record->block)
        WorldInfo_Current->progressBlock = nullptr;
    delete record;
}

// Clears the contents but keeps the buffer, so the item can be stored into again without a new
// allocation.
void AreaProgress_zeroItem(GizmoProgressItem* item) {
    if (item && item->data)
        std::memset(item->data, 0, item->byteCount);
}

}  // namespace

// ---- LevelProgress --------------------------------------------------------------

LevelProgress::LevelProgress() { ResetBlock(); }

LevelProgress::~LevelProgress() {
    delete specials;
    AreaProgress_freeGizmos(&gizmos);
}

void LevelProgress::ResetBlock() {
    // This also drops the started and stored flags. The block is overwritten in place, so a
    // world's progressBlock pointing at it stays valid.
    block = LevelProgressBlock{};
    block.grabberHome = kLevelProgressNoGrabber;
}

void LevelProgress::Serialise(EdStream* stream) {
    if (!stream || stream->failed)
        return;
    const bool reading = stream->IsReading();
    int32_t present[4] = {specials != nullptr, gizmos.gizmoProgress != nullptr,
                          gizmos.flowProgress != nullptr, gizmos.animSetProgress != nullptr};
    // A read overwrites present with the stored words, so the record's own state is copied first
    // for the comparison below.
    const int32_t live[4] = {present[0], present[1], present[2], present[3]};
    stream->Transfer(present, 4, 4);
    if (stream->failed)
        return;
    // A record is read into the parts its level made: a part it lacks has
    // bytes of an unknown length.
    for (int32_t i = 0; reading && i < 4; ++i)
        if (present[i] != 0 && (present[i] != 1 || !live[i])) {
            // Reached, for example, when the stream has 1 for the flow graph and flowProgress is
            // null, or when a word is neither 0 nor 1. The opposite case passes: a stored 0 for a
            // part the level has leaves that part unchanged.
            AreaProgress_refuse(stream, "a stored part the level does not have");
            ResetBlock();
            return;
        }
    // The pointer needs no further test: when writing, the word was derived from it, and when
    // reading, the loop above refused a part that is not live.
    if (present[0]) {
        int32_t count = specials->count;
        stream->Transfer(&count, 4, 1);
        // A smaller count is accepted. With 3 stored and 5 in the level, items 0 to 2 are read and
        // items 3 and 4 keep their state.
        if (!stream->failed && reading && (count < 0 || count > specials->count)) {
            AreaProgress_refuse(stream, "more specials stored than the level has");
            ResetBlock();
            return;
        }
        for (int32_t i = 0; i < count && !stream->failed; ++i)
            if (ZuboSpecialProgress* item = specials->Item(i))
                item->Serialise(stream);
    }
    if (present[1] && !stream->failed) {
        const int32_t kinds = Gizmos_ProgressCount(gizmos.gizmoProgress);
        int32_t count = kinds;
        stream->Transfer(&count, 4, 1);
        if (!stream->failed && reading && (count < 0 || count > kinds)) {
            AreaProgress_refuse(stream, "more gizmo kinds stored than the level has");
            ResetBlock();
            return;
        }
        // A null kind puts no bytes in the stream, and neither does a block of size 0 further
        // down. A read therefore stays in step only when the level has the same kinds and block
        // sizes as at the write.
        for (int32_t i = 0; i < count && !stream->failed; ++i)
            if (GizmoProgress* kind = gizmos.gizmoProgress[i])
                kind->Serialise(stream);
        // The kinds that keep a raw block instead of a record.
        if (LevelGizmoBlocks* blocks = gizmos.gizmoBlocks)
            for (int32_t i = 0; i < count && i < kLevelProgressKinds && !stream->failed; ++i)
                if (blocks->block[i] && blocks->size[i] > 0)
                    stream->Transfer(blocks->block[i], 1, blocks->size[i]);
    }
    if (present[2] && !stream->failed)
        gizmos.flowProgress->Serialise(stream);
    if (present[3] && !stream->failed)
        gizmos.animSetProgress->Serialise(stream);
    // Parts read before the failure keep what they received; only the block returns to its reset
    // form.
    if (stream->failed) {
        if (reading)
            ResetBlock();
        return;
    }
    // The struct goes out as it lies in memory, so its layout is part of the stored format. Moving
    // or resizing a field changes how existing data is read.
    stream->Transfer(&block, 1, int32_t(sizeof block));
    if (stream->failed && reading)
        ResetBlock();
}

// ---- AreaProgress ---------------------------------------------------------------

AreaProgress::AreaProgress(int32_t levelCount) {
    if (levelCount <= 0 || !g_frameworkPool)
        return;
    // Room for the pointers themselves (at least two), whatever their size.
    const int32_t room = levelCount > 2 ? levelCount : 2;
    auto* array = static_cast<LevelProgress**>(g_frameworkPool->AllocMem(
        int32_t(sizeof(LevelProgress*)) * room, alignof(LevelProgress*), "AreaProgress levels"));
    if (!array)
        return;
    // Null marks a level without a record; the destructor and the slot users depend on it.
    std::memset(array, 0, sizeof(LevelProgress*) * size_t(room));
    levels = array;
    // Set only once the array exists, so a count above 0 implies a non-null levels.
    // Progress_GetLevelSlot indexes the array on the strength of this.
    count = levelCount;
}

AreaProgress::~AreaProgress() {
    if (!levels)
        return;
    for (int32_t i = 0; i < count; ++i)
        AreaProgress_delete(levels[i]);
    // FreeMem is given the size, so this must repeat the constructor's rounding: an area of 1
    // level has room for 2 pointers.
    const int32_t room = count > 2 ? count : 2;
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(levels, int32_t(sizeof(LevelProgress*)) * room);
    levels = nullptr;
}

void AreaProgress::Serialise(EdStream* stream) {
    // Empty slots are passed over without any mark in the stream, so a read must find the same
    // slots filled as the write did.
    for (int32_t i = 0; levels && i < count && stream && !stream->failed; ++i)
        if (levels[i])
            levels[i]->Serialise(stream);
}

// ---- Slots ----------------------------------------------------------------------

LevelProgress** Progress_GetLevelSlot(WorldInfo* world, int32_t local) {
    if (!world || !world->level)
        return nullptr;
    // Tested before the area, so the local slot is the same one inside and outside areas.
    if (local)
        return &world->localProgress;
    AreaData* area = AreaProgress_areaOf(world);
    if (!area)
        return &Progress_GlobalSlot;
    AreaProgress* progress = AreaProgress_of(area);
    // Valid positions run from 0 to count - 1. An area whose AreaProgress is not made yet gives
    // null, not the global slot.
    const int32_t slot = world->level->areaPosition;
    if (!progress || slot < 0 || slot >= progress->count)
        return nullptr;
    return &progress->levels[slot];
}

void ZuboProgressAllocateProgress(WorldInfo* world, int32_t reset, int32_t useLocal) {
    if (!world)
        return;
    // While a table of level records is installed, the gizmo lookups answer
    // from it: the level's gizmo and animation-set records are made there.
    const bool table = LevelProgress_Records != nullptr;
    if (table) {
        // Both calls take only the world, not a record, which is why the record made further down
        // skips its own gizmo part when a table is installed.
        GameAnimSys_CreateProgress(world);
        LevelProgress_MakeGizmoRecords(world, world->levelIndex);
    }
    if (!world->level)
        return;
    // A local record is remade on each call and leaves progressBlock alone. Otherwise the pointer
    // is cleared first, so the early returns below leave it null.
    if (useLocal)
        reset = 1;
    else
        world->progressBlock = nullptr;
    AreaData* area = useLocal ? nullptr : AreaProgress_areaOf(world);
    if (!useLocal && !area)
        reset = 1;  // outside areas a level always starts afresh
    if (area && !area->progress) {
        area->progress = new AreaProgress(area->levelCount);
        // Without its array the object is thrown away again, so that a later call finds progress
        // null and retries. An area with no levels keeps its empty object, and the slot lookup
        // then answers null.
        if (area->progress && !AreaProgress_of(area)->levels && area->levelCount > 0) {
            delete AreaProgress_of(area);
            area->progress = nullptr;
        }
    }
    LevelProgress** slot = Progress_GetLevelSlot(world, useLocal);
    if (!slot)
        return;
    // Without reset, a record already in the area is kept, which is how a level's state survives
    // leaving and re-entering it.
    if (reset && *slot) {
        AreaProgress_delete(*slot);
        *slot = nullptr;
    }
    if (!*slot) {
        auto* record = new LevelProgress();
        if (!record)
            return;
        *slot = record;
        if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
            record->specials = list->CreateProgress();
        // The gizmo kinds' records and blocks, the flow graph's record and
        // the animation sets' are made into the record itself.
        if (!table) {
            LevelProgress_MakeGizmoRecordsIn(world, &record->gizmos);
            GameAnimSys_CreateProgressIn(world, &record->gizmos.animSetProgress);
        }
    }
    // Needed for a kept record as well as a new one, because the pointer was cleared above.
    if (!useLocal)
        world->progressBlock = &(*slot)->block;
}

// A non-null answer also proves that world and world->level are set; the store, restore and reset
// functions read world unchecked after it.
LevelProgress* Progress_GetLevel(WorldInfo* world, int32_t local) {
    LevelProgress** slot = Progress_GetLevelSlot(world, local);
    return slot ? *slot : nullptr;
}

SpecialSystemProgress* Progress_GetSpecials(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    return record ? record->specials : nullptr;
}

GizmoProgress** Progress_GetGizmos(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    return record ? record->gizmos.gizmoProgress : nullptr;
}

GizmoProgress* Progress_GetFlow(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    return record ? record->gizmos.flowProgress : nullptr;
}

GizmoProgressItem* Progress_GetAnimSets(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    return record ? record->gizmos.animSetProgress : nullptr;
}

GizmoProgress* Progress_GetGizmoKind(WorldInfo* world, int32_t local, int32_t kindIndex) {
    GizmoProgress** records = Progress_GetGizmos(world, local);
    // The limit is taken from the record array itself, so an index past its last kind gives null.
    return kindIndex >= 0 && kindIndex < Gizmos_ProgressCount(records) ? records[kindIndex]
                                                                       : nullptr;
}

LevelProgress* Progress_GetLevelOf(const LevelData* level) {
    if (!level)
        return nullptr;
    // Levels outside areas share one slot, so the answer is whatever record it holds, whichever
    // level made it.
    if (level->areaIndex < 0)
        return Progress_GlobalSlot;
    const AreaProgress* progress =
        AreaProgress_of(level->area ? level->area : Areas_Get(level->areaIndex));
    const int32_t position = level->areaPosition;
    if (!progress || !progress->levels || position < 0 || position >= progress->count)
        return nullptr;
    return progress->levels[position];
}

// ---- Store, restore, reset ------------------------------------------------------

void Progress_StoreSockFlags(uint32_t* bits, WorldInfo* world) {
    const SockSet* set = world ? world->sockSet : nullptr;
    if (!bits || !set)
        return;
    // Clears 128 / 8 = 16 bytes, so bits must have room for four words. The loop only sets bits,
    // so old ones have to go first. Without a sock set the old bits are kept.
    std::memset(bits, 0, kLevelProgressSockBits / 8);
    for (int32_t k = 0; k < kLevelProgressSockBits && k < kSockMax; ++k)
        if (set->records[k].flags & kAreaProgressSockOn)
            bits[k / 32] |= 1u << (k % 32);
}

void Progress_RestoreSockFlags(WorldInfo* world) {
    LevelProgress* record = Progress_GetLevel(world, 0);
    SockSet* set = world ? world->sockSet : nullptr;
    if (!record || !set)
        return;
    for (int32_t k = 0; k < kLevelProgressSockBits && k < kSockMax; ++k) {
        uint16_t& flags = set->records[k].flags;
        // Sock 37 is bit 5 of word 1 (37 / 32 = 1, 37 % 32 = 5), matching the store.
        const bool on = (record->block.sockFlags[k / 32] >> (k % 32)) & 1u;
        flags = uint16_t(on ? (flags | kAreaProgressSockOn) : (flags & ~kAreaProgressSockOn));
    }
}

void Progress_StoreLevel(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    if (!record)
        return;
    if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
        list->StoreProgress(record->specials);
    Gizmos_StoreProgress(world, record->gizmos.gizmoProgress);
    if (record->gizmos.flowProgress) {
        if (world->gizFlow)
            GizFlow_StoreProgress(world->gizFlow, record->gizmos.flowProgress, 0);
        ComplexGizmos_StoreFlowProgress(world, record->gizmos.flowProgress);
    }
    // Takes no record, unlike the calls above, so the local choice is not passed on here.
    GameAnimSys_SaveProgress(world);
    Progress_StoreSockFlags(record->block.sockFlags, world);
    record->block.clearedA = 0;
    record->block.clearedB = 0;
    // Only the area's or global record is marked as stored; a local one never gets the bit here.
    if (!local)
        record->block.flags |= kLevelProgressStored;
    // The old bit is removed before the new one is added, so it can also go back to 0: flags 0x7
    // become 0x3 when bit 0 of worldFlagByte is clear.
    record->block.flags = (record->block.flags & ~kLevelProgressWorldBit) |
                          ((world->worldFlagByte & 1) ? uint32_t(kLevelProgressWorldBit) : 0u);
}

void Progress_RestoreFlow(WorldInfo* world) {
    GizmoProgress* flow = Progress_GetFlow(world, 0);
    if (!flow)
        return;
    if (world->gizFlow)
        GizFlow_Reset(world->gizFlow, flow, 0);
    ComplexGizmos_RestoreFlowProgress(world, flow);
}

void Progress_RestoreLevel(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    if (!record)
        return;
    if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
        list->RestoreProgress(record->specials);
    Gizmos_RestoreProgress(world->gizmos, world);
    // Progress_RestoreFlow and Progress_RestoreSockFlags look up the non-local record themselves,
    // so for a local restore they would bring in the wrong record's state.
    if (!local)
        Progress_RestoreFlow(world);
    GameAnimSys_LoadProgress(world);
    if (!local)
        Progress_RestoreSockFlags(world);
}

void Progress_ResetLevel(WorldInfo* world, int32_t local) {
    LevelProgress* record = Progress_GetLevel(world, local);
    if (!record)
        return;
    if (auto* list = static_cast<ZuboSpecialList*>(world->specialList))
        list->StoreInitialProgress(record->specials);
    // Goes by the world and level index, not by the record found above.
    Gizmos_ResetProgressDefaults(world, world->levelIndex);
    if (GizmoProgress* flow = record->gizmos.flowProgress)
        for (int32_t i = 0; i < flow->itemCount; ++i)
            AreaProgress_zeroItem(flow->Item(i));
    // A null item or one without data is passed over.
    AreaProgress_zeroItem(record->gizmos.animSetProgress);
    record->ResetBlock();
}

void SpecialsList_GiveProgress(WorldInfo* world) {
    if (auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr)
        list->RestoreProgress(Progress_GetSpecials(world, 0));
    // progressBlock is set only for a non-local record, so without one nothing is marked.
    if (world && world->progressBlock)
        world->progressBlock->flags |= kLevelProgressStarted;
}

// ---- Release --------------------------------------------------------------------

void Progress_ReleaseLevel(WorldInfo* world) {
    if (!world)
        return;
    // Only this level's entry is emptied; the other levels of the area keep their records.
    if (LevelProgress** slot = Progress_GetLevelSlot(world, 0)) {
        AreaProgress_delete(*slot);
        *slot = nullptr;
    }
    AreaProgress_delete(world->localProgress);
    world->localProgress = nullptr;
    // Also covers a world that is not WorldInfo_Current, which AreaProgress_delete does not look
    // at.
    world->progressBlock = nullptr;
}

void Progress_ReleaseArea(AreaData* area) {
    if (!area) {
        AreaProgress_delete(Progress_GlobalSlot);
        Progress_GlobalSlot = nullptr;
        return;
    }
    // The destructor deletes the level records through AreaProgress_delete, so the current world's
    // block pointer is cleared on this path too.
    delete AreaProgress_of(area);
    area->progress = nullptr;
}

void Progress_ReleaseAll() {
    for (int32_t i = 0; Areas_List && i < Areas_Count; ++i)
        Progress_ReleaseArea(&Areas_List[i]);
    // The global slot belongs to no area, so the loop does not reach it.
    Progress_ReleaseArea(nullptr);
}

void AreaProgressResetForTests() { Progress_ReleaseAll(); }
