// The depth and copy passes drawn by the software device into a 64 x 64
// target, the states they leave, and the texture release.
#include "davade/qo3d/qopostcopy.h"

#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;
namespace rs = plat::gfx::rs;

// Fixture for passes that draw into a bound target and are judged by reading pixels and device
// state back. A test calls Make first, since SetUp creates no device, target or source textures.
class PostCopy : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        // Teardown mirrors SetUp: the pass records are reset while the base fixture is still up.
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostDrawResetForTests();
        QoPostBlurResetForTests();
        QoShaderPairResetForTests();
    }
    void Make() {
        MakeDevice(64, 64, 6);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 64));
        Dev()->beginScene();
        target = MakeTarget(64, 64, 1);
        a = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return 0xFF402000u; });
        // Split at column 32, so a probe at x = 10 sees 0x102030 and one at x = 50 sees black.
        b = MakeSource(64, 64, 1, [](int32_t, int32_t x, int32_t) {
            return x < 32 ? 0xFF102030u : 0xFF000000u;
        });
        ASSERT_TRUE(target && a && b);
        QoRndrSetTargets(target, nullptr, 0, 0);
        // Opaque black matches none of the colours expected below, so a pass that draws nothing
        // fails its pixel check.
        ClearLevels(target, 1, 0xFF000000u);
    }
    static bool Bound(uint32_t stage) {
        gfx::BaseTexture* t = nullptr;
        Dev()->getTexture(stage, &t);
        // getTexture adds a reference to what it returns; it is dropped here, and the pointer is
        // then only compared with null.
        if (t)
            t->release();
        return t != nullptr;
    }
    QoTexture* target = nullptr;
    QoTexture* a = nullptr;
    QoTexture* b = nullptr;
};

TEST_F(PostCopy, TheCopiesDrawTheirTexturesAndUnbindThem) {
    Make();
    a->samplerDesc[0] = 0x3u << 8;  // clamped in u, nothing filtered
    QoPostCopyTexture(a);
    EXPECT_EQ(LevelPixel(target, 0, 10, 10) & 0xFFFFFF, 0x402000u);
    EXPECT_EQ(a->samplerDesc[0], (0x3u << 8) | 2u << 17 | 2u << 20);  // linear, no mip
    EXPECT_FALSE(Bound(0));

    QoPostCombineTwo(a, b);
    // The two textures add per channel: 0x40 + 0x10, 0x20 + 0x20 and 0x00 + 0x30 give 0x504030. At
    // x = 50 the second is black, which leaves the first unchanged.
    EXPECT_EQ(LevelPixel(target, 0, 10, 10) & 0xFFFFFF, 0x504030u);
    EXPECT_EQ(LevelPixel(target, 0, 50, 10) & 0xFFFFFF, 0x402000u);
    EXPECT_FALSE(Bound(0));
    EXPECT_FALSE(Bound(1));

    QoPostDepthAndColour(b, a);
    // The pixel comes from the first argument, not the second.
    EXPECT_EQ(LevelPixel(target, 0, 10, 10) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(RenderState(rs::kZEnable), 0u);  // pass preset 0 in force
    EXPECT_FALSE(Bound(0));
    EXPECT_FALSE(Bound(5));
}

TEST_F(PostCopy, WritingDepthLeavesTheColourAndWritesEveryChannelAfter) {
    Make();
    QoPostCopyTexture(a);
    QoPostWriteDepth(b, 0.25f, 0.5f);
    // Still the colour of the earlier copy, although the depth source holds 0x102030 here.
    EXPECT_EQ(LevelPixel(target, 0, 10, 10) & 0xFFFFFF, 0x402000u);
    // 15 is all four channel bits; a mask left narrower would stop later passes from writing
    // colour.
    EXPECT_EQ(RenderState(rs::kColourWriteEnable), 15u);
    EXPECT_EQ(RenderState(rs::kZEnable), 1u);
    EXPECT_EQ(RenderState(rs::kZWriteEnable), 1u);
    EXPECT_EQ(RenderState(rs::kZFunc), gfx::kCmpAlways);
    float c[4] = {};
    Dev()->getPixelShaderConstantF(175, c, 1);
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    QoPostDepthFromTexture(b);
    Dev()->getPixelShaderConstantF(175, c, 1);
    // Replaces the 0.25 left in the register by the previous call.
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FALSE(Bound(5));
    QoPostClearTargets(kQoClearColour, 0xFF0000FFu, 1.0f);  // red in the low byte
    EXPECT_EQ(LevelPixel(target, 0, 10, 10) & 0xFFFFFF, 0xFF0000u);
}

TEST(PostCopyRelease, TheRecordsBitKeepsTheTableSlot) {
    EXPECT_EQ(QoRndrTextureRelease(nullptr), 0);
    QoTextureHoldRecord empty{};
    EXPECT_EQ(QoRndrTextureRelease(&empty), 0);
    QoTexture t{};
    t.flags = kQoTexFlagInUse;
    t.handle = -1;
    QoTextureHoldRecord kept{1, &t};
    // The texture's in-use flag is cleared even when the answer is 1.
    EXPECT_EQ(QoRndrTextureRelease(&kept), 1);
    EXPECT_EQ(t.flags & kQoTexFlagInUse, 0u);
}

}  // namespace
