/*
 * Builds small suit tables over three named character types and checks how Suits_Init resolves the
 * rows and how the lookups search them. Init keeps the caller's array and writes the resolved
 * indices into it, so the rows must live as long as they are looked up. The character list has to
 * be set first, because the names are resolved against it. Owned and available suits are global
 * masks with one bit for each row index.
 */
#include "game/characters/Suits.h"

#include <gtest/gtest.h>

#include "davade/qocore/qotexttable.h"
#include "game/characters/CharTypes.h"
#include "game/levels/CharLists.h"

namespace {

// The key goes into the second key byte, the one Suits_FindByKey compares.
SuitRecord Suit(uint32_t flags, const char* first, const char* second, uint8_t key = 0) {
    SuitRecord s = {};
    s.flags = flags;
    s.firstName = first;
    s.secondName = second;
    s.keyBytes[1] = key;
    return s;
}

class SuitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SuitsResetForTests();
        QoTextResetForTests();
        types[0].fileName = "Ann";
        types[1].fileName = "Bob";
        types[2].fileName = "Cid";
        CharList_Set(types, 3);
    }
    void TearDown() override {
        // The rows were locals of the test body and are gone by now; this drops the table that
        // pointed at them.
        SuitsResetForTests();
        CharList_Set(nullptr, 0);
    }
    CharTypeInfo types[3] = {};
};

TEST_F(SuitsTest, InitResolvesEachRowAndKeepsAtMost32) {
    SuitRecord rows[40] = {};
    // Names match without regard to case, so "bob" gives 1; a name not in the list gives -1.
    rows[0] = Suit(0x3, "bob", "Nobody");
    rows[0].textIdName = "SUIT_A";
    rows[1] = Suit(0x0, "cid", "ANN");
    Suits_Init(rows, 40);
    EXPECT_EQ(Suits_Count(), 32);
    EXPECT_EQ(Suits_IndexOf(&rows[31]), 31);
    // Row 32 is in the caller's array but past the 32 kept, so it is not a suit.
    EXPECT_EQ(Suits_IndexOf(&rows[32]), -1);
    EXPECT_EQ(rows[31].listIndex, 31);
    EXPECT_EQ(rows[0].typeKeys[0], 1);
    EXPECT_EQ(rows[0].typeKeys[1], -1);
    EXPECT_EQ(rows[1].typeKeys[0], 2);
    EXPECT_EQ(rows[1].typeKeys[1], 0);
    // No text table entry: the id name stands in.
    EXPECT_STREQ(rows[0].displayText, "SUIT_A");
    EXPECT_EQ(rows[1].displayText, nullptr);

    // A null table or a count of 0 or less leaves the table as it was.
    SuitRecord other[1] = {};
    Suits_Init(nullptr, 5);
    Suits_Init(other, 0);
    Suits_Init(other, -3);
    EXPECT_EQ(Suits_Table, rows);
    EXPECT_EQ(Suits_Count(), 32);
}

TEST_F(SuitsTest, LookUpsFindTheFirstMatchingSuit) {
    SuitRecord rows[4] = {};
    rows[0] = Suit(0x1, "Ann", "Bob", 7);
    rows[1] = Suit(0x7, "Cid", "Bob", 9);
    rows[1].keyBytes[0] = 7;  // not the key byte
    rows[2] = Suit(0x6, "Ann", nullptr, 0x34);
    rows[3] = Suit(0x6, "Cid", nullptr);
    Suits_Init(rows, 4);

    EXPECT_EQ(Suits_FindByKey(9), &rows[1]);
    EXPECT_EQ(Suits_FindByKey(0x1234), &rows[2]) << "only the low byte counts";
    EXPECT_EQ(Suits_FindByKey(8), nullptr);

    // Either name counts: Bob is the second name of rows 0 and 1, and the lower row wins.
    EXPECT_EQ(Suits_FindByChar(1), &rows[0]);
    EXPECT_EQ(Suits_FindByChar(2), &rows[1]);
    // Rows 2 and 3 hold -1 for their missing second name and would match if -1 were searched for.
    EXPECT_EQ(Suits_FindByChar(-1), nullptr) << "-1 is no character, not an unnamed one";

    struct Case {
        int32_t charIndex;
        uint32_t mask;
        int32_t expected;
    };
    // Character -1 here means any, and mask 0 asks for no flag. Ann with 0x6 skips row 0, whose
    // flags are 0x1, and finds row 2.
    const Case cases[] = {
        {-1, 0x0, 0}, {-1, 0x6, 1}, {0, 0x6, 2}, {2, 0x4, 1}, {1, 0x2, 1}, {0, 0x8, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Suits_IndexOf(Suits_FindFor(c.charIndex, c.mask)), c.expected)
            << c.charIndex << " " << c.mask;

    Suits_OwnedMask = 0x4;
    EXPECT_EQ(Suits_IsOwned(&rows[2]), 1);
    EXPECT_EQ(Suits_IsOwned(&rows[1]), 0);
    SuitRecord stray = {};
    // A suit outside the table has no index and so no bit to test.
    EXPECT_EQ(Suits_IsOwned(&stray), 0);

    // Bits 1 and 3. Row 0 is the first with flag 0x1 but is not available, so that search goes on
    // to row 1.
    Suits_AvailableMask = 0xA;
    EXPECT_EQ(Suits_FindAvailable(0x2), &rows[1]);
    EXPECT_EQ(Suits_FindAvailable(0x4), &rows[1]);
    EXPECT_EQ(Suits_FindAvailable(0x1), &rows[1]);
    EXPECT_EQ(Suits_FindAvailable(0x8), nullptr);
    // Only row 3 is left, and its flags 0x6 lack 0x1.
    Suits_AvailableMask = 0x8;
    EXPECT_EQ(Suits_FindAvailable(0x1), nullptr);
}

TEST_F(SuitsTest, NextWrapsFromTheLastToTheFirst) {
    SuitRecord rows[3] = {};
    Suits_Init(rows, 3);
    EXPECT_EQ(Suits_Next(&rows[0]), &rows[1]);
    EXPECT_EQ(Suits_Next(&rows[2]), &rows[0]);
    EXPECT_EQ(Suits_Next(nullptr), nullptr);
}

TEST_F(SuitsTest, WithoutSuitsEveryLookUpFindsNothing) {
    EXPECT_EQ(Suits_Count(), 0);
    EXPECT_EQ(Suits_FindByChar(0), nullptr);
    EXPECT_EQ(Suits_FindFor(-1, 0), nullptr);
    EXPECT_EQ(Suits_FindByKey(0), nullptr);
    EXPECT_EQ(Suits_FindAvailable(0), nullptr);
    EXPECT_EQ(Suits_IndexOf(nullptr), -1);
    // Even with all bits set, the masks must not bring up rows that do not exist.
    Suits_AvailableMask = Suits_OwnedMask = ~0u;
    EXPECT_EQ(Suits_FindAvailable(0), nullptr);
}

}  // namespace
