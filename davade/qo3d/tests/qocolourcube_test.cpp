// The main filter's colour cube written on the processor, the power curves,
// and the circle-of-confusion pass's constants.
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"
#include "davade/qomath/qomtx.h"

#include <cmath>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// Each call refills the same 256-byte table. With power 2 and gain 1, entry 128 is 255 x (128 /
// 255)^2 = 64.25, stored as 64, while both ends stay where they were.
TEST(ColourCurves, ThePowerCurveAndTheGammaTable) {
    uint8_t t[256];
    QoMakeCurveTable(1.0f, 1.0f, t);
    // Power 1 with gain 1 has to be exact for all 256 entries, so no rounding loss is allowed in
    // the neutral case.
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(t[i], i) << i;
    QoMakeCurveTable(2.0f, 1.0f, t);
    EXPECT_EQ(t[128], 64);
    EXPECT_EQ(t[255], 255);
    QoMakeCurveTable(1.0f, 2.0f, t);  // limited to 255
    EXPECT_EQ(t[100], 200);
    EXPECT_EQ(t[200], 255);
    EXPECT_EQ(t[0], 0);
    QoMakeGammaTable(2.0f, t);
    EXPECT_EQ(t[0], 0);
    // The root of 64 / 255 is about 0.501, which times 255.99 gives 128.2 and is cut to 128. The
    // factor 255.99 lets entry 255 reach 255 after the cut.
    EXPECT_EQ(t[64], uint8_t(255.99 * std::sqrt(64.0 / 255.0)));
    EXPECT_EQ(t[255], 255);
    QoMakeGammaTable(0.0f, t);  // a gamma not above 0: everything below white goes black
    EXPECT_EQ(t[254], 0);
    EXPECT_EQ(t[255], 255);
}

class ColourCube : public DevLayerTest {
protected:
    // The filter's extra texture goes first, then the shared draw and shader-pair state, and the
    // base fixture's own clean-up comes last.
    void TearDown() override {
        filter.DestroyExtra();
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
        DevLayerTest::TearDown();
    }
    // Must run before BuildColourCube or Texel, since both need the texture made here. The record
    // handed over is a fixture member, so its address stays valid after Make returns.
    void Make() {
        MakeDevice(64, 64, 6);
        QoTexRecordGive(&record);
        filter.CreateExtraTargets(64, 64);
        ASSERT_NE(filter.extraTexture, nullptr);
        // Texel casts the texture to a volume texture, which this check on the dimension backs up.
        ASSERT_EQ(filter.extraTexture->dimension, 2);
    }
    // Red runs along a row, green picks the row and blue the slice, so the offset is b x
    // slicePitch + g x rowPitch + r x 4. A failed lock returns 0, which cannot pass for black
    // because black is expected with alpha 0xFF.
    uint32_t Texel(int32_t r, int32_t g, int32_t b) {
        auto* v = static_cast<gfx::VolumeTexture*>(filter.extraTexture->d3dTexture);
        gfx::LockedBox box{};
        uint32_t t = 0;
        if (v->lockBox(0, &box, nullptr, gfx::kLockReadOnly) == plat::kOk) {
            std::memcpy(&t,
                        static_cast<const uint8_t*>(box.bits) + size_t(b) * box.slicePitch +
                            size_t(g) * box.rowPitch + size_t(r) * 4,
                        4);
            v->unlockBox(0);
        }
        return t;
    }
    QoTexture record{};
    QoMainFilter filter;
};

TEST_F(ColourCube, NeutralSettingsMapEveryColourToItself) {
    Make();
    filter.BuildColourCube();
    EXPECT_EQ(filter.cubeBuilt, 1);
    EXPECT_EQ(filter.cubeGamma, 1.0f);  // no gamma table for gamma 1
    EXPECT_EQ(filter.extraTexture->kindFlags & 0x40u, 0u);
    // The last texel on each axis is full white, which fixes the cube at 64 x 32 x 16.
    EXPECT_EQ(Texel(63, 31, 15), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(0, 0, 0), 0xFF000000u);
    for (int32_t r : {0, 17, 40, 63})
        for (int32_t g : {0, 9, 31})
            for (int32_t b : {0, 7, 15}) {
                // Each axis is scaled by its own last index: r = 17 gives 17 / 63 x 255 = 68.8 and
                // b = 7 gives 119. The tolerance of 1 accepts either rounding or cutting.
                const uint32_t t = Texel(r, g, b);
                EXPECT_NEAR(float((t >> 16) & 0xFF), r / 63.0f * 255.0f, 1.0f);
                EXPECT_NEAR(float((t >> 8) & 0xFF), g / 31.0f * 255.0f, 1.0f);
                EXPECT_NEAR(float(t & 0xFF), b / 15.0f * 255.0f, 1.0f);
            }
}

TEST_F(ColourCube, SettingsChangeTheCube) {
    Make();
    // Saturation 0: every colour becomes its grey.
    filter.colourBlock[2] = 0.0f;
    filter.BuildColourCube();
    const uint32_t t = Texel(63, 0, 0);
    // Pure red weighs 0.30, so all three channels should be near 76.5.
    const float grey = 0.30f * 255.0f;
    EXPECT_NEAR(float((t >> 16) & 0xFF), grey, 1.0f);
    EXPECT_NEAR(float((t >> 8) & 0xFF), grey, 1.0f);
    EXPECT_NEAR(float(t & 0xFF), grey, 1.0f);
    // Green and blue together weigh 0.59 + 0.11, about 178.5, which checks the other two weights.
    const uint32_t u = Texel(0, 31, 15);
    EXPECT_NEAR(float(u & 0xFF), (0.59f + 0.11f) * 255.0f, 1.0f);
    // Gain 2 limits at white; gamma 2 brightens the middle through its table.
    filter.colourBlock[2] = -1.0f;
    filter.colourBlock[7] = 2.0f;
    filter.BuildColourCube();
    // The texel is above half on every axis (40 / 63, 20 / 31, 10 / 15), so doubling takes all
    // three channels past white. The mask leaves alpha out.
    EXPECT_EQ(Texel(40, 20, 10) & 0xFFFFFF, 0xFFFFFFu);
    // The gain is put back to -1 before gamma is set, so that the next build shows gamma alone.
    filter.colourBlock[7] = -1.0f;
    filter.colourBlock[3] = 2.0f;
    filter.BuildColourCube();
    EXPECT_EQ(filter.cubeGamma, 2.0f);
    // Without gamma the red would be 64.8; the square root of 16 / 63 lifts it to about 128, well
    // over the margin of 20.
    EXPECT_GT(float((Texel(16, 0, 0) >> 16) & 0xFF), 16.0f / 63.0f * 255.0f + 20.0f);
    EXPECT_EQ(Texel(0, 0, 0), 0xFF000000u);
}

TEST(CircleOfConfusion, ConstantsFromTheLensAndTheProjection) {
    // F = 0.05, A = 0.05 / 2 x 0.001, plane 10, near 1, far 101: q = 1.01,
    // h = F A, l = 10 h, dd = 9.95 x 1.01.
    float p[4];
    QoCoCParams(50.0f, 2.0f, 10.0f, 0.7f, 4, 1.0f, 101.0f, 2.0f, p);
    // The focal length arrives as 50 and is used as 0.05. The results are tiny, p[0] being about
    // 2.49e-6, hence the tolerance of 1e-9.
    const double F = 0.05, A = 0.05 / 2.0 * 0.001, q = 101.0 / 100.0, h = F * A, l = h * 10.0;
    const double dd = (10.0 - F) * q;
    EXPECT_NEAR(p[0], 2.0 * l / dd, 1e-9);
    EXPECT_NEAR(p[1], 2.0 * (h / (10.0 - F) - q * l / dd), 1e-9);
    EXPECT_FLOAT_EQ(p[2], 0.7f);
    // The last value is one over the pass count: 4 gives 0.25, and the count of 0 below gives 1
    // instead of dividing by 0.
    EXPECT_FLOAT_EQ(p[3], 0.25f);
    // A plane at the focal length gives no circle rather than a division by 0.
    QoCoCParams(50.0f, 2.0f, 0.05f, 0.7f, 0, 1.0f, 101.0f, 2.0f, p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[3], 1.0f);

    // Recovers near and far from two projection terms: u = 2 and v = -3 give near 1.5 and far 2 x
    // 1.5 / 1 = 3.
    QoCoCProjectionParams(2.0f, -3.0f, p);
    EXPECT_FLOAT_EQ(p[0], 1.5f);  // -v / u
    EXPECT_FLOAT_EQ(p[1], 3.0f);  // u v' / (u - 1)
    EXPECT_FLOAT_EQ(p[2], 1.5f);
    EXPECT_FLOAT_EQ(p[3], 0.5f);

    // An unmoved camera reprojects every point onto itself.
    QoMtx vp{};
    // Unequal diagonal terms and an offset make a matrix that is far from identity but can be
    // inverted, so a missing inverse would show.
    for (int32_t i = 0; i < 4; ++i)
        vp.m[i][i] = 1.0f + float(i);
    vp.m[3][0] = 0.25f;
    QoMtx t;
    QoCoCMotionMatrix(&vp, &vp, &t);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_NEAR(t.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f) << r << c;
}

class CircleOfConfusionPass : public DevLayerTest {
protected:
    // The test writes its own projection and view matrix into the global QoRndrView, so it is
    // cleared to keep them out of later tests.
    void TearDown() override {
        QoPostDrawResetForTests();
        QoPostBlurResetForTests();
        QoShaderPairResetForTests();
        QoRndrView = QoRndrViewRecord{};
        DevLayerTest::TearDown();
    }
};

TEST_F(CircleOfConfusionPass, TheTargetTakesTheDepthAndTheConstantsFollowTheFlags) {
    using namespace post_pixels;
    MakeDevice(64, 64, 6);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 64));
    Dev()->beginScene();
    QoMainFilter m;
    m.CreateShaders();
    for (QoShaderPair* p : m.cocShaders)
        ASSERT_NE(p, nullptr);
    // Every texel has red 0x80, that is 128, and the pass is expected to bring this value out in
    // the target's blue channel.
    QoTexture* depth = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return 0xFF800000u; });
    m.dofTargets[0] = MakeTarget(64, 64, 1);
    ASSERT_TRUE(depth && m.dofTargets[0]);
    QoRndrSetTargets(m.dofTargets[0], nullptr, 0, 0);
    ClearLevels(m.dofTargets[0], 1, 0x11111111u);
    // Depth terms of a projection with near 1 and far 101.
    QoRndrView.projection.m[2][2] = 101.0f / 100.0f;
    QoRndrView.projection.m[3][2] = -101.0f / 100.0f;

    m.RenderCircleOfConfusion(depth);  // neither flag: nothing drawn
    // The clear colour surviving is the proof that the call drew nothing.
    EXPECT_EQ(LevelPixel(m.dofTargets[0], 0, 8, 8), 0x11111111u);

    m.SetFeature(kQoMainDoF, true);
    m.RenderCircleOfConfusion(depth);
    float c5[4] = {}, c36[4] = {}, want[4] = {};
    Dev()->getVertexShaderConstantF(5, c5, 1);
    // The expected values use near 1 and far 101 directly, while the pass has only the two
    // projection terms to get them from. The tolerance below is therefore relative, with a small
    // floor for values near 0.
    QoCoCParams(m.focalLength, m.dofParams[0], m.dofParams[1], m.dofParams[2], m.cocPassCount, 1.0f,
                101.0f, m.cocScale, want);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(c5[i], want[i], std::fabs(want[i]) * 1e-4f + 1e-9f) << i;
    Dev()->getPixelShaderConstantF(36, c36, 1);
    QoCoCProjectionParams(101.0f / 100.0f, -101.0f / 100.0f, want);
    EXPECT_FLOAT_EQ(c36[0], want[0]);
    const uint32_t p = LevelPixel(m.dofTargets[0], 0, 8, 8);
    EXPECT_NEAR(Blue(p), 128.0f, 1.5f) << std::hex << p;  // the depth
    EXPECT_EQ(p & 0xFFFF0000u & 0x00FF0000u, 0u);         // no motion

    // The motion flag loads the reprojection and keeps the matrix it used.
    m.cocMotion = 1;
    QoRndrView.viewProj.m[0][0] = 2.0f;
    m.RenderCircleOfConfusion(depth);
    // The stored matrix is what the next frame's reprojection starts from, so it must be the one
    // this pass has just used.
    EXPECT_EQ(m.previousViewProj.m[0][0], 2.0f);
    m.ReleaseShaders();
}

}  // namespace
