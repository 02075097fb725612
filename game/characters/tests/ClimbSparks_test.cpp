// The live climb rails: their samples along the live surface, and the
// rumble of players near them.
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/tests/climb_fixture.h"

#include <gtest/gtest.h>

namespace charleap_test {
namespace {

class ClimbSparksTest : public ClimbFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ClimbFixture::SetUp());
        Wall(0.0f, 0.82f, 20.0f, 0.5f, 2.0f, kSurfaceMagnet);  // live face at z 0.32
        pad.pad = 2;
    }
    // A climb rail at y 1, z 0.1 from x0 to x1, with points every `step`.
    void Rail(float x0, float x1, float step) {
        rail.clear();
        for (float x = x0; x <= x1 + 1e-4f; x += step)
            rail.push_back({x, 1.0f, 0.1f});
        splineSupport.Clear(&level);
        splineSupport.Add(&level, kLevelSplineClimb, "rail", int32_t(rail.size()), rail.data());
    }
    std::vector<QoVec> rail;
};

TEST_F(ClimbSparksTest, ARailIsSampledWhereTheLiveSurfaceIsWithinReach) {
    Rail(-0.5f, 0.5f, 1.0f);
    ClimbLedges_SetUp(&level);
    ASSERT_EQ(ClimbSparks.splineCount, 1);
    EXPECT_EQ(ClimbSparks.sampleCount, 8);  // every 0.15 along 1.0, and its end
    EXPECT_EQ(ClimbSparks.splineSampled[0], 2);
    EXPECT_NEAR(ClimbSparks.samples[0].hit.z, 0.32f, 1e-3f);

    // A rail beyond reach of the surface keeps no sample.
    for (QoVec& p : rail)
        p.z = -0.5f;
    ClimbLedges_SetUp(&level);
    EXPECT_EQ(ClimbSparks.sampleCount, 0);
    // Another spline type is not a rail.
    splineSupport.entries[0].type = kLevelSplineWander;
    ClimbLedges_SetUp(&level);
    EXPECT_EQ(ClimbSparks.splineCount, 0);
}

TEST_F(ClimbSparksTest, TheSamplesStopAtTheirLimitAndTheRestCountAsNotSampled) {
    Rail(-15.0f, 15.0f, 1.0f);
    ClimbLedges_SetUp(&level);
    EXPECT_EQ(ClimbSparks.sampleCount, kClimbSparkSamples);
    EXPECT_LT(ClimbSparks.splineSampled[0], int32_t(rail.size()));
    EXPECT_GT(ClimbSparks.splineSampled[0], 0);
}

TEST_F(ClimbSparksTest, RailsSparkAtTheirSamplesAndAtThePointsBeyondThem) {
    // 128 samples from x -15 on; the rail's points past them are unsampled.
    Rail(-15.0f, 15.0f, 1.0f);
    ClimbLedges_SetUp(&level);
    ASSERT_EQ(ClimbSparks.splineSamples[0], kClimbSparkSamples);
    const int32_t sampled = ClimbSparks.splineSampled[0];
    // The samples run a little past the first unsampled point (into its
    // unfinished stretch); the unsampled points start at it.
    const float firstUnsampled = rail[size_t(sampled)].x;
    constexpr int32_t kFrames = 600;
    GameFrameTime = 1.0f / 120.0f;
    const struct {
        const char* what;
        bool samples, unsampled, suspended;
        int32_t least, most;  // sparks over the frames
    } cases[] = {
        // A chance of 1/120 s x 60 x (128 / 128) x 0.8 = 0.4 a frame.
        {"the samples", true, false, false, 190, 290},
        // A chance of 0.1 x 1/120 s x 60 = 0.05 a frame.
        {"the points beyond them", false, true, false, 10, 55},
        {"suspended", true, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        ClimbLedges_SetUp(&level);
        if (!c.samples)
            ClimbSparks.splineSamples[0] = 0;
        if (!c.unsampled)
            ClimbSparks.splineSampled[0] = int32_t(rail.size());
        ClimbSparks.suspended = c.suspended;
        int32_t sparks = 0;
        for (int32_t i = 0; i < kFrames; ++i) {
            g_particlesLastEmit = ParticleEmitRequest{};
            Climbing_Update();
            if (g_particlesLastEmit.calls == 0)
                continue;
            ++sparks;
            EXPECT_EQ(g_particlesLastEmit.type, kClimbSparkParticle) << c.what;
            EXPECT_NEAR(g_particlesLastEmit.position.z, 0.32f, 1e-3f)
                << c.what;  // on the live face
            if (c.samples)
                EXPECT_LT(g_particlesLastEmit.position.x, firstUnsampled + 1.0f) << c.what;
            else
                EXPECT_GE(g_particlesLastEmit.position.x, firstUnsampled - 1e-3f) << c.what;
        }
        EXPECT_GE(sparks, c.least) << c.what;
        EXPECT_LE(sparks, c.most) << c.what;
    }
    g_particlesLastEmit = ParticleEmitRequest{};
    GameFrameTime = kDt;
}

TEST_F(ClimbSparksTest, PlayersNearARailFeelARumbleByTheirDistance) {
    Rail(-0.5f, 0.5f, 1.0f);
    ClimbLedges_SetUp(&level);
    PlayerCharacters[0] = &ch;
    struct Case {
        const char* what;
        float z;
        bool climbing;
        bool vulnerable;
        bool suspended;
        float strength;  // 0: none
    } cases[] = {
        // The nearest hit is (0, 1, 0.32); the centre is at (0, 0.7, z).
        {"0.6 away", -0.2f, false, true, false, (1.0f - 0.6f) * 0.4f},
        {"1.5 away", -1.09f, false, true, false, 0.0f},
        {"climbing", -0.2f, true, true, false, 0.0f},
        {"not vulnerable", -0.2f, false, false, false, 0.0f},
        {"the rails suspended", -0.2f, false, true, true, 0.0f},
    };
    for (const Case& c : cases) {
        CharInteractionsResetForTests();
        Place(0.0f, 0.0f, c.z);
        ch.ctx.contextId = int16_t(c.climbing ? CharContextId_Climb : -1);
        ClimbSparks_Vulnerable = c.vulnerable ? nullptr : +[](const GameObject*) { return false; };
        ClimbSparks.suspended = c.suspended;
        Climbing_Update();
        if (c.strength == 0.0f) {
            EXPECT_EQ(Rumble_Record.padCalls, 0) << c.what;
            continue;
        }
        EXPECT_EQ(Rumble_Record.padCalls, 1) << c.what;
        EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(2)) << c.what;
        EXPECT_NEAR(Rumble_Record.strength, c.strength, 1e-3f) << c.what;
    }
}

TEST_F(ClimbSparksTest, BodySparksComeFromTheTypesJointsThatTheInstanceHas) {
    alignas(16) QoMtx joints[3];
    for (int32_t j = 0; j < 3; ++j) {
        QoMtxSetIdentity(&joints[j]);
        joints[j].m[3][1] = float(j);  // joint j stands j up
    }
    CharInst inst;
    inst.joints = joints;
    inst.jointCount = 3;
    QoMtxSetIdentity(&inst.world);
    inst.world.m[3][0] = 10.0f;  // the body stands at x 10
    ch.charInst = &inst;
    struct Case {
        const char* what;
        uint64_t mask;
        float rate;
        int32_t emitted;
        float lastY;
    } cases[] = {
        {"joints 0 and 2", 0x5, 1.0f, 2, 2.0f},
        {"a joint the instance lacks", uint64_t(1) << 40, 1.0f, 0, 0.0f},
        {"no joints", 0, 1.0f, 0, 0.0f},
        {"rate 0", 0x5, 0.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        g_particlesLastEmit = ParticleEmitRequest{};
        data.sparkJoints = c.mask;
        ClimbSparks_BodyJoints(&ch, c.rate);  // a chance of rate x 2 per frame
        EXPECT_EQ(g_particlesLastEmit.calls, c.emitted) << c.what;
        if (c.emitted == 0)
            continue;
        EXPECT_EQ(g_particlesLastEmit.type, kBodySparkParticle) << c.what;
        EXPECT_FLOAT_EQ(g_particlesLastEmit.position.x, 10.0f) << c.what;
        EXPECT_FLOAT_EQ(g_particlesLastEmit.position.y, c.lastY) << c.what;
    }
    ch.charInst = nullptr;
    g_particlesLastEmit = ParticleEmitRequest{};
}

}  // namespace
}  // namespace charleap_test
