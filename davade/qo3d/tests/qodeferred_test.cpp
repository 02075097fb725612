// The deferred shadow and light filter on the software device: its targets
// and area tables, the light-volume ring, the mask pass's blending, the
// shadow-map pass, the light pass and the forward-light set-up.
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "platform/gfx/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

namespace gfx = plat::gfx;

// A camera looking along +z with a 90 degree field of view and aspect 1,
// whose near plane lies at n.
QoMtx DeferredPerspective(float n, float f) {
    QoMtx m{};
    m.m[0][0] = m.m[1][1] = 1.0f;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

class DeferredTest : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        for (QoTexture*& t : QoDeviceRecord.sceneTargets)
            t = nullptr;
        // The pairs CreateShaders made go back to the pool while their device
        // is there.
        QoShaderPairsRelease();
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoDeferredResetForTests();
        QoPostDrawResetForTests();
        QoTexPoolResetForTests();
        QoPostFxResetForTests();
        QoPrimMeshesRelease();
        QoShaderConstResetForTests();
    }
    void Make() {
        MakeDevice(64, 64, 6);
        QoDeviceRecord.ProbeDepthFormats();
        QoRndrPostBuffersInit(nullptr, nullptr, 64, 64);
    }
    static QoTexture* Target(int32_t w = 8, int32_t h = 8) {
        return QoRndrTargetCreate(w, h, 1, kQoTexFormatArgbTarget, 0);
    }
    static gfx::BaseTexture* Bound(uint32_t stage) {
        gfx::BaseTexture* t = nullptr;
        EXPECT_EQ(Dev()->getTexture(stage, &t), plat::kOk);
        if (t)
            t->release();
        return t;
    }
    // A render target's pixel at (x, y), read back through a system-memory
    // copy.
    static uint32_t TargetPixel(const QoTexture* t, int x, int y) {
        gfx::Surface* level = nullptr;
        EXPECT_EQ(static_cast<gfx::Texture*>(t->d3dTexture)->getSurfaceLevel(0, &level), plat::kOk);
        gfx::Surface* copy = nullptr;
        EXPECT_EQ(
            Dev()->createOffscreenPlainSurface(uint32_t(t->width), uint32_t(t->height),
                                               gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem, &copy),
            plat::kOk);
        uint32_t p = 0;
        if (level && copy && Dev()->getRenderTargetData(level, copy) == plat::kOk) {
            gfx::LockedRect locked{};
            if (copy->lockRect(&locked, nullptr, gfx::kLockReadOnly) == plat::kOk) {
                std::memcpy(&p, static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * 4,
                            4);
                copy->unlockRect();
            }
        }
        if (copy)
            copy->release();
        if (level)
            level->release();
        return p;
    }
    static std::vector<float> PS(uint32_t reg, uint32_t count) {
        std::vector<float> v(count * 4);
        EXPECT_EQ(Dev()->getPixelShaderConstantF(reg, v.data(), count), plat::kOk);
        return v;
    }
};

TEST_F(DeferredTest, AreaRectanglesInAtlasSpace) {
    QoDeferredFilter f;
    QoRndrLight slices{};
    QoRndrLight cube{};
    cube.projection = 3;
    float r[4];
    struct Case {
        const QoRndrLight* light;
        int32_t index;
        float rect[4];
        bool ok;
        float want[4];
    } const cases[] = {
        {&slices, 0, {-1, -1, 1, 1}, true, {0, 0, 1, 0.25f}},
        {&slices, 1, {-1, -1, 1, 1}, true, {0, 0.25f, 1, 0.25f}},
        {&slices, 3, {0, 0, 1, 1}, true, {0.5f, 0.75f, 0.5f, 0.125f}},
        {&slices, 2, {0.5f, -1, 0.5f, 1}, false, {}},
        {&cube, 5, {-1, 0, 1, 1}, true, {0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        auto& area = c.light->projection == 3 ? f.faces[c.index] : f.slices[c.index];
        std::copy(c.rect, c.rect + 4, area.rect);
        ASSERT_EQ(f.GetShadowViewRect(c.light, c.index, r), c.ok);
        if (c.ok) {
            for (int i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(r[i], c.want[i]) << i;
        }
    }
    f.slices[0].inUse = 0;
    EXPECT_FALSE(f.GetShadowViewRect(&slices, 0, r)) << "not in use";
    EXPECT_FALSE(f.GetShadowViewRect(&slices, 4, r)) << "no fifth slice";
    EXPECT_FALSE(f.GetShadowViewRect(&cube, -1, r));

    // The table takes the view's used rectangle; Reset puts back the whole.
    QoShadowView view{};
    const float used[4] = {-0.25f, 0, 0.75f, 0.5f};
    std::copy(used, used + 4, view.casterRect);
    slices.shadowViews[2] = &view;
    slices.shadowViewCount = 3;
    f.SetShadowViewRect(&slices, 2, 1);
    EXPECT_EQ(f.slices[2].rect[0], -0.25f);
    EXPECT_EQ(f.slices[2].rect[3], 0.5f);
    f.Reset(64, 64);
    EXPECT_EQ(QoDeferredAtlasClearAll, 1);
    for (const auto& a : f.slices)
        EXPECT_TRUE(a.inUse && a.rect[0] == -1 && a.rect[1] == -1 && a.rect[2] == 1 &&
                    a.rect[3] == 1);
    for (const auto& a : f.faces)
        EXPECT_TRUE(a.inUse && a.rect[0] == -1 && a.rect[3] == 1);
}

TEST_F(DeferredTest, WithoutLightsTheFilterIsIdleAndRenderDrawsNothing) {
    Make();
    QoDeferredFilter f;
    f.enabled = 1;
    QoPostFilterGen& root = f;
    EXPECT_EQ(root.IsActive(), 0);
    Dev()->resetStats();
    root.Render();
    uint64_t calls = 0;
    for (uint64_t c : Dev()->stats().calls)
        calls += c;
    EXPECT_EQ(calls, 0u);
    QoRndrLight light{};
    QoRndrLight* list[1] = {&light};
    f.lights = list;
    f.lightCount = 1;
    EXPECT_EQ(root.IsActive(), 1);
    root.ClearFrameData();
    EXPECT_EQ(root.IsActive(), 0);
    EXPECT_EQ(f.lights, nullptr);
}

TEST_F(DeferredTest, TheTargetsFollowTheShadowMethodAndAMissingAtlasSwitchesShadowsOff) {
    Make();
    g_pcSettings.ShadowsEnabled = 1;
    g_pcSettings.shadowMethod = 1;
    QoDeferredFilter f;
    f.CreateTargets(64, 64, nullptr);
    EXPECT_EQ(f.atlasColour, nullptr);
    ASSERT_NE(f.maskTarget, nullptr);
    EXPECT_EQ(f.maskTarget->width, 64);
    ASSERT_NE(f.defaultShadows[1], nullptr);
    f.ReleaseTargets();

    g_pcSettings.shadowMethod = 2;
    QoDeferredCubeShadows = 0;
    f.CreateTargets(64, 64, nullptr);
    ASSERT_NE(f.atlasColour, nullptr);
    EXPECT_EQ(f.atlasColour->width, 1024);
    EXPECT_EQ(f.atlasColour->height, 4096);
    EXPECT_EQ(f.atlasColour->format, kQoTexFormatDeviceDepthColour);
    EXPECT_EQ(f.cubeShadow, nullptr) << "the cube switch is off";
    EXPECT_EQ(g_pcSettings.ShadowsEnabled, 1);
    f.ReleaseTargets();

    // A full target pool: no atlas, shadows off.
    std::vector<QoTexture*> held;
    while (QoTexture* t = QoRndrTargetAlloc())
        held.push_back(t);
    QoDeferredCubeShadows = 1;
    f.CreateTargets(64, 64, nullptr);
    EXPECT_EQ(f.atlasColour, nullptr);
    EXPECT_EQ(g_pcSettings.ShadowsEnabled, 0);
    for (QoTexture* t : held)
        QoRndrTargetFree(t);
}

TEST_F(DeferredTest, TheVolumeRingCyclesAndReuseGivesTheLastMesh) {
    Make();
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    QoRenderMesh* first = QoLightVolumeBuild(&identity, 90.0f, 1.0f, 1.0f, 2.0f, 0, nullptr);
    ASSERT_NE(first, nullptr);
    const QoVec* c = QoLightVolumeCorners(first);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c[0].x, -1.0f, 1e-3f);
    EXPECT_NEAR(c[1].y, 1.0f, 1e-3f);
    EXPECT_NEAR(c[4].x, -2.0f, 2e-3f);
    EXPECT_NEAR(c[6].z, 2.0f, 1e-6f);
    EXPECT_EQ(QoLightVolumeBuild(&identity, 90.0f, 1.0f, 1.0f, 2.0f, 1, nullptr), first);
    QoRenderMesh* last = nullptr;
    for (int i = 1; i < kQoDeferredVolumeRing; ++i)
        last = QoLightVolumeBuild(&identity, 60.0f, 1.0f, 1.0f, 4.0f, 0, nullptr);
    EXPECT_EQ(QoLightVolumeRingCursor(), 0);
    EXPECT_EQ(QoLightVolumeBuild(nullptr, 0, 0, 0, 0, 1, nullptr), last);
    // The 33rd build takes the first slot again; a clip plane z = 1.5 pulls
    // the far corners onto it.
    const QoVec4 plane{0, 0, -1, 1.5f};
    QoRenderMesh* again = QoLightVolumeBuild(&identity, 90.0f, 2.0f, 1.0f, 2.0f, 0, &plane);
    c = QoLightVolumeCorners(again);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(QoLightVolumeRingCursor(), 1);
    EXPECT_NEAR(c[7].z, 1.5f, 1e-5f);
    EXPECT_NEAR(c[7].x, 3.0f, 2e-3f) << "along its edge";
    EXPECT_NEAR(c[3].z, 1.0f, 1e-6f);
}

TEST_F(DeferredTest, TheFirstMaskOverwritesLaterOnesKeepTheMaximum) {
    Make();
    QoDeferredFilter f;
    f.CreateShaders();
    QoRndrLight light{};
    light.type = kQoLightDirectional;
    f.RenderShadowMask(&light, 1);
    EXPECT_EQ(RenderState(gfx::rs::kAlphaBlendEnable), 0u);
    Dev()->resetStats();
    f.RenderShadowMask(&light, 1);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    Dev()->resetStats();
    // Later masks: blending by maximum, source and destination one (the
    // states are checked while set: the pass turns blending off after it).
    f.RenderShadowMask(&light, 0);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
    EXPECT_EQ(RenderState(gfx::rs::kSrcBlend), gfx::kBlendOne);
    EXPECT_EQ(RenderState(gfx::rs::kDestBlend), gfx::kBlendOne);
    // A combination without a mask shader draws nothing.
    light.projection = 7;
    Dev()->resetStats();
    f.RenderShadowMask(&light, 0);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
    EXPECT_EQ(QoDeferredCurrentLight, &light);
}

// A directional light over a 64 x 32 frame whose pixels all lie 5 units
// ahead: its shadow map (a small atlas) holds casters in the left half of
// its first quarter. Light A looks along the frame, B mirrored in x.
class DeferredPixels : public DeferredTest {
protected:
    void SetUp() override {
        DeferredTest::SetUp();
        Make();
        // No depth texture: the packed-depth, colour-target set.
        QoShaderSetup.separateDepthTexture = 0;
        QoShaderSetup.depthPackedRgb = 1;
        QoShaderSetup.depthFloat = 0;
        f.CreateShaders();
        f.CreateTargets(64, 32, nullptr);
        ASSERT_NE(f.maskTarget, nullptr);
        ASSERT_NE(f.masks[kQoDeferredMaskParallel0], nullptr);
        f.atlasColour = Target(64, 256);
        ASSERT_NE(f.atlasColour, nullptr);
        QoRndrSetTargets(f.atlasColour, nullptr, 0, 0);
        QoRndrClear(kQoClearColour, 0xFFFFFFFFu, 1.0f, nullptr, 0);
        const plat::ui::Rect casters{0, 0, 32, 64};
        QoRndrClear(kQoClearColour, 0xFF000019u, 1.0f, &casters, 1);  // depth 25 / 256
        depth = Target(64, 32);
        stencil = Target(64, 32);
        for (QoTexture* t : {depth, stencil}) {
            QoRndrSetTargets(t, nullptr, 0, 0);
            QoRndrClear(kQoClearColour, 0xFF000000u, 1.0f, nullptr, 0);
        }
        QoDeviceRecord.sceneTargets[3] = depth;
        f.sceneRefs[3] = depth;
        f.sceneRefs[4] = stencil;
        // The engine's constants at their registers: the lights' camera has
        // its near plane at 5, so the scene depth 0 lies 5 ahead, and the view
        // ray (x, y, 1) of the clip position.
        QoShaderConstBuildRegistry(6);
        a = Light(1.0f, 0.5f);
        b = Light(-1.0f, 1.0f);
    }
    void TearDown() override {
        QoDeviceRecord.sceneTargets[3] = nullptr;
        DeferredTest::TearDown();
    }
    // Slice 0 only, its light matrix mapping the pixels' x (times side) and
    // y onto the atlas and their depth to 0.5.
    static QoRndrLight Light(float side, float strength) {
        QoRndrLight l{};
        l.type = kQoLightDirectional;
        l.shadowConstants[0] = {strength, 100.0f, 0.0f, 1.0f};
        l.shadowConstants[2] = {1, 0, 0, 0};
        QoVec4* b = l.projectionBlock;
        b[0] = {0, 10000, 10000, 10000};
        b[1] = {100, 0, 0, 0};
        b[2] = {0.2f * side, 0, 0, 0};
        b[3] = {0, 0.2f, 0, 0};
        b[4] = {0, 0, 0.1f, 0};
        b[9] = {1, 1, 1, 1};
        b[10] = {0.25f, 0.25f, 0.25f, 0.25f};
        b[11] = {1, 1, 1, 1};
        QoMtxSetIdentity(&l.lightView);
        l.lightProj = DeferredPerspective(5.0f, 100.0f);
        return l;
    }
    // The masks of the lights in order (the first overwriting), read at a
    // pixel of the left and of the right half.
    std::pair<uint32_t, uint32_t> Mask(std::initializer_list<const QoRndrLight*> lights,
                                       bool keepMaximum = true) {
        Dev()->beginScene();
        QoRndrSetTargets(f.maskTarget, nullptr, 0, 0);
        QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
        bool first = true;
        for (const QoRndrLight* l : lights) {
            f.RenderShadowMask(l, first || !keepMaximum ? 1 : 0);
            first = false;
        }
        Dev()->endScene();
        return {TargetPixel(f.maskTarget, 16, 16) & 0xFF, TargetPixel(f.maskTarget, 48, 16) & 0xFF};
    }
    QoDeferredFilter f;
    QoTexture* depth = nullptr;
    QoTexture* stencil = nullptr;
    QoRndrLight a{}, b{};
};

TEST_F(DeferredPixels, ALitAndAShadowedPixel) {
    const auto [left, right] = Mask({&b});
    EXPECT_EQ(left, 0u) << "lit: its shadow-map texels lie beyond it";
    EXPECT_EQ(right, 255u) << "behind the casters, at full strength";
    EXPECT_NEAR(int(Mask({&a}).first), 128, 1) << "half strength";

    // Through Render (shadow-only lights): the mask target holds the same
    // and the composite leaves frame colour x (1 - shadow) in the frame.
    QoRndrLight* list[2] = {&b, &a};
    f.lights = list;
    f.lightCount = 1;
    a.castsShadows = b.castsShadows = 1;
    Dev()->beginScene();
    QoRndrSetBackBufferTargets();
    QoRndrPassKind = kQoTargetBackBuffer;
    QoRndrClear(kQoClearColour, 0xFF8040C0u, 1.0f, nullptr, 0);
    Dev()->resetStats();
    f.Render();
    Dev()->endScene();
    EXPECT_EQ(f.shadowOnly, 1);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 2u) << "the mask and the composite";
    EXPECT_EQ(TargetPixel(f.maskTarget, 16, 16) & 0xFF, 0u);
    EXPECT_EQ(TargetPixel(f.maskTarget, 48, 16) & 0xFF, 255u);
    // (The clear colour has red in its low byte, the pixels in their third.)
    EXPECT_EQ(BackBufferPixel(16, 16) & 0xFFFFFFu, 0xC04080u) << "lit: the frame as it was";
    EXPECT_EQ(BackBufferPixel(48, 16) & 0xFFFFFFu, 0u) << "fully shadowed: black";

    // Light A's half shadow over the left half as well: halved there.
    f.lightCount = 2;
    Dev()->beginScene();
    QoRndrSetBackBufferTargets();
    QoRndrClear(kQoClearColour, 0xFF8040C0u, 1.0f, nullptr, 0);
    f.Render();
    Dev()->endScene();
    EXPECT_EQ(f.shadowOnly, 2);
    const uint32_t halved = BackBufferPixel(16, 16);
    EXPECT_NEAR(int(halved >> 16 & 0xFF), 0x60, 1);
    EXPECT_NEAR(int(halved >> 8 & 0xFF), 0x20, 1);
    EXPECT_NEAR(int(halved & 0xFF), 0x40, 1);
    EXPECT_EQ(BackBufferPixel(48, 16) & 0xFFFFFFu, 0u);
}

TEST_F(DeferredPixels, TwoDirectionalLightsCombineByMaximum) {
    const auto both = Mask({&a, &b});
    EXPECT_NEAR(int(both.first), 128, 1) << "A's half shadow";
    EXPECT_EQ(both.second, 255u) << "B's full shadow";
    EXPECT_EQ(Mask({&b, &a}), both) << "in either order";
    const auto overwritten = Mask({&a, &b}, false);
    EXPECT_EQ(overwritten.first, 0u) << "without the maximum the second mask wins";
}

// A cascaded directional light of two slices, the second twice the first's
// extent, slice 0 shifted so that pixel (16, 16) lies in it (at -0.47 across
// it) and pixel (48, 16) beyond it (at 1.53): slice 0's quarter of the atlas
// holds no casters, slice 1's is all casters.
TEST_F(DeferredPixels, ACascadeTakesTheFirstSliceThatHoldsThePixel) {
    QoRndrSetTargets(f.atlasColour, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0xFFFFFFFFu, 1.0f, nullptr, 0);
    const plat::ui::Rect slice1{0, 64, 64, 128};
    QoRndrClear(kQoClearColour, 0xFF000019u, 1.0f, &slice1, 1);
    QoRndrLight sun = Light(1.0f, 1.0f);
    sun.projection = 1;
    QoVec4* b = sun.projectionBlock;
    b[0] = {0.4f, 0, 0, 0};
    b[1] = {0, 0.4f, 0, 0};
    b[2] = {0, 0, 0.1f, 0};
    b[3] = {0.5f, 0, 0, 1};
    b[4] = {0, 4, 1000, 1000};
    b[5] = {1, 4, 0, 0};  // squared extents: 1, (2 / 1)^2, no more slices
    b[6] = {1, 0.5f, 0, 0};
    b[7] = {1, 1, 0, 0};
    b[8] = {};
    ASSERT_NE(f.masks[kQoDeferredMaskCascade0], nullptr);
    EXPECT_EQ(Mask({&sun}), std::make_pair(0u, 255u)) << "slice 0 lit, slice 1 shadowed";
    b[5] = {9, 4, 0, 0};
    EXPECT_EQ(Mask({&sun}), std::make_pair(0u, 0u)) << "a wider slice 0 holds both";
    b[5] = {1, 0, 0, 0};
    EXPECT_EQ(Mask({&sun}), std::make_pair(0u, 0u)) << "no second slice: beyond, lit";
}

// A spot light at the camera looking along the frame with a 45 degree cone,
// its shadow view the camera's own frustum (near plane 1): its mask is drawn
// through its volume, so only the pixels within the cone can be shadowed,
// and only those its shadow map's casters cover; a radius that ends before
// the pixels leaves them lit.
TEST_F(DeferredPixels, ASpotMaskLiesWithinItsVolumeAndRadius) {
    QoRndrLight spot{};
    spot.type = kQoLightSpot;
    spot.castsShadows = 1;
    spot.volumeFar = 10.0f;
    spot.volumeAngle = 45.0f;
    spot.volumeNear = 1.5f;
    spot.volumeAspect = 1.0f;
    QoMtxSetIdentity(&spot.volumeMatrix);
    QoMtxSetIdentity(&spot.lightView);
    spot.lightProj = DeferredPerspective(5.0f, 100.0f);
    spot.shadowConstants[0] = {1.0f, 100.0f, 0.0f, 1.0f};
    spot.shadowConstants[2] = {1, 0, 0, 0};
    const QoMtx shadow = DeferredPerspective(1.0f, 100.0f);
    for (int r = 0; r < 4; ++r)
        spot.projectionBlock[r] = {shadow.m[r][0], shadow.m[r][1], shadow.m[r][2], shadow.m[r][3]};
    spot.projectionBlock[4] = {10.0f, 1.0f, 0.0f, 0.0f};  // full strength to 10
    ASSERT_NE(f.masks[kQoDeferredMaskSpot], nullptr);

    struct Case {
        int x;
        uint32_t shadow;
    } const cases[] = {
        {26, 255},  // in the cone, behind the casters (left half of the map)
        {38, 0},    // in the cone, no caster there
        {8, 0},     // a caster in the map, but outside the cone
    };
    Dev()->beginScene();
    QoRndrSetTargets(f.maskTarget, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
    f.RenderShadowMask(&spot, 1);
    Dev()->endScene();
    for (const Case& c : cases)
        EXPECT_EQ(TargetPixel(f.maskTarget, c.x, 16) & 0xFF, c.shadow) << c.x;

    spot.projectionBlock[4] = {2.0f, 1.0f, 0.0f, 0.0f};  // gone from 3 on
    Dev()->beginScene();
    QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
    f.RenderShadowMask(&spot, 1);
    Dev()->endScene();
    EXPECT_EQ(TargetPixel(f.maskTarget, 26, 16) & 0xFF, 0u) << "beyond the radius";
}

// A point light 1 ahead of the frame's centre, inner radius 1, outer 2: its
// light pass (stencil volume, then the light program) lights the grey
// pixels around the centre and leaves those beyond its outer radius dark.
TEST_F(DeferredPixels, APointLightBrightensThePixelsWithinItsRadiusOnly) {
    QoTexture* normals = Target(64, 32);
    QoTexture* albedo = Target(64, 32);
    QoTexture* far = Target(64, 32);
    ASSERT_TRUE(normals && albedo && far);
    Dev()->beginScene();
    // The pixels 5 ahead of a camera whose near plane lies at 1: depth
    // (100 / 99) x (1 - 1 / 5) packed in three channels (206, 222, 85).
    QoRndrSetTargets(far, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0xFF55DECEu, 1.0f, nullptr, 0);
    f.sceneRefs[3] = far;
    QoRndrSetTargets(normals, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0xFF008080u, 1.0f, nullptr, 0);  // facing the camera
    QoRndrSetTargets(albedo, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0xFF808080u, 1.0f, nullptr, 0);
    f.sceneRefs[0] = albedo;
    f.sceneRefs[1] = normals;
    // The frame (with its depth and stencil) drawn as a scene pass: the
    // additive blending of the back buffer adds nothing.
    QoRndrSetBackBufferTargets();
    QoRndrPassKind = kQoTargetSceneColour;
    QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);
    QoRndrApplyViewport();
    QoRndrClear(kQoClearColour | kQoClearDepthStencil, 0xFF000000u, 0.80808f, nullptr, 0);

    QoRndrLight lamp{};
    lamp.type = kQoLightPoint;
    lamp.lightPass = 1;
    lamp.volumeFar = 2.0f;
    lamp.innerRadius = 1.0f;
    lamp.position = lamp.viewPosition = QoVec{0.0f, 0.0f, 4.0f};
    const float words[6] = {1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f};  // white, diffuse only
    std::copy(words, words + 6, lamp.lightWords);
    QoMtxSetIdentity(&lamp.lightView);
    lamp.lightProj = DeferredPerspective(1.0f, 100.0f);
    QoRndrLightFillForward(&lamp);
    QoDeferredLightPass(&f, &lamp, 0, 0);
    Dev()->endScene();

    struct Case {
        int x, y, low, high;
    } const cases[] = {
        {32, 32, 120, 128},                  // 1 from the light: full reach, facing it
        {40, 32, 10, 60},                    // 1.7 from it: part of the way to the outer radius
        {32, 24, 10, 60},   {48, 32, 0, 0},  // beyond the outer radius
        {16, 32, 0, 0},     {32, 4, 0, 0},  {2, 60, 0, 0},
    };
    for (const Case& c : cases) {
        const uint32_t p = BackBufferPixel(c.x, c.y);
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ": " << std::hex << p);
        EXPECT_GE(int(p & 0xFF), c.low);
        EXPECT_LE(int(p & 0xFF), c.high);
        EXPECT_EQ(p & 0xFF, p >> 16 & 0xFF) << "white light on grey";
    }

    // With the radius term at full reach everywhere, the stencil volume alone
    // keeps the light to the pixels within the outer radius.
    lamp.forwardConstants[0].w = 0.0f;
    lamp.forwardConstants[1].w = 1.0f;
    Dev()->beginScene();
    QoRndrClear(kQoClearColour | kQoClearDepthStencil, 0xFF000000u, 0.80808f, nullptr, 0);
    QoDeferredLightPass(&f, &lamp, 0, 0);
    Dev()->endScene();
    EXPECT_GT(BackBufferPixel(40, 32) & 0xFF, 60u) << "within: lit at full reach";
    EXPECT_EQ(BackBufferPixel(48, 32) & 0xFF, 0u) << "beyond: outside the volume";
}

TEST_F(DeferredTest, TheFourSampleSwitchOnlyOnTheVendorWithDepthShadowMaps) {
    for (uint32_t vendor : {0x1002u, 0x10DEu}) {
        for (uint8_t colour : {uint8_t(0), uint8_t(1)}) {
            SCOPED_TRACE(testing::Message() << vendor << " " << int(colour));
            QoShaderPairsRelease();
            Reset();
            ResetAll();
            gfx::AdapterIdentifier id{};
            id.vendorId = vendor;
            gfx::test::setIdentifier(&id);
            Make();
            QoDeferredShadowMapsInColour = colour;
            QoDeferredFilter f;
            f.CreateShaders();
            QoRndrLight light{};
            f.RenderShadowMask(&light, 1);
            const bool get4 = vendor == 0x1002u && !colour;
            EXPECT_EQ(SamplerState(4, gfx::ss::kMipMapLodBias) == 0x34544547u, get4);
        }
    }
}

TEST_F(DeferredTest, AShadowMapPassWithoutViewsOnlyRestoresTheMatricesAndViewport) {
    Make();
    QoDeferredFilter f;
    f.atlasColour = Target(64, 256);
    QoMtx view, proj;
    QoMtxSetIdentity(&view);
    QoMtxSetIdentity(&proj);
    view.m[3][0] = 5.0f;
    QoRndrSetViewProj(&view, &proj);
    QoRndrSetViewportFractions(0.25f, 0.0f, 0.5f, 1.0f);
    QoRndrApplyViewport();
    QoRndrLight light{};
    Dev()->resetStats();
    QoDeferredShadowMapPass(&f, &light);
    EXPECT_EQ(Calls(gfx::Op::Clear), 0u);
    EXPECT_EQ(Calls(gfx::Op::SetRenderTarget), 0u);
    EXPECT_EQ(QoRndrView.view.m[3][0], 5.0f);
    EXPECT_EQ(QoRndrViewportFraction.x, 0.25f);
    EXPECT_EQ(QoDeferredCurrentLight, &light);
}

TEST_F(DeferredTest, AShadowMapPassClearsOnlyTheUsedPartOfItsSlice) {
    Make();
    QoDeferredFilter f;
    f.atlasColour = Target(64, 256);
    ASSERT_NE(f.atlasColour, nullptr);
    // The atlas black, then a view in slice 1 whose last used rectangle was
    // its left half.
    QoRndrSetTargets(f.atlasColour, nullptr, 0, 0);
    QoRndrClear(kQoClearColour, 0, 1.0f, nullptr, 0);
    std::vector<uint8_t> block(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    const QoAllocator arena = QoAllocatorArena(&cursor, cursor + block.size());
    QoShadowView view{};
    view.AllocPasses(&arena);
    view.passSlots[0]->lists[0]->count = 1;  // a caster (never replayed: no blocks)
    const float rect[4] = {-1, -1, 0, 1};
    std::copy(rect, rect + 4, view.casterRect);
    QoRndrLight light{};
    QoShadowView empty{};
    light.shadowViews[0] = &empty;
    light.shadowViews[1] = &view;
    light.shadowViewCount = 2;
    f.slices[1] = QoDeferredShadowArea{1, {-1, -1, 0, 1}};
    QoDeferredShadowMapPass(&f, &light);
    // Slice 1 is rows 64 to 127 of the atlas; its left half is cleared white.
    auto px = [&](int x, int y) { return TargetPixel(f.atlasColour, x, y); };
    EXPECT_EQ(px(10, 100) & 0xFFFFFFu, 0xFFFFFFu) << "the used part of slice 1";
    EXPECT_EQ(px(50, 100) & 0xFFFFFFu, 0u) << "the rest of slice 1";
    EXPECT_EQ(px(10, 20) & 0xFFFFFFu, 0u) << "slice 0: its view is empty";
    EXPECT_EQ(px(10, 200) & 0xFFFFFFu, 0u) << "slices 2 and 3";
    EXPECT_EQ(f.slices[1].rect[2], 0.0f) << "the table keeps this frame's rectangle";
}

TEST_F(DeferredTest, TheForwardLightsTakeTheirSlotsRegistersAndStages) {
    Make();
    QoDeferredFilter f;
    QoPostFilters.deferred = &f;
    f.defaultShadows[0] = Target();
    f.defaultShadows[1] = Target();
    f.atlasColour = Target(16, 64);
    // No record: the default shadow texture, three default shadow registers
    // and seven forward registers of zeros.
    Dev()->setPixelShaderConstantF(180, std::vector<float>(28, 7.0f).data(), 7);
    QoDeferredForwardLightSetUp(nullptr, 0);
    EXPECT_EQ(Bound(14), f.defaultShadows[0]->d3dTexture);
    EXPECT_EQ(PS(150, 1)[1], 1.0f);
    for (float v : PS(180, 7))
        ASSERT_EQ(v, 0.0f);

    // A shadowed spot-shaped record on slot 1: its shadow constants from
    // c197, the atlas on sampler 15, seven forward registers from c190.
    QoRndrLight spot{};
    spot.type = kQoLightSpot;
    spot.castsShadows = 1;
    spot.shadowConstants[0] = {0.5f, 2, 3, 4};
    spot.projectionBlock[4] = {9, 8, 7, 6};
    spot.forwardConstants[6] = {1, 2, 3, 4};
    QoDeferredForwardLightSetUp(&spot, 1);
    EXPECT_EQ(Bound(15), f.atlasColour->d3dTexture);
    EXPECT_EQ(PS(197, 1)[0], 0.5f);
    EXPECT_EQ(PS(204, 1)[0], 9.0f) << "the projection block after the three";
    EXPECT_EQ(PS(196, 1)[0], 1.0f) << "the seventh forward register";

    // An unshadowed point record: three forward registers only.
    QoRndrLight point{};
    point.type = kQoLightPoint;
    point.forwardConstants[0] = {5, 5, 5, 5};
    point.forwardConstants[3] = {6, 6, 6, 6};
    Dev()->setPixelShaderConstantF(183, std::vector<float>(4, 7.0f).data(), 1);
    QoDeferredForwardLightSetUp(&point, 0);
    EXPECT_EQ(PS(180, 1)[0], 5.0f);
    EXPECT_EQ(PS(183, 1)[0], 7.0f);
    EXPECT_EQ(Bound(14), f.defaultShadows[0]->d3dTexture);
    QoDeferredForwardLightSetUp(&point, 2);  // no third slot
    QoPostFilters.deferred = nullptr;
}

TEST_F(DeferredTest, ADirectionalLightPassSkipsTheStencilVolume) {
    Make();
    QoDeferredFilter f;
    f.CreateShaders();
    QoRndrLight sun{};
    sun.type = kQoLightDirectional;
    sun.lightPass = 1;
    Dev()->resetStats();
    QoDeferredLightPass(&f, &sun, 0, 0);
    EXPECT_EQ(Calls(gfx::Op::Clear), 0u) << "no stencil clear";
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);

    QoRndrLight lamp{};
    lamp.type = kQoLightPoint;
    lamp.lightPass = 1;
    lamp.volumeFar = 2.0f;
    Dev()->resetStats();
    QoDeferredLightPass(&f, &lamp, 0, 0);
    EXPECT_EQ(Calls(gfx::Op::Clear), 1u) << "the stencil cleared for its volume";
    EXPECT_EQ(RenderState(gfx::rs::kStencilEnable), 0u) << "stencil off after";
}

}  // namespace
