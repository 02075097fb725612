// What items keep across level changes: the placement of a placed item (its
// level and its slot in that level), and the one global table that remembers
// the items the players carried out of a level and the placed items taken
// for good.
#pragma once

#include "dovidaz/Serialise/Serialisable.h"

#include <cstdint>

class GizItem;
class MemoryManager;
struct WorldInfo;

// The level index that stands for any level.
constexpr uint16_t kGizItemAnyLevel = 0x1FF;

// A placed item's identity: place word bit 0 placed, bits 1-9 the level
// index; slot word bits 0-6 the slot. The other bits are kept as they are.
// Saved as one 16-bit value: bit 15 placed, bits 7-14 the level index's low
// 8 bits, bits 0-6 the slot. Reading clears the level index's ninth bit.
class GizItemPlacement : public Serialisable {
public:
    void Serialise(EdStream* stream) override;

    bool IsPlaced() const { return (placeWord & 0x1) != 0; }
    uint16_t LevelIndex() const { return uint16_t((placeWord >> 1) & 0x1FF); }
    uint16_t Slot() const { return uint16_t(slotWord & 0x7F); }
    void SetPlaced(bool placed) { placeWord = uint16_t((placeWord & ~0x1u) | (placed ? 1u : 0u)); }
    void SetLevelIndex(uint16_t level) {
        placeWord = uint16_t((placeWord & ~(0x1FFu << 1)) | ((level & 0x1FFu) << 1));
    }
    void SetSlot(uint16_t slot) { slotWord = uint16_t((slotWord & ~0x7Fu) | (slot & 0x7Fu)); }
    // Placed bit, level index and slot of the other placement.
    void CopyPlace(const GizItemPlacement& other) {
        SetPlaced(other.IsPlaced());
        SetLevelIndex(other.LevelIndex());
        SetSlot(other.Slot());
    }
    // Both placed, same level index, same slot.
    bool Matches(const GizItemPlacement& other) const {
        return IsPlaced() && other.IsPlaced() && LevelIndex() == other.LevelIndex() &&
               Slot() == other.Slot();
    }

    uint16_t placeWord = 0;
    uint16_t slotWord = 0;
};

// GizitemPersistency::flags (bits 0-3; the others are kept).
enum : uint16_t {
    kGizItemPersistUsed = 0x1,
    kGizItemPersistTaken = 0x2,    // a placed item used up or given away
    kGizItemPersistInHand = 0x4,   // its carry record was in state 2 or 3
    kGizItemPersistCurrent = 0x8,  // it was the character's current held item
    kGizItemPersistFlagBits = 0xF,
};

// One fact of the table: a carried item (player = its character's slot) or
// a placed item taken for good (player -1). Saved as 11 bytes: the four flag
// bits reversed in one byte (bit 0 in bit 3 ... bit 3 in bit 0), value,
// type index, player, placement.
class GizitemPersistency : public Serialisable {
public:
    void Serialise(EdStream* stream) override;
    // Flag bits 0-3, value, type index, player, and the placement's placed
    // bit, level index and slot to 0.
    void Clear();

    int32_t value = 0;  // a carried item's life (the float's bits)
    int16_t typeIndex = 0;
    int16_t player = 0;
    uint16_t flags = 0;
    uint16_t spare = 0;
    GizItemPlacement placement;
};

constexpr int32_t kGizItemPersistEntries = 256;
constexpr int32_t kGizItemPersistEntryBytes = 11;
constexpr int32_t kGizItemPersistBytes = kGizItemPersistEntries * kGizItemPersistEntryBytes;
static_assert(kGizItemPersistBytes == 2816);

// The table of 256 facts. Saved as the entries in table order; the spare
// word and the carry flag are not saved. Every operation is safe without
// a table (before Create, after Free): nothing to store, nothing found.
class GizItemPersistence : public Serialisable {
public:
    void Serialise(EdStream* stream) override;
    // Clears every entry, then the carry flag.
    void Reset();
    // The first entry whose used bit is clear, cleared and given player -1;
    // null when all are used.
    GizitemPersistency* TakeFree();
    // At level exit: decides whether the players' items carry on into the
    // level entered next, drops the facts that do not outlive the level and
    // records what the present player characters carry.
    void StoreHeld(WorldInfo* world);
    // At level start, after the characters are placed: gives the carried
    // items back, gives placed items their stored placement, hides the taken
    // ones; then the characters' item masks and hiding.
    void Restore(WorldInfo* world);
    // release 0: a placed item leaves play for good (a taken entry when it is
    // placed); the item is hidden in every case; 1. release 1: the first
    // taken entry matching the item's placement is freed; 1 when one was,
    // 0 for none or an item that is not placed.
    int32_t RecordTaken(GizItem* item, int32_t release);
    // The spare word and every entry's value, type index, player, flags and
    // placement from the other table (nothing unless both tables exist).
    void CopyFrom(const GizItemPersistence& other);
    // Gives the entries and the table back to the pool they came from and
    // nulls the table (only forgets them when the framework pool changed).
    void Free();
    // The table and its 256 cleared entries from the framework pool; true
    // when the table exists afterwards (an existing one is kept).
    bool Create();

    GizitemPersistency** table = nullptr;
    int32_t spareWord = 0;
    int32_t carry = 0;  // 1 when the last store recorded the characters' items

    MemoryManager* pool = nullptr;  // where the table came from
};

// The game's one table, made by the permanent data load.
extern GizItemPersistence GizItem_Persistence;

// Forgets the table (its pool may be gone), the spare word and the carry flag.
void WareStashResetForTests();
