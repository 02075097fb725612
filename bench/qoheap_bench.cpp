// The engine heap's mixed-size churn beside glibc malloc/free: a set of live
// blocks of random sizes, each step freeing one at random and allocating a
// new one of another random size in its place.
#include "davade/qofile/qoheap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// At the largest size used, 4096 bytes, the live set needs 1024 * 4096 = 4 MB, an eighth of the 32
// MB region.
constexpr int kHeapBenchLive = 1024;
constexpr int kHeapBenchSteps = 1 << 14;
constexpr uint32_t kHeapBenchRegion = 32u << 20;

// The slots and sizes are drawn ahead with a fixed seed, so both allocators work through the same
// sequence and the timed loop pays nothing for random numbers.
struct HeapBenchChurn {
    HeapBenchChurn(uint32_t low, uint32_t high) {
        std::mt19937 random(1234);
        // Both ends are included: with 16 and 256 the remainder is taken modulo 241, which gives
        // 16 to 256.
        auto pick = [&] { return low + uint32_t(random() % (high - low + 1)); };
        for (int i = 0; i < kHeapBenchLive; ++i)
            initial.push_back(pick());
        for (int i = 0; i < kHeapBenchSteps; ++i) {
            slot.push_back(int32_t(random() % kHeapBenchLive));
            size.push_back(pick());
        }
    }
    std::vector<uint32_t> initial, size;
    std::vector<int32_t> slot;
};

template <class Alloc, class Free>
void HeapBenchRun(benchmark::State& state, Alloc alloc, Free release) {
    HeapBenchChurn churn(uint32_t(state.range(0)), uint32_t(state.range(1)));
    std::vector<void*> blocks(kHeapBenchLive);
    for (int i = 0; i < kHeapBenchLive; ++i)
        blocks[size_t(i)] = alloc(churn.initial[size_t(i)]);
    int step = 0;
    for (auto _ : state) {
        // The reference makes the new block take the place of the freed one, so the number of live
        // blocks stays at kHeapBenchLive.
        void*& block = blocks[size_t(churn.slot[size_t(step)])];
        release(block);
        block = alloc(churn.size[size_t(step)]);
        benchmark::DoNotOptimize(block);
        // After 16384 steps the sequence starts again, on the live set the previous pass left
        // behind and not on the initial one.
        if (++step == kHeapBenchSteps)
            step = 0;
    }
    // The engine heap's blocks lie inside the caller's region, so they have to go back before the
    // caller frees that region.
    for (void* block : blocks)
        release(block);
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineHeapChurn(benchmark::State& state) {
    void* region = std::aligned_alloc(16, kHeapBenchRegion);
    QoMemHeap* heap = QoMemHeapCreate(region, kHeapBenchRegion, 0);
    HeapBenchRun(
        state, [heap](uint32_t size) { return QoMemHeapAllocAligned(heap, size, 16, 0); },
        [heap](void* block) { QoMemHeapFree(heap, block); });
    std::free(region);
}

void BM_MallocChurn(benchmark::State& state) {
    HeapBenchRun(
        state, [](uint32_t size) { return std::malloc(size); },
        [](void* block) { std::free(block); });
}

BENCHMARK(BM_EngineHeapChurn)->Args({16, 256})->Args({16, 4096});
BENCHMARK(BM_MallocChurn)->Args({16, 256})->Args({16, 4096});

}  // namespace

BENCHMARK_MAIN();
