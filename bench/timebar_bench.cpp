// The time bars' overhead: a QoTimeBarStart/QoTimeBarStop pair on one section,
// beside the two std::chrono::steady_clock::now() reads that any measurement
// of a section needs at least.
#include <benchmark/benchmark.h>

#include <chrono>

#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qothread.h"

namespace {

void BM_TimeBarStartStop(benchmark::State& state) {
    QoTimerInit();
    QoTimeBarInit();
    int32_t total = 0;
    for (auto _ : state) {
        QoTimeBarStart(0, 5, "Bench");
        total = QoTimeBarStop(0, 5);
        benchmark::DoNotOptimize(total);
    }
    QoTimeBarResetForTests();
}
BENCHMARK(BM_TimeBarStartStop);

void BM_SteadyClockTwoReads(benchmark::State& state) {
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(a);
        auto b = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_SteadyClockTwoReads);

}  // namespace

BENCHMARK_MAIN();
