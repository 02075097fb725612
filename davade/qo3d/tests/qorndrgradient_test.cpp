// The gradient clear: depth and stencil cleared by the view, the colours as a
// screen quad in a pass of its own, placed in the view's slot ahead of what
// the view draws next.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/screen_replay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace gfx = plat::gfx;

class GradientClear : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        MtlShaderTest::TearDown();
    }
    static void Reset() {
        QoPrimSlotsResetForTests();
        QoEngineViewResetForTests();
        QoRndrPassResetForTests();
        QoViewResetForTests();
    }
};

TEST_F(GradientClear, ClearsDepthAndCoversTheScreenInAPassOfItsOwn) {
    StartShaders(32, 32, 6);
    QoPrimInit();
    QoViewCurrentIndex = 1;
    QoEngineViews[1].phase = 0;
    QoRndrClearGradient(0xFFFF0000u, 0xFF0000FFu);
    EXPECT_EQ(QoViewCurrentRecord()->clearMode, 0x200u) << "depth and stencil only";
    QoDrawList* slot = QoEngineViewBuildSlots(1)[kQoViewSlotScene];
    ASSERT_NE(slot, nullptr);
    QoViewCurrentIndex = 0;

    QoPrimFrameTurnOver();
    QoD3DClear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF00FF00u, 1.0f, 0);
    QoDeviceRecord.device->beginScene();
    QoDrawListReplay(1, kQoViewSlotScene, slot);
    QoDeviceRecord.device->endScene();
    const std::vector<uint32_t> pixels = screen_replay::Pixels(32, 32);
    // The quad covers the whole target, red at the top fading to blue at the
    // bottom: each row less red and more blue than the one above, no green.
    int32_t cleared = 0;
    for (uint32_t p : pixels)
        cleared += p == 0xFF00FF00u;
    EXPECT_EQ(cleared, 0);
    auto channel = [&](uint32_t x, uint32_t y, int shift) {
        return int32_t(pixels[y * 32 + x] >> shift & 0xFFu);
    };
    EXPECT_GT(channel(0, 0, 16), 240);
    EXPECT_LT(channel(0, 0, 0), 15);
    EXPECT_LT(channel(31, 31, 16), 15);
    EXPECT_GT(channel(31, 31, 0), 240);
    for (uint32_t y = 1; y < 32; ++y) {
        EXPECT_LT(channel(5, y, 16), channel(5, y - 1, 16)) << y;
        EXPECT_GT(channel(5, y, 0), channel(5, y - 1, 0)) << y;
        EXPECT_EQ(channel(5, y, 8), 0) << y;
    }
}

}  // namespace
