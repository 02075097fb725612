// The yard's flow boxes through the level load: the content tool writes the
// yard and its flow-box file (tools/content/data/yard.txt, yardflow.txt),
// the level load reads the file with the game's action table and gizmo
// kinds, and the level's start and first flow pass fire its start box: the
// knock's sample is registered at load and played, the gate obstacle plays
// and the clock gizmo, hidden until then, is shown. The gizmos' update counts
// the clock down; when it pings the coin picks one of the two chimes.
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "dovidaz/Sound/SoundSample.h"
#include "game/ai/FlowActions.h"
#include "game/ai/GameGizTypes.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CamShots.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/scenes/GizmoMiniCut.h"
#include "game/gizmokinds/turrets/GizHack.h"
#include "game/gizmokinds/turrets/GizmoPuzzle.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintSystem.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemaths.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr GameHintDef kYardFlowHints[] = {
    {0, "NONE", nullptr, 1},
    {1, "JUMP", nullptr, 1},
    {2, "CARRY", nullptr, 1},
    {3, "BUILDIT", nullptr, 1},
};

// The level's characters made the given ones while it lasts.
struct YardFlowChars {
    YardFlowChars(GameObject* chars, int32_t count) {
        GameObjects = chars;
        NumGameObjects = count;
    }
    ~YardFlowChars() {
        GameObjects = saved;
        NumGameObjects = savedCount;
    }
    YardFlowChars(const YardFlowChars&) = delete;
    YardFlowChars& operator=(const YardFlowChars&) = delete;
    GameObject* const saved = GameObjects;
    const int32_t savedCount = NumGameObjects;
};

struct YardFlowTest : levelload_test::LevelLoadTest {
    std::vector<unsigned char> hintArena = std::vector<unsigned char>(4096);
    std::vector<unsigned char> kindArena = std::vector<unsigned char>(64 * 1024);
    std::unique_ptr<SoundInterface> sounds;

    void SetUp() override {
        // The yard, its flow-box file and its gizmo file, as the build writes
        // them. They are built before the level layers are set up: the gizmo
        // file's builder runs the game's gizmo code on pools of its own and
        // lets go of them (and of the file layer) when it is done.
        std::vector<content::Block> blocks;
        content::Error error;
        for (const char* description : {"yard.txt", "yardflow.txt", "yarditems.txt"})
            ASSERT_TRUE(content::ParseFile(
                std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + description, &blocks,
                &error))
                << error.Text();
        content::Files files;
        ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
        LevelLoadTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetRecords();
        ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();
        // The hint table the game's start-up makes, as far as the yard uses it.
        uintptr_t hints = reinterpret_cast<uintptr_t>(hintArena.data());
        Hints_Init(&hints, hints + hintArena.size(), 4, kYardFlowHints);
        PrepareLevel("yard", "Yard");

        // What the game's start-up gives every level: the gizmo kinds, the
        // flow action table and the sound table's samples.
        uintptr_t kindCursor = reinterpret_cast<uintptr_t>(kindArena.data());
        uintptr_t kindEnd = kindCursor + kindArena.size();
        RegisterGizmoTypes_GAME(&kindCursor, &kindEnd);
        LevelScript_RegisterActions();
        if (!g_soundInterface) {
            sounds = std::make_unique<SoundInterface>();
            ASSERT_TRUE(sounds->Init());
        }
        for (const char* name : {"thud", "thud_soft"}) {
            SoundSample sample{};
            sample.name = SoundPoolStrDup(name);
            g_soundInterface->AddSample(&sample);
        }
    }
    // The yard loaded and started, with the gate of its gizmo file.
    void LoadAndStart() {
        WorldInfo_Load(&world);
        ASSERT_EQ(world.loaded, 1);
        ASSERT_NE(world.gizmos, nullptr);
        ASSERT_NE(world.gizFlow, nullptr);
        gate = GizmoObstacle_From(
            Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_gate"));
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(gate->animSet, nullptr);
        ASSERT_NE(gate->animSet->head, nullptr) << "the gate's special is in its set";
        GizFlow_LevelSetUp(&world);
    }
    GizmoObstacle* gate = nullptr;
    // The yard loaded and started, and its plate (null when missing).
    GizmoObstacle* LoadPlate() {
        LoadAndStart();
        return HasFatalFailure() ? nullptr
                                 : GizmoObstacle_From(Gizmos_FindObjectByName(
                                       world.gizmos, GizKind_Obstacle, "yard_plate"));
    }
    void TearDown() override {
        delete world.gizFlow;
        world.gizFlow = nullptr;
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        sounds.reset();
        ResetRecords();
        LevelLoadTest::TearDown();
    }
    static void ResetRecords() {
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
        FlowBoxesResetForTests();
        LAGizmoKindSeamsResetForTests();
        BlastApplySeamsResetForTests();
        LevelSfxResetForTests();
        CamShotsResetForTests();
        HintSystemResetForTests();
        GameCam_CutRequest = GameCamCut{};
        GameRandom_Reset();
    }
};

TEST_F(YardFlowTest, TheStartBoxKnocksPlaysTheGateAndShowsTheClock) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GIZFLOW* graph = world.gizFlow;
    ASSERT_EQ(graph->boxes.GetCount(), 18);  // the pot socket's two last
    FLOWBOX* start = GizFlow_FindBoxByName(graph, "yard_start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->kind, kFlowBoxAction);
    // The samples are registered while the file is read.
    ASSERT_EQ(LevelSfx_Record.registeredCount, 6);
    EXPECT_STREQ(LevelSfx_Record.registered[0], "thud");
    EXPECT_STREQ(LevelSfx_Record.registered[2], "thud_soft");
    EXPECT_STREQ(LevelSfx_Record.registered[3], "thud") << "the coin order's knock";
    EXPECT_STREQ(LevelSfx_Record.registered[4], "thud") << "the panel's knock";
    EXPECT_STREQ(LevelSfx_Record.registered[5], "thud_soft") << "the light beam receiver's knock";
    GizmoBase* clock = Gizmos_FindObjectByName(world.gizmos, GizKind_Timer, "yard_clock");
    ASSERT_NE(clock, nullptr);

    // The level has started: the clock is hidden until its parent fires.
    EXPECT_FALSE(clock->flags & kGizmoVisible);
    EXPECT_EQ(Sfx_RawRecord.calls, 0);
    EXPECT_NE(gate->animSet->progressState, kGameAnimToEnd);

    GizFlow_Update(graph);
    EXPECT_TRUE(start->flags & kFlowDone);
    EXPECT_EQ(Sfx_RawRecord.calls, 1);
    EXPECT_EQ(Sfx_RawRecord.sound, g_soundInterface->FindSample("thud"));
    GameAnimSet_UpdateProgress(gate->animSet);
    EXPECT_TRUE(GameAnimSet_IsPlaying(gate->animSet));
    EXPECT_GT(GameAnimSet_GetSpeed(gate->animSet), 0.0f) << "the gate rises";
    EXPECT_TRUE(clock->flags & kGizmoVisible);
    EXPECT_TRUE(clock->flags & kGizmoActive);

    // Fired once: a later pass does it all no more.
    GizFlow_Update(graph);
    EXPECT_EQ(Sfx_RawRecord.calls, 1);
}

// Forty-six seconds of the yard at 30 frames a second: the knock at the
// start, then one chime once the clock has run its 45 s, and no other.
TEST_F(YardFlowTest, TheClockChimesOnceAfterFortyFiveSeconds) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    constexpr float kFrame = 1.0f / 30.0f;
    int32_t chimeFrame = -1;
    for (int32_t frame = 1; frame <= 1380; ++frame) {
        Gizmos_Update(world.gizmos, &world, kFrame);
        GizFlow_Update(world.gizFlow);
        if (Sfx_RawRecord.calls > 1 && chimeFrame < 0)
            chimeFrame = frame;
    }
    EXPECT_EQ(Sfx_RawRecord.calls, 2) << "the knock and one chime";
    EXPECT_NEAR(chimeFrame, 1351, 1) << "45 s after the clock started in the first frame";
    const int32_t chime = Sfx_RawRecord.sound;
    EXPECT_TRUE(chime == g_soundInterface->FindSample("thud") ||
                chime == g_soundInterface->FindSample("thud_soft"));
    int32_t fired = 0;
    for (const char* name : {"yard_chime", "yard_chime_soft"})
        if (GizFlow_FindBoxByName(world.gizFlow, name)->flags & kFlowDone)
            ++fired;
    EXPECT_EQ(fired, 1) << "the coin picks one of the two";
}

// The lever of the yard's gizmo file, pulled (its objects set moving, as the
// puller's hit frame does), comes down and stays down; its "Down" output
// fires the box that raises the second gate.
TEST_F(YardFlowTest, TheLeverComesDownAndRaisesTheSecondGate) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizSwitch* lever =
        GizSwitch_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Switch, "yard_lever"));
    GizmoObstacle* gate2 =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_gate2"));
    ASSERT_NE(lever, nullptr);
    ASSERT_NE(gate2, nullptr);
    ASSERT_NE(lever->animSet, nullptr);
    ASSERT_NE(lever->animSet->head, nullptr) << "the lever's arm is in its set";
    EXPECT_FALSE(lever->switchFlags & kGizSwitchReturns) << "it stays down";
    EXPECT_FALSE(GameAnimSet_IsPlaying(gate2->animSet));
    constexpr float kFrame = 1.0f / 30.0f;
    GizFlow_Update(world.gizFlow);
    EXPECT_EQ(lever->GetOutput(0, 0), 0);
    lever->switchFlags |= kGizSwitchInUse;
    lever->SetState(kGizSwitchMoving);
    EXPECT_TRUE(GameAnimSet_IsPlaying(lever->animSet)) << "its arm moves";
    Gizmos_Update(world.gizmos, &world, kFrame);
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    EXPECT_EQ(lever->state, kGizSwitchMoving) << "down only once the arm has stopped";
    // The arm arrives (the level's frame advances the scene's tracks).
    GameAnimSet_SnapToEnd(lever->animSet);
    bool raised = false;
    for (int32_t frame = 0; frame < 3 && !raised; ++frame) {
        Gizmos_Update(world.gizmos, &world, kFrame);
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        GizFlow_Update(world.gizFlow);
        raised =
            GameAnimSet_IsPlaying(gate2->animSet) && GameAnimSet_GetSpeed(gate2->animSet) > 0.0f;
    }
    EXPECT_EQ(lever->state, kGizSwitchDown);
    EXPECT_EQ(lever->GetOutput(0, 0), 1) << "\"Down\"";
    EXPECT_TRUE(raised) << "the second gate rises";
    EXPECT_TRUE(GizFlow_FindBoxByName(world.gizFlow, "yard_lever_down")->flags & kFlowDone);
}

// The plate's gate rises while a player stands within a metre of the plate;
// off it, nobody is present.
TEST_F(YardFlowTest, ThePlatesGateRisesWhileWrenStandsOnIt) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoObstacle* plate =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_plate"));
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->animSet->head, nullptr);
    auto wren = std::make_unique<GameObject>();
    wren->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren->playerIndex = 0;
    wren->pos = {8.3f, 0.0f, -12.2f};
    GameObject* const savedArray = GameObjects;
    const int32_t savedCount = NumGameObjects;
    GameObjects = wren.get();
    NumGameObjects = 1;
    constexpr float kFrame = 1.0f / 30.0f;
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    EXPECT_EQ(plate->GetOutput(2, 0), 1) << "\"Proximity\"";
    EXPECT_TRUE(GameAnimSet_IsPlaying(plate->animSet));
    EXPECT_GT(GameAnimSet_GetSpeed(plate->animSet), 0.0f) << "its gate rises";
    // Off the plate, nobody is present any more.
    wren->pos = {8.0f, 0.0f, -9.0f};
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    EXPECT_EQ(plate->GetOutput(2, 0), 0);
    GameObjects = savedArray;
    NumGameObjects = savedCount;
}

// A point handed to the obstacle pass counts as a trigger on the plate for
// that pass only; one off the plate, or one the level's filter refuses,
// counts for nothing.
TEST_F(YardFlowTest, AnExtraTriggerPointWorksThePlateForOnePass) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoObstacle* plate =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_plate"));
    ASSERT_NE(plate, nullptr);
    GameObject* const savedArray = GameObjects;
    const int32_t savedCount = NumGameObjects;
    NumGameObjects = 0;
    constexpr float kFrame = 1.0f / 30.0f;
    const QoVec on = {8.3f, 0.0f, -12.2f}, off = {8.0f, 0.0f, -9.0f};
    struct Case {
        const char* what;
        const QoVec* point;
        GizObstacleTriggerFilterFn filter;
        int32_t present;
    };
    const Case cases[] = {
        {"a point on the plate", &on, nullptr, 1},
        {"the next pass: the list is empty", nullptr, nullptr, 0},
        {"a point off the plate", &off, nullptr, 0},
        {"refused by the level", &on, [](const GizmoObstacle*, const QoVec*) { return false; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GizObstacle_TriggerPointFilter = c.filter;
        if (c.point) {
            EXPECT_EQ(GizObstacle_AddTriggerPoint(c.point), 1);
        }
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        EXPECT_EQ(plate->GetOutput(2, 0), c.present) << "\"Proximity\"";
        EXPECT_EQ(plate->lastTrigger, nullptr) << "no character set it off";
        EXPECT_EQ(GizObstacle_TriggerPointCount(), 0);
    }
    GizObstacle_TriggerPointFilter = nullptr;
    for (int32_t i = 0; i < kObstacleTriggerPointsMax; ++i)
        GizObstacle_AddTriggerPoint(&off);
    EXPECT_EQ(GizObstacle_AddTriggerPoint(&off), 0) << "the list is full";
    EXPECT_EQ(GizObstacle_AddTriggerPoint(nullptr), 0);
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    GameObjects = savedArray;
    NumGameObjects = savedCount;
}

// The plate asking for every player: it works only while each player in
// play stands on it. With the camera counting, the main camera's eye on the
// plate works it (kinds 1 and 5 only, and only while the camera is in a
// mode); a plate for characters of a stand-on type is worked by nobody.
TEST_F(YardFlowTest, AllPlayersOrTheCameraWorkThePlate) {
    GizmoObstacle* plate = LoadPlate();
    ASSERT_NE(plate, nullptr);
    std::vector<GameObject> players(2);
    for (int32_t i = 0; i < 2; ++i) {
        players[size_t(i)].charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        players[size_t(i)].playerIndex = int16_t(i);
    }
    const YardFlowChars chars(players.data(), 2);
    const GameCamera savedCamera = GameCam_Main;
    const QoVec on = {8.3f, 0.0f, -12.2f}, off = {8.0f, 0.0f, -9.0f};
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t kind;
        bool wrenOn, mateOn, cameraOn;
        int8_t cameraMode;
        int32_t present;
    };
    const Case cases[] = {
        {"one of two", 0, 1, true, false, false, CAM_NONE, 1},
        {"all players: one of two", kObstAllPlayers, 1, true, false, false, CAM_NONE, 0},
        {"all players: both", kObstAllPlayers, 1, true, true, false, CAM_NONE, 1},
        {"the camera: not counting", 0, 1, false, false, true, CAM_FOLLOW, 0},
        {"the camera counting", kObstCameraCounts, 1, false, false, true, CAM_FOLLOW, 1},
        {"the camera off the plate", kObstCameraCounts, 1, false, false, false, CAM_FOLLOW, 0},
        {"the camera in no mode", kObstCameraCounts, 1, false, false, true, CAM_NONE, 0},
        {"the camera on a kind 2 plate", kObstCameraCounts, 2, false, false, true, CAM_FOLLOW, 0},
        {"stand-on types only", kObstStandOnOnly, 1, true, true, false, CAM_NONE, 0},
    };
    constexpr float kFrame = 1.0f / 30.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plate->obstacleFlags = c.flags;
        plate->kind = c.kind;
        players[0].pos = c.wrenOn ? on : off;
        players[1].pos = c.mateOn ? on : off;
        GameCam_Main.mode = c.cameraMode;
        GameCam_Main.eye = c.cameraOn ? on : off;
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        EXPECT_EQ(plate->GetOutput(2, 0), c.present) << "\"Proximity\"";
    }
    GameCam_Main = savedCamera;
}

// While the builder tests its level the plate ignores who stands on it: its
// builder toggle off, it plays to its end; on, back to its start.
TEST_F(YardFlowTest, TheBuildersTestingModesPlayThePlateByItsToggle) {
    GizmoObstacle* plate = LoadPlate();
    ASSERT_NE(plate, nullptr);
    const YardFlowChars nobody(nullptr, 0);
    constexpr float kFrame = 1.0f / 30.0f;
    Builder_EditMode = 2;
    struct Case {
        const char* what;
        bool atEnd, toggle;
        int32_t plays;  // 1 forward, -1 back, 0 not at all
    };
    const Case cases[] = {
        {"off at its start: up", false, false, 1},
        {"on at its end: back", true, true, -1},
        {"off at its end: stays", true, false, 0},
        {"on at its start: stays", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameAnimSet_Deactivate(plate->animSet);
        if (c.atEnd)
            plate->SnapToEnd();
        else
            plate->ResetAnim();
        ASSERT_EQ(plate->AtEnd(), c.atEnd);
        plate->state =
            c.toggle ? plate->state | kObstBuilderToggle : plate->state & ~kObstBuilderToggle;
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        const float speed =
            GameAnimSet_IsPlaying(plate->animSet) ? GameAnimSet_GetSpeed(plate->animSet) : 0.0f;
        EXPECT_EQ(speed > 0.0f ? 1 : speed < 0.0f ? -1 : 0, c.plays);
    }
    Builder_EditMode = 0;
    plate->state &= ~kObstBuilderToggle;
}

// The plate made a level marker: the highest of its marker kind, it rises
// while it stands above the water and stops while the water covers it.
TEST_F(YardFlowTest, ALevelMarkerRisesAboveTheWaterOnly) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoObstacle* plate =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_plate"));
    ASSERT_NE(plate, nullptr);
    GameObject* const savedArray = GameObjects;
    const int32_t savedCount = NumGameObjects;
    NumGameObjects = 0;
    plate->kind = 9;
    plate->markerKind = 2;
    const float y = plate->position.y;
    constexpr float kFrame = 1.0f / 30.0f;
    struct Case {
        const char* what;
        float water;
        bool rising;
    };
    const Case cases[] = {
        {"no water", kObstacleNoWater, true},
        {"the water over it", y + 1.0f, false},
        {"the water just below it", y - 0.005f, false},
        {"the water well below it", y - 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GizObstacle_WaterLevel = c.water;
        plate->returnDelay = 7.0f;
        plate->returnTimer = 0.0f;
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        EXPECT_EQ(GizObstacle_MarkerTop[1], plate);
        EXPECT_FLOAT_EQ(GizObstacle_MarkerHeight[1], y);
        EXPECT_EQ(GizObstacle_MarkerTop[0], nullptr);
        EXPECT_EQ(plate->returnTimer == 7.0f, c.rising) << "played forward";
    }
    // While the builder edits, the marker is counted but stays where it is.
    GizObstacle_WaterLevel = kObstacleNoWater;
    Builder_EditMode = 1;
    plate->returnTimer = 0.0f;
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    Builder_EditMode = 0;
    EXPECT_EQ(GizObstacle_MarkerTop[1], plate);
    EXPECT_EQ(plate->returnTimer, 0.0f);
    GameObjects = savedArray;
    NumGameObjects = savedCount;
}

// The exit: while a player stands on the exit pad, the plate's "Proximity"
// output fires the box that chooses the shed as the next level and
// completes the yard; an AI character on the pad, or the player beside it,
// does nothing.
TEST_F(YardFlowTest, StandingOnTheExitPadCompletesTheYardWithTheShedNext) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoObstacle* exit =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_exit"));
    ASSERT_NE(exit, nullptr);
    FLOWBOX* reached = GizFlow_FindBoxByName(world.gizFlow, "yard_exit_reached");
    ASSERT_NE(reached, nullptr);
    // The shed, after the yard in the level list.
    LevelData levels[2] = {level, {}};
    Levels_SetDefaults(&levels[1], 1);
    std::snprintf(levels[1].file, sizeof levels[1].file, "%s", "Shed");
    levels[0].index = 0;
    levels[1].index = 1;
    LevelData* const savedList = Levels_List;
    const int32_t savedLevels = Levels_Count;
    Levels_List = levels;
    Levels_Count = 2;
    auto wren = std::make_unique<GameObject>();
    wren->charFlags = kCharFlagInUse | kCharFlagActive;
    wren->playerIndex = -1;
    GameObject* const savedArray = GameObjects;
    const int32_t savedCount = NumGameObjects;
    GameObjects = wren.get();
    NumGameObjects = 1;
    constexpr float kFrame = 1.0f / 30.0f;
    const auto frame = [&] {
        Gizmos_Update(world.gizmos, &world, kFrame);
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        GizFlow_Update(world.gizFlow);
    };
    struct Case {
        const char* who;
        QoVec at;
        bool player;
    };
    const Case nobody[] = {
        {"an AI character in the pad's middle", {-9.0f, 0.5f, -5.0f}, false},
        {"the player beside the pad", {-6.5f, 0.5f, -5.0f}, true},
    };
    for (const Case& c : nobody) {
        SCOPED_TRACE(c.who);
        wren->charFlags = kCharFlagInUse | kCharFlagActive |
                          (c.player ? uint32_t(kCharFlagPlayerControlled) : 0u);
        wren->playerIndex = c.player ? 0 : -1;
        wren->pos = c.at;
        frame();
        EXPECT_EQ(exit->GetOutput(2, 0), 0);
        EXPECT_FALSE(reached->flags & kFlowDone);
        EXPECT_EQ(Game_LevelWon, 0);
    }
    wren->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren->playerIndex = 0;
    wren->pos = {-8.2f, 0.5f, -4.4f};
    frame();
    EXPECT_EQ(exit->GetOutput(2, 0), 1) << "\"Proximity\"";
    EXPECT_TRUE(reached->flags & kFlowDone);
    EXPECT_NE(Game_LevelWon, 0);
    EXPECT_EQ(nextLevel, &levels[1]);
    Game_LevelWon = 0;
    nextLevel = nullptr;
    GameObjects = savedArray;
    NumGameObjects = savedCount;
    Levels_List = savedList;
    Levels_Count = savedLevels;
}

// Wren winding the winch cranks the third gate up; let go, it runs back
// down (the station starts it backwards).
TEST_F(YardFlowTest, WindingTheWinchCranksTheThirdGateUpAndLettingGoRunsItBack) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoTechno* winch =
        GizmoTechno_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Techno, "yard_winch"));
    GizmoObstacle* gate3 =
        GizmoObstacle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Obstacle, "yard_gate3"));
    ASSERT_NE(winch, nullptr);
    ASSERT_NE(gate3, nullptr);
    ASSERT_EQ(winch->TargetObstacle(), gate3) << "the winch's target is the third gate";
    CharContextIds_SetAll();
    ASSERT_GE(CharContextId_Techno, 0);
    auto wren = std::make_unique<GameObject>();
    PadInput pad = {};
    wren->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
    wren->playerIndex = 0;
    wren->input = &pad;
    wren->pos = winch->handlePoint;
    wren->ctx.contextId = int16_t(CharContextId_Techno);
    wren->ctx.ctxObject = winch;
    GameObject* const savedArray = GameObjects;
    const int32_t savedCount = NumGameObjects;
    GameObjects = wren.get();
    NumGameObjects = 1;
    constexpr float kFrame = 1.0f / 30.0f;
    pad.held = kPadInputCarry;
    // The station's pass drives the gate, whose own pass plays it the frame
    // after.
    bool up = false;
    for (int32_t i = 0; i < 4 && !up; ++i) {
        Gizmos_Update(world.gizmos, &world, kFrame);
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        up = GameAnimSet_IsPlaying(gate3->animSet) && GameAnimSet_GetSpeed(gate3->animSet) > 0.0f;
    }
    EXPECT_TRUE(up) << "the gate goes up";
    EXPECT_EQ(winch->operatorChar, wren.get());
    EXPECT_EQ(winch->GetOutput(1, 0), 1) << "\"Special Button Down\"";
    // Wren leaves the winch: nobody winds, and the station starts the gate
    // backwards (its own pass plays it back down the next frame).
    wren->ctx.contextId = -1;
    Gizmos_Update(world.gizmos, &world, kFrame);
    Gizmos_PostUpdate(world.gizmos, &world, kFrame);
    EXPECT_TRUE(gate3->state & kObstScriptStarted);
    EXPECT_EQ(gate3->speed, -1.0f);
    EXPECT_TRUE(winch->runFlags & kTechnoStationSilent);
    EXPECT_EQ(winch->operatorChar, nullptr);
    GameObjects = savedArray;
    NumGameObjects = savedCount;
    CharContextIdsResetForTests();
}

// With the chime the mini-cut of the yard's gizmo file looks at the crates:
// its two shots go one after the other into the camera's cut request, its
// "Playing" output turns on while the camera has them, and once the second
// has ended (blending back to the previous view) the camera is free again
// and the gizmo reports "Played". The hint volume over the pile in the pit
// asks for "BUILDIT".
TEST_F(YardFlowTest, TheChimeLooksAtTheCratesInTwoShotsAndTheCameraComesBack) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    auto* hint = dynamic_cast<GizmoHint*>(
        Gizmos_FindObjectByName(world.gizmos, GizKind_Hint, "yard_pile_hint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint->hintName, "BUILDIT");
    ASSERT_NE(hint->hintEntry, nullptr);
    EXPECT_EQ(hint->hintEntry->id, 3);
    EXPECT_EQ(hint->radius, 1.5f);
    // It stands over the pile of slabs in the pit.
    const GizmoBuildIt* pile = GizmoBuildIt_From(
        Gizmos_FindObjectByName(world.gizmos, Gizmo_LinkedKindIndex[1], "yard_pile"));
    ASSERT_NE(pile, nullptr);
    const float dx = hint->position.x - pile->position.x, dy = hint->position.y - pile->position.y,
                dz = hint->position.z - pile->position.z;
    EXPECT_LT(dx * dx + dy * dy + dz * dz, hint->radius * hint->radius);
    auto* look = dynamic_cast<GizmoMiniCut*>(
        Gizmos_FindObjectByName(world.gizmos, GizKind_MiniCut, "yard_look"));
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(look->shotCount, 2);
    EXPECT_EQ(look->state, kMiniCutIdle);

    constexpr float kFrame = 1.0f / 30.0f;
    int32_t fedFrame[2] = {-1, -1};
    int32_t takenFrame = -1, playedFrame = -1;
    QoVec eyes[2] = {};
    for (int32_t frame = 1; frame <= 1500; ++frame) {
        Gizmos_Update(world.gizmos, &world, kFrame);
        Gizmos_PostUpdate(world.gizmos, &world, kFrame);
        GizFlow_Update(world.gizFlow);
        // The camera's part of the frame: the shot queue feeds the cut, whose
        // phases run as the main camera's update runs them.
        const int32_t fedBefore = CamShot_Fed();
        CamShot_Update();
        if (CamShot_Fed() > fedBefore && fedBefore < 2) {
            fedFrame[fedBefore] = frame;
            eyes[fedBefore] = GameCam_CutRequest.eye;
        }
        float blendOut = 0.0f;
        GameCam_Main.mode = int8_t(GameCam_CutStep(&GameCam_CutRequest, &GameCam_Main, nullptr, 0,
                                                   kFrame, &blendOut) == CAM_CUT
                                       ? CAM_CUT
                                       : CAM_DEFAULT);
        if (look->GetOutput(1, 0) && takenFrame < 0)
            takenFrame = frame;
        if (look->GetOutput(0, 0) && playedFrame < 0)
            playedFrame = frame;
    }
    EXPECT_EQ(CamShot_Fed(), 2) << "both shots reach the cut request";
    EXPECT_NEAR(fedFrame[0], 1351, 2) << "with the clock's ping";
    EXPECT_GT(fedFrame[1], fedFrame[0]);
    EXPECT_NE(eyes[0].x, eyes[1].x) << "each shot stands the eye elsewhere";
    EXPECT_GE(takenFrame, fedFrame[0]);
    EXPECT_GT(playedFrame, fedFrame[1]) << "played once the second shot has ended";
    EXPECT_EQ(GameCam_Mode(), 0) << "the camera is free again";
    EXPECT_FALSE(GameCam_CutRequest.active);
    EXPECT_EQ(CamShot_Pending(), 0);
    // The last shot blends back to the previous view; the first cuts on.
    const CamShot* last = CamShot_Current();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->restore, 1);
    EXPECT_TRUE(last->flags & kCamShotLast);
    EXPECT_EQ(look->GetOutput(1, 0), 1) << "\"Playing\" stays on after the sequence";
}

// The coin-order hack of the level text is switched on by its box at the
// start; its "Correct Order" knocks once.
TEST_F(YardFlowTest, TheCoinOrderKnocksOnCorrectOrder) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizHack* order =
        GizHack_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Hack, "yard_coin_order"));
    ASSERT_NE(order, nullptr);
    EXPECT_STREQ(order->GetOutputName(0), "Correct Order");
    FLOWBOX* chime = GizFlow_FindBoxByName(world.gizFlow, "yard_coin_order_chime");
    ASSERT_NE(chime, nullptr);
    GizFlow_Update(world.gizFlow);
    const int32_t knocks = Sfx_RawRecord.calls;
    GizFlow_Update(world.gizFlow);
    EXPECT_FALSE(chime->flags & kFlowDone) << "no order yet";
    order->outputBits = 1;  // the three coins came in order
    GizFlow_Update(world.gizFlow);
    GizFlow_Update(world.gizFlow);
    EXPECT_TRUE(chime->flags & kFlowDone);
    EXPECT_EQ(Sfx_RawRecord.calls, knocks + 1);
    EXPECT_EQ(Sfx_RawRecord.sound, g_soundInterface->FindSample("thud"));
}

// The 2x2 panel on the west wall, with the game's random generator from its
// start: it finds its four tiles, cursor and glow, shows a permutation of
// its cells, takes them in order and, solved, knocks once.
TEST_F(YardFlowTest, TheWallPanelIsSolvedInOrderAndKnocks) {
    LoadAndStart();
    if (HasFatalFailure())
        return;
    GizmoPuzzleManager* m = GizmoPuzzle_GetManager(&world);
    ASSERT_NE(m, nullptr);
    GizmoPuzzle* panel =
        GizmoPuzzle_From(Gizmos_FindObjectByName(world.gizmos, GizKind_Puzzle, "yard_panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(GizmoPuzzle_Type(panel), 2);
    EXPECT_NEAR(panel->standPoint.x, -19.3f, 1e-4f);
    for (int32_t i = 0; i < kPuzzleSpecials; ++i)
        EXPECT_EQ(QoSpecialExists(&m->specials[i]) != 0, i < 4 || i >= 9) << i;
    GameRandom_Reset();
    panel->Init(&world);
    int32_t cells[4] = {panel->sequence[0], panel->sequence[1], panel->sequence[2],
                        panel->sequence[3]};
    std::sort(cells, cells + 4);
    EXPECT_TRUE(cells[0] == 0 && cells[1] == 1 && cells[2] == 2 && cells[3] == 3);

    FLOWBOX* solved = GizFlow_FindBoxByName(world.gizFlow, "yard_panel_solved");
    ASSERT_NE(solved, nullptr);
    GizFlow_Update(world.gizFlow);
    const int32_t knocks = Sfx_RawRecord.calls;
    constexpr float kFrame = 1.0f / 30.0f;
    const auto frames = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            GizmoPuzzle_Step(panel, 0, kFrame);
            GizFlow_Update(world.gizFlow);
        }
    };
    frames(5 * 30 + 3);  // the show: 0.9 s, four lights of 0.9 s and a pause of 0.5 s
    ASSERT_FALSE(panel->puzzleFlags & (kPuzzleShowing | kPuzzlePausing));
    for (const uint8_t cell : panel->sequence) {
        panel->cursorColumn = int8_t(cell % 2);
        panel->cursorRow = int8_t(cell / 2);
        GizmoPuzzle_Press(panel);
        EXPECT_FALSE(solved->flags & kFlowDone);
        frames(10);
    }
    frames(2 * 30);
    EXPECT_EQ(panel->GetOutput(0, 0), 1) << "\"Solved\"";
    EXPECT_TRUE(solved->flags & kFlowDone);
    EXPECT_EQ(Sfx_RawRecord.calls, knocks + 1);
    EXPECT_EQ(Sfx_RawRecord.sound, g_soundInterface->FindSample("thud"));
}

}  // namespace
