// The level update's order of steps over recording seams: a running and a
// frozen frame, a cutscene, a builder level, the levels that stop before the
// last step, the pause rules and the transition into a requested level.
#include "game/flow/LevelUpdate.h"

#include "davade/pc/qogamepads.h"
#include "davade/qo3d/qoframeswitches.h"
#include "davade/qo3d/qotexmatrix.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AISys.h"
#include "game/bosses/BossSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharTick.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Phobia.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/ItemHooks.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameSeams.h"
#include "game/framework/ZuboGameThing.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/LevelStreaming.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/leveldata.h"

#include "game/gizmokinds/pickups/PickupTypes.h"

#include "game/flow/GameFlags.h"
#include "game/interactions/TakeOver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

const Calls kLevelUpdateRunning = {
    // 1-5
    "LevelConfig_Step", "Game_HandEngineThreads",
    // 7
    "SoundPlayers_Step", "AudioConfig_FrameStep",
    // 10 a-c
    "DynamicLights_Step", "LevelFx_SpecialStep", "Cutscenes_Update", "Levels_StreamStep",
    "AIPaths_Update", "Effects_Update", "LightEffects_Update", "CurioPlatforms_Update",
    "CharReactions_Update", "Grabbers_Update", "LevelFx_Sections",
    // d-h
    "GizmoKind_Update", "BuilderEditor_Update", "CritterPit_Step",
    // the life step: the crate of SetUp opens (its sound and rumble note nothing)
    "Effects_FireNamed", "Effects_FireNamed",
    // the characters' frame (no character in the level)
    "CharGrid_Build", "Chars_RefreshLinkedObjects", "Footprints_Update", "Players_EndFrame",
    "Chars_CreatureAttackFollowUp", "CharBehaviour_CleanUp",
    // i (the carryable items' step notes nothing)
    "LevelFx_Sections2", "Detonators_Update", "LevelSfx_TimerStep", "PushStates_Update",
    "GizmoKind_PostUpdate", "BuilderEditor_PostUpdate", "Hud_Panels", "AbilityEffects_Update",
    "Party_RosterStep", "TrackedPairs_Update",
    // j-o
    "Level_MenuHook", "HazardRegions_Update", "LevelFx_SectionStep", "CurioCounters_Update",
    "InteractiveDisplay_AdjustCamera", "GameCam_InScriptedMove", "GameCam_PartyPowerUp",
    "Occlusion_Refresh", "Chars_BoundingBoxes", "LevelConfig_ViewStep", "WallShuffle_Update",
    // 11-16
    "Fade_OverlayStep", "QoTimeStep", "FadeColour_Step", "Chars_ModeStep",
    // 18
    "Chars_MovementModes", "Builder_Step", "Chars_ControlRoutine"};

// The life step's first note in these frames (the crate opening).
constexpr const char* kLifeStepMark = "Effects_FireNamed";

const Calls kLevelUpdateFrozen = {
    "LevelConfig_Step", "Game_HandEngineThreads", "SoundPlayers_Step", "AudioConfig_FrameStep",
    // 9
    "GUI_RefreshVisitors", "Level_MenuHook", "CurioPlatforms_Refresh",
    // 11-16
    "Fade_OverlayStep", "QoTimeStep", "FadeColour_Step", "Chars_ModeStep"};

class LevelUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        nextLevel = nullptr;  // other suites may leave a level of theirs there
        level = LevelData{};
        level.index = 2;
        area = AreaData{};
        level.area = &area;
        world = WorldInfo{};
        world.level = &level;
        world.particleSlot = -1;
        world.builderLevelIndex = -1;
        world.aiSys = &aiSys;   // the characters' AI frame shows by starting the AI's frame
        kinds.Install(&world);  // a kind whose update and post-update are noted
        WorldInfo_Current = &world;
        player = GameObject{};
        player.charFlags = kCharFlagPlayerControlled;
        PlayerCharacters[0] = &player;
        // A creature in a crate that opens at the next life step, which
        // marks where the life step runs.
        CharDeathsResetForTests();
        crated = GameObject{};
        Creature_SpawnInCrate(&crated, 0.0f, 0.0f);
    }
    void TearDown() override {
        GameSeams_ResetForTests();
        GameFlowResetForTests();
        CharTickResetForTests();  // the characters' frame keeps its flicker and countdowns
        CharDeathsResetForTests();
        currentAreaIndex = -1;
        Areas_List = nullptr;
        Areas_Count = 0;
    }

    Calls Run() {
        QoSeamsResetForTests();
        timer = 5;
        Level_Update(&world, &timer);
        Calls calls;
        for (int32_t i = 0; i < QoSeamCallCount(); ++i)
            calls.emplace_back(QoSeamCallAt(i));
        return calls;
    }
    static bool Has(const Calls& calls, const char* name) {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    void PauseRequest() { GamePads_PauseRequests[0] = GamePads_PauseRequests[1] = 1; }

public:
    LevelData level;
    AreaData area;
    WorldInfo world{};
    AISys aiSys;
    SeamKinds kinds;
    GameObject player;
    GameObject crated{};
    int32_t timer = 0;
};

TEST_F(LevelUpdateTest, RunningFrameOrder) {
    ItemHooksResetForTests();
    const int32_t envMaps = QoRndrTextureMatrixChanges();
    // The pickups' frame: the coins of this frame leave for the counter
    // from no delay again, and the types are enabled for the mode.
    Pickups_Level.flyDelay[0] = Pickups_Level.flyDelay[1] = 0.4f;
    Pickups_Row(10)->disabled = 0;
    EXPECT_EQ(Run(), kLevelUpdateRunning);
    EXPECT_EQ(Pickups_Level.flyDelay[0], 0.0f);
    EXPECT_EQ(Pickups_Level.flyDelay[1], 0.0f);
    EXPECT_EQ(Pickups_Row(10)->disabled, 1) << "the charkit outside a challenge run";
    EXPECT_EQ(QoRndrTextureMatrixChanges(), envMaps + 1) << "the view's sphere map, once a frame";
    EXPECT_GT(FireFlicker_Channels[0].current, 0.0f);  // the item lights' flicker moved
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(QoSceneFreeze, 1);
    EXPECT_EQ(QoTimeScaleWord, 0.0f);
    EXPECT_EQ(QoPrimDrawMode, -1);
    EXPECT_FLOAT_EQ(QoAnimSpeed, GameFrameTime * 60.0f);
}

// The level's object sounds play in its update: a still, shown object's
// sound that plays while shown is started once, and again only after the
// object was hidden in between.
TEST_F(LevelUpdateTest, TheLevelsObjectSoundsPlayInItsUpdate) {
    QoScene scene = {};
    QoSceneInstance instance = {};
    instance.flags = kQoInstanceVisible;
    SpecialSfxSound sound = {};
    sound.flags = kSfxSoundAlways | kSfxSoundWhileVisible;
    sound.engineId = -1;
    SpecialSfxGroup group = {};
    group.special = {&scene, nullptr, &instance};
    group.first = &sound;
    ZuboSpecial object(nullptr);
    SpecialSfxEmitter emitter = {};
    emitter.group = &group;
    emitter.object = &object;
    world.sfxEmitters = &emitter;
    Run();
    EXPECT_TRUE(sound.flags & kSfxSoundFired);
    instance.flags = 0;
    Run();
    EXPECT_FALSE(sound.flags & kSfxSoundFired) << "hidden: ready to play again";
    world.sfxEmitters = nullptr;
}

// The fear lists start each running frame from what the level's hook adds.
TEST_F(LevelUpdateTest, RunningFrameRefillsTheFearLists) {
    PhobiaResetForTests();
    const QoVec at = {};
    Phobia_AddSource(&at, 1.0f, &player);
    Phobia_CollectHook = [] {
        const QoVec zone = {1.0f, 0.0f, 1.0f};
        Phobia_AddSafeZone(&zone, 2.0f, 1);
    };
    Run();
    EXPECT_EQ(Phobia_Frame.sourceCount, 0);
    EXPECT_EQ(Phobia_Frame.zoneCount, 1);
    PhobiaResetForTests();
}

TEST_F(LevelUpdateTest, EveryUpdateCountsOneFrameOfTheLevel) {
    struct Case {
        int32_t paused;
        int32_t before;
        int32_t after;
    };
    // Running and frozen frames both count; the count stops at its top.
    for (const Case c :
         {Case{0, 0, 1}, Case{0, 2, 3}, Case{1, 3, 4}, Case{0, INT32_MAX, INT32_MAX}}) {
        Game_Paused = c.paused;
        world.frameCounter = c.before;
        Run();
        EXPECT_EQ(world.frameCounter, c.after) << c.paused << " " << c.before;
    }
}

TEST_F(LevelUpdateTest, FrozenFrameOrder) {
    Game_Paused = 1;
    EXPECT_EQ(Run(), kLevelUpdateFrozen);
    EXPECT_EQ(QoSceneFreeze, 1);
    EXPECT_EQ(QoPrimDrawMode, 2);
    EXPECT_EQ(QoAnimSpeed, 0.0f);
    // Paused under the stream pause or during a screen grab, the frame runs.
    for (int32_t which = 0; which < 2; ++which) {
        SetUp();
        Game_Paused = 1;
        if (which)
            SetScreenGrabPending(1);
        else
            Levels_StreamPause = 1;
        // The take-over bookkeeping (which notes the area it restored
        // for) waits for the pause to end.
        TakeOverResetForTests();
        currentAreaIndex = 2;
        const Calls calls = Run();
        currentAreaIndex = -1;
        EXPECT_TRUE(Has(calls, kLifeStepMark)) << which;
        EXPECT_TRUE(Has(calls, "Chars_RefreshLinkedObjects")) << which;
        EXPECT_EQ(TakeOvers_Restored.area, -1) << which;
    }
    // The freeze word freezes an unpaused frame, streaming still runs (it
    // makes its prediction afresh: none here).
    SetUp();
    g_gameFlow.freezeWord = 1;
    world.area = &area;
    world.areaIndex = 0;
    Areas_List = &area;
    Areas_Count = 1;
    Levels_Predicted = 7;
    TakeOverResetForTests();
    currentAreaIndex = 2;
    const Calls calls = Run();
    currentAreaIndex = -1;
    Areas_List = nullptr;
    Areas_Count = 0;
    EXPECT_FALSE(Has(calls, kLifeStepMark));
    EXPECT_FALSE(Has(calls, "Chars_RefreshLinkedObjects"));
    EXPECT_EQ(Levels_Predicted, -1);
    EXPECT_EQ(TakeOvers_Restored.area, 2);            // the take-over bookkeeping ran
    EXPECT_FALSE(Has(calls, "Chars_MovementModes"));  // frozen: step 18 stops
}

TEST_F(LevelUpdateTest, CutsceneReplacesCharacterUpdate) {
    GameObject second{};
    second.charFlags = kCharFlagPlayerControlled;
    int32_t controls = 0;
    second.control = &controls;
    PlayerCharacters[3] = &second;
    player.control = nullptr;  // no control record: no cutscene control
    Cutscene_Running = 1;
    const Calls calls = Run();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Char_CutsceneControl"), 1);
    for (const char* skipped :
         {kLifeStepMark, "Chars_RefreshLinkedObjects", "Tagging_Step", "GizmoKind_PostUpdate",
          "HazardRegions_Update", "WallShuffle_Update", "Chars_ModeStep", "Chars_MovementModes"})
        EXPECT_FALSE(Has(calls, skipped)) << skipped;
    EXPECT_TRUE(Has(calls, "GizmoKind_Update"));
    EXPECT_EQ(calls.back(), "FadeColour_Step");  // stops at step 17
}

TEST_F(LevelUpdateTest, BuilderLevelRunsNoGizmoManagers) {
    level.flags = kLevelFlagHub;
    area.flags = kAreaFlagBuilder;
    Areas_List = &area;
    Areas_Count = 1;
    currentAreaIndex = 0;
    const Calls calls = Run();
    EXPECT_FALSE(Has(calls, "GizmoKind_Update"));
    EXPECT_FALSE(Has(calls, "GizmoKind_PostUpdate"));
    EXPECT_TRUE(Has(calls, "BuilderEditor_Update"));
    EXPECT_TRUE(Has(calls, "BuilderEditor_PostUpdate"));
    // Without the area's builder switch the gizmos run.
    area.flags = 0;
    EXPECT_TRUE(Has(Run(), "GizmoKind_Update"));
}

TEST_F(LevelUpdateTest, LevelsThatStopBeforeTheLastStep) {
    struct Case {
        uint32_t flags;
        uint32_t flags2;
    };
    for (const Case c : {Case{0x20, 0}, Case{0x80, 0}, Case{0, 0x400000}, Case{0, 0x800000}}) {
        level.flags = c.flags;
        level.flags2 = c.flags2;
        const Calls calls = Run();
        EXPECT_EQ(calls.back(), "Chars_ModeStep") << c.flags << " " << c.flags2;
    }
    // With the boss manager: its post-update and late update around the
    // movement modes, told whether the frame is frozen.
    level.flags = level.flags2 = 0;
    struct NotedManager : BigBossManager {
        void PostUpdate(bool paused) override {
            QoSeamCall("BigBossManager::PostUpdate");
            BigBossManager::PostUpdate(paused);
        }
        void LateUpdate(bool paused) override {
            QoSeamCall("BigBossManager::LateUpdate");
            BigBossManager::LateUpdate(paused);
        }
    } boss;
    Game_BossManager = &boss;
    Calls calls = Run();
    const Calls tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (Calls{"BigBossManager::PostUpdate", "Chars_MovementModes",
                           "BigBossManager::LateUpdate", "Builder_Step", "Chars_ControlRoutine"}));
    Game_Paused = 1;
    calls = Run();
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()),
              (Calls{"BigBossManager::PostUpdate", "BigBossManager::LateUpdate"}));
    Game_BossManager = nullptr;
}

TEST_F(LevelUpdateTest, PauseRules) {
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    // The first player-controlled slot pauses the game for its pad.
    player.charFlags = 0;
    GameObject second{};
    second.charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[2] = &second;
    PauseRequest();
    Run();
    EXPECT_EQ(g_gamePause.pauseDone, 1);
    EXPECT_EQ(g_gamePause.pausingPlayer, 2);
    EXPECT_EQ(Game_Paused, 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePausePage);
    // Already paused: nothing more.
    g_gamePause.pauseDone = 0;
    Run();
    EXPECT_EQ(g_gamePause.pauseDone, 0);

    // Each refusal leaves the requests and pauses nothing.
    struct Refusal {
        const char* what;
        void (*set)(LevelUpdateTest*);
    };
    const Refusal refusals[] = {
        {"area flag bit 1", [](LevelUpdateTest* t) { t->area.flags = kAreaFlagNoPause; }},
        {"level exit", [](LevelUpdateTest*) { levelExitRequested = 1; }},
        {"next level", [](LevelUpdateTest* t) { nextLevel = &t->level; }},
        {"transition",
         [](LevelUpdateTest*) {
             Fade_Select(0);
             Fade_SetLevel(0.5f);
         }},
        {"may-pause hook",
         [](LevelUpdateTest* t) { t->level.mayPause = [](LevelData*) { return false; }; }},
        {"cutscene", [](LevelUpdateTest*) { Cutscene_Running = 2; }},
        {"builder test", [](LevelUpdateTest*) { Builder_TestWord = 1; }},
    };
    for (const Refusal& r : refusals) {
        SetUp();
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        r.set(this);
        PauseRequest();
        Run();
        EXPECT_EQ(g_gamePause.pauseDone, 0) << r.what;
        EXPECT_EQ(ApiMenu_GetStackDepth(), 0) << r.what;
        EXPECT_EQ(GamePads_PauseRequests[0], 1) << r.what;
    }

    // A status level whose hub guide is in state 11 opens the pause page.
    SetUp();
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    level.flags = kLevelFlagStatus;
    HubGuide_State = 11;
    PauseRequest();
    Run();
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePauseMenuPage);
    EXPECT_EQ(g_gamePause.pauseDone, 0);
    // With a page open on the menu stack the requests are dropped.
    Run();
    EXPECT_EQ(GamePads_PauseRequests[0], 0);
    EXPECT_EQ(GamePads_PauseRequests[1], 0);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 1);
}

TEST_F(LevelUpdateTest, TransitionIntoARequestedLevel) {
    LevelData next{};
    next.index = 3;
    AreaData nextArea{};
    next.area = &nextArea;
    Fade_PlainChooser = [](LevelData*) { return 4; };
    Fade_PairChooser = [](LevelData*) { return 5; };
    struct Case {
        bool nextInSameArea;
        bool fromFrontEnd;
        int32_t kind;
    };
    for (const Case c : {Case{false, false, 5}, Case{true, false, 4}, Case{false, true, 5}}) {
        SetUp();
        Fade_PlainChooser = [](LevelData*) { return 4; };
        Fade_PairChooser = [](LevelData*) { return 5; };
        next.area = c.nextInSameArea ? &area : &nextArea;
        if (c.fromFrontEnd)
            frontEndLevel = &level;
        nextLevel = &next;
        Run();
        EXPECT_EQ(Fade_CurrentKind(), c.kind) << c.nextInSameArea << c.fromFrontEnd;
        EXPECT_EQ(Fade_GetMode(), 2);
    }
    // A running transition keeps its kind; once it has begun nothing more.
    SetUp();
    nextLevel = &next;
    Fade_Select(1);
    Run();
    EXPECT_EQ(Fade_CurrentKind(), 1);
    EXPECT_EQ(Fade_GetMode(), 2);
    // From a status level to a level whose area entry lacks bit 1: no wipe,
    // the level is set at once and the screen grab request cleared.
    SetUp();
    level.flags = kLevelFlagStatus;
    nextLevel = &next;
    SetScreenGrabPending(1);
    Fade_Select(0);
    Run();
    EXPECT_EQ(Fade_GetLevel(), 1.0f);
    EXPECT_EQ(Fade_GetMode(), 0);
    EXPECT_EQ(IsScreenGrabPending(), 0);
}

}  // namespace
