// Engine core: arena allocation against malloc, intrusive list insert and
// remove, slot-pool take and give, and uncontended lock enter and leave
// against a plain std::recursive_mutex.
#include "davade/qocore/qobitpool.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qolist.h"
#include "davade/qocore/qomem.h"
#include "platform/os.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kArenaBytes = 1 << 20;

// Bump allocation of 48-byte blocks at alignment 16; the arena is rewound
// when it runs out (a rounding, a comparison and a store).
void BM_ArenaAlloc(benchmark::State& state) {
    static std::vector<uint8_t> arena(kArenaBytes + 16);
    uintptr_t start = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    uintptr_t cursor = start;
    QoAllocator record = QoAllocatorArena(&cursor, start + kArenaBytes);
    for (auto _ : state) {
        void* p = QoMemArenaAlloc(&record, 48, 16);
        if (!p) {
            cursor = start;
            p = QoMemArenaAlloc(&record, 48, 16);
        }
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ArenaAlloc);

// QoMemAlloc from an installed stack arena.
void BM_QoMemAllocStackArena(benchmark::State& state) {
    static std::vector<uint8_t> arena(kArenaBytes + 16);
    uintptr_t start = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    uintptr_t cursor = start, end = start + kArenaBytes;
    QoMemSetStackArena(&cursor, &end);
    for (auto _ : state) {
        void* p = QoMemAlloc(48);
        if (!p) {
            cursor = start;
            p = QoMemAlloc(48);
        }
        benchmark::DoNotOptimize(p);
    }
    QoMemSetStackArena(nullptr, nullptr);
}
BENCHMARK(BM_QoMemAllocStackArena);

// The C heap for the same blocks: malloc, with the matching free timed too
// since arena blocks are never freed one by one.
void BM_Malloc(benchmark::State& state) {
    for (auto _ : state) {
        void* p = std::malloc(48);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_Malloc);

// malloc alone, freeing in batches outside the timed region.
void BM_MallocBatched(benchmark::State& state) {
    std::vector<void*> blocks;
    blocks.reserve(4096);
    for (auto _ : state) {
        void* p = std::malloc(48);
        benchmark::DoNotOptimize(p);
        blocks.push_back(p);
        if (blocks.size() == 4096) {
            state.PauseTiming();
            for (void* b : blocks)
                std::free(b);
            blocks.clear();
            state.ResumeTiming();
        }
    }
    for (void* b : blocks)
        std::free(b);
}
BENCHMARK(BM_MallocBatched);

// Append a link and remove the head of a list of 64 links.
void BM_ListInsertRemove(benchmark::State& state) {
    std::vector<CSListLinkBase> links(65);
    CSListHeaderBase list;
    for (size_t i = 0; i < 64; ++i)
        list.InsertAfter(&links[i], nullptr);
    CSListLinkBase* spare = &links[64];
    for (auto _ : state) {
        list.InsertAfter(spare, nullptr);
        spare = list.Remove(list.head);
        benchmark::DoNotOptimize(spare);
    }
}
BENCHMARK(BM_ListInsertRemove);

// Take and give back a record of a 512-record pool, with the first `fill`
// records already taken.
void BM_BitPoolTakeGive(benchmark::State& state) {
    static QoBitPool<uint32_t[4], 512> pool;
    for (int i = 0; i < 512; ++i)
        pool.SetUsed(i, i < state.range(0));
    for (auto _ : state) {
        auto* r = pool.Alloc();
        benchmark::DoNotOptimize(r);
        pool.Free(r);
    }
}
BENCHMARK(BM_BitPoolTakeGive)->Arg(0)->Arg(256)->Arg(511);

void BM_LockEnterLeave(benchmark::State& state) {
    static int32_t lock = QoCritSectCreate("bench");
    for (auto _ : state) {
        QoCritSectEnter(lock);
        QoCritSectLeave(lock);
    }
}
BENCHMARK(BM_LockEnterLeave);

void BM_RecursiveMutexLockUnlock(benchmark::State& state) {
    static std::recursive_mutex m;
    for (auto _ : state) {
        m.lock();
        m.unlock();
    }
}
BENCHMARK(BM_RecursiveMutexLockUnlock);

void BM_PlatRecursiveMutexEnterLeave(benchmark::State& state) {
    static plat::os::RecursiveMutex m;
    for (auto _ : state) {
        m.enter();
        m.leave();
    }
}
BENCHMARK(BM_PlatRecursiveMutexEnterLeave);

}  // namespace

BENCHMARK_MAIN();
