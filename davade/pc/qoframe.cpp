#include "davade/pc/qoframe.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qocapture.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoframedebug.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoblendshape.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoframehandover.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtlanim.h"
#include "davade/qo3d/qopostaccum.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qofile/qotimer.h"
#include "davade/qosound/qosoundrumble.h"
#include "platform/os.h"

constinit int32_t QoOpenFrameCount = 0;
constinit uint8_t QoTimePaused = 0;
constinit float QoUnpausedTime = 0.0f;
constinit uint8_t QoBlinkFlag = 0;
constinit uint64_t QoTickStartStamp = 0;
constinit uint64_t QoLastTickStamp = 0;
constinit float QoTickMicroseconds = 0.0f;
constinit float QoFixedFrameTime = 0.0f;
constinit uint8_t QoFrameNoCapOnce = 0;
constinit int32_t QoFrameBackgroundMode = 0;
constinit int32_t QoFrameDrawCount = 0;

namespace {

constexpr float kFrameTimeCap = 0.1f;
constexpr uint32_t kFrameLimitFirst = 0x8000;
constexpr uint32_t kFrameLimitSecond = 0x1000;
constexpr uint32_t kFrameInactiveSleepMs = 10;

constexpr QoFrameSteps kFrameDefaultSteps = {
    QoInputBeginFrame,
    nullptr,
    nullptr,
    nullptr,
    QoFrameHandOver,
    QoRenderThreadWake,
    {nullptr, nullptr},
    QoMovieGrabFrameStep,
    QoScreenshotFlush,
    QoInputMouseExclusiveRelease,
    QoInputMouseExclusiveSet,
};

constinit QoFrameSteps g_frameSteps = kFrameDefaultSteps;
constinit QoFrameEndCallback g_frameEndCallback = nullptr;
constinit QoFrameEndCallback g_frameEndDrawHook = nullptr;
constinit bool g_frameStampSet = false;
// The main thread's tick holds its locks (between taking and releasing them).
constinit bool g_frameTickHoldsLocks = false;

void FrameRun(void (*step)()) {
    if (step)
        step();
}

uint64_t FrameNow() {
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    return now;
}

// Seconds since the frame start stamp, which moves to now. The first frame
// end has nothing to measure from.
float FrameMeasure() {
    uint64_t now = FrameNow();
    float seconds = g_frameStampSet && now >= QoFrameStartStamp
                        ? QoTimerTicksToSeconds(now - QoFrameStartStamp)
                        : 0.0f;
    QoFrameStartStamp = now;
    g_frameStampSet = true;
    return seconds;
}

void FrameReadEnginePad() {
    if (QoPadEngine)
        QoPadRead(QoPadEngine);
}

void FrameTakeLocks() {
    QoCritSectEnter(QoRenderListLock(0));
    QoCritSectEnter(QoRenderListLock(1));
    QoRndrDeviceLock();
    g_frameTickHoldsLocks = true;
}

void FrameReleaseLocks() {
    g_frameTickHoldsLocks = false;
    QoRndrDeviceUnlock();
    QoCritSectLeave(QoRenderListLock(1));
    QoCritSectLeave(QoRenderListLock(0));
}

// The window is inactive and the game pauses: nothing but the pump runs,
// every 10 ms, until the window is back (or the quit message comes).
void FrameInactiveWait() {
    const QoFrameSteps& steps = g_frameSteps;
    int32_t exclusive = steps.mouseExclusiveRelease ? steps.mouseExclusiveRelease() : 0;
    // Every voice stops and both music streams pause until the window is back.
    if (QoSoundEventManager* sound = QoSoundEventManager::Get())
        sound->StopAll();
    QoPadStopAllRumble();
    while (!QoWindowActive) {
        QoFrameSleepMs(kFrameInactiveSleepMs);
        if (!QoPumpMessages())
            break;
    }
    QoTimerGetTicks(&QoFrameStartStamp);
    QoSoundResumeMusic();
    if (steps.mouseExclusiveSet)
        steps.mouseExclusiveSet(exclusive);
}

void FramePumpMessages() {
    if (g_pcSettings.pumpSuppression)
        return;
    bool away = !QoWindowActive && QoHardwareStarted;
    if (away && QoNoFocusMode == 0) {
        FrameInactiveWait();
        return;
    }
    if (away && QoNoFocusMode == 1)
        QoFrameSleepMs(1);
    QoPumpMessages();
}

void FrameHandOver() {
    // The render thread's clock moves on by the last ended frame's time.
    QoRenderTimeIncrement = QoFrameTime;
    FrameRun(g_frameSteps.streamedReads);
    QoRenderBufferSetFrameLimits(kFrameLimitFirst, kFrameLimitSecond);
    QoRenderBufferStartArea();
    FrameRun(g_frameSteps.handOver);
    QoRenderBufferFlip();
}

float FrameEndShort() {
    FrameRun(g_frameSteps.postTiming);
    FrameReadEnginePad();
    QoSystemTick(0);
    float frameTime = FrameMeasure();
    if (QoFixedFrameTime != 0.0f)
        frameTime = QoFixedFrameTime;
    QoFrameTime = frameTime;
    return frameTime;
}

}  // namespace

int QoFrameBegin() {
    ++QoOpenFrameCount;
    return 1;
}

int QoSystemTick(int) {
    const QoFrameSteps& steps = g_frameSteps;
    // The light pass and the caster registration follow the settings'
    // shadow switch and shadow method.
    QoLightSettings.shadowsEnabled = g_pcSettings.ShadowsEnabled;
    QoLightSettings.shadowMethod = g_pcSettings.shadowMethod;
    // The pool records of scenes loaded in the background since the last
    // frame: the pool is this thread's.
    QoDynamicLightSyncPending();
    QoTickStartStamp = FrameNow();
    FrameRun(steps.controllerFrameStart);
    // At a fixed frame time every frame is drawn: the render thread, drawing
    // only the newest frame handed over, would otherwise skip those it was
    // too slow to wake for on a loaded machine, and its clock with them.
    if (QoFixedFrameTime != 0.0f)
        QoRenderThreadFinishFrames();

    FrameTakeLocks();
    // Under the device lock: the render side's next shading-context
    // selection takes effect whatever it selected before.
    QoRndrSetShadingContext(-1);
    FramePumpMessages();
    FrameHandOver();
    // The close message may have released them already (QoWindowClose).
    if (g_frameTickHoldsLocks)
        FrameReleaseLocks();
    FrameRun(steps.wake);

    QoTickMicroseconds = QoTickStartStamp >= QoLastTickStamp
                             ? QoTimerTicksToMicroseconds(QoTickStartStamp - QoLastTickStamp)
                             : 0.0f;
    QoLastTickStamp = FrameNow();
    QoDrawListFrameReset();
    QoDeferredLightsNextFrame();
    QoAnimScratchFrameReset();
    // Material texture coordinates move on by the last frame's time.
    QoMtlAnimUpdate(QoFrameTime);
    QoBlendShapeCacheClear();
    FrameRun(steps.endOfTick[0]);
    FrameRun(steps.endOfTick[1]);
    return 1;
}

void QoTickWithCallback(int value, void (*callback)()) {
    if (callback)
        callback();
    QoSystemTick(value);
}

float QoFrameEnd() {
    if (QoFrameBackgroundMode)
        return FrameEndShort();

    const QoFrameSteps& steps = g_frameSteps;
    QoFrameSleep();
    if (g_frameEndCallback)
        g_frameEndCallback();
    if (g_frameEndDrawHook)
        g_frameEndDrawHook();
    QoFrameDebugPass();
    QoSystemTick(0);
    FrameRun(steps.postTick);

    float frameTime = FrameMeasure();
    if (QoFrameNoCapOnce)
        QoFrameNoCapOnce = 0;
    else if (frameTime > kFrameTimeCap)
        frameTime = kFrameTimeCap;

    FrameRun(steps.postTiming);
    FrameReadEnginePad();
    if (QoFixedFrameTime != 0.0f)
        frameTime = QoFixedFrameTime;

    // While a capture accumulates sub-frames the next frame's time is the
    // filter's sub-step; the grab step runs when no output is pending.
    if (QoPostFilters.motionAccum && QoMotionAccumStepPending) {
        int32_t grab = 1;
        FrameTakeLocks();
        const float step = QoMotionAccumStepQuery(&grab);
        FrameReleaseLocks();
        if (step != 0.0f) {
            frameTime = step;
            QoFilterTimeSwitch = 1;
        }
        if (grab)
            FrameRun(steps.movieGrabFrame);
    } else {
        FrameRun(steps.movieGrabFrame);
    }
    FrameRun(steps.screenshotFlush);

    ++QoFrameCount;
    --QoOpenFrameCount;
    QoFrameDrawCount = 0;
    if (!QoTimePaused)
        QoUnpausedTime += frameTime;
    QoFrameTime = frameTime;
    // Texture animations advance once per frame, by its time.
    QoTexAnimUpdate(frameTime);
    return frameTime;
}

void QoSetFrameEndCallback(QoFrameEndCallback callback) { g_frameEndCallback = callback; }

void QoSetFrameEndDrawHook(QoFrameEndCallback hook) { g_frameEndDrawHook = hook; }

void QoSetFrameSteps(const QoFrameSteps* steps) {
    g_frameSteps = steps ? *steps : kFrameDefaultSteps;
}

const QoFrameSteps& QoGetFrameSteps() { return g_frameSteps; }

void QoSystemTickReleaseLocks() {
    if (g_frameTickHoldsLocks)
        FrameReleaseLocks();
}

void QoFrameResetForTests() {
    QoRenderThreadStop();
    QoOpenFrameCount = 0;
    g_qoQuitting = 0;
    QoTimePaused = 0;
    QoUnpausedTime = 0.0f;
    QoFrameTime = 0.0f;
    QoFrameCount = 0;
    g_frameEndCallback = nullptr;
    g_frameEndDrawHook = nullptr;
    g_frameSteps = kFrameDefaultSteps;
    QoFrameStartStamp = 0;
    g_frameStampSet = false;
    QoTickStartStamp = QoLastTickStamp = 0;
    QoTickMicroseconds = 0.0f;
    QoFixedFrameTime = 0.0f;
    QoFrameNoCapOnce = 0;
    QoFrameBackgroundMode = 0;
    QoFrameDrawCount = 0;
    QoRndrDeviceLockCount = 0;
    g_frameTickHoldsLocks = false;
    QoRenderBufferResetForTests();
    QoEngineViewResetForTests();
    QoPostFrameResetForTests();
    QoPadRumbleStatesResetForTests();
}
