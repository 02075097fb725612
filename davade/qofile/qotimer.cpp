#include "davade/qofile/qotimer.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qothread.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "davade/qofile/qojobqueue.h"
#include "platform/os.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "recordings are little-endian floats");

constinit uint64_t QoFrameStartStamp = 0;

namespace {

void TimerSleepDefault(uint32_t ms) { plat::os::sleepMs(ms); }

// Read by the boot sequence's thread as well as the main thread.
constinit std::atomic<QoFrameSleeper> g_timerSleeper{TimerSleepDefault};
constinit int32_t g_timerStopwatch = 0;
constinit uint64_t g_timerLastBlank = 0;

// What the recorder keeps beside the engine's recorder record: the buffer's
// start, the block it lies in with the engine heap that gave it (null: the C
// heap), the mode the recorder was started in and the file argument.
struct TimerRecordState {
    float* start;
    void* block;
    QoMemHeap* heap;
    int32_t startedMode;
    char file[kQoFrameRecordNameMax];
};
constinit TimerRecordState g_timerRecord = {};

// The recorder's buffer is its own, given back when the next recording
// starts: from the engine heap when one is installed, else the C heap.
void* TimerRecordAlloc(size_t bytes) {
    TimerRecordState& t = g_timerRecord;
    t.heap = QoMemGetHeap();
    if (t.heap)
        t.block =
            bytes <= UINT32_MAX ? QoMemHeapAllocAligned(t.heap, uint32_t(bytes), 16, 0) : nullptr;
    else
        t.block = std::malloc(bytes ? bytes : 1);
    return t.block;
}

void TimerRecordFree() {
    TimerRecordState& t = g_timerRecord;
    if (t.block) {
        if (t.heap)
            QoMemHeapFree(t.heap, t.block);
        else
            std::free(t.block);
    }
    t.block = nullptr;
    t.heap = nullptr;
    t.start = nullptr;
}

float TimerScaled(uint64_t reading, double scale) {
    uint64_t frequency = QoTimerGetFrequency(nullptr, nullptr);
    if (frequency == 0)
        return 0.0f;
    return float(double(reading) / double(frequency) * scale);
}

uint64_t TimerNow() {
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    return now;
}

// Seconds since the frame start stamp; 0 for a stamp ahead of the clock.
float TimerSinceStamp() {
    uint64_t now = TimerNow();
    return QoTimerTicksToSeconds(now >= QoFrameStartStamp ? now - QoFrameStartStamp : 0);
}

// Reads a recording into a new buffer; false (reported) when it cannot, or
// when a frame time in it is not a time a frame can take (not finite, or
// outside 0 to 1 s).
bool TimerRecordLoad(const char* file, float** start, int64_t* count) {
    int32_t handle = QoFileOpenEx(file, kQoFileModeRead, nullptr);
    if (!handle) {
        QO_WARNING("QoFrameRecordStart: cannot open the recording %s", file);
        return false;
    }
    int64_t length = QoFileGetLength(handle);
    if (length < 0 || length > kQoFrameRecordMaxBytes) {
        QoFileClose(handle);
        QO_WARNING("QoFrameRecordStart: the recording %s is too large", file);
        return false;
    }
    int64_t floats = length / int64_t(sizeof(float));
    int32_t bytes = int32_t(floats * int64_t(sizeof(float)));
    void* block = TimerRecordAlloc(size_t(bytes) + 4);
    bool read = block && QoFileRead(handle, block, bytes) == bytes;
    QoFileClose(handle);
    if (!read) {
        QO_WARNING("QoFrameRecordStart: cannot read the recording %s", file);
        TimerRecordFree();
        return false;
    }
    const float* times = static_cast<const float*>(block);
    for (int64_t i = 0; i < floats; ++i) {
        if (!(times[i] >= 0.0f && times[i] <= 1.0f)) {  // NaN fails too
            QO_WARNING(
                "QoFrameRecordStart: the recording %s holds a frame time that is not "
                "one (frame %lld)",
                file, static_cast<long long>(i));
            TimerRecordFree();
            return false;
        }
    }
    *start = static_cast<float*>(block);
    *count = floats;
    return true;
}

void TimerRecordSave() {
    const QoTimeRecorder& r = g_qoTimeRecorder;
    int32_t bytes = int32_t((r.cursor - g_timerRecord.start) * int64_t(sizeof(float)));
    int32_t handle = QoFileOpenEx(g_timerRecord.file, kQoFileModeWrite, nullptr);
    if (!handle) {
        QO_WARNING("QoFrameRecordStop: cannot create %s", g_timerRecord.file);
        return;
    }
    int32_t written = bytes ? QoFileWrite(handle, g_timerRecord.start, bytes) : 0;
    QoFileClose(handle);
    if (written != bytes)
        QO_WARNING("QoFrameRecordStop: %s was cut short", g_timerRecord.file);
}

}  // namespace

// ---------------------------------------------------------------------------
// Readings

void QoTimerRead(uint32_t* low, uint32_t* high) {
    uint64_t now = TimerNow();
    *low = uint32_t(now);
    *high = uint32_t(now >> 32);
}

void QoTimerGetTicks(uint64_t* reading) { *reading = plat::os::clockNow(); }

float QoTimerTicksToSeconds(uint64_t reading) { return TimerScaled(reading, 1.0); }

float QoTimerTicksToMilliseconds(uint64_t reading) { return TimerScaled(reading, 1000.0); }

float QoTimerTicksToMicroseconds(uint64_t reading) { return TimerScaled(reading, 1000000.0); }

float QoTimerTicksToLines(uint64_t reading) { return TimerScaled(reading, 272.0 * 60.0); }

int32_t QoTimerNowMs() {
    uint64_t now = TimerNow();
    uint64_t base = QoTimerGetBase();
    float ms = QoTimerTicksToMilliseconds(now >= base ? now - base : 0);
    return ms >= 2147483648.0f ? INT32_MAX : int32_t(ms);
}

int32_t QoTimerStart() {
    g_timerStopwatch = QoTimerNowMs();
    return g_timerStopwatch;
}

int32_t QoTimerElapsedMs() { return QoTimerNowMs() - g_timerStopwatch; }

// ---------------------------------------------------------------------------
// Frame pacing

QoFrameSleeper QoFrameSetSleeper(QoFrameSleeper sleeper) {
    return g_timerSleeper.exchange(sleeper ? sleeper : TimerSleepDefault);
}

void QoFrameSleepMs(uint32_t ms) { g_timerSleeper.load()(ms); }

void QoFrameSleep() {
    QoJobQueue* queue = bgProcQueue();
    if (!g_qoJobRunning.load() && (!queue || QoJobQueueIsEmpty(queue)))
        return;
    float ms = (1.0f / 60.0f - TimerSinceStamp()) * 1000.0f;
    if (ms < 1.0f)
        ms = 1.0f;
    g_timerSleeper.load()(uint32_t(ms));
}

int32_t QoFrameRateSetMode(int32_t mode) {
    int32_t previous = g_qoSettingsWords.frameRateMode;
    if (mode < 1 || mode > 3)
        return previous;
    g_qoSettingsWords.frameRateMode = mode;
    g_qoSettingsWords.frameRate = mode == 3 ? 30.0f : 60.0f;
    return previous;
}

uint64_t QoFrameBlankCount() {
    uint64_t frequency = QoTimerGetFrequency(nullptr, nullptr);
    if (frequency == 0)
        return 0;
    uint64_t now = TimerNow();
    return now / frequency * 60 + now % frequency * 60 / frequency;
}

// With mode m the wait covers k = m - 1 blanks, a period of k / rate seconds.
// When k blanks have passed since the last wait, a frame that took between 0.9
// and 1.1 periods is held to 1.1 periods (so it does not slip half a frame);
// otherwise the wait lasts until k blanks have passed. Without a known
// frequency nothing is counted and nothing waits.
void QoFrameRateWait() {
    if (QoTimerGetFrequency(nullptr, nullptr) == 0)
        return;
    int32_t mode = g_qoSettingsWords.frameRateMode;
    uint64_t k = mode >= 1 && mode <= 3 ? uint64_t(mode - 1) : 0;
    float rate = g_qoSettingsWords.frameRate;
    double period = rate > 0.0f ? double(k) / double(rate) : 0.0;
    if (QoFrameBlankCount() - g_timerLastBlank >= k) {
        double t = TimerSinceStamp();
        if (t >= 0.9 * period && t <= 1.1 * period) {
            while ((t = TimerSinceStamp()) < 1.1 * period) {
                double ms = (1.1 * period - t) * 1000.0;
                g_timerSleeper.load()(ms < 1.0 ? 1u : uint32_t(ms));
            }
        }
    } else {
        while (QoFrameBlankCount() - g_timerLastBlank < k)
            g_timerSleeper.load()(1);
    }
    g_timerLastBlank = QoFrameBlankCount();
}

// ---------------------------------------------------------------------------
// Frame-time recorder

void QoFrameRecordStart(int32_t mode, const char* file, int32_t, int32_t, int32_t size) {
    QoTimeRecorder& r = g_qoTimeRecorder;
    r.mode = kQoTimeRecordIdle;
    r.cursor = nullptr;
    r.end = nullptr;
    g_timerRecord.startedMode = kQoFrameRecordOff;
    TimerRecordFree();  // the recording before this one
    std::strncpy(g_timerRecord.file, file ? file : "", kQoFrameRecordNameMax - 1);
    g_timerRecord.file[kQoFrameRecordNameMax - 1] = '\0';

    float* start = nullptr;
    int64_t floats = 0;
    if (mode == kQoFrameRecordRecord) {
        void* block = size >= 0 && size <= kQoFrameRecordMaxBytes
                          ? TimerRecordAlloc(size_t(size) + 4)
                          : nullptr;
        if (!block) {
            QO_WARNING("QoFrameRecordStart: no buffer of %d bytes", size);
            return;
        }
        start = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(block) + 3) & ~uintptr_t(3));
        floats = size / int32_t(sizeof(float));
    } else if (mode == kQoFrameRecordReplay) {
        if (!TimerRecordLoad(g_timerRecord.file, &start, &floats))
            return;
    } else {
        return;
    }
    g_timerRecord.start = start;
    g_timerRecord.startedMode = mode;
    r.cursor = start;
    r.end = start + floats;
    r.mode = mode == kQoFrameRecordRecord ? kQoTimeRecordRecord : kQoTimeRecordPlayBack;
}

void QoFrameRecordStop() {
    QoTimeRecorder& r = g_qoTimeRecorder;
    if (g_timerRecord.startedMode == kQoFrameRecordRecord) {
        TimerRecordSave();
        r.mode = kQoTimeRecordIdle;
        g_timerRecord.startedMode = kQoFrameRecordOff;
    } else if (g_timerRecord.startedMode == kQoFrameRecordReplay) {
        r.mode = kQoTimeRecordIdle;
        r.cursor = g_timerRecord.start;
    }
}

void QoFramePacingResetForTests() {
    QoFrameStartStamp = 0;
    g_timerSleeper.store(TimerSleepDefault);
    g_timerStopwatch = 0;
    g_timerLastBlank = 0;
    // A C-heap buffer is given back; an engine heap's goes with its region.
    if (g_timerRecord.block && !g_timerRecord.heap)
        std::free(g_timerRecord.block);
    g_timerRecord = TimerRecordState{};
}
