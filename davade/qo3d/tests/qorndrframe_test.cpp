// The render side's frame start, the stencil-values pass and the draw-list
// fix-up of a mesh object.
#include "davade/qo3d/qorndrframe.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"
#include "davade/qomath/qotypes.h"

#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;
namespace rs = plat::gfx::rs;

// The frame code keeps its state in globals spread over several modules, so Reset covers all of
// them before and after each test, the second time while the base fixture still has its device.
class RndrFrame : public DevLayerTest {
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
        QoRndrFrameResetForTests();
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
        QoEngineViewResetForTests();
        QoPostFxResetForTests();
    }
    void Make() {
        MakeDevice(64, 64, 6);
        // The buffers are sized to the 64 x 64 device. A failed ASSERT leaves Make early, without
        // beginning the scene.
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 64));
        Dev()->beginScene();
    }
};

TEST_F(RndrFrame, TheStartLeavesEveryCachedStateUnknownAndPushesPhaseZero) {
    Make();
    QoD3DSetRenderState(rs::kZEnable, 0);
    const uint64_t sets = Calls(gfx::Op::SetRenderState);
    QoD3DSetRenderState(rs::kZEnable, 0);
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), sets);  // cached: not sent again
    // A nonzero value is planted so that the clearing at frame start can be seen.
    QoRndrFrameStats[3] = 7;
    QoPostEffectOptions = QO_POSTFX_EDGEAA;
    g_pcSettings.EdgeAAEnabled = 1;
    g_pcSettings.edgeAAAvailable = 1;
    QoRndrFrameStart();
    EXPECT_EQ(QoRenderPassId, 0);
    EXPECT_EQ(QoRndrFrameStats[3], 0u);
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 1);
    EXPECT_EQ(QoRndrSceneState, 2);
    // Counted after the frame start, which may send states of its own. Sending the same 0 once
    // more must then reach the device, as the cache no longer trusts its old value.
    const uint64_t after = Calls(gfx::Op::SetRenderState);
    QoD3DSetRenderState(rs::kZEnable, 0);
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), after + 1);
    // The edge flag follows its switch each frame.
    g_pcSettings.EdgeAAEnabled = 0;
    QoRndrFrameStart();
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 0);
}

TEST_F(RndrFrame, AViewWithoutStencilFeaturesChangesNothing) {
    Make();
    QoEngineView view{};
    const gfx::Stats before = Dev()->stats();
    QoRndrStencilValuesPass(&view);
    QoRndrStencilValuesPass(nullptr);
    const gfx::Stats after = Dev()->stats();
    // The whole array of call counters is compared, so even a redundant state change would fail.
    EXPECT_EQ(std::memcmp(before.calls, after.calls, sizeof before.calls), 0);
    EXPECT_EQ(QoRndrStencilValuesTarget, nullptr);
}

TEST_F(RndrFrame, TheStencilBitsReachTheirChannels) {
    Make();
    // Stencil 128 on the left half, 64 on the top right quarter.
    const gfx::Rect left{0, 0, 32, 64}, topRight{32, 0, 64, 32};
    // The whole target goes to 0 first; done later, it would wipe the two marked areas.
    ASSERT_EQ(Dev()->clear(0, nullptr, gfx::kClearStencil, 0, 1.0f, 0), plat::kOk);
    ASSERT_EQ(Dev()->clear(1, &left, gfx::kClearStencil, 0, 1.0f, 128), plat::kOk);
    ASSERT_EQ(Dev()->clear(1, &topRight, gfx::kClearStencil, 0, 1.0f, 64), plat::kOk);
    QoEngineView view{};
    view.stencilShadows = 1;
    // A known target is chosen before the pass, so that the last check can tell whether it was put
    // back.
    QoRndrSetTargetState(kQoTargetBackBuffer);
    QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);
    QoRndrStencilValuesPass(&view);
    QoTexture* t = QoRndrStencilValuesTarget;
    ASSERT_NE(t, nullptr);
    // Bit 128 comes out in red and bit 64 in green. (8, 40) lies in the left half, (48, 8) in the
    // top right quarter, and (48, 48) was never marked, so it stays black.
    const struct {
        int32_t x, y;
        uint32_t rgb;
    } cases[] = {{8, 40, 0xFF0000}, {48, 8, 0x00FF00}, {48, 48, 0x000000}};
    for (const auto& c : cases)
        EXPECT_EQ(LevelPixel(t, 0, c.x, c.y) & 0xFFFFFF, c.rgb) << c.x << "," << c.y;
    // The pass gives back what it changed.
    EXPECT_EQ(RenderState(rs::kColourWriteEnable), 15u);
    EXPECT_EQ(RenderState(rs::kStencilEnable), 0u);
    EXPECT_EQ(QoRndrPassKind, kQoTargetBackBuffer);
}

TEST(DrawListFixUp, IdentityMatricesAndRemappedIndices) {
    QoMtx identity{}, moved{}, turned{};
    for (int32_t i = 0; i < 4; ++i)
        identity.m[i][i] = moved.m[i][i] = 1.0f;
    moved.m[3][0] = 2.0f;
    turned = identity;
    turned.m[0][1] = 0.5f;
    QoDrawCmd c[5] = {};
    c[0] = {kQoCmdWorld, kQoCmdKindCall, {}, 0, &identity};
    c[1] = {kQoCmdWorld, kQoCmdKindCall, {}, 0, &moved};
    c[2] = {kQoCmdWorld, kQoCmdKindCall, {}, 0, &turned};
    // The data of these two commands is not an address but an index carried in the pointer, 5 and
    // then 1.
    c[3] = {kQoCmdDrawMeshFaded, kQoCmdKindCall, {}, 0, reinterpret_cast<void*>(uintptr_t(5))};
    c[4] = {kQoCmdDrawMeshFaded, kQoCmdKindCall, {}, 0, reinterpret_cast<void*>(uintptr_t(1))};
    QoDrawListRemap remap{};
    QoDrawListObject object{c, 5, &remap};
    QoDrawListFixUp(&object);
    EXPECT_EQ(c[0].code, kQoCmdWorldIdentity);
    EXPECT_EQ(c[1].code, kQoCmdWorld);  // a translation keeps the matrix command
    EXPECT_EQ(c[2].code, kQoCmdWorld);
    // The table must reach the highest index used, so index 5 asks for 6 entries although only two
    // are referred to.
    EXPECT_EQ(remap.count, 6);
    EXPECT_EQ(remap.capacity, 8);  // grown by doubling
    // Growing can move the entries, so the commands must point into the table as it stands at the
    // end.
    EXPECT_EQ(c[3].data, &remap.entries[5]);
    EXPECT_EQ(c[4].data, &remap.entries[1]);
    QoDrawListRemapFree(&remap);
    // Without a table the index words stay.
    c[3].data = reinterpret_cast<void*>(uintptr_t(5));
    // Freeing the table left c[3].data pointing at released entries, which is why the index was
    // put back before this second run.
    QoDrawListObject plain{c, 5, nullptr};
    QoDrawListFixUp(&plain);
    EXPECT_EQ(c[3].data, reinterpret_cast<void*>(uintptr_t(5)));
    QoDrawListFixUp(nullptr);
}

}  // namespace
