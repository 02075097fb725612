/*
 * Keeps a fixed table of 256 facts about items across level changes. At level exit StoreHeld
 * writes the present players' items into free entries; at level start Restore hands them back,
 * matches placed items and hides the taken ones. While a level runs, RecordTaken adds or frees
 * taken entries. The used bit alone decides whether an entry counts, so dropping one just clears
 * that bit and TakeFree wipes the rest later. Create must succeed before anything is remembered,
 * and StoreHeld must run before Restore, which reads the carry flag it sets.
 */
#include "game/gizmos/WareStash.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/StashSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/levels/leveldata.h"

#include <bit>
#include <new>

// Constant-initialised, so other static initialisers already find a complete object. Its table
// stays null until Create runs.
constinit GizItemPersistence GizItem_Persistence;

namespace {

// Level flag: the players' items do not carry into or out of the level.
constexpr uint32_t kWareStashNoCarryLevel = 0x40;
// Carry record states of an item in hand.
constexpr int32_t kWareStashInHandFirst = 2;
constexpr int32_t kWareStashInHandLast = 3;
// Saved placement bits.
constexpr uint16_t kWareStashSavedPlaced = 0x8000;
constexpr uint16_t kWareStashKeptPlaceBits = 0xFC00;  // place word bits 10-15
constexpr uint16_t kWareStashKeptSlotBits = 0xFF80;   // slot word bits 7-15

// Bits 0-3 in reverse order.
uint8_t WareStashReverseNibble(uint32_t bits) {
    // The mapping is its own inverse, so the entry's Serialise uses it both to write and to read.
    // Used plus taken, 0x3, becomes 0xC, and 0xC turns back into 0x3.
    return uint8_t(((bits & 0x1) << 3) | ((bits & 0x2) << 1) | ((bits & 0x4) >> 1) |
                   ((bits & 0x8) >> 3));
}

// The first item of the world's item manager whose placement matches.
GizItem* WareStashFindPlaced(WorldInfo* world, const GizItemPlacement& placement) {
    // An unplaced placement can match nothing, so the search ends before walking the manager's
    // list.
    if (!placement.IsPlaced())
        return nullptr;
    GizItemManager* manager = GizItems_GetManager(world);
    if (!manager)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next())
        if (GizItem* item = GizItem_From(g); item && item->placement.Matches(placement))
            return item;
    return nullptr;
}

bool WareStashPresent(const GameObject* c) {
    // Both bits must be set together. Testing the masked value for non-zero would also let through
    // a character with just one of them.
    return c && (c->charFlags & (kCharFlagInUse | kCharFlagActive)) ==
                    (kCharFlagInUse | kCharFlagActive);
}

}  // namespace

void GizItemPlacement::Serialise(EdStream* stream) {
    if (!stream)
        return;
    if (stream->IsWriting()) {
        // Placed, level 5, slot 3 gives 0x8000 | 0x280 | 0x3 = 0x8283. The 0xFF mask keeps the
        // level's ninth bit from landing in bit 15, where it would read as placed.
        uint16_t saved = uint16_t((IsPlaced() ? kWareStashSavedPlaced : 0) |
                                  ((LevelIndex() & 0xFF) << 7) | Slot());
        stream->Transfer(&saved, 2, 1);
        return;
    }
    uint16_t saved = 0;
    if (stream->Transfer(&saved, 2, 1) == 0)
        return;  // refused: the placement stays as it was
    // 0x8283 reads back as placed bit 1 and level 5 shifted to 0xA, so the low ten bits become
    // 0x00B. The bits above them stay as they were in memory.
    placeWord = uint16_t((placeWord & kWareStashKeptPlaceBits) | ((saved >> 15) & 0x1) |
                         (((saved >> 7) & 0xFF) << 1));
    slotWord = uint16_t((slotWord & kWareStashKeptSlotBits) | (saved & 0x7F));
}

void GizitemPersistency::Serialise(EdStream* stream) {
    if (!stream)
        return;
    uint8_t bits = WareStashReverseNibble(flags);
    // The flags change on a read that delivered its byte; when writing, or after a refused read,
    // they keep their value.
    if (stream->Transfer(&bits, 1, 1) && !stream->IsWriting())
        flags = uint16_t((flags & ~kGizItemPersistFlagBits) | WareStashReverseNibble(bits));
    // The order and sizes of these transfers are the saved layout: 1 + 4 + 2 + 2 + 2 = 11 bytes.
    // Changing one makes earlier saves unreadable and breaks the 2816-byte total.
    stream->Transfer(&value, 4, 1);
    stream->Transfer(&typeIndex, 2, 1);
    stream->Transfer(&player, 2, 1);
    placement.Serialise(stream);
}

void GizitemPersistency::Clear() {
    flags = uint16_t(flags & ~kGizItemPersistFlagBits);
    value = 0;
    typeIndex = 0;
    player = 0;
    placement.SetPlaced(false);
    placement.SetLevelIndex(0);
    placement.SetSlot(0);
}

void GizItemPersistence::Serialise(EdStream* stream) {
    // Without a table the stream still moves by the table's size: cleared
    // entries are written, read entries are passed over.
    for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
        if (table) {
            table[i]->Serialise(stream);
            continue;
        }
        GizitemPersistency scratch;
        scratch.Clear();
        scratch.Serialise(stream);
    }
}

void GizItemPersistence::Reset() {
    if (table)
        for (int32_t i = 0; i < kGizItemPersistEntries; ++i)
            table[i]->Clear();
    carry = 0;
}

GizitemPersistency* GizItemPersistence::TakeFree() {
    if (!table)
        return nullptr;
    for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
        GizitemPersistency* entry = table[i];
        if (entry->flags & kGizItemPersistUsed)
            continue;
        // Entries are freed by clearing the used bit alone, so stale taken, in-hand and current
        // bits have to be wiped here.
        entry->Clear();
        entry->player = -1;
        // The entry is still marked unused. The caller must set kGizItemPersistUsed, or the next
        // call hands out the same entry.
        return entry;
    }
    return nullptr;
}

void GizItemPersistence::StoreHeld(WorldInfo* world) {
    const LevelData* current = world ? world->level : nullptr;
    const bool currentNoCarry = current && (current->flags & kWareStashNoCarryLevel);
    // Both sides must agree: a next level has to exist without the 0x40 flag, and the current
    // level must not have it either. The result is set even without a table.
    carry = nextLevel && !(nextLevel->flags & kWareStashNoCarryLevel) && !currentNoCarry ? 1 : 0;
    if (!table)
        return;
    // Taken entries outlive a level that carries, or one that never does.
    const bool keepTaken = carry || currentNoCarry;
    for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
        GizitemPersistency* entry = table[i];
        // Carried entries from the last change lose their used bit here in every case. Taken ones
        // go as well when a carrying level leads to a 0x40 level or to no level; leaving a 0x40
        // level keeps them.
        if (!keepTaken || !(entry->flags & kGizItemPersistTaken))
            entry->flags = uint16_t(entry->flags & ~kGizItemPersistUsed);
    }
    if (!carry)
        return;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* c = PlayerCharacters[slot];
        if (!WareStashPresent(c))
            continue;
        for (const CarriedItem* record = Char_FirstCarried(c); record; record = record->next) {
            GizItem* item = record->item;
            // An item without a type could never be given back.
            if (!item || !item->type)
                continue;
            if ((item->flagsB & kGizItemOwned) && !(item->flagsA & kGizItemGivenUp))
                continue;
            GizitemPersistency* entry = TakeFree();
            // With the table full the item is not recorded, and it does not reach the next level
            // through this table.
            if (!entry)
                continue;
            entry->flags |= kGizItemPersistUsed;
            entry->typeIndex = int16_t(item->type->typeIndex);
            entry->player = int16_t(slot);
            // The float's bits are kept, not a rounded number, so the life comes back exactly:
            // 1.5f is stored as 0x3FC00000.
            entry->value = std::bit_cast<int32_t>(item->life);
            if (record->state >= kWareStashInHandFirst && record->state <= kWareStashInHandLast)
                entry->flags |= kGizItemPersistInHand;
            if (record == Char_GetHeldItem(c))
                entry->flags |= kGizItemPersistCurrent;
            // An item that is not placed keeps the cleared placement from TakeFree, which makes
            // Restore spawn one of its type instead of matching an existing item.
            if (item->placement.IsPlaced())
                entry->placement.CopyPlace(item->placement);
        }
    }
}

void GizItemPersistence::Restore(WorldInfo* world) {
    for (int32_t i = 0; table && i < kGizItemPersistEntries; ++i) {
        GizitemPersistency* entry = table[i];
        if (!(entry->flags & kGizItemPersistUsed))
            continue;
        // The level may already contain the placed item. Finding it first avoids spawning a second
        // one beside it.
        GizItem* item = WareStashFindPlaced(world, entry->placement);
        if (carry && entry->player != -1) {
            // Saved indices are outside input: a slot without a character or
            // a type that no longer exists skips the entry.
            // A slot without a character still gets a found item's placement
            // below.
            GameObject* c = Player_GetCharacter(entry->player);
            if (c && !item) {
                GizItemType* type = GizItemTypes_FindByIndex(world, entry->typeIndex);
                item = type ? GizItems_Spawn(world, type, nullptr, 0, nullptr) : nullptr;
                if (!item)
                    continue;
            }
            if (c) {
                // A carried entry is spent once handed over. The in-hand and current bits survive
                // this and are read by the call below.
                entry->flags = uint16_t(entry->flags & ~kGizItemPersistUsed);
                Char_PickUpItem(c, item, (entry->flags & kGizItemPersistInHand) ? 1 : 0,
                                (entry->flags & kGizItemPersistCurrent) ? 1 : 0, 0,
                                std::bit_cast<float>(entry->value), 1);
            }
        }
        if (item) {
            item->placement.CopyPlace(entry->placement);
            // Taken entries keep their used bit, so the item is hidden again at later restores
            // too.
            if (entry->flags & kGizItemPersistTaken)
                item->SetVisible(0);
        }
    }
    // Runs after all the hand-backs, so the masks are worked out from what the characters now
    // carry.
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* c = PlayerCharacters[slot];
        if (!c || !(c->charFlags & kCharFlagInUse))
            continue;
        Char_RecomputeItemMasks(c);
        if (!(c->charFlags & kCharFlagActive))
            continue;
        for (CarriedItem* r = Char_FirstCarried(c); r; r = r->next) {
            const GizItem* item = r->item;
            if (item && item->type && (item->type->flags & kGizItemFlagHideInside)) {
                Char_EnterHiding(c, r);
                break;
            }
        }
    }
}

int32_t GizItemPersistence::RecordTaken(GizItem* item, int32_t release) {
    if (!item)
        return 0;
    if (release) {
        if (!item->placement.IsPlaced() || !table)
            return 0;
        for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
            GizitemPersistency* entry = table[i];
            const uint16_t taken = kGizItemPersistUsed | kGizItemPersistTaken;
            if ((entry->flags & taken) == taken && entry->placement.Matches(item->placement)) {
                // Frees one entry and stops, so a single release undoes a single taking.
                entry->flags = uint16_t(entry->flags & ~kGizItemPersistUsed);
                return 1;
            }
        }
        return 0;
    }
    if (item->placement.IsPlaced()) {
        if (GizitemPersistency* entry = TakeFree()) {
            entry->flags |= kGizItemPersistUsed | kGizItemPersistTaken;
            // 0xFFFF (no such type) reads back as -1, which no lookup finds.
            entry->typeIndex =
                item->type ? int16_t(GizItems_FindTypeIndex(WorldInfo_Current, item->type->name))
                           : int16_t(-1);
            entry->placement.CopyPlace(item->placement);
        }
    }
    // Hiding does not depend on an entry: an unplaced item, or one that found the table full, is
    // hidden as well and still returns 1.
    item->SetVisible(0);
    return 1;
}

void GizItemPersistence::CopyFrom(const GizItemPersistence& other) {
    // Copied even when a table is missing. The carry flag and the pool are left as this object's
    // own.
    spareWord = other.spareWord;
    if (!table || !other.table || table == other.table)
        return;
    for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
        GizitemPersistency& to = *table[i];
        const GizitemPersistency& from = *other.table[i];
        to.value = from.value;
        to.typeIndex = from.typeIndex;
        to.player = from.player;
        to.flags = from.flags;
        // Whole words are copied, including the bits that CopyPlace leaves alone.
        to.placement.placeWord = from.placement.placeWord;
        to.placement.slotWord = from.placement.slotWord;
    }
}

void GizItemPersistence::Free() {
    // Blocks are returned only while their pool is still the framework pool; otherwise the
    // pointers are dropped and the memory is not touched.
    if (table && pool && pool == g_frameworkPool) {
        // The entries go before the array, which holds the pointers to them.
        for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
            table[i]->~GizitemPersistency();
            pool->FreeMem(table[i], int32_t(sizeof(GizitemPersistency)));
        }
        pool->FreeMem(table, int32_t(kGizItemPersistEntries * sizeof(GizitemPersistency*)));
    }
    table = nullptr;
    pool = nullptr;
}

bool GizItemPersistence::Create() {
    if (table)
        return true;
    MemoryManager* from = g_frameworkPool;
    if (!from) {
        QO_WARNING("GizItemPersistence: no framework pool for the item table");
        return false;
    }
    auto** made = static_cast<GizitemPersistency**>(
        from->AllocMem(int32_t(kGizItemPersistEntries * sizeof(GizitemPersistency*)),
                       int32_t(alignof(GizitemPersistency*)), "GizItemPersistence"));
    // Counts the entries built so far, so the failure path destroys exactly those.
    int32_t count = 0;
    for (; made && count < kGizItemPersistEntries; ++count) {
        void* block = from->AllocMem(int32_t(sizeof(GizitemPersistency)),
                                     int32_t(alignof(GizitemPersistency)), "GizitemPersistency");
        if (!block)
            break;
        made[count] = new (block) GizitemPersistency();
    }
    if (!made || count < kGizItemPersistEntries) {
        // No room: what was taken goes back and there is no table.
        for (int32_t i = 0; i < count; ++i) {
            made[i]->~GizitemPersistency();
            from->FreeMem(made[i], int32_t(sizeof(GizitemPersistency)));
        }
        if (made)
            from->FreeMem(made, int32_t(kGizItemPersistEntries * sizeof(GizitemPersistency*)));
        QO_WARNING("GizItemPersistence: no room for the item table");
        return false;
    }
    // Published last, so the other methods see either no table or all 256 entries.
    table = made;
    pool = from;
    carry = 0;
    return true;
}

void WareStashResetForTests() {
    // The pool of an earlier test may be gone: the table is only forgotten.
    GizItem_Persistence.table = nullptr;
    GizItem_Persistence.pool = nullptr;
    GizItem_Persistence.spareWord = 0;
    GizItem_Persistence.carry = 0;
}
