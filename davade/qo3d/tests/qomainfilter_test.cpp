// The main filter: its level count, exposure adaptation and metering, the
// bloom block, the sub-effect count, the noise, the view exposure set-up and
// the composite drawn into a 64 x 64 back buffer with bloom and without.
#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostexposure.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/postpixels.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using namespace post_pixels;
namespace gfx = plat::gfx;

TEST(MainFilterLevels, TheBloomLevelsAreCountedFromTheWeights) {
    EXPECT_EQ(QoBloomLevelCount(QoBloomLevelWeights), 6);
    const float none[kQoBloomLevels] = {};
    EXPECT_EQ(QoBloomLevelCount(none), 1);
    const float last[kQoBloomLevels] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_EQ(QoBloomLevelCount(last), 10);
    EXPECT_EQ(QoBloomLevelCount(nullptr), 1);
}

// Luminance 0.005 heads for key / 0.01 = 50 and stops at 1.25; luminance 4
// heads for 0.125 and stops at 0.5; 0 keeps the exposure.
TEST(MainFilterExposure, TheExposureAdaptsWithinItsBounds) {
    QoMainFilter m;
    const struct {
        float luminance, start, end;
    } cases[] = {{0.005f, 1.0f, 1.25f}, {4.0f, 1.0f, 0.5f}, {0.0f, 0.8f, 0.8f}};
    for (const auto& c : cases) {
        m.views[1].exposure = c.start;
        m.views[1].luminance = c.luminance;
        for (int i = 0; i < 200; ++i)
            m.AdaptExposure(1, 1.0f / 30.0f);
        EXPECT_FLOAT_EQ(m.views[1].exposure, c.end) << c.luminance;
    }
    // One step from 1 toward 50 at the brightening rate: 1 + 49 (1 - 0.98^(10/30)).
    m.views[0].exposure = 1.0f;
    m.views[0].luminance = 0.005f;
    m.exposureParams.maximum = 100.0f;
    m.AdaptExposure(0, 1.0f / 30.0f);
    EXPECT_NEAR(m.views[0].exposure, 1.0f + 49.0f * (1.0f - std::pow(0.98f, 10.0f / 30.0f)), 1e-4f);
    m.AdaptExposure(7, 1.0f);  // no such view: nothing
}

TEST(MainFilterParams, BloomBlockFeaturesAndExposureWords) {
    QoMainFilter m;
    QoPostBloomBlock b{};
    b.request = 1;
    b.word[6] = 0.5f;  // the eighth word
    b.word[7] = 3.0f;  // the ninth
    m.SetBloom(&b);
    EXPECT_FLOAT_EQ(m.bloomBlock[7], 1.0f);
    EXPECT_FLOAT_EQ(m.bloomBlock[8], 0.3f);
    b.word[6] = 2.5f;
    m.SetBloom(&b);
    EXPECT_FLOAT_EQ(m.bloomBlock[7], 2.5f);

    // Each feature counts once; Disable clears the five and the count.
    m.SetFeature(kQoMainBloom, true);
    m.SetFeature(kQoMainBloom, true);
    EXPECT_EQ(m.activeCount, 1);
    m.SetFeature(kQoMainExposure, true);
    m.SetFeature(kQoMainBloom, false);
    m.SetFeature(kQoMainBloom, false);
    EXPECT_EQ(m.activeCount, 1);
    EXPECT_TRUE(m.IsActive());
    m.SetFeature(kQoMainCoC, true);
    m.SetFeature(9, true);  // outside the five
    m.enabled = 1;
    m.Disable();
    EXPECT_EQ(m.activeCount, 0);
    EXPECT_EQ(m.enabled, 0);
    for (int32_t i = 0; i < kQoMainFeatures; ++i)
        EXPECT_EQ(m.GetFeature(i), 0) << i;

    // Exposure words 1 to 5 and the band count, bounded.
    const float words[6] = {2.0f, 0.25f, 0.4f, 20.0f, 5.0f, 1000.0f};
    m.SetExposure(words);
    EXPECT_FLOAT_EQ(m.exposureParams.maximum, 2.0f);
    EXPECT_FLOAT_EQ(m.exposureParams.brighteningRate, 5.0f);
    EXPECT_FLOAT_EQ(m.exposureParams.gamma, 1.0f);
    EXPECT_EQ(m.exposureParams.bands, kQoExposureBandsMax);
    const float nan[6] = {1, 1, 1, 1, 1, NAN};
    m.SetExposure(nan);
    EXPECT_EQ(m.exposureParams.bands, 1);
}

// The smoothing weighs a texel 1/4, its edge neighbours 1/8 and its corners
// 1/16, wrapping round; the raw noise's channels have their ranges and the
// smoothing keeps their mean; new offsets keep their distance.
TEST(MainFilterNoise, SmoothingStatisticsAndOffsets) {
    const int32_t n = kQoMainNoiseSide;
    std::vector<uint8_t> in(size_t(n) * n * 4, 0), out(in.size());
    in[0] = 160;  // channel 0 of texel (0, 0)
    QoMainNoiseSmooth(in.data(), out.data());
    auto at = [&](int32_t x, int32_t y) { return out[(size_t(y) * n + size_t(x)) * 4]; };
    EXPECT_EQ(at(0, 0), 40);
    EXPECT_EQ(at(1, 0), 20);
    EXPECT_EQ(at(n - 1, 0), 20);  // wrapped
    EXPECT_EQ(at(0, n - 1), 20);
    EXPECT_EQ(at(n - 1, n - 1), 10);
    EXPECT_EQ(at(2, 0), 0);

    std::srand(7);
    QoMainNoiseFill(in.data());
    QoMainNoiseSmooth(in.data(), out.data());
    double mean[2][4] = {};
    int32_t low[4] = {255, 255, 255, 255}, high[4] = {};
    for (size_t i = 0; i < in.size(); ++i) {
        mean[0][i % 4] += in[i];
        mean[1][i % 4] += out[i];
        low[i % 4] = std::min(low[i % 4], int32_t(in[i]));
        high[i % 4] = std::max(high[i % 4], int32_t(in[i]));
    }
    const double texels = double(n) * n;
    const double expected[4] = {127.5, 127.5, 127.5, 255.0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(mean[0][c] / texels, expected[c], 1.5) << c;
        EXPECT_NEAR(mean[1][c] / texels, mean[0][c] / texels, 0.6) << c;
    }
    EXPECT_GE(low[1], 63);  // 255 (0.5 + 0.5 (0.5 - r)): 63.75 .. 191.25
    EXPECT_LE(high[1], 192);
    EXPECT_GE(low[2], 76);  // 0.3 .. 0.7
    EXPECT_LE(high[2], 179);
    EXPECT_EQ(low[3], 255);

    float previous = 0.5f;
    for (int i = 0; i < 1000; ++i) {
        const float next = QoMainNoiseNextOffset(previous);
        EXPECT_GE(next, 0.0f);
        EXPECT_LE(next, 1.0f);
        EXPECT_GE(std::fabs(next - previous), 0.15f);
        EXPECT_LE(std::fabs(next - previous), 0.85f);
        previous = next;
    }
}

class MainFilterDevice : public DevLayerTest {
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
        // The filters' device objects go while the device is there.
        if (QoDeviceRecord.device)
            QoPostFilterReleaseAll();
        QoPostBlurResetForTests();
        QoPostDrawResetForTests();
        QoShaderPairResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        QoPostFxResetForTests();
        QoPostControlResetForTests();
        QoMainExposureResetForTests();
        QoMainSceneScale = 1.0f;
        QoViewCurrentIndex = 0;
        QoRenderBufferResetForTests();
        QoRenderThreadResetForTests();
        QoFrameCount = 0;
        QoFrameTime = 0.0f;
        QoTimePaused = 0;
    }
    // The filters of the option word made over a start-up buffer of the
    // test's; the main filter (null when the word makes none).
    static QoMainFilter* MakeFilters(int32_t options) {
        alignas(16) static uint8_t buffer[1 << 16];
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer);
        uintptr_t end = cursor + sizeof buffer;
        QoPostEffectInit(options, &cursor, &end);
        return QoPostFilters.main;
    }
    // A 64 x 64 device with its scene targets (colour, normals, albedo,
    // depth), the full-screen meshes and the working targets, a scene open.
    void Make(uint32_t w = 64, uint32_t h = 64) {
        MakeDevice(w, h, 6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        const int32_t kinds[kQoSceneTargets] = {0, 1, 3, 4};
        std::memcpy(d.targetKinds, kinds, sizeof kinds);
        d.requestedTargetCount = kQoSceneTargets;
        d.depthTextureWanted = 0;
        d.CreateTargets();
        ASSERT_TRUE(QoRndrPostBuffersInit(nullptr, nullptr, w, h));
        QoRndrWorkingTargetsResize(w, h);
        Dev()->beginScene();
    }
};

// Eight bands of a scene colour three quarters black and one quarter white:
// the top band holds 1/4, band 0 (the black) 3/4, the others nothing, and
// L = 0.75 x 0.5 / 8 + 0.25 x 7.5 / 8. A query that is not ready holds the band back.
TEST_F(MainFilterDevice, MeteringTakesOneBandAFrame) {
    Make();
    QoMainFilter m;
    m.CreateShaders();
    ASSERT_NE(m.threshold, nullptr);
    QoTexture* scene = MakeSource(64, 64, 1, [](int32_t, int32_t x, int32_t y) {
        return x < 32 && y < 32 ? 0xFFFFFFFFu : 0xFF000000u;
    });
    ASSERT_NE(scene, nullptr);
    QoRndrSetTargetState(kQoTargetBackBuffer);
    for (int band = 0; band < 8; ++band) {
        EXPECT_TRUE(m.ReadLuminance()) << band;
        m.MeasureLuminance(scene, 0);
        EXPECT_EQ(m.views[0].queryInFlight, 1);
        EXPECT_EQ(m.views[0].pixelCount, 64u * 64u);
    }
    EXPECT_TRUE(m.ReadLuminance());
    EXPECT_EQ(m.views[0].bandCounter, 0);
    EXPECT_NEAR(m.views[0].bands[7], 0.25f, 0.01f);
    EXPECT_NEAR(m.views[0].bands[3], 0.0f, 0.01f);
    EXPECT_NEAR(m.views[0].bands[0], 0.75f, 0.01f);
    EXPECT_NEAR(m.views[0].luminance, 0.75f * 0.5f / 8.0f + 0.25f * 7.5f / 8.0f, 0.01f);

    gfx::test::setQueryNotReady(2);
    m.MeasureLuminance(scene, 0);
    EXPECT_FALSE(m.ReadLuminance());
    EXPECT_FALSE(m.ReadLuminance());
    EXPECT_TRUE(m.ReadLuminance());
    EXPECT_EQ(m.views[0].bandCounter, 1);
    m.ReleaseShaders();
    EXPECT_EQ(m.queries[0], nullptr);
}

// A device that refuses queries switches exposure control off for the run.
TEST_F(MainFilterDevice, ARefusedQuerySwitchesExposureOff) {
    Make();
    gfx::test::setQueriesUnavailable(true);
    g_pcSettings.exposureControlAvailable = 1;
    QoMainFilter m;
    m.CreateShaders();
    m.SetFeature(kQoMainExposure, true);
    QoTexture* scene = MakeSource(64, 64, 1, [](int32_t, int32_t, int32_t) { return ~0u; });
    m.MeasureLuminance(scene, 0);
    EXPECT_EQ(g_pcSettings.exposureControlAvailable, 0);
    EXPECT_EQ(m.GetFeature(kQoMainExposure), 0);
    EXPECT_TRUE(m.ReadLuminance());
    gfx::test::setQueriesUnavailable(false);
}

// The set-up loads constant 119; with a scene scale of 2 the clear colour is
// halved for the scene and given back after it.
TEST_F(MainFilterDevice, TheViewExposureSetUpScalesTheSceneAndGivesItBack) {
    Make();
    QoMainFilter m;
    QoPostFilters.main = &m;
    QoPostEffectSettings s{};
    auto c119 = [] {
        float v[4] = {};
        Dev()->getPixelShaderConstantF(119, v, 1);
        return std::vector<float>(v, v + 4);
    };
    QoMainFilterViewExposure(0, &s, 1, 0.0f);
    EXPECT_EQ(c119(), (std::vector<float>{1, 1, 1, 1}));
    s.exposure.request = 1;
    m.views[0].exposure = 0.8f;
    QoMainFilterViewExposure(0, &s, 1, 0.0f);
    EXPECT_EQ(c119(), (std::vector<float>{0.8f, 0.8f, 1, 1}));
    QoMainFilterViewExposure(0, &s, 1, 0.5f);  // a value above 0 is stored
    EXPECT_FLOAT_EQ(m.views[0].exposure, 0.5f);

    // The clear colour scaled is the frame's copy, which the render frame
    // clears the scene with; the view's own is the main thread's.
    QoMainSceneScale = 2.0f;
    uint32_t& clear = QoRenderFrameHanded().clearColour[0];
    clear = 0xFF80FF40u;
    QoEngineViews[0].clearColour = 0xFF123456u;
    QoMainFilterViewExposure(0, &s, 1, 0.0f);
    EXPECT_EQ(clear, 0xFF407F20u);
    EXPECT_EQ(c119(), (std::vector<float>{0.5f, 0.25f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(m.views[0].outputScale, 2.0f);
    QoMainFilterViewExposure(0, &s, 0, 0.0f);
    EXPECT_EQ(clear, 0xFF80FF40u);
    EXPECT_EQ(QoEngineViews[0].clearColour, 0xFF123456u);
    QoPostFilters.main = nullptr;
}

// The running chain over a scene of one bright square, exposure control on
// in both frames (its first luminance comes after eight): with bloom
// requested the light spreads past the square's edge, without it the dark
// stays dark; inside the square both are bright.
TEST_F(MainFilterDevice, AFrameWithBloomRequestedGlowsAndOneWithoutDoesNot) {
    Make();
    g_pcSettings.BloomEnabled = g_pcSettings.bloomAvailable = 1;
    g_pcSettings.ExposureControlEnabled = g_pcSettings.exposureControlAvailable = 1;
    QoMainFilter* m = MakeFilters(QO_POSTFX_BASE | QO_POSTFX_BLOOM | QO_POSTFX_EXPOSURE);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->bloomResult, nullptr);
    Dev()->beginScene();
    QoTexture* scene = QoDeviceRecord.sceneTargets[0];
    ASSERT_NE(scene, nullptr);
    QoEngineViews[0].sceneTargetsWord = 1;  // the view draws through the scene targets

    auto frame = [&](bool bloom) {
        QoRndrSetTargetState(kQoTargetSceneColour);
        QoRndrClear(kQoClearColour, 0xFF101010u, 1.0f, nullptr, 0);
        const plat::ui::Rect square{24, 24, 40, 40};
        QoRndrClear(kQoClearColour, 0xFFFFFFFFu, 1.0f, &square, 1);
        QoPostEffectSettings s{};
        s.bloom.request = bloom ? 1 : 0;
        s.bloom.word[0] = s.bloom.word[1] = 1.0f;
        s.bloom.word[6] = 1.5f;
        s.bloom.word[7] = 7.0f;
        s.exposure.request = 1;  // in both frames: the composite runs in both
        const float exposure[6] = {1.25f, 0.5f, 0.5f, 25.0f, 10.0f, 8.0f};
        std::memcpy(s.exposure.word, exposure, sizeof exposure);
        const bool run = QoPostEffectApplySettings(&QoEngineViews[0], 0, 4, &s, true);
        QoPostFilterChainRun(1);
        return run;
    };
    EXPECT_TRUE(frame(true));
    EXPECT_EQ(m->renders, 1u);
    const uint32_t near = BackBufferPixel(21, 32), inside = BackBufferPixel(32, 32),
                   far = BackBufferPixel(2, 2);
    EXPECT_TRUE(frame(false));
    EXPECT_EQ(m->renders, 2u);
    const uint32_t nearOff = BackBufferPixel(21, 32), insideOff = BackBufferPixel(32, 32);
    EXPECT_EQ(nearOff, 0xFF101010u);
    EXPECT_EQ(insideOff, 0xFFFFFFFFu);
    EXPECT_GT(Green(near), Green(nearOff) + 4) << std::hex << near;
    EXPECT_EQ(inside, 0xFFFFFFFFu);
    EXPECT_LT(Green(far), Green(near));

    // A view that draws into the back buffer has nothing to compose.
    QoEngineViews[0].sceneTargetsWord = 0;
    frame(true);
    EXPECT_EQ(m->renders, 3u);
    EXPECT_EQ(BackBufferPixel(21, 32), nearOff);
}

// The render frame draws with what its frame handed over while the main
// thread already builds the next: the frame's number stamps the scene target
// the chain binds, the view it draws (not the view loop's current view)
// meters and adapts its exposure by the frame's time, and the frame's
// settings run the chain and are masked in the render side's copy; the
// view's own settings, rewritten for the next frame, stay as written.
TEST_F(MainFilterDevice, TheRenderFrameDrawsWithTheFrameHandedOver) {
    Make();
    g_pcSettings.ExposureControlEnabled = g_pcSettings.exposureControlAvailable = 1;
    QoMainFilter* m = MakeFilters(QO_POSTFX_BASE | QO_POSTFX_EXPOSURE);
    ASSERT_NE(m, nullptr);
    QoTexture* scene = QoDeviceRecord.sceneTargets[0];
    ASSERT_NE(scene, nullptr);
    QoEngineView& view = QoEngineViews[0];
    view.sceneTargetsWord = 1;
    QoPostEffectSettings& s = view.postEffectSettings;
    s.exposure.request = 1;
    const float exposure[6] = {1.25f, 0.5f, 0.5f, 25.0f, 10.0f, 8.0f};
    std::memcpy(s.exposure.word, exposure, sizeof exposure);
    s.motion.request = 1;
    m->views[0].luminance = 4.0f;  // a bright picture: the exposure darkens
    view.clearColour = 0xFF204060u;
    static QoDrawList s_scene{};  // an empty scene list: the view's scene is cleared
    QoEngineViewBuildSlots(0)[kQoViewSlotScene] = &s_scene;
    QoFrameCount = 5;
    QoFrameTime = 0.1f;
    QoRenderBufferFlip();  // the frame's hand-over

    // The main thread moves on to the next frame.
    QoFrameCount = 6;
    QoFrameTime = 0.0f;
    QoViewCurrentIndex = 2;
    s = QoPostEffectSettings{};
    s.motion.request = 1;
    view.clearColour = 0xFFFFFFFFu;
    scene->lastUseFrame = 0;
    QoRenderFrame();

    bool effects = false;
    for (int32_t i = 0; i < QoRenderTrace.count && i < kQoRenderTraceMax; ++i)
        if (QoRenderTrace.entries[i].op == kQoRopPostEffects && QoRenderTrace.entries[i].view == 0)
            effects = QoRenderTrace.entries[i].arg == 1;
    EXPECT_TRUE(effects) << "the frame's settings ask for exposure control";
    EXPECT_EQ(m->renders, 1u);
    EXPECT_EQ(scene->lastUseFrame, 5u);
    EXPECT_NE(m->queries[0], nullptr) << "view 0 meters";
    EXPECT_EQ(m->queries[2], nullptr);
    // One step from 1.0 toward key / L = 0.125 at the darkening rate 25 over 0.1 s.
    EXPECT_NEAR(m->views[0].exposure, 1.0f - 0.875f * (1.0f - std::pow(0.98f, 2.5f)), 1e-4f);
    EXPECT_EQ(QoRenderFrameHanded().postEffectSettings[0].motion.request, 0) << "masked";
    EXPECT_EQ(view.postEffectSettings.motion.request, 1) << "the main thread's record";
    EXPECT_EQ(view.postEffectSettings.exposure.request, 0);
    // The clear colour has red in its low byte; the pixel has it in the third.
    EXPECT_EQ(BackBufferPixel(2, 2), 0xFF604020u) << "cleared with the frame's colour";
}

// At shut-down the filters give back what they hold of the device: the main
// filter's occlusion query (made by its first metering), its bloom levels,
// result, noise and extra textures; the device then holds only what it held
// before the filters were made.
TEST_F(MainFilterDevice, ReleasingTheFiltersGivesTheDeviceBackWhatTheyHeld) {
    Make();
    g_pcSettings.ExposureControlEnabled = g_pcSettings.exposureControlAvailable = 1;
    gfx::Device* device = Dev();
    const int32_t textures = devlayer_test::TexturesHeldBy(device);
    QoMainFilter* m = MakeFilters(QO_POSTFX_BASE | QO_POSTFX_BLOOM | QO_POSTFX_EXPOSURE);
    ASSERT_NE(m, nullptr);
    m->MeasureLuminance(QoDeviceRecord.sceneTargets[0], 0);
    ASSERT_NE(m->queries[0], nullptr);
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeQuery), 1);
    EXPECT_GT(devlayer_test::TexturesHeldBy(device), textures);

    QoPostFilterReleaseAll();
    EXPECT_EQ(devlayer_test::ChildrenHeldBy(device, gfx::kRtypeQuery), 0);
    EXPECT_EQ(devlayer_test::TexturesHeldBy(device), textures);
    EXPECT_EQ(m->queries[0], nullptr);
    EXPECT_EQ(m->bloomResult, nullptr);
    EXPECT_EQ(m->noiseTexture, nullptr);
    QoPostFilterReleaseAll();  // a second release finds nothing more to give back
    EXPECT_EQ(devlayer_test::TexturesHeldBy(device), textures);
}

// With colour processing the composite reads the colours through the colour
// cube: the neutral cube gives the picture back, saturation 0 its greys.
TEST_F(MainFilterDevice, ColourProcessingComposesThroughTheCube) {
    Make();
    // Records for the noise texture and the cube.
    static QoTexture records[2];
    for (QoTexture& r : records) {
        r = QoTexture{};
        QoTexRecordGive(&r);
    }
    g_pcSettings.ProcessColourEnabled = g_pcSettings.processColourAvailable = 1;
    QoMainFilter* m = MakeFilters(QO_POSTFX_BASE | QO_POSTFX_PROCESSCOLOUR);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->extraTexture, nullptr);
    ASSERT_EQ(m->extraTexture->dimension, 2);
    Dev()->beginScene();
    QoEngineViews[0].sceneTargetsWord = 1;
    auto frame = [&](float saturation) {
        QoRndrSetTargetState(kQoTargetSceneColour);
        QoRndrClear(kQoClearColour, 0xFF2080C0u, 1.0f, nullptr, 0);  // red in the low byte
        QoPostEffectSettings s{};
        for (float& w : s.colour.word)
            w = -1.0f;
        s.colour.word[2] = saturation;
        s.colour.request = 1;
        EXPECT_TRUE(QoPostEffectApplySettings(&QoEngineViews[0], 0, 4, &s, true));
        QoPostFilterChainRun(1);
        return BackBufferPixel(32, 32);
    };
    const uint32_t neutral = frame(-1.0f);
    EXPECT_EQ(m->cubeBuilt, 1);
    EXPECT_NEAR(Red(neutral), 192.0f, 2.0f) << std::hex << neutral;
    EXPECT_NEAR(Green(neutral), 128.0f, 2.0f);
    EXPECT_NEAR(Blue(neutral), 32.0f, 2.0f);
    const uint32_t grey = frame(0.0f);
    const float l = 0.30f * 192.0f + 0.59f * 128.0f + 0.11f * 32.0f;
    EXPECT_NEAR(Red(grey), l, 3.0f) << std::hex << grey;
    EXPECT_NEAR(Green(grey), l, 3.0f);
    EXPECT_NEAR(Blue(grey), l, 3.0f);
}

}  // namespace
