#include "game/characters/SfxIdList.h"
#include "game/interactions/GameSfx.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SfxIdListTest : public ::testing::Test {
protected:
    void SetUp() override { GameSfxResetForTests(); }
    void TearDown() override { GameSfxResetForTests(); }
    std::vector<int32_t> Ids() const { return {list.ids, list.ids + list.count}; }
    SfxIdList list{};
};

TEST_F(SfxIdListTest, AddUniqueKeepsEachIdOnceAndRefusesInvalidIds) {
    struct Case {
        int32_t id;
        int32_t result;
        int32_t count;
    };
    const Case cases[] = {
        {5, 0, 1},        // first add: index 0
        {9, 1, 2},        // next index
        {5, 0, 2},        // already there: its old index, nothing added
        {9, 1, 2},        //
        {-1, 0, 2},       // none
        {-7, 0, 2},       // negative
        {1600, 0, 2},     // past the sample table
        {0x10000, 0, 2},  //
        {1599, 2, 3},     // the last sample
        {0, 3, 4},        // sample 0 is a sample
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdList_AddUnique(&list, c.id), c.result) << c.id;
        EXPECT_EQ(list.count, c.count) << c.id;
    }
    EXPECT_EQ(Ids(), (std::vector<int32_t>{5, 9, 1599, 0}));
    // A short list past one block of the scan.
    for (int32_t i = 0; i < 40; ++i)
        IdList_AddUnique(&list, 100 + i);
    EXPECT_EQ(IdList_AddUnique(&list, 100 + 39), 43);
    EXPECT_EQ(IdList_AddUnique(&list, 100 + 27), 31);
    EXPECT_EQ(IdList_AddUnique(nullptr, 3), 0);
}

TEST_F(SfxIdListTest, AFullListIgnoresNewIdsButStillFindsItsOwn) {
    for (int32_t i = 0; i < kSfxIdListCapacity; ++i)
        ASSERT_EQ(IdList_AddUnique(&list, i), i);
    EXPECT_EQ(IdList_AddUnique(&list, 1500), 0);
    // Found wherever it stands, block edges included.
    for (const int32_t at : {0, 1, 15, 16, 31, 32, 33, 63, 64, 1000, 1022, 1023})
        EXPECT_EQ(IdList_AddUnique(&list, at), at);
    EXPECT_EQ(list.count, kSfxIdListCapacity);
    // A count the list cannot hold is not trusted: nothing is read or added.
    for (const int32_t count : {kSfxIdListCapacity + 1, 1 << 30, -1}) {
        list.count = count;
        EXPECT_EQ(IdList_AddUnique(&list, 1500), 0);
        EXPECT_EQ(list.count, count);
    }
}

TEST_F(SfxIdListTest, GameSoundsAddTheirEngineSample) {
    GameSfx_SetEngineId(7, 42);
    GameSfx_SetEngineId(284, 0);
    GameSfx_SetEngineId(285, 5);  // outside the table: ignored
    GameSfx_SetEngineId(-1, 6);
    EXPECT_EQ(Sfx_ToEngineId(7), 42);
    EXPECT_EQ(Sfx_ToEngineId(284), 0);
    for (const int32_t gameSfx : {8, 285, -1, -100})
        EXPECT_EQ(Sfx_ToEngineId(gameSfx), -1) << gameSfx;
    for (const int32_t gameSfx : {7, 8, 284, 285, -1, 7})
        Sfx_AddUniqueEngineId(&list, gameSfx);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{42, 0}));
    GameSfx_SetEngineId(7, -1);  // removed again
    EXPECT_EQ(Sfx_ToEngineId(7), -1);
    Sfx_AddUniqueEngineId(nullptr, 284);
}

TEST_F(SfxIdListTest, NamesNeedASoundInterface) {
    Sfx_AddUniqueByName(&list, "anything");
    Sfx_AddUniqueByName(&list, nullptr);
    Sfx_AddUniqueByName(nullptr, "anything");
    EXPECT_EQ(list.count, 0);
}

}  // namespace
