// The network co-op camera: its rig driven frame by frame for a player, with
// and without a physics world.
#include "game/framework/NetWorkGameCamera.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "game/characters/netcamsnap.h"
#include "game/flow/gameflow.h"
#include "game/flow/netgame.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNetCamTestDt = 1.0f / 60.0f;

struct NetCamTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        NetGameResetForTests();
        QoVecResetForTests();
        GameCameraOptions = kGameCameraOrbitFollows;
        player.pos.Set(0, 0, 0, 1);
        player.vel.Set(0, 0, 0, 0);
        player.modeTarget.Set(0, 0, 0, 1);
    }
    void TearDown() override {
        NetGameResetForTests();
        QoVecResetForTests();
        WorldTest::TearDown();
    }
    // One frame of the rig for the player.
    void Step(float dt = kNetCamTestDt) {
        NetCamFactors k;
        NetCam_Factors(dt, &k);
        NetCam_UpdateRig(&rig, &player, &k, dt);
    }
    // A world with a wide wall whose near face is the plane z = 2, behind
    // the player as the camera sees it at yaw 0.
    PholmWorld* WallWorld() {
        PholmWorld* w = NewWorld();
        EXPECT_TRUE(w->AddEntity(StaticBox({20.0f, 20.0f, 0.25f, 0.0f}, Pose(0, 0, 2.25f))));
        return w;
    }
    // Where the eye is: the player, the height offset and the eye height up.
    VuVec Eye() const {
        VuVec e = player.pos;
        e.y += rig.heightOffset + rig.eyeHeight;
        return e;
    }

    NetPlayer player = {};
    NetCamRig rig;
};

TEST(NetCamHelpers, DeadZoneFactorsAndYawWrapping) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float v, out;
    } zone[] = {{0.0f, 0.0f},    {0.1f, 0.0f}, {-0.1f, 0.0f},  {0.55f, 0.5f},
                {-0.55f, -0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f}, {nan, 0.0f}};
    for (const auto& c : zone)
        EXPECT_FLOAT_EQ(NetCam_DeadZone(c.v, kNetCamDeadZone), c.out) << c.v;

    // Each factor halves a gap in its own time; no time moves nothing.
    for (int32_t i = 0; i < kNetCamFactorCount; ++i) {
        NetCamFactors k;
        NetCam_Factors(kNetCamHalfLives[i], &k);
        EXPECT_FLOAT_EQ(k.k[i], 0.5f) << i;
        NetCam_Factors(0.0f, &k);
        EXPECT_EQ(k.k[i], 0.0f);
        NetCam_Factors(nan, &k);
        EXPECT_EQ(k.k[i], 0.0f);
    }
    EXPECT_EQ(kNetCamHalfLives[kNetCamK15], 1.5f);

    const struct {
        float in, out;
    } wraps[] = {{32767.0f, 32767.0f},  {32768.0f, -32768.0f + 0.0f + 0.0f},
                 {-32768.0f, 32768.0f}, {40000.0f, 40000.0f - 65536.0f},
                 {-40000.0f, 25536.0f}, {200000.0f, 3392.0f},
                 {nan, 0.0f},           {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : wraps) {
        const float y = NetCam_WrapYaw(c.in);
        EXPECT_GE(y, -kNetCamYawLimit) << c.in;
        EXPECT_LE(y, kNetCamYawLimit) << c.in;
        if (std::fabs(c.out) <= kNetCamYawLimit) {
            EXPECT_EQ(y, c.out) << c.in;
        }
    }
    EXPECT_EQ(NetCam_YawGap(30000.0f, -30000.0f), 5536.0f);
    EXPECT_EQ(NetCam_YawGap(-100.0f, 200.0f), 300.0f);
}

TEST_F(NetCamTest, StickTurnsAboveTheDeadZoneAndTheYawWraps) {
    const float full = rig.yawSpeed * 1.5f * 60.0f * kNetCamTestDt;
    const struct {
        float stick, turn;
    } cases[] = {{0.1f, 0.0f}, {-0.05f, 0.0f}, {1.0f, full}, {-1.0f, -full}, {0.55f, 0.25f * full}};
    for (const auto& c : cases) {
        rig.yaw = 0.0f;
        player.stickX = c.stick;
        Step();
        EXPECT_FLOAT_EQ(rig.yaw, c.turn) << c.stick;
        EXPECT_EQ(rig.turnTimer > 0.0f, c.turn != 0.0f);
    }
    EXPECT_EQ(rig.turnStrength, 8.0f);

    // Held right for ten seconds: the yaw goes round and stays in range.
    player.stickX = 1.0f;
    int32_t wraps = 0;
    float last = rig.yaw;
    for (int i = 0; i < 600; ++i) {
        Step();
        EXPECT_GE(rig.yaw, -kNetCamYawLimit);
        EXPECT_LE(rig.yaw, kNetCamYawLimit);
        wraps += rig.yaw < last;
        last = rig.yaw;
    }
    EXPECT_GE(wraps, 3);
}

TEST_F(NetCamTest, PitchStopsAtItsLimitsAndRelaxesAfterTheHold) {
    player.stickY = -1.0f;  // tilts the pitch up
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(rig.pitch, kNetCamPitchMax);
    EXPECT_EQ(rig.pitchHold, 1.0f);
    player.stickY = 1.0f;
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_EQ(rig.pitch, kNetCamPitchMin);
    player.stickY = -1.0f;
    for (int i = 0; i < 200; ++i)
        Step();
    ASSERT_EQ(rig.pitch, kNetCamPitchMax);

    // Let go: the pitch waits out the hold, then halves its gap to the rest
    // every 3 seconds.
    player.stickY = 0.0f;
    int frames = 0;
    while (rig.pitch == kNetCamPitchMax && frames < 100) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames * kNetCamTestDt, 1.0f, 2.5f * kNetCamTestDt);
    const float gap = rig.pitch - kNetCamPitchRest;
    for (int i = 0; i < 180; ++i)
        Step();
    EXPECT_NEAR(rig.pitch - kNetCamPitchRest, gap * 0.5f, gap * 1e-3f);
}

TEST_F(NetCamTest, SnapSwingsBehindThePlayerOverASecond) {
    player.facing = 0x2000;
    rig.pitch = 5000.0f;
    player.flags = kNetPlayerSnapRequest;
    Step();
    player.flags = 0;
    EXPECT_NEAR(rig.snapTimer, 1.0f - kNetCamTestDt, 1e-6f);
    // Behind a facing of 0x2000 is -24576: the shorter way round is negative.
    EXPECT_FLOAT_EQ(rig.yaw, -rig.turnLimit * 30.0f * kNetCamTestDt);
    EXPECT_LT(rig.pitch, 5000.0f);
    // The stick is held off for the first 0.15 s of the snap.
    player.stickX = 1.0f;
    const float before = rig.yaw;
    Step();
    EXPECT_FLOAT_EQ(rig.yaw - before, -rig.turnLimit * 30.0f * kNetCamTestDt);
    player.stickX = 0.0f;
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_LE(rig.snapTimer, 0.0f);
    EXPECT_EQ(rig.yaw, float(0x2000 + 32768 - 65536));  // behind the player
    EXPECT_LT(std::fabs(rig.pitch - kNetCamPitchRest), 10.0f);

    // A snap that has run 0.15 s gives way to the stick, which ends it.
    player.flags = kNetPlayerSnapRequest;
    Step();
    player.flags = 0;
    for (int i = 0; i < 9; ++i)
        Step();
    player.stickX = 1.0f;
    Step();
    EXPECT_EQ(rig.snapTimer, 0.0f);
    EXPECT_EQ(rig.turnStrength, 8.0f);
}

TEST_F(NetCamTest, WithoutAWorldNothingIsProbed) {
    rig.maxDistance = 6.0f;
    rig.distance = 2.0f;
    rig.yaw = float(0x4000);  // the camera to the +x side
    player.pos.Set(3, 1, -2, 1);
    player.words[0] = 11;
    player.words[1] = 12;
    Step();
    EXPECT_EQ(rig.clearDistance, 6.0f);
    EXPECT_EQ(rig.playerWords[0], 11);
    EXPECT_EQ(rig.playerWords[1], 12);
    const VuVec eye = Eye();
    EXPECT_EQ(rig.lookPoint.x, eye.x);
    EXPECT_EQ(rig.lookPoint.y, eye.y);
    // The camera sits at the distance before this frame's easing.
    const float s = QoSinAng(2048), c = QoCosAng(2048);
    EXPECT_FLOAT_EQ(rig.cameraPos.x, eye.x + c * 2.0f);
    EXPECT_FLOAT_EQ(rig.cameraPos.y, eye.y + s * 2.0f);
    EXPECT_NEAR(rig.cameraPos.z, eye.z, 1e-5f);
    EXPECT_GT(rig.distance, 2.0f);

    VuVec out;
    const VuVec a = eye, b = rig.cameraPos;
    EXPECT_FALSE(NetCam_Probe(nullptr, &a, &b, &out, kNetCamOrbitRadius));
    EXPECT_EQ(out.x, b.x);
}

TEST_F(NetCamTest, AWallPullsTheCameraInAtOnceAndItEasesBackOut) {
    player.world = WallWorld();
    Step();
    const VuVec eye = Eye();
    // In front of the wall in the very first frame.
    EXPECT_LT(rig.cameraPos.z, 2.0f - kNetCamOrbitRadius + 0.01f);
    EXPECT_GT(rig.cameraPos.z, 1.5f);
    EXPECT_LT(rig.clearDistance, rig.maxDistance);
    EXPECT_EQ(rig.distance, rig.clearDistance);
    EXPECT_NEAR(std::hypot(rig.cameraPos.z - eye.z, rig.cameraPos.y - eye.y), rig.clearDistance,
                1e-4f);

    // Turned away from the wall the way is clear: the gap halves in 1.5 s.
    rig.yaw = 32767.0f;
    Step();
    const float gap = rig.maxDistance - rig.distance;
    for (int i = 0; i < 90; ++i)
        Step();
    EXPECT_NEAR(rig.maxDistance - rig.distance, gap * 0.5f, gap * 2e-3f);
    EXPECT_EQ(rig.clearDistance, rig.maxDistance);
}

TEST_F(NetCamTest, RecordedSticksAgainstAWallNeverPutTheCameraBehindIt) {
    player.world = WallWorld();
    CoopCameraSetting = 5.0f;  // above 0: the maximum distance
    // Stick values as recorded: {frames, x, y}.
    const struct {
        int frames;
        float x, y;
    } recording[] = {{20, 0.0f, 0.0f},   {40, 0.8f, 0.0f}, {30, 0.0f, -0.6f}, {25, -1.0f, 0.0f},
                     {15, 0.05f, 0.08f}, {50, 0.0f, 0.0f}, {30, 0.4f, 0.9f},  {40, -0.3f, -1.0f},
                     {25, 1.0f, 0.2f},   {25, 0.0f, 0.0f}};
    int frames = 0;
    float nearest = 1e9f;
    for (const auto& r : recording) {
        for (int i = 0; i < r.frames; ++i, ++frames) {
            player.stickX = r.x;
            player.stickY = r.y;
            Step();
            EXPECT_EQ(rig.maxDistance, 5.0f);
            EXPECT_GE(rig.yaw, -kNetCamYawLimit);
            EXPECT_LE(rig.yaw, kNetCamYawLimit);
            EXPECT_GE(rig.pitch, kNetCamPitchMin);
            EXPECT_LE(rig.pitch, kNetCamPitchMax);
            EXPECT_GT(rig.distance, 0.0f);
            EXPECT_LE(rig.distance, rig.maxDistance);
            EXPECT_LE(rig.distance, rig.clearDistance + 1e-4f);
            // The camera never reaches into the wall.
            EXPECT_LT(rig.cameraPos.z, 2.0f - kNetCamOrbitRadius + 0.01f) << frames;
            nearest = std::fmin(nearest, rig.distance);
        }
    }
    EXPECT_EQ(frames, 300);
    EXPECT_LT(nearest, 2.5f);  // the wall was met on the way round
}

TEST_F(NetCamTest, TheSpecialModeTracksItsTargetAndHoldsTheStickOff) {
    player.mode = kNetPlayerModeSpecial;
    player.flags = kNetPlayerMoving;
    player.modeTargetId = 7;
    player.modeTarget.Set(0, 0, -5, 1);  // the camera goes to the +z side: yaw 0
    rig.yaw = 16000.0f;
    rig.targetId = 3;
    player.stickX = 1.0f;
    Step();
    EXPECT_EQ(rig.targetId, -1);  // no AI group of that id
    EXPECT_EQ(rig.inputLock, kNetCamSightGrace);
    // The first frame's stick turned (the lock was still off); after that
    // only the tracking turns, by at most 1000 a frame.
    const float afterFirst = rig.yaw;
    Step();
    EXPECT_FLOAT_EQ(afterFirst - rig.yaw, kNetCamTrackRate * kNetCamTestDt);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(rig.yaw, 0.0f);

    // A wall between the player and the target: the target is kept for the
    // grace time, and the stick comes back once the lock is down to 0.5.
    player.world = NewWorld();
    EXPECT_TRUE(player.world->AddEntity(StaticBox({20.0f, 20.0f, 0.25f, 0.0f}, Pose(0, 0, -2.0f))));
    player.stickX = 0.0f;
    rig.yaw = 8000.0f;
    Step();
    EXPECT_LT(rig.yaw, 8000.0f);  // still tracking
    EXPECT_LT(rig.inputLock, kNetCamSightGrace);
    int frames = 1;
    while (rig.inputLock > 0.5f && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames * kNetCamTestDt, 1.0f, 2.5f * kNetCamTestDt);
    player.stickX = 1.0f;
    const float before = rig.yaw;
    Step();
    EXPECT_GT(rig.yaw, before);  // the stick turns again, and the tracking gives way
}

TEST_F(NetCamTest, LookModeLookAheadAndTheFollow) {
    player.flags = kNetPlayerLookToggle | kNetPlayerLookAhead | kNetPlayerMoving;
    player.vel.Set(3, -9, 4, 0);
    player.pos.Set(1, 2, 3, 1);
    player.facing = 0xC000;
    rig.turnTimer = 0.5f;
    EXPECT_TRUE(rig.flags & kNetCamLookMode) << "the rig starts in look mode";
    Step();
    EXPECT_FALSE(rig.flags & kNetCamLookMode);
    EXPECT_TRUE(rig.flags & kNetCamMoving);
    EXPECT_EQ(rig.facing, float(0xC000));
    EXPECT_EQ(rig.target.y, 2.0f + rig.heightOffset);
    EXPECT_FLOAT_EQ(rig.followSpeed, 5.0f * (1.0f - 1.0f / std::pow(2.0f, kNetCamTestDt / 0.25f)));
    EXPECT_FLOAT_EQ(rig.turnTimer, 0.5f - kNetCamTestDt);
    // Yaw 0: the camera on the +z side, the look point 5 ahead toward -z.
    EXPECT_FLOAT_EQ(rig.lookPoint.z, 3.0f - kNetCamLookAhead);
    EXPECT_FLOAT_EQ(rig.lookPoint.x, 1.0f);
    Step();
    EXPECT_TRUE(rig.flags & kNetCamLookMode);  // toggled back
    player.flags = 0;
    Step();
    EXPECT_FALSE(rig.flags & kNetCamMoving);
    EXPECT_EQ(rig.lookPoint.z, 3.0f);

    // Without the follow option only the probe runs.
    GameCameraOptions = 0;
    rig.clearDistance = 1.0f;
    player.pos.Set(50, 0, 0, 1);
    Step();
    EXPECT_EQ(rig.target.x, 1.0f);
    EXPECT_EQ(rig.clearDistance, 1.0f);
}

TEST_F(NetCamTest, TheManagerUpdatesTheFirstRecordForTheFirstPlayerWhenActive) {
    QoCamera saved = *QoCameraCurrent;
    QoCameraCurrent->fov = 1.25f;
    cNetWorkGameCameraMgr mgr;
    *QoCameraCurrent = saved;
    EXPECT_STREQ(mgr.GetName(), "NetWorkGameCamera");
    EXPECT_EQ(mgr.OnEvent(5, nullptr), 1);
    EXPECT_EQ(mgr.active, 0);
    const NetCamRecord fresh;
    EXPECT_EQ(fresh.camera.fov, 0.75f);
    EXPECT_EQ(fresh.camera.nearclip, 0.15f);
    EXPECT_EQ(fresh.camera.farclip, 10000.0f);
    EXPECT_EQ(fresh.camera.mtx.m[2][2], 1.0f);
    for (const NetCamRig& rule : fresh.rigs) {
        EXPECT_EQ(rule.flags, kNetCamLookMode);
        EXPECT_EQ(rule.cameraPos.z, -61.5f);
        EXPECT_EQ(rule.pitch, 2048.0f);
        EXPECT_EQ(rule.maxDistance, 4.0f);
        EXPECT_EQ(rule.ruleE[2], 500.0f);
    }
    for (const NetCamRecord& r : mgr.records) {
        EXPECT_EQ(r.camera.fov, 1.25f);
        EXPECT_EQ(r.matrix.m[0][0], 1.0f);
        EXPECT_EQ(r.matrix.m[3][1], 0.0f);
        EXPECT_EQ(r.activeRig, &r.rigs[0]);
    }

    ThingUpdateData data = {};
    data.frameTime = kNetCamTestDt;
    player.pos.Set(4, 0, 0, 1);
    GameFirstPlayer = &player;
    mgr.Update(0, &data);  // inactive: nothing
    EXPECT_EQ(mgr.records[0].rigs[0].target.x, 0.0f);
    mgr.active = 1;
    GameFirstPlayer = nullptr;
    mgr.Update(0, &data);  // no first player: nothing
    EXPECT_EQ(mgr.records[0].rigs[0].target.x, 0.0f);
    EXPECT_FLOAT_EQ(mgr.factors.k[kNetCamK025],
                    1.0f - 1.0f / std::pow(2.0f, kNetCamTestDt / 0.25f));
    GameFirstPlayer = &player;
    mgr.Update(0, &data);
    EXPECT_EQ(mgr.records[0].rigs[0].target.x, 4.0f);
    EXPECT_EQ(mgr.records[0].rigs[1].target.x, 0.0f);
    EXPECT_EQ(mgr.records[1].rigs[0].target.x, 0.0f);

    // The co-op camera's blend hook runs on an active update while its blend
    // time is positive.
    static int hookRuns;
    hookRuns = 0;
    mgr.coopCam.blendHook = [](CoopCamRecord*) { ++hookRuns; };
    const struct {
        uint8_t active;
        float blendTime;
        int runs;
    } blends[] = {{1, 0.5f, 1}, {1, 0.0f, 0}, {1, -0.1f, 0}, {0, 0.5f, 0}};
    for (const auto& b : blends) {
        hookRuns = 0;
        mgr.active = b.active;
        mgr.coopCam.blendTime = b.blendTime;
        mgr.Update(0, &data);
        EXPECT_EQ(hookRuns, b.runs) << b.blendTime << " active " << int(b.active);
    }

    const struct {
        float setting;
        int32_t variant, network;
        bool active;
    } rules[] = {{0.0f, 2, 1, false},
                 {2.0f, 2, 0, true},
                 {-1.0f, 1, 0, false},  // only a setting above 0 asks for it
                 {0.0f, 3, 1, true},
                 {0.0f, 3, 0, false}};
    for (const auto& r : rules) {
        CoopCameraSetting = r.setting;
        NetworkModeFlag = r.network;
        EXPECT_EQ(cNetWorkGameCameraMgr::WantedActive(r.variant), r.active);
    }
}

}  // namespace
