// The area change: the area classification, whether a level must load and
// the game state the change answers (at once and through the background
// runner), the area character list, the area's release, and the customiser
// characters' block, stop request and release.
#include "game/flow/AreaLoad.h"
#include "game/levels/LevelBorrow.h"

#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/framework/ZuboGameThing.h"
#include "game/gameplay/SwapRecords.h"
#include "game/hud/HudSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test starts from four blank areas, with area 0 both current and next, level 3 selected, no
// level loaded last and no current world. Background loading is off, so Game_StartAreaLoad does
// its work on the calling thread unless a test turns it on. A test then changes just the inputs it
// is about.
class AreaLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come first, so that they cannot wipe the values the rest of the set-up puts
        // in place.
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        Game_BackgroundLoading = 0;
        for (int32_t i = 0; i < 4; ++i) {
            areas[i] = AreaData{};
            areas[i].index = i;
            // -1 says that the area has no boss. The zero left by AreaData{} would not do, because
            // 0 is a usable character type.
            areas[i].bossCharacter = -1;
            std::snprintf(areas[i].dir, sizeof areas[i].dir, "area%d", int(i));
            std::snprintf(areas[i].file, sizeof areas[i].file, "area%d", int(i));
        }
        // The list points at the fixture's own array, so a test can edit `areas` at any time and
        // the next call sees the change.
        Areas_List = areas;
        Areas_Count = 4;
        currentAreaIndex = 0;
        nextAreaIndex = 0;
        // The selected level differs from the last loaded one below, so a level is still wanted
        // when a test starts. The tests recognise the request by this 3 in Levels_LastAsked.
        g_gameFlow.selectedLevel = 3;
        Levels_Current = -1;
        WorldInfo_Current = nullptr;
    }
    void TearDown() override {
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        LevelTextResetForTests();
        PlayerSlotsResetForTests();
    }

    AreaData areas[4];
};

TEST_F(AreaLoadTest, TheAreaIsClassified) {
    // Each row gives the area flags and the values wanted after the call. The rows with several
    // flags show how they combine: a flying or floating area is a vehicle area but not a driving
    // one, hero and villain together count as hero, and a bonus vehicle area clears
    // vehicleNotBonus.
    struct Case {
        uint32_t flags;
        int32_t vehicle, driving, flying, floating, hero, villain, bonus, superBonus,
            vehicleNotBonus;
        float range;
    };
    constexpr uint32_t kVehicle = kAreaFlagVehicle;
    const Case cases[] = {
        {kVehicle, 1, 1, 0, 0, 0, 0, 0, 0, 1, 50.0f},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5.0f},  // leaving a vehicle area restores 5
        {kVehicle | kAreaFlagFlyingVehicle, 1, 0, 1, 0, 0, 0, 0, 0, 1, 50.0f},
        {kVehicle | kAreaFlagFloatingVehicle, 1, 0, 0, 1, 0, 0, 0, 0, 1, 50.0f},
        {kAreaFlagHero | kAreaFlagVillain, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5.0f},
        {kAreaFlagVillain, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5.0f},
        {kVehicle | kAreaFlagBonus, 1, 1, 0, 0, 0, 0, 1, 0, 0, 50.0f},
        {kAreaFlagBonus | kAreaFlagSuperBonus, 0, 0, 0, 0, 0, 0, 1, 1, 0, 5.0f},
    };
    // The rows run one after another with no reset between them, so each also shows that the
    // values of the row before are withdrawn. The second row depends on this: the range goes from
    // 50 back to 5.
    for (const Case& c : cases) {
        areas[0].flags = c.flags;
        Game_StartAreaLoad();
        const int32_t got[] = {Area_IsVehicle,  Area_IsDriving,    Area_IsFlying,
                               Area_IsFloating, Area_IsHero,       Area_IsVillain,
                               Area_IsBonus,    Area_IsSuperBonus, Area_IsVehicleNotBonus};
        const int32_t want[] = {c.vehicle, c.driving, c.flying,     c.floating,       c.hero,
                                c.villain, c.bonus,   c.superBonus, c.vehicleNotBonus};
        // Comparing the nine values as whole vectors prints the full row on a failure. The 9 must
        // follow the length of both arrays when a value is added.
        EXPECT_EQ(std::vector<int32_t>(got, got + 9), std::vector<int32_t>(want, want + 9))
            << std::hex << c.flags;
        EXPECT_EQ(Area_InteractionRange, c.range) << std::hex << c.flags;
        EXPECT_EQ(Cheats_VehicleArea, c.vehicle) << std::hex << c.flags;
    }
}

// The builder flag alone is not enough: entering through the hub or a play mode other than 0
// switches the builder area off again.
TEST_F(AreaLoadTest, BuilderAreaOnlyInPlainPlayWithoutHubEntry) {
    areas[0].flags = kAreaFlagBuilder;
    Game_StartAreaLoad();
    EXPECT_EQ(Game_BuilderArea, 1);
    Game_HubAreaEntry = 1;
    Game_StartAreaLoad();
    EXPECT_EQ(Game_BuilderArea, 0);
    // The hub entry is put back before the play mode changes, so the last 0 can come from the play
    // mode alone.
    Game_HubAreaEntry = 0;
    playMode = 1;
    Game_StartAreaLoad();
    EXPECT_EQ(Game_BuilderArea, 0);
}

// The answer is 0 when the selected level is already there, 1 when there is no area or the area
// has a single buffer, and 2 in the other cases. The order of the checks matters: the first two
// rows have level 3 as the last loaded and still answer 1.
TEST_F(AreaLoadTest, WhetherALevelMustLoad) {
    WorldInfo world{};
    world.loaded = 1;
    // This equals the selected level, so the world counts as playing it. The fourth and fifth rows
    // differ in the loaded area alone, and that turns the answer from 0 to 2.
    world.levelIndex = 3;
    areas[1].flags = kAreaFlagSingleBuffer;
    struct Case {
        int32_t area, loadedArea, lastLoaded;
        WorldInfo* current;
        int32_t kind;
    };
    const Case cases[] = {
        {-1, -1, 3, nullptr, 1},  // no area: the query fails
        {1, 1, 3, nullptr, 1},    // single buffer
        {0, -1, 3, nullptr, 0},   // the selected level was the last loaded
        {0, 0, 5, &world, 0},     // the loaded area's world plays it
        {0, 2, 5, &world, 2},     // another area's world
        {0, 0, 5, nullptr, 2},
    };
    for (const Case& c : cases) {
        Area_LoadedIndex = c.loadedArea;
        Levels_Current = c.lastLoaded;
        WorldInfo_Current = c.current;
        EXPECT_EQ(Area_LevelLoadKind(c.area), c.kind) << c.area << " " << c.loadedArea;
    }
}

// When the current area is the loaded one, the area part of the load is passed over and just the
// level change is asked for, once and for level 3. The data still ends up ready.
TEST_F(AreaLoadTest, TheLoadedAreaReloadsNothingAndOnlyLoadsTheLevel) {
    Area_LoadedIndex = 0;
    Areas_CharSetAnswer = nullptr;
    // A marker: had the area's top level been read, this saved type would show up as the first
    // player character, as it does in the next test. The -1 below proves that it was not.
    SavedTypes[0] = 7;
    EXPECT_EQ(Game_StartAreaLoad(), GS_LOADLEVEL);
    // The loaded area's top level is not read again.
    EXPECT_EQ(LevelText_Loads.playerCharacters[0], -1);
    EXPECT_EQ(ZuboSetCollection_Area, nullptr);
    EXPECT_EQ(QoSeamCalls("IconScenes_Load"), 0);
    EXPECT_EQ(Area_LoadingStage.load(), 3);
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);
    EXPECT_EQ(Levels_LastAsked, 3);
    // Without world records the level change itself loads nothing.
    EXPECT_EQ(Levels_Loading, -1);
    EXPECT_TRUE(Area_IsDataReady());
    EXPECT_EQ(Area_LoadLevelAfter, 0);
}

// A change of area on the calling thread: when the call returns, the area's scenes have been
// loaded, the loaded index has moved and the level job has run, so nothing needs to be waited for.
TEST_F(AreaLoadTest, ANewAreaLoadsAtOnceWithoutBackgroundLoading) {
    Area_LoadedIndex = 2;
    areas[0].flags = uint32_t(kAreaFlagHub) | kAreaFlagBonus;
    Fade_Select(2);
    // The area has no text: the party saved from the last level plays.
    SavedTypes[0] = 7;
    SavedTypes[1] = 9;
    EXPECT_EQ(Game_StartAreaLoad(), GS_LOADLEVEL);
    EXPECT_EQ(LevelText_Loads.playerCharacters[0], 7);
    EXPECT_EQ(LevelText_Loads.playerCharacters[1], 9);
    EXPECT_EQ(LevelText_Loads.playerCharacters[2], -1);
    EXPECT_EQ(ZuboSetCollection_Area, nullptr) << "the area lists no set";
    EXPECT_EQ(QoSeamCalls("IconScenes_Load"), 1);
    EXPECT_EQ(QoSeamCalls("CharScenes_AreaLoad"), 1);
    EXPECT_EQ(Area_LoadedIndex, 0);
    EXPECT_EQ(Area_LoadLevelAfter, 1);
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);
    // 0 tells that the level job ran on the calling thread. The runner tests expect 1 here.
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 0);
    EXPECT_EQ(QoSeamCalls("Levels_PreChange"), 1);
    EXPECT_EQ(Fade_GetLevel(), 1.0f);
    EXPECT_TRUE(Area_IsDataReady());
    // The streaming-off switch keeps it at once with background loading on.
    Game_BackgroundLoading = 1;
    Game_StreamingOff = 1;
    // The first call left area 0 loaded. Without this the second call would find its area in place
    // and would not go through the area load again.
    Area_LoadedIndex = 2;
    EXPECT_EQ(Game_StartAreaLoad(), GS_LOADLEVEL);
    // The counter runs on over both calls, so 2 means one level job for each.
    EXPECT_EQ(Levels_LoadNextJobCalls, 2);
}

// Entering a level that lies outside every area reads the level's own
// text: its player, doubled for the second player, leads the load lists.
TEST_F(AreaLoadTest, ALevelOutsideEveryAreaReadsItsOwnText) {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/qo-areaload-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The closing slash belongs to the root, because relative paths are joined straight onto it.
    const std::string root = std::string(folder) + "/";
    ASSERT_EQ(std::system(("mkdir -p '" + root + "levels/yard'").c_str()), 0);
    std::FILE* text = std::fopen((root + "levels/yard/Yard.txt").c_str(), "w");
    ASSERT_NE(text, nullptr);
    std::fputs("character Ava player\ncharacter Bo resident\n", text);
    std::fclose(text);
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s", root.c_str());
    // The position in this array is the type number the load lists are checked for: Ava is 0 and
    // Bo is 1.
    CharTypeInfo types[2] = {};
    types[0].fileName = "Ava";
    types[1].fileName = "Bo";
    CharList_Set(types, 2);
    // Four entries are needed because the fixture selects level 3. That one alone gets a folder
    // and a file name.
    LevelData levels[4] = {};
    for (LevelData& l : levels)
        Levels_SetDefaults(&l, 0);
    std::snprintf(levels[3].dir, sizeof levels[3].dir, "yard");
    std::snprintf(levels[3].file, sizeof levels[3].file, "Yard");
    Levels_List = levels;
    Levels_Count = 4;
    // No area is current, which sends the load to the level's own text.
    currentAreaIndex = -1;
    // If the saved party were used, the first player would come out as 1. The level's text gives
    // Ava, type 0, and the single player line fills two places.
    SavedTypes[0] = 1;  // the party's type, not the level's

    Game_StartAreaLoad();
    EXPECT_EQ(LevelText_Loads.playerCount, 2);
    EXPECT_EQ(LevelText_Loads.playerCharacters[0], 0);
    EXPECT_EQ(LevelText_Loads.playerCharacters[1], 0);
    EXPECT_EQ(LevelText_Loads.playerCharacters[2], -1);
    EXPECT_EQ(LevelText_Loads.residentCount, 1);

    // The level list points at an array of this function, so it is emptied before the function
    // returns.
    Levels_List = nullptr;
    Levels_Count = 0;
    CharListsResetForTests();
    QoFileResetForTests();
    std::system(("rm -rf '" + root + "'").c_str());
}

// With background loading on, the call answers at once with the state to show meanwhile, and the
// work happens in jobs on the runner. Another area answers the world map, and another level in the
// same area answers load-wait.
TEST_F(AreaLoadTest, BackgroundLoadsGoThroughTheRunner) {
    // The runner must be up before an area load is started, since the jobs go into its queue. A
    // negative result is a failure.
    ASSERT_GE(bgProcInit(), 0);
    Game_BackgroundLoading = 1;
    PlayerCharacters[0] = nullptr;

    // Another area: the world map shows while the area and the level load.
    areas[0].bossCharacter = 12;
    Area_LoadedIndex = 2;
    EXPECT_EQ(Game_StartAreaLoad(), GS_WORLDMAP);
    // The load screen's values are read before the wait for the queue, so they have to be set by
    // the time the call returns.
    EXPECT_EQ(Game_AreaLoadScreen, 1);
    EXPECT_EQ(Area_LoadScreenCharacter, 12);
    // What the jobs write may be read only after this wait. Without it the checks below would race
    // with the runner.
    QoJobQueueSync(bgProcQueue());
    EXPECT_TRUE(Area_IsDataReady());
    EXPECT_EQ(Area_LoadedIndex, 0);
    EXPECT_EQ(QoSeamCalls("WorldMap_StopIfShowing"), 1);
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 1);

    // The loaded area with another level: load-wait, area then level jobs.
    QoSeamsResetForTests();
    // The last loaded level is now 5 while 3 is selected and there is no current world, so a level
    // must load although area 0 is in place.
    Levels_Current = 5;
    EXPECT_EQ(Game_StartAreaLoad(), GS_LOADWAIT);
    QoJobQueueSync(bgProcQueue());
    EXPECT_TRUE(Area_IsDataReady());
    EXPECT_EQ(QoSeamCalls("WorldMap_StopIfShowing"), 0);
    EXPECT_EQ(Levels_LoadNextJobCalls, 2);
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 1);
    EXPECT_EQ(Levels_LastAsked, 3);
    // The runner is stopped before the fixture resets the state that its jobs work on.
    EXPECT_TRUE(bgProcStop(2000));
}

// A runner job that holds the runner until released (or until a load is
// told to abort, as a load would).
std::atomic<int32_t> g_holdRunner{0};
void HoldRunner(void*, uintptr_t, uintptr_t) {
    // The count is a limit: with sleeps of at least 1 ms it gives up after some 20 seconds or
    // more, so a failed test ends instead of hanging on the runner.
    for (int32_t i = 0; i < 20000 && g_holdRunner.load() && !Levels_IsLoadAborted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// With no job slot free the level change must still wait its turn behind the area. Loading it at
// once on the calling thread would break the order of area first, then level.
TEST_F(AreaLoadTest, TheLevelChangeGoesThroughTheRunnerWithEveryJobSlotTaken) {
    ASSERT_GE(bgProcInit(), 0);
    Game_BackgroundLoading = 1;
    PlayerCharacters[0] = nullptr;
    // Set before the first job starts, or that job would return straight away and free its slot.
    g_holdRunner = 1;
    int32_t started = 0;
    // Fills the slots until a start is refused. The checks after it prove that at least one job is
    // held and that the loop ended by a refusal, not by its own bound of 64.
    while (started < 64 && QoJobStart(HoldRunner, nullptr, 0, 0))
        ++started;
    ASSERT_GT(started, 0);
    ASSERT_LT(started, 64);
    // The loaded area with another level: the level loads after the area,
    // on the runner, never at once on this thread.
    Area_LoadedIndex = 0;
    Levels_Current = 5;
    EXPECT_EQ(Game_StartAreaLoad(), GS_LOADWAIT);
    // Nothing may have loaded yet: the runner is still held, so a count above 0 would mean a load
    // on this thread.
    EXPECT_EQ(Levels_LoadNextJobCalls, 0);
    g_holdRunner = 0;
    QoJobQueueSync(bgProcQueue());
    EXPECT_TRUE(Area_IsDataReady());
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 1);
    EXPECT_TRUE(bgProcStop(2000));
}

// The add answers 1 for a new type and 0 when it leaves the list alone: for -1, for a type already
// there and for a full list.
TEST_F(AreaLoadTest, TheCharacterListAddsEachTypeOnceUpTo80) {
    EXPECT_EQ(AreaCharList_Add(-1, 0), 0);
    // Kind 4 marks a player's type, so it is also noted in Area_PlayerTypes.
    EXPECT_EQ(AreaCharList_Add(7, 4), 1);
    EXPECT_EQ(AreaCharList_Add(7, 0), 0);
    EXPECT_EQ(Area_PlayerTypes[0], 7);
    // 100 to 178 are 79 types, which with type 7 fill the list to exactly 80.
    for (int32_t t = 100; t < 179; ++t)
        EXPECT_EQ(AreaCharList_Add(t, 0), 1);
    EXPECT_EQ(AreaCharList_Count, 80);
    EXPECT_EQ(AreaCharList_Add(500, 0), 0);
    EXPECT_EQ(AreaCharList_Count, 80);
    // The end mark sits behind the last entry, so the array needs room for 81.
    EXPECT_EQ(AreaCharList[80].type, -1);
}

TEST_F(AreaLoadTest, TheCharacterListIsBuiltAndOrdered) {
    // The set mixes the kinds out of order, and its type 5 is also player 1's. Type 25 has kind 3
    // and does not reach the list.
    const AreaCharEntry set[] = {{20, 1, 0},
                                 {21, 1, kAreaCharAdventure},
                                 {22, 1, 0x10},
                                 {23, 1, kAreaCharStory},
                                 {24, 1, kAreaCharExtra},
                                 {25, 1, 3},
                                 {5, 1, 0},
                                 {-1, 0, 0}};
    Areas_CharSetAnswer = set;
    Player2_Active = 1;
    AreaCharList_Build(5, 6, 0);
    std::vector<int32_t> types, kinds;
    for (int32_t i = 0; AreaCharList[i].type != -1; ++i) {
        types.push_back(AreaCharList[i].type);
        kinds.push_back(AreaCharList[i].kind);
    }
    // The kinds come in the order 0x10, players, story, extra, 0, adventure, whatever their order
    // in the set. Type 5 appears once, with the player kind, because the player's entry is kept
    // over the set's.
    EXPECT_EQ(types, (std::vector<int32_t>{22, 5, 6, 23, 24, 20, 21}));
    EXPECT_EQ(kinds, (std::vector<int32_t>{0x10, 4, 4, 2, 8, 0, 1}));
    EXPECT_EQ(Area_PlayerTypes[0], 5);
    EXPECT_EQ(Area_PlayerTypes[1], 6);

    // Player 1 given as -1: both players add what they control.
    GameObject second{};
    // Player 2 controls type 9, so the 6 passed in is ignored. Type 9 follows type 22 in the list
    // and takes the first place in Area_PlayerTypes.
    second.typeIndex = 9;
    PlayerCharacters[1] = &second;
    AreaCharList_Build(-1, 6, 0);
    EXPECT_EQ(AreaCharList[1].type, 9);
    EXPECT_EQ(AreaCharList[1].kind, kAreaCharPlayer);
    EXPECT_EQ(Area_PlayerTypes[0], 9);
    for (int32_t i = 0; i < AreaCharList_Count; ++i)
        EXPECT_NE(AreaCharList[i].type, 6);
    PlayerCharacters[1] = nullptr;
}

// Every release lets go of the character records' resources. The icon sets, scenes, arena, list
// and swaps go only if the next area differs from the loaded one.
TEST_F(AreaLoadTest, ReleaseDropsTheAreaOnlyWhenItChanges) {
    std::vector<unsigned char> arena(256);
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena.data());
    Area_SetArena(start, start + arena.size());
    // Makes area 1 look loaded: 64 bytes of the arena in use, one character in the list and the
    // data ready.
    auto loaded = [&] {
        Area_Arena.cursor = start + 64;
        Area_LoadedIndex = 1;
        AreaCharList_Add(4, 0);
        Area_DataReady.store(1);
    };
    loaded();
    SwapRecordsResetForTests();
    ASSERT_NE(SwapRecords.Take(), nullptr);  // a player's running type swap
    nextAreaIndex = 1;                       // staying in the area
    Area_Release();
    EXPECT_EQ(QoSeamCalls("CharRecords_ReleaseResources"), 1);
    EXPECT_EQ(QoSeamCalls("IconSets_Free"), 0);
    EXPECT_EQ(Area_LoadedIndex, 1);
    EXPECT_EQ(Area_Arena.cursor, start + 64);
    EXPECT_EQ(SwapRecords.InUse(), 1);

    nextAreaIndex = 2;
    Area_Release();
    EXPECT_EQ(SwapRecords.InUse(), 0) << "the swaps end with the area";
    EXPECT_EQ(QoSeamCalls("IconSets_Free"), 1);
    EXPECT_EQ(QoSeamCalls("CharScenes_AreaFree"), 1);
    EXPECT_EQ(ZuboSetCollection_Area, nullptr);
    EXPECT_EQ(Area_LoadedIndex, -1);
    EXPECT_EQ(Area_Arena.cursor, start);
    EXPECT_EQ(AreaCharList_Count, 0);
    EXPECT_EQ(AreaCharList[0].type, -1);
    EXPECT_FALSE(Area_IsDataReady());
    EXPECT_EQ(Area_Scene, nullptr);
}

// ---- The customiser characters ------------------------------------------------

struct CustomiserTest : AreaLoadTest {
    static constexpr int32_t kTypes = 3;

    void SetUp() override {
        AreaLoadTest::SetUp();
        for (int32_t i = 0; i < kTypes; ++i) {
            // Each definition has its own allocation, so the pointers kept in `types` stay good
            // while the vector grows.
            defs.push_back(std::make_unique<CharModelFixtureDef>());
            types[i].typeId = int16_t(i);
            types[i].definition = &defs.back()->def;
            slots[i] = -1;
        }
        table.typeCount = kTypes;
        table.modelCapacity = 8;
        table.animIdCount = kCharAnimIdCount;
        table.models = models;
        table.slotOfType = slots;
        table.types = types;
        world.charModels = &table;
        // "Tavi_Customisable_01" to "03" are types 0 to 2.
        static const char* const kNames[] = {"Tavi_Customisable_01", "Tavi_Customisable_02",
                                             "Tavi_Customisable_03"};
        static_assert(std::size(kNames) >= kTypes);
        for (int32_t i = 0; i < kTypes; ++i)
            types[i].fileName = kNames[i];
        CharList_Set(types, kTypes);
        g_fixtures = &defs;
        // The observer captures nothing and reaches the fixture through the static members. It
        // raises the stop request from inside the first load, so a test can tell that this
        // character is finished and the next is not begun.
        CharModelsSetLoadObserverForTests([](CharDef* def, CharAnimSet*) {
            for (auto& f : *g_fixtures)
                if (&f->def == def)
                    f->Attach();
            if (g_stopAfterFirst)
                Customiser_StopRequest.store(1);
        });
    }
    // The models and lists refer to members of this fixture and are dropped while those still
    // exist. The stop switch is static and would otherwise carry over into the next test.
    void TearDown() override {
        CharModelsResetForTests();
        CharListsResetForTests();
        g_stopAfterFirst = false;
        AreaLoadTest::TearDown();
    }

    // A world arena of `size` bytes from one byte past a 16-byte boundary.
    void Arena(size_t size) {
        // The 32 spare bytes cover up to 15 for rounding up and the one byte of offset, so the
        // arena's end stays inside the vector.
        memory.assign(size + 32, 0);
        const uintptr_t base = (reinterpret_cast<uintptr_t>(memory.data()) + 15) & ~uintptr_t(15);
        world.arenaCursor = base + 1;
        world.arenaEnd = base + 1 + size;
    }

    static inline std::vector<std::unique_ptr<CharModelFixtureDef>>* g_fixtures = nullptr;
    static inline bool g_stopAfterFirst = false;
    std::vector<std::unique_ptr<CharModelFixtureDef>> defs;
    CharTypeInfo types[kTypes] = {};
    CharModelTable table = {};
    CharModel models[8] = {};
    int16_t slots[kTypes];
    WorldInfo world{};
    std::vector<unsigned char> memory;
};

TEST_F(CustomiserTest, TheBlockIsReservedOnlyWhenItFits) {
    // One byte too few: aligning takes 15 and the block needs all of its size after that. The
    // reserve then leaves both the block and the arena's cursor alone.
    Arena(kCustomiserBlockSize + 14);  // 15 bytes go to the alignment
    const uintptr_t cursor = world.arenaCursor;
    CustomiserCharacters_ReserveBlock(&world);
    EXPECT_EQ(Customiser_Block.start, 0u);
    EXPECT_EQ(Customiser_Block.world, nullptr);
    EXPECT_EQ(world.arenaCursor, cursor);

    Arena(kCustomiserBlockSize + 15);
    CustomiserCharacters_ReserveBlock(&world);
    EXPECT_EQ(Customiser_Block.start, world.arenaCursor - kCustomiserBlockSize);
    EXPECT_EQ(Customiser_Block.start % 16, 0u);
    EXPECT_EQ(Customiser_Block.end, world.arenaEnd);
    EXPECT_EQ(Customiser_Block.world, &world);

    // Loading without a block loads nothing.
    Customiser_Block = {};
    CustomiserCharacters_LoadCharacterModels(&world, &Customiser_StopRequest);
    EXPECT_EQ(table.modelCount, 0);
}

// The load borrows kCustomiserTempSize bytes from the top of the block and puts the end back
// afterwards, so the block has its full size again. The first and last of those bytes must read 0.
TEST_F(CustomiserTest, TheLoadHonoursTheStopRequestAndGivesTheTemporaryMemoryBack) {
    Arena(kCustomiserBlockSize + 16);
    CustomiserCharacters_ReserveBlock(&world);
    CustomiserCharacters_LoadCharacterModels(&world, &Customiser_StopRequest);
    EXPECT_EQ(table.modelCount, 3);
    EXPECT_EQ(table.endMark, 3);
    EXPECT_EQ(Customiser_Block.end - Customiser_Block.start, kCustomiserBlockSize);
    const auto* top =
        reinterpret_cast<const unsigned char*>(Customiser_Block.end - kCustomiserTempSize);
    EXPECT_EQ(top[0], 0);
    EXPECT_EQ(top[kCustomiserTempSize - 1], 0);

    // A second load first releases the first; the stop request ends it after
    // the character being loaded.
    Customiser_StopRequest.store(0);
    g_stopAfterFirst = true;
    CustomiserCharacters_LoadCharacterModels(&world, &Customiser_StopRequest);
    // One model and not four: the three of the first load were released before the second began.
    EXPECT_EQ(table.modelCount, 1);
    EXPECT_EQ(CharModels_Get(&table, 0)->typeId, 0);
}

TEST_F(CustomiserTest, TheUnloadStepStopsARunningLoadAndReleasesAfterFourFrames) {
    Arena(kCustomiserBlockSize + 16);
    CustomiserCharacters_ReserveBlock(&world);
    CustomiserCharacters_LoadCharacterModels(&world, &Customiser_StopRequest);
    ASSERT_EQ(table.modelCount, 3);

    // The step goes by the running and completed flags, not by the models: it answers true here
    // although three models are loaded, because the load was called directly and set neither flag.
    EXPECT_TRUE(CustomiserCharacters_UnloadStep());  // nothing running
    Customiser_Running.store(1);
    EXPECT_FALSE(CustomiserCharacters_UnloadStep());
    EXPECT_EQ(Customiser_StopRequest.load(), 1);

    Customiser_Running.store(0);
    Customiser_Completed.store(1);
    // A completed load is kept for five calls that answer false. The sixth releases the models,
    // clears the flag and empties the block, which stays reserved.
    for (int32_t frame = 0; frame < 5; ++frame) {
        EXPECT_FALSE(CustomiserCharacters_UnloadStep()) << frame;
        EXPECT_EQ(table.modelCount, 3) << frame;
    }
    EXPECT_TRUE(CustomiserCharacters_UnloadStep());
    EXPECT_EQ(table.modelCount, 0);
    EXPECT_EQ(Customiser_Completed.load(), 0);
    EXPECT_EQ(Customiser_Block.cursor, Customiser_Block.start);
}

TEST_F(CustomiserTest, TheBackgroundLoadRunsForTheCurrentWorld) {
    ASSERT_GE(bgProcInit(), 0);
    Arena(kCustomiserBlockSize + 16);
    CustomiserCharacters_ReserveBlock(&world);
    WorldInfo_Current = &world;
    Customiser_StopRequest.store(1);  // cleared by the start
    CustomiserCharacters_StartLoad();
    QoJobQueueSync(bgProcQueue());
    EXPECT_EQ(Customiser_Running.load(), 0);
    EXPECT_EQ(Customiser_Completed.load(), 1);
    // All three models show that the start cleared the old stop request. Left at 1, it would have
    // ended the load early.
    EXPECT_EQ(table.modelCount, 3);
    EXPECT_TRUE(bgProcStop(2000));
}

}  // namespace
