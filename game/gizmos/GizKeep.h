// Saved state of a level's gizmos, kept per level and per kind.
//
// A kind with a manager describes its state as a GizmoProgress: a fixed
// number of arrays (GizmoProgressItem), each with one entry per gizmo of the
// kind in the order of the manager's gizmo list. Entry i of every array
// belongs to the i-th gizmo, so a record fits only the gizmo file it was made
// for; every entry operation is bounded, and a changed file gives wrong but
// safe states.
//
// Arrays, records and the per-level record arrays come from the framework
// pool (g_frameworkPool); without one every allocation answers null and the
// entry operations do nothing (set) or answer 0 (get).
//
// Game thread only.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class EdStream;
struct GizmoSet;
struct WorldInfo;

// One array of a kind's saved state. Used as a bit array (entry i is bit
// i % 8 of byte i / 8), a byte array, or an array of 16-bit, 32-bit or float
// entries; sizes are held in 16 bits.
class GizmoProgressItem : public GizmoSerialisable {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoProgressItem, g_frameworkPool)

    GizmoProgressItem() = default;
    // Frees the data.
    virtual ~GizmoProgressItem();
    GizmoProgressItem(const GizmoProgressItem&) = delete;
    GizmoProgressItem& operator=(const GizmoProgressItem&) = delete;

    // A bit array of n entries ((n + 7) / 8 bytes, all 0; the pool block is
    // at least 8 bytes). Any earlier data is freed first. Null, with no
    // array, for n of 0 or below, a size past 16 bits or no memory.
    void* Allocate(int32_t n);
    // A byte array of n entries, as Allocate.
    void* AllocateBytes(int32_t n);
    // n entries of entrySize (1, 2 or 4) bytes each, as Allocate: the 16-bit,
    // int and float arrays.
    void* AllocateEntries(int32_t n, int32_t entrySize);

    // Every byte 0xFF when on, else 0.
    void SetAll(int32_t on);
    // Every byte the value.
    void FillBytes(uint8_t value);
    // Every 32-bit entry the value; nothing when the array is missing or
    // empty.
    void FillInts(int32_t value);
    void FillFloats(float value);

    // Entry i of a bit array; ignored (set) or 0 (get) when byte i / 8 is
    // outside the array.
    void SetBit(int32_t i, int32_t on);
    int32_t GetBit(int32_t i) const;
    // Entry i of a byte, 16-bit, int or float array; ignored or 0 when i is
    // not below the entry count or the entry would end past the data.
    void SetByte(int32_t i, int32_t value);
    int32_t GetByte(int32_t i) const;
    void SetShort(int32_t i, int32_t value);
    int32_t GetShort(int32_t i) const;  // 0 to 65535
    void SetInt(int32_t i, int32_t value);
    int32_t GetInt(int32_t i) const;
    void SetFloat(int32_t i, float value);
    float GetFloat(int32_t i) const;
    // The address of byte i; null outside the data.
    uint8_t* EntryPointer(int32_t i);

    // Hands the data to the stream as byteCount elements of one byte (reads
    // them in when the stream reads). Nothing without data.
    void Serialise(EdStream* stream) override;

    uint8_t* data = nullptr;
    uint16_t byteCount = 0;
    uint16_t entryCount = 0;

private:
    void Release();
};

// A kind's saved state: itemCount arrays, each owned (null where the pool
// had no room).
class GizmoProgress : public GizmoSerialisable {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoProgress, g_frameworkPool)

    // That many empty arrays (none for a count of 0 or below or past 16
    // bits).
    explicit GizmoProgress(int32_t count);
    // Deletes every array, then the pointer array.
    virtual ~GizmoProgress();
    GizmoProgress(const GizmoProgress&) = delete;
    GizmoProgress& operator=(const GizmoProgress&) = delete;

    // Serialise on every array that exists, in order.
    void Serialise(EdStream* stream) override;
    // Array i; null outside or where none was made.
    GizmoProgressItem* Item(int32_t i) const;

    int32_t itemCount = 0;
    int32_t complete = 0;  // 1 when every array asked for was made
    GizmoProgressItem** items = nullptr;
};

// A kind's progress defaults: every entry of every array of the block set
// (the item and complex-gizmo kinds register it). Nothing for null.
void GizmoProgress_SetAllDefaults(WorldInfo* world, void* progress);
// As GizmoProgress_CreateArrays, the last array a byte array of `count`
// entries; null when any array cannot be had.
GizmoProgress* GizmoProgress_CreateWithByteArray(int32_t arrays, int32_t count);
// Arrays 0 to ones - 1 all set, the others all clear (nothing for null).
void GizmoProgress_SetLeadingOnes(GizmoProgress* progress, int32_t ones);
// A block of `arrays` arrays of `count` entries each; null when count is
// not positive or the block cannot be had.
GizmoProgress* GizmoProgress_CreateArrays(int32_t arrays, int32_t count);
// The two-bit progress of a kind: array 0 the active bits, array 1 the
// visible bits of the manager's gizmos in list order. Store writes them
// (nothing without a record; the caller sets its defaults first); Restore
// runs each gizmo's Init and then, with a record, sets the two bits from
// it (the bits only: no SetActive or SetVisible).
void GizmoProgress_StoreActiveVisible(GizmoManager* manager, GizmoProgress* progress);
void GizmoProgress_RestoreActiveVisible(GizmoManager* manager, WorldInfo* world,
                                        GizmoProgress* progress);

// The per-level array: one record pointer per kind of the level's gizmo set,
// in registry order (null for kinds without one).
//
// Null when there is no world, no gizmo set, no kinds or no memory. For every
// kind with a manager and no progress block: the manager's CreateProgress,
// and when that gives a record, the kind's progress-defaults function on it.
GizmoProgress** Gizmos_CreateProgress(WorldInfo* world);
// The number of entries of an array Gizmos_CreateProgress made (0 for null).
// The count is read from in front of the array: only arrays made by
// Gizmos_CreateProgress may be passed.
int32_t Gizmos_ProgressCount(GizmoProgress* const* records);
// For every kind with a record and a manager: the kind's progress defaults
// (when it has them), then the manager's StoreProgress. For every kind with
// a raw block kept for the world's current level and a store-progress
// function: its progress defaults, then that function (flag 0, the kind's
// context, the block); a kind with a manager and a raw block but no block
// functions gets its defaults and its manager's StoreProgress with the
// block. `records` must be null or made by
// Gizmos_CreateProgress (its count is read from in front of it).
void Gizmos_StoreProgress(WorldInfo* world, GizmoProgress** records);
// The same for one kind and the record or block kept for that level;
// nothing for an invalid kind or neither kept.
void Gizmos_StoreTypeProgress(WorldInfo* world, int32_t level, int32_t kind);
// For every kind of the set with a manager: RestoreProgress with the record
// kept for the world's current level (the raw block for a kind with a block
// but no block functions), or null when there is none (its gizmos go back to
// their start state). Then, for every kind with a raw block kept for the
// level and a restore-progress function, that function (flag 0, the kind's
// context, the block). Records and blocks are looked up
// only for the world's own set (set == world->gizmos): a borrowed set's
// managers all get null.
void Gizmos_RestoreProgress(GizmoSet* set, WorldInfo* world);
// Every kind's progress defaults on the records (and blocks) kept for that
// level.
void Gizmos_ResetProgressDefaults(WorldInfo* world, int32_t level);
// Deletes every record of the array and frees it; null does nothing. Only
// an array made by Gizmos_CreateProgress may be passed (its count is read
// from in front of it).
void Gizmos_FreeProgress(GizmoProgress** records);
