// Engine worker threads: job-ring throughput with one to three client threads
// and a trivial job, parallel-for overhead against a plain loop, and the time
// from submitting a job to a parked client running it.
#include "davade/qocore/qoparallel.h"
#include "davade/qocore/qostream.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Job ring

std::atomic<uint64_t> g_ringRuns{0};
void trivialJob(void*, void*) { g_ringRuns.fetch_add(1, std::memory_order_relaxed); }
const QoStreamProgram kTrivial = {1, trivialJob, nullptr};

// Restarts the manager with `clients` client threads when it runs another number.
void useClients(uint32_t clients) {
    QoStreamProcessManager* m = QoStreamProcessManager::Get();
    if (QoStreamProcessManager::IsRunning() && m->clientCount == clients)
        return;
    QoStreamProcessManager::Stop();
    QoStreamProcessManager::WaitStopped(plat::os::kInfinite);
    QoStreamProcessManager::Init(clients);
    std::printf("\n");
}

// Batches of 200 jobs (the ring holds at most 254), then a wait for all.
void BM_StreamRingThroughput(benchmark::State& state) {
    useClients(uint32_t(state.range(0)));
    constexpr int kBatch = 200;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            QoStreamJob* job = QoStreamJobAlloc(&kTrivial);
            job->Submit();
        }
        QoStreamWaitAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBatch);
}
BENCHMARK(BM_StreamRingThroughput)->Arg(1)->Arg(2)->Arg(3)->ArgName("clients")->UseRealTime();

// Submit to run: the client is parked on its slot semaphore (it has been idle
// for a few milliseconds) when the job arrives.
std::atomic<uint64_t> g_ranAt{0};
void stampJob(void*, void*) { g_ranAt.store(plat::os::clockNow()); }
const QoStreamProgram kStamp = {2, stampJob, nullptr};

void BM_StreamClientWakeLatency(benchmark::State& state) {
    useClients(1);
    for (auto _ : state) {
        plat::os::sleepMs(2);
        QoStreamJob* job = QoStreamJobAlloc(&kStamp);
        uint64_t submitted = plat::os::clockNow();
        job->Submit();
        QoStreamWaitFinished(job);
        double seconds = double(g_ranAt.load() - submitted) / double(plat::os::clockFrequency());
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StreamClientWakeLatency)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Parallel-for

std::vector<uint32_t> g_data;
int64_t g_partial[kQoParallelMaxWorkers];

void fillData(int64_t n) {
    if (int64_t(g_data.size()) != n) {
        g_data.resize(size_t(n));
        for (int64_t i = 0; i < n; ++i)
            g_data[size_t(i)] = uint32_t(i * 2654435761u);
    }
}

uint32_t sumChunk(void* p) {
    auto* chunk = static_cast<QoParallelChunk*>(p);
    int64_t s = 0;
    for (int32_t i = chunk->begin; i < chunk->end; ++i)
        s += g_data[size_t(i)] >> 7;
    g_partial[chunk->index] = s;
    return 0;
}

void BM_PlainLoop(benchmark::State& state) {
    fillData(state.range(0));
    for (auto _ : state) {
        int64_t s = 0;
        for (uint32_t v : g_data)
            s += v >> 7;
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PlainLoop)->Arg(1 << 12)->Arg(1 << 20);

void BM_ParallelFor(benchmark::State& state) {
    fillData(state.range(1));
    QoParallelForSetWorkers(int32_t(state.range(0)));
    for (auto _ : state) {
        QoParallelFor(0, int32_t(g_data.size()), 1, sumChunk);
        int64_t s = 0;
        for (int32_t i = 0; i < QoParallelForGetWorkers(); ++i)
            s += g_partial[i];
        benchmark::DoNotOptimize(s);
    }
    QoParallelForSetWorkers(1);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(1));
}
BENCHMARK(BM_ParallelFor)
    ->ArgsProduct({{1, 4}, {1 << 12, 1 << 20}})
    ->ArgNames({"workers", "n"})
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
