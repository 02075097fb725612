// Where the passes draw and how: target states, the clear, the working
// targets, the full-screen meshes, the matrix and array uploads and the
// double buffer.
#include "davade/qo3d/qopostdraw.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoprimmesh.h"
#include "davade/qo3d/qorndrdecl.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/tests/counting_record.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qomath/qotypes.h"
#include "shaders/dynlight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

class PostDraw : public DevLayerTest {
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
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
    }
    // A device with the scene targets of kinds colour, normals, albedo and
    // scene depth, and no depth texture.
    static void MakeSceneDevice(uint32_t w, uint32_t h) {
        MakeDevice(w, h);
        QoD3DDeviceManager& d = QoDeviceRecord;
        const int32_t kinds[kQoSceneTargets] = {0, 1, 3, 4};
        std::memcpy(d.targetKinds, kinds, sizeof kinds);
        d.requestedTargetCount = kQoSceneTargets;
        d.depthTextureWanted = 0;
        d.CreateTargets();
    }
    static bool Bound(const gfx::Surface* s) {
        for (const gfx::Surface* b : QoDeviceRecord.boundColour)
            if (b == s)
                return true;
        return false;
    }
    // The first pixel of a surface, read back.
    static uint32_t SurfacePixel(gfx::Surface* s, int x, int y) {
        gfx::Surface* readback = nullptr;
        Dev()->createOffscreenPlainSurface(s->width(), s->height(), s->format(),
                                           gfx::kPoolSystemMem, &readback);
        uint32_t p = 0;
        if (readback && Dev()->getRenderTargetData(s, readback) == plat::kOk) {
            gfx::LockedRect r{};
            if (readback->lockRect(&r, nullptr, gfx::kLockReadOnly) == plat::kOk) {
                std::memcpy(&p, static_cast<const uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
                readback->unlockRect();
            }
        }
        if (readback)
            readback->release();
        return p;
    }
    // Registers of a constant id's vertex entry.
    static std::vector<float> VertexConstant(int32_t id, int32_t registers) {
        std::vector<float> v(size_t(registers) * 4, -1.0f);
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        if (r && r->vertexRegister >= 0)
            Dev()->getVertexShaderConstantF(uint32_t(r->vertexRegister), v.data(),
                                            uint32_t(registers));
        return v;
    }
};

TEST_F(PostDraw, TargetStatesBindTheirTargetsAndAreRecorded) {
    MakeSceneDevice(32, 16);
    QoRndrRenderMode = 2;  // deferred: the extra targets and the scene depth target bind
    const QoD3DDeviceManager& d = QoDeviceRecord;
    const struct {
        int32_t state;
        bool extras, depth;
        gfx::Surface* colour;
    } cases[] = {
        {kQoTargetSceneAll, true, true, d.sceneSurfaces[0]},
        {kQoTargetSceneDepth, false, true, d.sceneSurfaces[0]},
        {kQoTargetSceneColour, false, false, d.sceneSurfaces[0]},
        {kQoTargetBackBuffer, false, false, d.backBuffer},
    };
    for (const auto& c : cases) {
        QoRndrSetTargetState(c.state);
        EXPECT_EQ(QoRndrPassKind, c.state);
        EXPECT_EQ(d.boundColour[0], c.colour) << c.state;
        EXPECT_EQ(Bound(d.sceneSurfaces[1]), c.extras) << c.state;
        EXPECT_EQ(Bound(d.sceneSurfaces[3]), c.depth) << c.state;
    }
    // Another state binds nothing but is recorded.
    QoRndrSetTargetState(7);
    EXPECT_EQ(QoRndrPassKind, 7);
    EXPECT_EQ(d.boundColour[0], d.backBuffer);
}

// Red is in the colour's low byte: red and blue change places for the device.
TEST_F(PostDraw, ClearColoursReachTheDeviceWithRedAndBlueExchanged) {
    MakeDevice(8, 8);
    const struct {
        uint32_t colour, pixel;
    } cases[] = {
        {0xFF0000FFu, 0xFFFF0000u},  // red
        {0x00FF0000u, 0x000000FFu},  // blue
        {0xFF00FF00u, 0xFF00FF00u},
        {0xFF402040u, 0xFF402040u},  // low byte equal to bits 16 to 23
    };
    QoRndrSetTargetState(kQoTargetBackBuffer);
    for (const auto& c : cases) {
        EXPECT_EQ(QoRndrClear(kQoClearColour, c.colour, 1.0f, nullptr, 0), nullptr);
        EXPECT_EQ(BackBufferPixel(3, 5), c.pixel) << std::hex << c.colour;
    }
}

// Flags 0 clear nothing but stamp the state's targets with the frame; the
// last one stamped is returned.
TEST_F(PostDraw, ClearStampsTheStatesTargets) {
    MakeSceneDevice(16, 16);
    QoRndrRenderMode = 2;
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoFrameCount = 41;
    const struct {
        int32_t state;
        std::vector<int32_t> stamped;
    } cases[] = {
        {kQoTargetSceneAll, {0, 1, 2, 3}},
        {kQoTargetSceneDepth, {0, 3}},
        {kQoTargetSceneColour, {0}},
        {kQoTargetBackBuffer, {}},
    };
    for (const auto& c : cases) {
        QoRndrSetTargetState(c.state);
        for (QoTexture* t : d.sceneTargets)
            t->lastUseFrame = 0;
        Dev()->resetStats();
        QoTexture* last = QoRndrClear(0, 0xFFFFFFFFu, 1.0f, nullptr, 0);
        EXPECT_EQ(Calls(gfx::Op::Clear), 0u);
        for (int32_t i = 0; i < kQoSceneTargets; ++i) {
            const bool stamped =
                std::find(c.stamped.begin(), c.stamped.end(), i) != c.stamped.end();
            EXPECT_EQ(d.sceneTargets[i]->lastUseFrame, stamped ? 41u : 0u) << c.state << " " << i;
        }
        EXPECT_EQ(last, c.stamped.empty() ? nullptr : d.sceneTargets[c.stamped.back()]);
    }
    QoFrameCount = 0;
}

// Without a depth texture a depth clear in states 1 and 2 also clears the
// scene depth target, a colour target, to the farthest depth; the state's
// targets are bound again afterwards. State 3 leaves it.
TEST_F(PostDraw, ADepthClearClearsTheSceneDepthTargetToFarInStatesOneAndTwo) {
    MakeSceneDevice(16, 16);
    QoRndrRenderMode = 2;
    QoD3DDeviceManager& d = QoDeviceRecord;
    for (int32_t state : {kQoTargetSceneAll, kQoTargetSceneDepth, kQoTargetSceneColour}) {
        QoRndrSetTargetState(kQoTargetSceneColour);
        QoD3DSetRenderTarget(0, d.sceneSurfaces[3]);
        QoD3DClear(0, nullptr, gfx::kClearTarget, 0x12345678u, 1.0f, 0);
        QoRndrSetTargetState(state);
        QoRndrClear(kQoClearColour | kQoClearDepthStencil, 0xFF000000u, 1.0f, nullptr, 0);
        EXPECT_EQ(SurfacePixel(d.sceneSurfaces[3], 7, 7),
                  state == kQoTargetSceneColour ? 0x12345678u : 0xFFFFFFFFu)
            << state;
        EXPECT_EQ(d.boundColour[0], d.sceneSurfaces[0]);
        EXPECT_EQ(SurfacePixel(d.sceneSurfaces[0], 7, 7), 0xFF000000u);
    }
}

// Rectangles are cleared alone, in the viewport's 32-row bands: also below
// row 512.
TEST_F(PostDraw, RectanglesClearOnlyThemselvesAlsoBelowRow512) {
    MakeDevice(16, 640);
    QoRndrSetTargetState(kQoTargetBackBuffer);
    QoD3DClear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    const plat::ui::Rect rects[] = {{2, 20, 6, 70}, {1, 600, 3, 610}, {10, 630, 30, 700}};
    QoRndrClear(kQoClearColour, 0xFFFFFFFFu, 1.0f, rects, 3);
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {2, 20, 0xFFFFFFFFu},  {5, 69, 0xFFFFFFFFu},  {6, 40, 0xFF000000u},  {2, 70, 0xFF000000u},
        {1, 600, 0xFFFFFFFFu}, {2, 609, 0xFFFFFFFFu}, {1, 610, 0xFF000000u}, {15, 639, 0xFFFFFFFFu},
        {9, 639, 0xFF000000u}, {0, 0, 0xFF000000u},
    };
    for (const auto& p : probes)
        EXPECT_EQ(BackBufferPixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
}

TEST_F(PostDraw, WorkingTargetsAreTheScreenCappedAndPowersOfTwoWhenAskedFor) {
    const struct {
        uint32_t caps;
        uint32_t w, h;
        int32_t ew, eh;
    } cases[] = {
        {0, 1280, 720, 512, 512},
        {0, 500, 300, 500, 300},
        {gfx::kTextureCapsPow2, 500, 300, 256, 256},
        {gfx::kTextureCapsPow2 | gfx::kTextureCapsNonPow2Conditional, 500, 300, 256, 256},
        {gfx::kTextureCapsPow2, 1280, 720, 512, 512},
    };
    for (const auto& c : cases) {
        Reset();
        ResetAll();
        gfx::Caps caps = gfx::test::defaultCaps();
        caps.textureCaps =
            (caps.textureCaps & ~(gfx::kTextureCapsPow2 | gfx::kTextureCapsNonPow2Conditional)) |
            c.caps;
        gfx::test::setCaps(&caps);
        MakeDevice(64, 32);
        QoRndrWorkingTargetsResize(c.w, c.h);
        const QoRndrWorkingTargetRecord& r = QoRndrWorkingTargets;
        EXPECT_EQ(r.width, c.ew) << c.w << "x" << c.h << " caps " << c.caps;
        EXPECT_EQ(r.height, c.eh) << c.w << "x" << c.h << " caps " << c.caps;
        for (QoTexture* t : r.targets) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->width, c.ew);
            EXPECT_EQ(t->height, c.eh);
            EXPECT_NE(t->d3dTexture, nullptr);
        }
    }
    // A second resize re-makes the same records; freeing the first clears it.
    QoTexture* first = QoRndrWorkingTargets.targets[0];
    QoRndrWorkingTargetsResize(100, 50);
    EXPECT_EQ(QoRndrWorkingTargets.targets[0], first);
    EXPECT_EQ(first->width, 64);  // a power of two below 100
    const int32_t place = QoRndrTargetPoolIndex(first);
    QoRndrWorkingTargetFreeFirst();
    EXPECT_EQ(QoRndrWorkingTargets.targets[0], nullptr);
    EXPECT_EQ(QoRndrTargetPoolRecord(place), nullptr);
}

TEST_F(PostDraw, TheFirstWorkingTargetIsTheGlowTargetWithItsFalloffKernel) {
    // Before the working size is known only the kernel is filled.
    EXPECT_EQ(QoRndrCreateGlowTarget(), nullptr);
    ASSERT_EQ(QoRndrGlowKernel.Count(), kQoRndrGlowKernelTaps);
    const float w0 = 0.2375f, w1 = 0.1584f;
    EXPECT_NEAR(QoRndrGlowKernel[4], w0, 1e-4f);
    EXPECT_NEAR(QoRndrGlowKernel[3], w1, 1e-4f);
    EXPECT_NEAR(QoRndrGlowKernel[5], w1, 1e-4f);
    float sum = 0;
    for (uint32_t i = 0; i < kQoRndrGlowKernelTaps; ++i) {
        sum += QoRndrGlowKernel[i];
        EXPECT_EQ(QoRndrGlowKernel[i], QoRndrGlowKernel[8 - i]);
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR(QoRndrGlowKernel[0], QoRndrGlowKernel[4] / (1.5f * 1.5f * 1.5f * 1.5f), 1e-6f);

    // The working targets' start-up makes it: one level, the glow usage, 102.
    MakeDevice(64, 32);
    QoRndrWorkingTargetsResize(300, 200);
    QoTexture* t = QoRndrWorkingTargets.targets[0];
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->usage, 0x201u);
    EXPECT_EQ(t->format, 102);
    EXPECT_EQ(t->levelCount, 1);
    EXPECT_EQ(t->width, QoRndrWorkingTargets.width);
    EXPECT_EQ(QoRndrWorkingTargets.targets[1]->usage, uint32_t(kQoTexUsageRenderTarget));
    // Made again, the same record at the size.
    EXPECT_EQ(QoRndrCreateGlowTarget(), t);
    EXPECT_EQ(QoRndrGlowKernel.Count(), kQoRndrGlowKernelTaps);
}

TEST_F(PostDraw, TheCopyOfTheFullScreenMeshFollowsTheTargetSize) {
    const struct {
        uint32_t w, h;
        int32_t copy;
    } cases[] = {
        {256, 256, 4},   {1280, 720, 0}, {1, 1, 12}, {2048, 2048, 1},
        {4096, 4096, 1}, {300, 300, 4},  {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoRndrFullScreenCopy(c.w, c.h), c.copy) << c.w << "x" << c.h;
}

// Drawn with a copying pair, texel i of a target-sized texture lands on pixel
// i, for a target that is not square (copy 0) and one that is.
TEST_F(PostDraw, TexelILandsOnPixelI) {
    for (const auto& size : {std::pair<uint32_t, uint32_t>{16, 8}, {8, 8}}) {
        Reset();
        ResetAll();
        const uint32_t w = size.first, h = size.second;
        MakeDevice(w, h);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, w, h));
        gfx::Texture* texture = nullptr;
        ASSERT_EQ(
            Dev()->createTexture(w, h, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
            plat::kOk);
        gfx::LockedRect r{};
        ASSERT_EQ(texture->lockRect(0, &r, nullptr, 0), plat::kOk);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t texel = 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | 0x55;
                std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, &texel, 4);
            }
        texture->unlockRect(0);
        const QoShaderPair* copy = QoShaderPairFromCode(
            qo_builtin::dynLightVertex, sizeof qo_builtin::dynLightVertex,
            qo_builtin::dynLightModulatePixel, sizeof qo_builtin::dynLightModulatePixel);
        ASSERT_NE(copy, nullptr);
        QoShaderBind(copy);
        QoD3DSetTexture(0, texture);
        QoD3DSetSamplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
        QoD3DSetSamplerState(0, gfx::ss::kMinFilter, gfx::kFilterLinear);
        QoD3DSetRenderState(gfx::rs::kZEnable, 0);
        QoD3DSetRenderState(gfx::rs::kCullMode, gfx::kCullNone);
        QoRndrSetTargetState(kQoTargetBackBuffer);
        Dev()->beginScene();
        QoRndrDrawFullScreen();
        Dev()->endScene();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(BackBufferPixel(int(x), int(y)),
                          0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | 0x55)
                    << w << "x" << h << " at " << x << "," << y;
        QoD3DSetTexture(0, nullptr);
        texture->release();
    }
}

// The unit meshes are made with the full-screen meshes: each draws its
// indexed triangles once, and nothing with the skip byte set.
TEST_F(PostDraw, UnitMeshDrawsHonourTheSkipByte) {
    MakeDevice(16, 16);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 16, 16));
    Dev()->resetStats();
    QoRndrDrawUnitBox(1);
    QoRndrDrawUnitCone(1);
    QoRndrDrawTableMesh(1);
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive) + Calls(gfx::Op::DrawIndexedPrimitive), 0u);
    QoRndrDrawUnitBox(0);
    QoRndrDrawUnitCone(0);
    QoRndrDrawTableMesh(0);
    EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), 3u);
    QoRndrDrawFullScreen2();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
}

// The table mesh is the unit sphere, the box spans -1 to 1 on each axis with
// its faces wound outwards alike, the cone has 36 segments and depth 1.
TEST_F(PostDraw, TheUnitMeshesHoldTheirShapes) {
    MakeDevice(16, 16);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 16, 16));
    const QoRndrUnitMeshRecord& u = QoRndrUnitMeshes;
    const struct {
        const QoRenderMesh* mesh;
        int32_t vertices, indices;
    } cases[] = {
        {u.table, kQoPrimSphereVertices, kQoPrimSphereIndices},
        {u.box, 8, kQoPrimBoxIndexCount},
        {u.cone, kQoPrimConeSides + 2, kQoPrimConeSides * 6},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.mesh, nullptr);
        EXPECT_EQ(c.mesh->vertexCount, c.vertices);
        EXPECT_EQ(c.mesh->indexCount, c.indices);
        ASSERT_NE(c.mesh->layout->decls[0], nullptr);
    }
    // The box's corners, read back with its indices: every corner at +-1 and
    // each face's normal pointing away from the centre.
    QoVtxBuffer* vb = u.box->streams[0].buffer;
    std::vector<float> corners(8 * 3);
    const void* p = QoRndrBufferLock(vb);
    ASSERT_NE(p, nullptr);
    std::memcpy(corners.data(), p, corners.size() * sizeof(float));
    QoRndrBufferUnlock(vb);
    for (float v : corners)
        EXPECT_EQ(std::fabs(v), 1.0f);
    for (int32_t t = 0; t < kQoPrimBoxIndexCount / 3; ++t) {
        const float* a = &corners[size_t(kQoPrimBoxIndexList[t * 3]) * 3];
        const float* b = &corners[size_t(kQoPrimBoxIndexList[t * 3 + 1]) * 3];
        const float* c = &corners[size_t(kQoPrimBoxIndexList[t * 3 + 2]) * 3];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const float centre[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3,
                                 (a[2] + b[2] + c[2]) / 3};
        EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0f) << "triangle " << t;
    }
}

// Swapping twice gives the scene targets back as they were.
TEST_F(PostDraw, SwappingSceneTargetsExchangesTheFirstAndThirdWithTheirSurfaces) {
    MakeSceneDevice(32, 16);
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoTexture* t0 = d.sceneTargets[0];
    QoTexture* t1 = d.sceneTargets[1];
    QoTexture* t2 = d.sceneTargets[2];
    gfx::Surface* s0 = d.sceneSurfaces[0];
    gfx::Surface* s2 = d.sceneSurfaces[2];
    ASSERT_NE(t0, nullptr);
    ASSERT_NE(t2, nullptr);
    ASSERT_NE(t0, t2);
    QoRndrSwapSceneTargets();
    EXPECT_EQ(d.sceneTargets[0], t2);
    EXPECT_EQ(d.sceneTargets[2], t0);
    EXPECT_EQ(d.sceneSurfaces[0], s2);
    EXPECT_EQ(d.sceneSurfaces[2], s0);
    EXPECT_EQ(d.sceneTargets[1], t1);
    // The next scene-target state binds the exchanged colour target.
    QoRndrSetTargetState(kQoTargetSceneColour);
    EXPECT_EQ(d.boundColour[0], s2);
    QoRndrSwapSceneTargets();
    EXPECT_EQ(d.sceneTargets[0], t0);
    EXPECT_EQ(d.sceneSurfaces[0], s0);
}

// Without a view mesh the full-screen mesh draws; with one the view's mesh
// draws instead, at the copy the target's size picks.
TEST_F(PostDraw, TheViewsFullScreenDrawUsesTheViewsMeshWhenThereIsOne) {
    const struct {
        uint32_t w, h;
        int32_t copy;
    } cases[] = {{256, 256, 4}, {64, 32, 0}};
    for (const auto& c : cases) {
        Reset();
        ResetAll();
        MakeDevice(c.w, c.h);
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, c.w, c.h));
        QoRndrSetTargetState(kQoTargetBackBuffer);
        const int32_t copy = c.copy;
        QoRenderMesh* full = QoRndrUnitMeshes.fullScreen;
        QoRenderMesh* view = QoMeshCreateCopy(&g_qoDefaultAllocator, full);
        ASSERT_NE(view, nullptr);
        view->streams[0].baseOffset = 7;
        Dev()->resetStats();
        QoRndrDrawFullScreenForView();
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
        EXPECT_EQ(full->streams[0].baseOffset, uint32_t(copy) * 3u * 28u);
        EXPECT_EQ(view->streams[0].baseOffset, 7u);  // not drawn

        full->streams[0].baseOffset = 5;
        QoRndrViewPassMesh = view;
        QoRndrDrawFullScreenForView();
        EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 2u);
        EXPECT_EQ(view->streams[0].baseOffset, uint32_t(copy) * 3u * 28u);
        EXPECT_EQ(view->vertexCount, 3);
        EXPECT_EQ(full->streams[0].baseOffset, 5u);  // not drawn
        QoRndrViewPassMesh = nullptr;
        QoMeshDestroy(view);
    }
}

// The backdrop: constant 57 takes the fog colour in force with alpha 1 or
// the kept element 15; a suppressed draw does nothing at all.
TEST_F(PostDraw, TheBackdropTakesTheFogColourAndItsAlpha) {
    MakeDevice(16, 16);
    QoShaderConstBuildRegistry(6);
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 16, 16));
    static int s_refreshes = 0;
    s_refreshes = 0;
    QoRndrBackdropRefresh = [] { ++s_refreshes; };
    QoRndrDrawStateRecord& ds = QoRndrDrawState;
    const QoRndrDrawStateRecord saved = ds;
    ds.lighting = QoFogRecord{};
    ds.lighting.colour = 0xFF0000FFu;
    ds.lightingCurrent = &ds.lighting;
    float fog[4];
    QoShaderColourToFloats(ds.lighting.colour, fog);
    QoRndrBackdropAlpha = 0.25f;
    const struct {
        uint8_t suppressed, kept;
        float alpha;
        uint64_t draws;
    } cases[] = {{0, 0, 1.0f, 1}, {0, 1, 0.25f, 1}, {1, 1, -1.0f, 0}};
    for (const auto& c : cases) {
        ds.suppressed = c.suppressed;
        QoRndrTintAlpha = -1.0f;
        s_refreshes = 0;
        Dev()->resetStats();
        QoRndrDrawBackdrop(QoRndrUnitMeshes.box, c.kept);
        EXPECT_EQ(Calls(gfx::Op::DrawIndexedPrimitive), c.draws);
        EXPECT_EQ(s_refreshes, int(c.draws));
        EXPECT_EQ(QoRndrTintAlpha, c.alpha);
        if (c.draws) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(QoRndrTintColour[i], fog[i]);
        }
    }
    ds = saved;
}

// The shared device object is released (the device no longer holds it) and
// forgotten; releasing again does nothing.
TEST_F(PostDraw, ReleasingTheSharedDeviceObjectLetsGoOfIt) {
    MakeDevice(16, 16);
    const int32_t before = devlayer_test::ChildrenHeldBy(Dev(), gfx::kRtypeQuery);
    gfx::Query* query = nullptr;
    ASSERT_EQ(Dev()->createQuery(gfx::kQueryTypeOcclusion, &query), plat::kOk);
    QoRndrSharedDeviceObject = query;
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(Dev(), gfx::kRtypeQuery), before + 1);
    QoRndrSharedDeviceObjectRelease();
    EXPECT_EQ(QoRndrSharedDeviceObject, nullptr);
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(Dev(), gfx::kRtypeQuery), before);
    QoRndrSharedDeviceObjectRelease();
}

// What the post-processing made on the device goes back before the device
// does: the meshes' vertex and index buffers, the full-screen declaration
// and the working targets (the declaration table's entries are the table's,
// given back with the device).
TEST_F(PostDraw, TheDeviceObjectsMadeHereAreGivenBack) {
    MakeDevice(64, 32);
    gfx::Device* dev = Dev();
    const gfx::ResourceType types[] = {gfx::kRtypeVertexBuffer, gfx::kRtypeIndexBuffer,
                                       gfx::kRtypeVertexDeclaration, gfx::kRtypeTexture};
    int32_t before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = devlayer_test::ChildrenHeldBy(dev, types[i]);
    const int32_t table = QoRndrVertexDeclCount();
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 32));
    before[2] += QoRndrVertexDeclCount() - table;
    QoRndrWorkingTargetsResize(64, 32);
    ASSERT_NE(QoRndrWorkingTargets.targets[1], nullptr);
    // The five meshes' buffers and the two rings of the view clip polygon.
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(dev, gfx::kRtypeVertexBuffer),
              before[0] + 5 + 2 * kQoRndrPolygonRing);
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(dev, gfx::kRtypeIndexBuffer), before[1] + 3);
    QoRndrPostDeviceObjectsRelease();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(devlayer_test::ChildrenHeldBy(dev, types[i]), before[i]) << types[i];
    const QoRndrUnitMeshRecord& u = QoRndrUnitMeshes;
    for (const QoRenderMesh* m : {u.fullScreen, u.fullScreen2, u.table, u.box, u.cone})
        EXPECT_EQ(m, nullptr);
    for (int32_t i = 0; i < kQoRndrPolygonRing; ++i)
        EXPECT_TRUE(!u.polygon[i] && !u.centre[i]) << i;
    EXPECT_EQ(QoRndrWorkingTargets.targets[0], nullptr);
    EXPECT_EQ(QoRndrWorkingTargets.targets[1], nullptr);
    // Made again afterwards (a later start-up).
    ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, 64, 32));
    Dev()->resetStats();
    QoRndrDrawFullScreen();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 1u);
}

TEST_F(PostDraw, MatrixUploadsTakeElementsFourteenAndFifteenAsZeroAndOne) {
    MakeDevice(16, 16);
    QoShaderConstBuildRegistry(6);
    QoMtx m[2];
    for (int i = 0; i < 16; ++i) {
        (&m[0].m[0][0])[i] = float(i + 1);
        (&m[1].m[0][0])[i] = float(100 + i);
    }
    for (int32_t state : {kQoTargetSceneColour, kQoTargetBackBuffer}) {
        QoRndrPassKind = state;
        Dev()->setVertexShaderConstantF(uint32_t(QoShaderConstGet(138)->vertexRegister),
                                        std::vector<float>(16, -1.0f).data(), 4);
        QoRndrUploadMatrix(m);
        // Sent transposed: register r holds column r.
        const std::vector<float> world = VertexConstant(18, 4);
        EXPECT_EQ(world[2 * 4 + 3], 0.0f);  // element 14
        EXPECT_EQ(world[3 * 4 + 3], 1.0f);  // element 15
        EXPECT_EQ(world[1 * 4 + 0], 2.0f);  // element 1 stays
        EXPECT_EQ(m[0].m[3][3], 16.0f);     // the caller's matrix is left alone
        EXPECT_EQ(QoRndrBackdropAlpha, 16.0f);
        const std::vector<float> prev = VertexConstant(138, 4);
        EXPECT_EQ(prev[0], state == kQoTargetBackBuffer ? 100.0f : -1.0f) << state;
    }
}

// The sky's fade: f = 0.8 m^3 + 0.2 with m = 3 min(row dots) - 2 in [0, 1].
TEST_F(PostDraw, TheSkyFadeFollowsTheRowsOfTheTwoMatrices) {
    MakeDevice(16, 16);
    QoShaderConstBuildRegistry(6);
    QoRndrSkyParams[0] = 2.0f;
    QoRndrSkyParams[1] = 4.0f;
    static int s_after = 0;
    s_after = 0;
    QoRndrSkyAfterMatrix = [] { ++s_after; };
    const float c = 0.9f;  // a dot product of 0.9: m = 0.7
    const float s = std::sqrt(1.0f - c * c);
    const struct {
        QoMtx second;
        float f;
    } cases[] = {
        {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 1.0f},
        {{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 0.2f},
        {{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
         0.8f * 0.7f * 0.7f * 0.7f + 0.2f},
    };
    for (const auto& t : cases) {
        QoMtx m[2] = {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, t.second};
        QoRndrUploadSkyMatrix(m);
        const std::vector<float> fade = VertexConstant(139, 1);
        EXPECT_NEAR(fade[0], 2.0f * t.f, 1e-5f);
        EXPECT_NEAR(fade[1], 4.0f * t.f, 1e-5f);
        EXPECT_EQ(fade[2], 0.0f);
        EXPECT_EQ(fade[3], 0.0f);
    }
    EXPECT_EQ(s_after, 3);
}

// Constant 78: (count + 3) / 4 registers, at most 32, padded with zeros;
// constant 77: at most 8 entries.
TEST_F(PostDraw, ConstantArraysAreSizedAndCapped) {
    MakeDevice(16, 16);
    QoShaderConstBuildRegistry(6);
    std::vector<float> floats(200);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = float(i + 1);
    const int32_t reg78 = QoShaderConstGet(78)->vertexRegister;
    const int32_t reg77 = QoShaderConstGet(77)->vertexRegister;
    ASSERT_GE(reg78, 0);
    ASSERT_GE(reg77, 0);
    const std::vector<float> mark(4 * 40, -1.0f);
    Dev()->setVertexShaderConstantF(uint32_t(reg78), mark.data(), 33);
    QoRndrUploadFloatArray(5, floats.data());
    std::vector<float> got = VertexConstant(78, 3);
    EXPECT_EQ(got[4], 5.0f);
    EXPECT_EQ(got[5], 0.0f);   // padded
    EXPECT_EQ(got[8], -1.0f);  // two registers only
    QoRndrUploadFloatArray(200, floats.data());
    got = VertexConstant(78, 33);
    EXPECT_EQ(got[31 * 4 + 3], 128.0f);
    EXPECT_EQ(got[32 * 4], -1.0f);  // at most 32 registers

    Dev()->setVertexShaderConstantF(uint32_t(reg77), mark.data(), 9);
    QoRndrUploadEntryArray(10, floats.data());
    got = VertexConstant(77, 9);
    EXPECT_EQ(got[7 * 4], 29.0f);
    EXPECT_EQ(got[8 * 4], -1.0f);  // at most 8 entries
}

TEST_F(PostDraw, TheDoubleBufferComesFromTheCursorAlignedAndZeroed) {
    alignas(32) static uint8_t block[1024];
    std::memset(block, 0xAB, sizeof block);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block) + 4;
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + sizeof block;
    ASSERT_TRUE(QoRndrDoubleBufferCreate(100, &cursor, end));
    const QoRndrDoubleBufferRecord& r = QoRndrDoubleBuffer;
    EXPECT_EQ(r.buffers[0], block + 32);
    EXPECT_EQ(r.buffers[1], block + 32 + 128);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(block) + 32 + 128 + 100);
    EXPECT_EQ(r.current, r.buffers[0]);
    EXPECT_EQ(r.fill, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(r.buffers[1][i], 0);
    // Too big for the rest: refused, the cursor where it was.
    const uintptr_t before = cursor;
    EXPECT_FALSE(QoRndrDoubleBufferCreate(400, &cursor, end));
    EXPECT_EQ(cursor, before);
    // From the engine heap without a cursor.
    ASSERT_TRUE(QoRndrDoubleBufferCreate(64, nullptr, 0));
    EXPECT_NE(QoRndrDoubleBuffer.buffers[1], nullptr);
}

// Making the double buffer again gives the heap blocks of the last one back
// first; blocks from the start-up cursor are only forgotten.
TEST_F(PostDraw, MakingTheDoubleBufferAgainFreesTheHeapBlocksFirst) {
    const QoAllocator saved = g_qoDefaultAllocator;
    g_qoDefaultAllocator = counting_record::kRecord;
    counting_record::Reset();
    ASSERT_TRUE(QoRndrDoubleBufferCreate(64, nullptr, 0));
    EXPECT_EQ(counting_record::allocs, 2);
    ASSERT_TRUE(QoRndrDoubleBufferCreate(64, nullptr, 0));
    EXPECT_EQ(counting_record::allocs, 4);
    EXPECT_EQ(counting_record::frees, 2);
    alignas(32) static uint8_t block[512];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block);
    ASSERT_TRUE(QoRndrDoubleBufferCreate(64, &cursor, cursor + sizeof block));
    EXPECT_EQ(counting_record::frees, 4);
    // The last heap blocks go back with the records.
    ASSERT_TRUE(QoRndrDoubleBufferCreate(64, nullptr, 0));
    Reset();
    EXPECT_EQ(counting_record::frees, counting_record::allocs);
    g_qoDefaultAllocator = saved;
}

TEST_F(PostDraw, ReleasingATemporaryTargetAnswersItsSlot) {
    MakeDevice(16, 16);
    QoRenderTarget* t = QoRndrTargetAcquire();
    ASSERT_NE(t, nullptr);
    const int32_t slot = t->slot;
    EXPECT_EQ(QoRndrTargetRelease(t), slot);
    EXPECT_EQ(QoRndrTargetRelease(t), -1);
    EXPECT_EQ(QoRndrTargetRelease(nullptr), -1);
}

}  // namespace
