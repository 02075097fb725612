#include "davade/pc/qorenderthread.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodynlight.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorndrframe.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qorndrtotex.h"
#include "davade/qo3d/qorndrviews.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qosortbatch.h"
#include "davade/qo3d/qostencilshadowpass.h"
#include "davade/qo3d/qostilltex.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/qoviewpolygon.h"
#include "davade/qo3d/qovolumelight.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "platform/gfx/device.h"
#include "platform/os.h"

#include <atomic>
#include <cstring>

constinit QoRenderThreadIdentity QoRenderThreadSelf = {};
constinit std::atomic<int32_t> QoRenderFrameCounter{0};
constinit uint8_t QoRenderFrameFreeze = 0;
constinit std::atomic<float> QoRenderClock = 0.0f;
constinit float QoRenderTimeIncrement = 0.0f;
constinit float QoFrameConstant[4] = {};
constinit uint8_t QoFlushInProgress = 0;
constinit std::atomic<uint64_t> QoRenderThreadWaitTicks{0};
constinit uint64_t QoRenderFrameTicks = 0;

namespace {

constexpr int32_t kRenderThreadPassDepth = 6;
constexpr int32_t kRenderThreadPassPrePass = 1;
constexpr int32_t kRenderThreadPassDraw = 2;
constexpr int32_t kRenderThreadPassSlot3 = 4;
constexpr int32_t kRenderThreadPassPost = 5;
constexpr uint32_t kRenderThreadColourAll = 15;

// Frames handed over (counted by the wake step) and the count the render
// thread had seen when it took the frame it last drew.
constinit std::atomic<uint32_t> g_renderThreadHanded{0};
constinit std::atomic<uint32_t> g_renderThreadDrawn{0};

// The frame's seams for the two passes: each is recorded in the trace, then
// run for the view.
void RenderThreadStencilShadows(int32_t view) {
    QoRenderTraceAdd(kQoRopStencilShadows, view, 0);
    if (view >= 0 && view < kQoViews)
        QoStencilShadowPass(&QoViews[view]);
}

void RenderThreadLightPass(int32_t view) {
    QoRenderTraceAdd(kQoRopLightPass, view, 0);
    QoRndrDynamicLightPass(view);
}

constexpr QoRenderFrameSteps kRenderThreadDefaultSteps = {
    QoRndrFrameFilters, RenderThreadStencilShadows, RenderThreadLightPass};

struct RenderThreadState {
    plat::os::Handle thread;
    plat::os::Handle wakeEvent;
    const char* wakeEventName;
    std::atomic<uint8_t> stop;
    // Raised by the thread once it has published QoRenderThreadSelf: the
    // start waits for it, so the main thread's reads of the identity come
    // after the thread's write.
    std::atomic<uint8_t> running;
};

constinit RenderThreadState g_renderThread = {nullptr, nullptr, nullptr, {0}, {0}};
constinit QoRenderFrameSteps g_renderThreadSteps = kRenderThreadDefaultSteps;
constinit QoRenderCallback g_renderThreadPrePresent = nullptr;
constinit QoRenderCallback g_renderThreadPostPresent = nullptr;
// Three per-frame values of the render frame and three of its end.
constinit uint8_t g_renderThreadFrameBytes[3] = {};
constinit int32_t g_renderThreadEndValues[3] = {};

// The device lock of a render thread started before the device layer made
// one: made once, kept for the process (the lock table cannot give it back).
int32_t RenderThreadOwnDeviceLock() {
    static const int32_t lock = QoCritSectCreate("QoDeviceLock");
    return lock;
}

// The counter relative to the engine's start stamp; a counter below the
// stamp is taken as having wrapped at 2^63 - 1.
uint64_t RenderThreadSinceStart() {
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    uint64_t base = QoTimerGetBase();
    return now >= base ? now - base : now + (uint64_t(INT64_MAX) - base);
}

// A view that draws straight into the back buffer leaves the frame colour
// target without its picture: when a filter that reads the frame colour
// runs, the back buffer is copied into it first.
void RenderThreadGrabFrame(const QoEngineView& view) {
    QoTexture* colour = QoDeviceRecord.sceneTargets[0];
    if (view.sceneTargetsWord || !colour)
        return;
    const QoPostFilterRegistry& r = QoPostFilters;
    QoPostFilterGen* const readers[] = {r.speedBlur, r.ssao, r.lens, r.edgeAA};
    for (QoPostFilterGen* f : readers)
        if (f && f->IsActive()) {
            QoRndrReadbackTexture(colour, 0);
            return;
        }
}

// The post-filter chain with the cached bindings forgotten around it, and
// the back buffer bound again after it; the last filter draws into the back
// buffer when the view's final pass does (screen kind 4).
void RenderThreadChainPass(const QoEngineView& view) {
    QoRndrForgetSamplerBindings();
    QoRndrForgetShaderObject();
    RenderThreadGrabFrame(view);
    QoPostFilterChainRun(view.screenKind == 4 ? 1 : 0);
    QoRndrForgetShaderObject();
    QoRndrBindBackBufferTargets();
}

// One of the view's draw passes: the record of the view and the slot's
// phase, no pass when the slot is empty.
void RenderThreadDrawPass(int32_t index, int32_t slot, const QoDrawList* list) {
    const QoRndrPassMark mark = {uint8_t(index), list ? uint8_t(slot) : kQoPassMarkNone,
                                 uint8_t(slot)};
    QoViewDrawPass(&mark);
}

void RenderThreadSlot0(int32_t index, const QoEngineView& view, uint32_t clearColour,
                       QoDrawList* list) {
    QoPushRenderPhase(kRenderThreadPassDepth);
    if (QoPostFilters.deferred) {
        QoRenderTraceAdd(kQoRopForwardLights, index, 0);
        QoDeferredForwardLightSetUp(view.forwardLights[0], 0);
        QoDeferredForwardLightSetUp(view.forwardLights[1], 1);
    }
    QoPopRenderPhase();
    QoViewApplyViewport(&view);
    QoViewBindTargets(index);
    QoRndrClear(view.clearFlags | kQoClearColour, clearColour, 1.0f, view.clearRects,
                view.clearRectCount);

    if (view.depthPrePass && !QoDepthPrePassOverride && QoShaderLevel >= 6) {
        QoPushRenderPhase(kRenderThreadPassPrePass);
        QoRndrSetPassViewport();
        QoRndrSetColourWrites(0);
        QoDrawListReplayPrePass(index, list);
        QoRndrSetColourWrites(kRenderThreadColourAll);
        QoRndrSetScissorTest(0);
        QoPopRenderPhase();
    }

    QoPushRenderPhase(kRenderThreadPassDraw);
    QoRndrSetPassViewport();
    RenderThreadDrawPass(index, kQoViewSlotScene, list);
    QoRndrSetScissorTest(0);
    QoViewBindTargets(index);
    QoPopRenderPhase();
    QoRndrSetColourWrites(kRenderThreadColourAll);
}

// The view's light list handed to the deferred filter, which is switched on
// while the view has lights; its Render runs in the chain.
void RenderThreadDeferredLights(const QoEngineView& view, int32_t index) {
    QoDeferredFilter* f = QoPostFilters.deferred;
    if (!f)
        return;
    int32_t count = view.rndrLightCount;
    count = count < 0 ? 0 : count > kQoDeferredViewLights ? kQoDeferredViewLights : count;
    f->lights = view.rndrLights;
    f->lightCount = count;
    if (count > 0) {
        QoRenderTraceAdd(kQoRopDeferredLights, index, count);
        QoPostEffectEnable(QO_POSTFX_DEFERRED);
    }
}

void RenderThreadDeferredLighting(int32_t index, const QoEngineView& view) {
    QoRndrBindSceneTargetsOnce();
    QoPushRenderPhase(kRenderThreadPassPost);
    RenderThreadDeferredLights(view, index);
    if (index == 0 && !g_pcSettings.UseHires) {
        if (view.stencilShadows && g_renderThreadSteps.stencilShadowPass)
            g_renderThreadSteps.stencilShadowPass(index);
        if (g_pcSettings.dynamicLightQuality < 2 && g_renderThreadSteps.dynamicLightPass)
            g_renderThreadSteps.dynamicLightPass(index);
    } else {
        RenderThreadChainPass(view);
    }
    QoShaderManagerClosePass();
    QoPopRenderPhase();
}

void RenderThreadDrawSlot(int32_t index, int32_t slot, QoDrawList* list, int32_t pass) {
    if (pass >= 0)
        QoPushRenderPhase(pass);
    QoViewBindTargets(index);
    RenderThreadDrawPass(index, slot, list);
    if (pass >= 0)
        QoPopRenderPhase();
}

// The listed item batches are sorted once a frame, by the distance to the
// frame's main camera, before any view draws them; the view record the
// last view set is left as it was.
void RenderThreadSortBatches(const QoRenderFrameRecord& frame) {
    const QoVec4 kept = QoRndrView.cameraPosition;
    QoRndrView.cameraPosition = {frame.cameraPosition[0], frame.cameraPosition[1],
                                 frame.cameraPosition[2], 1.0f};
    QoRndrSortFrameBatches();
    QoRndrView.cameraPosition = kept;
}

void RenderThreadView(int32_t index, QoRenderFrameRecord& frame) {
    QoEngineView& view = QoEngineViews[index];
    QoDrawList** slots = QoEngineViewRenderSlots(index);
    // The view's settings as the frame handed them over (the render
    // thread's own copy: the main thread writes the view's for the next).
    QoPostEffectSettings& settings = frame.postEffectSettings[index];

    QoViewPolygonBegin(view.clipPoints, view.clipPointCount);
    QoViewSelectLights(index);
    QoViewMakeCurrent(index);
    QoViewSceneSetup(index);
    QoViewPassPrepare(index);
    QoMainFilterViewExposure(index, &settings, 1, 0.0f);

    if (slots[kQoViewSlotScene]) {
        RenderThreadSlot0(index, view, frame.clearColour[index], slots[kQoViewSlotScene]);
        QoViewVolumeLightPass(&view);
        QoRndrStencilValuesPass(&view);
    } else {
        QoViewBindTargets(index);
        QoRndrClear(kQoClearColour, 0xFF000000u, 1.0f, nullptr, 0);
    }

    if (slots[kQoViewSlotDeferred] && view.postEffectTarget &&
        (QoPostEffectOptions & QO_POSTFX_DEFERRED))
        RenderThreadDeferredLighting(index, view);

    if (slots[kQoViewSlot2]) {
        RenderThreadDrawSlot(index, kQoViewSlot2, slots[kQoViewSlot2], -1);
        QoViewBindTargets(index);
    }
    if (slots[kQoViewSlot3])
        RenderThreadDrawSlot(index, kQoViewSlot3, slots[kQoViewSlot3], kRenderThreadPassSlot3);

    QoRndrTakeCapture(index, view.captureTargets[0]);
    QoMainFilterViewExposure(index, &settings, 0, 0.0f);

    // The view's post effects: the settings masked and applied, then the
    // chain when any effect is on.
    QoPushRenderPhase(kRenderThreadPassPost);
    const bool effects = QoPostEffectApplySettings(&view, 0, kQoTargetBackBuffer, &settings, true);
    QoRenderTraceAdd(kQoRopPostEffects, index, effects ? 1 : 0);
    if (effects)
        RenderThreadChainPass(view);
    QoPopRenderPhase();

    QoViewSceneFinish(index);

    if (slots[kQoViewSlot5])
        RenderThreadDrawSlot(index, kQoViewSlot5, slots[kQoViewSlot5], kRenderThreadPassDraw);

    QoRndrTakeCapture(index, view.captureTargets[1]);
    QoViewClearLights(index);

    if (QoDrawList* overlay = slots[kQoViewSlotOverlay]) {
        QoViewBindTargets(index);
        if (view.clearFlags)
            QoRndrClear(kQoClearDepthStencil | kQoClearStencil, 0, 1.0f, view.clearRects,
                        view.clearRectCount);
        QoPushRenderPhase(kRenderThreadPassDraw);
        RenderThreadDrawPass(index, kQoViewSlotOverlay, overlay);
        QoPopRenderPhase();
        QoViewBindTargets(index);
    }

    QoViewEnd(index);
    QoViewPolygonBegin(nullptr, 0);
}

}  // namespace

void QoSetPrePresentCallback(QoRenderCallback callback) { g_renderThreadPrePresent = callback; }

void QoSetPostPresentCallback(QoRenderCallback callback) { g_renderThreadPostPresent = callback; }

void QoSetRenderFrameSteps(const QoRenderFrameSteps* steps) {
    g_renderThreadSteps = steps ? *steps : kRenderThreadDefaultSteps;
}

int QoRenderThreadStart() {
    RenderThreadState& r = g_renderThread;
    if (r.thread)
        return 1;
    if (!QoDeviceLock)
        QoDeviceLock = RenderThreadOwnDeviceLock();
    r.stop.store(0);
    r.running.store(0);
    r.thread = plat::os::createThread(QoRenderThreadProc, nullptr, 0, true, "renderThread");
    if (!r.thread) {
        QO_ERROR("QoRenderThreadStart: the render thread cannot be created");
        return 0;
    }
    r.wakeEvent = plat::os::createEvent(false, false);
    r.wakeEventName = kQoRenderThreadEventName;
    plat::os::resumeThread(r.thread);
    while (!r.running.load(std::memory_order_acquire))
        plat::os::sleepMs(0);
    return 1;
}

uint32_t QoRenderThreadProc(void*) {
    RenderThreadState& r = g_renderThread;
    QoRenderThreadSelf = {1, plat::os::currentThreadId()};
    r.running.store(1, std::memory_order_release);
    for (;;) {
        uint64_t t0 = RenderThreadSinceStart();
        plat::os::waitOne(r.wakeEvent, plat::os::kInfinite);
        if (r.stop.load())
            break;
        QoRenderThreadWaitTicks.store(RenderThreadSinceStart() - t0, std::memory_order_relaxed);
        // A wake whose frame an earlier draw took already (its count was
        // read before its event was set) draws nothing: the wait for the
        // frames handed over has seen that frame drawn.
        if (g_renderThreadHanded.load(std::memory_order_acquire) ==
            g_renderThreadDrawn.load(std::memory_order_acquire))
            continue;

        QoRndrDeviceLock();
        // Every frame handed over by now is complete (the hand-over runs
        // under this lock): the one drawn here is the newest of them.
        const uint32_t taken = g_renderThreadHanded.load(std::memory_order_acquire);
        QoRenderFrame();
        g_renderThreadDrawn.store(taken, std::memory_order_release);
        QoRndrDeviceUnlock();
    }
    return 0;
}

void QoRenderThreadWake() {
    if (g_renderThread.wakeEvent) {
        g_renderThreadHanded.fetch_add(1, std::memory_order_release);
        plat::os::setEvent(g_renderThread.wakeEvent);
    }
}

void QoRenderThreadFinishFrames() {
    const RenderThreadState& r = g_renderThread;
    if (!r.thread ||
        (QoRenderThreadSelf.set && plat::os::currentThreadId() == QoRenderThreadSelf.threadId))
        return;
    const uint32_t handed = g_renderThreadHanded.load(std::memory_order_acquire);
    while (int32_t(g_renderThreadDrawn.load(std::memory_order_acquire) - handed) < 0 &&
           !r.stop.load())
        plat::os::sleepMs(1);
}

bool QoRenderThreadStop() {
    RenderThreadState& r = g_renderThread;
    if (!r.thread)
        return true;
    r.stop.store(1);
    if (plat::os::currentThreadId() == QoRenderThreadSelf.threadId && QoRenderThreadSelf.set)
        return false;
    plat::os::setEvent(r.wakeEvent);
    plat::os::joinThread(r.thread);
    plat::os::closeHandle(r.wakeEvent);
    r.thread = nullptr;
    r.wakeEvent = nullptr;
    r.wakeEventName = nullptr;
    QoRenderThreadSelf = {};
    return true;
}

bool QoRenderThreadRunning() { return g_renderThread.thread != nullptr; }

uint32_t QoRenderThreadFramesHanded() {
    return g_renderThreadHanded.load(std::memory_order_acquire);
}

void QoRenderFrame() {
    uint64_t start = 0;
    QoTimerGetTicks(&start);
    QoRenderClock.store(QoRenderClock.load(std::memory_order_relaxed) + QoRenderTimeIncrement,
                        std::memory_order_relaxed);
    std::memset(g_renderThreadFrameBytes, 0, sizeof g_renderThreadFrameBytes);
    if (g_renderThreadSteps.frameStart)
        g_renderThreadSteps.frameStart();

    // The textures the loaders handed over are complete device textures:
    // the render side takes them, so the hand-over ring never fills over a
    // run of level loads.
    while (QoTexQueueTake()) {
    }
    // The jobs the frame queued (deformed vertices and the like) are done
    // before anything is drawn.
    QoRndrWaitJobs();
    // The frame's first shading-context selection always takes effect.
    QoRndrSetShadingContext(-1);

    QoRndrFrameConstants.time[0] = QoRenderClock.load(std::memory_order_relaxed);
    QoRndrFrameStart();
    // The views draw straight into the back buffer: no filter brings the
    // scene targets to it yet.
    QoPostPassBegin(kQoTargetBackBuffer);
    QoRndrSceneState = 2;
    QoRenderFrameRecord& frame = QoRenderFrameBegin();
    RenderThreadSortBatches(frame);
    // The render-to-texture targets first: the views' quads show them.
    QoRndrTargetsReplay();
    for (int32_t view = 0; view < kQoEngineViews; ++view)
        if (view == 0 || QoEngineViews[view].active)
            RenderThreadView(view, frame);

    if (QoFinalOverlayList) {
        QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
        QoDrawListReplayFinalOverlay(QoFinalOverlayList);
    }

    QoPostFiltersClearFrameData();
    QoRndrFiltersEnd();

    if (!QoRenderFrameFreeze)
        ++QoRenderFrameCounter;
    uint64_t end = 0;
    QoTimerGetTicks(&end);
    QoRenderFrameTicks = end >= start ? end - start : 0;
    QoTimeBarRecord(-1, kQoTimeBarRenderColumn, start, end);

    QoRndrEndFrame();
    if (g_renderThreadPostPresent)
        g_renderThreadPostPresent();
}

void QoRndrEndFrame() {
    std::memset(g_renderThreadEndValues, 0, sizeof g_renderThreadEndValues);
    if (g_renderThreadPrePresent)
        g_renderThreadPrePresent();
    // A still copy asked for takes the finished picture.
    QoStillTexFrameEnd();
    QoRenderTraceAdd(kQoRopVertexConstant, -1, int32_t(kQoFrameConstantRegister));
    const bool device = QoDevice && QoDevice->device;
    if (device)
        QoD3DSetVertexShaderConstantF(kQoFrameConstantRegister, QoFrameConstant, 1);
    QoPopRenderPhase();
    QoRenderTraceAdd(kQoRopEndScene, -1, 0);
    if (device)
        QoD3DEndScene();
    QoRndrSceneOpen = 0;
    QoRenderTraceAdd(kQoRopPresent, -1, 0);
    if (device)
        QoD3DPresent(QoDevice, nullptr, nullptr, nullptr, nullptr);
    if (!QoRenderFrameFreeze)
        ++QoRenderFrameCounter;
}

void QoFlushBlackFrames() {
    uint8_t flushing = QoFlushInProgress;
    QoFlushInProgress = 1;

    QoDrawList* saved[kQoEngineViews][2][kQoEngineViewSlots] = {};
    bool wasActive[kQoEngineViews] = {};
    for (int32_t view = 0; view < kQoEngineViews; ++view) {
        QoEngineView& v = QoEngineViews[view];
        wasActive[view] = v.active != 0;
        if (!wasActive[view])
            continue;
        std::memcpy(saved[view], v.slots, sizeof v.slots);
        std::memset(v.slots, 0, sizeof v.slots);
    }

    // The frames opened here would leave the open-frame count three higher
    // than it was (and every later game frame would then end twice): it is
    // put back at the end.
    int32_t openFrames = QoOpenFrameCount;
    int first = QoFrameBegin();
    for (int pass = 0; pass < 3; ++pass) {
        if (pass > 0)
            QoFrameBegin();
        QoEngineViewSetClear(0, 0xB00, 0, 0.0f);
        QoFrameBegin();
        QoRndrDrawViews();
        QoFrameEnd();
    }
    if (first == 0)
        QoFrameBegin();
    QoOpenFrameCount = openFrames;

    for (int32_t view = 0; view < kQoEngineViews; ++view)
        if (wasActive[view])
            std::memcpy(QoEngineViews[view].slots, saved[view], sizeof saved[view]);
    QoFlushInProgress = flushing;
}

void QoRenderThreadResetForTests() {
    QoRenderThreadStop();
    QoRenderThreadSelf = {};
    QoRenderFrameCounter = 0;
    QoRenderFrameFreeze = 0;
    QoRenderClock = 0.0f;
    QoRenderTimeIncrement = 0.0f;
    std::memset(QoFrameConstant, 0, sizeof QoFrameConstant);
    QoFlushInProgress = 0;
    QoRenderThreadWaitTicks.store(0);
    QoRenderFrameTicks = 0;
    g_renderThreadHanded = 0;
    g_renderThreadDrawn = 0;
    g_renderThreadSteps = kRenderThreadDefaultSteps;
    g_renderThreadPrePresent = nullptr;
    g_renderThreadPostPresent = nullptr;
}
