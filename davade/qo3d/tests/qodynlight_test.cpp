#include "davade/qo3d/qodynlight.h"

#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolightitems.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "platform/gfx/device_state.h"
#include "platform/gfx/draw.h"
#include "platform/os.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

constexpr uint32_t kDlBackColour = 0xFF804020;

// What a draw saw of the states the pass sets.
struct DlDrawState {
    gfx::PixelShader* pixelShader;
    gfx::BaseTexture* textures[2];
    uint32_t alphaBlend, blendOp, srcBlend, destBlend, colourWrite, cull;
};
std::vector<DlDrawState> g_dlDraws;

plat::Result DlCaptureDraw(gfx::Device& device, const gfx::DrawCall&) {
    const gfx::DeviceState& st = device.state();
    DlDrawState d{};
    d.pixelShader = st.pipeline.pixelShader;
    d.textures[0] = st.pipeline.textures[0];
    d.textures[1] = st.pipeline.textures[1];
    auto rs = [&](uint32_t s) {
        uint32_t v = 0;
        device.getRenderState(s, &v);
        return v;
    };
    d.alphaBlend = rs(gfx::rs::kAlphaBlendEnable);
    d.blendOp = rs(gfx::rs::kBlendOp);
    d.srcBlend = rs(gfx::rs::kSrcBlend);
    d.destBlend = rs(gfx::rs::kDestBlend);
    d.colourWrite = rs(gfx::rs::kColourWriteEnable);
    d.cull = rs(gfx::rs::kCullMode);
    g_dlDraws.push_back(d);
    return plat::kOk;
}

struct DynLight : DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
        MakeDevice(16, 16);
        QoRndrPostBuffersInit(nullptr, nullptr, 16, 16);  // the full-screen meshes
        Dev()->beginScene();                              // the render frame's scene is open
        Dev()->clear(0, nullptr, gfx::kClearTarget, kDlBackColour, 1.0f, 0);
        QoDynLight.lightBuffer = Target();
        QoDynLight.resolvedScene = Target();
        g_pcSettings.dynamicLightQuality = 1;
        g_pcSettings.FSAA = 0;
        for (int32_t i = 0; i < 3; ++i)
            lights.items[i] = reinterpret_cast<QoLightItem*>(uintptr_t(0x100 * (i + 1)));
        lights.count = 0;
        QoEngineViews[0].lights = &lights;
        g_dlDraws.clear();
        Dev()->resetStats();
    }
    void TearDown() override {
        QoDeviceRecord.sceneTargets[0] = nullptr;
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostDrawResetForTests();
        QoDynLightResetForTests();
        QoLightItemsResetForTests();
        QoShaderPairResetForTests();
        QoRndrHelpersResetForTests();
        QoPostFrameResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        g_dlDraws.clear();
    }

    static QoTexture* Target() { return QoRndrTargetCreate(16, 16, 1, kQoTexFormatArgbTarget, 0); }
    static gfx::BaseTexture* Device(const QoTexture* t) { return t->d3dTexture; }
    static std::vector<QoRenderTraceEntry> Trace(uint8_t op) {
        std::vector<QoRenderTraceEntry> out;
        for (int32_t i = 0; i < QoRenderTrace.count && i < kQoRenderTraceMax; ++i)
            if (QoRenderTrace.entries[i].op == op)
                out.push_back(QoRenderTrace.entries[i]);
        return out;
    }
    static std::vector<QoLightItemCallKind> CallKinds() {
        std::vector<QoLightItemCallKind> out;
        for (int32_t i = 0; i < QoLightItemCalls.count; ++i)
            out.push_back(QoLightItemCalls.calls[i].kind);
        return out;
    }
    static uint32_t BackPixel(int32_t x, int32_t y) {
        uint32_t v = 0;
        std::memcpy(&v,
                    static_cast<const uint8_t*>(QoDeviceRecord.backBuffer->bits()) +
                        size_t(y) * QoDeviceRecord.backBuffer->pitch() + size_t(x) * 4,
                    4);
        return v;
    }
    QoViewLightList lights{};
};

TEST_F(DynLight, QualityTwoChangesNoDeviceState) {
    g_pcSettings.dynamicLightQuality = 2;
    lights.count = 3;
    QoDynLight.lightScale = 0.5f;
    for (int32_t fsaa : {0, 1}) {
        g_pcSettings.FSAA = fsaa;
        QoRndrDynamicLightPass(0);
    }
    const gfx::Stats st = Dev()->stats();
    for (uint64_t n : st.calls)
        EXPECT_EQ(n, 0u);
    EXPECT_EQ(QoRenderTrace.count, 0);
    EXPECT_EQ(QoLightItemCalls.count, 0);
    EXPECT_EQ(QoDynLight.compositePair, nullptr);
}

TEST_F(DynLight, EmptyListAtScaleOneOnlyClearsTheStencilAndSetsTheMasks) {
    // A view number outside the three does nothing either.
    QoRndrDynamicLightPass(3);
    QoRndrDynamicLightPass(-1);
    EXPECT_EQ(QoRenderTrace.count, 0);

    QoRndrDynamicLightPass(0);
    const auto clears = Trace(kQoRopClear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].arg, 0x800);
    const auto pushes = Trace(kQoRopPassPush);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].arg, 7);
    EXPECT_EQ(Trace(kQoRopPassPop).size(), 1u);
    EXPECT_EQ(QoRndrPassDepth(), 0);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
    EXPECT_EQ(Calls(gfx::Op::Clear), 1u);
    EXPECT_EQ(Calls(gfx::Op::StretchRect), 0u);
    EXPECT_EQ(QoLightItemCalls.count, 0);
    EXPECT_EQ(RenderState(gfx::rs::kFogEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
    // Only the composite pair is made; the target state stays unrecorded.
    EXPECT_NE(QoDynLight.compositePair, nullptr);
    EXPECT_EQ(QoDynLight.modulatePair, nullptr);
    EXPECT_EQ(QoDynLight.lightScalePair, nullptr);
    EXPECT_EQ(QoDynLight.targetState, 0);
}

TEST_F(DynLight, QualityZeroDrawsTheLightItemsAndNothingAfterThemAtScaleOne) {
    g_pcSettings.dynamicLightQuality = 0;
    lights.count = 3;
    plat::gfx::setDrawHandler(DlCaptureDraw);
    QoRndrDynamicLightPass(0);
    ASSERT_EQ(QoLightItemCalls.count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(QoLightItemCalls.calls[i].kind, kQoLightCallItemDraw);
        EXPECT_EQ(QoLightItemCalls.calls[i].object, lights.items[i]);
        EXPECT_EQ(QoLightItemCalls.calls[i].a, i);
    }
    EXPECT_TRUE(g_dlDraws.empty());
    ASSERT_EQ(Trace(kQoRopClear).size(), 1u);
    EXPECT_EQ(Trace(kQoRopClear)[0].arg, 0x800);
    EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
}

TEST_F(DynLight, ClearColourIsHalfTheScaleTruncated) {
    struct Case {
        float scale;
        uint32_t colour;
    };
    const Case cases[] = {
        {1.0f, 0xFF7F7F7Fu},  {0.5f, 0xFF3F3F3Fu}, {2.0f, 0xFFFFFFFFu},  {0.0f, 0xFF000000u},
        {-1.0f, 0xFF000000u}, {4.0f, 0xFFFFFFFFu}, {0.01f, 0xFF010101u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoDynLightClearColour(c.scale), c.colour) << c.scale;
}

// The accumulation paths by FSAA and the previous call's target state.
TEST_F(DynLight, AccumulationFollowsFsaaAndThePreviousTargetState) {
    QoTexture* scene = Target();
    ASSERT_NE(scene, nullptr);
    QoDeviceRecord.sceneTargets[0] = scene;
    struct Case {
        int32_t fsaa;
        int32_t previous;
        int32_t recorded;
        bool composite;           // else the modulate pair over a multiply blend
        const QoTexture* source;  // stage 0 with the composite pair
        uint64_t readbacks;       // stretches of the back buffer into a temporary target
    };
    const Case cases[] = {
        {0, 0, 4, true, scene, 1},
        {0, 3, 4, true, scene, 1},
        {0, 4, 3, false, nullptr, 0},
        {1, 0, 4, true, QoDynLight.resolvedScene, 2},
        {1, 4, 4, true, QoDynLight.resolvedScene, 2},
    };
    lights.count = 2;
    plat::gfx::setDrawHandler(DlCaptureDraw);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fsaa " << c.fsaa << " previous " << c.previous);
        g_pcSettings.FSAA = c.fsaa;
        QoDynLight.targetState = c.previous;
        QoLightItemsResetForTests();
        QoEngineViewResetForTests();
        QoEngineViews[0].lights = &lights;
        g_dlDraws.clear();
        Dev()->resetStats();
        QoRndrDynamicLightPass(0);

        EXPECT_EQ(QoDynLight.targetState, c.recorded);
        const auto clears = Trace(kQoRopClear);
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_EQ(clears[0].arg, 0x900);
        EXPECT_EQ(Calls(gfx::Op::StretchRect), c.readbacks);
        // Stage resets around the read-back, the lights before them.
        EXPECT_EQ(CallKinds(),
                  (std::vector<QoLightItemCallKind>{
                      kQoLightCallItemDraw, kQoLightCallItemDraw, kQoLightCallStageReset,
                      kQoLightCallStageReset, kQoLightCallStageReset, kQoLightCallStageReset}));

        ASSERT_EQ(g_dlDraws.size(), 1u);
        const DlDrawState& d = g_dlDraws[0];
        EXPECT_EQ(d.colourWrite, 7u);
        if (c.composite) {
            EXPECT_EQ(d.pixelShader, QoDynLight.compositePair->pixelShader);
            EXPECT_EQ(d.alphaBlend, 0u);
            EXPECT_EQ(d.textures[0], Device(c.source));
            EXPECT_EQ(d.textures[1], Device(QoDynLight.lightBuffer));
        } else {
            ASSERT_NE(QoDynLight.modulatePair, nullptr);
            EXPECT_EQ(d.pixelShader, QoDynLight.modulatePair->pixelShader);
            EXPECT_EQ(d.alphaBlend, 1u);
            EXPECT_EQ(d.blendOp, uint32_t(gfx::kBlendOpAdd));
            EXPECT_EQ(d.srcBlend, uint32_t(gfx::kBlendDestColour));
            EXPECT_EQ(d.destBlend, uint32_t(gfx::kBlendSrcColour));
            EXPECT_EQ(d.textures[0], Device(QoDynLight.lightBuffer));
        }
        EXPECT_EQ(RenderState(gfx::rs::kColourWriteEnable), 15u);
        EXPECT_EQ(QoRndrPassDepth(), 0);
    }
}

TEST_F(DynLight, TargetStateAlternatesBetweenCallsWithoutFsaaAndTheCompositePairIsKept) {
    lights.count = 1;
    QoRndrDynamicLightPass(0);
    QoShaderPair* pair = QoDynLight.compositePair;
    QoShaderPair* modulate = QoDynLight.modulatePair;
    ASSERT_NE(pair, nullptr);
    ASSERT_NE(modulate, nullptr);
    const int32_t pixelShaders = QoShaderPairCachedPixelShaders();
    std::vector<int32_t> states{QoDynLight.targetState};
    for (int32_t i = 0; i < 3; ++i) {
        QoRndrDynamicLightPass(0);
        states.push_back(QoDynLight.targetState);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{4, 3, 4, 3}));
    EXPECT_EQ(QoDynLight.compositePair, pair);
    // Without a scene texture every call modulates: no pair is made again.
    EXPECT_EQ(QoDynLight.modulatePair, modulate);
    EXPECT_EQ(QoShaderPairCachedPixelShaders(), pixelShaders);
}

TEST_F(DynLight, BlurSwitchBlursTheLightBufferBetweenTheStageResets) {
    lights.count = 1;
    QoLightBufferBlurOn = 1;
    QoRndrDynamicLightPass(0);
    EXPECT_EQ(CallKinds(), (std::vector<QoLightItemCallKind>{
                               kQoLightCallItemDraw, kQoLightCallStageReset, kQoLightCallStageReset,
                               kQoLightCallBlur, kQoLightCallStageReset, kQoLightCallStageReset}));
    const QoLightItemCall& blur = QoLightItemCalls.calls[3];
    EXPECT_EQ(blur.object, QoDynLight.lightBuffer);
    EXPECT_EQ(blur.a, 5);
    EXPECT_EQ(blur.b, 1);
    EXPECT_EQ(blur.weight, 1.0f);
    EXPECT_EQ(QoLightItemCalls.calls[1].a, 0);
    EXPECT_EQ(QoLightItemCalls.calls[2].a, 1);
}

// Without light items the scale multiplies the scene: 2 x (scale x 0.5) x the
// pixel, alpha untouched.
TEST_F(DynLight, LightScaleScalesTheSceneByItsConstant) {
    struct Case {
        int32_t quality;
        float scale;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0.5f, 0xFF402010u},
        {1, 0.5f, 0xFF402010u},
        {0, 1.0005f, kDlBackColour},  // within 0.001 of 1.0: nothing drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Dev()->clear(0, nullptr, gfx::kClearTarget, kDlBackColour, 1.0f, 0);
        QoRndrSetBackBufferTargets();
        Dev()->resetStats();
        g_pcSettings.dynamicLightQuality = c.quality;
        QoDynLight.lightScale = c.scale;
        QoRndrDynamicLightPass(0);
        const bool drawn = c.expected != kDlBackColour;
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), drawn ? 1u : 0u);
        EXPECT_EQ(Calls(gfx::Op::SetPixelShaderConstantF), drawn ? 1u : 0u);
        for (int32_t y : {0, 7, 15})
            for (int32_t x : {0, 8, 15})
                EXPECT_EQ(BackPixel(x, y), c.expected) << x << "," << y;
        if (drawn) {
            EXPECT_EQ(RenderState(gfx::rs::kCullMode), uint32_t(gfx::kCullNone));
            EXPECT_EQ(RenderState(gfx::rs::kSeparateAlphaBlendEnable), 0u);
            float constant[4] = {};
            Dev()->getPixelShaderConstantF(0, constant, 1);
            EXPECT_EQ(constant[0], c.scale * 0.5f);
            EXPECT_EQ(constant[3], 1.0f);
        }
    }
}

}  // namespace

namespace {

void DlFill(QoTexture* t, uint32_t colour) {
    gfx::Surface* surface = nullptr;
    ASSERT_EQ(QoD3DTexGetSurfaceLevel(static_cast<gfx::Texture*>(t->d3dTexture), 0, &surface),
              plat::kOk);
    ASSERT_EQ(QoD3DColorFill(surface, nullptr, colour), plat::kOk);
    QoD3DReleaseResource(surface);
}

// With FSAA the pass reads the scene back into the resolved scene, draws the
// light on the light clear colour and reads that back into the light buffer;
// the composite writes resolved scene x light buffer x 2 into the target the
// pass restores: every pixel, alpha untouched.
TEST_F(DynLight, CompositeDoublesTheProductOfSceneAndLightBuffer) {
    g_pcSettings.FSAA = 1;
    lights.count = 1;
    DlFill(QoDynLight.resolvedScene, 0x00FFFFFFu);  // stale: the pass reads both back
    DlFill(QoDynLight.lightBuffer, 0x00FFFFFFu);
    QoDynLight.lightScale = 0.503f;  // clears the light to 0x404040
    ASSERT_EQ(QoDynLightClearColour(QoDynLight.lightScale), 0xFF404040u);
    QoRndrDynamicLightPass(0);
    EXPECT_EQ(QoDynLight.targetState, 4);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    for (int32_t y : {0, 7, 15})
        for (int32_t x : {0, 8, 15})
            EXPECT_EQ(BackPixel(x, y), 0xFF402010u) << x << "," << y;
}

}  // namespace

namespace {

std::vector<std::string> g_dlDebugLines;
void DlDebugHook(const char* line) { g_dlDebugLines.emplace_back(line); }

// The pass belongs to the render thread: another caller is reported, and the
// pass still runs.
TEST_F(DynLight, CallerOutsideTheRenderThreadIsReported) {
    const QoRenderThreadIdentity saved = QoRenderThreadSelf;
    g_dlDebugLines.clear();
    QoSetDebugMsgHook(DlDebugHook);
    QoRenderThreadSelf = {1, plat::os::currentThreadId() + 1};
    QoRndrDynamicLightPass(0);
    QoRenderThreadSelf = {1, plat::os::currentThreadId()};
    QoRndrDynamicLightPass(0);
    QoRenderThreadSelf = saved;
    QoSetDebugMsgHook(nullptr);
    ASSERT_EQ(g_dlDebugLines.size(), 1u);
    EXPECT_NE(g_dlDebugLines[0].find("outside the render thread"), std::string::npos);
    EXPECT_EQ(Trace(kQoRopPassPush).size(), 2u);
}

}  // namespace
