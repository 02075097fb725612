/*
 * Checks name lookup, handler assignment by masks, the building of the extra-model master list in
 * caller-supplied memory, and the reduction of such a list to the model ids that a set of given
 * characters needs. The fixture installs a table of six types, each linked to its own game data.
 * The table is used in place, so a test describes a character by writing to the fixture arrays
 * after set-up and reads results back from them. The installed table is global state, so it is
 * reset before and after each test.
 */
#include "game/levels/CharLists.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/characters/CharTypeData.h"

namespace {

constexpr int32_t kTypes = 6;

struct CharListsTest : ::testing::Test {
    CharTypeInfo types[kTypes] = {};
    CharTypeData data[kTypes] = {};
    SuperCharParts parts = {};
    std::vector<ExtraModelRow> arena = std::vector<ExtraModelRow>(64);

    void SetUp() override {
        parts.faceType = -1;
        CharListsResetForTests();
        const char* names[kTypes] = {"Ava", "Bo", "Cid", "Dee", "Eli", "Fay"};
        for (int32_t i = 0; i < kTypes; ++i) {
            types[i].typeId = int16_t(i);
            types[i].fileName = names[i];
            types[i].gameData = &data[i];
            // With these values a character contributes no row to the master list, so the rows a
            // test sees come from what it sets itself.
            data[i].group = 255;
            data[i].alterEgo = 0;
            data[i].whipType = -1;
        }
        CharList_Set(types, kTypes);
    }
    void TearDown() override { CharListsResetForTests(); }

    // The default offset of 1 gives a misaligned address, so the list builder has to round the
    // cursor up before it places the first row.
    uintptr_t Cursor(int32_t offset = 1) {
        return reinterpret_cast<uintptr_t>(arena.data()) + uintptr_t(offset);
    }
    uintptr_t End() { return reinterpret_cast<uintptr_t>(arena.data() + arena.size()); }
};

void NoHandler(GameObject*) {}
void OtherHandler(GameObject*) {}

}  // namespace

TEST_F(CharListsTest, FindByNameFoldsCaseAndTakesTheFirst) {
    // "Bo" at 1 and "bo" at 4 now match the same folded name, so looking up "BO" must give 1.
    types[4].fileName = "bo";
    struct Case {
        const char* name;
        int32_t index;
    };
    // "Fa" is a mere prefix of "Fay" and must miss: the whole name has to match. Empty and null
    // names give -1.
    const Case cases[] = {{"Ava", 0}, {"BO", 1}, {"fay", 5}, {"Fa", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CharList_FindByName(c.name), c.index) << (c.name ? c.name : "null");
    // A null table counts as empty whatever count comes with it.
    CharList_Set(nullptr, 3);
    EXPECT_EQ(CharList_FindByName("Ava"), -1);
    EXPECT_EQ(CharList_Count(), 0);
    EXPECT_EQ(CharList_Get(0), nullptr);
}

TEST_F(CharListsTest, HandlersGoToTheCharactersTheMasksSelect) {
    // Ava fails the first mask, since 0x3 & 0x3 is 3 and not 1. Cid passes that mask and the group
    // but has no 0x10 in the first flag word.
    types[0].kindFlags = 0x3;
    types[1].kindFlags = 0x1;
    types[2].kindFlags = 0x1;
    data[1].flagWords[0] = 0x10;
    data[2].group = 4;
    data[1].group = 4;
    // Dee is outside the first selection, and the second call passes a zero value, so this 9 must
    // survive both.
    types[3].handlerValue = 9;
    // Load flags & 3 == 1, first flag word & 0x10 == 0x10, group 4: Bo only.
    CharList_SetHandlers(0x3, 0x1, 0x10, 0x10, 4, NoHandler, nullptr, 7);
    for (int32_t i = 0; i < kTypes; ++i) {
        EXPECT_EQ(types[i].handler, i == 1 ? NoHandler : nullptr) << i;
        EXPECT_EQ(types[i].handler2, nullptr) << i;
    }
    EXPECT_EQ(types[1].handlerValue, 7);
    // Zero masks and group -1 select everyone; null handlers and a zero value
    // leave what is set.
    CharList_SetHandlers(0, 0, 0, 0, -1, nullptr, OtherHandler, 0);
    for (int32_t i = 0; i < kTypes; ++i)
        EXPECT_EQ(types[i].handler2, OtherHandler) << i;
    EXPECT_EQ(types[1].handler, NoHandler);
    EXPECT_EQ(types[1].handlerValue, 7);
    EXPECT_EQ(types[3].handlerValue, 9);
}

TEST_F(CharListsTest, MasterListRows) {
    const int16_t cloak = 5;
    const int16_t staticModel = 4;
    const int16_t staticRequired = 2;
    const ExtraModelRow rows[] = {
        {&staticRequired, -1, &staticModel}, {nullptr, 3, &staticModel}, {nullptr, -1, nullptr}};
    parts.faceType = 3;
    data[0].parts = &parts;  // (a) the customiser part block
    data[1].alterEgo = 4;    // (b) the secondary model
    data[2].alterEgo = -1;   //     none
    data[2].flagWords[1] = kCharTypeHasWhip;
    data[2].whipType = 2;                      // (c) the whip
    data[3].flagWords[1] = kCharTypeHasWhip;   // a whip without a model: no row
    data[4].flagWords[3] = kCharTypeHasCloak;  // (d) the cloak, once the game names it
    uintptr_t cursor = Cursor();
    ExtraModelRow* list = ExtraModelList_CreateMaster(rows, &cursor, End());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list) % alignof(ExtraModelRow), 0u);
    EXPECT_EQ(ExtraModelList_Master, list);
    struct Row {
        int32_t required;  // -1: none
        int32_t group;
        int32_t model;
    };
    // The given rows come first, up to their empty row, then the characters' own rows in table
    // order: Ava's face type 3, Bo's secondary model 4, Cid's whip 2. Eli has the cloak flag but
    // adds nothing while no cloak type is set.
    const Row expected[] = {{2, -1, 4}, {-1, 3, 4}, {0, -1, 3}, {1, -1, 4}, {2, -1, 2}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ExtraModelRow& r = list[i];
        EXPECT_EQ(r.requiredId ? *r.requiredId : -1, expected[i].required) << i;
        EXPECT_EQ(r.group, expected[i].group) << i;
        ASSERT_NE(r.modelId, nullptr) << i;
        EXPECT_EQ(*r.modelId, expected[i].model) << i;
    }
    const ExtraModelRow& last = list[std::size(expected)];
    EXPECT_TRUE(!last.requiredId && last.group == -1 && !last.modelId);
    // The cursor ends just past the terminator, so the next allocation can start there.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(&last + 1));

    ExtraModelList_CloakType = &cloak;
    cursor = Cursor();
    list = ExtraModelList_CreateMaster(nullptr, &cursor, End());
    ASSERT_NE(list, nullptr);
    // Without given rows, Ava, Bo and Cid fill rows 0 to 2 and Eli's cloak is row 3. The row
    // points at the cloak variable itself, so that variable must outlive the list.
    EXPECT_EQ(list[3].modelId, &cloak);
    EXPECT_EQ(*list[3].requiredId, 4);

    // No room: nothing built, the cursor kept.
    cursor = Cursor();
    // From offset 1 to offset 40 there are 39 bytes, too few for five rows and the terminator.
    EXPECT_EQ(ExtraModelList_CreateMaster(rows, &cursor, Cursor(40)), nullptr);
    EXPECT_EQ(cursor, Cursor());
}

TEST_F(CharListsTest, ExtraModelsToLoad) {
    const int16_t ids[] = {0, 1, 2, 3, -1};
    const int16_t models[] = {10, 11, 12, 13};
    data[2].group = 7;
    const ExtraModelRow master[] = {
        {&ids[1], -1, &models[0]},  // Bo's model
        {&ids[3], -1, &models[1]},  // Dee's: Dee is not given
        {&ids[2], -1, &models[0]},  // already written: skipped though Cid is given
        {nullptr, 7, &models[2]},   // group 7: Cid
        {nullptr, 8, &models[3]},   // group 8: nobody
        {&ids[4], -1, &models[3]},  // a required id of -1 is never taken
        {&ids[2], -1, nullptr},     // no model
        {nullptr, -1, nullptr},
    };
    // The character id comes first and the size of the entry is passed as the stride, so the
    // builder can step over the other fields. A plain array of int16_t works the same way with a
    // stride of 2.
    struct Entry {
        int16_t character;
        uint8_t mode, bits;
    };
    const Entry given[] = {{1, 1, 0}, {2, 1, 0}};
    int16_t out[8];
    EXPECT_EQ(CharLoadList_Build(given, 2, sizeof(Entry), master, out, 8), 2);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 12);
    EXPECT_EQ(out[2], -1);
    // Nothing for no entries, no rows or a capacity below 2.
    out[0] = 99;
    EXPECT_EQ(CharLoadList_Build(given, 0, sizeof(Entry), master, out, 8), 0);
    EXPECT_EQ(CharLoadList_Build(given, 2, sizeof(Entry), nullptr, out, 8), 0);
    EXPECT_EQ(CharLoadList_Build(given, 2, sizeof(Entry), master, out, 1), 0);
    EXPECT_EQ(out[0], 99);
    // Capacity 2: one id and the -1.
    EXPECT_EQ(CharLoadList_Build(given, 2, sizeof(Entry), master, out, 2), 1);
    EXPECT_EQ(out[1], -1);
}

TEST_F(CharListsTest, TheLastPlaceOfTheOutputHoldsTheTerminator) {
    // 90 rows of distinct models for character 0: an output of 80 takes 79.
    std::vector<int16_t> models(90);
    std::vector<ExtraModelRow> master;
    // The model vector has its full size before the loop, so the addresses stored in the rows stay
    // valid.
    for (size_t i = 0; i < models.size(); ++i) {
        models[i] = int16_t(100 + i);
        master.push_back({&types[0].typeId, -1, &models[i]});
    }
    master.push_back({nullptr, -1, nullptr});
    const int16_t given[] = {0};
    std::vector<int16_t> out(80, 0);
    EXPECT_EQ(CharLoadList_Build(given, 1, sizeof(int16_t), master.data(), out.data(), 80), 79);
    // The 79 ids that fit run from 100 to 178, and index 79 is left for the -1.
    EXPECT_EQ(out[78], 178);
    EXPECT_EQ(out[79], -1);
}
