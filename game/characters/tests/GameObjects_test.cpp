// The character array: carving it from a level buffer, clearing a record's
// transient block, and the walks over the records in use and active.
#include "game/characters/GameObjects.h"

#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Tests point the global array at their own local records, so each one has to end by resetting it,
// or the next would walk freed memory.
class GameObjectsTest : public ::testing::Test {
protected:
    void TearDown() override { GameObjectsResetForTests(); }
};

TEST_F(GameObjectsTest, SysInitCarvesSixtyFourZeroedRecordsOrNothing) {
    constexpr size_t kNeed = sizeof(GameObject) * kGameObjectCount;
    struct Case {
        const char* what;
        // Room counts from the aligned start, so "exact" is the smallest room that works and "one
        // byte short" the largest that does not.
        size_t room;  // bytes from the aligned start to the end
        bool fits;
    };
    const Case cases[] = {
        {"plenty", kNeed + 4096, true},
        {"exact", kNeed, true},
        {"one byte short", kNeed - 1, false},
        {"empty", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filling is not zero, so every zero found later was written by the carve. The 64
        // extra bytes cover the rounding up and the 16-byte step of the start.
        std::vector<unsigned char> buffer(kNeed + 4096 + 64, 0xCD);
        // Start one byte past a 16-byte boundary so the carve has to align.
        uintptr_t base = (reinterpret_cast<uintptr_t>(buffer.data()) + 15) & ~uintptr_t(15);
        uintptr_t cursor = base + 1;
        // The carve moves the cursor from base + 1 to base + 16, so the skipped 15 bytes are not
        // part of the room.
        const uintptr_t end = base + 16 + c.room;
        // A stale array from an earlier level.
        GameObject stale{};
        // With an old array in place, the failing cases show that the globals are cleared and do
        // not keep pointing into an earlier level.
        GameObjects = &stale;
        NumGameObjects = 1;

        GameObject* array = GameObject_SysInit(&cursor, end);
        if (!c.fits) {
            EXPECT_EQ(array, nullptr);
            EXPECT_EQ(cursor, base + 1);  // nothing taken
            EXPECT_EQ(GameObjects, nullptr);
            EXPECT_EQ(NumGameObjects, 0);
            continue;
        }
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array), base + 16);
        EXPECT_EQ(cursor, base + 16 + kNeed);
        EXPECT_EQ(GameObjects, array);
        EXPECT_EQ(NumGameObjects, kGameObjectCount);
        // Every record starts cleared apart from its slot, its own index.
        for (int32_t i = 0; i < kGameObjectCount; ++i)
            EXPECT_EQ(array[i].spawnSlot, i);
        // The slots are set to zero once checked, so the scan below can ask for zero in every byte
        // of the array, padding included.
        for (int32_t i = 0; i < kGameObjectCount; ++i)
            array[i].spawnSlot = 0;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(array);
        size_t nonZero = 0;
        for (size_t i = 0; i < kNeed; ++i)
            nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        EXPECT_EQ(array[kGameObjectCount - 1].charFlags, 0u);
    }
    uintptr_t cursor = 0;
    // A null cursor and a cursor at address 0 both count as no buffer.
    EXPECT_EQ(GameObject_SysInit(nullptr, 0), nullptr);
    EXPECT_EQ(GameObject_SysInit(&cursor, 0), nullptr);
}

TEST_F(GameObjectsTest, ClearTransientClearsTheWholeBlockAndNothingElse) {
    auto record = std::make_unique<GameObject>();
    GameObject& c = *record;
    // Every byte gets the same mark, so a byte cleared too many or too few shows up wherever it
    // is. The cast to void* tells the compiler that writing over the class is meant.
    std::memset(static_cast<void*>(&c), 0xAB, sizeof c);
    GameObject_ClearTransient(&c);

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    // The block runs from the start of footSamples to the end of rideBody. A field added between
    // them is cleared with the rest; one placed before or after keeps its value.
    const size_t begin = size_t(reinterpret_cast<const unsigned char*>(&c.footSamples) - bytes);
    const size_t end =
        size_t(reinterpret_cast<const unsigned char*>(&c.rideBody) - bytes) + sizeof c.rideBody;
    size_t setInside = 0, clearedOutside = 0;
    for (size_t i = 0; i < sizeof c; ++i) {
        if (i >= begin && i < end)
            setInside += bytes[i] != 0;
        else
            clearedOutside += bytes[i] != 0xAB;
    }
    EXPECT_EQ(setInside, 0u);
    EXPECT_EQ(clearedOutside, 0u);

    // Fields of the block read zero, from its first to its last.
    EXPECT_EQ(c.footSamples[0].height, 0.0f);
    // The clear leaves 0 here, not -1, so a caller that wants "no context" has to set it itself.
    EXPECT_EQ(c.ctx.contextId, 0);
    EXPECT_EQ(c.ctx.jumpPressBuffer, 0.0f);
    EXPECT_EQ(c.locators[kGameObjectLocators - 1].m[3][3], 0.0f);
    EXPECT_EQ(c.input, nullptr);
    EXPECT_EQ(c.vehicle, nullptr);
    EXPECT_EQ(c.tetherFlags, 0u);
    EXPECT_EQ(c.partyOrder, 0);
    EXPECT_EQ(c.rideBody, nullptr);
    // Its neighbours keep their values.
    EXPECT_EQ(c.sockCounter, 0xAB);
    EXPECT_EQ(c.nameFlags, 0xABABABABu);
    EXPECT_EQ(c.charFlags, 0xABABABABu);

    GameObject_ClearTransient(nullptr);  // no record: nothing happens
}

TEST_F(GameObjectsTest, WalksPassRecordsNotInUseAndInUseButInactive) {
    struct Case {
        uint32_t flags;
        bool inUse, active;
    };
    // An active record must have both bits. The extra bits 0x100 and 0x4 show that other flags
    // neither help nor hinder.
    const Case cases[] = {
        {0, false, false},
        {kCharFlagInUse, true, false},
        {kCharFlagActive, false, false},  // active bit without the record in use
        {kCharFlagInUse | kCharFlagActive, true, true},
        {kCharFlagInUse | 0x100, true, false},
        {kCharFlagInUse | kCharFlagActive | 0x4, true, true},
        {0x100 | 0x4, false, false},
    };
    constexpr int32_t kCount = static_cast<int32_t>(std::size(cases));
    std::vector<GameObject> records(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        records[i].charFlags = cases[i].flags;
        EXPECT_EQ(GameObject_IsInUse(&records[i]), cases[i].inUse) << i;
        EXPECT_EQ(GameObject_IsActive(&records[i]), cases[i].active) << i;
    }
    GameObjects = records.data();
    NumGameObjects = kCount;

    // The walks start with null and then take the last record returned; the pointer difference
    // turns each record into its index in the array.
    std::vector<int32_t> inUse, active;
    for (GameObject* c = GameObjects_NextInUse(nullptr); c; c = GameObjects_NextInUse(c))
        inUse.push_back(static_cast<int32_t>(c - GameObjects));
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
        active.push_back(static_cast<int32_t>(c - GameObjects));
    // Record 2 has the active bit without being in use, so it is missing from both lists.
    EXPECT_EQ(inUse, (std::vector<int32_t>{1, 3, 4, 5}));
    EXPECT_EQ(active, (std::vector<int32_t>{3, 5}));

    // No array, or a record of another array: nothing to walk.
    std::vector<GameObject> elsewhere(2);
    // The second record would be found if the walk simply went on from the pointer it was given,
    // so null shows that the pointer is checked against the array.
    elsewhere[1].charFlags = kCharFlagInUse | kCharFlagActive;
    EXPECT_EQ(GameObjects_NextActive(elsewhere.data()), nullptr);
    EXPECT_FALSE(GameObject_IsInUse(nullptr));
    EXPECT_FALSE(GameObject_IsActive(nullptr));
    GameObjectsResetForTests();
    EXPECT_EQ(GameObjects_NextInUse(nullptr), nullptr);
    EXPECT_EQ(GameObjects_NextActive(nullptr), nullptr);
}

}  // namespace
