// The item placement's and the item table's saved forms byte for byte, and
// the table's own operations over a small framework pool, and what it
// stores from and gives back to the player characters and the world's items.
#include "game/gizmos/WareStash.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/tests/byte_stream_fixture.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizItemSeams.h"
#include "game/gizmos/StashSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Runs the object's Serialise over a stream made with false, which makes it the writing side, and
// hands back the collected bytes. The read helper calls the same Serialise with true, so the two
// helpers exercise both directions of one method.
std::vector<uint8_t> WareStashTestWrite(Serialisable& object) {
    ByteStream out(false);
    object.Serialise(&out);
    return out.bytes;
}

void WareStashTestRead(Serialisable& object, const std::vector<uint8_t>& bytes) {
    ByteStream in(true);
    // The bytes go in after construction and the stream is gone when the helper returns, so a
    // caller cannot see how far the read went. A test that needs the position builds its own
    // ByteStream and looks at its at member, as the test without a table does.
    in.bytes = bytes;
    object.Serialise(&in);
}

// Starts from a default placement and goes through the setters, so that the bits outside the three
// fields keep their default values. Tests that care about those other bits set placeWord or
// slotWord directly.
GizItemPlacement WareStashTestPlace(bool placed, uint16_t level, uint16_t slot) {
    GizItemPlacement p;
    p.SetPlaced(placed);
    p.SetLevelIndex(level);
    p.SetSlot(slot);
    return p;
}

// Runs the global table and a second one over a private pool in place of g_frameworkPool. The
// tests share that global state, so each one starts and ends with WareStashResetForTests and puts
// the earlier pool back.
class WareStashTest : public ::testing::Test {
protected:
    static constexpr uint32_t kPoolBytes = 64 * 1024;

    void SetUp() override {
        uintptr_t c = reinterpret_cast<uintptr_t>(block.get());
        // The block is 64 bytes longer than the region carved from it, which leaves room for
        // aligning the region's start. The bounds are passed by pointer, so they are locals and
        // not the block's own address.
        uintptr_t e = c + kPoolBytes + 64;
        ASSERT_TRUE(pool.CarveRegion(&c, &e, kPoolBytes));
        pool.Init();
        // The earlier pool has to be remembered before the fixture's pool replaces it, since
        // TearDown restores g_frameworkPool from this value.
        saved = g_frameworkPool;
        g_frameworkPool = &pool;
        WareStashResetForTests();
    }
    void TearDown() override {
        // Both tables are freed while g_frameworkPool is still the fixture's pool. Free merely
        // forgets its blocks once the pool has changed, so restoring the earlier pool first would
        // leave them unreturned.
        other.Free();
        GizItem_Persistence.Free();
        WareStashResetForTests();
        g_frameworkPool = saved;
    }
    // Looks straight through the table's pointer array with no check, so the global table must
    // have been created and i must lie in 0 to 255.
    GizitemPersistency& Entry(int32_t i) { return *GizItem_Persistence.table[i]; }

    // Declared ahead of the pool and the second table because members are destroyed in reverse
    // order: the memory must outlive the manager that was carved from it.
    std::unique_ptr<uint8_t[]> block{new uint8_t[kPoolBytes + 64]};
    MemoryManager pool{"WareStashTest"};
    MemoryManager* saved = nullptr;
    // The other side of round trips and copies. It has no entries until a test calls Create on it,
    // and TearDown frees it whether or not that happened.
    GizItemPersistence other;
};

// The saved word has the placed bit at the top, eight level bits from bit 7 up and the slot in the
// low seven. Placed, level 5 and slot 3 give 0x8000 + (5 << 7 = 0x280) + 3 = 0x8283.
TEST(WareStashPlacement, SavedFormIsOneWordAndLosesTheNinthLevelBit) {
    struct Case {
        bool placed;
        uint16_t level, slot;
        uint16_t saved;
        // The level expected after reading back. The saved field holds eight bits, so 0x100
        // returns as 0 and kGizItemAnyLevel as 0xFF; the other levels in the table fit and return
        // unchanged.
        uint16_t levelBack;
    };
    const Case cases[] = {
        {true, 5, 3, 0x8283, 5},
        {false, 7, 1, 0x0381, 7},
        {true, kGizItemAnyLevel, 0x7F, 0xFFFF, 0xFF},
        {true, 0x100, 2, 0x8002, 0},
        {true, 0, 0, 0x8000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        GizItemPlacement p = WareStashTestPlace(c.placed, c.level, c.slot);
        const std::vector<uint8_t> bytes = WareStashTestWrite(p);
        // The word is stored low byte first whatever the host's order: 0x8283 must appear as 0x83,
        // 0x82.
        ASSERT_EQ(bytes, (std::vector<uint8_t>{uint8_t(c.saved), uint8_t(c.saved >> 8)}));
        // Read into a placement whose other bits must survive.
        GizItemPlacement back;
        // With all bits set beforehand, a read that forgets to clear something shows up. The low
        // ten bits of placeWord must be rewritten, including the ninth level bit, or level 5 would
        // come back as 0x105; the top six must stay set, as must everything above the slot's seven
        // bits.
        back.placeWord = 0xFFFF;
        back.slotWord = 0xFFFF;
        WareStashTestRead(back, bytes);
        EXPECT_EQ(back.IsPlaced(), c.placed);
        EXPECT_EQ(back.LevelIndex(), c.levelBack);
        EXPECT_EQ(back.Slot(), c.slot);
        EXPECT_EQ(back.placeWord & 0xFC00, 0xFC00);
        EXPECT_EQ(back.slotWord & 0xFF80, 0xFF80);
    }
    // A refused read leaves the placement as it was.
    GizItemPlacement p = WareStashTestPlace(true, 9, 4);
    // One byte is half of the saved word. The read must not apply that half, so the placement
    // still matches level 9, slot 4.
    WareStashTestRead(p, {0x01});
    EXPECT_TRUE(p.Matches(WareStashTestPlace(true, 9, 4)));
}

// An entry takes 11 bytes: one for flags, four for the value, two each for type index, player and
// placement, with the multi-byte fields low byte first. The first byte here is 0x08 for used plus
// 0x02 for in hand, giving 0x0A.
TEST(WareStashEntry, SavedFormHasTheFlagBitsReversedInItsFirstByte) {
    GizitemPersistency e;
    // The extra 0x30 lies outside the four saved flags. It must leave no trace in the first byte,
    // and the entry read back at the end of the test lacks it.
    e.flags = kGizItemPersistUsed | kGizItemPersistInHand | 0x30;
    e.value = 0x11223344;
    e.typeIndex = 0x0102;
    // A negative player checks the sign: -1 is written as 0xFF, 0xFF and must come back as -1 and
    // not as 65535.
    e.player = -1;
    e.placement = WareStashTestPlace(true, 5, 3);
    const std::vector<uint8_t> bytes = WareStashTestWrite(e);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x0A, 0x44, 0x33, 0x22, 0x11, 0x02, 0x01, 0xFF, 0xFF,
                                           0x83, 0x82}));
    ASSERT_EQ(int32_t(bytes.size()), kGizItemPersistEntryBytes);

    // Each flag bit and its place in the byte, both ways; other flag bits stay.
    const uint16_t bits[] = {kGizItemPersistUsed, kGizItemPersistTaken, kGizItemPersistInHand,
                             kGizItemPersistCurrent};
    const uint8_t saved[] = {0x08, 0x04, 0x02, 0x01};
    // Takes one flag at a time, so that two swapped positions cannot cancel out as they might in a
    // combined value.
    for (int32_t i = 0; i < 4; ++i) {
        GizitemPersistency one;
        one.flags = bits[i];
        EXPECT_EQ(WareStashTestWrite(one)[0], saved[i]) << i;
        GizitemPersistency back;
        // Bits 4 to 8 are set in the target before the read and must survive it, while the four
        // high bits put into the saved byte must not reach the flags. For used, the result is
        // 0x1F0 with just that flag added.
        back.flags = 0x1F0;
        std::vector<uint8_t> in = WareStashTestWrite(one);
        in[0] |= 0xF0;  // the byte's high bits mean nothing
        WareStashTestRead(back, in);
        EXPECT_EQ(back.flags, 0x1F0 | bits[i]) << i;
    }

    GizitemPersistency back;
    WareStashTestRead(back, bytes);
    EXPECT_EQ(back.flags, kGizItemPersistUsed | kGizItemPersistInHand);
    EXPECT_EQ(back.value, 0x11223344);
    EXPECT_EQ(back.typeIndex, 0x0102);
    EXPECT_EQ(back.player, -1);
    EXPECT_TRUE(back.placement.Matches(e.placement));
}

TEST_F(WareStashTest, WithoutATableNothingIsStoredOrFound) {
    GizItemPersistence& t = GizItem_Persistence;
    t.carry = 1;
    // The stream still moves by the table's size: zeros out, bytes passed
    // over in.
    const std::vector<uint8_t> zeros = WareStashTestWrite(t);
    // The size is fixed at 256 entries of 11 bytes, 2816 in all, whether or not the table exists.
    // Data that follows the table in a stream therefore stays at the same offset.
    EXPECT_EQ(zeros, std::vector<uint8_t>(kGizItemPersistEntries * 11, 0));
    ByteStream in(true);
    // One byte more than the table needs, filled with a non-zero pattern. The position must stop
    // at 2816, which shows that the read passes over its own share and leaves the last byte for
    // whatever comes next.
    in.bytes.assign(zeros.size() + 1, 0x5A);
    t.Serialise(&in);
    EXPECT_EQ(in.at, zeros.size());
    EXPECT_EQ(t.TakeFree(), nullptr);
    // Reset and Free have to cope with the missing table. Reset still clears the carry flag, since
    // that belongs to the object and not to the entries.
    t.Reset();
    EXPECT_EQ(t.carry, 0);
    t.Free();
}

TEST_F(WareStashTest, TableRoundTripsItsEntriesIn2816Bytes) {
    GizItemPersistence& t = GizItem_Persistence;
    ASSERT_TRUE(t.Create());
    ASSERT_TRUE(t.Create()) << "an existing table is kept";
    // The first and the last entry are filled, so an error in the entry size or in the count
    // shifts or loses at least one of them.
    Entry(0).flags = kGizItemPersistUsed | kGizItemPersistTaken;
    Entry(0).player = -1;
    Entry(0).typeIndex = 12;
    Entry(0).placement = WareStashTestPlace(true, 40, 17);
    Entry(255).flags = kGizItemPersistUsed | kGizItemPersistCurrent;
    Entry(255).value = 0x40A00000;  // 5.0f
    Entry(255).player = 1;
    t.spareWord = 7;
    t.carry = 1;
    const std::vector<uint8_t> bytes = WareStashTestWrite(t);
    ASSERT_EQ(int32_t(bytes.size()), kGizItemPersistBytes);
    EXPECT_EQ(bytes[0], 0x0C);
    // The last entry starts at 255 x 11 = 2805, and its flag byte is 0x08 for used plus 0x01 for
    // current. The first byte of the table is likewise 0x08 + 0x04 for used and taken.
    EXPECT_EQ(bytes[255 * kGizItemPersistEntryBytes], 0x09);

    // The receiving table must exist before the read; without one the bytes would only be passed
    // over.
    ASSERT_TRUE(other.Create());
    WareStashTestRead(other, bytes);
    EXPECT_EQ(other.spareWord, 0) << "the spare word is not saved";
    EXPECT_EQ(other.carry, 0) << "nor the carry flag";
    for (int32_t i = 0; i < kGizItemPersistEntries; ++i) {
        const GizitemPersistency& a = Entry(i);
        const GizitemPersistency& b = *other.table[i];
        ASSERT_EQ(a.flags, b.flags) << i;
        ASSERT_EQ(a.value, b.value) << i;
        ASSERT_EQ(a.typeIndex, b.typeIndex) << i;
        ASSERT_EQ(a.player, b.player) << i;
        // The raw words are compared and not the accessors, so a stray bit outside the placed,
        // level and slot fields would be noticed too.
        ASSERT_EQ(a.placement.placeWord, b.placement.placeWord) << i;
        ASSERT_EQ(a.placement.slotWord, b.placement.slotWord) << i;
    }

    // A short read fills what is there and leaves the rest alone.
    other.Reset();
    other.table[1]->value = 99;
    // Thirteen bytes are the whole of entry 0, the flag byte of entry 1 and one byte of its
    // four-byte value. The incomplete value is not applied, so the 99 put there survives.
    WareStashTestRead(other, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 13));
    EXPECT_EQ(other.table[0]->flags, kGizItemPersistUsed | kGizItemPersistTaken);
    EXPECT_EQ(other.table[1]->value, 99);
}

TEST_F(WareStashTest, TakeFreeGivesTheFirstUnusedEntryClearedUntilNoneIsLeft) {
    GizItemPersistence& t = GizItem_Persistence;
    ASSERT_TRUE(t.Create());
    Entry(0).flags = kGizItemPersistUsed;
    // The used flag alone decides whether an entry is free. This one carries other flags and old
    // contents, and must still be chosen ahead of the untouched entries behind it.
    Entry(1).flags = kGizItemPersistTaken | kGizItemPersistCurrent | 0x100;  // not used
    Entry(1).value = 3;
    Entry(1).typeIndex = 4;
    Entry(1).player = 5;
    Entry(1).placement = WareStashTestPlace(true, 6, 7);
    // A bit outside the placement's own fields. Clearing goes through the fields, so this bit
    // remains in placeWord after the entry is taken.
    Entry(1).placement.placeWord |= 0x8000;

    GizitemPersistency* e = t.TakeFree();
    ASSERT_EQ(e, &Entry(1));
    EXPECT_EQ(e->flags, 0x100) << "flag bits 0-3 cleared, the rest kept";
    EXPECT_EQ(e->value, 0);
    EXPECT_EQ(e->typeIndex, 0);
    EXPECT_EQ(e->player, -1);
    EXPECT_FALSE(e->placement.IsPlaced());
    EXPECT_EQ(e->placement.LevelIndex(), 0);
    EXPECT_EQ(e->placement.Slot(), 0);
    EXPECT_EQ(e->placement.placeWord, 0x8000);
    // Not marked used: the same entry again.
    EXPECT_EQ(t.TakeFree(), e);

    // Marking the entry used is the caller's job: TakeFree moves on to the next index only after
    // the flag has been set. Entry 0 was used from the start, so 255 rounds fill the table.
    for (int32_t i = 1; i < kGizItemPersistEntries; ++i) {
        GizitemPersistency* next = t.TakeFree();
        ASSERT_EQ(next, &Entry(i));
        next->flags |= kGizItemPersistUsed;
    }
    EXPECT_EQ(t.TakeFree(), nullptr) << "all 256 used";
}

TEST_F(WareStashTest, ResetClearsEveryEntryAndTheCarryFlag) {
    GizItemPersistence& t = GizItem_Persistence;
    ASSERT_TRUE(t.Create());
    for (int32_t i : {0, 100, 255}) {
        // Sets all four saved flags and one bit above them, so 0x20F must become 0x200. The
        // placement below is filled to its limits for the same reason.
        Entry(i).flags = 0x20F;
        Entry(i).value = 1;
        Entry(i).typeIndex = 2;
        Entry(i).player = 3;
        Entry(i).placement = WareStashTestPlace(true, 0x1FF, 0x7F);
    }
    t.carry = 1;
    t.Reset();
    EXPECT_EQ(t.carry, 0);
    for (int32_t i : {0, 100, 255}) {
        EXPECT_EQ(Entry(i).flags, 0x200) << i;
        // The values are joined with OR, so one comparison fails if any of them is not zero. Reset
        // sets the player to 0, unlike TakeFree, which sets it to -1.
        EXPECT_EQ(Entry(i).value | Entry(i).typeIndex | Entry(i).player, 0) << i;
        EXPECT_EQ(Entry(i).placement.placeWord | Entry(i).placement.slotWord, 0) << i;
    }
}

TEST_F(WareStashTest, CopyFromTakesTheSpareWordAndEveryEntry) {
    GizItemPersistence& t = GizItem_Persistence;
    ASSERT_TRUE(t.Create());
    ASSERT_TRUE(other.Create());
    other.spareWord = 42;
    other.carry = 1;
    // Entry 17 lies in the middle of the table and 18 is left empty in the source. Together they
    // show that entries go to the same index and that empty ones are copied as well, not skipped.
    GizitemPersistency& from = *other.table[17];
    from.flags = kGizItemPersistUsed | kGizItemPersistInHand;
    from.value = 5;
    from.typeIndex = 6;
    from.player = 2;
    from.placement = WareStashTestPlace(true, 3, 4);
    Entry(18).flags = kGizItemPersistUsed;  // overwritten by the empty entry
    t.CopyFrom(other);
    EXPECT_EQ(t.spareWord, 42);
    EXPECT_EQ(t.carry, 0) << "the carry flag is not copied";
    EXPECT_EQ(Entry(17).flags, from.flags);
    EXPECT_EQ(Entry(17).value, 5);
    EXPECT_EQ(Entry(17).typeIndex, 6);
    EXPECT_EQ(Entry(17).player, 2);
    EXPECT_TRUE(Entry(17).placement.Matches(from.placement));
    EXPECT_EQ(Entry(18).flags, 0);
    // A table that does not exist copies only the spare word.
    other.Free();
    // After Free the source has no entries to read from. The copy must leave the target's entries
    // alone, which the value 5 still in entry 17 shows, and take just the spare word.
    other.spareWord = 9;
    t.CopyFrom(other);
    EXPECT_EQ(t.spareWord, 9);
    EXPECT_EQ(Entry(17).value, 5);
}

// Creation takes many blocks, and a region of 4096 bytes runs out before 256 entries and their
// pointers are there. The failed Create must hand back what it already had and leave the table
// pointer null, so that later calls see no table.
TEST_F(WareStashTest, CreateGivesEverythingBackWhenThePoolIsTooSmall) {
    MemoryManager small{"WareStashSmall"};
    std::vector<uint8_t> region(4096 + 64);
    uintptr_t c = reinterpret_cast<uintptr_t>(region.data());
    uintptr_t e = c + region.size();
    ASSERT_TRUE(small.CarveRegion(&c, &e, 4096));
    small.Init();
    g_frameworkPool = &small;
    EXPECT_FALSE(GizItem_Persistence.Create());
    EXPECT_EQ(GizItem_Persistence.table, nullptr);
    // What was taken is back: a block of the whole region can be had again.
    void* all = small.AllocMem(2048, 8);
    // Half the region in one piece can be had only if the failed attempt's small blocks are no
    // longer in the way.
    EXPECT_NE(all, nullptr);
    if (all)
        small.FreeMem(all, 2048);
    g_frameworkPool = &pool;
    // Free after the pool changed only forgets.
    ASSERT_TRUE(GizItem_Persistence.Create());
    // The table's blocks belong to the fixture's pool, so they must not be handed to this other
    // manager. Free just drops the pointer here, and the blocks stay behind in memory that the
    // fixture throws away whole.
    g_frameworkPool = &small;
    GizItem_Persistence.Free();
    EXPECT_EQ(GizItem_Persistence.table, nullptr);
    // The small manager and its region are locals. The global has to point at the fixture's pool
    // again before they go out of scope and before TearDown frees through it.
    g_frameworkPool = &pool;
}

// Items, player characters and a world whose gizmo set holds an item
// manager, for the operations that read them.
class WareStashItemTest : public WareStashTest {
protected:
    void SetUp() override {
        WareStashTest::SetUp();
        ASSERT_TRUE(GizItem_Persistence.Create());
        savedKind = GizKind_Item;
        // The item kind gets index 0, which matches the single entry of the gizmo set below and
        // the kindIndex given to the test items. The old value is kept for TearDown because the
        // variable is global.
        GizKind_Item = 0;
        manager = std::make_unique<GizItemManager>(nullptr, uint16_t(0));
        entry.manager = manager.get();
        set.kinds = &entry;
        set.kindCount = 1;
        world.gizmos = &set;
        world.level = &here;
        savedNext = nextLevel;
        // StoreHeld looks at the level being entered as well as the one being left. With neither
        // level flagged, the tests start from the case in which items are carried over.
        nextLevel = &there;
        for (int32_t i = 0; i < 4; ++i) {
            // Indices 10 to 13 differ from the array positions, so a mix-up of the two shows. The
            // names run from Ta to Td.
            types[i].typeIndex = uint8_t(10 + i);
            types[i].name[0] = 'T';
            types[i].name[1] = char('a' + i);
        }
        types[3].flags = 0x800000000ull;  // hide_inside
        StashSeamsResetForTests();
        GizItemSeamsResetForTests();
        QoSeamsResetForTests();
    }
    void TearDown() override {
        manager.reset();  // deletes the items in the world
        // Unplaced items are in no manager's list, so the fixture owns them and deletes them here.
        // Placed ones have gone with the manager, and deleting those as well would free them
        // twice.
        for (GizItem* item : loose)
            delete item;
        PlayerSlotsResetForTests();
        StashSeamsResetForTests();
        GizItemSeamsResetForTests();
        nextLevel = savedNext;
        GizKind_Item = savedKind;
        WareStashTest::TearDown();
    }
    // An item of types[type]; in the world's manager when placed.
    GizItem* Item(int32_t type, float life, const GizItemPlacement& placement) {
        auto* item = new GizItem();
        item->kindIndex = 0;
        item->type = &types[type];
        item->life = life;
        item->placement = placement;
        // The placement decides who owns the new item: the manager's list or the fixture's loose
        // vector. Changing the placement afterwards does not move the item from one to the other.
        if (placement.IsPlaced())
            manager->gizmos.InsertAfter(item, manager->gizmos.Tail());
        else
            loose.push_back(item);
        return item;
    }
    // Puts the character in the slot of the same number, which is the player number the table
    // stores. Presence needs both default flags; a test can pass fewer to make a character that
    // exists but does not count.
    GameObject* Player(int32_t slot, uint32_t flags = kCharFlagInUse | kCharFlagActive) {
        chars[slot].charFlags = flags;
        PlayerCharacters[slot] = &chars[slot];
        return &chars[slot];
    }
    // Scripted carry records: the item, the record's state and whether it is
    // the current one.
    struct Held {
        GizItem* item;
        uint8_t state;
        bool current;
    };
    void Carry(GameObject* c, std::initializer_list<Held> records) {
        // Starts from an empty list and a full supply of free records, so the scripted records are
        // all that the character carries.
        Char_ResetCarry(c);
        for (const Held& h : records) {
            CarriedItem* r = c->carryFree;
            ASSERT_NE(r, nullptr);
            // The free list must be advanced before the record is wiped, because the wipe also
            // clears the next pointer. The record then goes on at the tail, which keeps the
            // carried list in the order of the script.
            c->carryFree = r->next;
            *r = CarriedItem{};
            r->previous = c->carriedTail;
            (c->carriedTail ? c->carriedTail->next : c->carriedHead) = r;
            c->carriedTail = r;
            r->item = h.item;
            r->state = h.state;
            r->flags = kCarryInUse;
            if (h.current)
                c->carryCurrent = r;
        }
    }
    int32_t Records(const GameObject* c) {
        int32_t n = 0;
        for (const CarriedItem* r = Char_FirstCarried(c); r; r = r->next)
            ++n;
        return n;
    }
    int32_t UsedCount() {
        int32_t n = 0;
        for (int32_t i = 0; i < kGizItemPersistEntries; ++i)
            n += (Entry(i).flags & kGizItemPersistUsed) ? 1 : 0;
        return n;
    }

    int32_t savedKind = -1;
    LevelData* savedNext = nullptr;
    std::unique_ptr<GizItemManager> manager;
    GizmoKindEntry entry{};
    GizmoSet set{};
    WorldInfo world{};
    LevelData here{};
    LevelData there{};
    GizItemType types[4] = {};
    GameObject chars[4] = {};
    std::vector<GizItem*> loose;
};

TEST_F(WareStashItemTest, RecordTakenKeepsPlacedItemsHiddenUntilReleased) {
    const GizItemPlacement at = WareStashTestPlace(true, 3, 9);
    GizItem* placed = Item(1, 0.0f, at);
    GizItem* spawned = Item(2, 0.0f, GizItemPlacement{});
    // The second argument chooses the direction: 0 records the item as taken, 1 releases it. An
    // item without a placement reports success as well, but uses no entry, because nothing could
    // find it again.
    EXPECT_EQ(GizItem_Persistence.RecordTaken(placed, 0), 1);
    EXPECT_EQ(GizItem_Persistence.RecordTaken(spawned, 0), 1);
    EXPECT_EQ(placed->flags & kGizmoVisible, 0) << "hidden";
    EXPECT_EQ(spawned->flags & kGizmoVisible, 0) << "hidden too, but not recorded";
    ASSERT_EQ(UsedCount(), 1);
    EXPECT_EQ(Entry(0).flags, kGizItemPersistUsed | kGizItemPersistTaken);
    // A taken item belongs to no player, so -1 is stored. The type index expected next comes from
    // looking up the name in the current world.
    EXPECT_EQ(Entry(0).player, -1);
    EXPECT_EQ(Entry(0).typeIndex, int16_t(GizItems_FindTypeIndex(WorldInfo_Current, "Tb")));
    EXPECT_TRUE(Entry(0).placement.Matches(at));

    // Releasing: nothing for an unplaced item or another placement.
    EXPECT_EQ(GizItem_Persistence.RecordTaken(spawned, 1), 0);
    // Same type and level, but slot 10 and not 9. The release goes by the placement, so a match on
    // the type must not be enough to free the entry.
    GizItem* elsewhere = Item(1, 0.0f, WareStashTestPlace(true, 3, 10));
    EXPECT_EQ(GizItem_Persistence.RecordTaken(elsewhere, 1), 0);
    EXPECT_EQ(Entry(0).flags, kGizItemPersistUsed | kGizItemPersistTaken) << "nothing changed";
    EXPECT_EQ(GizItem_Persistence.RecordTaken(placed, 1), 1);
    EXPECT_EQ(UsedCount(), 0);
    EXPECT_EQ(GizItem_Persistence.RecordTaken(placed, 1), 0) << "released once";
}

TEST_F(WareStashItemTest, APlugRecordsItsItemAsTakenAndReleasesItWhenEmptied) {
    GizItem* item = Item(0, 0.0f, WareStashTestPlace(true, 6, 1));
    // The flag here runs the other way from RecordTaken: 1 records the item as taken and 0
    // releases it.
    GizItemPersistence_Record(item, 1);
    EXPECT_EQ(Entry(0).flags, kGizItemPersistUsed | kGizItemPersistTaken);
    EXPECT_EQ(item->flags & kGizmoVisible, 0);
    GizItemPersistence_Record(item, 0);
    EXPECT_EQ(UsedCount(), 0);
}

TEST_F(WareStashItemTest, StoreHeldRecordsWhatThePlayersCarry) {
    GameObject* p0 = Player(0);
    GameObject* p2 = Player(2);
    Player(1, kCharFlagInUse);  // not active: not present
    GizItem* sword = Item(0, 5.0f, WareStashTestPlace(true, 4, 2));
    GizItem* bomb = Item(1, 2.5f, GizItemPlacement{});
    GizItem* own = Item(2, 1.0f, GizItemPlacement{});
    // An owned item is not stored unless it has also been given up. This one is skipped, while the
    // other owned item, with both flags, gets an entry.
    own->flagsB |= kGizItemOwned;
    GizItem* givenUp = Item(2, 1.5f, GizItemPlacement{});
    givenUp->flagsB |= kGizItemOwned;
    givenUp->flagsA |= kGizItemGivenUp;
    // The states cover the in-hand flag: records in state 2 and 3 are stored as in hand, the one
    // in state 1 is not. The current flag comes from being the character's current record.
    Carry(p0, {{sword, 2, 1}, {own, 3, 0}, {bomb, 1, 0}});
    Carry(&chars[1], {{bomb, 2, 1}});
    Carry(p2, {{givenUp, 3, 0}});
    // A taken entry survives a level that carries.
    Entry(0).flags = kGizItemPersistUsed | kGizItemPersistTaken;
    // Old carried items are cleared before the new ones are stored, so this entry is free again
    // and the sword takes it. The total is the one taken entry plus three carried items.
    Entry(1).flags = kGizItemPersistUsed;  // an old carried item: dropped

    GizItem_Persistence.StoreHeld(&world);
    EXPECT_EQ(GizItem_Persistence.carry, 1);
    EXPECT_EQ(Entry(0).flags, kGizItemPersistUsed | kGizItemPersistTaken);
    ASSERT_EQ(UsedCount(), 4);
    struct Want {
        int16_t type, player;
        uint16_t flags;
        float life;
        bool placed;
    };
    const Want want[] = {
        {10, 0, kGizItemPersistUsed | kGizItemPersistInHand | kGizItemPersistCurrent, 5.0f, true},
        {11, 0, kGizItemPersistUsed, 2.5f, false},
        {12, 2, kGizItemPersistUsed | kGizItemPersistInHand, 1.5f, false},
    };
    for (int32_t i = 0; i < 3; ++i) {
        // Entry 0 is still held by the taken item, so the carried ones follow from 1 on, by player
        // slot and then by the order of the carried list.
        const GizitemPersistency& e = Entry(1 + i);
        SCOPED_TRACE(i);
        EXPECT_EQ(e.typeIndex, want[i].type);
        EXPECT_EQ(e.player, want[i].player);
        EXPECT_EQ(e.flags, want[i].flags);
        // The life is stored as the bits of the float and not as a rounded number: 2.5 must come
        // back exactly.
        EXPECT_EQ(e.value, std::bit_cast<int32_t>(want[i].life));
        EXPECT_EQ(e.placement.IsPlaced(), want[i].placed);
    }
    EXPECT_TRUE(Entry(1).placement.Matches(sword->placement));
}

TEST_F(WareStashItemTest, StoreHeldFollowsTheNoCarryFlagOfBothLevels) {
    struct Case {
        uint32_t hereFlags, thereFlags;
        bool toNoLevel;
        int32_t carry;
        bool takenKept;
    };
    // The level being left is judged first. If it has 0x40, nothing is carried but taken entries
    // stay, even when the next level has the flag too, as in the last row. Otherwise a flagged or
    // missing next level clears everything.
    const Case cases[] = {
        {0, 0, false, 1, true},      // carries
        {0x40, 0, false, 0, true},   // leaving a no-carry level: taken kept
        {0, 0x40, false, 0, false},  // toward a no-carry level: all cleared
        {0, 0, true, 0, false},      // toward no level: all cleared
        {0x40, 0x40, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hereFlags << " " << c.thereFlags << " " << c.toNoLevel);
        // The cases share the global table, so each one begins with cleared entries and no carry
        // flag left by the case before.
        GizItem_Persistence.Reset();
        here.flags = c.hereFlags;
        there.flags = c.thereFlags;
        nextLevel = c.toNoLevel ? nullptr : &there;
        GameObject* p = Player(0);
        GizItem* held = Item(0, 1.0f, GizItemPlacement{});
        Carry(p, {{held, 2, 1}});
        Entry(0).flags = kGizItemPersistUsed | kGizItemPersistTaken;
        // An old carried item that must be gone in each case, whether taken entries are kept or
        // not.
        Entry(1).flags = kGizItemPersistUsed;
        GizItem_Persistence.StoreHeld(&world);
        EXPECT_EQ(GizItem_Persistence.carry, c.carry);
        EXPECT_EQ((Entry(0).flags & kGizItemPersistUsed) != 0, c.takenKept);
        // With carry the held item takes entry 1 again; without, nothing new.
        EXPECT_EQ(UsedCount(), (c.takenKept ? 1 : 0) + c.carry);
    }
}

TEST_F(WareStashItemTest, RestoreGivesTheCarriedItemsBackInOrder) {
    GameObject* p1 = Player(1);
    GizItem* first = Item(0, 0.0f, WareStashTestPlace(true, 2, 5));
    GizItem* second = Item(1, 0.0f, WareStashTestPlace(true, 2, 6));
    GizItem* taken = Item(2, 0.0f, WareStashTestPlace(true, 2, 7));
    // Without this flag Restore gives nothing to the characters; it only places and hides items.
    GizItem_Persistence.carry = 1;
    Entry(0).flags = kGizItemPersistUsed | kGizItemPersistInHand | kGizItemPersistCurrent;
    Entry(0).player = 1;
    Entry(0).typeIndex = 10;
    Entry(0).value = std::bit_cast<int32_t>(4.0f);
    Entry(0).placement = first->placement;
    // A taken entry between the two carried ones. It must neither end the search nor be given to
    // anyone, and it hides its item in the world.
    Entry(2).flags = kGizItemPersistUsed | kGizItemPersistTaken;
    Entry(2).player = -1;
    Entry(2).placement = taken->placement;
    Entry(3).flags = kGizItemPersistUsed;
    Entry(3).player = 1;
    Entry(3).typeIndex = 11;
    Entry(3).value = std::bit_cast<int32_t>(1.25f);
    Entry(3).placement = second->placement;
    // Saved indices that lead nowhere: no character in the slot, a slot out
    // of range, a type that does not exist.
    Entry(4).flags = Entry(5).flags = Entry(6).flags = kGizItemPersistUsed;
    // Three indices that would read outside the known slots or types if used unchecked. The
    // entries are passed over and stay used, and the valid ones around them are still restored.
    Entry(4).player = 3;
    Entry(5).player = 0x7FFF;
    Entry(6).player = 1;
    Entry(6).typeIndex = 200;
    // A taken item whose player has no character is still placed and hidden.
    GizItem* orphan = Item(0, 0.0f, WareStashTestPlace(true, 2, 8));
    Entry(7).flags = kGizItemPersistUsed | kGizItemPersistTaken;
    Entry(7).player = 3;
    Entry(7).placement = orphan->placement;

    // The items point at these types, so flags set after the items were made still count when
    // Restore picks them up.
    types[0].flags = kGizItemFlagThrow;
    types[1].flags = kGizItemFlagBash | kGizItemFlagHeldLeft;  // not the same hand

    GizItem_Persistence.Restore(&world);
    ASSERT_EQ(Records(p1), 2);
    const CarriedItem* a = Char_FirstCarried(p1);
    const CarriedItem* b = a->next;
    EXPECT_EQ(a->item, first);
    EXPECT_EQ(a->state, kCarryHeld) << "in hand";
    EXPECT_EQ(Char_GetHeldItem(p1), a) << "current";
    EXPECT_EQ(first->life, 4.0f);
    EXPECT_EQ(b->item, second);
    EXPECT_EQ(b->state, kCarryStowed);
    EXPECT_EQ(second->life, 1.25f);
    for (const GizItem* item : {first, second}) {
        // The character is now the holder, but the item must not become owned: it is the placed
        // item from the world itself.
        EXPECT_EQ(item->holder, p1);
        EXPECT_FALSE(item->flagsB & kGizItemOwned);
    }
    // Giving an item back frees its entry, so a second Restore would not hand it out again. Taken
    // entries stay, since their items must remain hidden.
    EXPECT_EQ(Entry(0).flags & kGizItemPersistUsed, 0) << "given back";
    EXPECT_EQ(Entry(3).flags & kGizItemPersistUsed, 0);
    EXPECT_EQ(taken->flags & kGizmoVisible, 0) << "a taken item stays hidden";
    EXPECT_EQ(orphan->flags & kGizmoVisible, 0);
    EXPECT_NE(first->flags & kGizmoVisible, 0);
    EXPECT_EQ(Entry(2).flags & kGizItemPersistUsed, kGizItemPersistUsed) << "taken stays used";
    for (int32_t i : {4, 5, 6})
        EXPECT_EQ(Entry(i).flags & kGizItemPersistUsed, kGizItemPersistUsed) << "skipped " << i;
    // The mask joins the flags of everything carried: throw comes from the first item's type, bash
    // and left-hand holding from the second's, although that one is stowed.
    EXPECT_EQ(Char_GetCapabilityMask(p1),
              kGizItemFlagThrow | kGizItemFlagBash | kGizItemFlagHeldLeft);
}

TEST_F(WareStashItemTest, RestoreSpawnsACarriedItemWithoutPlacementFromItsTypesTemplate) {
    const char* names[] = {"Tz"};
    GizItemTypeList* list = GizItemTypes_AttachNamesForTests(names, 1);
    ASSERT_NE(list, nullptr);
    GizItemType* type = &list->types[0];
    type->holdLocator.locator = 0;  // may be held in hand
    auto* templ = new GizItem();
    templ->kindIndex = 0;
    templ->type = type;
    templ->flagsA = kGizItemTemplate;
    manager->gizmos.InsertAfter(templ, manager->gizmos.Tail());
    // Links the gizmo set into the world a second way, as the single node of its set collection.
    // All of these objects are locals of the test, so the world may point at them only until it
    // ends.
    ZuboSet owner = {};
    owner.gizmoSet = &set;
    ZuboSetCollection sets;
    ZuboSetNode node;
    node.set = &owner;
    sets.sets.InsertAfter(&node, nullptr);
    world.zuboSets = &sets;
    GameObject* p2 = Player(2);
    GizItem_Persistence.carry = 1;
    Entry(0).flags = kGizItemPersistUsed | kGizItemPersistInHand;
    Entry(0).player = 2;
    Entry(0).typeIndex = type->typeIndex;
    Entry(0).value = std::bit_cast<int32_t>(3.0f);
    GizItem_Persistence.Restore(&world);
    const CarriedItem* p = Char_FirstCarried(p2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->next, nullptr);
    ASSERT_NE(p->item, nullptr);
    // A new item was made from the template, and the template itself stays in the world. Life
    // comes from the stored bits, type from the stored index.
    EXPECT_EQ(p->item->templateGizmo, templ);
    EXPECT_EQ(p->item->type, type);
    EXPECT_EQ(p->state, kCarryHeld) << "in hand";
    EXPECT_EQ(p->item->life, 3.0f);
    EXPECT_EQ(Entry(0).flags & kGizItemPersistUsed, 0);
    // The order matters: the manager's items point at types of the attached list, so they go
    // before that list is reset. The world's pointer to the local collection is cleared in
    // between.
    manager.reset();
    world.zuboSets = nullptr;
    WareKitResetForTests();
}

TEST_F(WareStashItemTest, RestoreWithoutCarryOnlyPlacesAndHides) {
    GameObject* p0 = Player(0);
    GizItem* barrel = Item(3, 0.0f, WareStashTestPlace(true, 1, 1));
    Entry(0).flags = kGizItemPersistUsed;
    Entry(0).player = 0;
    Entry(0).placement = barrel->placement;
    GizItem_Persistence.carry = 0;
    // A record without an item stands first and must be passed over. Two records with a
    // hide_inside item follow, yet the character is sent into hiding once, for the first of them.
    Carry(p0, {{nullptr, 2, 0}, {barrel, 2, 1}, {barrel, 3, 0}});
    GizItem_Persistence.Restore(&world);
    EXPECT_EQ(Records(p0), 3) << "nothing picked up";
    EXPECT_EQ(Entry(0).flags, kGizItemPersistUsed);
    // The first hide_inside record puts its character into hiding.
    EXPECT_EQ(Stash_Record.hidingCalls, 1);
    EXPECT_EQ(Stash_Record.hider, p0);
    EXPECT_EQ(Stash_Record.hidingRecord, Char_FirstCarried(p0)->next);
}

}  // namespace
