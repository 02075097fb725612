// The post-processing start-up: which filters the option word makes, what
// each is given and in which order, a start-up buffer too small, the log
// line, and what the renderer learns from the filters made.
#include "davade/qo3d/qopostfx.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_postFxCalls;
std::string g_postFxOutput;

// A filter of a concrete class that records the start-up's calls.
template <class Base, const char* Name>
struct PostFxRecorder : Base {
    void CreateTargets(uint32_t w, uint32_t h, uintptr_t* cursor) override {
        g_postFxCalls.push_back(std::string(Name) + " targets " + std::to_string(w) + "x" +
                                std::to_string(h) + (cursor ? " cursor" : " null"));
    }
    void CreateShaders() override { g_postFxCalls.push_back(std::string(Name) + " shaders"); }
};

struct PostFxRing : QoRingEffectFilter {
    void CreateTargets(uint32_t, uint32_t, uintptr_t*) override {
        g_postFxCalls.push_back("ring targets");
    }
    void CreateRingTargets(uint32_t w, uint32_t h) override {
        g_postFxCalls.push_back("ring ring-targets " + std::to_string(w) + "x" + std::to_string(h));
    }
    void CreateShaders() override { g_postFxCalls.push_back("ring shaders"); }
};

template <class Base, class Made>
Base* PostFxMake(const QoAllocator* a) {
    void* block = a ? QoMemArenaAlloc(a, uint32_t(sizeof(Made)), 16) : nullptr;
    return block ? new (block) Made() : nullptr;
}

constexpr char kPostFxMain[] = "main", kPostFxMotion[] = "motion", kPostFxAccum[] = "accum",
               kPostFxSpeed[] = "speed", kPostFxBlur[] = "blur", kPostFxSsao[] = "ssao",
               kPostFxEdge[] = "edge", kPostFxDeferred[] = "deferred", kPostFxLens[] = "lens";

const QoPostFilterCreators kPostFxRecorders = {
    PostFxMake<QoMainFilter, PostFxRecorder<QoMainFilter, kPostFxMain>>,
    PostFxMake<QoMotionFilter, PostFxRecorder<QoMotionFilter, kPostFxMotion>>,
    PostFxMake<QoMotionAccumFilter, PostFxRecorder<QoMotionAccumFilter, kPostFxAccum>>,
    PostFxMake<QoSpeedBlurFilter, PostFxRecorder<QoSpeedBlurFilter, kPostFxSpeed>>,
    PostFxMake<QoPostMotionBlurFilter, PostFxRecorder<QoPostMotionBlurFilter, kPostFxBlur>>,
    PostFxMake<QoSSAOFilter, PostFxRecorder<QoSSAOFilter, kPostFxSsao>>,
    PostFxMake<QoEdgeAAFilter, PostFxRecorder<QoEdgeAAFilter, kPostFxEdge>>,
    PostFxMake<QoDeferredFilter, PostFxRecorder<QoDeferredFilter, kPostFxDeferred>>,
    PostFxMake<QoRingEffectFilter, PostFxRing>,
    PostFxMake<QoLensFilter, PostFxRecorder<QoLensFilter, kPostFxLens>>,
};

class PostFx : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoPostFxResetForTests();
        QoPostDrawResetForTests();
        QoDeviceResetForTests();
        QoShaderSetup = QoShaderRenderSetup{};
        g_postFxCalls.clear();
        g_postFxOutput.clear();
        plat::ui::setDebugOutputHook(nullptr);
    }
    // Starts the filters from a buffer of `size` bytes (the record has a
    // 640 x 480 screen) and keeps the debug output.
    void Start(int32_t word, size_t size = sizeof buffer) {
        QoDeviceRecord.presentation.backBufferWidth = 640;
        QoDeviceRecord.presentation.backBufferHeight = 480;
        cursor = reinterpret_cast<uintptr_t>(buffer);
        end = cursor + size;
        plat::ui::setDebugOutputHook([](const char* text) { g_postFxOutput += text; });
        QoPostEffectInit(word, &cursor, &end);
        plat::ui::setDebugOutputHook(nullptr);
    }
    // The names of the filters the registry holds, in the order of creation.
    static std::string Made() {
        const QoPostFilterRegistry& r = QoPostFilters;
        const std::pair<const void*, const char*> all[] = {
            {r.main, "main"},       {r.motion, "motion"},       {r.motionAccum, "accum"},
            {r.speedBlur, "speed"}, {r.postMotionBlur, "blur"}, {r.ssao, "ssao"},
            {r.edgeAA, "edge"},     {r.deferred, "deferred"},   {r.ringEffect, "ring"},
            {r.lens, "lens"}};
        std::string out;
        for (const auto& [filter, name] : all)
            if (filter)
                out += (out.empty() ? "" : " ") + std::string(name);
        return out;
    }
    alignas(16) static inline uint8_t buffer[1 << 18];
    uintptr_t cursor = 0;
    uintptr_t end = 0;
};

// Each bit makes its filter, any main-filter bit the main filter; the log
// line names them. 0x21 makes the deferred filter (its bit is set).
TEST_F(PostFx, TheWordMakesItsFiltersAndTheLogNamesThem) {
    const struct {
        int32_t word;
        const char* made;
        const char* line;
    } cases[] = {
        {0x1, "", "post effects 0x1: none\n"},
        {0x21, "deferred", "post effects 0x21: deferred\n"},
        {0x4, "main", "post effects 0x4: main\n"},
        {0x800, "main", "post effects 0x800: main\n"},
        {0x4000, "lens", "post effects 0x4000: lens\n"},
        {0x4004, "main lens", "post effects 0x4004: main, lens\n"},
        {0x7ffd, "main motion accum speed blur ssao edge deferred ring lens",
         "post effects 0x7ffd: main, motion, motion accumulation, speed blur, post motion blur, "
         "SSAO, edge AA, deferred, ring effect, lens\n"},
    };
    for (const auto& c : cases) {
        Reset();
        Start(c.word);
        EXPECT_EQ(Made(), c.made) << std::hex << c.word;
        EXPECT_EQ(g_postFxOutput, c.line);
        EXPECT_EQ(QoPostEffectOptions, c.word);
    }
}

TEST_F(PostFx, FiltersStartAsCreated) {
    Start(0x7ffd);
    const QoPostFilterRegistry& r = QoPostFilters;
    for (QoPostFilterGen* f : std::initializer_list<QoPostFilterGen*>{
             r.main, r.motion, r.motionAccum, r.speedBlur, r.postMotionBlur, r.ssao, r.edgeAA,
             r.deferred, r.ringEffect, r.lens}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(f) % 16, 0u);
        EXPECT_EQ(f->IsActive(), 0);
    }
    const QoMotionAccumFilter& a = *r.motionAccum;
    EXPECT_EQ(a.shutterTime, 1.0f);
    EXPECT_EQ(a.jitterSamples, 1);
    EXPECT_EQ(a.samplesPerFrame, 0);
    EXPECT_EQ(a.subFrameCounter, 0);
    const QoPostMotionBlurFilter& b = *r.postMotionBlur;
    EXPECT_EQ(b.request, 0);
    EXPECT_EQ(b.scaleX, 1.0f);
    EXPECT_EQ(b.scaleY, 1.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(b.blurMatrix.m[i][j], i == j ? 1.0f : 0.0f);
    EXPECT_EQ(r.lens->strength, 0.0f);
    EXPECT_EQ(r.lens->request, 0u);
    EXPECT_EQ(r.motion->tapExponent, 1.0f);
    // Enabled for a frame, then switched off by Disable; the root's Destroy
    // leaves a bare root in place.
    r.lens->enabled = 1;
    EXPECT_EQ(r.lens->IsActive(), 1);
    r.lens->Disable();
    EXPECT_EQ(r.lens->IsActive(), 0);
    QoPostFilterGen* bare = r.edgeAA->Destroy(1);
    EXPECT_EQ(bare, static_cast<QoPostFilterGen*>(r.edgeAA));
}

// Every made filter gets its targets, in the order of creation, then its
// shaders; only the main filter sees the cursor; the ring effect makes its
// targets through its own operation, never CreateTargets.
TEST_F(PostFx, TargetsThenShadersInCreationOrder) {
    QoPostEffectSetCreatorsForTests(&kPostFxRecorders);
    Start(0x7ffd);
    const std::vector<std::string> expected = {"main targets 640x480 cursor",
                                               "motion targets 640x480 null",
                                               "accum targets 640x480 null",
                                               "speed targets 640x480 null",
                                               "blur targets 640x480 null",
                                               "ssao targets 640x480 null",
                                               "edge targets 640x480 null",
                                               "deferred targets 640x480 null",
                                               "ring ring-targets 640x480",
                                               "lens targets 640x480 null",
                                               "main shaders",
                                               "motion shaders",
                                               "accum shaders",
                                               "speed shaders",
                                               "blur shaders",
                                               "ssao shaders",
                                               "edge shaders",
                                               "deferred shaders",
                                               "ring shaders",
                                               "lens shaders"};
    EXPECT_EQ(g_postFxCalls, expected);
}

// A buffer with room for the main filter alone: the others stay null and
// nothing calls them.
TEST_F(PostFx, ABufferTooSmallLeavesTheRestNull) {
    QoPostEffectSetCreatorsForTests(&kPostFxRecorders);
    Start(0x4004 | 0x1000, sizeof(PostFxRecorder<QoMainFilter, kPostFxMain>) + 15);
    EXPECT_EQ(Made(), "main");
    EXPECT_EQ(g_postFxCalls,
              (std::vector<std::string>{"main targets 640x480 cursor", "main shaders"}));
    EXPECT_EQ(g_postFxOutput, "post effects 0x5004: main\n");
    // No buffer at all: nothing is made.
    Reset();
    QoPostEffectInit(0x4, nullptr, nullptr);
    EXPECT_EQ(Made(), "");
}

// What the renderer learns before the filters make their targets: the scene
// targets are off without a filter, the scene depth texture is wanted when a
// filter reads scene depth and the device offers one, and materials keep
// their deferred pass bits with the deferred filter. The chain-run counter
// starts at 0.
TEST_F(PostFx, TheSceneTargetWishesFollowTheFiltersMade) {
    const struct {
        int32_t word;
        uint8_t noDepthTexture;
        uint8_t off, depthWanted, passOptions;
    } cases[] = {
        {0x1, 0, 1, 0, 0},    {0x4, 0, 0, 0, 0},   // bloom reads no depth
        {0xc, 0, 0, 1, 0},    {0xc, 1, 0, 0, 0},   // depth of field, with and without an offer
        {0x21, 0, 0, 1, 1},   {0x80, 0, 0, 1, 0},  // deferred, speed blur
        {0x4000, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Reset();
        QoDeviceRecord.noDepthTexture = c.noDepthTexture;
        QoPostChainRunCounter = 5;
        QoPostChainRunFlag = 1;
        Start(c.word);
        const QoD3DDeviceManager& d = QoDeviceRecord;
        EXPECT_EQ(d.sceneTargetsOff, c.off) << std::hex << c.word;
        EXPECT_EQ(d.depthTextureWanted, c.depthWanted) << std::hex << c.word;
        EXPECT_EQ(QoShaderSetup.passOptions, c.passOptions) << std::hex << c.word;
        EXPECT_EQ(QoPostChainRunCounter, 0);
        EXPECT_EQ(QoPostChainRunFlag, 0);
    }
}

}  // namespace
