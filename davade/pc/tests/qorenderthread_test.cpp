#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qotexload.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoshutdown.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qosortbatch.h"
#include "davade/qo3d/qovolumelight.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomsghook.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "platform/os.h"
#include "platform/ui.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RenderTest : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        QoFrameResetForTests();
        QoRenderThreadResetForTests();
        QoFramePacingResetForTests();
        QoInitResetForTests();
        QoDeviceResetForTests();
        QoWindowResetForTests();
        plat::ui::resetWindowingForTests("headless");
        PCSettingsResetForTests();
        QoEntryResetForTests();
        QoPostFxResetForTests();
        QoMessageHooksResetForTests();
    }

    // The render trace as "Op@view arg" lines (no view, no arg when they are
    // -1 and 0; clear flags in hexadecimal).
    static std::vector<std::string> Trace() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < QoRenderTrace.count && i < kQoRenderTraceMax; ++i) {
            const QoRenderTraceEntry& e = QoRenderTrace.entries[i];
            std::string line = QoRenderOpName(e.op);
            if (e.view >= 0)
                line += "@" + std::to_string(e.view);
            char arg[16] = "";
            if (e.op == kQoRopClear)
                std::snprintf(arg, sizeof arg, " 0x%x", unsigned(e.arg));
            else if (e.arg != 0)
                std::snprintf(arg, sizeof arg, " %d", e.arg);
            out.push_back(line + arg);
        }
        return out;
    }

    // Puts lists in the given slots of the half being built and hands them
    // over, as a tick would.
    static void HandOver(int32_t view, std::vector<int32_t> slots) {
        static QoDrawList s_lists[kQoEngineViewSlots];  // empty lists
        QoDrawList** build = QoEngineViewBuildSlots(view);
        for (int32_t slot : slots)
            build[slot] = &s_lists[slot];
    }
};

using Lines = std::vector<std::string>;

const Lines kFrameEnd = {"VertexConstant 57", "PassPop", "EndScene", "Present"};

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(RenderTest, AnEmptyFrameClearsViewZeroAndPresents) {
    QoRenderFrame();
    EXPECT_EQ(Trace(),
              Join({{"FrameStart", "PassPush", "PassBegin 4", "ViewLights@0", "ViewCurrent@0",
                     "SceneSetup@0", "PassPrepare@0", "BindView@0", "Clear 0x100", "PassPush 5",
                     "PostEffects@0", "PassPop", "SceneFinish@0", "ClearLights@0", "ViewEnd@0"},
                    kFrameEnd}));
    EXPECT_EQ(QoRenderFrameCounter.load(), 2);
    EXPECT_EQ(QoRndrSceneState, 2);
    EXPECT_EQ(QoRndrPassDepth(), 0);

    QoRenderFrameFreeze = 1;
    QoRenderFrame();
    EXPECT_EQ(QoRenderFrameCounter.load(), 2);
}

// Each frame's first shading-context selection takes effect: the frame
// starts with none selected and nothing cached.
TEST_F(RenderTest, EachFrameStartsWithNoShadingContext) {
    static const int kCached = 0;
    QoRndrSetShadingContext(3);
    QoRndrShadingContext.cached = &kCached;
    QoRenderFrame();
    EXPECT_EQ(QoRndrShadingContext.index, -1);
    EXPECT_EQ(QoRndrShadingContext.cached, nullptr);
    QoRndrServicesResetForTests();
}

// The listed item batches are sorted once for each frame handed over, by
// the distance to the main camera of that frame, nearest first into their
// buffers; a frame drawn again is not sorted again, and a batch taken off
// the list is left alone.
TEST_F(RenderTest, EachHandedFrameSortsTheListedBatchesByItsCamera) {
    QoRndrSortBatchResetForTests();
    QoVtxBuffer buffer{};
    ASSERT_TRUE(QoVtxBufferInit(&buffer, 3, 1, kQoVtxBufferSystem));
    const uint8_t letters[3] = {'a', 'b', 'c'};
    QoRndrSortItem items[3] = {{{0, 0, 0}, nullptr, &letters[0]},
                               {{0, 0, 10}, nullptr, &letters[1]},
                               {{0, 0, 4}, nullptr, &letters[2]}};
    QoDepthSortElement keys[3];
    QoDepthSortEntry order[3];
    QoRndrSortBatchRecord batch{items, 3, 1, &buffer, keys, order, nullptr, nullptr, 0, 0};
    ASSERT_TRUE(QoRndrSortBatchList(&batch, 0, 0));
    const auto written = [&] { return std::string(buffer.memory, buffer.memory + 3); };
    const QoMtx kept = QoCameraMain.mtx;
    struct Frame {
        float cameraZ;
        bool handOver;
        const char* written;
        uint32_t sorts;
    };
    const Frame frames[] = {
        {-1.0f, true, "acb", 1},   // nearest the camera at z -1: a (0), c (4), b (10)
        {11.0f, false, "acb", 1},  // the same frame drawn again
        {11.0f, true, "bca", 2},   // the next frame's camera beyond b
    };
    for (const Frame& f : frames) {
        QoCameraMain.mtx.m[3][2] = f.cameraZ;
        if (f.handOver) {
            ++QoFrameCount;
            QoRenderBufferFlip();
        }
        QoRenderFrame();
        EXPECT_EQ(written(), f.written) << "camera at z " << f.cameraZ;
        EXPECT_EQ(QoRndrSortFrame.sorted, f.sorts);
    }
    EXPECT_EQ(QoRndrSortFrame.frames, 3u);
    EXPECT_EQ(QoRndrSortFrame.failed, 0u);

    QoRndrSortBatchUnlist(&batch);
    QoCameraMain.mtx.m[3][2] = -1.0f;
    ++QoFrameCount;
    QoRenderBufferFlip();
    QoRenderFrame();
    EXPECT_EQ(written(), "bca") << "no longer listed";
    EXPECT_EQ(QoRndrSortFrame.sorted, 2u);

    QoCameraMain.mtx = kept;
    QoVtxBufferFree(&buffer);
    QoRndrSortBatchResetForTests();
}

// The render side takes the textures the loaders handed over, so loads
// beyond the ring's size still hand theirs over.
TEST_F(RenderTest, EachFrameTakesTheTexturesTheLoadersHandedOver) {
    QoTexture textures[kQoTexQueueCapacity];
    for (QoTexture& t : textures)
        ASSERT_TRUE(QoTexQueuePush(&t));
    QoRenderFrame();
    EXPECT_EQ(QoTexQueueCount(), 0);
    for (QoTexture& t : textures)
        EXPECT_TRUE(QoTexQueuePush(&t));
    QoRenderFrame();
    EXPECT_EQ(QoTexQueueCount(), 0);
}

// The render clock, the engine's running time, moves on by the time of the
// frame ended before each hand-over.
TEST_F(RenderTest, TheRenderClockRunsByTheEndedFramesTimes) {
    QoFixedFrameTime = 0.25f;
    QoFrameBegin();
    QoFrameEnd();  // handed over before any frame had ended
    QoRenderFrame();
    EXPECT_EQ(QoRenderClock.load(), 0.0f);
    QoFixedFrameTime = 0.5f;
    QoFrameBegin();
    QoFrameEnd();
    QoRenderFrame();
    EXPECT_EQ(QoRenderClock.load(), 0.25f);
    QoFrameBegin();
    QoFrameEnd();
    QoRenderFrame();
    EXPECT_EQ(QoRenderClock.load(), 0.75f);
}

// Every slot of view 0 with every condition met: the depth pre-pass (shader
// model 3), deferred lighting of a primary view without high detail (stencil
// shadows and the light pass), captures, effects that ran, the overlay with
// its clear, the final overlay and the filters' ends.
// The filters whose frame data the frame end clears, recording it.
std::vector<std::string> g_renderTestCleared;
struct RenderTestDeferred : QoDeferredFilter {
    void ClearFrameData() override { g_renderTestCleared.push_back("deferred"); }
};
struct RenderTestMain : QoMainFilter {
    void ClearFrameData() override { g_renderTestCleared.push_back("main"); }
};
struct RenderTestAccum : QoMotionAccumFilter {
    void ClearFrameData() override { g_renderTestCleared.push_back("accumulation"); }
};

TEST_F(RenderTest, EverySlotOfViewZeroDrawsInOrderWithItsPasses) {
    QoShaderLevel = 6;
    QoPostEffectOptions = QO_POSTFX_DEFERRED;
    RenderTestDeferred deferred;
    RenderTestMain main;
    RenderTestAccum accum;
    QoPostFilters.deferred = &deferred;
    QoPostFilters.main = &main;
    QoPostFilters.motionAccum = &accum;
    g_renderTestCleared.clear();
    // A ring-effect request alone asks for the chain (its filter is absent).
    g_pcSettings.RingEffectEnabled = g_pcSettings.ringEffectAvailable = 1;
    QoEngineViews[0].postEffectSettings.ring.request = 1;
    int capture = 0;
    QoCaptureRecords[2].capture = &capture;
    QoCaptureRecords[3].capture = &capture;
    QoEngineView& view = QoEngineViews[0];
    view.clearFlags = 0x800;
    view.depthPrePass = 1;
    view.stencilShadows = 1;
    // A volume light (of no kind: it draws no slice here) runs the view's
    // light-volume pass.
    static QoVolumeLight s_light{};
    view.volumeLights[0] = &s_light;
    view.volumeLightCount = 1;
    view.postEffectTarget = 1;
    view.captureTargets[0] = 2;
    view.captureTargets[1] = 3;
    QoDrawList overlay{};
    QoFinalOverlayList = &overlay;
    HandOver(0, {0, 1, 2, 3, 4, 5, 6});
    QoRenderBufferFlip();
    int presents = 0;
    static int* s_presents = nullptr;
    s_presents = &presents;
    QoSetPrePresentCallback([] { *s_presents += 10; });
    QoSetPostPresentCallback([] { *s_presents += 1; });

    QoRenderFrame();
    const Lines expected = Join({
        {"FrameStart", "PassPush", "PassBegin 4", "ViewLights@0", "ViewCurrent@0", "SceneSetup@0",
         "PassPrepare@0"},
        {"PassPush 6", "ForwardLights@0", "PassPop", "Viewport 1", "BindView@0", "Clear 0x900"},
        {"PassPush 1", "PassViewport", "ColourWrites", "DrawPrePass@0", "ColourWrites 15",
         "Scissor", "PassPop"},
        {"PassPush 2", "PassViewport", "DrawList@0", "Scissor", "BindView@0", "PassPop",
         "ColourWrites 15"},
        // After the scene: the light volumes (the stencil cleared first) and
        // the stencil values.
        {"VolumeLights@0 1", "Clear 0x800", "StencilValues@0"},
        {"SceneTargets", "PassPush 5", "StencilShadows@0", "LightPass@0"},
        // The light pass under its marker: no lights, so only the light buffer's clear.
        {"PassPush 7", "Clear 0x800", "PassPop", "ShaderPassClose", "PassPop"},
        {"BindView@0", "DrawList@0 2", "BindView@0"},
        {"PassPush 4", "BindView@0", "DrawList@0 3", "PassPop"},
        {"Capture@0 2"},
        {"PassPush 5", "PostEffects@0 1", "ForgetSamplers", "ForgetShader", "ChainRun",
         "ForgetShader", "BackBufferTargets", "PassPop"},
        {"SceneFinish@0"},
        {"PassPush 2", "BindView@0", "DrawList@0 5", "PassPop"},
        {"Capture@0 3", "ClearLights@0"},
        {"BindView@0", "Clear 0xa00", "PassPush 2", "DrawList@0 6", "PassPop", "BindView@0"},
        {"ViewEnd@0", "Viewport 1", "FinalOverlay"},
        kFrameEnd,
    });
    EXPECT_EQ(Trace(), expected);
    // The frame end clears the frame data of the filters that exist, in order.
    EXPECT_EQ(g_renderTestCleared, (std::vector<std::string>{"deferred", "main", "accumulation"}));
    QoPostFilters = QoPostFilterRegistry{};
    EXPECT_EQ(QoCaptureRecords[2].taken, 1);
    EXPECT_EQ(presents, 11);
}

// Deferred lighting with high detail (or in a secondary view) runs the main
// filter chain; a secondary view renders only while active and applies its
// own viewport; below shader model 3 there is no depth pre-pass; a
// slot without its conditions draws nothing.
TEST_F(RenderTest, SecondaryViewsAndHighDetailTakeTheFilterChain) {
    g_pcSettings.UseHires = 1;
    QoShaderLevel = 5;
    QoPostEffectOptions = QO_POSTFX_DEFERRED;
    QoEngineViews[0].postEffectTarget = 1;
    QoEngineViews[0].screenKind = 4;
    QoEngineViews[1].active = 1;  // with its start-up clear, 0xB00
    QoEngineViews[1].depthPrePass = 1;
    QoEngineViews[2].postEffectTarget = 1;  // inactive: never drawn
    HandOver(0, {1});
    HandOver(1, {0, 1});  // slot 1 without a post-effect target
    HandOver(2, {0});
    QoRenderBufferFlip();

    QoRenderFrame();
    const Lines expected = Join({
        {"FrameStart", "PassPush", "PassBegin 4", "ViewLights@0", "ViewCurrent@0", "SceneSetup@0",
         "PassPrepare@0", "BindView@0", "Clear 0x100"},
        {"SceneTargets", "PassPush 5", "ForgetSamplers", "ForgetShader", "ChainRun 1",
         "ForgetShader", "BackBufferTargets", "ShaderPassClose", "PassPop"},
        // Every view's settings are applied; a view that asks for nothing runs no chain.
        {"PassPush 5", "PostEffects@0", "PassPop", "SceneFinish@0", "ClearLights@0", "ViewEnd@0"},
        {"ViewLights@1", "ViewCurrent@1", "SceneSetup@1", "PassPrepare@1", "PassPush 6", "PassPop",
         "Viewport 1", "BindView@1", "Clear 0xb00", "PassPush 2", "PassViewport", "DrawList@1",
         "Scissor", "BindView@1", "PassPop", "ColourWrites 15"},
        {"PassPush 5", "PostEffects@1", "PassPop", "SceneFinish@1", "ClearLights@1", "ViewEnd@1"},
        kFrameEnd,
    });
    EXPECT_EQ(Trace(), expected);
}

// A view with render lights switches the deferred filter on in its deferred
// phase and hands it the view's list; the chain then runs its Render (the
// deferred phase 7), and the frame end empties the list. A view without
// lights leaves the filter off.
TEST_F(RenderTest, AViewsLightsSwitchTheDeferredFilterOnInTheChain) {
    g_pcSettings.UseHires = 1;
    QoPostEffectOptions = QO_POSTFX_DEFERRED;
    QoDeferredFilter deferred;
    QoPostFilters.deferred = &deferred;
    QoRndrLight light{};
    light.type = kQoLightDirectional;
    light.lightPass = 1;
    QoEngineView& view = QoEngineViews[0];
    view.postEffectTarget = 1;
    HandOver(0, {0, 1});
    QoRenderBufferFlip();
    // What the hand-over would have made of a light the view's camera lists.
    view.rndrLights[0] = &light;
    view.rndrLightCount = 1;
    QoRenderFrame();
    Lines trace = Trace();
    const auto at = [&](const char* line) { return std::find(trace.begin(), trace.end(), line); };
    ASSERT_NE(at("DeferredLights@0 1"), trace.end());
    ASSERT_NE(at("ForwardLights@0"), trace.end());
    EXPECT_LT(at("ForwardLights@0"), at("DeferredLights@0 1"));
    const auto chain = at("ChainRun");
    ASSERT_NE(chain, trace.end()) << ::testing::PrintToString(trace);
    EXPECT_NE(std::find(chain, trace.end(), "PassPush 7"), trace.end()) << "its Render ran";
    EXPECT_EQ(deferred.lightCount, 0) << "the frame end empties the list";
    EXPECT_EQ(deferred.enabled, 0);

    view.rndrLightCount = 0;
    QoRenderTrace.count = 0;
    HandOver(0, {0, 1});
    QoRenderBufferFlip();
    QoRenderFrame();
    trace = Trace();
    EXPECT_EQ(at("DeferredLights@0 1"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "PassPush 7"), trace.end());
    QoPostFilters = QoPostFilterRegistry{};
    view.rndrLights[0] = nullptr;
}

// The render thread draws the lists of the half the tick handed over, never
// those being built.
TEST_F(RenderTest, TheRenderFrameReplaysTheHalfHandedOver) {
    HandOver(0, {5});
    QoFrameBegin();
    QoFrameEnd();
    HandOver(0, {3});  // frame 2 being built
    QoRenderFrame();
    Lines trace = Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "DrawList@0 5"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "DrawList@0 3"), trace.end());
}

// The movie player's black frames: three frames through the frame end with
// view 0 cleared black and every view's lists put aside, then put back.
TEST_F(RenderTest, ThreeBlackFramesLeaveTheViewsAsTheyWere) {
    static std::vector<int> s_slotsSeen;
    s_slotsSeen.clear();
    QoFrameSteps steps = QoGetFrameSteps();
    steps.handOver = [] {
        int filled = 0;
        for (const QoEngineView& v : QoEngineViews)
            for (const auto& set : v.slots)
                for (QoDrawList* slot : set)
                    filled += slot != nullptr;
        s_slotsSeen.push_back(filled);
    };
    QoSetFrameSteps(&steps);
    QoEngineViews[0].active = 1;
    QoEngineViews[2].active = 1;
    HandOver(0, {0, 6});
    HandOver(2, {4});
    QoDrawList* before[kQoEngineViews][2][kQoEngineViewSlots];
    for (int32_t v = 0; v < kQoEngineViews; ++v)
        std::memcpy(before[v], QoEngineViews[v].slots, sizeof before[v]);
    const int32_t openFrames = QoOpenFrameCount;

    QoFlushBlackFrames();
    EXPECT_EQ(s_slotsSeen, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(QoFrameCount, 3u);
    EXPECT_EQ(QoOpenFrameCount, openFrames);
    EXPECT_EQ(QoFlushInProgress, 0);
    EXPECT_EQ(QoEngineViews[0].clearFlags, 0xB00u);
    EXPECT_EQ(QoEngineViews[0].clearDepth, 0.0f);
    for (int32_t v = 0; v < kQoEngineViews; ++v)
        EXPECT_EQ(std::memcmp(before[v], QoEngineViews[v].slots, sizeof before[v]), 0) << v;
}

// Each frame end wakes the render thread once and gets one rendered frame;
// the stop ends the thread without drawing.
TEST_F(RenderTest, OneWakeGivesOneRenderedFrame) {
    static plat::os::Handle s_presented = nullptr;
    static uint32_t s_renderThread = 0;
    s_presented = plat::os::createEvent(false, false);
    QoSetPostPresentCallback([] {
        s_renderThread = plat::os::currentThreadId();
        plat::os::setEvent(s_presented);
    });
    ASSERT_EQ(QoRenderThreadStart(), 1);
    EXPECT_EQ(QoRenderThreadStart(), 1);
    EXPECT_NE(QoDeviceLock, 0) << "the render thread needs the device lock";

    for (int32_t frame = 1; frame <= 4; ++frame) {
        QoFrameBegin();
        QoFrameEnd();
        ASSERT_EQ(plat::os::waitOne(s_presented, 10000), plat::os::kWaitObject0);
        // The tick after a frame waits for it: the count is the frame's own.
        QoCritSectEnter(QoDeviceLock);
        EXPECT_EQ(QoRenderFrameCounter.load(), 2 * frame);
        QoCritSectLeave(QoDeviceLock);
    }
    EXPECT_NE(s_renderThread, plat::os::currentThreadId());
    EXPECT_EQ(QoRenderThreadSelf.threadId, s_renderThread);
    EXPECT_TRUE(QoRenderThreadStop());
    EXPECT_FALSE(QoRenderThreadRunning());
    EXPECT_EQ(QoRenderFrameCounter.load(), 8);
    EXPECT_EQ(plat::os::waitOne(s_presented, 0), plat::os::kWaitTimeout);
    plat::os::closeHandle(s_presented);
}

// Waiting for the frames handed over returns at once without a render
// thread; with one, only after the last frame handed over is drawn (wakes
// that come while a frame draws give one more frame, which covers them), and
// no frame comes after it.
TEST_F(RenderTest, FinishingTheFramesWaitsForEveryFrameHandedOver) {
    static std::atomic<int32_t> s_presents{0};
    s_presents = 0;
    QoSetPostPresentCallback([] { s_presents.fetch_add(1); });
    QoRenderThreadFinishFrames();  // no render thread: nothing to wait for
    EXPECT_EQ(s_presents.load(), 0);

    ASSERT_EQ(QoRenderThreadStart(), 1);
    for (int32_t wake = 0; wake < 3; ++wake)
        QoRenderThreadWake();
    QoRenderThreadFinishFrames();
    const int32_t presented = s_presents.load();
    EXPECT_GE(presented, 1);
    EXPECT_LE(presented, 3);
    plat::os::sleepMs(50);
    EXPECT_EQ(s_presents.load(), presented) << "a frame was drawn after the wait";
    EXPECT_TRUE(QoRenderThreadStop());
}

// At a fixed frame time each tick waits for the frames handed over before
// it: frames ended back to back, each woken render thread would often find
// the next frame handed over before it took the device lock, and draw only
// that one.
TEST_F(RenderTest, AtAFixedFrameTimeEveryFrameEndedIsDrawn) {
    static std::atomic<int32_t> s_drawn{0};
    s_drawn = 0;
    QoSetPostPresentCallback([] { s_drawn.fetch_add(1); });
    ASSERT_EQ(QoRenderThreadStart(), 1);
    QoFixedFrameTime = 1.0f / 30.0f;
    constexpr int32_t kFrames = 100;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        QoFrameBegin();
        QoFrameEnd();
    }
    QoRenderThreadFinishFrames();
    EXPECT_EQ(s_drawn.load(), kFrames);
    EXPECT_EQ(QoRenderThreadFramesHanded(), uint32_t(kFrames));
    EXPECT_TRUE(QoRenderThreadStop());
}

// The close message comes while the tick holds its locks: woken then, the
// render thread is left waiting for the device lock (without the locks let go
// first, the stop would wait for it for ever).
intptr_t RenderTestCloseHook(plat::ui::Window*, uint32_t message, uintptr_t, intptr_t, int32_t*) {
    if (message == plat::ui::kMsgClose) {
        // The render thread stores its wait once it is past its stop check,
        // just before it takes the device lock.
        QoRenderThreadWaitTicks.store(UINT64_MAX);
        QoRenderThreadWake();
        for (int i = 0; i < 2000 && QoRenderThreadWaitTicks.load() == UINT64_MAX; ++i)
            plat::os::sleepMs(1);
        plat::os::sleepMs(1);
    }
    return 0;
}

void CloseWhileTheRenderThreadWaits() {
    g_pcSettings = PCSettings();
    QoDeviceRecord.displayWidth = 1280;
    QoDeviceRecord.displayHeight = 720;
    QoCreateAppWindow(nullptr, plat::ui::kSwShowNormal, 0);
    QoAddMessageHook(RenderTestCloseHook);
    std::fputs("playing\n", stderr);
    QoRenderThreadStart();
    QoFrameBegin();
    plat::ui::postCloseRequest();
    QoFrameEnd();
    std::fputs("not reached\n", stderr);
}

void RenderTestSaySaved() {
    std::fputs(QoRenderThreadRunning() ? "render thread running\n" : "render thread stopped\n",
               stderr);
}

// The close message in the tick's pump releases the tick's locks and stops
// the render thread before the device goes.
TEST_F(RenderTest, TheCloseStopsTheRenderThreadFirst) {
    // Other tests of the program leave threads behind; a plain fork could
    // copy one of their held locks into the child and hang it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QoShutdownSteps steps = {RenderTestSaySaved, nullptr, nullptr, nullptr};
    QoSetShutdownSteps(&steps);
    EXPECT_EXIT(CloseWhileTheRenderThreadWaits(), testing::ExitedWithCode(0),
                "playing\nrender thread stopped\n$");
    QoSetShutdownSteps(nullptr);
}

}  // namespace
