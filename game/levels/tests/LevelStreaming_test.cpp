// Level streaming: when a background load starts and when it is told to
// abort, the prediction's order, the split line's side, the loader job's
// record choice and failure, frames running while a load waits, and the
// debug texts. The job runs on the real background thread with a stand-in
// load that polls the abort flag between its steps.
#include "game/levels/LevelStreaming.h"

#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qorenderlock.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneListSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/doors/DoorsTestKit.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The stand-in load: three steps, the abort flag tested after each; before
// the second it waits while the gate is shut (with g_abortOpensGate, the
// abort flag opens it). It counts its runs and its aborted runs and
// notes the level list's loading word as it starts.
std::atomic<int32_t> g_gateOpen{1};
std::atomic<int32_t> g_abortOpensGate{0};
std::atomic<int32_t> g_waiting{0};
std::atomic<int32_t> g_loads{0};
std::atomic<int32_t> g_aborted{0};
std::atomic<int32_t> g_loadingSeen{-2};

void WaitFor(const std::function<bool()>& done) {
    for (int32_t i = 0; i < 20000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void FakeLoad(WorldInfo* world) {
    g_loads.fetch_add(1);
    g_loadingSeen = Levels_Loading;
    for (int32_t step = 0; step < 3; ++step) {
        if (step == 1) {
            g_waiting = 1;
            WaitFor([] {
                if (g_abortOpensGate.load() != 0 && Levels_IsLoadAborted())
                    g_gateOpen = 1;
                return g_gateOpen.load() != 0;
            });
            g_waiting = 0;
        }
        if (Levels_IsLoadAborted()) {
            g_aborted.fetch_add(1);
            WorldInfo_ClearLoaded(world);
            return;
        }
    }
    world->SetLoaded(1);
}

// Level indices: 0, 1, 2 in area 0; 3 in area 1; 4 an intro and 5 an outro
// of area 0.
constexpr int32_t kOtherArea = 3;
constexpr int32_t kIntro = 4;
constexpr int32_t kOutro = 5;

struct LevelStreamingTest : ::testing::Test {
    std::vector<unsigned char> perm = std::vector<unsigned char>(2 * sizeof(WorldInfo) + 64);
    std::vector<unsigned char> arenas[2] = {std::vector<unsigned char>(4096),
                                            std::vector<unsigned char>(4096)};
    LevelData levels[6] = {};
    AreaData areas[2] = {};
    GameObject player = {};
    WorldInfo* world = nullptr;
    bool runner = false;
    DoorsTestKit doorKit;
    // A door 100 m east of the player leading to level 2.
    void NorthDoor() {
        doorKit.Install(world);
        doorKit.Add("north", {100.0f, 0.0f, 0.0f}, 2);
    }

    void SetUp() override {
        LevelSeamsResetForTests();
        LevelChangeResetForTests();
        LevelProgressResetForTests();
        LevelTextResetForTests();
        GameFlagsResetForTests();
        PlayerSlotsResetForTests();
        CutsceneListResetForTests();
        doorKit.Clear(world);
        ApiTextResetForTests();
        LevelStreamingSetLoaderForTests(FakeLoad);
        g_gateOpen = 1;
        g_abortOpensGate = 0;
        g_waiting = 0;
        g_loads = 0;
        g_aborted = 0;
        g_loadingSeen = -2;
        const char* names[6] = {"Fort", "Moor", "Keep", "Dale", "FortIntro", "FortOutro"};
        for (int32_t i = 0; i < 6; ++i) {
            Levels_SetDefaults(&levels[i], i);
            std::strcpy(levels[i].dir, names[i]);
            std::strcpy(levels[i].file, names[i]);
            levels[i].index = i;
            levels[i].areaIndex = i == kOtherArea ? 1 : 0;
        }
        LevelData_SetFlag(&levels[kIntro], kLevelBitIntro, true);
        LevelData_SetFlag(&levels[kOutro], kLevelBitOutro, true);
        const int16_t area0[] = {0, 1, 2, kIntro, kOutro};
        for (int32_t i = 0; i < 5; ++i)
            areas[0].levels[i] = area0[i];
        areas[0].levelCount = 5;
        areas[1].index = 1;
        areas[1].levels[0] = kOtherArea;
        areas[1].levelCount = 1;
        Levels_List = levels;
        Levels_Count = 6;
        Areas_List = areas;
        Areas_Count = 2;

        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        WorldInfo_InitOnce(&cursor, cursor + perm.size());
        ASSERT_NE(WorldInfo_Base, nullptr);
        for (int32_t i = 0; i < 2; ++i)
            Levels_WorldArenas[i] = {
                reinterpret_cast<uintptr_t>(arenas[i].data()),
                reinterpret_cast<uintptr_t>(arenas[i].data()) + arenas[i].size()};
        world = WorldInfo_Base;
        ASSERT_TRUE(Levels_PrepareWorld(world, 0));
        world->SetLoaded(1);
        world->frameCounter = 10;
        WorldInfo_Current = world;
        currentAreaIndex = 0;
        Levels_Current = 0;

        player.charFlags = kCharFlagPlayerControlled;
        PlayerCharacters[0] = &player;
        PlayerList.count = 1;
        // The background thread runs for the whole suite (started by the
        // first test, the same thread after).
        runner = bgProcInit() >= 0;
        ASSERT_TRUE(runner);
    }
    static void TearDownTestSuite() { EXPECT_TRUE(bgProcStop(5000)); }
    void TearDown() override {
        g_gateOpen = 1;
        if (runner)
            Finish();
        LevelChangeResetForTests();
        LevelSeamsResetForTests();
        LevelProgressResetForTests();
        LevelTextResetForTests();
        GameFlagsResetForTests();
        PlayerSlotsResetForTests();
        CutsceneListResetForTests();
        doorKit.Clear(world);
        Game_ModeWord = 0;
        Game_StreamingOff = 0;
        Game_BackgroundLoading = 1;
        WorldInfo_Current = nullptr;
    }
    // Waits until the background thread has nothing left to do.
    static void Finish() {
        QoJobQueueSync(bgProcQueue());
        WaitFor([] { return QoJobGetCurrent() == nullptr; });
    }
    // Starts a background load of `level` whose stand-in load waits at its
    // gate.
    void StartHeld(int32_t level) {
        g_gateOpen = 0;
        Levels_ForcedNext = level;
        Levels_UpdateStreaming(world);
        WaitFor([] { return g_waiting.load() != 0; });
        ASSERT_EQ(g_waiting.load(), 1);
    }
    void Table(int16_t from, int16_t second, int16_t third, uint8_t mode) {
        StreamingEntry& e = LevelText_Loads.streaming[LevelText_Loads.streamingCount++];
        e.levels[0] = from;
        e.levels[1] = second;
        e.levels[2] = third;
        e.mode = mode;
    }
};

// ---- Starting a background load ---------------------------------------------

TEST_F(LevelStreamingTest, ABackgroundLoadStartsOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* what;
        int32_t predicted;
        int32_t frame;
        std::function<void(LevelStreamingTest&)> setup;
        bool starts;
    };
    auto none = [](LevelStreamingTest&) {};
    const Case cases[] = {
        {"another level of the area", 1, 10, none, true},
        {"the fourth frame", 1, 3, none, true},
        {"the first frame", 1, 0, none, false},
        {"the third frame", 1, 2, none, false},
        {"the current level", 0, 10, none, false},
        {"another area", kOtherArea, 10, none, false},
        {"no prediction", -1, 10, none, false},
        {"a level outside the list", 40, 10, none, false},
        {"a guest of this area", kOtherArea, 10,
         [](LevelStreamingTest& t) {
             t.areas[0].levels[5] = kOtherArea;
             t.areas[0].levelGuest[5] = 1;
             t.areas[0].levelCount = 6;
         },
         true},
        {"a preloaded level is set", 1, 10, [](LevelStreamingTest&) { Levels_StreamingIndex = 2; },
         false},
        {"streaming not enabled", 1, 10, [](LevelStreamingTest&) { Levels_StreamingEnabled = 0; },
         false},
        {"streaming off by the debug option", 1, 10,
         [](LevelStreamingTest&) { Levels_StreamingDebugOff = 1; }, false},
        {"the game's streaming-off switch", 1, 10,
         [](LevelStreamingTest&) { Game_StreamingOff = 1; }, false},
        {"the game's background loading off", 1, 10,
         [](LevelStreamingTest&) { Game_BackgroundLoading = 0; }, false},
        {"the game-mode word", 1, 10, [](LevelStreamingTest&) { Game_ModeWord = 1; }, false},
        {"a single-buffer area", 1, 10,
         [](LevelStreamingTest& t) { t.areas[0].flags |= kAreaFlagSingleBuffer; }, false},
        {"a next level pending", 1, 10, [](LevelStreamingTest& t) { nextLevel = &t.levels[2]; },
         false},
        {"a level change requested", 1, 10, [](LevelStreamingTest&) { Levels_ChangeRequested = 1; },
         false},
        {"a blocked hub level", 1, 10,
         [](LevelStreamingTest& t) {
             LevelData_SetFlag(&t.levels[0], kLevelBitHub, true);
             Levels_HubStreamBlock = 1;
         },
         false},
        {"an unblocked hub level", 1, 10,
         [](LevelStreamingTest& t) { LevelData_SetFlag(&t.levels[0], kLevelBitHub, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStreamingResetForTests();
        LevelStreamingSetLoaderForTests(FakeLoad);
        LevelProgressResetForTests();
        Levels_StreamingIndex = -1;
        Levels_LastAsked = -1;
        Game_ModeWord = 0;
        Game_StreamingOff = 0;
        Game_BackgroundLoading = 1;
        areas[0].flags = 0;
        areas[0].levelCount = 5;
        areas[0].levelGuest[5] = 0;
        LevelData_SetFlag(&levels[0], kLevelBitHub, false);
        WorldInfo_Base[1].SetLoaded(0);
        WorldInfo_Base[1].levelIndex = -1;
        WorldInfo_Current = world;
        Levels_Current = 0;

        world->frameCounter = c.frame;
        Levels_ForcedNext = c.predicted;
        c.setup(*this);
        const int32_t preloaded = Levels_StreamingIndex.load();
        Levels_UpdateStreaming(world);
        Finish();
        EXPECT_EQ(Levels_LoadNextJobCalls.load(), c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(Levels_LoadNextJobOnRunner.load(), 1);
            EXPECT_EQ(Levels_StreamingIndex.load(), c.predicted);
            EXPECT_EQ(Levels_LastAsked.load(), c.predicted);
            // The other record holds the level; the played one stays current.
            EXPECT_TRUE(WorldInfo_Base[1].IsLoaded());
            EXPECT_EQ(WorldInfo_Base[1].levelIndex, c.predicted);
            EXPECT_EQ(WorldInfo_Current, world);
            EXPECT_EQ(Levels_Current, 0);
        } else {
            EXPECT_EQ(Levels_StreamingIndex.load(), preloaded);
            EXPECT_FALSE(WorldInfo_Base[1].IsLoaded());
        }
    }
}

// ---- Aborting -----------------------------------------------------------------

TEST_F(LevelStreamingTest, OnlyAnotherLevelOfTheAreaAbortsARunningLoad) {
    StartHeld(1);
    struct Case {
        int32_t predicted;
        bool aborts;
    };
    // The same level, no prediction and another area's level leave the load
    // alone; another level of the area aborts it.
    for (const Case c : {Case{1, false}, Case{-1, false}, Case{kOtherArea, false}, Case{2, true}}) {
        Levels_ForcedNext = c.predicted;
        Levels_UpdateStreaming(world);
        EXPECT_EQ(Levels_IsLoadAborted(), c.aborts) << c.predicted;
    }
    g_gateOpen = 1;
    Finish();
    // The aborted record is cleared and its arena given back; the played
    // level keeps its words, and the preloaded level is free for the next
    // prediction.
    WorldInfo* second = WorldInfo_Base + 1;
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_EQ(second->levelIndex, -1);
    EXPECT_EQ(second->arenaCursor, Levels_WorldArenas[1].start);
    EXPECT_EQ(WorldInfo_Current, world);
    EXPECT_EQ(Levels_Current, 0);
    EXPECT_EQ(Levels_StreamingIndex.load(), -1);

    Levels_UpdateStreaming(world);  // the prediction is still level 2
    Finish();
    EXPECT_FALSE(Levels_IsLoadAborted());
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(second->levelIndex, 2);
    EXPECT_EQ(g_loads.load(), 2);
    // Entering it makes it the current world.
    EXPECT_FALSE(Levels_EnterPreloaded(1));
    EXPECT_TRUE(Levels_EnterPreloaded(2));
    EXPECT_EQ(WorldInfo_Current, second);
    EXPECT_EQ(Levels_Current, 2);
}

TEST_F(LevelStreamingTest, ALoadTheGameWaitsForCancelsTheBackgroundLoad) {
    // The running stream load stays at its gate until it is told to abort.
    g_abortOpensGate = 1;
    StartHeld(1);
    Levels_LastAsked = 2;
    EXPECT_EQ(Levels_LoadNextNow(), 1);
    // It returned after the aborted job had ended.
    EXPECT_EQ(QoJobGetCurrent(), nullptr);
    EXPECT_EQ(g_aborted.load(), 1);
    EXPECT_EQ(g_loads.load(), 2);
    EXPECT_EQ(Levels_LoadNextJobOnRunner.load(), 0);
    EXPECT_FALSE(Levels_IsLoadAborted());
    // The level played stays current until the main thread takes the
    // loaded record.
    EXPECT_EQ(WorldInfo_Current, world);
    ASSERT_TRUE(Levels_EnterPreloaded(2));
    EXPECT_EQ(WorldInfo_Current->levelIndex, 2);
    EXPECT_TRUE(WorldInfo_Current->IsLoaded());
}

TEST_F(LevelStreamingTest, ALoadTheGameWaitsForCancelsAQueuedBackgroundLoad) {
    // With the background thread stopped the stream job stays in the queue.
    ASSERT_TRUE(bgProcStop(5000));
    Levels_ForcedNext = 1;
    Levels_UpdateStreaming(world);
    EXPECT_EQ(Levels_LoadNextJobCalls.load(), 0);
    Levels_LastAsked = 2;
    EXPECT_EQ(Levels_LoadNextNow(), 1);
    // Not taken while a job waits in the queue.
    EXPECT_FALSE(Levels_EnterPreloaded(2));
    // The thread runs again: the cancelled job loads nothing.
    ASSERT_GE(bgProcInit(), 0);
    Finish();
    EXPECT_EQ(Levels_LoadNextJobCalls.load(), 1);
    EXPECT_EQ(g_loads.load(), 1);
    ASSERT_TRUE(Levels_EnterPreloaded(2));
    EXPECT_EQ(WorldInfo_Current->levelIndex, 2);
    EXPECT_TRUE(WorldInfo_Current->IsLoaded());
}

// ---- The abort flag ends with the stream job ---------------------------------------

std::atomic<int32_t> g_otherJobHeld{0};
void OtherRunnerJob(void*, uintptr_t, uintptr_t) {
    g_otherJobHeld = 1;
    WaitFor([] { return g_otherJobHeld.load() == 0; });
}

TEST_F(LevelStreamingTest, AnotherRunnerJobIsNoLoadToAbort) {
    // A job that is not a stream load (a character preload, say) holds the
    // runner while a preloaded level is set and the prediction moves on.
    ASSERT_TRUE(QoJobStart(OtherRunnerJob, nullptr, 0, 0));
    WaitFor([] { return g_otherJobHeld.load() != 0; });
    Levels_StreamingIndex = 1;
    Levels_ForcedNext = 2;
    Levels_UpdateStreaming(world);
    EXPECT_FALSE(Levels_IsLoadAborted());
    Levels_AbortStream();
    EXPECT_FALSE(Levels_IsLoadAborted());
    // A flag left set with no stream job is cleared by the next update.
    Levels_SetAbort(1);
    Levels_UpdateStreaming(world);
    EXPECT_FALSE(Levels_IsLoadAborted());
    g_otherJobHeld = 0;
    Finish();
    EXPECT_EQ(Levels_LoadNextJobCalls.load(), 0);
}

TEST_F(LevelStreamingTest, AnAbortedLoadLeavesNoFlagOnceItsJobEnded) {
    struct Case {
        const char* what;
        std::function<void()> abort;
    };
    const Case cases[] = {
        {"the prediction moved back to the current level",
         [] {
             Levels_ForcedNext = 0;
             Levels_UpdateStreaming(WorldInfo_Current);
         }},
        {"the level frame asked for another level", [] { Levels_AbortStream(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Levels_StreamingIndex = -1;
        Levels_LoadNextJobCalls = 0;
        WorldInfo_Current = world;
        StartHeld(1);
        c.abort();
        ASSERT_TRUE(Levels_IsLoadAborted());
        Levels_ForcedNext = 0;
        Levels_UpdateStreaming(world);  // the job still runs: the flag stays
        EXPECT_TRUE(Levels_IsLoadAborted());
        g_gateOpen = 1;
        Finish();
        // The job's end takes the flag back: the level frame that aborted it
        // may run no further streaming update before the next area load.
        EXPECT_FALSE(Levels_IsLoadAborted());
        EXPECT_EQ(Levels_StreamingIndex.load(), -1);
        Levels_UpdateStreaming(world);
        EXPECT_FALSE(Levels_IsLoadAborted());
        Finish();
        EXPECT_EQ(Levels_LoadNextJobCalls.load(), 1);  // nothing started again
    }
}

// ---- Frames go on while a load waits ---------------------------------------------

TEST_F(LevelStreamingTest, FramesRunWhileALoadWaitsBetweenSteps) {
    StartHeld(1);
    ASSERT_NE(QoJobGetCurrent(), nullptr);
    for (int32_t frame = 0; frame < 10; ++frame) {
        QoRenderLock(-1, 1);  // every render lock, the runner's lock 0 among them
        QoRndrDeviceLock();
        QoRndrDeviceUnlock();
        QoRenderLock(-1, 0);
        Levels_UpdateStreaming(world);
        ++world->frameCounter;
    }
    EXPECT_EQ(g_waiting.load(), 1);  // the load is still waiting
    EXPECT_EQ(g_loads.load(), 1);    // and no second one started
    g_gateOpen = 1;
    Finish();
    EXPECT_TRUE(WorldInfo_Base[1].IsLoaded());
}

// ---- The loader job -----------------------------------------------------------

TEST_F(LevelStreamingTest, TheLoaderJobChoosesItsRecord) {
    struct Case {
        const char* what;
        uint32_t areaFlags;
        int32_t requested;
        bool titles;
        int32_t current;  // 0 or 1: the record being played
        int32_t target;   // the record loaded into
    };
    const Case cases[] = {
        {"the other record", 0, 1, false, 0, 1},
        {"the other record, the second played", 0, 1, false, 1, 0},
        {"single buffer", kAreaFlagSingleBuffer, 1, false, 1, 0},
        {"the titles level", 0, 2, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        areas[0].flags = c.areaFlags;
        Levels_TitlesLevel = c.titles ? &levels[c.requested] : nullptr;
        WorldInfo_Current = WorldInfo_Base + c.current;
        WorldInfo_Loading = WorldInfo_Current;
        Levels_LastAsked = c.requested;
        EXPECT_EQ(Levels_LoadNextJob(), 1);
        EXPECT_EQ(WorldInfo_Loading, WorldInfo_Base + c.target);
        EXPECT_EQ(WorldInfo_Loading->levelIndex, c.requested);
        EXPECT_EQ(Levels_StreamingIndex.load(), c.requested);
    }
}

TEST_F(LevelStreamingTest, OnlyTheGamesOwnLoadsMarkTheLevelChangeRunning) {
    Levels_Loading = -1;
    StartHeld(1);  // a stream load leaves the word to the game-state machine
    g_gateOpen = 1;
    Finish();
    EXPECT_EQ(g_loadingSeen.load(), -1);
    EXPECT_EQ(Levels_Loading, -1);
    Levels_LastAsked = 2;  // the game's own load marks it before loading
    EXPECT_EQ(Levels_LoadNextNow(), 1);
    EXPECT_EQ(g_loadingSeen.load(), 2);
    EXPECT_EQ(Levels_Loading, 2);
}

TEST_F(LevelStreamingTest, ALoaderJobThatCannotPrepareLoadsNothing) {
    for (const int32_t requested : {-1, 40}) {
        Levels_StreamingIndex = 1;
        Levels_LastAsked = requested;
        EXPECT_EQ(Levels_LoadNextJob(), 0) << requested;
        EXPECT_EQ(Levels_StreamingIndex.load(), -1);
    }
    Levels_WorldArenas[1] = {};  // the other record has no arena
    Levels_LastAsked = 1;
    EXPECT_EQ(Levels_LoadNextJob(), 0);
    EXPECT_EQ(g_loads.load(), 0);
}

// ---- The prediction ---------------------------------------------------------------

bool SplitAlongZ(WorldInfo*, int32_t, float a[2], float b[2]) {
    a[0] = 0.0f, a[1] = 0.0f;  // from (x 0, z 0) to (x 0, z 1)
    b[0] = 0.0f, b[1] = 1.0f;
    return true;
}

TEST_F(LevelStreamingTest, ThePredictionTakesTheFirstRuleThatMatches) {
    static const LevelCutscene toKeep[] = {{0, 2, nullptr}};
    static const LevelCutscene toOtherArea[] = {{0, kOtherArea, nullptr}};
    static const LevelCutscene holding[] = {{kCutsceneFlagHoldsPrediction, 2, nullptr}};
    static const LevelCutscene byDoor[] = {{0, -1, "north"}, {0, 1, nullptr}};
    struct Case {
        const char* what;
        std::function<void(LevelStreamingTest&)> setup;
        int32_t predicted;
    };
    const Case cases[] = {
        {"the table", [](LevelStreamingTest&) {}, 1},
        {"a builder's level",
         [](LevelStreamingTest& t) {
             LevelData_SetFlag(&t.levels[0], kLevelBitBuiltByBuilder, true);
             Levels_ForcedNext = 2;
         },
         -1},
        {"the forced level", [](LevelStreamingTest&) { Levels_ForcedNext = 2; }, 2},
        {"a cut-scene to a level of the area",
         [](LevelStreamingTest&) { CutsceneListSetForTests(toKeep, 1, false); }, 2},
        {"a cut-scene to another area",
         [](LevelStreamingTest&) { CutsceneListSetForTests(toOtherArea, 1, false); }, 1},
        {"a holding cut-scene",
         [](LevelStreamingTest&) {
             CutsceneListSetForTests(holding, 1, false);
             Levels_PredictHoldWords[1] = 1;
         },
         -1},
        {"a holding cut-scene, the words not set: its destination",
         [](LevelStreamingTest&) { CutsceneListSetForTests(holding, 1, false); }, 2},
        {"a cut-scene's door",
         [](LevelStreamingTest& t) {
             CutsceneListSetForTests(byDoor, 2, false);
             t.NorthDoor();
         },
         2},
        {"the nearest door", [](LevelStreamingTest& t) { t.NorthDoor(); }, 2},
        {"an intro level",
         [](LevelStreamingTest& t) {
             t.world->level = &t.levels[kIntro];
             t.world->levelIndex = kIntro;
             t.Table(kIntro, 1, 1, kStreamingStory);
         },
         -1},
        {"no controlled player", [](LevelStreamingTest& t) { t.player.charFlags = 0; }, -1},
        {"a story entry in free play", [](LevelStreamingTest&) { freePlay = 1; }, -1},
        {"a free-play entry",
         [](LevelStreamingTest& t) {
             freePlay = 1;
             t.Table(0, 2, 2, kStreamingFreePlay);
         },
         2},
        {"an outro in free play: the area's next story level",
         [](LevelStreamingTest& t) {
             freePlay = 1;
             t.Table(0, kOutro, kOutro, kStreamingFreePlay);
         },
         1},
        {"an outro in story mode",
         [](LevelStreamingTest& t) {
             LevelText_Loads.streamingCount = 0;
             t.Table(0, kOutro, kOutro, kStreamingStory);
         },
         kOutro},
        {"an intro in free play",
         [](LevelStreamingTest& t) {
             freePlay = 1;
             t.Table(0, kIntro, kIntro, kStreamingFreePlay);
         },
         -1},
        {"a status level while a cut-scene is pending",
         [](LevelStreamingTest& t) {
             LevelData_SetFlag(&t.levels[2], kLevelBitStatus, true);
             LevelText_Loads.streamingCount = 0;
             t.Table(0, 2, 2, kStreamingStory);
             CutsceneListSetForTests(nullptr, 0, true);
         },
         -1},
        {"the split line, first side",
         [](LevelStreamingTest& t) {
             LevelText_Loads.streamingCount = 0;
             t.Table(0, 1, 2, kStreamingStory);
             Levels_StreamingSplitKind = 7;
             Levels_StreamingSplitFind = SplitAlongZ;
             t.player.pos = {-1.0f, 0.0f, 5.0f};
         },
         1},
        {"the split line, second side",
         [](LevelStreamingTest& t) {
             LevelText_Loads.streamingCount = 0;
             t.Table(0, 1, 2, kStreamingStory);
             Levels_StreamingSplitKind = 7;
             Levels_StreamingSplitFind = SplitAlongZ;
             t.player.pos = {1.0f, 0.0f, 5.0f};
         },
         2},
        {"two choices without a split line",
         [](LevelStreamingTest& t) {
             LevelText_Loads.streamingCount = 0;
             t.Table(0, 1, 2, kStreamingStory);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelStreamingResetForTests();
        CutsceneListResetForTests();
        doorKit.Clear(world);
        GameFlagsResetForTests();
        for (LevelData& l : levels)
            LevelData_SetFlags(&l,
                               LevelData_Flags(&l) & ~((uint64_t{1} << kLevelBitBuiltByBuilder) |
                                                       (uint64_t{1} << kLevelBitStatus)));
        world->level = &levels[0];
        world->levelIndex = 0;
        player.charFlags = kCharFlagPlayerControlled;
        player.pos = {};
        LevelText_Loads.streamingCount = 0;
        Table(0, 1, 1, kStreamingStory);
        c.setup(*this);
        EXPECT_EQ(Levels_PredictNext(world), c.predicted);
    }
}

TEST_F(LevelStreamingTest, TheLevelBeingLoadedKeepsItsPrediction) {
    freePlay = 1;
    Table(0, 1, 1, kStreamingFreePlay);
    StartHeld(1);
    Levels_ForcedNext = -1;
    // An intro is never predicted in free play, but the level being loaded
    // was tested when it was asked for: its flags are not read again.
    LevelData_SetFlag(&levels[1], kLevelBitIntro, true);
    EXPECT_EQ(Levels_PredictNext(world), 1);
    g_gateOpen = 1;
    Finish();
    EXPECT_EQ(Levels_PredictNext(world), -1);
}

TEST_F(LevelStreamingTest, TheSideOfTheSplitLine) {
    int32_t out = -5;
    const QoVec left = {-2.0f, 0.0f, 0.0f}, right = {2.0f, 0.0f, 0.0f}, on = {0.0f, 0.0f, 3.0f};
    EXPECT_EQ(Levels_StreamingSide(&left, world, &out, 10, 20), 0);  // no split kind
    EXPECT_EQ(out, -5);
    Levels_StreamingSplitKind = 7;
    Levels_StreamingSplitFind = [](WorldInfo*, int32_t, float*, float*) { return false; };
    EXPECT_EQ(Levels_StreamingSide(&left, world, &out, 10, 20), 0);  // the level has none
    Levels_StreamingSplitFind = SplitAlongZ;
    struct Case {
        const QoVec* point;
        int32_t chosen;
    };
    player.pos = right;
    for (const Case c : {Case{&left, 10}, Case{&right, 20}, Case{&on, 10}, Case{nullptr, 20}}) {
        EXPECT_EQ(Levels_StreamingSide(c.point, world, &out, 10, 20), 1);
        EXPECT_EQ(out, c.chosen);
    }
    player.charFlags = 0;  // no point and no player
    EXPECT_EQ(Levels_StreamingSide(nullptr, world, &out, 10, 20), 0);
}

// ---- Debug texts ------------------------------------------------------------------

TEST_F(LevelStreamingTest, TheDebugTextsShowTheLoadAndThePrediction) {
    Levels_Predicted = 1;
    Levels_DrawPredictedLevel(world);
    EXPECT_EQ(ApiText_LastCall.calls, 0);  // the switch is off
    Levels_StreamingDebugText = 1;
    Levels_DrawLoadingText(1, 0.0f);
    EXPECT_EQ(ApiText_LastCall.calls, 0);  // no job runs

    Levels_DrawPredictedLevel(world);
    EXPECT_STREQ(ApiText_LastCall.text, "''Moor''");
    StartHeld(1);
    Levels_DrawLoadingText(1, 0.479f / 4.0f);  // a quarter turn of x
    EXPECT_STREQ(ApiText_LastCall.text, "Loading ''Moor''");
    EXPECT_NEAR(ApiText_LastCall.x, 0.035f, 1e-5f);
    const uint8_t loading = ApiText_LastCall.colour[1];
    Levels_ForcedNext = 2;
    Levels_UpdateStreaming(world);
    Levels_DrawLoadingText(1, 0.43f);  // a full turn of y
    EXPECT_STREQ(ApiText_LastCall.text, "Aborting ''Moor''");
    EXPECT_NEAR(ApiText_LastCall.y, -0.745f, 1e-5f);
    EXPECT_NE(ApiText_LastCall.colour[1], loading);
}

}  // namespace

// ---- The test runs' level changes -------------------------------------------

// Each entry serves one level play, at its frame of the in-level frame; a bad
// value is refused whole and changes nothing.
TEST_F(LevelStreamingTest, TheTestRunsLevelChangesComeOncePerLevelPlayAtTheirFrames) {
    std::string seventeen;
    for (int32_t i = 0; i < kLevelsTestChangesMax + 1; ++i)
        seventeen += std::string(i ? "," : "") + "1:Moor";
    const std::string longName = "1:" + std::string(64, 'M');
    for (const char* bad :
         {"Moor", ":Moor", "-1:Moor", "x:Moor", "1:", "1:Nowhere", "1:Moor,", "1;Moor",
          "100001:Moor", "99999999999999999999:Moor", seventeen.c_str(), longName.c_str()}) {
        EXPECT_EQ(Levels_ParseTestChanges(bad), -1) << bad;
        Levels_TestChangeLevelStarted();
        for (int32_t frame = 0; frame < 3; ++frame)
            EXPECT_EQ(Levels_TestChangeDue(), -1) << bad;
    }

    ASSERT_EQ(Levels_ParseTestChanges("2:moor,0:Fort"), 2);
    EXPECT_EQ(Levels_TestChangeDue(), -1) << "no level play started yet";
    Levels_TestChangeLevelStarted();
    EXPECT_EQ(Levels_TestChangeDue(), -1);
    EXPECT_EQ(Levels_TestChangeDue(), -1);
    EXPECT_EQ(Levels_TestChangeDue(), 1);
    EXPECT_EQ(Levels_TestChangeDue(), -1) << "the next entry waits for the next level play";
    Levels_TestChangeLevelStarted();
    EXPECT_EQ(Levels_TestChangeDue(), 0);
    Levels_TestChangeLevelStarted();
    EXPECT_EQ(Levels_TestChangeDue(), -1) << "all entries used";
}
