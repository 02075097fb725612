// The frame end with the render thread: an empty headless frame loop (open a
// frame, end it: the tick takes the render-list and device locks, hands the
// frame over and wakes the render thread, which renders the empty views and
// presents nothing) in frames per second, with the time from the wake to the
// render thread starting its frame; beside a two-thread
// std::condition_variable ping-pong, the least a hand-over between two
// threads costs.
//
// Free running (waits 0), the main thread takes the locks again before the
// render thread has woken for most frames, and the wakes of those frames
// fold into one rendered frame: "rendered/s" counts what was drawn. With
// waits 1 each frame waits until its frame has been presented, one full
// round trip like the ping-pong's.
#include "davade/pc/qoframe.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qocore/qothread.h"
#include "platform/os.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<uint64_t> g_frameBenchWoken{0};
std::atomic<uint64_t> g_frameBenchLatency{0};
std::atomic<uint64_t> g_frameBenchStarts{0};
std::atomic<uint64_t> g_frameBenchPresented{0};

void FrameBenchPresented() { g_frameBenchPresented.fetch_add(1, std::memory_order_release); }

void FrameBenchWake() {
    g_frameBenchWoken.store(plat::os::clockNow());
    QoRenderThreadWake();
}

void FrameBenchRenderStart() {
    g_frameBenchLatency.fetch_add(plat::os::clockNow() - g_frameBenchWoken.load());
    g_frameBenchStarts.fetch_add(1);
}

void BM_FrameLoopWithRenderThread(benchmark::State& state) {
    QoTimerInit();
    QoFrameSteps steps = QoGetFrameSteps();
    steps.wake = FrameBenchWake;
    QoSetFrameSteps(&steps);
    const QoRenderFrameSteps renderSteps = {FrameBenchRenderStart, nullptr, nullptr};
    QoSetRenderFrameSteps(&renderSteps);
    QoSetPostPresentCallback(FrameBenchPresented);
    g_frameBenchLatency.store(0);
    g_frameBenchStarts.store(0);
    g_frameBenchPresented.store(0);
    const bool wait = state.range(0) != 0;
    QoRenderThreadStart();
    for (auto _ : state) {
        const uint64_t presented = g_frameBenchPresented.load(std::memory_order_acquire);
        QoFrameBegin();
        QoFrameEnd();
        while (wait && g_frameBenchPresented.load(std::memory_order_acquire) == presented)
            std::this_thread::yield();
    }
    QoRenderThreadStop();
    QoSetFrameSteps(nullptr);
    QoSetRenderFrameSteps(nullptr);
    QoSetPostPresentCallback(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()));
    const uint64_t starts = g_frameBenchStarts.load();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rendered/s"] = benchmark::Counter(double(starts), benchmark::Counter::kIsRate);
    state.counters["wake_to_start_us"] =
        starts ? double(g_frameBenchLatency.load()) / double(starts) / 1000.0 : 0.0;
}
BENCHMARK(BM_FrameLoopWithRenderThread)->Arg(0)->Arg(1)->ArgName("waits")->UseRealTime();

// One round: the main thread wakes the other, which notes the latency and
// answers; the main thread waits for the answer.
void BM_CondVarPingPong(benchmark::State& state) {
    std::mutex lock;
    std::condition_variable toWorker, toMain;
    uint64_t turn = 0;  // odd: the worker's turn
    bool stop = false;
    uint64_t wokenAt = 0;
    uint64_t latency = 0;
    uint64_t rounds = 0;
    std::thread worker([&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            toWorker.wait(held, [&] { return stop || (turn & 1); });
            if (stop)
                return;
            latency += plat::os::clockNow() - wokenAt;
            ++rounds;
            ++turn;
            toMain.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> held(lock);
        wokenAt = plat::os::clockNow();
        ++turn;
        toWorker.notify_one();
        toMain.wait(held, [&] { return !(turn & 1); });
    }
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    toWorker.notify_one();
    worker.join();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["rounds/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["wake_to_start_us"] = rounds ? double(latency) / double(rounds) / 1000.0 : 0.0;
}
BENCHMARK(BM_CondVarPingPong)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
