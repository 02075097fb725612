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
