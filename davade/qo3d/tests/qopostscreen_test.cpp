// The effect filters over the finished frame (ambient occlusion, edge
// anti-aliasing, the lens and the speed blur), drawn by the software device
// into a 64 x 64 back buffer from pictures with known values and read back.
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofiltermesh.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/qomath/qorand.h"

#include <cmath>
#include <cstring>

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;

constexpr int32_t kPostScreenSide = 64;

class PostScreen : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
    }
    void TearDown() override {
        // The pictures the tests put in place of scene targets are not the
        // device manager's to free.
        for (int32_t i = 0; i < kQoSceneTargets; ++i)
            if (borrowed[i])
                QoDeviceRecord.sceneTargets[i] = nullptr;
        if (QoDeviceRecord.device)
            QoPostFilterReleaseAll();
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoPostBlurResetForTests();
        QoPostDrawResetForTests();
        QoTexPoolResetForTests();
        QoShaderPairResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        QoPostFxResetForTests();
        QoPostControlResetForTests();
        QoPostFilterResetForTests();
        QoPostFrameResetForTests();
    }
    // A 64 x 64 device at the shader level with its full-screen meshes and
    // working targets, a scene open, drawing into the back buffer.
    void Make(int32_t level = 6) {
        MakeDevice(kPostScreenSide, kPostScreenSide, level);
        QoShaderConstBuildRegistry(level);  // as the shader manager's start leaves it
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, kPostScreenSide, kPostScreenSide));
        QoRndrWorkingTargetsResize(kPostScreenSide, kPostScreenSide);
        Dev()->beginScene();
        QoRndrSetViewportFractions(0.0f, 0.0f, 1.0f, 1.0f);
        QoRndrSetTargetState(kQoTargetBackBuffer);
    }
    // A 64 x 64 device with its own four scene targets (the frame colour
    // and the other colour target among them), a scene open.
    void MakeWithSceneTargets() {
        MakeDevice(kPostScreenSide, kPostScreenSide, 6);
        QoShaderConstBuildRegistry(6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        const int32_t kinds[kQoSceneTargets] = {0, 1, 3, 4};
        std::memcpy(d.targetKinds, kinds, sizeof kinds);
        d.requestedTargetCount = kQoSceneTargets;
        d.CreateTargets();
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, kPostScreenSide, kPostScreenSide));
        Dev()->beginScene();
    }
    // A picture standing for scene target `index` (0 the frame colour, 3 the
    // scene depth).
    void Scene(int32_t index, TexelFn texel) {
        QoTexture* t = MakeSource(kPostScreenSide, kPostScreenSide, 1, texel);
        ASSERT_NE(t, nullptr);
        QoDeviceRecord.sceneTargets[index] = t;
        borrowed[index] = true;
    }
    bool borrowed[kQoSceneTargets] = {};
};

// ---------------------------------------------------------------------------
// Edge anti-aliasing

uint32_t PostScreenFlat(int32_t, int32_t, int32_t) { return 0xFF4080C0u; }
uint32_t PostScreenDot(int32_t, int32_t x, int32_t y) {
    return x == 32 && y == 32 ? 0xFFFFFFFFu : 0x00000000u;
}
uint32_t PostScreenWhiteEdge(int32_t, int32_t x, int32_t) {
    return x < 32 ? 0xFFFFFFFFu : 0xFF000000u;
}
uint32_t PostScreenRedEdge(int32_t, int32_t x, int32_t) {
    return x < 32 ? 0xFFFF0000u : 0xFF000000u;
}
uint32_t PostScreenRamp(int32_t, int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(4 * x + 2) << 16 | uint32_t(4 * y + 2) << 8;
}

// Each pixel against the tent-filtered 3 x 3 around it: only a strong
// difference in all three channels blends, alpha with the colour.
TEST_F(PostScreen, EdgeAntiAliasingSmoothsOnlyStrongEdges) {
    struct Case {
        const char* name;
        TexelFn picture;
        int32_t x, y;
        uint32_t expected;
    } const cases[] = {
        {"flat", PostScreenFlat, 20, 40, 0xFF4080C0u},
        {"dot: 0.25 grey, alpha too", PostScreenDot, 32, 32, 0x40404040u},
        {"dot's neighbour", PostScreenDot, 33, 32, 0x20202020u},
        {"white edge", PostScreenWhiteEdge, 31, 10, 0xFFBFBFBFu},
        {"black side of it", PostScreenWhiteEdge, 32, 10, 0xFF404040u},
        {"red edge kept", PostScreenRedEdge, 31, 10, 0xFFFF0000u},
        {"ramp kept", PostScreenRamp, 20, 45, PostScreenRamp(0, 20, 45)},
    };
    Make();
    QoEdgeAAFilter f;
    f.CreateShaders();
    ASSERT_NE(f.shader, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene(0, c.picture);
        QoRenderTrace.count = 0;
        f.Render();
        EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopPassPush);
        EXPECT_EQ(QoRenderTrace.entries[0].arg, kQoEdgeAAPhase);
        const uint32_t got = BackBufferPixel(c.x, c.y);
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.expected >> shift & 0xFF), 1)
                << std::hex << got;
    }
    EXPECT_EQ(QoRndrPassDepth(), 0) << "the phase is popped";

    // Without its pair the pass draws nothing.
    QoEdgeAAFilter none;
    Dev()->resetStats();
    none.Render();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
}

// ---------------------------------------------------------------------------
// Ambient occlusion

constexpr float kPostScreenNear = 0.5f;
constexpr float kPostScreenFar = 100.0f;

// The depth of linear depth z packed in three 8-bit channels, for the
// projection of the tests (90 degrees, square, near 0.5, far 100).
uint32_t PostScreenPackedDepth(float z) {
    const float m22 = kPostScreenFar / (kPostScreenFar - kPostScreenNear);
    const double d = double(m22) * (1.0 - double(kPostScreenNear) / double(z));
    const uint32_t v = uint32_t(std::lround(d * 16777216.0));
    return 0xFF000000u | (v >> 16 & 0xFF) << 16 | (v >> 8 & 0xFF) << 8 | (v & 0xFF);
}
uint32_t PostScreenStep(int32_t, int32_t x, int32_t) {
    return PostScreenPackedDepth(x < 32 ? 2.0f : 1.9f);
}
uint32_t PostScreenWall(int32_t, int32_t, int32_t) { return PostScreenPackedDepth(2.0f); }
uint32_t PostScreenWhite(int32_t, int32_t, int32_t) { return 0xFFFFFFFFu; }

// The step's far side next to the near side: three of the eight samples
// (the +x axis and the two +x diagonals, 3.2 and 2.3 pixels away) find the
// near surface 0.1 in front, each giving 1 - (0.01 + R^2) / 0.09 = 4/9 at
// R = 0.2: ao = 3 x 4/9 / 8 = 1/6 of the white frame darkened.
TEST_F(PostScreen, AmbientOcclusionDarkensOnlyWhereGeometryIsInFront) {
    struct Case {
        const char* name;
        TexelFn depth;
        float radius, strength, farStart, nearLimit;
        int32_t expected;  // the red channel at (30, 32)
    } const cases[] = {
        {"crease", PostScreenStep, 0.2f, 1.0f, 50.0f, 0.1f, 212},
        {"strength 0", PostScreenStep, 0.2f, 0.0f, 50.0f, 0.1f, 255},
        {"radius above 0.3", PostScreenStep, 0.31f, 1.0f, 50.0f, 0.1f, 255},
        {"flat wall", PostScreenWall, 0.2f, 1.0f, 50.0f, 0.1f, 255},
        {"beyond the far limit", PostScreenStep, 0.2f, 1.0f, 0.5f, 0.1f, 255},
        {"nearer than the near limit", PostScreenStep, 0.2f, 1.0f, 50.0f, 2.5f, 255},
    };
    Make();
    QoMtx view, proj;
    QoMtxSetIdentity(&view);
    QoMtxSetPerspectiveFov(&proj, 90.0f, 1.0f, kPostScreenNear, kPostScreenFar);
    QoRndrSetViewProj(&view, &proj);
    g_pcSettings.UseHires = 1;
    QoSSAOFilter f;
    f.CreateShaders();
    ASSERT_NE(f.occlusion, nullptr) << "the packed-depth pair";
    Scene(0, PostScreenWhite);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene(3, c.depth);
        // Words: radius, -, strength, -, far fade start and length, near
        // limit and near fade length.
        QoPostSSAOBlock block{
            {c.radius, 0, c.strength, 0, c.farStart, 1.0f, c.nearLimit, 0.5f}, 1, {}};
        QoPostSSAOBlockInUse = &block;
        QoRndrSetTargetState(kQoTargetBackBuffer);
        QoRndrClear(kQoClearColour, 0xFF000000u, 1.0f, nullptr, 0);
        f.Render();
        // Into the back buffer the frame is copied first: never black.
        EXPECT_NEAR(Red(BackBufferPixel(30, 32)), float(c.expected), 2.0f);
        EXPECT_EQ(BackBufferPixel(10, 10), 0xFFFFFFFFu) << "away from the crease";
    }
    // Without a block the pass draws nothing.
    QoPostSSAOBlockInUse = nullptr;
    Dev()->resetStats();
    f.Render();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
}

TEST(PostScreenConstants, TheOcclusionConstantsComeFromTheBlockAndTheProjection) {
    const float words[8] = {0.25f, 7.0f, 2.0f, 9.0f, 10.0f, 4.0f, 1.0f, 0.5f};
    float c[20];
    QoSSAOConstants(words, 90.0f, 0.75f, 320.0f, 240.0f, c);
    const float expected[20] = {0.25f, 7.0f,   2.0f,   4.0f,          10.0f,
                                14.0f, 0.25f,  0.0f,   1.0f,          1.0f,
                                2.0f,  0.0f,   0.75f,  1.0f,          1.0f / 0.75f,
                                1.0f,  320.0f, 240.0f, 1.0f / 320.0f, 1.0f / 240.0f};
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_NEAR(c[i], expected[i], 1e-5f) << i;
}

// ---------------------------------------------------------------------------
// Lens

// Where the lens program sends a point p of the screen (-1 .. 1): p scaled
// by its distance's factor and the normalising scales of c0.
void PostScreenLensMap(float k, float px, float py, float* sx, float* sy) {
    float c0[4];
    QoLensParams(k, c0);
    float x = px, y = py;
    QoLensUndistort(&x, &y, k);
    *sx = x * c0[0];
    *sy = y * c0[1];
}

// At k = 0.5 the corners show the picture's corners and the middles of the
// edges the point 0.885 of the way out; k = -0.5 is the mirror case; no
// grid vertex looks outside the picture.
TEST(PostScreenLens, TheNormalisingPointsAndTheGrid) {
    float x = 0, y = 0;
    PostScreenLensMap(0.5f, 1.0f, 1.0f, &x, &y);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(y, 1.0f, 1e-5f);
    PostScreenLensMap(0.5f, 1.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 0.885f, 0.002f);
    PostScreenLensMap(-0.5f, -1.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, -1.0f, 1e-5f);
    PostScreenLensMap(-0.5f, 1.0f, -1.0f, &x, &y);
    EXPECT_NEAR(x, 0.885f, 0.002f);
    EXPECT_NEAR(y, -0.885f, 0.002f);
    float pos[4], neg[4];
    QoLensParams(0.5f, pos);
    QoLensParams(-0.5f, neg);
    EXPECT_NE(pos[0], neg[0]) << "different normalising points";
    EXPECT_EQ(pos[2], 0.5f);
    EXPECT_EQ(neg[2], 0.5f) << "|k|";
    for (float k : {0.5f, -0.5f, 2.0f, -2.0f, 0.01f})
        for (int32_t j = 0; j <= kQoFilterTiles; ++j)
            for (int32_t i = 0; i <= kQoFilterTiles; ++i) {
                const float px = 2.0f * float(i) / kQoFilterTiles - 1.0f;
                const float py = 2.0f * float(j) / kQoFilterTiles - 1.0f;
                PostScreenLensMap(k, px, py, &x, &y);
                EXPECT_LE(std::fabs(x), 1.0f + 1e-5f) << k << " " << i << "," << j;
                EXPECT_LE(std::fabs(y), 1.0f + 1e-5f) << k << " " << i << "," << j;
            }
}

// The ramp picture (red 256 u, green 256 v) drawn through the grid: each
// pixel shows the ramp where the lens sends its centre; the centre vertex
// the picture's centre.
TEST_F(PostScreen, TheLensResamplesThePictureThroughTheGrid) {
    Make();
    QoLensFilter f;
    f.CreateShaders();
    ASSERT_NE(f.positive, nullptr);
    ASSERT_NE(f.negative, nullptr);
    Scene(0, PostScreenRamp);
    QoTexture* picture = QoDeviceRecord.sceneTargets[0];
    for (float k : {0.5f, -0.5f}) {
        SCOPED_TRACE(k);
        f.strength = k;
        QoRndrSetTargetState(kQoTargetBackBuffer);
        f.Render();
        EXPECT_EQ(QoDeviceRecord.sceneTargets[0], picture) << "into the back buffer: no swap";
        for (int32_t py : {0, 17, 31, 32, 50, 63})
            for (int32_t px : {0, 9, 31, 32, 44, 63}) {
                float sx = 0, sy = 0;
                PostScreenLensMap(k, (float(px) + 0.5f) / 32.0f - 1.0f,
                                  (float(py) + 0.5f) / 32.0f - 1.0f, &sx, &sy);
                const float u = 0.5f * (sx + 1.0f), v = 0.5f * (sy + 1.0f);
                auto ramp = [](float t) {
                    const float value = 256.0f * t;
                    return value < 2.0f ? 2.0f : value > 254.0f ? 254.0f : value;
                };
                const uint32_t got = BackBufferPixel(px, py);
                EXPECT_NEAR(Red(got), ramp(u), 2.5f) << px << "," << py;
                EXPECT_NEAR(Green(got), ramp(v), 2.5f) << px << "," << py;
            }
    }
}

// A strength of magnitude up to 0.005 copies the frame with point sampling;
// off the back buffer the lens draws into the alternate colour target,
// which becomes the frame colour. A lens without its pairs copies as well.
TEST_F(PostScreen, ASmallLensStrengthCopiesIntoTheOtherColourTarget) {
    MakeWithSceneTargets();
    QoD3DDeviceManager& d = QoDeviceRecord;
    QoTexture* frame = d.sceneTargets[0];
    QoTexture* other = d.sceneTargets[2];
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(other, nullptr);
    QoRndrSetTargetState(kQoTargetSceneColour);
    QoRndrClear(kQoClearColour, 0xFF204060u, 1.0f, nullptr, 0);
    const plat::ui::Rect dot{5, 6, 6, 7};
    QoRndrClear(kQoClearColour, 0xFFFFFFFFu, 1.0f, &dot, 1);
    QoLensFilter f;
    f.CreateShaders();
    f.strength = 0.003f;
    f.Render();
    EXPECT_EQ(d.sceneTargets[0], other);
    EXPECT_EQ(d.sceneTargets[2], frame);
    EXPECT_EQ(LevelPixel(other, 0, 5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(LevelPixel(other, 0, 6, 6), 0xFF604020u) << "point sampled: nothing spread";
    EXPECT_EQ(LevelPixel(other, 0, 40, 40), 0xFF604020u);

    // Without its pairs the lens copies too: the frame is not lost in the
    // swap.
    QoLensFilter none;
    none.strength = 0.5f;
    none.Render();
    EXPECT_EQ(d.sceneTargets[0], frame);
    EXPECT_EQ(LevelPixel(frame, 0, 5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(LevelPixel(frame, 0, 40, 40), 0xFF604020u);
}

// ---------------------------------------------------------------------------
// Speed blur

// A view matrix of a camera standing at the point.
void PostScreenCamera(float* out, float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec p{-x, -y, -z};
    QoMtxSetTrans(&m, &p);
    std::memcpy(out, &m, sizeof m);
}
uint32_t PostScreenStripes(int32_t, int32_t x, int32_t) {
    return x % 8 < 4 ? 0xFFFFFFFFu : 0xFF000000u;
}

// The generated pass blends six taps of its half-size copy. Lateral motion
// (0.02, 0, 0) takes taps 0.02 to 0.12 to the left: over the red ramp the
// mean of 256 (u - 0.02 k) is 256 (u - 0.07). Forward motion blurs the
// edges radially but never the centre; standing still or a strength of 0
// leaves the picture.
TEST_F(PostScreen, TheGeneratedSpeedBlurBlendsSixTapsOfItsHalfSizeCopy) {
    Make();
    QoSpeedBlurFilterGen g;
    g.CreateTargets(kPostScreenSide, kPostScreenSide, nullptr);
    ASSERT_NE(g.halfTarget, nullptr);
    EXPECT_EQ(g.halfTarget->width, 32);
    EXPECT_EQ(g.halfTarget->usage, 0x401u);
    QoSpeedBlurFilter concrete;
    concrete.CreateShaders();
    g.shader = concrete.shader;
    ASSERT_NE(g.shader, nullptr);
    QoPostSpeedBlurBlock block{};
    g.settings = &block;

    Scene(0, PostScreenRamp);
    block.amount = 1.0f;
    PostScreenCamera(block.first, 0, 0, 0);
    PostScreenCamera(block.second, -2, 0, 0);  // A through B: (2, 0, 0) x 0.01
    float c[8];
    QoSpeedBlurConstants(&g, 100000.0f, c);
    EXPECT_FLOAT_EQ(c[1], 100000.0f);
    EXPECT_FLOAT_EQ(c[4], 0.02f);
    g.Render();
    for (int32_t x : {40, 52, 63}) {
        const float u = (float(x) + 0.5f) / 64.0f;
        EXPECT_NEAR(Red(BackBufferPixel(x, 20)), 256.0f * (u - 0.07f), 1.5f) << x;
    }

    struct Case {
        const char* name;
        float amount, bz;
        int32_t x, y;
        bool blurred;
    } const cases[] = {
        {"standing still", 1.0f, 0.0f, 2, 32, false},
        {"strength 0", 0.0f, -1.0f, 2, 32, false},
        {"forward, at the edge", 1.0f, -1.0f, 2, 32, true},
        {"forward, at the centre", 1.0f, -1.0f, 32, 32, false},
    };
    Scene(0, PostScreenStripes);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        block.amount = k.amount;
        PostScreenCamera(block.second, 0, 0, k.bz);
        g.Render();
        const uint32_t got = BackBufferPixel(k.x, k.y);
        EXPECT_EQ(got != PostScreenStripes(0, k.x, k.y), k.blurred) << std::hex << got;
    }

    // Without a settings block nothing is drawn.
    g.settings = nullptr;
    Dev()->resetStats();
    g.Render();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);
    g.ReleaseTargets();
    EXPECT_EQ(g.halfTarget, nullptr);

    // The half-size target of a 1280 x 720 screen.
    g.CreateTargets(1280, 720, nullptr);
    ASSERT_NE(g.halfTarget, nullptr);
    EXPECT_EQ(g.halfTarget->width, 640);
    EXPECT_EQ(g.halfTarget->height, 360);
    g.ReleaseTargets();
}

// The concrete pass samples a copy of the frame in the working target and
// blends by alpha: the lateral case gives the same mean with the six taps
// of the 2.0 pair and the four of the 1.1 pair.
TEST_F(PostScreen, TheConcreteSpeedBlurBlendsOverTheFrame) {
    for (int32_t level : {6, 2}) {
        SCOPED_TRACE(level);
        Reset();
        ResetAll();
        Make(level);
        QoSpeedBlurFilter f;
        f.CreateShaders();
        EXPECT_EQ(f.constantBase, level >= 3 ? 128u : 0u);
        QoPostSpeedBlurBlock block{};
        block.amount = 1.0f;
        PostScreenCamera(block.first, 0, 0, 0);
        PostScreenCamera(block.second, -2, 0, 0);
        f.settings = &block;
        Scene(0, PostScreenRamp);
        f.Render();
        for (int32_t x : {40, 63}) {
            const float u = (float(x) + 0.5f) / 64.0f;
            EXPECT_NEAR(Red(BackBufferPixel(x, 20)), 256.0f * (u - 0.07f), 1.5f) << x;
        }
        EXPECT_EQ(Green(BackBufferPixel(40, 20)), float(4 * 20 + 2));
        QoDeviceRecord.sceneTargets[0] = nullptr;
        borrowed[0] = false;
    }
}

// ---------------------------------------------------------------------------
// Motion vectors

TEST_F(PostScreen, TheMotionTapsSpreadOverTheShutter) {
    struct Case {
        float base, length, exponent;
        float spread;
        float taps[kQoMotionTaps];
    } const cases[] = {
        {1.0f,
         1.0f,
         1.0f,
         1.0f,
         {-5 / 14.f, -3 / 14.f, -1 / 14.f, 1 / 14.f, 3 / 14.f, 5 / 14.f, 0.5f}},
        {1.0f,
         1.0f,
         2.0f,
         1.0f,
         {1 / 49.f - 0.5f, 4 / 49.f - 0.5f, 9 / 49.f - 0.5f, 16 / 49.f - 0.5f, 25 / 49.f - 0.5f,
          36 / 49.f - 0.5f, 0.5f}},
        {4.0f,
         2.0f,
         1.0f,
         0.5f,
         {-5 / 28.f, -3 / 28.f, -1 / 28.f, 1 / 28.f, 3 / 28.f, 5 / 28.f, 0.25f}},
    };
    for (const Case& c : cases) {
        float k[4 * (1 + kQoMotionTaps)];
        QoMotionTapConstants(c.base, c.length, c.exponent, k);
        EXPECT_FLOAT_EQ(k[0], c.spread);
        EXPECT_FLOAT_EQ(k[1], 0.5f);
        for (int32_t i = 0; i < kQoMotionTaps; ++i) {
            EXPECT_NEAR(k[4 * (i + 1)], c.taps[i], 1e-6f) << i;
            EXPECT_EQ(k[4 * (i + 1) + 1], k[4 * (i + 1)]);
            EXPECT_EQ(k[4 * (i + 1) + 2], 0.0f);
            EXPECT_EQ(k[4 * (i + 1) + 3], 0.0f);
        }
    }
}

uint32_t PostScreenVelocity(int32_t, int32_t, int32_t) { return 0xFFA08000u; }

// A horizontal ramp smeared along a velocity of 0.1275 in u: the seven taps'
// mean offset is the spread / 14 of it; the colour parameter is emptied.
TEST_F(PostScreen, TheMotionFilterSmearsAlongTheVelocity) {
    Make();
    QoMotionFilter f;
    f.CreateShaders();
    ASSERT_NE(f.shader, nullptr);
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_GE(f.handles[i].index, 0) << i;
    QoPostParamValue* colour =
        QoPostShaderParamRecord(&QoPostShaderParamTable, f.handles[kQoMotionColour].index);
    QoPostParamValue* velocity =
        QoPostShaderParamRecord(&QoPostShaderParamTable, f.handles[kQoMotionVelocity].index);
    QoTexture* ramp = MakeSource(kPostScreenSide, kPostScreenSide, 1, PostScreenRamp);
    QoTexture* motion = MakeSource(kPostScreenSide, kPostScreenSide, 1, PostScreenVelocity);
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(motion, nullptr);

    // Either texture missing: nothing drawn.
    velocity->object = motion;
    Dev()->resetStats();
    f.Render();
    EXPECT_EQ(Calls(gfx::Op::DrawPrimitive), 0u);

    const float values[3] = {1.0f, 2.0f, 1.0f};
    f.SetMotion(nullptr, nullptr, values);
    colour->object = ramp;
    f.Render();
    const float v = 160.0f / 255.0f - 0.5f;
    for (int32_t x : {20, 30, 40}) {
        const float u = (float(x) + 0.5f) / 64.0f;
        EXPECT_NEAR(Red(BackBufferPixel(x, 20)), 256.0f * (u + v * 2.0f / 14.0f), 1.0f) << x;
    }
    EXPECT_EQ(Green(BackBufferPixel(30, 20)), float(4 * 20 + 2));
    EXPECT_EQ(colour->object, nullptr);
    EXPECT_EQ(colour->kind, kQoPostParamTexture);
    EXPECT_EQ(colour->valid, 1);
    EXPECT_EQ(colour->inUse, 0);
    EXPECT_EQ(velocity->object, motion);
    EXPECT_EQ(velocity->inUse, 1);

    // Releasing lowers each entry's count and keeps the handles; building
    // again claims them once more.
    const int32_t held = QoPostShaderParamTable.entries[f.handles[0].index].useCount;
    f.ReleaseShaders();
    for (const QoPostParamHandle& h : f.handles) {
        EXPECT_GE(h.index, 0);
        EXPECT_EQ(QoPostShaderParamTable.entries[h.index].useCount, held - 1);
    }
    f.CreateShaders();
    f.CreateShaders();
    EXPECT_EQ(QoPostShaderParamTable.entries[f.handles[0].index].useCount, held);
}

// ---------------------------------------------------------------------------
// Post motion blur

// The finished scene is copied into the other colour target (into the back
// buffer without a swap), the scene layer drawn again in the motion-blur
// mode, and the camera stored as the view's previous one.
TEST_F(PostScreen, ThePostMotionBlurCopiesTheSceneAndStoresThePreviousCamera) {
    MakeWithSceneTargets();
    QoD3DDeviceManager& d = QoDeviceRecord;
    ASSERT_NE(d.sceneTargets[2], nullptr) << "a second colour target to copy into";
    QoMtx view, projection, viewProj;
    PostScreenCamera(&view.m[0][0], 1, 2, 3);
    projection = QoMtx{{{1.5f, 0, 0, 0}, {0, 1.5f, 0, 0}, {0, 0, 1.005f, 1}, {0, 0, -0.5f, 0}}};
    QoRndrSetViewProj(&view, &projection);
    QoMtxMulD3DX(&viewProj, &view, &projection);
    QoRenderViewIndex = 1;

    struct Case {
        const char* name;
        int32_t state;
        float scaleX;
        bool swapped;
    } const cases[] = {
        {"into the scene colour: swapped", kQoTargetSceneColour, 1.0f, true},
        {"into the back buffer: kept", kQoTargetBackBuffer, 3.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QoRndrSetTargetState(kQoTargetSceneColour);
        QoRndrClear(kQoClearColour, 0xFF204060u, 1.0f, nullptr, 0);
        QoRndrSetTargetState(c.state);
        QoRndrDrawMode = kQoPassNormal;
        QoTexture* scene = d.sceneTargets[0];
        QoPostMotionBlurFilter f;
        f.scaleX = c.scaleX;
        QoRenderTrace.count = 0;
        f.Render();
        EXPECT_EQ(QoRndrDrawMode, kQoPassNormal) << "the draw mode is given back";
        EXPECT_EQ(QoRndrMotion.blurSource, scene);
        EXPECT_FLOAT_EQ(QoRndrMotion.blurParams[0], 0.5f * c.scaleX);
        EXPECT_FLOAT_EQ(QoRndrMotion.blurParams[1], 0.5f);
        EXPECT_EQ(std::memcmp(&QoRndrMotion.prevView[1], &view, sizeof view), 0);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ((&QoRndrMotion.prevViewProj[1].m[0][0])[i], (&viewProj.m[0][0])[i]);
        EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopPassPush);
        EXPECT_EQ(QoRenderTrace.entries[0].arg, kQoPostMotionBlurPhase);
        bool layerDrawn = false;
        for (int32_t i = 0; i < QoRenderTrace.count; ++i)
            layerDrawn |= QoRenderTrace.entries[i].op == kQoRopDrawList &&
                          QoRenderTrace.entries[i].view == 1 &&
                          QoRenderTrace.entries[i].arg == kQoViewSlotScene;
        EXPECT_TRUE(layerDrawn);
        EXPECT_EQ(d.sceneTargets[0] != scene, c.swapped);
        if (c.swapped)
            EXPECT_EQ(LevelPixel(d.sceneTargets[0], 0, 40, 40), 0xFF604020u) << "the copy";
        else
            EXPECT_EQ(BackBufferPixel(40, 40), 0xFF604020u) << "the copy";
    }
    EXPECT_EQ(QoRndrPassDepth(), 0);
}

// ---------------------------------------------------------------------------
// Motion accumulation

// Each sub-frame folds into the running weighted mean; the period's first
// sub-frame starts a new one by copying.
TEST_F(PostScreen, MotionAccumulationAveragesTheSubFramesOfAPeriod) {
    struct Case {
        const char* name;
        int32_t samples;
        float bias;
        uint32_t reds[5];
        float outputs[5];  // the red of the back buffer after each sub-frame
    } const cases[] = {
        {"plain mean of four, then a copy",
         4,
         0.0f,
         {40, 80, 120, 160, 200},
         {40, 60, 80, 100, 200}},
        {"two weighted 1/3 and 2/3", 2, 1.0f, {30, 120, 90, 0, 0}, {30, 90, 90, 30, 0}},
        {"one: every sub-frame copied", 1, 0.0f, {10, 70, 130, 0, 0}, {10, 70, 130, 0, 0}},
        {"none taken as one", 0, 0.0f, {10, 70, 130, 0, 0}, {10, 70, 130, 0, 0}},
    };
    Make();
    QoMotionAccumFilter f;
    f.CreateShaders();
    ASSERT_NE(f.shader, nullptr);
    f.CreateTargets(kPostScreenSide, kPostScreenSide, nullptr);
    ASSERT_NE(f.accumulation, nullptr);
    ASSERT_NE(f.spare, nullptr);
    // The sub-frames: one scene target cleared to each colour in turn.
    QoTexture* scene = MakeTarget(kPostScreenSide, kPostScreenSide, 1);
    ASSERT_NE(scene, nullptr);
    QoDeviceRecord.sceneTargets[0] = scene;
    borrowed[0] = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.samplesPerFrame = f.period = c.samples;
        f.centreBias = c.bias;
        f.subFrameCounter = 0;
        for (int32_t i = 0; i < 5; ++i) {
            ClearLevels(scene, 1, 0xFF002000u | c.reds[i]);
            QoRndrSetTargetState(kQoTargetBackBuffer);
            QoRenderTrace.count = 0;
            f.Render();
            EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopPassPush);
            EXPECT_EQ(QoRenderTrace.entries[0].arg, 3);
            EXPECT_NEAR(Red(BackBufferPixel(20, 40)), c.outputs[i], 1.0f) << i;
            EXPECT_EQ(Green(BackBufferPixel(20, 40)), 0x20) << i;
        }
        EXPECT_EQ(f.subFrameCounter, 5 % (c.samples > 0 ? c.samples : 1));
    }
    EXPECT_EQ(QoRndrPassDepth(), 0) << "the phase is popped";
    EXPECT_EQ(QoRndrPassKind, kQoTargetBackBuffer) << "the target state is given back";
    f.ReleaseTargets();
    EXPECT_EQ(f.accumulation, nullptr);
}

// ---------------------------------------------------------------------------
// Ring effect

// The pulses ease along a half sine from their start to an end drawn in
// their value range, over a duration drawn in their time range.
TEST(PostRingPulse, APulseEasesFromItsStartToANewEndOverItsDuration) {
    QoRandResetForTests();
    QoRingPulse p{};
    p.minTime = p.maxTime = 2.0f;  // rate 0.5
    p.minValue = 4.0f;
    p.maxValue = 6.0f;
    p.current = 1.0f;
    p.Update(0.0f);  // draws the end, runs no time
    EXPECT_FLOAT_EQ(p.rate, 0.5f);
    EXPECT_FLOAT_EQ(p.start, 1.0f);
    EXPECT_GE(p.end, 4.0f);
    EXPECT_LE(p.end, 6.0f);
    EXPECT_NEAR(p.current, 1.0f, 1e-5f);
    p.Update(1.0f);  // half-way: a = 0.5
    EXPECT_NEAR(p.current, 0.5f * (p.start + p.end), 1e-4f);
    const float end = p.end;
    p.Update(1.0f);  // the end reached
    EXPECT_NEAR(p.current, end, 1e-4f);
    EXPECT_EQ(p.timeLeft, 0.0f);
    p.Update(0.5f);  // the next leg starts from there
    EXPECT_NEAR(p.start, end, 1e-4f);
    // A duration of 0 is the end at once.
    QoRingPulse jump{};
    jump.minValue = jump.maxValue = 3.0f;
    jump.Update(0.1f);
    EXPECT_NEAR(jump.current, 3.0f, 1e-4f);
}

TEST(PostRingPulse, TheMotionScrollsTheGlassAndRangesThePulsesFromTheBlock) {
    QoRandResetForTests();
    QoRingEffectFilter ring;  // the block takes its defaults
    EXPECT_FLOAT_EQ(QoRingEffectParamBlock.glassScrollSpeed, 0.06f);
    EXPECT_EQ(QoRingEffectParamBlock.numAccumTextures, 2);
    EXPECT_STREQ(kQoRingEffectParamLabels[1], "Ring Glass Scroll Speed");
    EXPECT_STREQ(kQoRingEffectParamLabels[23], "Ring Num Accum Textures");
    ring.glassPhase = 0.95f;
    ring.pulses[0].current = 1.0f;
    ring.UpdateMotion(0.5f);  // step 1.5: phase + 0.09
    EXPECT_NEAR(ring.glassPhase, 0.04f, 1e-5f);
    const QoRingPulse* p = ring.pulses;
    EXPECT_FLOAT_EQ(p[0].minTime, 2.0f);
    EXPECT_FLOAT_EQ(p[0].maxValue, 2.2f);
    EXPECT_FLOAT_EQ(p[1].minValue, 0.7f);  // about pulse 0 as it stood
    EXPECT_FLOAT_EQ(p[1].maxValue, 1.3f);
    EXPECT_FLOAT_EQ(p[3].minValue, -0.1f);
    EXPECT_FLOAT_EQ(p[5].maxValue, 0.002f);
    EXPECT_FLOAT_EQ(p[5].maxTime, 0.5f);
    EXPECT_FLOAT_EQ(p[7].minValue, 0.6f);
    for (int32_t i = 0; i < kQoRingPulses; ++i)
        EXPECT_GT(p[i].rate, 0.0f) << i;
}

uint32_t PostScreenDim(int32_t, int32_t, int32_t) { return 0xFF402010u; }

// A texel of a plain (lockable) texture's first level.
uint32_t PostScreenTexel(QoTexture* t, int32_t x, int32_t y) {
    auto* tex = static_cast<gfx::Texture*>(t->d3dTexture);
    gfx::LockedRect r{};
    uint32_t p = 0;
    if (tex && tex->lockRect(0, &r, nullptr, gfx::kLockReadOnly) == plat::kOk) {
        std::memcpy(&p, static_cast<const uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
        tex->unlockRect(0);
    }
    return p;
}

TEST_F(PostScreen, TheRingEffectMakesItsTargetsAndFillsTheNoiseByRow) {
    Make();
    QoRingEffectFilter ring;
    ring.CreateRingTargets(kPostScreenSide, kPostScreenSide);
    ASSERT_NE(ring.noise, nullptr);
    ASSERT_NE(ring.sceneCopy, nullptr);
    EXPECT_EQ(ring.sceneCopy->width, 512);
    EXPECT_EQ(ring.sceneCopy->levelCount, 3);
    for (QoTexture* t : ring.accum) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, kPostScreenSide / 8);
    }
    EXPECT_EQ(ring.reset, 1);
    EXPECT_EQ(ring.current, 0);
    // Row 0 from seed 0, row 5 from seed 5: bytes 255, state, next state, 255.
    EXPECT_EQ(PostScreenTexel(ring.noise, 0, 0), 0xFF325FFFu);
    EXPECT_EQ(PostScreenTexel(ring.noise, 1, 0), 0xFF34E9FFu);
    uint32_t seed = 5;
    const uint32_t g = QoRandSeeded(&seed) & 0xFF, r = QoRandSeeded(&seed) & 0xFF;
    EXPECT_EQ(PostScreenTexel(ring.noise, 0, 5), 0xFF0000FFu | r << 16 | g << 8);
}

// Over a flat scene the glass moves nothing; the smear adds the blurred
// scene faded in by the alpha factor each frame, after its first clear.
TEST_F(PostScreen, TheRingEffectAddsItsFadingSmearOverTheScene) {
    struct Case {
        int32_t pairs;
        float colourScale;
    } const cases[] = {{1, 0.5f}, {2, 0.5f}, {2, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        Reset();
        Make();
        Scene(0, PostScreenDim);
        QoRingEffectFilter ring;
        ring.CreateShaders();
        ring.CreateRingTargets(kPostScreenSide, kPostScreenSide);
        QoRingEffectParamBlock.numAccumTextures = c.pairs;
        // Pulses held still: a full time left at rate 0 keeps the start.
        for (QoRingPulse& p : ring.pulses)
            p = QoRingPulse{0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        // The colour scale is shared out between the pairs.
        for (int32_t k = 6; k < 8; ++k)
            ring.pulses[k].start = ring.pulses[k].current = c.colourScale;
        const float alpha = QoRingEffectParamBlock.smearAlphaFactor;
        // Smear after frame 1: a x s x C; after frame 2: a x s x C + (1 - a) x that.
        const float first = alpha * c.colourScale;
        const float factors[2] = {1.0f + 2.0f * first, 1.0f + 2.0f * (first + (1 - alpha) * first)};
        for (int32_t frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            QoRndrSetTargetState(kQoTargetBackBuffer);
            QoRenderTrace.count = 0;
            ring.Render();
            EXPECT_EQ(QoRenderTrace.entries[0].op, kQoRopPassPush);
            EXPECT_EQ(QoRenderTrace.entries[0].arg, kQoRingEffectPhase);
            EXPECT_EQ(ring.reset, 0);
            EXPECT_EQ(ring.current, frame == 0 ? 1 : 0);
            const uint32_t px = BackBufferPixel(20, 40);
            EXPECT_NEAR(Red(px), 0x40 * factors[frame], 3.0f);
            EXPECT_NEAR(Green(px), 0x20 * factors[frame], 3.0f);
            EXPECT_NEAR(Blue(px), 0x10 * factors[frame], 3.0f);
        }
        EXPECT_EQ(QoRndrPassDepth(), 0);
        EXPECT_EQ(QoRndrPassKind, kQoTargetBackBuffer);
    }
}

// The composite's glass: turned by 1.2 rad unless the rotation flag asks for
// pulse 0, scaled by the map scale and scrolled by the phase; its blur by
// the phase's sine.
TEST_F(PostScreen, TheRingCompositeTurnsAndScrollsTheGlass) {
    Make();
    Scene(0, PostScreenDim);
    QoRingEffectFilter ring;
    ring.CreateShaders();
    ring.CreateRingTargets(kPostScreenSide, kPostScreenSide);
    struct Case {
        uint8_t rotate;
        float theta;
    } const cases[] = {{0, 1.2f}, {1, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rotate));
        QoRingEffectParamBlock.rotate = c.rotate;
        QoRingEffectParamBlock.glassScrollSpeed = 0.0f;  // the phase stays
        for (QoRingPulse& p : ring.pulses)
            p = QoRingPulse{0, 0, 0, 0, 1.0f, 0.0f, 0.4f, 0.4f, 0.4f};
        ring.glassPhase = 0.25f;
        QoRndrSetTargetState(kQoTargetBackBuffer);
        ring.Render();
        float k[16];
        Dev()->getVertexShaderConstantF(132, k, 4);
        EXPECT_FLOAT_EQ(k[0], 0.25f);
        EXPECT_NEAR(k[1], 0.875f, 1e-5f);  // 0.5 sin(pi / 2) + 0.5 x 0.75
        EXPECT_FLOAT_EQ(k[4], 0.6f);       // normal and tangent scales
        EXPECT_FLOAT_EQ(k[5], 0.1f);
        const float g = 0.6f;
        EXPECT_NEAR(k[8], g * std::cos(c.theta), 1e-4f);
        EXPECT_NEAR(k[9], -g * std::sin(c.theta), 1e-4f);
        EXPECT_FLOAT_EQ(k[10], 0.25f);
        EXPECT_NEAR(k[12], g * std::sin(c.theta), 1e-4f);
        EXPECT_NEAR(k[13], g * std::cos(c.theta), 1e-4f);
    }
}

// Without its programs (below shader level 6) or its targets the filter
// draws nothing.
TEST_F(PostScreen, TheRingEffectWithoutItsProgramsOrTargetsDrawsNothing) {
    Make(5);
    Scene(0, PostScreenDim);
    QoRingEffectFilter ring;
    ring.CreateShaders();
    EXPECT_EQ(ring.smearShader, nullptr);
    ring.CreateRingTargets(kPostScreenSide, kPostScreenSide);
    QoRenderTrace.count = 0;
    ring.Render();
    EXPECT_EQ(QoRenderTrace.count, 0);
    QoRingEffectFilter bare;
    bare.Render();
    EXPECT_EQ(QoRenderTrace.count, 0);
}

// The chain runs each filter the settings request: the frame start raises
// the edge-AA flag from its switches, the settings step enables the
// requested filters, and the chain draws them into the back buffer.
TEST_F(PostScreen, TheChainRunsTheFiltersTheSettingsRequest) {
    Make();
    g_pcSettings.UseHires = 1;
    g_pcSettings.EdgeAAEnabled = g_pcSettings.edgeAAAvailable = 1;
    g_pcSettings.LensFilterEnabled = g_pcSettings.lensFilterAvailable = 1;
    alignas(16) static uint8_t buffer[1 << 14];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer);
    uintptr_t end = cursor + sizeof buffer;
    QoPostEffectInit(QO_POSTFX_BASE | QO_POSTFX_EDGEAA | QO_POSTFX_LENS, &cursor, &end);
    ASSERT_NE(QoPostFilters.edgeAA, nullptr);
    ASSERT_NE(QoPostFilters.lens, nullptr);
    Scene(0, PostScreenDot);

    QoPostFilterFrameBegin();
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 1);
    QoPostEffectSettings s{};
    EXPECT_TRUE(QoPostEffectApplySettings(nullptr, 0, kQoTargetBackBuffer, &s, true));
    EXPECT_EQ(QoPostFilters.edgeAA->enabled, 1);
    EXPECT_EQ(QoPostFilters.lens->enabled, 0) << "not requested";
    QoPostFilterChainRun(1);
    EXPECT_EQ(QoPostFilters.edgeAA->enabled, 0) << "disabled after its pass";
    EXPECT_EQ(BackBufferPixel(32, 32), 0x40404040u);

    // Switched off in the settings file: no flag, no edge AA.
    g_pcSettings.EdgeAAEnabled = 0;
    QoPostFilterFrameBegin();
    EXPECT_EQ(QoPostEdgeAAFrameFlag, 0);
    s.lens.request = 1;
    s.lens.strength = 0.001f;
    EXPECT_TRUE(QoPostEffectApplySettings(nullptr, 0, kQoTargetBackBuffer, &s, true));
    EXPECT_EQ(QoPostFilters.edgeAA->enabled, 0);
    QoPostFilterChainRun(1);
    EXPECT_EQ(BackBufferPixel(32, 32), 0xFFFFFFFFu) << "the lens's copy, not smoothed";
}

}  // namespace
