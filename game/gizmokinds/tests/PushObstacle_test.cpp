// A player leaning on an obstacle surface beside a push obstacle (kind 7):
// the obstacle push it enters, which obstacles it may move, and how it drives
// the obstacle and leaves it.
#include "game/interactions/PushStates.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/tests/obstacle_world.h"

namespace {

constexpr uint32_t kHeavy = 0x4;

// The player stands at the origin against a wall of surface 30 whose normal
// points north, the stick held into it; a push obstacle stands just south.
struct PushObstacleTest : ::testing::Test {
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    GameObject ch{};
    PadInput pad{};
    float savedFrameTime = 0.0f;
    GameCamera savedCamera;

    void SetUp() override {
        CharContextIds_SetAll();
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        savedCamera = GameCam_Main;
        GameCam_Main.yaw = 0;
        ch.playerIndex = 0;
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.input = &pad;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x8000;
        const float rec[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(ch.lastContact, rec, sizeof rec);
        ch.lastContact[6] = 30;
        ch.lastContact[7] = 1;
        ch.contactValid = 1;
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        GameFrameTime = savedFrameTime;
        GameCam_Main = savedCamera;
        CharContextIdsResetForTests();
    }
    GizmoObstacle* Obstacle(ObstacleTestSet& set, uint32_t flags) {
        GizmoObstacle* o = set.Add({0.0f, 0.0f, -0.8f}, flags);
        o->kind = 7;
        o->playerFilter = 255;
        return o;
    }
    // Frames of the update until the pressure has built.
    void Lean(int32_t frames = 5) {
        for (int32_t i = 0; i < frames; ++i)
            PushStates_Update(&ch, 0);
    }
};

}  // namespace

TEST_F(PushObstacleTest, APlayerLeaningOnAnObstacleSurfacePushesTheObstacle) {
    ObstacleTestSet set(world);
    GizmoObstacle* o = Obstacle(set, 0);
    ASSERT_GE(CharContextId_PushObstacle, 0);
    int32_t surface = -1;
    ASSERT_TRUE(PushStates_WallContact(&ch, nullptr, &surface, nullptr, 0));
    EXPECT_EQ(surface, 30);
    EXPECT_EQ(GizmoObstacles_FindPushable(&ch, 1), o);
    Lean(4);
    ASSERT_EQ(ch.ctx.contextId, CharContextId_PushObstacle);
    EXPECT_EQ(ch.ctx.ctxObject, o);
    EXPECT_EQ(ch.pushYaw, 0x8000) << "into the wall";
    // The stick into it pushes: surface 30 drives the obstacle forwards.
    PushStates_Update(&ch, 0);
    EXPECT_EQ(o->speed, 1.0f);
    EXPECT_EQ(o->lastTrigger, &ch);
    EXPECT_FLOAT_EQ(ch.ctx.ctxCountdown, 0.75f);
    // Jump leaves it, the pressure gone.
    pad.pressed = kPadInputJump;
    PushStates_Update(&ch, 0);
    EXPECT_NE(ch.ctx.contextId, CharContextId_PushObstacle);
    EXPECT_EQ(ch.pushPressure, 0.0f);
}

TEST_F(PushObstacleTest, AnOrdinaryPlayerMayPushALightObstacleButNotAHeavyOne) {
    ObstacleTestSet set(world);
    GizmoObstacle* o = Obstacle(set, kHeavy);
    int32_t m = -1;
    EXPECT_FALSE(PushStates_ObstacleUsable(&ch, o, &m)) << "not strong";
    // A player does not enter a heavy obstacle straight from a lean.
    Lean();
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(PushStates_GamePushCheck(&ch, o), 0);
    o->obstacleFlags = 0;
    EXPECT_EQ(PushStates_GamePushCheck(&ch, o), 1);
    EXPECT_TRUE(PushStates_ObstacleUsable(&ch, o, &m));
    EXPECT_EQ(m, 1) << "push only";
    // Without the hook every obstacle may be pushed.
    const PushStatesCheckFn saved = PushStates_PushCheck;
    PushStates_PushCheck = nullptr;
    o->obstacleFlags = kHeavy;
    EXPECT_TRUE(PushStates_ObstacleUsable(&ch, o, &m));
    PushStates_PushCheck = saved;
    EXPECT_FALSE(PushStates_ObstacleUsable(nullptr, o, nullptr));
    EXPECT_FALSE(PushStates_ObstacleUsable(&ch, nullptr, nullptr));
}

TEST_F(PushObstacleTest, ARefusedObstacleEndsThePushOnceTheFailureHasPlayed) {
    ObstacleTestSet set(world);
    GizmoObstacle* o = Obstacle(set, kHeavy);
    ch.playerIndex = 0;
    ch.charFlags &= ~kCharFlagPlayerControlled;  // an AI character enters it directly
    leap::Enter(&ch, CharContextId_PushObstacle);
    ch.ctx.ctxObject = o;
    ch.pushPressure = 0.4f;
    ch.ctx.ctxTimer = 0.0f;
    // No model, no failing anim: its length is 0 and the push ends at once.
    PushStates_Update(&ch, 0);
    EXPECT_EQ(ch.ctx.contextId, -1);
}

// A strong player's prompt at a heavy obstacle: the action button on the
// ground while it shows starts the run-up, which steers to the contact point,
// faces the wall and ends after a second.
TEST_F(PushObstacleTest, AStrongPlayersPromptStartsTheRunUpToAHeavyObstacle) {
    CharPlacementTypeFixture strong;
    strong.data.abilities = leap::kAbilitySuperStrength;
    ch.type = &strong.type;
    const int32_t help = CharContext_FindByName("PushObstHelp");
    ASSERT_GE(help, 0);
    PushHelpRecord& r = PushStates_Help[0];
    r = {};
    r.timer = 0.4f;
    r.contactPoint = {0.2f, 1.0f, -0.4f};
    r.wallYaw = 0x1000;
    // No press yet: the prompt only runs down (no physics world: no ray hit).
    EXPECT_EQ(PushStates_UpdateHelp(&ch, &pad), 0);
    EXPECT_NEAR(r.timer, 0.4f - 1.0f / 30.0f, 1e-5f);
    pad.pressed = kPadInputAction;
    EXPECT_EQ(PushStates_UpdateHelp(&ch, &pad), 1);
    ASSERT_EQ(ch.ctx.contextId, help);
    EXPECT_EQ(ch.heading, 0x9000) << "facing into the wall";
    EXPECT_FLOAT_EQ(ch.ctx.ctxDuration, 1.0f);
    EXPECT_EQ(PushStates_HelpControl(&ch, 0, &pad, 1.0f, nullptr), kCharContextMoved);
    EXPECT_FLOAT_EQ(ch.wantedVel.x, 1.0f);
    EXPECT_FLOAT_EQ(ch.wantedVel.z, -2.0f);
    // A second later the run-up is over.
    pad.pressed = 0;
    for (int32_t i = 0; i < 31 && ch.ctx.contextId == help; ++i)
        PushStates_UpdateHelp(&ch, &pad);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(PushStates_HelpControl(nullptr, 0, nullptr, 0.0f, nullptr), 0);
}

TEST_F(PushObstacleTest, OnlyAStrongPlayerOutsideThePushesGetsThePrompt) {
    CharPlacementTypeFixture plain;
    ch.type = &plain.type;
    PushHelpRecord& r = PushStates_Help[0];
    const struct {
        const char* what;
        bool strong;
        int32_t state;
    } cases[] = {
        {"not strong", false, -1},
        {"pushing an obstacle", true, CharContextId_PushObstacle},
        {"pushing a block", true, CharContextId_Push},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plain.data.abilities = c.strong ? leap::kAbilitySuperStrength : 0u;
        ch.ctx.contextId = int16_t(c.state);
        r.timer = 0.4f;
        pad.pressed = kPadInputAction;
        EXPECT_EQ(PushStates_UpdateHelp(&ch, &pad), 0);
        EXPECT_EQ(r.timer, 0.0f);
        EXPECT_EQ(ch.ctx.contextId, c.state);
    }
    ch.playerIndex = 2;
    EXPECT_EQ(PushStates_UpdateHelp(&ch, &pad), 0) << "slots 0 and 1 only";
}

// An obstacle on the move fights back: each frame of the push shakes the
// camera (0.75 for a second, not restarted). Leaning on one the character
// may only push, at right angles to the push, shakes it in the first second
// of the state only.
TEST_F(PushObstacleTest, PushingAnObstacleShakesTheCamera) {
    ObstacleTestSet set(world);
    GizmoObstacle* o = Obstacle(set, 0);
    Lean(4);
    ASSERT_EQ(ch.ctx.contextId, CharContextId_PushObstacle);
    GameCam_Main.shakeTarget = GameCam_Main.shakeTime = GameCam_Main.shakeStrength = 0.0f;
    PushStates_Update(&ch, 0);
    ASSERT_EQ(o->speed, 1.0f);
    EXPECT_FLOAT_EQ(GameCam_Main.shakeTarget, 0.75f);
    EXPECT_FLOAT_EQ(GameCam_Main.shakeTime, 1.0f);
    EXPECT_EQ(GameCam_Main.shakeStrength, 0.0f) << "no restart";
    const struct {
        const char* what;
        float stateTime;
        bool shakes;
    } cases[] = {{"early in the push", 0.5f, true}, {"after a second", 1.5f, false}};
    pad.stickAngle = 0x4000;  // along the wall: neither a push nor a pull
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameCam_Main.shakeTarget = GameCam_Main.shakeTime = 0.0f;
        leap::Enter(&ch, CharContextId_PushObstacle);  // (the idle ends it without a model)
        ch.ctx.ctxObject = o;
        ch.ctx.ctxByte3 = 30;
        ch.ctx.ctxTimer = c.stateTime;
        PushStates_Update(&ch, 0);
        EXPECT_EQ(GameCam_Main.shakeTarget, c.shakes ? 0.75f : 0.0f);
    }
}
