// The deferred filter's light pass, the binding of a deferred light and the
// speed-blur pass on the software device: the order of their work in the
// render trace and the device state they leave.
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

class PostPasses : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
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
    void Make(int32_t level = 6) {
        MakeDevice(64, 32, level);
        QoRndrPostBuffersInit(nullptr, nullptr, 64, 32);
        QoRndrPassKind = kQoPassNormal;
    }
    static QoTexture* Target() { return QoRndrTargetCreate(8, 8, 1, kQoTexFormatArgbTarget, 0); }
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

QoDeferredLight PostPassesLight(int32_t id, bool lit, bool shadowed, int32_t kind = 1) {
    QoDeferredLight l{};
    l.id = id;
    l.lit = lit;
    l.shadowed = shadowed;
    l.kind = kind;
    for (int32_t i = 0; i < 28; ++i)
        l.lightConstants[i] = float(id * 100 + i);
    for (int32_t i = 0; i < 12; ++i)
        l.shadowConstants[i] = float(-id * 100 - i);
    return l;
}

TEST_F(PostPasses, WithoutLightsTheLightPassDoesNothing) {
    Make();
    QoDeferredFilter filter;
    QoDeferredLight light = PostPassesLight(1, true, true);
    filter.frameLights[0] = &light;  // not counted
    Start();
    QoPostFilterGen& root = filter;
    root.Render();
    EXPECT_EQ(AllCalls(), 0u);
    EXPECT_EQ(QoRenderTrace.count, 0);
    EXPECT_EQ(QoRndrMarkerDepth(), 0);
}

TEST_F(PostPasses, TheLightPassRunsItsGroupsInOrder) {
    Make();
    QoDeferredFilter filter;
    QoDeferredLight shadowOnly1 = PostPassesLight(1, false, true);
    QoDeferredLight litOnly = PostPassesLight(2, true, false);
    QoDeferredLight both = PostPassesLight(3, true, true);
    QoDeferredLight sub1 = PostPassesLight(31, false, true);
    QoDeferredLight sub2 = PostPassesLight(32, false, true);
    both.subLightCount = 2;
    both.subLights[0] = &sub1;
    both.subLights[1] = &sub2;
    QoDeferredLight shadowOnly4 = PostPassesLight(4, false, true);
    QoDeferredLight bothPlain = PostPassesLight(5, true, true);
    QoDeferredLight* list[] = {&shadowOnly1, &litOnly, &both, nullptr, &shadowOnly4, &bothPlain};
    for (QoDeferredLight* l : list)
        filter.frameLights[filter.frameLightCount++] = l;
    filter.shadowTarget = Target();
    ASSERT_NE(filter.shadowTarget, nullptr);
    QoShaderPair composite{};
    filter.shadowComposite = &composite;
    QoTexture* scene[4] = {Target(), Target(), Target(), Target()};
    for (int32_t i = 0; i < 4; ++i)
        QoDeviceRecord.sceneTargets[i] = scene[i];
    QoRndrFog.start = 3.0f;
    QoRndrFog.end = 9.0f;
    QoRndrFog.colour = 0x123456;
    QoRndrFog.density = 0.5f;
    QoRndrViewportFraction = {0.25f, 0.5f, 0.5f, 0.5f};
    QoRndrApplyViewport();
    const gfx::Viewport viewport = QoDeviceRecord.viewport;
    QoD3DSetTexture(5, QoDeviceRecord.sceneTargets[0]->d3dTexture);
    Start();

    filter.Render();
    EXPECT_EQ(PostPassesTrace(),
              "MarkerPush 7, Clear 2048, "
              // shadowed only, into the shadow target
              "LightPrepare 1, ShadowTarget 0, Clear 256, LightShadow 3, "
              "LightPrepare 4, ShadowTarget 0, LightShadow 8, "
              "FilterPass 1, FilterDraw 0, "
              // both, with and without sub-lights
              "LightPrepare 31, ShadowTarget 0, Clear 256, LightShadow 63, "
              "LightPrepare 32, ShadowTarget 0, LightShadow 64, FilterPass 1, LightApply 15, "
              "LightPrepare 5, FilterPass 1, LightApply 22, "
              // lit only
              "LightApply 8, "
              "FilterReset 0, MarkerPop 7");
    EXPECT_EQ(QoRndrMarkerDepth(), 0);
    EXPECT_EQ(filter.litOnlyCount, 1);
    EXPECT_EQ(filter.shadowedOnlyCount, 2);
    EXPECT_EQ(filter.bothCount, 2);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(filter.working[i], scene[i]);
    EXPECT_EQ(filter.working[3], scene[3]) << "no depth texture: the fourth target";

    // The composite: alpha blending, the shadow target clamped and filtered
    // on stage 5 for its draw, then unbound.
    EXPECT_EQ(QoD3DStateCache.blendMode, 1);
    EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 1u);
    EXPECT_EQ(SamplerState(5, gfx::ss::kAddressU), gfx::kAddressClamp);
    EXPECT_EQ(SamplerState(5, gfx::ss::kMagFilter), gfx::kFilterLinear);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    EXPECT_EQ(Bound(5), nullptr);
    EXPECT_EQ(Bound(14), nullptr);
    EXPECT_EQ(Bound(15), nullptr);
    EXPECT_EQ(QoD3DStateCache.vertexDeclaration, kQoCacheNone);
    // Fog and viewport as found.
    EXPECT_EQ(QoRndrFog.start, 3.0f);
    EXPECT_EQ(QoRndrFog.end, 9.0f);
    EXPECT_EQ(QoRndrFog.colour, 0x123456u);
    EXPECT_EQ(QoRndrFog.density, 0.5f);
    EXPECT_EQ(QoDeviceRecord.viewport.x, viewport.x);
    EXPECT_EQ(QoDeviceRecord.viewport.width, viewport.width);

    // A depth texture is the preferred fourth.
    QoTexture* depth = Target();
    QoDeviceRecord.depthTexture = depth;
    filter.Render();
    EXPECT_EQ(filter.working[3], depth);
}

TEST_F(PostPasses, LitOnlyLightsNeitherClearNorCompositeAShadow) {
    Make();
    QoDeferredFilter filter;
    QoDeferredLight a = PostPassesLight(1, true, false);
    QoDeferredLight b = PostPassesLight(2, true, false, 2);
    filter.frameLights[0] = &a;
    filter.frameLights[1] = &b;
    filter.frameLightCount = 2;
    QoShaderPair composite{};
    filter.shadowComposite = &composite;
    filter.shadowTarget = Target();
    Start();
    filter.Render();
    EXPECT_EQ(PostPassesTrace(),
              "MarkerPush 7, Clear 2048, FilterPass 1, LightApply 4, LightApply 8, "
              "FilterReset 0, MarkerPop 7");
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
    EXPECT_EQ(Calls(gfx::Op::SetRenderState), 0u);
    EXPECT_EQ(filter.shadowedOnlyCount, 0);
}

TEST_F(PostPasses, TheVelocityPassCopiesTheFirstWorkingTexture) {
    Make();
    QoDeferredFilter filter;
    QoDeferredLight a = PostPassesLight(1, true, false);
    filter.frameLights[0] = &a;
    filter.frameLightCount = 1;
    QoTexture* colour = Target();
    QoDeviceRecord.sceneTargets[0] = colour;
    QoShaderPair copy{};
    QoFilterChain.passCopy = &copy;
    QoRndrPassKind = kQoTargetBackBuffer;
    Start();
    filter.Render();
    EXPECT_EQ(PostPassesTrace(),
              "MarkerPush 7, Clear 2048, FilterPass 4, FilterDraw 0, LightApply 4, "
              "FilterReset 0, MarkerPop 7");
    EXPECT_EQ(Bound(0), colour->d3dTexture);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
}

TEST_F(PostPasses, BindingALightSlot) {
    Make();
    QoDeferredFilter filter;
    QoDeferredFilterCurrent = &filter;
    filter.defaultShadows[0] = Target();
    filter.defaultShadows[1] = Target();
    QoTexSetAddressUV(filter.defaultShadows[0], 2, 2);

    // No light: the default texture, three default shadow registers and
    // seven default light registers.
    float regs[28];
    Dev()->setPixelShaderConstantF(180, std::vector<float>(28, 7.0f).data(), 7);
    Start();
    QoDeferredBindLight(nullptr, 0);
    EXPECT_EQ(Bound(15), filter.defaultShadows[0]->d3dTexture);
    EXPECT_EQ(QoRndrSamplerDescs[15].packed, filter.defaultShadows[0]->samplerDesc[0]);
    EXPECT_EQ(SamplerState(15, gfx::ss::kAddressU), gfx::kAddressClamp);
    EXPECT_EQ(Calls(gfx::Op::SetPixelShaderConstantF), 2u);
    PSRegisters(150, 3, regs);
    EXPECT_EQ(regs[0], 1.0f);
    EXPECT_EQ(regs[11], 0.0f);
    PSRegisters(180, 7, regs);
    for (float r : regs)
        ASSERT_EQ(r, 0.0f);
    EXPECT_EQ(QoRenderTrace.count, 0);

    // A lit light without shadow on slot 1: the default shadow of slot 1
    // and its three light registers.
    QoDeferredLight lit = PostPassesLight(2, true, false);
    Dev()->setPixelShaderConstantF(190, std::vector<float>(28, 7.0f).data(), 7);
    QoDeferredBindLight(&lit, 1);
    EXPECT_EQ(Bound(14), filter.defaultShadows[1]->d3dTexture);
    PSRegisters(190, 7, regs);
    EXPECT_EQ(regs[0], 200.0f);
    EXPECT_EQ(regs[11], 211.0f);
    EXPECT_EQ(regs[12], 7.0f) << "three registers only";
    PSRegisters(197, 1, regs);
    EXPECT_EQ(regs[0], 1.0f);

    // A shadowed light of kind 2: prepared, its own shadow constants, seven
    // light registers; the stage is left unbound and the descriptors
    // forgotten.
    QoDeferredLight shadowed = PostPassesLight(3, true, true, 2);
    QoRndrSamplerDescs[3] = QoSamplerDesc{5, 6};
    QoRndrPassKind = 2;
    Start();
    QoDeferredBindLight(&shadowed, 0);
    EXPECT_EQ(PostPassesTrace(), "LightPrepare 3, FilterReset 0, FilterPass 2, FilterConstants 0");
    EXPECT_EQ(Bound(15), nullptr);
    EXPECT_EQ(QoRndrSamplerDescs[3].packed, 0xFFFFFFFFu);
    PSRegisters(150, 3, regs);
    EXPECT_EQ(regs[0], -300.0f);
    EXPECT_EQ(regs[11], -311.0f);
    PSRegisters(180, 7, regs);
    EXPECT_EQ(regs[27], 327.0f);

    // Pass kinds 0 and 5 are not restored.
    for (int32_t kind : {0, 5}) {
        QoRndrPassKind = kind;
        Start();
        QoDeferredBindLight(&shadowed, 1);
        EXPECT_EQ(PostPassesTrace(), "LightPrepare 3, FilterReset 0, FilterConstants 0");
    }
    // No third slot.
    Start();
    QoDeferredBindLight(&shadowed, 2);
    QoDeferredBindLight(nullptr, -1);
    EXPECT_EQ(AllCalls(), 0u);
    EXPECT_EQ(QoRenderTrace.count, 0);
}

TEST_F(PostPasses, SpeedBlurBindsTheSceneColourAndBlends) {
    struct Case {
        int32_t level;
        bool allStages;
    } const cases[] = {{2, true}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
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
        EXPECT_EQ(v[4], 4.0f);
        EXPECT_EQ(Bound(0), colour->d3dTexture);
        EXPECT_EQ(SamplerState(0, gfx::ss::kAddressU), gfx::kAddressClamp);
        EXPECT_EQ(SamplerState(0, gfx::ss::kMinFilter), gfx::kFilterLinear);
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
    QoSpeedBlurFilter blur;
    Start();
    blur.Render();
    EXPECT_EQ(PostPassesTrace(),
              "UnbindSource 0, FilterReset 0, FilterDraw 0, FilterPass 4, "
              "FilterDraw 0, FilterReset 0");
}

}  // namespace
