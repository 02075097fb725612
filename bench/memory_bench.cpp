// Framework memory: the pool's allocate/free churn beside glibc malloc/free,
// calloc/free (the pool zero-fills its blocks; with its zero-fill flag cleared
// it compares with malloc) and sized operator new/delete;
// Defrag after 100,000 random frees; pooled-list append/remove beside
// std::list; one million engine-array appends beside std::vector.
#include "davade/qocore/qoarray.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <new>
#include <random>
#include <vector>

namespace {

// A region the pool serves, allocated once.
struct Region {
    explicit Region(size_t bytes) : size(bytes) {
        memory = std::aligned_alloc(0x100000, bytes);
        cursor = reinterpret_cast<uintptr_t>(memory);
    }
    ~Region() { std::free(memory); }
    void* memory;
    size_t size;
    uintptr_t cursor;
};

// The churn: `kLive` slots hold blocks; each step frees slots from a random
// start and fills them with blocks of random sizes in [low, high].
constexpr int kLive = 4096;
constexpr int kSteps = 1 << 16;

struct Churn {
    Churn(int32_t low, int32_t high) {
        std::mt19937 random(1234);
        for (int i = 0; i < kLive; ++i)
            initial.push_back(low + int32_t(random() % uint32_t(high - low + 1)));
        for (int i = 0; i < kSteps; ++i) {
            slot.push_back(int32_t(random() % kLive));
            size.push_back(low + int32_t(random() % uint32_t(high - low + 1)));
        }
    }
    std::vector<int32_t> initial, slot, size;
};

// range(2) is the burst: that many slots are freed before they are all filled
// again (1: one slot at a time).
template <class Alloc, class Free>
void RunChurn(benchmark::State& state, Alloc alloc, Free release) {
    Churn churn(int32_t(state.range(0)), int32_t(state.range(1)));
    const int burst = int(state.range(2));
    std::vector<void*> blocks(kLive);
    std::vector<int32_t> sizes(churn.initial);
    for (int i = 0; i < kLive; ++i)
        blocks[i] = alloc(sizes[i]);
    int step = 0;
    for (auto _ : state) {
        for (int b = 0; b < burst; ++b) {
            int32_t k = (churn.slot[step] + b) & (kLive - 1);
            release(blocks[k], sizes[k]);
        }
        for (int b = 0; b < burst; ++b) {
            int32_t k = (churn.slot[step] + b) & (kLive - 1);
            sizes[k] = churn.size[(step + b) & (kSteps - 1)];
            blocks[k] = alloc(sizes[k]);
            benchmark::DoNotOptimize(blocks[k]);
        }
        step = (step + 1) & (kSteps - 1);
    }
    for (int i = 0; i < kLive; ++i)
        release(blocks[i], sizes[i]);
    state.SetItemsProcessed(state.iterations() * burst);
}

void BM_Churn_MemoryManager(benchmark::State& state) {
    static Region region(64 << 20);
    MemoryManager pool("BenchPool");
    uintptr_t cursor = region.cursor;
    pool.CarveRegion(&cursor, nullptr, uint32_t(region.size - 64));
    RunChurn(
        state, [&](int32_t n) { return pool.AllocMem(n, 4); },
        [&](void* p, int32_t n) { pool.FreeMem(p, n, false); });
}

// The same with the zero-fill flag cleared: blocks come back as they were
// left, the service malloc gives.
void BM_Churn_MemoryManagerUnzeroed(benchmark::State& state) {
    static Region region(64 << 20);
    MemoryManager pool("BenchPoolUnzeroed");
    uintptr_t cursor = region.cursor;
    pool.CarveRegion(&cursor, nullptr, uint32_t(region.size - 64));
    pool.flags &= uint8_t(~MemoryManager::kFlagZeroFill);
    RunChurn(
        state, [&](int32_t n) { return pool.AllocMem(n, 4); },
        [&](void* p, int32_t n) { pool.FreeMem(p, n, false); });
}

void BM_Churn_Malloc(benchmark::State& state) {
    RunChurn(
        state, [](int32_t n) { return std::malloc(size_t(n)); },
        [](void* p, int32_t) { std::free(p); });
}

void BM_Churn_Calloc(benchmark::State& state) {
    RunChurn(
        state, [](int32_t n) { return std::calloc(1, size_t(n)); },
        [](void* p, int32_t) { std::free(p); });
}

void BM_Churn_OperatorNew(benchmark::State& state) {
    RunChurn(
        state, [](int32_t n) { return ::operator new(size_t(n)); },
        [](void* p, int32_t n) { ::operator delete(p, size_t(n)); });
}

// Sizes 12..1024 and small blocks 12..128, one block at a time and in bursts
// of 64 frees followed by 64 allocations.
#define CHURN_ARGS \
    ->Args({12, 1024, 1})->Args({12, 128, 1})->Args({12, 1024, 64})->Args({12, 128, 64})
BENCHMARK(BM_Churn_MemoryManager) CHURN_ARGS;
BENCHMARK(BM_Churn_MemoryManagerUnzeroed) CHURN_ARGS;
BENCHMARK(BM_Churn_Malloc) CHURN_ARGS;
BENCHMARK(BM_Churn_Calloc) CHURN_ARGS;
BENCHMARK(BM_Churn_OperatorNew) CHURN_ARGS;

// Defrag after 100,000 random frees among 150,000 blocks of 12..512 bytes:
// the frees go to the buckets; Defrag sorts them and merges them into the
// free list.
void BM_DefragAfterRandomFrees(benchmark::State& state) {
    static Region region(64 << 20);
    constexpr int kBlocks = 150000, kFrees = 100000;
    std::mt19937 random(99);
    std::vector<int32_t> sizes(kBlocks);
    for (int32_t& s : sizes)
        s = 12 + int32_t(random() % 501);
    std::vector<int> order(kBlocks);
    for (int i = 0; i < kBlocks; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<void*> blocks(kBlocks);
    MemoryManager pool("DefragPool");
    uintptr_t cursor = region.cursor;
    pool.CarveRegion(&cursor, nullptr, uint32_t(region.size - 64));
    for (auto _ : state) {
        state.PauseTiming();
        pool.Reset();
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = pool.AllocMem(sizes[i], 4);
        for (int i = 0; i < kFrees; ++i)
            pool.FreeMem(blocks[order[i]], sizes[order[i]], false);
        state.ResumeTiming();
        pool.Defrag();
    }
    state.counters["freeBlocks"] = pool.freeListCount;
}
BENCHMARK(BM_DefragAfterRandomFrees)->Unit(benchmark::kMillisecond);

// Append 1000 pointers, then remove them all from the head.
constexpr int kListLength = 1000;

void BM_CMListAppendRemove(benchmark::State& state) {
    static Region region(1 << 20);
    MemoryManager pool("ListPool");
    uintptr_t cursor = region.cursor;
    pool.CarveRegion(&cursor, nullptr, uint32_t(region.size - 64));
    CMList<int*>::SetNodePool(&pool);
    static int value;
    CMList<int*> list;
    for (auto _ : state) {
        for (int i = 0; i < kListLength; ++i)
            list.AddTail(&value);
        while (list.head)
            list.Remove(list.Head());
        benchmark::ClobberMemory();
    }
    CMList<int*>::SetNodePool(nullptr);
    state.SetItemsProcessed(state.iterations() * kListLength);
}
BENCHMARK(BM_CMListAppendRemove);

void BM_StdListAppendRemove(benchmark::State& state) {
    static int value;
    std::list<int*> list;
    for (auto _ : state) {
        for (int i = 0; i < kListLength; ++i)
            list.push_back(&value);
        while (!list.empty())
            list.pop_front();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kListLength);
}
BENCHMARK(BM_StdListAppendRemove);

// One million appends, one element at a time.
constexpr uint32_t kAppends = 1000000;

void BM_QoArrayAppend(benchmark::State& state) {
    for (auto _ : state) {
        QoArray<int32_t> array;
        for (uint32_t i = 0; i < kAppends; ++i) {
            array.Grow(array.count);
            array.data[i] = int32_t(i);
        }
        benchmark::DoNotOptimize(array.data);
        array.Free();
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_QoArrayAppend)->Unit(benchmark::kMillisecond);

void BM_StdVectorAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int32_t> vector;
        for (uint32_t i = 0; i < kAppends; ++i)
            vector.push_back(int32_t(i));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * kAppends);
}
BENCHMARK(BM_StdVectorAppend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
