// The main camera's update over what the game gives it: the identity camera
// before the level starts, the cutscene camera, each mode's shot, the door
// camera's clock and blend-out, the blend-state word and the sticks' held
// yaw through a cut, the builder limits, the follow camera's choice of
// players, the auxiliary cameras and the minimum shake.
#include "game/flow/GameCamera.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Framework/LevelController.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AIPlugs.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/Cheats.h"
#include "game/characters/doors.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/ExtrasShop.h"
#include "game/flow/GameCamState.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/GameRender.h"
#include "game/flow/GameSplitView.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameCamViews.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/FrontEndSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/controlyaw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One frame of game time. The clocks below are worked out in these steps, so 0.05 s is one and a
// half frames and 0.3 s is nine.
constexpr float kGameCameraModesDt = 1.0f / 30.0f;

// Gives each test a world, a level and two players with pads, all owned by the fixture, and points
// the game's globals at them. The camera code works on globals, so SetUp saves the world, main
// camera and variant and resets the seams, and TearDown resets again before it puts the saved
// values back.
class GameCameraModesTest : public ::testing::Test {
protected:
    WorldInfo world{};
    LevelData level{};
    GameObject players[2] = {};
    PadInput pads[2] = {};
    WorldInfo* savedWorld = nullptr;
    QoCamera savedMain = {};
    int32_t savedVariant = 2;

    void SetUp() override {
        savedWorld = WorldInfo_Current;
        savedMain = QoCameraMain;
        savedVariant = GameVariant;
        GameCameraResetForTests();
        QoSeamsResetForTests();
        CharacterSeamsResetForTests();
        CheatsResetForTests();
        FrontEndSeamsResetForTests();
        CutsceneSeamsResetForTests();
        DoorsResetForTests();
        BuilderSeamsResetForTests();
        GameFlowSeamsResetForTests();
        ApiMenu_Reset();
        // The mode cases push pages 13, 18 and 20, so blank pages are registered in place of real
        // menus.
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        world.level = &level;
        world.cameraEye = {0, 3, -6};
        world.cameraTarget = {0, 1, 0};
        WorldInfo_Current = &world;
        for (int32_t i = 0; i < 2; ++i) {
            // With both flags set the two players count for the follow camera. The tests that need
            // fewer clear a flag themselves.
            players[i].charFlags = kCharFlagPlayerControlled | kCharFlagVisible;
            players[i].control = &pads[i];
            PlayerCharacters[i] = &players[i];
        }
        GameFrameTime = kGameCameraModesDt;
        GameVariant = 2;
    }
    void TearDown() override {
        // The level-start test lowers this to 0.5, and below 1 the main view is held at identity,
        // so it goes back to 1 for the next test.
        Level_RenderState.visibility[0] = Level_RenderState.visibility[1] = 1.0f;
        ApiMenu_Reset();
        ApiMenuResetForTests();
        CharacterSeamsResetForTests();
        CheatsResetForTests();
        FrontEndSeamsResetForTests();
        CutsceneSeamsResetForTests();
        DoorsResetForTests();
        BuilderSeamsResetForTests();
        GameFlowSeamsResetForTests();
        GameCameraResetForTests();
        // WorldInfo_Current points into the fixture, which dies after this call, so the pointer
        // must be put back here.
        WorldInfo_Current = savedWorld;
        QoCameraMain = savedMain;
        GameVariant = savedVariant;
        GameFrameTime = 0.0f;
    }
};

// Each row sets up one condition from a clean state, runs a single update and compares the chosen
// mode and the resulting shot. The shots use a different number for each source, so a wrong source
// shows up at once in the eye or the target.
TEST_F(GameCameraModesTest, EachModeShowsItsOwnShot) {
    // These are static because the rows' lambdas capture nothing: only then do they convert to the
    // plain function pointers in Case, and without a capture they can use only static locals.
    static const GameCamShot fixed = {{1, 1, 1}, {1, 1, 2}};
    static const GameCamShot hold = {{2, 2, 2}, {2, 2, 3}};
    static const GameCamShot menu = {{3, 3, 3}, {3, 3, 4}};
    static const GameCamShot hub = {{4, 4, 4}, {4, 4, 5}};
    static const GameCamShot shop = {{5, 5, 5}, {5, 5, 6}};
    // A shop whose camera path starts at the shot's eye and whose current
    // item stands at its target.
    static const float camPoints[] = {5, 5, 5, 0, 9, 0};
    static const float itemPoints[] = {1, 0, 0, 5, 5, 6};
    static const QoSceneSpline camPath = {2, "shop_cam", camPoints, 2};
    static const QoSceneSpline itemPath = {2, "extras", itemPoints, 2};
    static WorldInfo bare{};
    static ExtrasDisplay display(&bare);
    static ExtrasShop extrasShop = {};
    display.shopCam = &camPath;
    display.extrasPath = &itemPath;
    // Item 1 picks the second point of the item path, (5, 5, 6). The first point, (1, 0, 0), would
    // give a target that fails the check.
    display.current = 1;
    extrasShop.display = &display;
    static const float hubHeight = 9.0f;
    struct Case {
        const char* name;
        void (*set)(WorldInfo& world, LevelData& level);
        int32_t mode;
        QoVec eye, target;
    };
    const Case cases[] = {
        {"no rule: the level's shot",
         [](WorldInfo&, LevelData&) {},
         CAM_DEFAULT,
         {0, 3, -6},
         {0, 1, 0}},
        {"titles level, fixed shot",
         [](WorldInfo&, LevelData& l) {
             l.flags = kLevelFlagTitles;
             FrontEnd_FixedShot = &fixed;
             FrontEnd_HoldShot = &hold;
             // The variant alone separates this row from the next: the level flag and both shots
             // are the same, but variant 2 from the loop's reset selects the hold camera.
             GameVariant = 1;
         },
         CAM_LEVELFIXED, fixed.eye, fixed.target},
        {"titles level in variant 2: the hold camera shows the level's shot",
         [](WorldInfo&, LevelData& l) {
             l.flags = kLevelFlagTitles;
             FrontEnd_FixedShot = &fixed;
             FrontEnd_HoldShot = &hold;
         },
         CAM_FRONTENDHOLD,
         {0, 3, -6},
         {0, 1, 0}},
        {"menu page 13 with a menu camera: swaying at t = 1/30",
         [](WorldInfo&, LevelData&) {
             // The sway adds a sine to each axis of the eye and leaves the target alone. After one
             // frame x has moved by 0.05 x sin(0.0225), about 0.0011, which is small but far above
             // the 1e-5 tolerance, so a camera that stood still would fail.
             FrontEnd_MenuShot = &menu;
             ApiMenu_PushPage(13, 0);
         },
         CAM_MENUSWAY,
         {3.0f + 0.05f * std::sin(6.2831853f * kGameCameraModesDt / 9.321f),
          3.0f + 0.025f * std::sin(6.2831853f * kGameCameraModesDt / 5.792f),
          3.0f + 0.025f * std::sin(6.2831853f * kGameCameraModesDt / 7.183f)},
         menu.target},
        {"hub page 20: the display shot at the display height",
         [](WorldInfo&, LevelData&) {
             HubDisplay_Shot = &hub;
             // The display height replaces only the y of the target: (4, 4, 5) becomes (4, 9, 5),
             // and the eye stays as the shot has it.
             HubDisplay_Height = &hubHeight;
             ApiMenu_PushPage(20, 0);
         },
         CAM_HUBDISPLAY,
         hub.eye,
         {4, 9, 5}},
        {"shop page 18 in a level with a shop",
         [](WorldInfo& w, LevelData&) {
             // Page 18 is not enough by itself. The world must also have a shop, and the last row
             // shows the same page falling back to the level's shot.
             w.extrasShop = &extrasShop;
             ApiMenu_PushPage(18, 0);
         },
         CAM_SHOP, shop.eye, shop.target},
        {"the shop's page without a shop",
         [](WorldInfo&, LevelData&) { ApiMenu_PushPage(18, 0); },
         CAM_DEFAULT,
         {0, 3, -6},
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Rows share the globals and the fixture's world, so all that a row can set is cleared
        // first. The camera reset also means that no earlier mode is there to blend from, and one
        // update is enough to land on the shot.
        GameCameraResetForTests();
        FrontEndSeamsResetForTests();
        ApiMenu_Reset();
        level.flags = 0;
        world.extrasShop = nullptr;
        GameVariant = 2;
        c.set(world, level);
        GameCam_UpdateMain(0);
        EXPECT_EQ(GameCam_Main.mode, c.mode) << c.name;
        EXPECT_NEAR(GameCam_Main.eye.x, c.eye.x, 1e-5f) << c.name;
        EXPECT_NEAR(GameCam_Main.eye.y, c.eye.y, 1e-5f) << c.name;
        EXPECT_NEAR(GameCam_Main.eye.z, c.eye.z, 1e-5f) << c.name;
        EXPECT_NEAR(GameCam_Main.target.y, c.target.y, 1e-5f) << c.name;
        EXPECT_NEAR(GameCam_Main.target.z, c.target.z, 1e-5f) << c.name;
        // Row 3 of the matrix holds the camera's position, so this shows that the shot has reached
        // the view used for drawing as well as GameCam_Main.
        EXPECT_EQ(QoCameraMain.mtx.m[3][0], GameCam_Main.eye.x) << c.name;
    }
    EXPECT_EQ(GameCam_Main.previousMode, CAM_NONE);
}

// Runs three updates in a fixed order: a normal one, one with the level not fully visible, and one
// with a cutscene matrix. The last two take the view over without running a mode, and the first
// gives them a state to leave alone or clear.
TEST_F(GameCameraModesTest, TheLevelStartAndTheCutsceneCameraTakeTheView) {
    EXPECT_EQ(AI_GetViewCamera(), nullptr);
    GameCam_UpdateMain(0);
    EXPECT_EQ(AI_GetViewCamera(), &QoCameraMain) << "the creatures see through the main view";
    ASSERT_EQ(GameCam_Main.mode, CAM_DEFAULT);
    // A shake left over from play, so that the zero expected below proves that the held view
    // clears it.
    GameCam_Main.shakePitch = 30.0f;
    Level_RenderState.visibility[0] = 0.5f;
    GameCam_UpdateMain(0);
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(QoCameraMain.mtx.m[i][j], i == j ? 1.0f : 0.0f) << "identity until started";
            EXPECT_EQ(GameCam_Main.renderMatrix.m[i][j], i == j ? 1.0f : 0.0f);
        }
    EXPECT_EQ(GameCam_Main.shakePitch, 0.0f);
    EXPECT_EQ(GameCam_Main.mode, CAM_DEFAULT) << "no mode runs";

    Level_RenderState.visibility[0] = 1.0f;
    QoMtx cut = {};
    for (int32_t i = 0; i < 4; ++i)
        cut.m[i][i] = 1.0f;
    // The matrix is an identity apart from this 42, a position that no shot of the test has, so
    // finding it in the view proves that it came from the cutscene.
    cut.m[3][0] = 42.0f;
    Cutscene_CameraMatrix = &cut;
    GameCam_BlendRequest = 1;
    GameCam_UpdateMain(0);
    EXPECT_EQ(QoCameraMain.mtx.m[3][0], 42.0f);
    EXPECT_EQ(GameCam_Main.viewMatrix.m[3][0], 42.0f);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamBlendRequest)
        << "the blend request runs before the cutscene camera";
    // The count covers all three updates, and the single call belongs to the first, normal one.
    EXPECT_EQ(QoSeamCalls("InteractiveDisplay_AdjustCamera"), 1) << "no pipeline for the cutscene";
}

TEST_F(GameCameraModesTest, TheDoorCameraRunsOnItsClockAndBlendsOutOnItsOwnTime) {
    // Focus points sit at the middle of the types' height ranges.
    CharTypeInfo low{}, high{};
    // The low type's middle comes out at 1 and the high type's at 2, so the average focus is 1.5
    // high. Along x the players stand at 2 and 4, which averages to 3.
    low.defaults[3] = 2.0f;
    low.defaults[4] = 1.0f;
    high.defaults[3] = 4.0f;
    high.defaults[4] = 1.0f;
    players[0].pos = {2, 0, 0};
    players[0].collisionHeight = 2.0f;
    players[0].type = &low;
    players[1].pos = {4, 0, 0};
    players[1].collisionHeight = 4.0f;
    players[1].type = &high;
    int32_t doorThing = 0;
    DoorCamera door{};
    door.on = 1;
    // A door that is not null makes the camera look at the players. The arrival shot further down
    // leaves it null and gets the shot's own target instead.
    door.door = &doorThing;
    // One and a half frames. The first update leaves about 0.017 s, so the second still shows the
    // door while it uses that up, and only the third finds the time gone and starts the blend-out.
    door.timeLeft = 0.05f;
    door.blendTime = 0.8f;
    door.eye = {0, 5, -5};
    Doors_Camera = &door;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DOOR);
    EXPECT_NEAR(door.timeLeft, 0.05f - kGameCameraModesDt, 1e-6f);
    EXPECT_FLOAT_EQ(GameCam_Main.target.x, 3.0f) << "the players' average focus";
    EXPECT_FLOAT_EQ(GameCam_Main.target.y, 1.5f) << "raised to the middle of their heights";
    EXPECT_EQ(GameCam_Main.corridor, -1) << "no corridor at the door's eye";
    EXPECT_EQ(GameCam_BlendState, 2) << "a door shot that has settled";

    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DOOR);
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DEFAULT) << "its time ran out";
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.8f) << "the door's own blend-out";
    EXPECT_EQ(door.on, 0) << "the door camera is done";
    EXPECT_EQ(GameCam_BlendState, 4) << "blending out of a door shot";

    // Without a door the shot is an arrival shot: on the level's first frame,
    // and its blend-out waits for the time it had left.
    GameCameraResetForTests();
    door = DoorCamera{};
    door.arrivalShot = 1;
    door.timeLeft = 0.3f;
    door.blendTime = 0.6f;
    door.eye = {0, 5, -5};
    door.target = {7, 0, 0};
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DOOR);
    EXPECT_EQ(GameCam_Main.target.x, 7.0f) << "no door: the shot's own target";
    // The arrival shot holds only while the frame counter is 0, so this step ends it with time
    // still on its clock. The remaining 0.3 - 1/30, about 0.267 s, becomes the delay, and the
    // blend's elapsed time stays at 0 until that has passed.
    world.frameCounter = 1;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_DEFAULT);
    EXPECT_NEAR(GameCam_Main.blendDelay, 0.3f - kGameCameraModesDt, 1e-6f)
        << "the delay is what it had left, and runs from this frame";
    EXPECT_EQ(GameCam_Main.blendElapsed, 0.0f);
}

// Walks the blend-state word through a whole cut: 1 while blending in, 2 when settled, 3 when the
// cut is over but waits for the players, and 4 while blending out. The frame counts matter,
// because each value is checked on the frame where it first appears or must still hold.
TEST_F(GameCameraModesTest, BlendStateFollowsACutInAndOutAndASkipButtonEndsTheWait) {
    GameCam_SkipMasks[2] = 0x40;
    // One update before the cut gives the camera a shot to blend from.
    GameCam_UpdateMain(0);
    GameCam_CutRequest.active = 1;
    GameCam_CutRequest.end = 0.3f;
    // At 1/30 s a frame the blend-in has run 0.033 s when the second update sets the word, still
    // short of 0.05, and 0.067 s at the third. That is why 1 is expected twice and then 2.
    GameCam_CutRequest.blendIn = 0.05f;
    GameCam_CutRequest.blendOut = 0.2f;
    GameCam_CutRequest.waitForPlayers = 1;
    GameCam_CutRequest.eye = {5, 5, 5};
    const QoVec followed = {8, 0, 8};
    GameCam_CutRequest.followed[1] = &followed;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_CUT);
    EXPECT_EQ(GameCam_BlendState, 1) << "blending in";
    EXPECT_EQ(world.cutLookPoints[1].x, 8.0f) << "the followed point";
    EXPECT_EQ(QoSeamCalls("Hint_Dismiss"), 1);
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_BlendState, 1) << "the word is set before this frame's blend step";
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_BlendState, 2) << "settled";
    // With the three updates above this makes eleven frames, about 0.37 s. The cut's end at 0.3 s
    // has passed, and only waitForPlayers still keeps it on screen.
    for (int32_t i = 0; i < 8; ++i)
        GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_CUT);
    EXPECT_EQ(GameCam_BlendState, 3) << "held for the players";
    // This is the bit put in the skip mask at the start. The cut is already past its end, so the
    // update that clears the wait also leaves the cut mode.
    pads[1].pressed = 0x40;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_CutRequest.waitForPlayers, 0) << "a skip button of the second player";
    EXPECT_NE(GameCam_Main.mode, CAM_CUT);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, 0.2f) << "the cut's blend-out";
    EXPECT_EQ(GameCam_BlendState, 4) << "blending out of the cut";

    // A player whose controller shows its trigger also ends the wait.
    GameCameraResetForTests();
    // The button is let go so that only the first player's analog value can end the wait this
    // time.
    pads[1].pressed = 0;
    pads[0].analog = 0.5f;
    GameCam_CutRequest.active = 1;
    GameCam_CutRequest.endNow = 1;
    GameCam_CutRequest.waitForPlayers = 1;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_CutRequest.waitForPlayers, 0);
}

TEST_F(GameCameraModesTest, TheMinimumShakeAndTheCoopCameraShakeRules) {
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_ShakeMinimum, -1.0f) << "nobody asks for a shake";
    Cheats_PowerUpShared = 1;  // a shared power-up runs
    Cheats_PowerUpTimer = 5.0f;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_ShakeMinimum, 0.5f) << "a power-up runs";

    cNetWorkGameCameraMgr manager;
    manager.active = 1;
    // The camera reads its shot through the active rig, so the pointer must lead to a rig that is
    // filled in; here it is the first one of the same record.
    manager.records[0].activeRig = &manager.records[0].rigs[0];
    manager.records[0].activeRig->cameraPos = {1, 2, 3};
    manager.records[0].activeRig->lookPoint = {1, 2, 9};
    cNetWorkGameCameraMgr* saved = Game_CoopCameraManager;
    Game_CoopCameraManager = &manager;
    // The power-up from above is still running, so a shake step would write 0.5 here. Finding -2
    // afterwards shows that the step was skipped.
    GameCam_ShakeMinimum = -2.0f;
    GameCam_Main.shakePitch = 100.0f;
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_Main.mode, CAM_COOP);
    EXPECT_EQ(GameCam_Main.target.z, 9.0f) << "the co-op record's shot";
    EXPECT_EQ(GameCam_Main.shakePitch, 0.0f) << "the co-op camera never shakes";
    EXPECT_EQ(GameCam_ShakeMinimum, -2.0f) << "no shake step";
    // The manager is a local, so the global pointer must be restored before the test returns. The
    // checks above are EXPECTs, which do not leave the function early, so this line is reached
    // even when one fails.
    Game_CoopCameraManager = saved;
}

TEST_F(GameCameraModesTest, BuilderLimitsTurnTheCorridorsAndHoldTheEye) {
    struct Case {
        int32_t setting;
        int32_t yaw, pitch;
    };
    // Angles are 16-bit with 0x10000 as a full turn: 0x2000 is 45 degrees, 0xE000 is -45, 3640 is
    // about 20 and 0xF1C8 is -3640. The setting packs two choices: the remainder by 3 picks the
    // yaw and the quotient the pitch. Setting 8 is 2 x 3 + 2, so pitch entry 2 (7281) with yaw
    // entry 2 (0xE000).
    const Case cases[] = {{0, 0, 0},      {1, 0x2000, 0},      {2, 0xE000, 0},
                          {3, 0, 3640},   {4, 0x2000, 3640},   {8, 0xE000, 7281},
                          {9, 0, 0xF1C8}, {11, 0xE000, 0xF1C8}};
    level.flags2 = kLevelFlag2BuiltByBuilder;
    // The area runs from -4 to 4 and the eye is kept 1 inside it, so an eye at x = 10 comes back
    // to 3.
    Builder_CameraLimits = {0, -4.0f, 4.0f};
    for (const Case& c : cases) {
        Builder_CameraLimits.angleSetting = c.setting;
        QoVec eye = {10, 0, 0};
        float lag = 2.0f;
        GameCam_ApplyBuilderLimits(&world, &eye, &lag);
        // 10430.378 is 65536 / (2 x pi), which turns the 16-bit angles into radians.
        const float p = static_cast<float>(c.pitch) / 10430.378f;
        const float y = static_cast<float>(c.yaw) / 10430.378f;
        // (0, 2, -3.75) about x by the pitch, then about y by the yaw.
        const float vy = 2.0f * std::cos(p) + 3.75f * std::sin(p);
        const float vz = 2.0f * std::sin(p) - 3.75f * std::cos(p);
        const QoVec& d = RTL_BuilderViewDirection;
        EXPECT_NEAR(d.y, vy, 1e-3f) << c.setting;
        EXPECT_NEAR(d.x, vz * std::sin(y), 1e-3f) << c.setting;
        EXPECT_NEAR(d.z, vz * std::cos(y), 1e-3f) << c.setting;
        EXPECT_EQ(eye.x, 3.0f) << "1 inside the builder area";
        EXPECT_EQ(lag, 2.0f);
    }
    level.flags2 = 0;
    QoVec eye = {10, 0, 0};
    float lag = 2.0f;
    // The wall push is a rule of its own: it raises the lag from 2 to 5 even though the level is
    // not a builder level and the eye is left where it was.
    players[1].ctx.contextId = kCharStateBuilderPushWall;
    GameCam_ApplyBuilderLimits(&world, &eye, &lag);
    EXPECT_EQ(eye.x, 10.0f) << "not a builder level";
    EXPECT_EQ(lag, 5.0f) << "player 2 pushes a builder wall";
}

// The techno gizmo the test scripts: point (10, 0, 0), weight 0.25.
bool GameCameraModes_technoRecord(const GameObject*, CharStateRecord* out) {
    out->point = {10, 0, 0};
    out->weight = 0.25f;
    return true;
}

// The point handed to the corridor query is normally the player's position. Two states replace it,
// each under a condition, and every state has a row where the condition is missing and the
// position comes back.
TEST_F(GameCameraModesTest, TheCorridorQueryGetsTheHeldPlaceOrTheTechnoPull) {
    players[0].pos = {2, 0, 0};
    players[0].heldPosition = {-3, 1, 4};
    players[1].pos = {6, 0, 0};
    GameObject vehicle{};
    GameCamFollowPoint out[kGameCamFollowPoints];
    const struct {
        const char* what;
        int32_t state;
        bool inVehicle;
        bool gizmo;
        QoVec want;
    } cases[] = {
        {"doomed: the held place", kCharStateDoomed, false, false, {-3, 1, 4}},
        {"doomed in a vehicle: its position", kCharStateDoomed, true, false, {2, 0, 0}},
        {"techno: pulled by the weight", kCharStateTechno, false, true, {4, 0, 0}},
        {"techno without a gizmo: its position", kCharStateTechno, false, false, {2, 0, 0}},
    };
    for (const auto& k : cases) {
        players[0].ctx.contextId = k.state;
        players[0].vehicle = k.inVehicle ? &vehicle : nullptr;
        // The pull goes from the position toward the gizmo's point by the weight: 2 + 0.25 x (10 -
        // 2) = 4. With no query set there is nothing to pull toward.
        CharState_RecordQueries[kCharStateTechno] =
            k.gizmo ? GameCameraModes_technoRecord : nullptr;
        ASSERT_EQ(GameCam_GatherFollowPoints(&GameCam_Main, nullptr, out, kGameCamFollowPoints), 2);
        EXPECT_EQ(out[0].point.x, k.want.x) << k.what;
        EXPECT_EQ(out[0].point.y, k.want.y) << k.what;
        EXPECT_EQ(out[0].point.z, k.want.z) << k.what;
        EXPECT_EQ(out[1].point.x, 6.0f) << k.what;
    }
    // The fixture's TearDown does not call this reset itself, so the query set in the loop is
    // cleared here.
    CharStateRecordSeamsResetForTests();
}

TEST_F(GameCameraModesTest, TheFollowCameraCountsPlayersByTheRules) {
    CharTypeInfo lead{};
    lead.kindFlags = kCharTypeCameraLead;
    lead.defaults[3] = 2.0f;  // the height range 0 to 2 at scale 1
    lead.defaults[4] = 1.0f;
    players[0].pos = {1, 0, 0};
    players[0].collisionHeight = 2.0f;
    players[0].type = &lead;
    players[0].heading = 0x4000;
    players[1].pos = {2, 0, 0};
    GameCamFollowPoint out[kGameCamFollowPoints];
    ASSERT_EQ(GameCam_GatherFollowPoints(&GameCam_Main, nullptr, out, kGameCamFollowPoints), 2);
    EXPECT_EQ(out[0].point.y, 0.0f) << "the corridor query gets the position";
    EXPECT_EQ(out[0].focus.y, 1.0f) << "the focus is the middle of the type's height";
    EXPECT_EQ(out[0].lead, 1);
    EXPECT_EQ(out[0].facingYaw, 0x4000);
    EXPECT_EQ(out[1].lead, 0);
    // Naming a character gathers that one alone, and it moves to slot 0: out[0] now holds the
    // second player's x of 2.
    EXPECT_EQ(GameCam_GatherFollowPoints(&GameCam_Main, &players[1], out, kGameCamFollowPoints), 1);
    EXPECT_EQ(out[0].point.x, 2.0f) << "one character alone";
    EXPECT_EQ(GameCam_GatherFollowPoints(&GameCam_Main, nullptr, out, 1), 1) << "at most max";

    struct Case {
        const char* name;
        void (*set)(GameObject* players, WorldInfo& world);
        int32_t count;
    };
    const Case cases[] = {
        {"inactive",
         [](GameObject* p, WorldInfo&) { p[1].charFlags &= ~kCharFlagPlayerControlled; }, 1},
        {"inactive, included",
         [](GameObject* p, WorldInfo&) {
             p[1].charFlags &= ~kCharFlagPlayerControlled;
             GameCam_IncludeInactive = 1;
         },
         2},
        {"player 1 inactive while the blend request runs",
         [](GameObject* p, WorldInfo&) {
             p[0].charFlags &= ~kCharFlagPlayerControlled;
             // A running blend request keeps an inactive first player in the count, just as the
             // include switch does for the second player in the row above.
             GameCam_BlendRequest = 2;
         },
         2},
        {"hidden without the hide switch",
         [](GameObject* p, WorldInfo&) { p[1].charFlags |= kCharFlagHidden; }, 2},
        {"hidden under the hide switch",
         [](GameObject* p, WorldInfo& w) {
             p[1].charFlags |= kCharFlagHidden;
             // The hidden flag drops a player only together with this switch; the row before sets
             // the flag alone and still counts two.
             w.hideSwitch = 1;
         },
         1},
        {"the single-view override",
         [](GameObject*, WorldInfo&) { GameCam_SingleViewOverride = 1; }, 1},
        {"not visible on the first frame",
         [](GameObject* p, WorldInfo&) { p[1].charFlags &= ~kCharFlagVisible; }, 2},
        {"not visible later",
         [](GameObject* p, WorldInfo& w) {
             p[1].charFlags &= ~kCharFlagVisible;
             // The visible flag is not looked at while the frame counter is 0, so a nonzero
             // counter is needed for its loss to count.
             w.frameCounter = 3;
         },
         1},
    };
    for (const Case& c : cases) {
        // The rows change globals, world fields and player flags, so all of them are set back
        // first. Otherwise the single-view override, for one, would carry over and hold the next
        // row at one player instead of two.
        GameCameraResetForTests();
        world.hideSwitch = 0;
        world.frameCounter = 0;
        for (GameObject& p : players)
            p.charFlags = kCharFlagPlayerControlled | kCharFlagVisible;
        c.set(players, world);
        EXPECT_EQ(GameCam_GatherFollowPoints(&GameCam_Main, nullptr, out, kGameCamFollowPoints),
                  c.count)
            << c.name;
    }
}

TEST_F(GameCameraModesTest, TheAuxiliaryCamerasStandInToTheNearDistance) {
    world.cameraEye = {0, 0, -10};
    world.cameraTarget = {0, 0, 0};
    GameCam_UpdateMain(0);
    EXPECT_EQ(GameCam_AuxCameras[0].mtx.m[3][2], -10.0f);
    EXPECT_EQ(GameCam_AuxCameras[1].mtx.m[3][2], 0.0f) << "only with corridors";
    world.cameraCorridors = 1;
    // The eye is 10 from the target along z. The second auxiliary camera keeps that line of sight
    // but stands 4 from the target, at z = -4, and the first stays with the main camera.
    RTL_CorridorSet.nearDistance = 4.0f;
    GameCam_UpdateMain(0);
    EXPECT_NEAR(GameCam_AuxCameras[1].mtx.m[3][2], -4.0f, 1e-4f);
    RTL_CorridorSet.nearDistance = 0.0f;
    GameCam_UpdateMain(0);
    EXPECT_NEAR(GameCam_AuxCameras[1].mtx.m[3][2], -3.0f, 1e-4f) << "3 without a set distance";
    EXPECT_EQ(GameCam_AuxCameras[0].mtx.m[3][2], QoCameraMain.mtx.m[3][2]);
}

}  // namespace

namespace {

// The split-view camera's corridor weight and push-away, and the transition
// camera's kept shots while the views merge.
class GameCameraSplitTest : public GameCameraModesTest {
protected:
    void SetUp() override {
        // The base fixture comes first because it resets the seams and sets up the players that
        // the views are made for. The split mode is then entered from no mode, and each player
        // gets a view.
        GameCameraModesTest::SetUp();
        GameCamStateResetForTests();
        GameCam.viewMode = kGameViewModeNone;
        GameCam_SetViewMode(&GameCam, kGameViewModeSplit);
        GameCam_AddPlayerView(0, 0, 1);
        GameCam_AddPlayerView(1, 1, 1);
    }
    void TearDown() override {
        GameCamStateResetForTests();
        GameCameraModesTest::TearDown();
    }
};

TEST_F(GameCameraSplitTest, TheSplitViewCameraWeighsTheCorridorsAndStandsBackAsTheSplitOpens) {
    RTL_CorridorSet.weights[0] = 0.2f;
    RTL_CorridorSet.pushDistance = 2.0f;
    // With a = 0.5 the corridor weight is 0.5 + 0.2 x 0.5 = 0.6.
    GameCam.records[0].blendWeight = 0.5f;
    GameCam.splitBlend = 0.75f;
    GameCamera sv{};
    GameCam_UpdateSplitView(&sv, &players[0], 0);
    EXPECT_FLOAT_EQ(RTL_CorridorWeight, 0.6f) << "(1 - a) + the set's first weight x a";
    EXPECT_FLOAT_EQ(sv.eye.y, 3.0f) << "no split-screen flag: no push";

    players[0].modeFlags = kModeFlagSplitScreen;
    sv = GameCamera{};
    GameCam_UpdateSplitView(&sv, &players[0], 0);
    // Half the push distance at split fraction 0.75, away from the target.
    const float d = std::sqrt(40.0f);
    EXPECT_NEAR(sv.eye.y, 3.0f + 2.0f / d, 1e-4f);
    EXPECT_NEAR(sv.eye.z, -6.0f - 6.0f / d, 1e-4f);
    // The final step placed the look-ahead point along the view, as far as
    // the target.
    const auto dist = [](const QoVec& a, const QoVec& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                         (a.z - b.z) * (a.z - b.z));
    };
    EXPECT_NEAR(dist(sv.lookPoint, sv.eye), dist(sv.target, sv.eye), 1e-3f);

    // The split-screen flag and the split fraction are still set, so zero blend weights are enough
    // to stop the push and to bring the corridor weight back to 1.
    GameCam.records[0].blendWeight = 0.0f;
    GameCam.records[1].blendWeight = 0.0f;
    sv = GameCamera{};
    GameCam_UpdateSplitView(&sv, &players[0], 0);
    EXPECT_FLOAT_EQ(RTL_CorridorWeight, 1.0f);
    EXPECT_FLOAT_EQ(sv.eye.y, 3.0f) << "no split blend: no push";
}

TEST_F(GameCameraSplitTest, MergingViewsBlendTowardTheShotKeptAtTheMergesStart) {
    world.cameraCorridors = 1;
    GameCam_SplitCameras[0].eye = {20, 0, -10};
    GameCam_SplitCameras[0].lookPoint = {20, 0, 0};
    GameCam.records[0].blendWeight = GameCam.records[1].blendWeight = 0.5f;
    GameCam.splitBlend = 0.5f;
    GameCam.splitState = 2;
    // The merge copies the split camera's shot into the record at this moment. The camera is moved
    // from x = 20 to 40 afterwards, so each check below can tell the kept shot from the moving
    // one.
    GameCam_StartMerge(&GameCam, 1);
    ASSERT_EQ(GameCam.splitState, 3);
    EXPECT_EQ(GameCam.records[0].storedEye.x, 20.0f);
    EXPECT_EQ(GameCam.records[0].mergeTarget, 1);
    GameCam_SplitCameras[0].eye = {40, 0, -10};  // the split camera moves on
    GameCam_SplitCameras[0].lookPoint = {40, 0, 0};
    GameCamera main{};
    main.viewMatrix.m[3][2] = -10.0f;
    // At full weight the result is the split side's shot alone, so x is exactly 20 or 40 and not a
    // mix with the main camera's 0.
    GameCam.records[0].blendWeight = 1.0f;
    GameCamera trans{};
    GameCam_UpdateViewTransition(&trans, &players[0], 0, &main, &GameCam_SplitCameras[0]);
    EXPECT_EQ(trans.mode, CAM_FOLLOW);
    EXPECT_FLOAT_EQ(trans.eye.x, 20.0f) << "the kept shot";

    GameCam.splitState = 2;
    trans = GameCamera{};
    GameCam_UpdateViewTransition(&trans, &players[0], 0, &main, &GameCam_SplitCameras[0]);
    EXPECT_FLOAT_EQ(trans.eye.x, 40.0f) << "split: the moving split-view camera";

    // A player change: the starting view uses its kept shot until its second
    // phase.
    GameCam.splitState = 4;
    GameCam.startingPlayer = 0;
    // Only the phase changes between the two checks: in phase 1 the starting view still uses its
    // kept shot at 20, and in phase 2 it follows the split camera at 40.
    GameCam.mergePhase = 1;
    trans = GameCamera{};
    GameCam_UpdateViewTransition(&trans, &players[0], 0, &main, &GameCam_SplitCameras[0]);
    EXPECT_FLOAT_EQ(trans.eye.x, 20.0f);
    GameCam.mergePhase = 2;
    trans = GameCamera{};
    GameCam_UpdateViewTransition(&trans, &players[0], 0, &main, &GameCam_SplitCameras[0]);
    EXPECT_FLOAT_EQ(trans.eye.x, 40.0f);
}

}  // namespace

namespace {

// Overrides the level's camera hook, counts its calls and writes a yaw and an eye height that the
// level's own shot does not have, so their effect is easy to find in the matrices.
struct GameCameraModesController : LevelControllerObject {
    int32_t calls = 0;
    void Camera(int32_t*, int32_t* yaw, int32_t*, QoVec* eye, QoMtx*) override {
        ++calls;
        *yaw = 0x4000;
        eye->y = 50.0f;
    }
};

TEST_F(GameCameraModesTest, TheLevelsControllerObjectTurnsTheMainCameraOnly) {
    GameCameraModesController controller;
    Level_ControllerObject = &controller;
    GameCam_UpdateMain(0);
    EXPECT_EQ(controller.calls, 1);
    EXPECT_EQ(GameCam_Main.yaw, 0x4000);
    EXPECT_EQ(QoCameraMain.mtx.m[3][1], 50.0f) << "the matrices are built after the hook";
    EXPECT_GT(QoCameraMain.mtx.m[2][0], 0.9f) << "facing +x";
    EXPECT_NEAR(QoCameraMain.mtx.m[2][2], 0.0f, 1e-4f);
    GameCamera sv{};
    GameCam_UpdateSplitView(&sv, &players[0], 0);
    EXPECT_EQ(controller.calls, 1) << "split-view cameras build without the hook";
    // The controller is a local of this test, so the global pointer to it must be dropped before
    // it goes out of scope.
    LevelControllerResetForTests();
}

TEST_F(GameCameraModesTest, TheSticksKeepTheYawFromBeforeACutUntilItsBlendOutEnds) {
    GameCam_UpdateMain(0);
    const int32_t before = GameCam_Main.yaw;
    EXPECT_EQ(GameCam_ControlYaw(), before) << "no cut: the camera's own yaw";
    // A cut from the east side: the camera turns a quarter round. (It shows
    // the level's default shot before the cut, following nobody: the sticks
    // keep the yaw from before the cut.)
    GameCam_CutRequest.active = 1;
    GameCam_CutRequest.end = 0.3f;
    GameCam_CutRequest.blendIn = 0.05f;
    GameCam_CutRequest.blendOut = 0.2f;
    // From the east side toward the origin the camera looks along -x, a quarter turn to the
    // negative side of the starting yaw.
    GameCam_CutRequest.eye = {6, 3, 0};
    GameCam_CutRequest.target = {0, 1, 0};
    PadInput stick{};
    stick.stickAngle = 0x1000;
    bool turned = false, blendedOut = false;
    int32_t frames = 0;
    // The blend state is still 0 before the first update, so the frame test lets the loop start.
    // It then runs until the state returns to 0, and the cap of 60 keeps a blend that never ends
    // from hanging the test.
    for (; frames < 60 && (GameCam_BlendState != 0 || frames == 0); ++frames) {
        GameCam_UpdateMain(0);
        // Yaws wrap at 16 bits, so the difference is cast to a signed value: a quarter turn back
        // reads as -0x4000 and not 0xC000. The limit of -0x2000 is passed about halfway through
        // the turn.
        turned = turned || int16_t(uint16_t(GameCam_Main.yaw - before)) < -0x2000;
        blendedOut = blendedOut || GameCam_BlendState == 4;
        if (GameCam_BlendState != 0) {
            EXPECT_EQ(GameCam_ControlYaw(), before) << "frame " << frames;
            // The stick's angle is added to the held yaw, so a player who keeps the stick still
            // keeps the same heading while the camera turns.
            EXPECT_EQ(ControlAngleToWorldYaw(&players[0], &stick), (before + 0x1000) & 0xFFFF);
        }
    }
    EXPECT_TRUE(turned) << "the cut's camera looks west";
    EXPECT_TRUE(blendedOut);
    EXPECT_LT(frames, 60);
    EXPECT_EQ(GameCam_ControlYaw(), GameCam_Main.yaw) << "after the blend-out";
}

}  // namespace
