// The world-info records, the record a level change chooses, the failed
// preparations and the level text's bounds.
#include "game/levels/LevelChange.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/characters/GameObjects.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/leveldata.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// SetUp zeroes this count and installs the hook that raises it by one for each warning, whatever
// its text. It runs on through a test unless the test clears it, so a second expected warning
// reads as 2.
int32_t g_levelChangeWarnings = 0;

// The level and area tables are members of the fixture, and SetUp points the global lists at them,
// so those pointers are good for one test only. Area 0 keeps zero flags and area 1 has
// single_buffer set, which lets a test pick either kind through currentAreaIndex.
struct LevelChangeTest : FileLayerTest {
    // Room for the two records and 64 spare bytes for alignment, far too little for the level
    // arenas. After Init a test that needs an arena has to fill Levels_WorldArenas itself.
    std::vector<unsigned char> perm = std::vector<unsigned char>(2 * sizeof(WorldInfo) + 64);
    LevelData levels[3] = {};
    AreaData areas[2] = {};

    void SetUp() override {
        FileLayerTest::SetUp();
        LevelSeamsResetForTests();
        LevelChangeResetForTests();
        LevelStreamingResetForTests();
        GameFlagsResetForTests();
        QoReportResetForTests();
        ZuboapiTextResetForTests();  // the level defaults read its text 0
        g_levelChangeWarnings = 0;
        QoSetWarningHook([](const char*) { ++g_levelChangeWarnings; });
        const char* names[3] = {"Fort", "Titles", "Moor"};
        for (int i = 0; i < 3; ++i) {
            // The defaults go in first, so the names and the area index written after them are
            // what stays.
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].file, names[i]);
            std::strcpy(levels[i].dir, names[i]);
            levels[i].areaIndex = 0;
        }
        Levels_List = levels;
        Levels_Count = 3;
        Levels_TitlesLevel = &levels[1];
        Areas_List = areas;
        Areas_Count = 2;
        areas[1].flags = 1u << 3;  // single_buffer
        WorldInfo_Current = nullptr;
    }
    void TearDown() override {
        QoReportResetForTests();
        LevelChangeResetForTests();
        LevelStreamingResetForTests();
        LevelSeamsResetForTests();
        GameFlagsResetForTests();
        GameObjectsResetForTests();
        // The records lie in perm, which goes away with the fixture, so the global must not keep
        // pointing into it.
        WorldInfo_Current = nullptr;
        FileLayerTest::TearDown();
    }
    void Init() {
        // The odd start address makes the carving round up before it places the first record; the
        // spare bytes in perm pay for that.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data()) + 1;
        WorldInfo_InitOnce(&cursor, reinterpret_cast<uintptr_t>(perm.data()) + perm.size());
        ASSERT_NE(WorldInfo_Base, nullptr);
    }
};

TEST_F(LevelChangeTest, InitOnceCarvesTwoRecordsEndToEnd) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(perm.data()) + 1;
    uintptr_t cursor = start;
    const uintptr_t end = reinterpret_cast<uintptr_t>(perm.data()) + perm.size();
    WorldInfo_InitOnce(&cursor, end);
    ASSERT_NE(WorldInfo_Base, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(WorldInfo_Base) % alignof(WorldInfo), 0u);
    // The cursor stops right behind the second record: arenas that don't fit take nothing from the
    // region.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(WorldInfo_Base + 2));
    EXPECT_EQ(WorldInfo_Loading, WorldInfo_Base);
    // A level index of -1 marks a record without a level, the same value WorldInfo_ClearLoaded
    // writes.
    EXPECT_EQ(WorldInfo_Base[1].levelIndex, -1);
    EXPECT_EQ(WorldInfo_Current, nullptr);
    // No room for the level arenas: none, and a warning.
    EXPECT_EQ(Levels_WorldArenas[0].end, 0u);
    EXPECT_EQ(Levels_WorldArenas[1].end, 0u);
    // One warning covers both missing arenas.
    EXPECT_EQ(g_levelChangeWarnings, 1);

    // No room: nothing carved, a warning.
    LevelChangeResetForTests();
    cursor = start;
    // The region has the size of one record, and the pair is carved whole or not at all, so the
    // cursor must come back unmoved.
    WorldInfo_InitOnce(&cursor, start + sizeof(WorldInfo));
    EXPECT_EQ(WorldInfo_Base, nullptr);
    EXPECT_EQ(cursor, start);
    // The count goes on from the 1 above, as LevelChangeResetForTests doesn't clear it.
    EXPECT_EQ(g_levelChangeWarnings, 2);
}

// With room, each record gets its level arena after the records, and a level
// change prepares the chosen record over it.
TEST_F(LevelChangeTest, InitOnceCarvesTheLevelArenas) {
    // Two arenas of 24 MiB make the 48 MiB; the last 64 bytes cover rounding up the records and
    // the first arena.
    std::vector<unsigned char> region(2 * sizeof(WorldInfo) + (48u << 20) + 64);
    const uintptr_t start = reinterpret_cast<uintptr_t>(region.data()) + 1;
    const uintptr_t end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    uintptr_t cursor = start;
    WorldInfo_InitOnce(&cursor, end);
    ASSERT_NE(WorldInfo_Base, nullptr);
    const LevelArenaRegion& first = Levels_WorldArenas[0];
    const LevelArenaRegion& second = Levels_WorldArenas[1];
    // Not an exact match, because rounding up to 16 bytes may leave a gap behind the records.
    EXPECT_GE(first.start, reinterpret_cast<uintptr_t>(WorldInfo_Base + 2));
    EXPECT_EQ(first.start % 16, 0u);
    EXPECT_EQ(first.end - first.start, 24u << 20);
    // 24 MiB is a multiple of 16, so the second arena needs no padding after the first.
    EXPECT_EQ(second.start, first.end);
    EXPECT_EQ(second.end - second.start, 24u << 20);
    EXPECT_EQ(cursor, second.end);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(g_levelChangeWarnings, 0);

    currentAreaIndex = 0;
    ASSERT_TRUE(Levels_PrepareWorld(WorldInfo_Base, 0));
    EXPECT_EQ(WorldInfo_Base->arenaCursor, first.start);
    EXPECT_EQ(WorldInfo_Base->arenaEnd, first.end);
}

// With no record in use, a missing current area, a single_buffer area or the titles level picks
// the first record. Otherwise the record being loaded is picked, unless it is also the current
// world, and then the other one is. A record in use overrides all of this.
TEST_F(LevelChangeTest, TheChosenRecord) {
    EXPECT_EQ(Levels_ChooseWorld(0), nullptr);  // before the records exist
    Init();
    WorldInfo* first = WorldInfo_Base;
    WorldInfo* second = WorldInfo_Base + 1;
    struct Case {
        int32_t area;
        int32_t level;
        WorldInfo* loading;
        WorldInfo* current;
        WorldInfo* chosen;
    };
    const Case cases[] = {
        {-1, 0, second, nullptr, first},  // no current area
        {1, 0, second, nullptr, first},   // single_buffer
        {0, 1, second, first, first},     // the titles level, even over the played world
        {0, 0, second, first, second},    // the record being loaded
        {0, 0, first, nullptr, first},
        {0, 0, second, second, first},  // it is the world being played: the other one
        {0, 2, first, first, second},
    };
    for (const Case& c : cases) {
        // The choice reads these three globals as well as its argument, so each case sets them
        // all.
        currentAreaIndex = c.area;
        WorldInfo_Loading = c.loading;
        WorldInfo_Current = c.current;
        EXPECT_EQ(Levels_ChooseWorld(c.level), c.chosen) << c.area << " " << c.level;
    }
    // A level being played (started, not released) is never loaded over,
    // also where the first record would be chosen.
    first->inUse = 1;
    WorldInfo_Current = first;
    WorldInfo_Loading = first;
    for (int32_t area : {-1, 1}) {
        currentAreaIndex = area;
        EXPECT_EQ(Levels_ChooseWorld(0), second) << area;
    }
    // In the table above the titles level got the first record even while that was the current
    // world, but inUse was still 0 there.
    EXPECT_EQ(Levels_ChooseWorld(1), second) << "the titles level";
    first->inUse = 0;
}

TEST_F(LevelChangeTest, APreparationThatFailsLoadsNothing) {
    Init();
    currentAreaIndex = 0;
    // Values other than -1, so the -1 expected below can only come from the failed call.
    Levels_Loading = 5;
    Levels_StreamingIndex = 0;
    // Level 0 exists, which leaves the missing arena as the reason for the failure.
    Levels_LastAsked = 0;
    EXPECT_EQ(Levels_LoadNextJob(), 0);  // no arena region
    EXPECT_EQ(Levels_Loading, -1);
    EXPECT_EQ(Levels_StreamingIndex, -1);
    EXPECT_EQ(WorldInfo_Base->loading, 0);
    // The call is counted even though it loaded nothing.
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);

    std::vector<unsigned char> arena(4096);
    // The first record now has an arena, so the next failure comes from the level index: 7 is
    // outside the three levels.
    Levels_WorldArenas[0] = {reinterpret_cast<uintptr_t>(arena.data()),
                             reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
    Levels_LastAsked = 7;  // no such level
    Levels_Loading = 5;
    Levels_StreamingIndex = 7;
    EXPECT_EQ(Levels_LoadNextJob(), 0);
    EXPECT_EQ(Levels_Loading, -1);
    EXPECT_EQ(Levels_StreamingIndex, -1);
    EXPECT_EQ(WorldInfo_Base->loading, 0);

    // A good one: names, records, the arena and the level's frames from 0.
    WorldInfo_Base->frameCounter = 57;
    EXPECT_TRUE(Levels_PrepareWorld(WorldInfo_Base, 2));
    EXPECT_EQ(WorldInfo_Base->frameCounter, 0);
    EXPECT_STREQ(WorldInfo_Base->levelDir, "levels\\Moor");
    // The path is the level's directory followed by its file name, without an extension; here both
    // names are "Moor".
    EXPECT_STREQ(WorldInfo_Base->levelPath, "levels\\Moor\\Moor");
    EXPECT_EQ(WorldInfo_Base->level, &levels[2]);
    EXPECT_EQ(WorldInfo_Base->area, &areas[0]);
    EXPECT_EQ(WorldInfo_Base->levelIndex, 2);
    EXPECT_EQ(WorldInfo_Base->arenaCursor, Levels_WorldArenas[0].start);
    EXPECT_EQ(WorldInfo_Base->arenaEnd, Levels_WorldArenas[0].end);
}

// A level loaded into a record whose last level was never released (an
// aborted load, a preload never entered) starts without that level's own
// messages; the shared ones and the other record's stay.
TEST_F(LevelChangeTest, APreparedRecordKeepsNoMessagesOfItsLastLevel) {
    MessageBoardScope board;
    Init();
    std::vector<unsigned char> arena(4096);
    Levels_WorldArenas[0] = {reinterpret_cast<uintptr_t>(arena.data()),
                             reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
    // Messages are told apart by name and key together, so "Gate" can exist once for each record,
    // while key 0 holds the shared ones.
    const uintptr_t mine = ZUBOMessage_KeyOf(WorldInfo_Base);
    const uintptr_t other = ZUBOMessage_KeyOf(WorldInfo_Base + 1);
    // This has to come before the messages are set, since preparing a record drops the messages
    // under its key.
    ASSERT_TRUE(Levels_PrepareWorld(WorldInfo_Base, 0));
    ZUBOMessageSys::SetValue(Game_MessageSys, "Gate", mine, 1.0f, nullptr);  // the first level's
    ZUBOMessageSys::SetValue(Game_MessageSys, "Gate", other, 2.0f, nullptr);
    ZUBOMessageSys::SetValue(Game_MessageSys, "Shared", 0, 3.0f, nullptr);
    // Prepared again with no release in between; of the three messages only the one under this
    // record's key goes, which leaves 2.
    ASSERT_TRUE(Levels_PrepareWorld(WorldInfo_Base, 2));
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "Gate", mine), nullptr);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Gate", other), nullptr);
    EXPECT_NE(ZUBOMessageSys::Find(Game_MessageSys, "Shared", 0), nullptr);
    EXPECT_EQ(Game_MessageSys->messages.count, 2);
}

TEST_F(LevelChangeTest, AbortFlagAndWorldReset) {
    EXPECT_FALSE(Levels_IsLoadAborted());
    Levels_SetAbort(1);
    EXPECT_TRUE(Levels_IsLoadAborted());
    Levels_SetAbort(0);
    EXPECT_FALSE(Levels_IsLoadAborted());
    WorldInfo world;
    world.loaded = 1;
    world.levelIndex = 4;
    // Just a marker, not an address: a record outside the pair has no arena start to go back to,
    // so its cursor must stay as it is.
    world.arenaCursor = 1234;
    WorldInfo_ClearLoaded(&world);  // not one of the two records: no arena
    EXPECT_EQ(world.loaded, 0);
    EXPECT_EQ(world.levelIndex, -1);
    EXPECT_EQ(world.arenaCursor, 1234u);
    WorldInfo_ClearLoaded(nullptr);

    // A record's level arena is given back.
    Init();
    std::vector<unsigned char> arena(256);
    Levels_WorldArenas[1] = {reinterpret_cast<uintptr_t>(arena.data()),
                             reinterpret_cast<uintptr_t>(arena.data()) + arena.size()};
    WorldInfo* second = WorldInfo_Base + 1;
    second->SetLoaded(1);
    second->levelIndex = 2;
    // 200 of the 256 bytes count as used; clearing gives them back by moving the cursor to the
    // arena's start.
    second->arenaCursor = Levels_WorldArenas[1].start + 200;
    WorldInfo_ClearLoaded(second);
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(second->levelIndex, -1);
    EXPECT_EQ(second->arenaCursor, Levels_WorldArenas[1].start);
}

TEST_F(LevelChangeTest, TheLevelTextFitsTheBufferOrIsRefused) {
    mk("levels");
    mk("levels/Fort");
    WorldInfo world;
    // The reader adds ".txt" to this path, and the backslashes must lead to the file written below
    // with forward slashes.
    std::strcpy(world.levelPath, "levels\\Fort\\Fort");
    std::vector<char> buffer(kLevelTextBufferSize);
    struct Case {
        int32_t size;  // -1: no file
        int32_t length;
        int32_t warnings;
    };
    // A missing file and an empty one both give length 0 without a warning. A text of exactly the
    // buffer's size is accepted and leaves no room for a closing zero, so its end is known only
    // from the length. One byte more and the text is refused whole, not cut short.
    const Case cases[] = {{-1, 0, 0},
                          {0, 0, 0},
                          {12, 12, 0},
                          {kLevelTextBufferSize, kLevelTextBufferSize, 0},
                          {kLevelTextBufferSize + 1, 0, 1}};
    for (const Case& c : cases) {
        g_levelChangeWarnings = 0;
        // The file of the case before must go, or a case of size -1 would find it; on the first
        // pass there is none and the failed removal doesn't matter.
        std::remove((root + "levels/Fort/Fort.txt").c_str());
        if (c.size >= 0)
            put("levels/Fort/Fort.txt", std::string(size_t(c.size), 'x'));
        // A stale length, to show that the reader also writes 0 when it has no text to give.
        world.levelTextLength = 99;
        EXPECT_EQ(Level_ReadConfigText(&world, buffer.data()), c.length) << c.size;
        EXPECT_EQ(world.levelTextLength, c.length);
        EXPECT_EQ(g_levelChangeWarnings, c.warnings);
    }
    EXPECT_EQ(Level_ReadConfigText(&world, nullptr), 0);
    EXPECT_EQ(world.levelTextLength, 0);
}

}  // namespace
