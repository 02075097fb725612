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
    // The quad covers the whole target. (The 2-D batches' colours are not
    // compared: the software pipeline's 2-D material is checked for coverage
    // only.)
    int32_t cleared = 0;
    for (uint32_t p : pixels)
        cleared += p == 0xFF00FF00u;
    EXPECT_EQ(cleared, 0);
}

}  // namespace
