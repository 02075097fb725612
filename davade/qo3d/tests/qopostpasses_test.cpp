// The speed-blur pass on the software device: the order of its work in the
// render trace and the device state it leaves.
#include "davade/qo3d/qopostfilter.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"

#include <string>

namespace {

namespace gfx = plat::gfx;

// Runs the speed-blur filter on a 64 x 32 software device and checks the render trace, then the
// registers, bound textures and blend states left behind. Filters, chain, trace and pass kind are
// process-wide state, so the fixture resets them before and after each test. A test calls Make,
// fills the chain and the filter, and calls Start last, so that only the pass itself is counted.
class PostPasses : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    // Empties the scene target and depth pointers first, while the device still exists, so neither
    // the resets nor the base teardown meets a texture that a test put there.
    void TearDown() override {
        for (QoTexture*& t : QoDeviceRecord.sceneTargets)
            t = nullptr;
        QoDeviceRecord.depthTexture = nullptr;
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostDrawResetForTests();
        QoTexPoolResetForTests();
        QoPostFilterResetForTests();
        QoPostServicesResetForTests();
        QoEngineViewResetForTests();
        QoMtlStateResetForTests();
        QoRndrPassKind = 0;
    }
    // Sets the pass kind last because Reset leaves it 0; the post buffers get the same 64 x 32
    // size as the device.
    void Make(int32_t level = 6) {
        MakeDevice(64, 32, level);
        QoRndrPostBuffersInit(nullptr, nullptr, 64, 32);
        QoRndrPassKind = kQoPassNormal;
    }
    static QoTexture* Target() { return QoRndrTargetCreate(8, 8, 1, kQoTexFormatArgbTarget, 0); }
    // Only the trace's count goes back to 0; old entries stay in the array, so readers must stop
    // at count.
    static void Start() {
        QoRenderTrace.count = 0;
        Dev()->resetStats();
    }
    static uint64_t AllCalls() {
        uint64_t n = 0;
        for (uint64_t c : Dev()->stats().calls)
            n += c;
        return n;
    }
    // getTexture hands out a reference, given back here at once: the result is for comparing only
    // and is null for an empty stage.
    static gfx::BaseTexture* Bound(uint32_t stage) {
        gfx::BaseTexture* t = nullptr;
        EXPECT_EQ(Dev()->getTexture(stage, &t), plat::kOk);
        if (t)
            t->release();
        return t;
    }
    static void PSRegisters(uint32_t reg, uint32_t count, float* out) {
        ASSERT_EQ(Dev()->getPixelShaderConstantF(reg, out, count), plat::kOk);
    }
};

// The render trace as "Op arg" words.
std::string PostPassesTrace() {
    std::string s;
    // The second bound keeps the index below kQoRenderTraceMax even when count has run past it.
    for (int32_t i = 0; i < QoRenderTrace.count && i < kQoRenderTraceMax; ++i) {
        const QoRenderTraceEntry& e = QoRenderTrace.entries[i];
        if (!s.empty())
            s += ", ";
        s += QoRenderOpName(e.op);
        s += ' ';
        s += std::to_string(e.arg);
    }
    return s;
}

TEST_F(PostPasses, SpeedBlurBindsTheSceneColourAndBlends) {
    struct Case {
        int32_t level;
        bool allStages;
    } const cases[] = {{2, true}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // One test makes two devices, so the cleanup that SetUp and TearDown do between tests is
        // repeated here for each level.
        Reset();
        ResetAll();
        Make(c.level);
        QoTexture* colour = Target();
        QoFilterChain.sceneColour = colour;
        QoSpeedBlurFilter blur;
        blur.speedAmount = 0.0001f;  // strength 4
        blur.constantRegister = 10;
        QoMtxSetIdentity(&blur.cameraA);
        QoMtxSetIdentity(&blur.cameraB);
        // Seen through B, A's origin lies at x = -0.25. Scaled by 0.01 and strength 4 that is
        // -0.01, inside the 0.02 clamp, so the register check sees the unclamped product.
        blur.cameraB.m[3][0] = -0.25f;  // B stands at x = 0.25
        QoShaderPair shader{};
        blur.shader = &shader;
        Start();
        QoPostFilterGen& root = blur;
        root.Render();
        EXPECT_EQ(PostPassesTrace(),
                  "UnbindSource 0, FilterReset 0, FilterPass 1, FilterDraw 0, FilterReset 0");
        EXPECT_FLOAT_EQ(blur.strength, 4.0f);
        float v[8];
        ASSERT_EQ(Dev()->getVertexShaderConstantF(10, v, 2), plat::kOk);
        EXPECT_FLOAT_EQ(v[0], -0.01f);  // -0.25 x 0.01 x 4
        EXPECT_EQ(v[1], 0.0f);
        // Register 11 starts at v[4] and carries the strength in x.
        EXPECT_EQ(v[4], 4.0f);
        EXPECT_EQ(Bound(0), colour->d3dTexture);
        EXPECT_EQ(SamplerState(0, gfx::ss::kAddressU), gfx::kAddressClamp);
        EXPECT_EQ(SamplerState(0, gfx::ss::kMinFilter), gfx::kFilterLinear);
        // The level 2 pair takes four taps, one from each of stages 0 to 3, so all four need the
        // scene colour; at level 6 stage 0 is enough.
        for (uint32_t stage = 1; stage <= 3; ++stage)
            EXPECT_EQ(Bound(stage), c.allStages ? colour->d3dTexture : nullptr) << stage;
        EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 1u);
        EXPECT_EQ(RenderState(gfx::rs::kAlphaTestEnable), 0u);
        EXPECT_EQ(RenderState(gfx::rs::kSrcBlend), gfx::kBlendSrcAlpha);
        EXPECT_EQ(RenderState(gfx::rs::kDestBlend), gfx::kBlendInvSrcAlpha);
        EXPECT_EQ(RenderState(gfx::rs::kBlendOp), gfx::kBlendOpAdd);
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);

        // The blend states go through the cache: a second pass sends none.
        Start();
        // Nothing is reset on the device between the two passes, so the cached blend states still
        // match, while the draw must be sent again.
        root.Render();
        EXPECT_EQ(Calls(gfx::Op::SetRenderState), 0u);
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    }

    // The velocity pass copies the velocity texture first.
    QoTexture* velocity = Target();
    QoShaderPair copy{};
    QoFilterChain.velocity = velocity;
    QoFilterChain.passCopy = &copy;
    QoRndrPassKind = kQoTargetBackBuffer;
    // This filter gets no shader, speed or cameras: only the order of work is checked, where the
    // copy shows as an additional FilterDraw ahead of FilterPass.
    QoSpeedBlurFilter blur;
    Start();
    blur.Render();
    EXPECT_EQ(PostPassesTrace(),
              "UnbindSource 0, FilterReset 0, FilterDraw 0, FilterPass 4, "
              "FilterDraw 0, FilterReset 0");
}

}  // namespace
