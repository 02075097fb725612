// The blur kernels and the blur and resample passes, drawn by the software
// device into 64 x 64 targets and read back.
#include "davade/qo3d/qopostblur.h"

#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"

#include <cmath>
#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;

class PostBlur : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostBlurResetForTests();
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
    }
    // A 64 x 64 device with the full-screen meshes and a working target of
    // the screen's size.
    void Make(int32_t level = 6) {
        MakeDevice(64, 64, level);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 64));
        QoRndrWorkingTargetsResize(64, 64);
        ASSERT_NE(QoRndrWorkingTargets.targets[0], nullptr);
        Dev()->beginScene();  // as the render frame holds it open
    }
};

TEST(PostBlurKernel, TheDiamondHasItsWeightsOffsetsAndZeroFourthFloats) {
    QoBlurTap taps[kQoBlurKernelTaps];
    QoPostMakeBlurKernel(640, 480, taps, 1.0f);
    EXPECT_FLOAT_EQ(taps[0].u, -0.003125f);  // (-2, 0)
    EXPECT_FLOAT_EQ(taps[0].v, 0.0f);
    const struct {
        int32_t tap;
        float weight;
    } cases[] = {
        {6, 0.18386f},                                                // the centre
        {2, 0.11152f}, {5, 0.11152f}, {7, 0.11152f}, {10, 0.11152f},  // one step on an axis
        {1, 0.06764f}, {3, 0.06764f}, {9, 0.06764f}, {11, 0.06764f},  // diagonal
        {0, 0.02488f}, {4, 0.02488f}, {8, 0.02488f}, {12, 0.02488f},  // two steps on an axis
    };
    for (const auto& c : cases)
        EXPECT_NEAR(taps[c.tap].weight, c.weight, 0.000005f) << c.tap;
    float sum = 0.0f;
    for (const QoBlurTap& t : taps) {
        EXPECT_EQ(t.zero, 0.0f);
        sum += t.weight;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // The scale is what the weights add up to; the last tap is (2, 0).
    QoPostMakeBlurKernel(640, 480, taps, 2.0f);
    EXPECT_NEAR(taps[6].weight, 2.0f * 0.18386f, 0.00001f);
    EXPECT_FLOAT_EQ(taps[12].u, 2.0f / 640.0f);
    EXPECT_NEAR(QoGaussianWeight(0, 0, 1), 0.398942f, 1e-6f);
    EXPECT_NEAR(QoGaussianWeight(1, 1, 2), std::exp(-0.25f) / std::sqrt(8.0f * 3.14159265f), 1e-6f);
}

TEST(PostBlurKernel, TheSeparableKernelsAndTheSpreadWordsAddUpToOne) {
    QoPostBlurResetForTests();
    const float seven =
        kQoBlur7Weights[0] + 2 * (kQoBlur7Weights[1] + kQoBlur7Weights[2] + kQoBlur7Weights[3]);
    const float five = kQoBlur5Weights[0] + 2 * (kQoBlur5Weights[1] + kQoBlur5Weights[2]);
    EXPECT_NEAR(seven, 1.0f, 1e-6f);
    EXPECT_NEAR(five, 1.0f, 1e-6f);
    for (float spread : {1.5f, 1.0f, 3.0f}) {
        QoPostBlurSetSpread(spread);
        const float* m = QoPostBlurParams.bloomWords;
        EXPECT_NEAR(m[0] + 2 * (m[1] + m[2] + m[3] + m[4]), 1.0f, 1e-6f) << spread;
        EXPECT_NEAR(m[1] / m[0], 1.0f / spread, 1e-6f);
    }
    QoPostBlurSetSpread(0.0f);  // refused: the words stay
    EXPECT_FLOAT_EQ(QoPostBlurParams.spread, 3.0f);
    const struct {
        float radius;
        int32_t extent;
    } cases[] = {{0.5f, 3}, {2.1f, 9}, {1.0f, 3}, {0.0f, 0}, {-1.0f, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QoPostFourTapExtent(c.radius), c.extent) << c.radius;
}

// A one-tap copy with a white tint is an exact copy of the pinned level;
// a tint scales it.
TEST_F(PostBlur, AFilteredCopyOfOneTapCopiesThePinnedLevel) {
    Make();
    QoTexture* source = MakeSource(64, 64, 2, [](int32_t level, int32_t x, int32_t y) {
        return level == 0 ? 0xFF000000u : 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8);
    });
    ASSERT_NE(source, nullptr);
    QoTexture* dst = MakeTarget(32, 32, 1);
    ASSERT_NE(dst, nullptr);
    QoPostFilteredCopy(source, 1, dst, 0, 1, 0, 1.0f, 1.0f, 1.0f);
    for (int32_t y : {0, 7, 31})
        for (int32_t x : {0, 13, 31})
            EXPECT_EQ(LevelPixel(dst, 0, x, y),
                      0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8))
                << x << "," << y;
    QoPostFilteredCopy(source, 1, dst, 0, 1, 0, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ(LevelPixel(dst, 0, 20, 10), 0xFF500000u);  // red 160 halved, blue 80 gone
    EXPECT_EQ(QoPostBlurDraws, 2);
}

// The seven-tap chain spreads a bright column by the kernel's weights along
// u and keeps a uniform image uniform; with count 2, first level 1 and the
// same-texture flag, levels 1 and 2 are written, 2 from 1.
TEST_F(PostBlur, TheSevenTapChainBlursThroughTheWorkingTarget) {
    Make();
    QoTexture* source = MakeSource(
        64, 64, 1, [](int32_t, int32_t x, int32_t) { return x == 32 ? 0xFFFFFFFFu : 0xFF000000u; });
    QoTexture* dst = MakeTarget(64, 64, 1);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dst, nullptr);
    QoTexture* one[1] = {dst};
    QoPostBlurChain7(source, 0, one, 0, 1, 1, 1, 1.0f, nullptr);
    EXPECT_EQ(QoPostBlurDraws, 2);  // horizontal, vertical, no edge fill at the full size
    const float expect[5] = {0.34f, 0.18f, 0.10f, 0.05f, 0.0f};
    for (int32_t d = 0; d < 5; ++d) {
        EXPECT_NEAR(Red(LevelPixel(dst, 0, 32 + d, 20)), 255.0f * expect[d], 1.5f) << d;
        EXPECT_NEAR(Red(LevelPixel(dst, 0, 32 - d, 20)), 255.0f * expect[d], 1.5f) << d;
    }

    QoTexture* mips = MakeTarget(64, 64, 3);
    QoTexture* grey = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return 0xFF808080u; });
    ASSERT_NE(mips, nullptr);
    ClearLevels(mips, 3, 0xFF0000FFu);  // red, as the clear takes it
    QoPostBlurDraws = 0;
    QoTexture* chain[1] = {mips};
    QoPostBlurChain7(grey, 0, chain, 1, 1, 2, 1, 1.0f, nullptr);
    EXPECT_EQ(QoPostBlurDraws, 2 * 4);  // two levels: two passes and two edge fills each
    EXPECT_EQ(LevelPixel(mips, 0, 5, 5), 0xFFFF0000u);  // level 0 untouched
    for (int32_t level : {1, 2})
        for (int32_t at : {0, 3, (32 >> (level - 1)) - 1})
            EXPECT_NEAR(Red(LevelPixel(mips, level, at, at)), 128.0f, 1.5f) << level << " " << at;
}

// Weights (1, 0, 1): level 1 is skipped and level 2 is made from level 0.
TEST_F(PostBlur, TheDownsampleChainSkipsALevelOfWeightZero) {
    Make();
    QoTexture* levels[3] = {MakeTarget(64, 64, 1), MakeTarget(32, 32, 1), MakeTarget(16, 16, 1)};
    for (QoTexture* t : levels)
        ASSERT_NE(t, nullptr);
    ClearLevels(levels[0], 1, 0xFF00FF00u);
    ClearLevels(levels[1], 1, 0xFF0000FFu);
    ClearLevels(levels[2], 1, 0xFF000000u);
    const float weights[3] = {1.0f, 0.0f, 1.0f};
    QoPostDownsampleChain(levels, 3, 0, weights, nullptr);
    EXPECT_EQ(QoPostBlurDraws, 1);
    EXPECT_EQ(LevelPixel(levels[1], 0, 3, 3), 0xFFFF0000u);  // untouched
    EXPECT_EQ(LevelPixel(levels[2], 0, 3, 3), 0xFF00FF00u);  // from level 0
    // With every weight: two copies.
    QoPostBlurDraws = 0;
    QoPostDownsampleChain(levels, 3, 0, nullptr, nullptr);
    EXPECT_EQ(QoPostBlurDraws, 2);
    EXPECT_EQ(LevelPixel(levels[1], 0, 3, 3), 0xFF00FF00u);
}

// Weights normalised to 1/4 and 3/4; an addition adds the other level.
TEST_F(PostBlur, CombineWeighsAndAddTextureAdds) {
    Make();
    QoTexture* a = MakeTarget(64, 64, 1);
    QoTexture* b = MakeTarget(64, 64, 1);
    QoTexture* out = MakeTarget(64, 64, 1);
    ASSERT_TRUE(a && b && out);
    ClearLevels(a, 1, 0xFF0000FFu);  // red 255
    ClearLevels(b, 1, 0xFF000080u);  // red 128
    QoTexture* inputs[3] = {a, nullptr, b};
    const float weights[3] = {1.0f, 0.0f, 3.0f};
    QoPostCombine(inputs, out, 3, weights, 1);
    EXPECT_NEAR(Red(LevelPixel(out, 0, 10, 10)), 0.25f * 255 + 0.75f * 128, 1.5f);
    ClearLevels(out, 1, 0xFF000040u);  // red 64
    QoPostAddTexture(out, 0, b, 0, out, 0);
    EXPECT_NEAR(Red(LevelPixel(out, 0, 10, 10)), 64 + 128, 1.0f);
    // A target level that is neither of the two draws nothing.
    QoPostBlurDraws = 0;
    QoPostAddTexture(out, 0, a, 0, b, 0);
    EXPECT_EQ(QoPostBlurDraws, 0);
}

// The four-tap blur: zero iterations draw nothing; a uniform image stays
// uniform (the weights add up to 1); levels below 2 texels are skipped.
TEST_F(PostBlur, TheFourTapBlurRunsThroughTheWorkingTarget) {
    Make(2);
    QoTexture* grey = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return 0xFF606060u; });
    QoTexture* mips = MakeTarget(64, 64, 4);
    ASSERT_TRUE(grey && mips);
    QoTexture* one[1] = {mips};
    EXPECT_EQ(QoPostBlurFourTap(grey, 0, one, 1, 0, 3, 1, 0.5f, nullptr), 3);
    EXPECT_EQ(QoPostBlurDraws, 0);
    // Shader level 2: QoPostBlurMips takes the four-tap blur.
    QoPostBlurMips(grey, 0, one, 1, 1, 3, 1, 1.0f, nullptr);
    EXPECT_GE(QoPostBlurDraws, 3 * 2);
    for (int32_t level : {1, 2, 3})
        EXPECT_NEAR(Red(LevelPixel(mips, level, 1, 1)), 96.0f, 1.5f) << level;
    // A level of one texel has size 0: nothing is drawn for it.
    QoTexture* tiny = MakeTarget(2, 2, 2);
    ASSERT_NE(tiny, nullptr);
    QoPostBlurDraws = 0;
    QoTexture* t[1] = {tiny};
    QoPostBlurFourTap(grey, 0, t, 1, 1, 1, 1, 1.0f, nullptr);
    QoPostBlurChain7(grey, 0, t, 1, 1, 1, 1, 1.0f, nullptr);
    EXPECT_EQ(QoPostBlurDraws, 0);
}

// Without a device nothing is drawn and nothing fails.
TEST(PostBlurNoDevice, ThePassesDoNothing) {
    QoPostBlurResetForTests();
    QoTexture record{};
    record.width = record.height = 64;
    QoTexture* one[1] = {&record};
    QoPostBlurChain7(&record, 0, one, 0, 1, 1, 1, 1.0f, nullptr);
    QoPostFilteredCopy(&record, 0, &record, 0, 4, 1, 1, 1, 1);
    QoPostDownsample13(&record, 3, 1.0f);
    EXPECT_EQ(QoPostBlurDraws, 0);
}

}  // namespace
