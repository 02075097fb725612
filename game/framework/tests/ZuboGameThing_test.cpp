// The game thing: its phases, the game-state machine walked frame by frame
// over scripted seams, the level end and its choice of the next level, the
// fade-in state, the join scan and the in-level frame.
#include "game/framework/ZuboGameThing.h"
#include "game/flow/LoadPerm.h"
#include "game/frontend/GWizMenu.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qogamepads.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qobufferlockmode.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qoseams.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/Framework/FrameworkLevelSeams.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Physics/PhysicsPause.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharLevelSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Movie.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameViews.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/GizmoFlowSeams.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/WareStash.h"
#include "game/gizmos/tests/msgboard_fixture.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudLevelSeams.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStartRelease.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Levels: 0 the front end, 1 the hub, 2 and 3 play levels; areas 0 (the
// hub's) and 1.
class GameThingTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoMemResetForTests();
        framework = std::make_unique<ZuboGameFramework>();
        ASSERT_TRUE(FrameworkArenaTake(&arena, kArena));
        ASSERT_TRUE(
            FrameworkMemoryStartUp(&framework->pool, &arena.cursor, &arena.end, kPool, 0, nullptr));
        Reset();
    }
    void TearDown() override {
        WareStashResetForTests();
        framework.reset();
        std::free(reinterpret_cast<void*>(arena.base));
        GameSeams_ResetForTests();
        ResetLevelStartSeams();
        GameFlowResetForTests();
        GameMathsResetForTests();
        QoPadRumbleStatesResetForTests();
        QoEngineViewResetForTests();
        GameViewsResetForTests();
        QoMemResetForTests();
    }

    // What the level start and release leave behind: their game words and
    // hooks, the recorders of the services they call and the query binding.
    static void ResetLevelStartSeams() {
        LevelStartReleaseResetForTests();
        HudLevelSeamsResetForTests();
        FrameworkLevelSeamsResetForTests();
        CharLevelSeamsResetForTests();
        World_SetCollisionScene(nullptr, nullptr);
    }

    // The seams, the game's words, the records and the game thing afresh.
    void Reset() {
        WareStashResetForTests();
        GameSeams_ResetForTests();
        ResetLevelStartSeams();
        GameFlowResetForTests();
        GameMathsResetForTests();
        QoPadRumbleStatesResetForTests();
        QoEngineViewResetForTests();
        GameViewsResetForTests();
        GameHook_Inputs = GameHookInputs{};
        // Area changes load at once: no background runner here.
        Game_BackgroundLoading = 0;
        thing.state = thing.nextState = -1;
        thing.fadeHold = thing.levelTimer = 0;
        framework->frameState.scaledFrameTime = 1.0f / 30.0f;
        for (int32_t i = 0; i < 4; ++i) {
            levels[i] = LevelData{};
            levels[i].index = i;
            levels[i].statusWord = 1;
        }
        for (int32_t i = 0; i < 2; ++i) {
            areas[i] = AreaData{};
            areas[i].index = i;
        }
        areas[0].flags = kAreaFlagHub;
        areas[0].levelCount = 2;
        areas[0].levels[0] = 1;
        areas[0].levels[1] = 2;
        levels[1].area = levels[2].area = &areas[0];
        levels[3].area = &areas[1];
        Levels_List = levels;
        Levels_Count = 4;
        Areas_List = areas;
        Areas_Count = 2;
        frontEndLevel = &levels[0];
        world = WorldInfo{};
        world.level = &levels[0];
        world.particleSlot = -1;
        world.builderLevelIndex = -1;
        WorldInfo_Current = &world;
    }

    int32_t Step() { return thing.UpdateStep(0, nullptr); }
    // Steps until the state changes (at most `frames` frames); the states seen.
    std::vector<int32_t> Walk(int32_t frames) {
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < frames; ++i) {
            Step();
            seen.push_back(thing.state);
        }
        return seen;
    }
    // Plays the world of a level: state 11 in it.
    void Playing(int32_t level) {
        world.level = &levels[level];
        thing.state = GS_LEVELPLAY;
    }

    static constexpr uint32_t kArena = 0x200000;
    static constexpr uint32_t kPool = 0x100000;

    FrameworkArena arena{};
    std::unique_ptr<ZuboGameFramework> framework;
    ZuboGameThing thing;
    LevelData levels[4];
    AreaData areas[2];
    WorldInfo world;
};

TEST_F(GameThingTest, ConstructionAndPhases) {
    EXPECT_STREQ(thing.GetName(), "ZuboGameThing");
    EXPECT_EQ(thing.state, -1);
    EXPECT_EQ(thing.nextState, -1);
    EXPECT_EQ(thing.active, 1);
    EXPECT_EQ(thing.updateMask, 0x21u);  // phases 0 and 5
    EXPECT_EQ(thing.renderMask, (1u << 0) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 10));
    EXPECT_EQ(thing.eventMask, 0xFFFFFFFFu);
    EXPECT_EQ(thing.channel, 0);

    // Phase 5 answers the late step's byte, phase 0 the view set-up's answer.
    EXPECT_EQ(thing.UpdateStep(5, nullptr), 0);
    EXPECT_EQ(thing.UpdateStep(0, nullptr), 1);
    thing.Update(0, nullptr);
    EXPECT_EQ(thing.lastResult, 1);
    EXPECT_EQ(thing.UpdateStep(3, nullptr), 0);
    // State -1 does nothing but the common steps; the frame time is copied.
    EXPECT_EQ(thing.state, -1);
    EXPECT_FLOAT_EQ(GameFrameTime, 1.0f / 30.0f);
    EXPECT_EQ(QoSeamCalls("InteractiveDisplays_Update"), 2);
}

TEST_F(GameThingTest, BootToPlayAndLevelEnd) {
    // The front end's world is in use: a load that starts keeps it current.
    world.inUse = 1;
    thing.state = GS_BOOT;
    // The boot screens wait for the permanent data, which is in.
    LegalScreen_State = 4;
    PermData_Loaded.store(1);
    EXPECT_EQ(Walk(3), (std::vector<int32_t>{GS_ATTRACT, GS_FRONTENDREQ, GS_LEVELSTART}));
    EXPECT_EQ(nextLevel, &levels[0]);
    EXPECT_EQ(nextLevelIndex, 0);
    EXPECT_EQ(g_attract.index, 0);
    EXPECT_EQ(g_attract.frontEndTimers[1], 50);
    EXPECT_EQ(g_attract.variant2, 1);

    // The area change loads the area and the level at once: state 9.
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_LOADLEVEL}));
    EXPECT_EQ(PholmManager_PauseWord, 1);
    EXPECT_EQ(Fade_CurrentKind(), 2);
    EXPECT_TRUE(Area_IsDataReady());
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);

    // The front end's world loads and plays in one frame.
    QoSeamsResetForTests();
    const int32_t entered = theGWizMenu.enterCount;
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_LEVELPLAY}));
    EXPECT_EQ(Levels_LoadNextJobCalls, 2);
    EXPECT_EQ(Levels_LoadNextJobOnRunner, 0);
    EXPECT_EQ(Levels_Loading, -1);  // no world records: the change loads nothing
    // The level start (its first step, the builder's) runs before the first frame.
    EXPECT_GE(QoSeamFirstCall("Builder_LevelStart"), 0);
    EXPECT_LT(QoSeamFirstCall("Builder_LevelStart"), QoSeamFirstCall("LevelConfig_Step"));
    EXPECT_EQ(theGWizMenu.enterCount, entered + 1);  // the front end is entered
    EXPECT_EQ(levelExitArmed, 1);
    EXPECT_EQ(nextLevel, nullptr);  // served
    EXPECT_EQ(Fade_GetMode(), 1);

    // A next level ends the level: 16, then the level change again.
    nextLevel = &levels[2];
    nextLevelIndex = 2;
    EXPECT_EQ(Walk(2), (std::vector<int32_t>{GS_LEVELDONE, GS_LEVELSTART}));
    EXPECT_EQ(playedLevel, &levels[0]);
    EXPECT_EQ(nextAreaIndex, 0);  // the next level's area
    EXPECT_EQ(QoPadRumbleStops, 2);
    // The level end asks for the views to be cleared; the next update does.
    ASSERT_NE(Game_CoopCamState, nullptr);
    EXPECT_EQ(Game_CoopCamState->resetRequest, 1);
    Game_CoopCamState->viewCount = 2;
    Step();
    EXPECT_EQ(Game_CoopCamState->resetRequest, 0);
    EXPECT_EQ(Game_CoopCamState->viewCount, 0);
}

// The level layer's ways of choosing the next level (a level script's next
// level, a completion) lead the in-level frame to the level end, and the
// level end keeps the party for the next level.
TEST_F(GameThingTest, TheLevelLayersNextLevelEndsTheLevel) {
    const std::function<void()> ways[] = {
        [] { Levels_SetNext(3); },
        [] {
            Levels_SetNext(3);
            Level_Complete(WorldInfo_Current);
        },
        [this] { Levels_RequestChange(&levels[3], -1, -1, 1); },
    };
    GameObject player{};
    player.typeIndex = 7;
    for (const auto& way : ways) {
        Reset();
        LevelProgressResetForTests();
        PlayerSlotsResetForTests();
        PlayerCharacters[0] = &player;
        Playing(2);
        world.inUse = 1;
        way();
        EXPECT_EQ(nextLevel, &levels[3]);
        EXPECT_EQ(nextLevelIndex, 3);
        EXPECT_EQ(Walk(2), (std::vector<int32_t>{GS_LEVELDONE, GS_LEVELSTART}));
        EXPECT_EQ(playedLevel, &levels[2]);
        EXPECT_EQ(nextAreaIndex, 1);  // the next level's area
        EXPECT_EQ(SavedTypes[0], 7);  // the party kept
        EXPECT_EQ(SavedTypes[1], -1);
    }
    PlayerSlotsResetForTests();
}

TEST_F(GameThingTest, AreaChangesReachTheLevelLoad) {
    ASSERT_GE(bgProcInit(), 0);
    struct Case {
        uint8_t background;
        int32_t loadedArea;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {1, -1, {GS_WORLDMAP, GS_LOADLEVEL}},  // another area, loaded behind the world map
        {1, 1, {GS_LOADWAIT, GS_LOADLEVEL}},   // the loaded area, another level
        {0, -1, {GS_LOADLEVEL}},
    };
    for (const Case& c : cases) {
        thing.state = GS_LEVELSTART;
        currentAreaIndex = 1;
        Area_LoadedIndex = c.loadedArea;
        Levels_Current = -1;
        Game_BackgroundLoading = c.background;
        std::vector<int32_t> seen = Walk(1);
        QoJobQueueSync(bgProcQueue());  // the jobs are done before the next frame
        EXPECT_TRUE(Area_IsDataReady()) << c.loadedArea;
        for (const int32_t state : Walk(int32_t(c.states.size()) - 1))
            seen.push_back(state);
        EXPECT_EQ(seen, c.states) << c.loadedArea;
        EXPECT_EQ(Game_AreaLoadScreen, 0) << c.loadedArea;
    }

    // While a job runs, the frames go on and the wait holds.
    static std::atomic<int32_t> release{0};
    static QoBgProcJob held{[](QoBgProcJob*) {
                                while (!release.load())
                                    std::this_thread::yield();
                            },
                            nullptr,
                            {0}};
    release.store(0);  // a repeated run starts held again
    ASSERT_EQ(bgProcPost(&held), 1);
    thing.state = GS_LOADWAIT;
    EXPECT_EQ(Walk(3), (std::vector<int32_t>{GS_LOADWAIT, GS_LOADWAIT, GS_LOADWAIT}));
    release.store(1);
    QoJobQueueSync(bgProcQueue());
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_LOADLEVEL}));
    EXPECT_TRUE(bgProcStop(2000));
}

TEST_F(GameThingTest, RequestOverridesDirectChange) {
    thing.state = GS_LEVELSTART;
    thing.nextState = GS_IDLE;
    Step();
    EXPECT_EQ(Levels_LoadNextJobCalls, 1);  // the area change went to state 9
    EXPECT_EQ(thing.state, GS_IDLE);
    EXPECT_EQ(thing.nextState, -1);
    Step();  // state 17 does nothing
    EXPECT_EQ(thing.state, GS_IDLE);
}

TEST_F(GameThingTest, LoadLevelOnlyTheLoadedOrBuildersLevel) {
    struct Case {
        int32_t builderLevel;
        bool loads;
        bool streamed;       // the background load left the level loaded
        int32_t loadsAgain;  // runs of the loader job
    };
    // A level the level change has ready is taken first, so it is the
    // current world the test asks about; without one, only the builder's
    // level loads, and any other level ends without a load.
    for (const Case c : {Case{-1, true, true, 0}, Case{-1, false, false, 0}, Case{3, true, true, 0},
                         Case{3, true, false, 1}}) {
        Reset();
        world.level = &levels[2];
        world.builderLevelIndex = c.builderLevel;
        nextLevel = &levels[3];
        nextLevelIndex = 3;
        Levels_StreamingIndex = 3;
        WorldInfo preloaded;
        preloaded.level = &levels[3];
        preloaded.levelIndex = c.streamed ? 3 : -1;  // an aborted load clears it
        preloaded.SetLoaded(c.streamed ? 1 : 0);
        WorldInfo_Loading = &preloaded;
        LevelStreamingPublishForTests(&preloaded);
        g_gameFlow.countdowns[0] = 3.0f;
        thing.state = GS_LOADLEVEL;
        Step();
        EXPECT_EQ(Levels_StreamingIndex, -1);
        // A level that loads starts its flow afresh.
        EXPECT_EQ(g_gameFlow.countdowns[0] == 0.0f, c.loads);
        EXPECT_EQ(thing.state, c.loads ? GS_LEVELPLAY : GS_LEVELDONE);
        // The streamed level asked for becomes the current world without a
        // load; a streamed record that lost its level loads it now.
        EXPECT_EQ(Levels_LoadNextJobCalls, c.loadsAgain);
        if (c.loads && c.streamed) {
            EXPECT_EQ(WorldInfo_Current, &preloaded);
        }
        WorldInfo_Current = &world;
        WorldInfo_Loading = nullptr;
    }
}

// Every level load starts the level update's words afresh; the level start
// reset (the springs and the door-used flag among its words) runs only
// for a level in another area or of a level sequence, so a door back into
// the same level keeps what its use left.
TEST_F(GameThingTest, ALevelLoadStartsItsFlowAfreshAndAnotherAreaItsStart) {
    struct Case {
        int32_t playMode;
        int32_t nextArea;
        bool startReset;
    } const cases[] = {
        {0, -1, false},  // no area asked for
        {0, 0, false},   // the same area
        {0, 1, true},    // another area
        {1, 0, true},    // a level sequence
    };
    for (const Case& c : cases) {
        Reset();
        world.level = &levels[2];
        nextLevel = &levels[2];
        nextLevelIndex = 2;
        WorldInfo loaded;
        loaded.level = &levels[2];
        loaded.levelIndex = 2;
        loaded.SetLoaded(1);
        WorldInfo_Loading = &loaded;
        LevelStreamingPublishForTests(&loaded);
        Levels_StreamingIndex = 2;
        playMode = c.playMode;
        currentAreaIndex = 0;
        nextAreaIndex = c.nextArea;
        g_gameFlow.levelCountdowns[5] = 2.0f;
        g_gameFlow.lockWord = 1;
        Game_Challenge.springValue = Game_Challenge.missionSpring = 0.5f;
        Doors_DoorUsed = 1;
        thing.state = GS_LOADLEVEL;
        Step();
        ASSERT_EQ(WorldInfo_Current, &loaded) << c.playMode << " " << c.nextArea;
        EXPECT_EQ(g_gameFlow.levelCountdowns[5], 0.0f);
        EXPECT_EQ(g_gameFlow.lockWord, 0);
        EXPECT_EQ(Doors_DoorUsed, c.startReset ? 0 : 1) << c.playMode << " " << c.nextArea;
        EXPECT_EQ(Game_Challenge.springValue, c.startReset ? 0.0f : 0.5f);
        EXPECT_EQ(Game_Challenge.missionSpring, c.startReset ? 0.0f : 0.5f);
        EXPECT_EQ(g_gameFlow.levelStarted, 1);
        WorldInfo_Current = &world;
        WorldInfo_Loading = nullptr;
        Doors_DoorUsed = 0;
        Game_Challenge = ChallengeState{};
        playMode = 0;
    }
}

int32_t g_gameThingStartCallbacks = 0;

TEST_F(GameThingTest, ALoadedLevelStartsOnceAndIsReleasedWhenLeft) {
    // The record a load filled with level 2 becomes the current level; its
    // load gave it a particle library.
    world.level = &levels[2];
    world.levelIndex = 2;
    world.particleSlot = 3;
    GameHook_Inputs.levelHoldValue = 3.0f;  // held by the level before
    g_gameThingStartCallbacks = 0;
    levels[2].callbacks[kLevelCallbackStart] = [](WorldInfo*) { ++g_gameThingStartCallbacks; };
    world.SetLoaded(1);
    WorldInfo_Loading = &world;
    LevelStreamingPublishForTests(&world);
    nextLevel = &levels[2];
    nextLevelIndex = 2;
    Levels_StreamingIndex = 2;
    thing.state = GS_LOADLEVEL;
    Step();
    EXPECT_EQ(thing.state, GS_LEVELPLAY);
    EXPECT_EQ(world.inUse, 1);
    EXPECT_EQ(world.ready, 1);
    EXPECT_EQ(QoSeamCalls("InteractiveDisplays_LevelStart"), 1);
    // The start runs before the play start.
    EXPECT_LT(QoSeamFirstCall("InteractiveDisplays_LevelStart"),
              QoSeamFirstCall("Builder_LevelStart"));
    // The level's own start callback runs once for the start.
    EXPECT_EQ(g_gameThingStartCallbacks, 1);
    // The load let go of the last level's hold.
    EXPECT_FLOAT_EQ(GameHook_Inputs.levelHoldValue, 0.0f);
    // The play start unloads the world's particle library and gives up its
    // slot.
    EXPECT_EQ(world.particleSlot, -1);

    // A level exit replays the same record: no second start, no release.
    levelExitRequested = levelExitArmed = 1;
    QoSeamsResetForTests();
    Walk(4);
    EXPECT_EQ(thing.state, GS_LEVELPLAY);
    EXPECT_EQ(QoSeamCalls("InteractiveDisplays_LevelStart"), 0);
    EXPECT_EQ(QoSeamCalls("InteractiveDisplays_LevelEnd") + QoSeamCalls("GameDebris_Free"), 0);
    EXPECT_EQ(world.inUse, 1);
    // The replay is a restart of play: the start callback runs once more.
    EXPECT_EQ(g_gameThingStartCallbacks, 2);

    // Another level is asked for: the level is left and released once.
    nextLevel = &levels[3];
    nextLevelIndex = 3;
    QoSeamsResetForTests();
    EXPECT_EQ(Walk(2), (std::vector<int32_t>{GS_LEVELDONE, GS_LEVELSTART}));
    EXPECT_EQ(world.inUse, 0);
    EXPECT_EQ(QoSeamCalls("GameDebris_Free"), 1);
    // The library the play start unloaded is not unloaded again.
    EXPECT_EQ(world.particleSlot, -1);
    EXPECT_EQ(world.level, &levels[2]);  // kept for the choice of the next level

    // Level 2 again, but its load fails: the released record, still current,
    // is not started again.
    nextLevel = &levels[2];
    nextLevelIndex = 2;
    WorldInfo_Loading = nullptr;
    Levels_StreamingIndex = -1;
    thing.state = GS_LOADLEVEL;
    QoSeamsResetForTests();
    Step();
    EXPECT_EQ(WorldInfo_Current, &world);
    EXPECT_EQ(QoSeamCalls("InteractiveDisplays_LevelStart"), 0);
    EXPECT_EQ(world.inUse, 0);
    EXPECT_EQ(world.ready, 0);
}

TEST_F(GameThingTest, BookendsInPlayMode2) {
    BookEndManager bookends;
    Game_BookEndManager = &bookends;
    playMode = 2;
    world.level = &levels[2];
    nextLevel = &levels[2];
    thing.state = GS_LOADLEVEL;
    bookends.playing = 1;
    EXPECT_EQ(Walk(3), (std::vector<int32_t>{GS_BOOKENDIN, GS_BOOKENDINWAIT, GS_BOOKENDINWAIT}));
    EXPECT_EQ(QoSeamCalls("Builder_LevelStart"), 0);  // no level start yet
    bookends.playing = 0;
    EXPECT_EQ(Walk(2), (std::vector<int32_t>{GS_PLAYSTART, GS_LEVELPLAY}));
    // A next level in play mode 2 leaves through the bookend outro.
    nextLevel = &levels[3];
    bookends.playing = 1;
    EXPECT_EQ(Walk(2), (std::vector<int32_t>{GS_BOOKENDOUT, GS_BOOKENDOUTWAIT}));
    bookends.playing = 0;
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_LEVELDONE}));
    EXPECT_LT(QoSeamFirstCall("BookEndManager::StartIntro"),
              QoSeamFirstCall("BookEndManager::StartOutro"));
    // Without a bookend manager the waits end at once.
    Game_BookEndManager = nullptr;
    thing.state = GS_BOOKENDIN;
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_PLAYSTART}));
}

// The level is entered: its manager is made active, then every listener
// hears 0x4002 naming it.
class GameThingTestEntryListener : public IFrameworkEventListener {
public:
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        auto* manager = reinterpret_cast<ThingManager*>(data ? data->payload : 0);
        heard.push_back({eventId, manager, manager && g_thingMetaManager->IsActive(manager)});
        return 1;
    }
    struct Heard {
        int32_t id;
        const ThingManager* manager;
        bool active;
    };
    std::vector<Heard> heard;
};

TEST_F(GameThingTest, ThePlayStartMakesTheLevelsManagerActive) {
    // The level load leaves the level's manager hearing events only.
    ThingMetaManager& meta = framework->metaManager;
    world.thingManager = new ThingManager("levels\\yard\\Yard", kThingManagerLevel);
    ASSERT_NE(world.thingManager, nullptr);
    meta.AddEventManager(world.thingManager);
    GameThingTestEntryListener listener;
    framework->AddEventListener(&listener);
    thing.state = GS_PLAYSTART;
    EXPECT_EQ(Walk(1), (std::vector<int32_t>{GS_LEVELPLAY}));
    EXPECT_TRUE(meta.IsActive(world.thingManager));
    EXPECT_FALSE(meta.IsEventManager(world.thingManager));
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].id, kFrameworkEventEnterLevel);
    EXPECT_EQ(listener.heard[0].manager, world.thingManager);
    EXPECT_TRUE(listener.heard[0].active);
    framework->RemoveEventListener(&listener);
    meta.DestroyManager(&world.thingManager);
}

TEST_F(GameThingTest, GameTimeRunsFromThePlayStartWhileTheLevelUpdates) {
    GameTime = 7.0f;
    thing.state = GS_PLAYSTART;
    Step();  // cleared at the play start; this frame's level update may count
    EXPECT_LE(GameTime, 1.0f / 30.0f);
    const float start = GameTime;
    Playing(2);
    Step();
    EXPECT_FLOAT_EQ(GameTime, start + 1.0f / 30.0f);
    Game_Paused = 1;
    Step();
    EXPECT_FLOAT_EQ(GameTime, start + 1.0f / 30.0f);
    Game_Paused = 0;
}

TEST_F(GameThingTest, FadeInHoldsTenFrames) {
    thing.state = GS_FADEIN;
    Step();
    EXPECT_EQ(thing.state, GS_LEVELPLAY);  // no transition table
    EXPECT_EQ(Game_FadeWord, 0);

    ScreenTransitions_Table = &framework->frameState.overlay;
    thing.state = GS_FADEIN;
    Step();
    EXPECT_EQ(Fade_CurrentKind(), 6);
    EXPECT_EQ(Fade_GetMode(), 2);
    EXPECT_EQ(Fade_GetLevel(), 0.0f);
    EXPECT_EQ(Game_FadeWord, 1);
    EXPECT_EQ(thing.fadeHold, kGameFadeHoldFrames);
    Step();  // not black yet
    EXPECT_EQ(thing.fadeHold, kGameFadeHoldFrames);
    Fade_SetLevel(1.0f);
    for (int32_t frame = 0; frame < kGameFadeHoldFrames; ++frame) {
        Step();
        ASSERT_EQ(thing.state, GS_FADEIN) << frame;
    }
    Step();
    EXPECT_EQ(thing.state, GS_LEVELPLAY);
    EXPECT_EQ(Fade_GetMode(), 1);
    EXPECT_EQ(Fade_GetLevel(), 1.0f);
    EXPECT_EQ(Fade_GetRate(), kGameFadeInRate);
    EXPECT_EQ(Game_FadeWord, 0);
}

class LevelEndListener : public IFrameworkEventListener {
public:
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        ids.push_back(eventId);
        if (data)
            last = *data;
        return 1;
    }
    std::vector<int32_t> ids;
    FrameworkEventData last{};
};

int32_t g_gameThingTestCallbacks = 0;
int32_t g_gameThingTestRunning = 0;
WorldInfo* g_gameThingTestLeft = nullptr;

TEST_F(GameThingTest, LevelEndEventMessagesAndHooks) {
    LevelEndListener listener;
    framework->AddEventListener(&listener);
    auto* manager = new ThingManager("Level", kThingManagerLevel);
    framework->metaManager.AddManager(manager);
    world.thingManager = manager;
    g_gameThingTestCallbacks = g_gameThingTestRunning = 0;
    g_gameThingTestLeft = nullptr;
    levels[2].callbacks[kLevelCallbackLeave] = [](WorldInfo* w) { g_gameThingTestLeft = w; };
    Playing(2);
    const auto endCallback = [](GameMessage*) {
        ++g_gameThingTestCallbacks;
        g_gameThingTestRunning = GameMessages_RunningCallbacks;
    };
    // Called: active, a user word set, owner key 0 or 1. Not: owner key 2,
    // user words 0, a freed slot.
    const struct {
        uint32_t word1, word2;
        int8_t ownerKey;
        bool freed;
    } messages[] = {
        {1, 0, 0, false}, {0, 2, 1, false}, {1, 1, 2, false}, {0, 0, 0, false}, {1, 1, 0, true}};
    for (const auto& row : messages) {
        GameMessageRequest request = GameMessageDefaultRequest;
        request.text = "a";
        request.userWord1 = row.word1;
        request.userWord2 = row.word2;
        request.ownerKey = row.ownerKey;
        request.onEnd = endCallback;
        GameMessage* message = GameMessages_Add(&request);
        ASSERT_NE(message, nullptr);
        message->active = row.freed ? 0 : 1;
    }
    nextLevel = &levels[3];
    Walk(2);
    EXPECT_EQ(thing.state, GS_LEVELSTART);
    // Once per level end, then the level is left: both name its manager,
    // which is parked after.
    ASSERT_EQ(listener.ids, (std::vector<int32_t>{kGameEventLevelEnded, kFrameworkEventExitLevel}));
    EXPECT_EQ(listener.last.eventId, kFrameworkEventExitLevel);
    EXPECT_EQ(listener.last.channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(listener.last.managerId, -1);
    EXPECT_EQ(listener.last.payload, reinterpret_cast<uintptr_t>(manager));
    EXPECT_TRUE(framework->metaManager.IsParked(manager));
    EXPECT_EQ(g_gameThingTestCallbacks, 2);
    EXPECT_EQ(g_gameThingTestRunning, 1);
    EXPECT_EQ(GameMessages_RunningCallbacks, 0);
    EXPECT_EQ(g_gameThingTestLeft, &world);
    EXPECT_EQ(QoSeamCalls("Levels_NextLevelHook"), 1);
    EXPECT_EQ(QoSeamCalls("QoFileResetLevelNames"), 1);
    framework->RemoveEventListener(&listener);
    world.thingManager = nullptr;
    framework->metaManager.DestroyManager(&manager);
}

TEST_F(GameThingTest, LevelExitReplaysTheSameWorld) {
    Playing(2);
    levelExitRequested = levelExitArmed = 1;
    Walk(1);
    EXPECT_EQ(thing.state, GS_LEVELDONE);
    Fade_SetCurrent(nullptr);
    Walk(1);
    EXPECT_EQ(thing.state, GS_PLAYSTART);
    EXPECT_EQ(levelExitArmed, 0);
    EXPECT_EQ(Fade_CurrentKind(), -1);  // no transition kind 2 on a level exit
    EXPECT_EQ(QoSeamCalls("Levels_AreaEntryCheck"), 0);
    Walk(2);
    EXPECT_EQ(thing.state, GS_LEVELPLAY);  // plays on: the request was served
    EXPECT_EQ(levelExitRequested, 0);
    EXPECT_EQ(levelExitArmed, 1);
    EXPECT_EQ(world.level, &levels[2]);
    // With the restart switch the level end chooses the next level instead.
    levelExitRequested = 1;
    Game_RestartSwitch = 1;
    Walk(2);
    EXPECT_EQ(thing.state, GS_LEVELSTART);
}

TEST_F(GameThingTest, NextLevelChoiceInPlayMode) {
    LevelData followOn{};
    followOn.index = 3;
    struct Case {
        int32_t played;
        int32_t requested;  // -1 none
        bool adventure;
        int32_t stay;
        const LevelData* expected;
        int32_t playModeAfter;
    };
    const Case cases[] = {
        {1, 2, false, 0, &followOn, 1},   // a hub with a follow-on level
        {0, 2, false, 0, &levels[2], 1},  // from the front end: unchanged
        {2, 3, false, 0, &levels[0], 0},  // back to the front end
        {2, 3, false, 2, &levels[3], 1},  // the stay option keeps it
        {2, 3, true, 0, &levels[0], 0},   // an adventure's foreign level
        {2, -1, false, 0, &levels[0], 0},
    };
    for (const Case& c : cases) {
        Reset();
        Levels_HubLinks[1] = {&levels[1], &followOn};
        BuilderAdventure adventure{nullptr};
        Builder_Adventure = c.adventure ? &adventure : nullptr;
        g_gameFlow.stayOption = c.stay;
        playMode = 1;
        Playing(c.played);
        nextLevel = c.requested == -1 ? nullptr : &levels[c.requested];
        nextLevelIndex = c.requested;
        thing.state = GS_LEVELDONE;
        Walk(1);
        EXPECT_EQ(nextLevel, c.expected) << c.played << " " << c.requested;
        EXPECT_EQ(nextLevelIndex, c.expected->index);
        EXPECT_EQ(playMode, c.playModeAfter);
        EXPECT_EQ(QoSeamCalls("Game_ClearGizmoPersistence"), 1);
        EXPECT_EQ(Game_PlayModeComplete, 0);
    }
}

TEST_F(GameThingTest, LeavingALevelStoresWhatThePlayersCarry) {
    struct Case {
        uint32_t nextFlags;
        int32_t won;
        int32_t carry;
    };
    const Case cases[] = {
        {0, 0, 1},
        {0x40, 0, 0},  // the next level takes no items along
        {0, 1, 0},     // a won level clears the item table after the store
    };
    for (const Case& c : cases) {
        Reset();
        Playing(2);
        levels[3].flags = c.nextFlags;
        nextLevel = &levels[3];
        nextLevelIndex = 3;
        Game_LevelWon = c.won;
        thing.state = GS_LEVELDONE;
        Walk(1);
        EXPECT_EQ(GizItem_Persistence.carry, c.carry) << c.nextFlags << " " << c.won;
    }
    levels[3].flags = 0;
}

TEST_F(GameThingTest, NextLevelAreaCoinsAndStartMode) {
    GameObject member{};
    member.carriedCoins = 40;
    member.partyFlags = 1;
    Party_Members[0] = &member;
    Party_Count = 1;
    auto save = std::make_unique<SaveGameData>();
    g_saveGameData = save.get();
    SaveGame_SetCoins(60);

    // Leaving the hub area's level for a level of area 1: the coins are
    // banked, the area changes and the party starts afresh.
    Playing(2);
    currentAreaIndex = nextAreaIndex = 0;
    nextLevel = &levels[3];
    thing.state = GS_LEVELDONE;
    Walk(1);
    EXPECT_EQ(SaveGame_Coins(), 100);
    EXPECT_EQ(member.carriedCoins, 0);
    EXPECT_EQ(nextAreaIndex, 1);
    EXPECT_EQ(currentAreaIndex, 0);
    EXPECT_EQ(Party_StartMode, 2);
    EXPECT_EQ(QoSeamCalls("DoorNet_ClearRoute"), 1);
    EXPECT_EQ(QoSeamCalls("Party_ReleaseRecord"), 1);
    EXPECT_EQ(QoSeamCalls("AreaProgress_Save"), 1);
    EXPECT_EQ(thing.state, GS_LEVELSTART);

    // The same area: start mode 1, or 2 once the level was won; the same-area
    // count grows. The entry check keeps the state when it answers non-zero.
    for (const int32_t won : {0, 1}) {
        Reset();
        Party_Count = 1;
        Playing(1);
        currentAreaIndex = nextAreaIndex = 0;
        nextLevel = &levels[2];
        Game_LevelWon = won;
        Levels_AreaEntryAnswer = 1;
        thing.state = GS_LEVELDONE;
        Walk(1);
        EXPECT_EQ(Party_StartMode, won ? 2 : 1);
        EXPECT_EQ(g_gameFlow.sameAreaCount, 1);
        EXPECT_EQ(thing.state, GS_LEVELDONE);
        EXPECT_EQ(g_levelBookkeepingCalls, 0);  // no save buffer: no level-exit write
    }

    // A hub-entry area becomes the requested area and raises the flag.
    Reset();
    areas[1].flags = kAreaFlagHubEntry;
    Playing(2);
    nextLevel = &levels[3];
    thing.state = GS_LEVELDONE;
    Walk(1);
    EXPECT_EQ(nextAreaIndex, 1);
    EXPECT_EQ(Game_HubAreaEntry, 1);
    g_saveGameData = nullptr;
}

TEST_F(GameThingTest, LevelChangeMessages) {
    MessageBoardScope board;
    ZUBOMessage* brawl = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {"BrawlMinicut", 0, nullptr});
    ASSERT_NE(brawl, nullptr);
    brawl->set = 1;
    brawl->value = 3.0f;
    freePlay = 1;
    Player2_Active = 1;
    Mission_Global.active = 1;
    challengeMode = 1;
    areas[1].group = 4;
    areas[1].flags = kAreaFlagChallenge;
    nextAreaIndex = currentAreaIndex = 1;
    thing.state = GS_LEVELSTART;
    Step();
    for (const char* name : {"FreePlay", "Player2Active", "MissionMode", "ChallengeMode"}) {
        const ZUBOMessage* message = ZUBOMessageSys::Find(Game_MessageSys, name, 0);
        ASSERT_NE(message, nullptr) << name;
        EXPECT_EQ(message->set, 1) << name;
        EXPECT_EQ(message->type, 2) << name;
        EXPECT_EQ(message->second, 0) << name;
        EXPECT_EQ(message->value, 1.0f) << name;
    }
    EXPECT_EQ(brawl->set, 0);  // game variant 2
    EXPECT_EQ(brawl->value, 0.0f);
    EXPECT_EQ(challengeMode, 1);  // a challenge area keeps it
    EXPECT_EQ(Mission_Global.active, 1);

    // Another variant keeps the brawl messages; a plain area clears the
    // challenge and the mission.
    GameVariant = kGameVariantFenn;
    brawl->set = 1;
    areas[1].flags = 0;
    thing.state = GS_LEVELSTART;
    Step();
    EXPECT_EQ(brawl->set, 1);
    EXPECT_EQ(challengeMode, 0);
    EXPECT_EQ(Mission_Global.active, 0);
    // Set before the clear.
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "ChallengeMode", 0)->value, 1.0f);

    // Another area: every message goes; the level change's own are made anew.
    // The level logic's kept messages are forgotten with them.
    LevelLogic_MusicTrackIndex = LevelLogic_CarSmash = brawl;
    LevelLogic_Sled.flameOn = LevelLogic_Sled.whipSwitch = LevelLogic_Sled.complete = brawl;
    brawl = nullptr;
    nextAreaIndex = 0;
    thing.state = GS_LEVELSTART;
    Step();
    EXPECT_EQ(ZUBOMessageSys::Find(Game_MessageSys, "BrawlMinicut", 0), nullptr);
    EXPECT_EQ(Game_MessageSys->messages.count, 4);
    for (ZUBOMessage* kept :
         {LevelLogic_MusicTrackIndex, LevelLogic_CarSmash, LevelLogic_Sled.flameOn,
          LevelLogic_Sled.whipSwitch, LevelLogic_Sled.complete})
        EXPECT_EQ(kept, nullptr);
    LevelLogicResetForTests();

    // Without a message system the level change sets none.
    ZUBOMessageSys_Destroy();
    thing.state = GS_LEVELSTART;
    Step();
    EXPECT_EQ(Game_MessageSys, nullptr);
}

TEST_F(GameThingTest, JoinScan) {
    QoPad pads[2] = {};
    QoPad* records[4] = {&pads[0], &pads[1], nullptr, nullptr};
    GameSetPadArray(records);
    pads[0].state.pressed = kGamePadStart;
    pads[1].deviceSlot = 5;
    pads[1].flags = kQoPadPresent;
    pads[1].state.buttons = kGamePadFaceButtons[2];
    QoPadSlotTable[5].active = 1;
    thing.state = GS_PRESSSTART;
    Step();
    EXPECT_EQ(QoSeamCalls("Players_Join"), 1);
    EXPECT_EQ(QoSeamCalls("GamePads_RefreshJoinMasks"), 2);
    EXPECT_EQ(GamePads_ButtonSeen[1], 1);
    // Nothing pressed or held leaves the byte; a pad gone clears it.
    pads[1].state.buttons = 0;
    Step();
    EXPECT_EQ(GamePads_ButtonSeen[1], 1);
    QoPadSlotTable[5].active = 0;
    Step();
    EXPECT_EQ(GamePads_ButtonSeen[1], 0);
    EXPECT_EQ(thing.state, GS_PRESSSTART);
    QoPadResetForTests();
}

TEST_F(GameThingTest, LevelFrameEndTest) {
    struct Case {
        int32_t exit;
        bool next;
        int32_t fadeMode;
        float fadeLevel;
        int32_t quitToHub;
        bool released;
        bool ends;
    };
    const Case cases[] = {
        {0, false, 0, 0.0f, -1, true, false},  // nothing asked
        {1, false, 0, 0.0f, -1, true, true},
        {0, true, 0, 0.0f, -1, true, true},
        {1, false, 2, 0.5f, -1, true, false},  // fading out
        {1, false, 2, 1.0f, -1, true, true},   // faded out
        {0, true, 0, 0.0f, 4, true, false},    // quitting to the hub: only the exit counts
        {1, false, 0, 0.0f, 4, true, true},
        {1, false, 0, 0.0f, -1, false, false},  // customiser characters not let go
    };
    for (const Case& c : cases) {
        Reset();
        Playing(2);
        levelExitRequested = c.exit;
        nextLevel = c.next ? &levels[3] : nullptr;
        Fade_Select(0);
        Fade_Begin(c.fadeMode);
        Fade_SetLevel(c.fadeLevel);
        Levels_QuitToHubIndex = c.quitToHub;
        Customiser_Running.store(c.released ? 0 : 1);
        Step();
        EXPECT_EQ(thing.state, c.ends ? GS_LEVELDONE : GS_LEVELPLAY)
            << c.exit << c.next << c.fadeMode << c.quitToHub << c.released;
        EXPECT_EQ(QoSeamCalls("LevelConfig_Step"), c.ends ? 0 : 1);
    }
    // A level streaming for the next level waits for it in state 3.
    Reset();
    Playing(2);
    nextLevel = &levels[3];
    Levels_StreamingIndex = 1;
    Step();
    EXPECT_EQ(thing.state, GS_LEVELENDWAIT);
    EXPECT_EQ(QoSeamCalls("Levels_ReleaseStreamedWorld"), 1);
    EXPECT_FALSE(Levels_IsLoadAborted());  // no stream job runs: nothing to abort
    Area_DataReady.store(1);               // the wait holds until the area data are ready
    Step();                                // then, with no icon, it answers at once: 16
    EXPECT_EQ(thing.state, GS_LEVELDONE);
}

TEST_F(GameThingTest, LevelFrameTimersPauseAndHalfLives) {
    Playing(2);
    Levels_StreamingIndex = 3;
    Levels_QuitToHubIndex = 1;
    Step();
    EXPECT_FLOAT_EQ(Levels_StreamTimer, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(Levels_HubReturnTimer, 1.0f / 30.0f);
    EXPECT_EQ(FrameBlendFactors[0], 0.0f);
    EXPECT_NEAR(FrameBlendFactors[13], 1.0f - std::pow(2.0f, -1.0f / 30.0f), 1e-6f);
    EXPECT_EQ(QoSeamCalls("LevelConfig_Step"), 1);
    EXPECT_EQ(QoSeamCalls("QoTimeBarMarkers"), 1);
    // Paused: no level update, no timers.
    Game_Paused = 1;
    Step();
    EXPECT_EQ(QoSeamCalls("LevelConfig_Step"), 1);
    EXPECT_FLOAT_EQ(Levels_StreamTimer, 1.0f / 30.0f);
    EXPECT_EQ(QoSeamCalls("Game_LateFrameHook"), 2);
    // The stream pause stops the level update too, not the hub timer.
    Game_Paused = 0;
    Levels_StreamPause = 1;
    Step();
    EXPECT_EQ(QoSeamCalls("LevelConfig_Step"), 1);
    EXPECT_FLOAT_EQ(Levels_HubReturnTimer, 2.0f / 30.0f);
}

TEST_F(GameThingTest, ThePadsAreReadWhilePausedSoStartEndsThePause) {
    Playing(2);
    auto player = std::make_unique<GameObject>();
    player->input = PlayerPads_Claim();
    player->charFlags = kCharFlagPlayerControlled;
    QoPad engine{};
    engine.flags = kQoPadPresent;
    engine.state.pressed = kPadInputStart;
    player->input->enginePad = &engine;
    player->input->pad = 0;
    PlayerCharacters[0] = player.get();
    Players_Count = 1;
    GameTime = 1.0f;
    Game_Paused = 1;
    g_gamePause.pausingPlayer = 0;
    Step();
    EXPECT_EQ(Game_Paused, 0);
    EXPECT_EQ(QoSeamCalls("LevelConfig_Step"), 1);  // the level update runs again
    PlayerCharacters[0] = nullptr;
    Players_Count = 0;
    PlayerPadsResetForTests();
    GamePauseResetForTests();
}

TEST_F(GameThingTest, AttractMovieOnlyWithItsSwitch) {
    thing.state = GS_ATTRACT;
    Step();
    EXPECT_EQ(Fade_CurrentKind(), -1);
    EXPECT_EQ(thing.state, GS_FRONTENDREQ);
    // The movie player refuses the movie; the loop goes on, the world is
    // given back.
    EXPECT_EQ(Movie_Play("attract", nullptr, nullptr, 0.0f, 1.0f, 10, 0), 0);
    g_gameFlow.moviesEnabled = 1;
    Boot_JoinedPlayer = 1;
    g_gameFlow.selectedLevel = 3;
    nextLevel = nullptr;
    thing.state = GS_ATTRACT;
    Step();
    // The refused movie flushed the engine's frames.
    QoEngineViewResetForTests();
    QoFrameResetForTests();
    QoBufferLockModeResetForTests();
    EXPECT_EQ(Fade_CurrentKind(), 2);
    EXPECT_EQ(WorldInfo_Current, &world);
    EXPECT_EQ(thing.state, GS_LEVELSTART);  // a joined player at boot skips the start screen
    EXPECT_EQ(Movie_CurrentClip, -1);       // the attract clip is over
    // ... straight into the selected level.
    EXPECT_EQ(nextLevel, &levels[3]);
    EXPECT_EQ(nextLevelIndex, 3);
}

}  // namespace
