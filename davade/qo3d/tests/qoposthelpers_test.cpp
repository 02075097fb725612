// The post-processing filters' small computations: the speed blur's camera
// vector, lens undistortion, the deferred targets' release, the ring
// effect's update and the SSAO noise binding on the software device.
#include "davade/qo3d/qopostfilter.h"

#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <cstring>

namespace {

namespace gfx = plat::gfx;

class PostHelpers : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoPostFilterResetForTests();
        QoTexPoolResetForTests();
    }
    void TearDown() override {
        QoTexPoolResetForTests();
        QoPostFilterResetForTests();
        DevLayerTest::TearDown();
    }
};

// A view matrix of a camera standing at the point, looking along z.
QoMtx PostHelpersView(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec p{-x, -y, -z};
    QoMtxSetTrans(&m, &p);
    return m;
}

// The same camera turned about y.
QoMtx PostHelpersTurned(float x, float y, float z) {
    QoMtx m = PostHelpersView(x, y, z);
    QoMtxRotateY(&m, 0x1234);
    return m;
}

TEST_F(PostHelpers, SpeedBlurVectorOfAStillAndAMovingCamera) {
    EXPECT_EQ(QoSpeedBlurSettings.xyScale, 0.01f);
    EXPECT_EQ(QoSpeedBlurSettings.depthScale, -0.024f);
    EXPECT_EQ(QoSpeedBlurSettings.clamp, 0.02f);

    QoSpeedBlurFilter blur;
    EXPECT_EQ(QoSpeedBlurCameraVector(&blur).z, 0.0f) << "no settings block: no motion";
    QoPostSpeedBlurBlock block{};
    blur.settings = &block;
    auto cameras = [&](const QoMtx& a, const QoMtx& b) {
        std::memcpy(block.first, &a, sizeof block.first);
        std::memcpy(block.second, &b, sizeof block.second);
    };
    block.amount = 3.0f;
    // Standing still gives no blur, however the camera is turned.
    for (const QoMtx& m : {PostHelpersView(5, 6, 7), PostHelpersTurned(5, 6, 7)}) {
        cameras(m, m);
        const QoVec4 v = QoSpeedBlurCameraVector(&blur);
        EXPECT_NEAR(v.x, 0.0f, 1e-6f);  // the inverse's rounding
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_NEAR(v.z, 0.0f, 1e-6f);
        EXPECT_EQ(v.w, 0.0f);
    }

    // A's position through B lies behind B: B's through A, negated. x and y
    // are clamped, z is not.
    block.amount = 1.0f;
    cameras(PostHelpersView(0, 0, 0), PostHelpersView(100, 50, 10));
    QoVec4 v = QoSpeedBlurCameraVector(&blur);
    EXPECT_EQ(v.x, -0.02f);
    EXPECT_EQ(v.y, -0.02f);
    EXPECT_FLOAT_EQ(v.z, 10.0f * 0.024f);
    EXPECT_EQ(v.w, 0.0f);

    // In front of B: A's position through B as it is, scaled and clamped.
    cameras(PostHelpersView(0, 0, 0), PostHelpersView(-0.5f, 1.0f, -2.0f));
    v = QoSpeedBlurCameraVector(&blur);
    EXPECT_FLOAT_EQ(v.x, 0.005f);
    EXPECT_EQ(v.y, -0.01f);
    EXPECT_FLOAT_EQ(v.z, 2.0f * -0.024f);

    QoSpeedBlurSetSettings(1.0f, 2.0f, 0.25f);
    v = QoSpeedBlurCameraVector(&blur);
    EXPECT_EQ(v.x, 0.25f);
    EXPECT_EQ(v.y, -0.25f);
    EXPECT_EQ(v.z, 4.0f);
}

TEST_F(PostHelpers, LensUndistortSolvesTheCubicAlongThePointsDirection) {
    struct Case {
        float x, y, k;
    } const cases[] = {{0.3f, 0.4f, 0.5f},
                       {0.3f, 0.4f, -0.5f},
                       {-0.8f, 0.1f, 2.0f},
                       {0.02f, -0.01f, -3.0f},
                       {1.5f, 2.0f, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " k " << c.k);
        float x = c.x, y = c.y;
        QoLensUndistort(&x, &y, c.k);
        const float r = std::sqrt(c.x * c.x + c.y * c.y);
        const float moved = std::sqrt(x * x + y * y);
        // The direction stays; k > 0 moves outwards, k < 0 inwards.
        EXPECT_NEAR(x * c.y - y * c.x, 0.0f, 1e-5f);
        EXPECT_GT(x * c.x + y * c.y, 0.0f);
        if (c.k > 0)
            EXPECT_GT(moved, r);
        else
            EXPECT_LT(moved, r);
        // u solves |k| u^3 + u = r.
        const float u = c.k > 0 ? r * r / moved : moved;
        EXPECT_NEAR(std::fabs(c.k) * u * u * u + u, r, 1e-4f * r);
    }
    // The centre and k = 0 leave the point.
    for (float k : {0.0f, 1.0f, -1.0f}) {
        float x = 0.0f, y = 0.0f;
        QoLensUndistort(&x, &y, k);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }
    float x = 0.25f, y = -0.5f;
    QoLensUndistort(&x, &y, 0.0f);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -0.5f);
}

TEST_F(PostHelpers, TheDeferredTargetsAreFreedOnceAndTheMaskTargetKept) {
    MakeDevice(16, 16);
    QoDeferredFilter filter;
    const int64_t before = QoRndrMemoryTotal;
    QoTexture** owned[] = {&filter.atlasColour, &filter.atlasDepth, &filter.cubeShadow,
                           &filter.defaultShadows[0], &filter.defaultShadows[1]};
    for (QoTexture** t : owned) {  // no cube depth target
        *t = QoRndrTargetCreate(8, 8, 1, kQoTexFormatArgbTarget, 0);
        ASSERT_NE(*t, nullptr);
    }
    filter.maskTarget = QoRndrTargetCreate(8, 8, 1, kQoTexFormatArgbTarget, 0);
    ASSERT_NE(filter.maskTarget, nullptr);
    EXPECT_EQ(QoRndrTargetPoolUsed(), 6);
    QoPostFilterGen& root = filter;
    root.ReleaseTargets();
    EXPECT_EQ(QoRndrTargetPoolUsed(), 1) << "the mask target stays";
    for (QoTexture** t : owned)
        EXPECT_EQ(*t, nullptr);
    EXPECT_EQ(filter.cubeDepth, nullptr);
    QoRndrTargetFree(filter.maskTarget);
    EXPECT_EQ(QoRndrMemoryTotal, before);
    // A record the pool gave to someone else since is not freed again.
    QoTexture* other = QoRndrTargetCreate(8, 8, 1, kQoTexFormatArgbTarget, 0);
    ASSERT_NE(other, nullptr);
    root.ReleaseTargets();
    EXPECT_EQ(QoRndrTargetPoolUsed(), 1);
    EXPECT_NE(other->d3dTexture, nullptr);
}

TEST_F(PostHelpers, RingUpdateWrapsThePhaseAndSetsUpItsParameters) {
    QoRingEffectFilter ring;
    ring.phase = 0.9f;
    QoRingEffectSettings& s = ring.settings;
    s.speed = 2.0f;
    s.shape[0] = 0.5f;
    s.shape[1] = 0.25f;
    s.shape[2] = -2.0f;
    s.shape[3] = 2.0f;
    s.p = 4.0f;
    s.q = 5.0f;
    s.width = 0.5f;
    s.width2 = 0.75f;
    QoAnimParamSetup(&ring.params[0], 0.5f, 9.0f, -1.0f, 1.0f);
    QoAnimParamSetup(&ring.params[1], 1.0f, 9.0f, 0.0f, 1.0f);
    ring.params[1].value = 0.98f;
    ring.params[2].value = 1.0f;

    QoRingEffectUpdate(&ring, 1.0f / 30.0f);  // step 0.1
    EXPECT_NEAR(ring.phase, 0.1f, 1e-6f);

    struct Setup {
        float a, b, lower, upper;
    } const setups[kQoRingParams] = {
        {0.5f, 9.0f, -1.0f, 1.0f},   {1.0f, 9.0f, 0.0f, 1.0f},    {0.5f, 0.25f, -2.0f, 2.0f},
        {1.0f, 2.5f, 0.7f, 1.3f},    {4.0f, 5.0f, -0.5f, 0.5f},   {4.0f, 5.0f, -0.5f, 0.5f},
        {4.0f, 5.0f, -0.75f, 0.75f}, {4.0f, 5.0f, -0.75f, 0.75f},
    };
    for (int32_t i = 0; i < kQoRingParams; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(ring.params[i].setup[0], setups[i].a);
        EXPECT_FLOAT_EQ(ring.params[i].setup[1], setups[i].b);
        EXPECT_FLOAT_EQ(ring.params[i].setup[2], setups[i].lower);
        EXPECT_FLOAT_EQ(ring.params[i].setup[3], setups[i].upper);
    }
    // Each moved by its rate times the step, turning at a bound.
    EXPECT_FLOAT_EQ(ring.params[0].value, 0.05f);
    EXPECT_FLOAT_EQ(ring.params[1].value, 0.92f);
    EXPECT_EQ(ring.params[1].direction, -1.0f);
    EXPECT_FLOAT_EQ(ring.params[2].value, 1.05f);
    EXPECT_FLOAT_EQ(ring.params[3].value, 0.8f);  // 0 taken up to 0.7 by its bounds
    EXPECT_FLOAT_EQ(ring.params[4].value, 0.4f);  // 0 + 0.4
    EXPECT_FLOAT_EQ(ring.params[6].value, 0.4f);

    // A phase below 1 after the step stays as it is.
    ring.phase = 0.5f;
    QoRingEffectUpdate(&ring, 1.0f / 30.0f);
    EXPECT_NEAR(ring.phase, 0.7f, 1e-6f);
}

TEST_F(PostHelpers, TheNoiseTextureBindsThroughTheCaches) {
    MakeDevice(16, 16);
    QoSSAONoiseTexture = QoRndrTargetCreate(64, 64, 1, kQoTexFormatArgbTarget, 0);
    ASSERT_NE(QoSSAONoiseTexture, nullptr);
    QoSSAOFilter ssao;
    struct Case {
        uint32_t stage;
        uint64_t states, textures;  // device calls of two bindings
    } const cases[] = {{2, 5, 1}, {9, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        QoRndrStateCacheReset();
        QoRndrSamplerDescs[c.stage] = QoSamplerDesc{1, 2};
        Dev()->resetStats();
        ssao.BindNoiseTexture(c.stage);
        EXPECT_EQ(QoRndrSamplerDescs[c.stage].packed, 0xFFFFFFFFu) << "the descriptor is forgotten";
        ssao.BindNoiseTexture(c.stage);
        EXPECT_EQ(Calls(gfx::Op::SetSamplerState), c.states);
        EXPECT_EQ(Calls(gfx::Op::SetTexture), c.textures);
        EXPECT_EQ(SamplerState(c.stage, gfx::ss::kAddressU), gfx::kAddressClamp);
        EXPECT_EQ(SamplerState(c.stage, gfx::ss::kAddressV), gfx::kAddressClamp);
        EXPECT_EQ(SamplerState(c.stage, gfx::ss::kMagFilter), gfx::kFilterPoint);
        EXPECT_EQ(SamplerState(c.stage, gfx::ss::kMinFilter), gfx::kFilterPoint);
        EXPECT_EQ(SamplerState(c.stage, gfx::ss::kMipFilter), gfx::kFilterNone);
        gfx::BaseTexture* bound = nullptr;
        ASSERT_EQ(Dev()->getTexture(c.stage, &bound), plat::kOk);
        EXPECT_EQ(bound, QoSSAONoiseTexture->d3dTexture);
        if (bound)
            bound->release();
    }
}

}  // namespace
