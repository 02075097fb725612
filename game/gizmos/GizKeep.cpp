/*
 * Keeps the state of a level's gizmos in small pool arrays and moves it between the gizmo managers
 * and the level's progress records. Gizmos_CreateProgress makes records for kinds with a manager
 * and no raw block. Storing first resets a record to its defaults and then lets the manager write
 * into it; restoring hands it back. Kinds with a raw block take a parallel path through
 * LevelProgress_FindGizmoBlock and their own callbacks or manager. Entries are matched to gizmos
 * by list position alone, so the gizmo list must keep its order between store and restore.
 */
#include "game/gizmos/GizKeep.h"

#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/progress/LevelProgressRecords.h"

#include <cstring>

namespace {

// Pool blocks of an array are at least this big.
constexpr int32_t kGizKeepMinBlock = 8;

// Allocation and release both size their block through here, so the pool gets back the size it
// gave: 3 bytes are taken and freed as 8.
int32_t GizKeepBlockSize(int32_t bytes) {
    return bytes < kGizKeepMinBlock ? kGizKeepMinBlock : bytes;
}

// The per-level array sits behind a hidden count word, so that it can be
// bounded and freed without the set it was made for.
struct GizKeepHead {
    // 64 bits wide, so the record pointers that start right behind it are aligned to 8 like the
    // block itself.
    int64_t count;
};

// Steps back one head, 8 bytes, from the first record pointer to the count word.
GizKeepHead* GizKeepHeadOf(GizmoProgress* const* records) {
    return records ? reinterpret_cast<GizKeepHead*>(const_cast<GizmoProgress**>(records)) - 1
                   : nullptr;
}

// Used for allocating and for freeing, so both sizes agree: 3 kinds with 8-byte pointers give 8 +
// 24 = 32 bytes.
int32_t GizKeepArrayBytes(int32_t count) {
    return int32_t(sizeof(GizKeepHead)) + count * int32_t(sizeof(GizmoProgress*));
}

// Run before each store, so entries the store does not write hold the default and not the state of
// an earlier store.
void GizKeepDefaults(WorldInfo* world, const GizmoKindEntry* entry, void* progress) {
    if (progress && entry->record && entry->record->callbacks.progressDefaults)
        entry->record->callbacks.progressDefaults(world, progress);
}

// A progressBlock callback marks a kind whose state lives in a raw block; Gizmos_CreateProgress
// makes no record for it.
bool GizKeepHasBlock(const GizmoKindEntry* entry) {
    return entry->record && entry->record->callbacks.progressBlock;
}

// Defaults, then the manager's store, for one kind with a record.
void GizKeepStore(WorldInfo* world, const GizmoKindEntry* entry, GizmoProgress* record) {
    if (!record || !entry->manager)
        return;
    GizKeepDefaults(world, entry, record);
    entry->manager->StoreProgress(world, record);
}

// A kind with a manager and a raw block but no block functions hands the
// block to its manager.
bool GizKeepManagerTakesBlock(const GizmoKindEntry* entry) {
    // One block function alone makes this false, and the manager is then not given the block.
    return entry->manager && GizKeepHasBlock(entry) && !entry->record->callbacks.storeProgress &&
           !entry->record->callbacks.restoreProgress;
}

// Defaults, then the kind's store function (or its manager's store), for a
// kind's raw block.
void GizKeepStoreBlock(WorldInfo* world, const GizmoKindEntry* entry, void* block) {
    if (!block || !entry->record)
        return;
    if (GizKeepManagerTakesBlock(entry)) {
        GizKeepDefaults(world, entry, block);
        entry->manager->StoreProgress(world, block);
        return;
    }
    // Checked before the defaults run, so a block without a store function keeps its contents.
    if (!entry->record->callbacks.storeProgress)
        return;
    GizKeepDefaults(world, entry, block);
    entry->record->callbacks.storeProgress(0, entry->context, block);
}

int32_t GizKeepLevel(const WorldInfo* world) { return world ? world->levelIndex : -1; }

}  // namespace

// ---- GizmoProgressItem ------------------------------------------------------

GizmoProgressItem::~GizmoProgressItem() { Release(); }

// The size to free is worked out from byteCount, which must therefore stay as the allocation set
// it. The item is left empty, so a second call frees nothing.
void GizmoProgressItem::Release() {
    if (data && g_frameworkPool)
        g_frameworkPool->FreeMem(data, GizKeepBlockSize(byteCount));
    data = nullptr;
    byteCount = 0;
    entryCount = 0;
}

void* GizmoProgressItem::AllocateEntries(int32_t n, int32_t entrySize) {
    Release();
    if (n <= 0 || n > 0xFFFF || (entrySize != 1 && entrySize != 2 && entrySize != 4))
        return nullptr;
    // n is at most 0xFFFF and entrySize at most 4, so the product cannot overflow 32 bits, but it
    // must also fit the 16-bit byteCount: 20000 entries of 4 bytes make 80000 and are refused.
    const int32_t bytes = n * entrySize;
    if (bytes > 0xFFFF || !g_frameworkPool)
        return nullptr;
    auto* block = static_cast<uint8_t*>(
        g_frameworkPool->AllocMem(GizKeepBlockSize(bytes), 4, "GizmoProgressItem"));
    if (!block)
        return nullptr;
    std::memset(block, 0, size_t(GizKeepBlockSize(bytes)));
    data = block;
    byteCount = uint16_t(bytes);
    entryCount = uint16_t(n);
    return data;
}

void* GizmoProgressItem::Allocate(int32_t n) {
    Release();
    if (n <= 0 || n > 0xFFFF)
        return nullptr;
    // Bits: the entry count is kept, the bytes are (n + 7) / 8.
    if (!AllocateEntries((n + 7) / 8, 1))
        return nullptr;
    // AllocateEntries has put the number of bytes here; it is replaced by the number of bits. For
    // n = 10 the item ends with byteCount 2 and entryCount 10.
    entryCount = uint16_t(n);
    return data;
}

void* GizmoProgressItem::AllocateBytes(int32_t n) { return AllocateEntries(n, 1); }

// Works on whole bytes, so the spare bits at the end of a bit array are set too, and a 32-bit
// entry reads -1.
void GizmoProgressItem::SetAll(int32_t on) { FillBytes(on ? 0xFF : 0); }

void GizmoProgressItem::FillBytes(uint8_t value) {
    if (data)
        std::memset(data, value, byteCount);
}

// SetInt checks each entry, so on an array made with narrower entries the writes that would end
// past the data are dropped.
void GizmoProgressItem::FillInts(int32_t value) {
    for (int32_t i = 0; i < entryCount; ++i)
        SetInt(i, value);
}

void GizmoProgressItem::FillFloats(float value) {
    for (int32_t i = 0; i < entryCount; ++i)
        SetFloat(i, value);
}

void GizmoProgressItem::SetBit(int32_t i, int32_t on) {
    // The bound is the byte count, not entryCount: with 10 entries in 2 bytes, bits 10 to 15 are
    // accepted as well.
    if (!data || i < 0 || i / 8 >= byteCount)
        return;
    const uint8_t bit = uint8_t(1u << (i & 7));
    data[i / 8] = on ? uint8_t(data[i / 8] | bit) : uint8_t(data[i / 8] & ~bit);
}

int32_t GizmoProgressItem::GetBit(int32_t i) const {
    if (!data || i < 0 || i / 8 >= byteCount)
        return 0;
    return (data[i / 8] >> (i & 7)) & 1;
}

uint8_t* GizmoProgressItem::EntryPointer(int32_t i) {
    return data && i >= 0 && i < byteCount ? data + i : nullptr;
}

namespace {

// The bytes of entry i of `size` bytes; null outside the entries or data.
uint8_t* GizKeepEntry(const GizmoProgressItem* item, int32_t i, int32_t size) {
    // The byte test catches an access wider than the array was made for: in an array of 4 one-byte
    // entries, entry 1 read as 32 bits would end at byte 8 and gives null.
    if (!item->data || i < 0 || i >= item->entryCount || (i + 1) * size > item->byteCount)
        return nullptr;
    return item->data + i * size;
}

}  // namespace

void GizmoProgressItem::SetByte(int32_t i, int32_t value) {
    if (uint8_t* p = GizKeepEntry(this, i, 1))
        *p = uint8_t(value);
}

int32_t GizmoProgressItem::GetByte(int32_t i) const {
    const uint8_t* p = GizKeepEntry(this, i, 1);
    return p ? *p : 0;
}

void GizmoProgressItem::SetShort(int32_t i, int32_t value) {
    if (uint8_t* p = GizKeepEntry(this, i, 2)) {
        // Keeps the low 16 bits only, so -1 is stored as 65535 and GetShort answers 65535.
        const uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    }
}

int32_t GizmoProgressItem::GetShort(int32_t i) const {
    uint16_t v = 0;
    if (const uint8_t* p = GizKeepEntry(this, i, 2))
        std::memcpy(&v, p, 2);
    return v;
}

void GizmoProgressItem::SetInt(int32_t i, int32_t value) {
    if (uint8_t* p = GizKeepEntry(this, i, 4))
        std::memcpy(p, &value, 4);
}

int32_t GizmoProgressItem::GetInt(int32_t i) const {
    int32_t v = 0;
    if (const uint8_t* p = GizKeepEntry(this, i, 4))
        std::memcpy(&v, p, 4);
    return v;
}

void GizmoProgressItem::SetFloat(int32_t i, float value) {
    if (uint8_t* p = GizKeepEntry(this, i, 4))
        std::memcpy(p, &value, 4);
}

float GizmoProgressItem::GetFloat(int32_t i) const {
    float v = 0.0f;
    if (const uint8_t* p = GizKeepEntry(this, i, 4))
        std::memcpy(&v, p, 4);
    return v;
}

// Transfers the used bytes but neither the count nor the entry size, so an array of the same size
// must be allocated before reading.
void GizmoProgressItem::Serialise(EdStream* stream) {
    if (stream && data && byteCount > 0)
        stream->Transfer(data, 1, byteCount);
}

// ---- GizmoProgress -----------------------------------------------------------

GizmoProgress::GizmoProgress(int32_t count) {
    // A refused count leaves an object with no arrays and complete at 0; Item then answers null
    // for any index.
    if (count <= 0 || count > 0xFFFF || !g_frameworkPool)
        return;
    const int32_t bytes = count * int32_t(sizeof(GizmoProgressItem*));
    items = static_cast<GizmoProgressItem**>(
        g_frameworkPool->AllocMem(bytes, int32_t(alignof(GizmoProgressItem*)), "GizmoProgress"));
    if (!items)
        return;
    itemCount = count;
    // Drops back to 0 when an array cannot be made. The null entry keeps its place, so the other
    // arrays keep their indexes.
    complete = 1;
    for (int32_t i = 0; i < count; ++i) {
        items[i] = new GizmoProgressItem();
        if (!items[i])
            complete = 0;
    }
}

GizmoProgress::~GizmoProgress() {
    for (int32_t i = 0; i < itemCount; ++i)
        delete items[i];
    // The pool needs the size that was allocated, so itemCount is cleared only after this.
    if (items && g_frameworkPool)
        g_frameworkPool->FreeMem(items, itemCount * int32_t(sizeof(GizmoProgressItem*)));
    items = nullptr;
    itemCount = 0;
}

// A missing array is skipped without a marker, so writer and reader need the same arrays for the
// bytes to line up.
void GizmoProgress::Serialise(EdStream* stream) {
    // After a refused read the rest stays unread.
    for (int32_t i = 0; i < itemCount && stream && !stream->failed; ++i)
        if (items[i])
            items[i]->Serialise(stream);
}

GizmoProgressItem* GizmoProgress::Item(int32_t i) const {
    return items && i >= 0 && i < itemCount ? items[i] : nullptr;
}

void GizmoProgress_SetAllDefaults(WorldInfo*, void* block) {
    auto* progress = static_cast<GizmoProgress*>(block);
    for (int32_t i = 0; progress && i < progress->itemCount; ++i)
        if (GizmoProgressItem* array = progress->Item(i))
            array->SetAll(1);
}

GizmoProgress* GizmoProgress_CreateWithByteArray(int32_t arrays, int32_t count) {
    GizmoProgress* progress = GizmoProgress_CreateArrays(arrays, count);
    GizmoProgressItem* last = progress ? progress->Item(arrays - 1) : nullptr;
    // AllocateBytes frees the bit array made just before and puts one byte per entry in its place.
    // With 3 arrays of 10 entries, the first two hold 2 bytes each and the last holds 10.
    if (progress && (!last || !last->AllocateBytes(count))) {
        delete progress;
        return nullptr;
    }
    return progress;
}

void GizmoProgress_SetLeadingOnes(GizmoProgress* progress, int32_t ones) {
    for (int32_t i = 0; progress && i < progress->itemCount; ++i)
        if (GizmoProgressItem* array = progress->Item(i))
            array->SetAll(i < ones ? 1 : 0);
}

GizmoProgress* GizmoProgress_CreateArrays(int32_t arrays, int32_t count) {
    if (count <= 0)
        return nullptr;
    auto* progress = new GizmoProgress(arrays);
    // An array that gets no data still exists; its set operations are ignored and its get
    // operations answer 0.
    for (int32_t i = 0; progress && i < arrays; ++i)
        if (GizmoProgressItem* array = progress->Item(i))
            array->Allocate(count);
    return progress;
}

void GizmoProgress_StoreActiveVisible(GizmoManager* manager, GizmoProgress* record) {
    if (!manager || !record)
        return;
    int32_t i = 0;
    // The position i in the list is the only link between a gizmo and its bits. A record with one
    // array keeps just the active bits.
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* a = record->Item(0))
            a->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* v = record->Item(1))
            v->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoProgress_RestoreActiveVisible(GizmoManager* manager, WorldInfo* world,
                                        GizmoProgress* record) {
    int32_t i = 0;
    for (GizmoBase* g = manager ? manager->gizmos.Head() : nullptr; g; g = g->Next(), ++i) {
        // Comes before the flags are written, so the saved bits prevail over whatever Init does to
        // them.
        g->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        // Clears the two bits, leaves the other flags alone and sets what the record holds. A
        // missing array counts as 0, so its bit ends up clear.
        g->flags = uint16_t((g->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (a && a->GetBit(i) ? kGizmoActive : 0) |
                            (v && v->GetBit(i) ? kGizmoVisible : 0));
    }
}

// ---- Per-level functions ------------------------------------------------------

GizmoProgress** Gizmos_CreateProgress(WorldInfo* world) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    if (!set || !set->kinds || set->kindCount <= 0 || !g_frameworkPool)
        return nullptr;
    const int32_t count = set->kindCount;
    auto* head = static_cast<GizKeepHead*>(
        g_frameworkPool->AllocMem(GizKeepArrayBytes(count), 8, "GizmoProgress array"));
    if (!head)
        return nullptr;
    head->count = count;
    auto** records = reinterpret_cast<GizmoProgress**>(head + 1);
    for (int32_t i = 0; i < count; ++i) {
        // Set before the kind is tested, because storing and freeing later read the entries of
        // skipped kinds too.
        records[i] = nullptr;
        const GizmoKindEntry* entry = &set->kinds[i];
        if (!entry->manager || GizKeepHasBlock(entry))
            continue;
        // The cast is not checked: CreateProgress must answer a GizmoProgress or null, as
        // Gizmos_FreeProgress later deletes it as one.
        records[i] = static_cast<GizmoProgress*>(entry->manager->CreateProgress(world));
        GizKeepDefaults(world, entry, records[i]);
    }
    return records;
}

int32_t Gizmos_ProgressCount(GizmoProgress* const* records) {
    const GizKeepHead* head = GizKeepHeadOf(records);
    return head ? int32_t(head->count) : 0;
}

void Gizmos_StoreProgress(WorldInfo* world, GizmoProgress** records) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    const int32_t count = Gizmos_ProgressCount(records);
    for (int32_t i = 0; set && set->kinds && i < set->kindCount; ++i) {
        const GizmoKindEntry* entry = &set->kinds[i];
        // The array's own count is the limit here, not the set's: a kind beyond it stores no
        // record, though its raw block is still stored below.
        if (i < count)
            GizKeepStore(world, entry, records[i]);
        GizKeepStoreBlock(world, entry,
                          LevelProgress_FindGizmoBlock(world, GizKeepLevel(world), i));
    }
}

void Gizmos_StoreTypeProgress(WorldInfo* world, int32_t level, int32_t kind) {
    const GizmoKindEntry* entry = Gizmos_GetEntry(world ? world->gizmos : nullptr, kind);
    if (!entry)
        return;
    GizKeepStore(world, entry, LevelProgress_FindGizmoRecord(world, level, kind));
    GizKeepStoreBlock(world, entry, LevelProgress_FindGizmoBlock(world, level, kind));
}

void Gizmos_RestoreProgress(GizmoSet* set, WorldInfo* world) {
    if (!set || !set->kinds)
        return;
    // The level's records were made for the level's own set: a borrowed set
    // gets none, and its managers reset their gizmos.
    const bool own = world && set == world->gizmos;
    const int32_t level = GizKeepLevel(world);
    GizmoProgress** records = own ? LevelProgress_GizmoRecords(world, level) : nullptr;
    const int32_t count = Gizmos_ProgressCount(records);
    for (int32_t i = 0; i < set->kindCount; ++i) {
        const GizmoKindEntry* entry = &set->kinds[i];
        void* block = own ? LevelProgress_FindGizmoBlock(world, level, i) : nullptr;
        // Without records the count is 0, so the index test also covers a null array and the
        // manager gets null.
        if (entry->manager)
            entry->manager->RestoreProgress(world, GizKeepManagerTakesBlock(entry) ? block
                                                   : i < count                     ? records[i]
                                                                                   : nullptr);
        // Runs after the manager's restore, so the block is applied on top of the state the
        // manager left.
        if (block && entry->record && entry->record->callbacks.restoreProgress)
            entry->record->callbacks.restoreProgress(0, entry->context, block);
    }
}

void Gizmos_ResetProgressDefaults(WorldInfo* world, int32_t level) {
    GizmoSet* set = world ? world->gizmos : nullptr;
    for (int32_t i = 0; set && set->kinds && i < set->kindCount; ++i) {
        const GizmoKindEntry* entry = &set->kinds[i];
        // Changes the saved data only; the gizmos themselves are not touched here.
        GizKeepDefaults(world, entry, LevelProgress_FindGizmoRecord(world, level, i));
        GizKeepDefaults(world, entry, LevelProgress_FindGizmoBlock(world, level, i));
    }
}

void Gizmos_FreeProgress(GizmoProgress** records) {
    GizKeepHead* head = GizKeepHeadOf(records);
    if (!head)
        return;
    // Read before the block is freed, since it bounds the loop and gives the size for the pool.
    // Deleting a null entry does nothing, so kinds without a record need no test.
    const int32_t count = int32_t(head->count);
    for (int32_t i = 0; i < count; ++i)
        delete records[i];
    if (g_frameworkPool)
        g_frameworkPool->FreeMem(head, GizKeepArrayBytes(count));
}
