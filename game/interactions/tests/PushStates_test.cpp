#include "game/interactions/PushStates.h"

#include <gtest/gtest.h>

#include "davade/qo3d/qoscene.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelSplines.h"

#include <cstring>

// A pushing character walks along its facing at unit speed, whatever the
// stick says, and the control routine leaves its movement alone.
TEST(PushStatesTest, TheControlWalksAlongTheFacing) {
    const struct {
        uint16_t heading;
        float x, z;
    } cases[] = {{0x0000, 0.0f, 1.0f},
                 {0x4000, 1.0f, 0.0f},
                 {0x8000, 0.0f, -1.0f},
                 {0xC000, -1.0f, 0.0f},
                 {0x2000, 0.70710678f, 0.70710678f}};
    for (const auto& c : cases) {
        GameObject ch{};
        ch.heading = c.heading;
        ch.vel = {5.0f, -2.0f, 5.0f};
        ch.wantedVel = {5.0f, 3.0f, 5.0f};
        EXPECT_EQ(PushStates_Control(&ch, 0x8000, nullptr, 1.0f, nullptr), kCharContextMoved);
        EXPECT_NEAR(ch.wantedVel.x, c.x, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.wantedVel.z, c.z, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.vel.x, c.x, 1e-5f) << c.heading;
        EXPECT_NEAR(ch.vel.z, c.z, 1e-5f) << c.heading;
        EXPECT_EQ(ch.vel.y, -2.0f) << "the fall stays";
        EXPECT_EQ(ch.wantedVel.y, 3.0f);
    }
    EXPECT_EQ(PushStates_Control(nullptr, 0, nullptr, 0.0f, nullptr), 0);
}

namespace {

// A player standing against a wall whose normal points north (+z), the
// stick held towards it (south) at camera yaw 0.
struct PushUpdateTest : ::testing::Test {
    GameObject ch{};
    PadInput pad{};
    float savedFrameTime = 0.0f;
    uint16_t savedCameraYaw = 0;

    void SetUp() override {
        CharContextIds_SetAll();
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        savedCameraYaw = GameCam_Main.yaw;
        GameCam_Main.yaw = 0;
        ch.playerIndex = 0;
        ch.charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        ch.ctx.contextId = -1;
        ch.onGround = 1;
        ch.input = &pad;
        pad.stickMag = 1.0f;
        pad.stickAngle = 0x8000;
        Wall(0.0f, 1.0f);
    }
    void TearDown() override {
        GameFrameTime = savedFrameTime;
        GameCam_Main.yaw = savedCameraYaw;
        CharContextIdsResetForTests();
    }
    // The contact of this frame: a wall of normal (x, 0, z), surface 0.
    void Wall(float x, float z) {
        const float rec[8] = {x, 0.0f, z, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(ch.lastContact, rec, sizeof rec);
        ch.lastContact[6] = 0;
        ch.lastContact[7] = 1;
        ch.contactValid = 1;
    }
};

}  // namespace

TEST_F(PushUpdateTest, TheWallCountsOnlyWhenTheStickIsTurnedIntoIt) {
    const struct {
        const char* what;
        uint16_t stick;
        float nx, nz;
        bool counts;
    } cases[] = {
        {"straight into it", 0x8000, 0.0f, 1.0f, true},
        {"60 degrees off", 0x8000 + 10923, 0.0f, 1.0f, true},
        {"along it", 0x4000, 0.0f, 1.0f, false},
        {"away from it", 0x0000, 0.0f, 1.0f, false},
        {"a wall facing east, stick west", 0xC000, 1.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pad.stickAngle = c.stick;
        Wall(c.nx, c.nz);
        uint16_t yaw = 1;
        int32_t surface = -2;
        EXPECT_EQ(PushStates_WallContact(&ch, &yaw, &surface, nullptr, 0), c.counts);
        EXPECT_EQ(surface, c.counts ? 0 : -1);
        if (c.counts) {
            EXPECT_EQ(yaw, c.nx > 0.0f ? 0x4000 : 0);
        }
    }
    pad.stickMag = 0.0f;
    EXPECT_FALSE(PushStates_WallContact(&ch, nullptr, nullptr, nullptr, 1)) << "no stick";
    pad.stickMag = 1.0f;
    ch.contactValid = 0;
    EXPECT_FALSE(PushStates_WallContact(&ch, nullptr, nullptr, nullptr, 1)) << "no wall";
}

TEST_F(PushUpdateTest, PressureBuildsIntoAPushThatEndsWithoutABlock) {
    // Each frame adds 1/15 on the ground: the push starts on the fourth.
    for (int frame = 1; frame <= 3; ++frame) {
        PushStates_Update(&ch, 0);
        EXPECT_EQ(ch.ctx.contextId, -1) << frame;
        EXPECT_NEAR(ch.pushPressure, frame / 15.0f, 1e-5f) << frame;
    }
    PushStates_Update(&ch, 0);
    EXPECT_FLOAT_EQ(ch.pushPressure, 0.4f);
    // It faced the wall, then left the push at once: no push block took it.
    EXPECT_EQ(ch.heading, 0x8000);
    EXPECT_EQ(ch.ctx.contextId, -1);
    EXPECT_EQ(ch.aiActionKind, 7);
    // The stick let go: the pressure goes.
    pad.stickMag = 0.0f;
    PushStates_Update(&ch, 0);
    EXPECT_EQ(ch.pushPressure, 0.0f);
}

TEST_F(PushUpdateTest, NoPressureBuildsInTheAirOrWithoutAPlayerSlot) {
    ch.onGround = 0;
    ch.pos.y = 2.0f;  // well above its ground
    PushStates_Update(&ch, 0);
    EXPECT_FLOAT_EQ(ch.pushPressure, 0.01f) << "in the air";
    ch.pushPressure = 0.0f;
    ch.playerIndex = -1;
    ch.onGround = 1;
    PushStates_Update(&ch, 0);
    EXPECT_EQ(ch.pushPressure, 0.0f);
    PushStates_Update(nullptr, 0);
}

// Leaving takes a character out of any push-family state with its pressure,
// blends the camera back from an obstacle push, and leaves every other
// state alone.
TEST_F(PushUpdateTest, LeavingEndsOnlyThePushFamily) {
    const struct {
        const char* what;
        int32_t state;
        bool leaves;
        bool blends;
    } cases[] = {
        {"plain push", CharContextId_Push, true, false},
        {"obstacle push", CharContextId_PushObstacle, true, true},
        {"builder wall", CharContextId_BuilderPushWall, true, false},
        {"jump", CharContextId_Jump, false, false},
        {"no state", -1, false, false},
    };
    const GameCamera saved = GameCam_Main;
    GameCam_Main.mode = decltype(GameCam_Main.mode)(1);  // a camera that blends
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.state == -1 || c.state >= 0) << "the state table has the row";
        ch.ctx.contextId = int16_t(c.state);
        ch.pushPressure = 0.3f;
        GameCam_Main.blendDuration = 0.0f;
        PushStates_End(&ch);
        EXPECT_EQ(ch.ctx.contextId, c.leaves ? -1 : c.state);
        EXPECT_EQ(ch.pushPressure, c.leaves ? 0.0f : 0.3f);
        EXPECT_EQ(GameCam_Main.blendDuration, c.blends ? 0.5f : 0.0f);
    }
    GameCam_Main = saved;
    PushStates_End(nullptr);
}

// One player at a time pushes a build-area wall: only a player-controlled
// character of the player list in "BuilderPushWall" counts.
TEST_F(PushUpdateTest, ABuilderWallIsPushedByOnePlayerAtATime) {
    ASSERT_GE(CharContextId_BuilderPushWall, 0);
    GameObject* const saved = PlayerCharacters[1];
    EXPECT_FALSE(BuilderWall_AnyPlayerPushing());
    GameObject other{};
    other.charFlags = kCharFlagInUse | kCharFlagActive;
    other.ctx.contextId = int16_t(CharContextId_BuilderPushWall);
    PlayerCharacters[1] = &other;
    EXPECT_FALSE(BuilderWall_AnyPlayerPushing()) << "not player-controlled";
    other.charFlags |= kCharFlagPlayerControlled;
    EXPECT_TRUE(BuilderWall_AnyPlayerPushing());
    other.ctx.contextId = int16_t(CharContextId_Push);
    EXPECT_FALSE(BuilderWall_AnyPlayerPushing());
    PlayerCharacters[1] = saved;
}

// A guide line of the push-obstacle type pulls the pushing character onto
// its nearest point at 10 times the gap, never past it in one frame; the
// guide is this frame's only.
TEST(PushStatesTest, TheControlFollowsAnObstaclesGuideLine) {
    const QoVec line[2] = {{-5.0f, 0.0f, 0.5f}, {5.0f, 0.0f, 0.5f}};
    const QoSceneSpline spline = {2, "guide", &line[0].x, 2};
    const LevelSplineEntry guide = {const_cast<QoSceneSpline*>(&spline), nullptr, {}, 3, 0, 0};
    const LevelSplineEntry other = {const_cast<QoSceneSpline*>(&spline), nullptr, {}, 2, 0, 0};
    const float savedFrameTime = GameFrameTime;
    const struct {
        const LevelSplineEntry* entry;
        float dt, z;
    } cases[] = {{&guide, 1.0f / 30.0f, 6.0f}, {&guide, 0.2f, 1.5f}, {&other, 0.2f, 1.0f}};
    for (const auto& c : cases) {
        GameObject ch{};
        GameFrameTime = c.dt;
        ch.guideSpline = c.entry;
        EXPECT_EQ(PushStates_Control(&ch, 0, nullptr, 1.0f, nullptr), kCharContextMoved);
        EXPECT_NEAR(ch.wantedVel.z, c.z, 1e-4f) << c.dt;
        EXPECT_NEAR(ch.wantedVel.x, 0.0f, 1e-5f);
        EXPECT_EQ(ch.guideSpline, nullptr);
    }
    GameFrameTime = savedFrameTime;
}
