// The game camera's effects: shake, judder, blend, reset, look and sway,
// roll, the screen box and the specular override.
#include "game/levels/GameCamExtras.h"

#include "davade/qo3d/qotexmatrix.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraFocus.h"
#include "game/flow/GameCamClip.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/CamPaths.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Gives each test a private world and level and puts the global world pointer and frame time back
// afterwards. The pointer must be restored before the fixture goes, because it refers to a member
// of it.
class GameCamExtrasTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCameraResetForTests();
        GameCamExtrasResetForTests();
        QoRndrTextureMatrixResetForTests();
        // Shake goals and judder signs are random, so the generator is reset to keep one test's
        // draws from depending on the tests before it.
        GameRandom_Reset();
        savedWorld = WorldInfo_Current;
        savedTime = GameFrameTime;
        level = std::make_unique<LevelData>();
        level->reflectionRange = 10;
        // Both seeks differ from the default of 5, so the reset test can tell the level's values
        // from the defaults.
        level->cameraSeek[0] = 7;
        level->cameraSeek[1] = 9;
        level->lookRotation[0] = level->lookRotation[1] = 1.0f;
        world.level = level.get();
        WorldInfo_Current = &world;
        Players_ClearSlots();
    }
    void TearDown() override {
        WorldInfo_Current = savedWorld;
        GameFrameTime = savedTime;
        Players_ClearSlots();
        GameCameraResetForTests();
    }
    WorldInfo world{};
    std::unique_ptr<LevelData> level;
    WorldInfo* savedWorld = nullptr;
    float savedTime = 0.0f;
};

TEST_F(GameCamExtrasTest, ARestartedShakeDrawsAGoalInRangeTurnedAboutZ) {
    GameCamera cam;
    // Counts goals on each side of zero, to show that the draw is turned about z and not confined
    // to one half.
    int32_t negativeX = 0, positiveX = 0;
    for (int32_t i = 0; i < 64; ++i) {
        GameCam_Shake(&cam, 1.5f, 2.0f, 3.0f, 1);
        const QoVec g = cam.shakeGoal;
        // Undoing the stretch turns the ellipse back into a circle, so the goal can be checked
        // against a radius of 0.1, whose square is 0.01.
        const float x = g.x * 0.75f;  // before the 4/3 stretch
        EXPECT_LE(x * x + g.y * g.y, 0.01f + 1e-6f);
        EXPECT_EQ(g.z, 0.0f);
        // A restart also copies the goal into the current vector, so the shake begins there and
        // does not ease in from rest.
        EXPECT_EQ(cam.shakeVector.x, g.x);
        EXPECT_EQ(cam.shakeVector.y, g.y);
        (g.x < 0.0f ? negativeX : positiveX)++;
    }
    EXPECT_GT(negativeX, 0);
    EXPECT_GT(positiveX, 0);
    EXPECT_EQ(cam.shakeStrength, 1.5f);
    EXPECT_EQ(cam.shakeTarget, 1.5f);
    EXPECT_EQ(cam.shakeTime, 2.0f);
    EXPECT_EQ(cam.shakeSpeed, 3.0f);

    // Without restart the current strength and goal stay.
    GameCamera quiet;
    // Strength and goal stay at zero here, while the target, time and speed are still taken, as
    // the timed case in the next test relies on.
    GameCam_Shake(&quiet, 1.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(quiet.shakeStrength, 0.0f);
    EXPECT_EQ(quiet.shakeGoal.y, 0.0f);
    // A null camera stands for the main one.
    GameCam_Shake(nullptr, 0.25f, 0.5f, 1.0f, 0);
    EXPECT_EQ(GameCam_Main.shakeTarget, 0.25f);
}

TEST_F(GameCamExtrasTest, TheShakeSeeksItsTargetAtTwoPerSecondAndTurnsTheMatrix) {
    // Two per second over a frame of 0.1 s gives the step of 0.2 behind the numbers below.
    GameFrameTime = 0.1f;
    GameCamera cam;
    // The update turns whatever the matrices already hold, so they need a valid start.
    QoMtxSetIdentity(&cam.viewMatrix);
    QoMtxSetIdentity(&cam.renderMatrix);
    // No time left: the resting strength, at most 0.2 a frame.
    cam.shakeStrength = 1.0f;
    GameCam_UpdateShake(&cam, 0.5f);
    EXPECT_NEAR(cam.shakeStrength, 0.8f, 1e-5f);
    // The strength goes from 0.8 to 0.6 to 0.5 and then holds: the last step is cut short so that
    // it does not overshoot.
    for (int32_t i = 0; i < 5; ++i)
        GameCam_UpdateShake(&cam, 0.5f);
    EXPECT_NEAR(cam.shakeStrength, 0.5f, 1e-5f);
    // A negative resting strength is treated as 0, so one step takes 0.5 to 0.3.
    GameCam_UpdateShake(&cam, -1.0f);  // no resting strength: 0
    EXPECT_NEAR(cam.shakeStrength, 0.3f, 1e-5f);

    // Time left: the target strength, and the time runs down.
    GameCamera timed;
    GameCam_Shake(&timed, 2.0f, 0.25f, 1.0f, 0);
    GameCam_UpdateShake(&timed, 0.0f);
    // The strength climbs from 0 towards 2.0 by one step, and the time falls from 0.25 to 0.15.
    EXPECT_NEAR(timed.shakeStrength, 0.2f, 1e-5f);
    EXPECT_NEAR(timed.shakeTime, 0.15f, 1e-5f);

    // A running shake turns the camera matrices.
    GameCamera shaking;
    QoMtxSetIdentity(&shaking.viewMatrix);
    QoMtxSetIdentity(&shaking.renderMatrix);
    GameCam_Shake(&shaking, 1.0f, 5.0f, 1.0f, 1);
    // A non-zero offset is set by hand so that one frame is enough to produce a visible turn.
    shaking.shakeOffset = {0.05f, 0.05f, 0.0f};
    GameCam_UpdateShake(&shaking, 0.0f);
    // A turn about z alone would leave this element at 1, so a change shows a tilt about x or y.
    // Both matrices must receive the same turn, or they would drift apart.
    EXPECT_NE(shaking.viewMatrix.m[2][2], 1.0f);
    EXPECT_EQ(shaking.viewMatrix.m[2][2], shaking.renderMatrix.m[2][2]);
}

// Strengths are compared by size, and a new judder must be strictly stronger to replace the
// running one. The sign only selects the phase. With a source, the strength falls off linearly to
// zero at the range, and the kind is set even when the strength is refused.
TEST_F(GameCamExtrasTest, AJudderFollowsTheStrengthAndRangeRules) {
    struct Case {
        const char* name;
        float running;
        float amplitude;
        float sourceDistance;  // < 0: no source
        float amplitudeAfter;
        uint8_t kindAfter;
        uint8_t phaseAfter;
    };
    // With a range of 10, a judder of 0.8 from 5 away becomes 0.8 x (1 - 5/10) = 0.4. From 8 away
    // it becomes 0.16, which loses to the running 0.3.
    const Case cases[] = {
        {"a stronger judder starts", 0.1f, 0.5f, -1.0f, 0.5f, 3, 0},
        {"a negative judder sets the phase", 0.0f, -0.4f, -1.0f, 0.4f, 3, 1},
        {"a weaker judder changes nothing", 0.5f, 0.2f, -1.0f, 0.5f, 7, 0},
        {"an equal judder changes nothing", 0.5f, -0.5f, -1.0f, 0.5f, 7, 0},
        {"a source at half range halves it", 0.0f, 0.8f, 5.0f, 0.4f, 3, 0},
        {"a source beyond range sets only the kind", 0.0f, 0.8f, 12.0f, 0.0f, 3, 0},
        {"a source at the range sets only the kind", 0.0f, 0.8f, 10.0f, 0.0f, 3, 0},
        {"a fallen-off judder weaker than the running one sets the kind", 0.3f, 0.8f, 8.0f, 0.3f, 3,
         0},
    };
    for (const Case& c : cases) {
        GameCamera cam;
        cam.eye = {1.0f, 2.0f, 3.0f};
        cam.judderAmplitude = cam.judderStart = c.running;
        // Starts at a kind other than the 3 passed below, so an untouched kind can be told from a
        // set one.
        cam.judderKind = 7;
        // The source is shifted from the eye along x alone, so its distance is exactly the number
        // in the table.
        const QoVec source = {1.0f + c.sourceDistance, 2.0f, 3.0f};
        GameCam_Judder(&cam, c.amplitude, 3, c.sourceDistance < 0.0f ? nullptr : &source);
        EXPECT_NEAR(cam.judderAmplitude, c.amplitudeAfter, 1e-5f) << c.name;
        EXPECT_EQ(cam.judderKind, c.kindAfter) << c.name;
        EXPECT_EQ(cam.judderPhase, c.phaseAfter) << c.name;
        // When a judder is accepted, its start value must equal the new amplitude.
        if (c.amplitudeAfter != c.running) {
            EXPECT_EQ(cam.judderStart, cam.judderAmplitude) << c.name;
        }
    }
    // The level's range: 0 means the default 10.
    level->reflectionRange = 20;
    GameCamera far;
    // At 15 away a range of 20 leaves 1 - 15/20 = 0.25, while a range of 10 would leave nothing.
    // The result therefore shows that the level's value is used.
    const QoVec at15 = {15.0f, 0.0f, 0.0f};
    GameCam_Judder(&far, 1.0f, 1, &at15);
    EXPECT_NEAR(far.judderAmplitude, 0.25f, 1e-5f);
}

TEST_F(GameCamExtrasTest, RandomJuddersHaveTheirStrengthAndKind) {
    GameCam_JudderRandom(nullptr);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.2f);
    EXPECT_EQ(GameCam_Main.judderKind, 2);
    // The strong judder replaces the running one because 0.25 exceeds 0.2. In the opposite order
    // the weaker call would be refused.
    GameCam_JudderRandomStrong(nullptr);
    EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, 0.25f);
    // Both signs come up.
    int32_t phases[2] = {};
    for (int32_t i = 0; i < 32; ++i) {
        // Each pass needs a fresh camera: a second judder of equal strength would be refused and
        // the phase would keep its first value.
        GameCamera cam;
        GameCam_JudderRandom(&cam);
        ++phases[cam.judderPhase];
    }
    EXPECT_GT(phases[0], 0);
    EXPECT_GT(phases[1], 0);
}

TEST_F(GameCamExtrasTest, ABlendNeedsADurationAndAMode) {
    GameCamera cam;
    cam.eye = {1, 2, 3};
    cam.target = {4, 5, 6};
    cam.pitch = 100;
    cam.yaw = 200;
    // A camera that has no mode yet has no view to blend from, so the call must leave the blend
    // untouched.
    GameCam_BlendFromCurrent(&cam, 1.0f, 0.0f, 1);  // no mode
    EXPECT_EQ(cam.blendDuration, 0.0f);
    EXPECT_EQ(cam.capture, 0);
    cam.mode = CAM_FOLLOW;
    GameCam_BlendFromCurrent(&cam, 0.0f, 0.0f, 1);  // no duration
    EXPECT_EQ(cam.blendDuration, 0.0f);
    EXPECT_EQ(cam.capture, 0);

    // A leftover elapsed time shows that a new blend starts again from zero.
    cam.blendElapsed = 0.3f;
    GameCam_BlendFromCurrent(&cam, 0.75f, 0.25f, 1);
    EXPECT_EQ(cam.blendDuration, 0.75f);
    EXPECT_EQ(cam.blendElapsed, 0.0f);
    EXPECT_EQ(cam.blendValue, 0.25f);
    // The last argument selects the kind: 1 gives kind 2, and 0 gives kind 1.
    EXPECT_EQ(cam.blendKind, 2);
    EXPECT_EQ(cam.blendMode, CAM_FOLLOW);
    EXPECT_EQ(cam.capture, 1);
    // The start pose is copied from the camera at the moment of the call, so later movement of the
    // camera does not shift where the blend began.
    EXPECT_EQ(cam.blendStartEye.z, 3.0f);
    EXPECT_EQ(cam.blendStartTarget.x, 4.0f);
    EXPECT_EQ(cam.blendStartPitch, 100);
    EXPECT_EQ(cam.blendStartYaw, 200);
    GameCam_BlendFromCurrent(&cam, 0.5f, 0.0f, 0);
    EXPECT_EQ(cam.blendKind, 1);  // position only
}

TEST_F(GameCamExtrasTest, ResettingTheMainCameraResetsTheSecondaryOnes) {
    // Gives each field that isReset checks a value that differs from its reset value. A field
    // added to one lambda must be added to the other, or its check proves nothing.
    auto dirty = [](GameCamera& c) {
        c.mode = CAM_FOLLOW;
        c.previousMode = CAM_DOOR;
        c.judderAmplitude = 1.0f;
        c.shakeStrength = c.shakeTarget = c.shakeTime = 2.0f;
        c.shakeSpeed = 4.0f;
        c.blendDuration = c.blendElapsed = 1.0f;
        c.reference = 3;
        c.corridor = 2;
        c.lookAngle[1] = 500.0f;
        c.lookBlend = 0.1f;
        c.rollSpeed = c.rollAmplitude = 1.0f;
        c.rollPhase = 99;
    };
    // Not all reset values are zero: the shake speed and look blend return to 1, and the reference
    // and corridor to -1.
    auto isReset = [](const GameCamera& c) {
        return c.mode == CAM_NONE && c.previousMode == CAM_NONE && c.judderAmplitude == 0.0f &&
               c.shakeStrength == 0.0f && c.shakeTarget == 0.0f && c.shakeTime == 0.0f &&
               c.shakeSpeed == 1.0f && c.blendDuration == 0.0f && c.blendElapsed == 0.0f &&
               c.reference == -1 && c.corridor == -1 && c.lookAngle[1] == 0.0f &&
               c.lookBlend == 1.0f && c.rollSpeed == 0.0f && c.rollAmplitude == 0.0f &&
               c.rollPhase == 0;
    };
    dirty(GameCam_Main);
    for (int32_t i = 0; i < 2; ++i) {
        dirty(GameCam_SplitCameras[i]);
        dirty(GameCam_TransitionCameras[i]);
    }
    // A secondary record resets only itself.
    GameCam_Reset(&GameCam_SplitCameras[1]);
    EXPECT_TRUE(isReset(GameCam_SplitCameras[1]));
    EXPECT_FALSE(isReset(GameCam_SplitCameras[0]));
    EXPECT_FALSE(isReset(GameCam_Main));

    // These requests are global and not part of a camera record, so they are set here to show that
    // resetting the main camera drops them too.
    GameCam_FocusRequest.on = 1;
    GameCam_CutRequest.active = 1;
    CamScript script{};
    script.commandCount = 3;
    // The record pointer is borrowed for one call and put back straight after it, because the
    // script lives on this test's stack.
    CamScript* const kept = CamScript_Record;
    CamScript_Record = &script;
    GameCam_Reset(nullptr);
    CamScript_Record = kept;
    EXPECT_EQ(script.commandCount, 0);  // the scripted move's record is cleared too
    EXPECT_TRUE(isReset(GameCam_Main));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(isReset(GameCam_SplitCameras[i]));
        EXPECT_TRUE(isReset(GameCam_TransitionCameras[i]));
    }
    EXPECT_EQ(GameCam_FocusRequest.on, 0);
    EXPECT_EQ(GameCam_CutRequest.active, 0);
    EXPECT_EQ(GameCam_Main.posSeek, 7.0f);  // the level's "campos_seek"
    EXPECT_EQ(GameCam_Main.angSeek, 9.0f);
    // Without a world there is no level to read the seeks from, so the reset falls back on its own
    // values.
    WorldInfo_Current = nullptr;
    GameCam_Reset(nullptr);
    EXPECT_EQ(GameCam_Main.posSeek, 5.0f);  // the defaults
}

TEST_F(GameCamExtrasTest, TheIdleSwayStartsAfterTenSecondsAndEasesTheLookBlend) {
    GameFrameTime = 0.5f;
    PadInput pad{};
    GameObject player{};
    player.input = &pad;
    player.charFlags = kCharFlagPlayerControlled;
    // The slot refers to a local object. The fixture clears the slots in TearDown, so no later
    // test finds the stale pointer.
    PlayerCharacters[0] = &player;

    player.idleTimer = 9.0f;  // not idle long enough
    GameCamera cam;
    GameCam_UpdateLook(&cam, nullptr, 1.0f);
    EXPECT_EQ(cam.swayTimer, 0.0f);
    EXPECT_EQ(cam.lookBlend, 1.0f);

    // Exactly ten seconds already counts as idle. The timer is a plain input here and is not
    // advanced by the look update.
    player.idleTimer = 10.0f;
    for (int32_t i = 0; i < 60; ++i)
        GameCam_UpdateLook(&cam, nullptr, 1.0f);
    // Sixty frames of 0.5 s add up to 30 s of sway.
    EXPECT_NEAR(cam.swayTimer, 30.0f, 1e-4f);
    EXPECT_NEAR(cam.lookBlend, 0.075f, 1e-5f);
    // Targets stay within +-10 and +-15 degrees.
    EXPECT_LE(std::fabs(cam.swayTarget[0]), 10.0f * 65536.0f / 360.0f + 1.0f);
    EXPECT_LE(std::fabs(cam.swayTarget[1]), 15.0f * 65536.0f / 360.0f + 1.0f);

    // A player who looks ends the sway; the blend eases back at 1.5 a second.
    GameCam_LookPadHook = [](const GameObject*, GameCamLookPad* p) { p->stick[0] = 255; };
    GameCam_UpdateLook(&cam, nullptr, 1.0f);
    EXPECT_EQ(cam.swayTimer, 0.0f);
    // One frame adds 1.5 x 0.5 = 0.75 to the 0.075 reached during the sway.
    EXPECT_NEAR(cam.lookBlend, 0.825f, 1e-5f);
    // A stick at its full 255 gives the whole 10 degrees, about 1820 units.
    EXPECT_NEAR(cam.playerLook[0], 10.0f * 65536.0f / 360.0f, 1.0f);
    // The look-off switch silences it.
    GameCam_LookOff = 1;
    GameCam_UpdateLook(&cam, nullptr, 1.0f);
    EXPECT_EQ(cam.playerLook[0], 0.0f);
}

TEST_F(GameCamExtrasTest, YawLookPointAndRoll) {
    GameCam_Main.yaw = 0xFFF0;
    GameCam_Main.lookAngle[1] = 32.0f;
    // Yaw and look angle are added and wrapped to 16 bits: 0xFFF0 + 0x20 = 0x10010, which becomes
    // 0x0010.
    EXPECT_EQ(GameCam_GetYaw(nullptr), 0x0010);
    EXPECT_EQ(GameCam_Get(0), &GameCam_Main);
    EXPECT_EQ(GameCam_Get(1), nullptr);

    GameCamera cam;
    QoMtxSetIdentity(&cam.viewMatrix);
    cam.eye = {1.0f, 0.0f, 0.0f};
    cam.target = {1.0f, 3.0f, 4.0f};  // 5 away
    // The point is placed along the camera's own forward axis at the distance of the target, not
    // at the target. With an identity view matrix that is (1, 0, 0) plus 5 along z.
    GameCam_PlaceLookPoint(&cam);
    EXPECT_FLOAT_EQ(cam.lookPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(cam.lookPoint.z, 5.0f);

    GameFrameTime = 1.0f;
    GameCamera rolling;
    QoMtxSetIdentity(&rolling.viewMatrix);
    QoMtxSetIdentity(&rolling.renderMatrix);
    rolling.rollSpeed = 0.25f;      // a quarter turn of phase a second
    rolling.rollAmplitude = 30.0f;  // degrees
    GameCam_UpdateRoll(&rolling);
    // The phase counts 65536 units to a turn, so a speed of 0.25 over one second adds 16384.
    EXPECT_EQ(rolling.rollPhase, 16384u);
    // sin(90 degrees) x 30 degrees about z.
    EXPECT_NEAR(std::fabs(rolling.viewMatrix.m[0][1]), std::sin(30.0f * 3.14159265f / 180.0f),
                1e-3f);
}

TEST_F(GameCamExtrasTest, TheRollPhaseWrapsAndIgnoresNonFiniteSpeeds) {
    GameFrameTime = 1.0f;
    GameCamera cam;
    QoMtxSetIdentity(&cam.viewMatrix);
    QoMtxSetIdentity(&cam.renderMatrix);
    cam.rollAmplitude = 30.0f;
    cam.rollPhase = 0xFFFFFFF0u;
    // This speed adds 32 units in the one-second frame: 0xFFFFFFF0 + 0x20 wraps to 0x10.
    cam.rollSpeed = 32.0f / 65536.0f;
    GameCam_UpdateRoll(&cam);
    EXPECT_EQ(cam.rollPhase, 0x10u) << "the accumulator wraps";

    const float huge = 1e30f;
    // Infinite and NaN speeds add nothing. A finite speed too large for the step is clamped to the
    // limits of a signed 32-bit integer, which are then added with wrap-around, so 1e30 gives
    // 0x8000000F and -1e30 gives 0x80000010.
    const struct {
        float speed;
        uint32_t phase;
    } cases[] = {{INFINITY, 0x10u},
                 {-INFINITY, 0x10u},
                 {NAN, 0x10u},
                 {huge, 0x10u + 0x7FFFFFFFu},
                 {-huge, 0x10u + 0x80000000u}};
    for (const auto& c : cases) {
        cam.rollPhase = 0x10u;
        cam.rollSpeed = c.speed;
        GameCam_UpdateRoll(&cam);
        EXPECT_EQ(cam.rollPhase, c.phase) << c.speed;
    }
    // The speed is finite again, so the amplitude is the one bad input left.
    cam.rollSpeed = 0.25f;
    cam.rollAmplitude = INFINITY;  // no turn rather than an undefined one
    // The cases above have already rolled this matrix. It must be identity again for the exact
    // comparison with 1 to show that no turn was applied.
    QoMtxSetIdentity(&cam.viewMatrix);
    GameCam_UpdateRoll(&cam);
    EXPECT_EQ(cam.viewMatrix.m[0][0], 1.0f);
}

TEST_F(GameCamExtrasTest, AimingTargetStatesLookFasterAndTheBuilderTargetCounts) {
    // Look modes are chosen by context id, so the ids must be in place before a state is looked up
    // by name and classified.
    CharContextIds_SetAll();
    GameFrameTime = 0.1f;
    PadInput pad{};
    GameObject player{};
    player.input = &pad;
    player.charFlags = kCharFlagPlayerControlled;
    PlayerCharacters[0] = &player;
    GameCam_LookPadHook = [](const GameObject*, GameCamLookPad* p) { p->stick[2] = 255; };

    // The rate is 3 (6 in a state with the aiming flag) times the look blend.
    const struct {
        const char* state;
        float rate;
    } cases[] = {{"Boomerang", 3.0f}, {"ShootTargetting", 6.0f}, {"Whip_Target", 6.0f}};
    for (const auto& c : cases) {
        player.ctx.contextId = static_cast<int16_t>(CharContext_FindByName(c.state));
        ASSERT_EQ(GameCam_LookModeForState(&player), 2) << c.state;
        // A new camera starts with a look angle of 0, which is the start value the expected
        // interpolation assumes.
        GameCamera cam;
        GameCam_UpdateLook(&cam, nullptr, 1.0f);
        // With a smoothed look of 0 both sides of the next comparison would be 0 and any rate
        // would pass.
        ASSERT_GT(cam.smoothLook[0], 0.0f) << c.state;
        // The expected value uses the smoothed look and blend as they stand after the update, so
        // the angle must be eased towards the value smoothed in the same frame.
        EXPECT_FLOAT_EQ(cam.lookAngle[0],
                        LerpFrameScaled(0.0f, cam.smoothLook[0], c.rate * cam.lookBlend))
            << c.state;
    }

    // The builder's action target has no id variable: the start-up puts it
    // in a free further slot, once.
    const int32_t builder = CharContext_FindByName("Builder_Action_Target");
    ASSERT_NE(builder, kCharContextNotFound);
    player.ctx.contextId = static_cast<int16_t>(builder);
    // Before the set-up the builder's state is not yet known as a target state, so it gets mode 1
    // and not 2.
    EXPECT_EQ(GameCam_LookModeForState(&player), 1);
    // Occupies the first further slot, so the set-up has to keep that entry and use slot 1.
    GameCam_TargetStateExtra[0] = CharContext_FindByName("Jump");
    EXPECT_EQ(GameCam_SetupLookStates(), 1);
    // The second call finds the builder already listed and gives the same result without taking
    // slot 2, which stays at -1, the mark of a free slot.
    EXPECT_EQ(GameCam_SetupLookStates(), 1);
    EXPECT_EQ(GameCam_TargetStateExtra[1], builder);
    EXPECT_EQ(GameCam_TargetStateExtra[2], -1);
    EXPECT_EQ(GameCam_LookModeForState(&player), 2);
    CharContextIdsResetForTests();
}

TEST_F(GameCamExtrasTest, TheScreenBoxFacesPointInward) {
    GameCamera cam;
    QoMtxSetIdentity(&cam.steadyMatrix);
    // Row 3 of the matrix holds the position. Moving the camera off the origin shows that the
    // faces are built in world space.
    cam.steadyMatrix.m[3][0] = 10.0f;  // the camera at (10, 0, 0) looking down +z
    GameCam_BuildScreenBox(&cam);
    const ScreenBoxFace& nearFace = GameCam_ScreenFaces[kScreenFaceNear];
    EXPECT_FLOAT_EQ(nearFace.centre.x, 10.0f);
    EXPECT_FLOAT_EQ(nearFace.centre.z, 1.0f);
    EXPECT_NEAR(nearFace.normal.z, 1.0f, 1e-5f);
    // The far face lies 5 units from the near one along a corner ray with slopes of 0.85 in x and
    // y. Its depth is therefore 5 / sqrt(2.445), about 3.2, which puts the face near z = 4.2.
    const float farZ = 1.0f + 5.0f / std::sqrt(0.85f * 0.85f * 2.0f + 1.0f);
    EXPECT_NEAR(GameCam_ScreenFaces[kScreenFaceFar].centre.z, farZ, 1e-5f);
    EXPECT_NEAR(GameCam_ScreenFaces[kScreenFaceFar].normal.z, -1.0f, 1e-5f);
    // A point is inside when it is not behind any face. This works because the normals point
    // inward, and a point lying exactly on a face counts as inside.
    auto inside = [](const QoVec& p) {
        for (const ScreenBoxFace& f : GameCam_ScreenFaces) {
            const QoVec d = {p.x - f.centre.x, p.y - f.centre.y, p.z - f.centre.z};
            if (d.x * f.normal.x + d.y * f.normal.y + d.z * f.normal.z < 0.0f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(inside({10.0f, 0.0f, 2.0f}));
    EXPECT_FALSE(inside({10.0f, 0.0f, 0.5f}));   // before the near face
    EXPECT_FALSE(inside({10.0f, 0.0f, 9.0f}));   // beyond the far face
    EXPECT_FALSE(inside({14.0f, 0.0f, 2.0f}));   // off the right side
    EXPECT_FALSE(inside({10.0f, -4.0f, 2.0f}));  // below
    // The keep-on-screen planes agree.
    EXPECT_EQ(GameCam_ScreenBox.valid, (1u << kScreenPlaneCount) - 1u);
    // The second point lies 4 units to the left of the view axis at the same depth, so the left
    // plane must separate the two.
    const QoVec centre = {10.0f, 0.0f, 2.0f}, offLeft = {6.0f, 0.0f, 2.0f};
    EXPECT_FALSE(ScreenPlane_IsBeyond(&GameCam_ScreenBox.planes[kScreenPlaneLeft], &centre, 0.0f));
    EXPECT_TRUE(ScreenPlane_IsBeyond(&GameCam_ScreenBox.planes[kScreenPlaneLeft], &offLeft, 0.0f));
}

TEST_F(GameCamExtrasTest, TheWeightedPointAndTheSpecularOverride) {
    const QoVec a = {0, 0, 0}, b = {10, 0, 0}, ref = {3, 4, 0};  // 5 from a, ~8.06 from b
    QoVec out;
    GameCam_WeightedPoint(&out, &a, &b, &ref);
    // The share of b is the distance to a over the sum of both distances, 5 / 13.06, so the result
    // is about 3.83 and lies closer to the nearer point a.
    EXPECT_NEAR(out.x, 10.0f * 5.0f / (5.0f + std::sqrt(65.0f)), 1e-4f);
    // Both distances are 0 here, so the division has to be skipped.
    GameCam_WeightedPoint(&out, &a, &a, &a);  // no length: a
    EXPECT_EQ(out.x, 0.0f);

    const QoVec dir = {0, -1, 0};
    // Direction and colour are optional on their own: a null pointer leaves that part's flag at 0.
    Lighting_SetSpecularOverride(&dir, nullptr);
    EXPECT_EQ(Lighting_SpecularOverride.hasDirection, 1);
    EXPECT_EQ(Lighting_SpecularOverride.hasColour, 0);
    EXPECT_EQ(Lighting_SpecularOverride.direction.y, -1.0f);

    // The counter is read first because the check is that clearing the override sets the texture
    // matrix exactly once.
    const int32_t before = QoRndrTextureMatrixChanges();
    Lighting_ClearSpecularOverride();
    EXPECT_EQ(Lighting_SpecularOverride.hasDirection, 0);
    EXPECT_EQ(QoRndrTextureMatrixChanges(), before + 1);
    const QoMtx* env = QoRndrTextureMatrix();
    // The translation row moves a coordinate of 0 to 0.5, the middle of the texture.
    EXPECT_EQ(env->m[3][0], 0.5f);
    EXPECT_EQ(env->m[3][1], 0.5f);
    EXPECT_EQ(env->m[3][2], 0.0f);
    EXPECT_EQ(env->m[3][3], 1.0f);
}

}  // namespace
