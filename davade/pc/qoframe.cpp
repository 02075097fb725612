#include "davade/pc/qoframe.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopump.h"
#include "davade/qofile/qotimer.h"
#include "platform/os.h"

constinit int32_t QoOpenFrameCount = 0;
constinit uint8_t QoTimePaused = 0;
constinit float QoUnpausedTime = 0.0f;
constinit uint8_t QoBlinkFlag = 0;

namespace {

constinit QoFrameEndCallback g_frameEndCallback = nullptr;
constinit bool g_frameStampSet = false;

constexpr float kFrameTimeCap = 0.1f;
constexpr uint64_t kPresentPeriodNs = 1'000'000'000ull / 60;

// Stands in for the present of a display refreshing at 60 Hz.
void WaitForPresent() {
    if (!g_frameStampSet || plat::os::testClockEnabled())
        return;
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    uint64_t elapsed = now - QoFrameStartStamp;
    uint64_t period = kPresentPeriodNs * plat::os::clockFrequency() / 1'000'000'000ull;
    if (elapsed < period)
        plat::os::sleepMs(uint32_t((period - elapsed) * 1000 / plat::os::clockFrequency()));
}

}  // namespace

int QoFrameBegin() {
    ++QoOpenFrameCount;
    return 1;
}

int QoSystemTick(int) {
    QoPumpMessages();
    return 1;
}

float QoFrameEnd() {
    WaitForPresent();
    if (g_frameEndCallback)
        g_frameEndCallback();
    QoSystemTick(0);

    uint64_t now = 0;
    QoTimerGetTicks(&now);
    float frameTime = g_frameStampSet ? QoTimerTicksToSeconds(now - QoFrameStartStamp) : 0.0f;
    QoFrameStartStamp = now;
    g_frameStampSet = true;
    if (frameTime > kFrameTimeCap)
        frameTime = kFrameTimeCap;

    QoFrameTime = frameTime;
    ++QoFrameCount;
    --QoOpenFrameCount;
    if (!QoTimePaused)
        QoUnpausedTime += frameTime;
    return frameTime;
}

void QoSetFrameEndCallback(QoFrameEndCallback callback) { g_frameEndCallback = callback; }

void QoFrameResetForTests() {
    QoOpenFrameCount = 0;
    g_qoQuitting = 0;
    QoTimePaused = 0;
    QoUnpausedTime = 0.0f;
    QoFrameTime = 0.0f;
    QoFrameCount = 0;
    g_frameEndCallback = nullptr;
    QoFrameStartStamp = 0;
    g_frameStampSet = false;
}
