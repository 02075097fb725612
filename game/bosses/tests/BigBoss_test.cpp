// The boss base class: its neutral answers, the player targets, the head
// tracking's limits, the camera aim, the plane clamp, the placing of
// characters and the frame-rate independent approach.
#include "game/bosses/BigBoss.h"

#include "davade/qomath/qomtx.h"
#include "game/bosses/BigBossManager.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both flags together make a player here. The target test puts an object with the active flag
// alone in slot 0, and the boss passes over it.
constexpr uint32_t kBigBossTestPlayer = kCharFlagActive | kCharFlagPlayerControlled;

// GameFrameTime is the one global saved and put back. The others that a test may change are reset
// to fixed values, so no test may count on what an earlier one left in them.
class BigBossTest : public testing::Test {
protected:
    void SetUp() override {
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 60.0f;
        Players_ClearSlots();
        BigBossManagerResetForTests();
    }
    void TearDown() override {
        Players_ClearSlots();
        GameFrameTime = savedFrameTime;
        // The approach test leaves its last time step here and the head test ends with the freeze
        // word set. Without these two resets a later head test would find the head frozen.
        BossFrameTime = 0.0f;
        g_gameFlow.freezeWord = 0;
    }
    float savedFrameTime = 0.0f;
};

// The base class answers -1, which means no look joint. Naming joint 0 gives the tracking test a
// boss that has a head to turn.
class BigBossTestLooker : public BigBoss {
public:
    int32_t GetLookJoint() override { return 0; }
};

TEST_F(BigBossTest, TheBaseAnswersAreNeutral) {
    BigBoss b;
    // Integer, bool and float answers share one table by being turned into float. The integers
    // used, down to -65536, fit a float exactly, so the comparison below can be exact. Angles
    // count 65536 to a full turn: -3641 is 20 degrees one way and 1820 is 10 degrees the other,
    // while the yaw limits of a whole turn each way leave the yaw free.
    const struct {
        const char* name;
        float value;
        float want;
    } answers[] = {
        {"DrawDebugInfo", float(b.DrawDebugInfo(1, 2)), 0.0f},
        {"GetDebugMenuText", float(b.GetDebugMenuText(nullptr, 0)), 0.0f},
        {"CanBeHitByThrownItems", float(b.CanBeHitByThrownItems()), 0.0f},
        {"AcceptsInteraction", float(b.AcceptsInteraction(nullptr, nullptr)), 0.0f},
        {"ReservedQuery17", float(b.ReservedQuery17()), 0.0f},
        {"GetBeamVfxType", float(b.GetBeamVfxType()), -1.0f},
        {"GetBeamVfxLength", b.GetBeamVfxLength(), -1.0f},
        {"GetBeamEndEffect", float(b.GetBeamEndEffect()), -1.0f},
        {"GetBeamHitEffect", float(b.GetBeamHitEffect()), -1.0f},
        {"GetBeamMissEffect", float(b.GetBeamMissEffect()), -1.0f},
        {"GetBeamImpactVfx", float(b.GetBeamImpactVfx()), -1.0f},
        {"ReservedQuery24", float(b.ReservedQuery24()), -1.0f},
        {"GetImpactDecalType", float(b.GetImpactDecalType()), -1.0f},
        {"GetImpactDecalMinSize", b.GetImpactDecalMinSize(), 0.4f},
        {"GetImpactDecalMaxSize", b.GetImpactDecalMaxSize(), 0.5f},
        {"GetImpactDecalAlpha", b.GetImpactDecalAlpha(), 1.0f},
        {"GetImpactDecalLifetime", b.GetImpactDecalLifetime(), -1.0f},
        {"ReservedQuery30", float(b.ReservedQuery30()), -1.0f},
        {"GetBeamHitFlags", float(b.GetBeamHitFlags()), 0.0f},
        {"GetShockWaveVfx (no manager)", float(b.GetShockWaveVfx()), -1.0f},
        {"BeamStopsAtWorld", float(b.BeamStopsAtWorld()), 0.0f},
        {"GetCameraFocus (no character)", float(b.GetCameraFocus(nullptr)), 0.0f},
        {"GetLookJoint", float(b.GetLookJoint()), -1.0f},
        {"GetLookPitchMin", float(b.GetLookPitchMin()), -3641.0f},
        {"GetLookPitchMax", float(b.GetLookPitchMax()), 1820.0f},
        {"GetLookYawMin", float(b.GetLookYawMin()), -65536.0f},
        {"GetLookYawMax", float(b.GetLookYawMax()), 65536.0f},
        {"GetLookYawRate", b.GetLookYawRate(), 4.0f},
        {"GetLookPitchRate", b.GetLookPitchRate(), 4.0f},
    };
    // The name goes into the failure message, because the line number would be the same for every
    // row.
    for (const auto& a : answers)
        EXPECT_EQ(a.value, a.want) << a.name;
    EXPECT_EQ(b.GetCameraTiltTarget(), nullptr);
    EXPECT_EQ(b.AsQuennaStatueBoss(), nullptr);
    EXPECT_EQ(b.AsBossVorsha(), nullptr);
    EXPECT_EQ(b.AsBossMallick(), nullptr);
    EXPECT_EQ(b.GetBeamDrawObject(), nullptr);
    // A boss built without a manager holds null here, which is the state behind the -1 expected
    // from GetShockWaveVfx in the table.
    EXPECT_EQ(b.manager, nullptr);
    EXPECT_EQ(b.debugText2D, 0);
    EXPECT_EQ(b.FindAttackByType(0), nullptr);
    // With a character: its position is the camera focus; no look joint
    // means LookAt only notes the target.
    GameObject ch = {};
    ch.pos = {1.0f, 2.0f, 3.0f};
    b.bossCharacter = &ch;
    // The vector starts at zero, so the w of 1 checked below must have been written by the call,
    // which also returns true now that there is a character.
    QoVec4 focus = {};
    EXPECT_TRUE(b.GetCameraFocus(&focus));
    EXPECT_EQ(focus.x, 1.0f);
    EXPECT_EQ(focus.z, 3.0f);
    EXPECT_EQ(focus.w, 1.0f);
    // The pointer was stored through bossCharacter and is read back through character, so code
    // using either name must see the same object.
    EXPECT_EQ(b.character, &ch);  // the older name
}

TEST_F(BigBossTest, TheTargetsAreTheFirstAndTheLastActivePlayers) {
    GameObject players[4] = {};
    players[0].charFlags = kCharFlagActive;  // not player-controlled
    players[1].charFlags = kBigBossTestPlayer;
    players[2].charFlags = kBigBossTestPlayer;
    players[3].charFlags = kBigBossTestPlayer;
    // The slots are filled with gaps to show that slot order decides and that empty slots are
    // skipped. Slot 0 fails the player check, so slot 3 gives the first target and slot 31 the
    // last; slot 9 lies between them and is not chosen.
    PlayerCharacters[0] = &players[0];
    PlayerCharacters[3] = &players[1];
    PlayerCharacters[9] = &players[2];
    PlayerCharacters[31] = &players[3];
    BigBoss b;
    b.Update(nullptr);
    EXPECT_EQ(b.target1, &players[1]);
    EXPECT_EQ(b.target2, &players[3]);
    // One player is left, in slot 3. The second target must become null instead of naming the same
    // player twice or keeping the pointer from the update before.
    PlayerCharacters[9] = PlayerCharacters[31] = nullptr;
    b.Update(nullptr);
    EXPECT_EQ(b.target1, &players[1]);
    EXPECT_EQ(b.target2, nullptr);
}

// The rate is the share of the remaining distance covered in one sixtieth of a second, and longer
// frames compound it. A half-second frame is 30 steps, and compounding alone would give 1 -
// 0.75^30, about 0.9998, which the tolerance rejects: a long frame has to land on the target
// itself. A negative time must not move the value backwards.
TEST_F(BigBossTest, TheApproachKeepsItsStepsAtSixtyAndThirtyAndIsHeld) {
    const struct {
        float dt;
        float rate;
        float want;
    } cases[] = {
        {1.0f / 60.0f, 0.25f, 0.25f},    // one step
        {1.0f / 30.0f, 0.25f, 0.4375f},  // two steps: 1 - 0.75^2
        {0.0f, 0.25f, 0.0f},             // no time, no move
        {0.5f, 0.25f, 1.0f},             // held at the target
        {1.0f / 30.0f, 1.0f, 1.0f},
        {-0.1f, 0.25f, 0.0f},
    };
    for (const auto& c : cases) {
        BossFrameTime = c.dt;
        // Going from 0 to 1 makes the result equal to the share of the distance covered.
        EXPECT_NEAR(Boss_Approach(0.0f, 1.0f, c.rate), c.want, 1e-6f) << c.dt << " " << c.rate;
    }
}

TEST_F(BigBossTest, APointInFrontOfThePlaneIsMovedOntoIt) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    // Row 3 holds the translation, so this is a plane at z = 5 facing along +Z. A point at z = 8
    // is brought back by 3 and keeps its x and y; points at 3 and at 5 stay where they are.
    m.m[3][2] = 5.0f;
    const struct {
        QoVec in, out;
    } cases[] = {{{1, 2, 8}, {1, 2, 5}}, {{1, 2, 3}, {1, 2, 3}}, {{1, 2, 5}, {1, 2, 5}}};
    for (const auto& c : cases) {
        // The clamp writes through its pointer, so each case works on a copy.
        QoVec p = c.in;
        BigBoss_ClampBehindPlane(&m, &p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_EQ(p.z, c.out.z);
    }
}

TEST_F(BigBossTest, PlacingRebuildsTheMatrixKeepingItsXAxis) {
    GameObject ch = {};
    // The character's scale sets the length of the rebuilt axes, whatever lengths the matrix came
    // with. X has length 2 already: scaled without first being made unit length, it would come out
    // as 4.
    ch.scale = 2.0f;
    QoMtx m = {};
    m.m[0][0] = 2.0f;  // X not of unit length
    m.m[1][0] = 0.3f;  // Y not at right angles
    m.m[1][1] = 1.0f;
    m.m[2][0] = 7.0f;  // Z ignored
    m.m[3][0] = 4.0f;
    m.m[3][1] = 5.0f;
    m.m[3][2] = 6.0f;
    Boss_PlaceCharacter(&ch, &m);
    EXPECT_EQ(ch.pos.x, 4.0f);
    EXPECT_EQ(ch.pos.z, 6.0f);
    const float want[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ch.world.m[r][c], want[r][c], 1e-6f) << r << c;
        // The fourth column must be 0, 0, 0, 1 for the matrix to stay a plain transform.
        EXPECT_EQ(ch.world.m[r][3], 0.0f);
    }
    EXPECT_EQ(ch.world.m[3][3], 1.0f);
    // The facing is half a turn about Y; the matrix mode 5.
    EXPECT_NEAR(ch.overrideMtx.m[0][0], -1.0f, 1e-6f);
    EXPECT_NEAR(ch.overrideMtx.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(ch.overrideMtx.m[2][2], -1.0f, 1e-6f);
    EXPECT_EQ(ch.matrixMode, 5);
    // Moving keeps the rotation.
    const QoVec to = {-1.0f, 0.5f, 2.0f};
    // Both the position and the translation row of the world matrix must follow the move, or the
    // two would disagree about where the character is.
    Boss_MoveCharacterTo(&ch, &to);
    EXPECT_EQ(ch.pos.y, 0.5f);
    EXPECT_EQ(ch.world.m[3][0], -1.0f);
    EXPECT_NEAR(ch.world.m[0][0], 2.0f, 1e-6f);
    // Nothing is checked after these two calls; getting past them with a null character is the
    // test.
    Boss_PlaceCharacter(nullptr, &m);
    Boss_MoveCharacterTo(nullptr, &to);
}

TEST_F(BigBossTest, TheCameraKeepsThePlayerWithin25DegreesOfTheBoss) {
    GameObject bossCh = {};
    bossCh.pos = {0.0f, 0.0f, 10.0f};
    GameObject player = {};
    player.charFlags = kBigBossTestPlayer;
    const float angle = 40.0f * 3.14159265f / 180.0f;
    // Eye at the origin, boss straight ahead at yaw 0, player 40 degrees to the side. To have the
    // player no more than 25 degrees off, the camera must turn 40 - 25 = 15 degrees, which is 15 x
    // 65536 / 360, about 2730 units.
    player.pos = {10.0f * std::sin(angle), 0.0f, 10.0f * std::cos(angle)};
    PlayerCharacters[0] = &player;
    BigBoss b;
    b.bossCharacter = &bossCh;
    GameCamera camera;
    // In the snap state the aim is taken at once, which lets the checks below expect the full
    // angle after one call.
    camera.snap[1] = 255;
    const QoVec eye = {0.0f, 0.0f, 0.0f};
    // Pitch and roll get odd values of their own so that any write to them would show; the aim may
    // change the yaw alone.
    int32_t pitch = 11, yaw = 0, roll = 22;
    BigBoss_AimCamera(&b, &pitch, &yaw, &roll, &eye, nullptr, &camera, nullptr, 0, 0, 0);
    // 15 degrees past the line to the boss.
    EXPECT_NEAR(yaw, int32_t(15.0f * 182.04445f), 2);
    EXPECT_EQ(camera.bossYaw[0], yaw);
    EXPECT_EQ(camera.bossYaw[1], yaw);
    EXPECT_EQ(pitch, 11);
    EXPECT_EQ(roll, 22);
    // A half-range holds it about the centre.
    BigBoss_AimCamera(&b, &pitch, &yaw, &roll, &eye, nullptr, &camera, nullptr, 0, 0, 1000);
    // The free answer would again be about 2730, so the half-range of 1000 cuts it to exactly
    // 1000.
    EXPECT_EQ(yaw, 1000);
    // Out of the snap state the camera eases from its stored yaw.
    camera.snap[1] = 0;
    // The stored yaw is put back to 0 because the calls above have written to it. One frame of a
    // sixtieth must then move the yaw towards 2730, but by less than a tenth of the way.
    camera.bossYaw[0] = 0;
    BigBoss_AimCamera(&b, &pitch, &yaw, &roll, &eye, nullptr, &camera, nullptr, 0, 0, 0);
    EXPECT_GT(yaw, 0);
    EXPECT_LT(yaw, 2730 / 10);
    // Two players: the yaw passed in stays; no camera or no player: nothing.
    GameObject second = {};
    second.charFlags = kBigBossTestPlayer;
    PlayerCharacters[1] = &second;
    camera.snap[0] = 255;
    yaw = 1234;
    BigBoss_AimCamera(&b, &pitch, &yaw, &roll, &eye, nullptr, &camera, nullptr, 0, 0, 0);
    EXPECT_EQ(yaw, 1234);
    EXPECT_EQ(camera.bossYaw[0], 1234);
    Players_ClearSlots();
    // A value unlike the 1234 stored in the camera: if the aim copied its stored yaw out with no
    // player present, the check would fail.
    yaw = 99;
    BigBoss_AimCamera(&b, &pitch, &yaw, &roll, &eye, nullptr, &camera, nullptr, 0, 0, 0);
    EXPECT_EQ(yaw, 99);
}

TEST_F(BigBossTest, TheHeadTurnsWithinItsPitchLimitsAndReturnsToRest) {
    BigBossTestLooker b;
    // With the rest pose and its inverse both identity, the target's direction can be read
    // straight off its coordinates.
    QoMtxSetIdentity(&b.lookJointRest);
    QoMtxSetIdentity(&b.lookJointRestInv);
    GameFrameTime = 1.0f;  // the easing reaches its target in one step
    const struct {
        // Targets 10 along -Z and 10 up or down lie 45 degrees off, 8192 units, well past either
        // pitch limit. They have no sideways part, so the yaw stays 0. Downward pitch is positive.
        QoVec4 target;
        int32_t frames;
        int16_t pitch;
    } cases[] = {
        {{0, -10, -10, 1}, 2, 1820},  // far below: held at +10 degrees
        {{0, 10, -10, 1}, 2, -3641},  // far above: held at -20 degrees
        {{0, 10, -10, 1}, 0, 0},      // not tracking: back to rest
    };
    for (const auto& c : cases) {
        b.lookTarget = c.target;
        b.lookFrames = c.frames;
        // The joint matrix is changed in place, so each case starts from a fresh identity.
        QoMtx joint;
        QoMtxSetIdentity(&joint);
        BigBoss_TrackHead(nullptr, &b, &joint, nullptr);
        EXPECT_EQ(b.lookPitch, c.pitch);
        EXPECT_EQ(b.lookYaw, 0);
        // A turn about X would leave this element at 1. The check therefore proves that the pitch
        // reached the joint and that it turns about another axis.
        EXPECT_EQ(joint.m[0][0] == 1.0f, c.pitch == 0) << c.pitch;
    }
    // Frozen: the head keeps its angles.
    b.lookPitch = 500;
    // With no frames left to track, an unfrozen head would go back to rest in this one step, as in
    // the last case above. Keeping 500 can come only from the freeze.
    b.lookFrames = 0;
    g_gameFlow.freezeWord = 1;
    QoMtx joint;
    QoMtxSetIdentity(&joint);
    BigBoss_TrackHead(nullptr, &b, &joint, nullptr);
    EXPECT_EQ(b.lookPitch, 500);
}

}  // namespace

namespace {

// Its hook sets a quarter turn, 0x4000 of 65536, and notes the camera it was given, so the test
// can see both that it ran and on which camera.
class BigBossTestCameraBoss : public BigBoss {
public:
    void AdjustCamera(int32_t*, int32_t* yaw, int32_t*, QoVec*, QoMtx*,
                      GameCamera* camera) override {
        *yaw = 0x4000;
        seen = camera;
    }
    GameCamera* seen = nullptr;
};

TEST_F(BigBossTest, TheBossTurnsTheGameCameraBeforeItsMatrixIsBuilt) {
    BigBossManager manager;
    BigBossTestCameraBoss boss;
    manager.boss = &boss;
    // The global points at a local object and has to be cleared before the test returns. The
    // checks in between are of the non-fatal kind, so a failed one still lets the cleanup at the
    // end run.
    g_BigBossManager = &manager;
    GameCamera camera;
    GameCam_BuildMatrices(&camera, false);  // the split-view cameras: no hook
    EXPECT_EQ(camera.yaw, 0);
    GameCam_BuildMatrices(&camera, true);
    EXPECT_EQ(camera.yaw, 0x4000);
    EXPECT_EQ(boss.seen, &camera);
    // The turn shows in the view matrix itself, not just in the yaw. Had the hook run after the
    // matrix was built, this element would still be 0.
    EXPECT_NEAR(camera.viewMatrix.m[0][2], -1.0f, 1e-5f);  // a quarter turn about y
    // A shake from the boss reaches the camera that shows its character.
    GameObject ch = {};
    boss.bossCharacter = &ch;
    boss.manager = &manager;
    // The shake lands in the global main camera, not in the local one used above, which is why
    // that camera is reset afterwards.
    boss.ShakeCamera(1.4f, 0.5f, 1.2f);
    EXPECT_EQ(GameCam_Main.shakeTarget, 1.4f);
    EXPECT_EQ(GameCam_Main.shakeTime, 0.5f);
    EXPECT_EQ(GameCam_Main.shakeSpeed, 1.2f);
    GameCameraResetForTests();
    g_BigBossManager = nullptr;
    manager.boss = nullptr;
}

}  // namespace
