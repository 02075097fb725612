// The depth sort of transparent primitives: the camera-distance keys and the
// descending quicksort of 10,000 and 100,000 entries beside the same keys
// sorted by std::sort with a descending comparator; and the heapsort of
// 1,024 record pointers by their first field beside std::sort. Both sorts
// work in place without allocating; each iteration sorts a fresh copy of
// the same shuffled input. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qosort.h"

namespace {

// Input for one entry count. The fixed seed gives both depth benchmarks the same positions and the
// same shuffled order for the same n, which their ratio depends on.
struct DepthBenchInput {
    std::vector<QoDepthSortElement> elements;
    std::vector<QoDepthSortEntry> entries;

    explicit DepthBenchInput(int32_t n) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> at(-500.0f, 500.0f);
        for (int32_t i = 0; i < n; ++i) {
            elements.push_back({{at(random), at(random), at(random)}, 0.0f});
            // Each entry names its element by index, so the shuffle below can reorder the entries
            // without losing track of their positions.
            entries.push_back({i, 0.0f, 0u});
        }
        std::shuffle(entries.begin(), entries.end(), random);
        // A side effect on global state: the plain version reads the camera from here, and
        // QoDepthSortKeys takes no camera argument.
        QoRndrView.cameraPosition = {10.0f, 20.0f, 30.0f, 1.0f};
    }
};

void BM_DepthSortEngine(benchmark::State& state) {
    DepthBenchInput in(int32_t(state.range(0)));
    std::vector<QoDepthSortEntry> work(in.entries.size());
    float nearest = 0, farthest = 0;
    for (auto _ : state) {
        // Restores the shuffled order, since the sort works in place and would otherwise meet
        // sorted input from the second iteration on. The copy is timed, here and in the std::sort
        // version alike.
        std::copy(in.entries.begin(), in.entries.end(), work.begin());
        QoDepthSortKeys(in.elements.data(), work.data(), int32_t(work.size()), &nearest, &farthest);
        // The bounds are the first and last index, both included, hence size - 1 and not the size.
        QoDepthSortDescending(work.data(), in.elements.data(), 0, int32_t(work.size()) - 1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DepthSortEngine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same keys written the plain way, then std::sort largest first.
void BM_DepthSortStd(benchmark::State& state) {
    DepthBenchInput in(int32_t(state.range(0)));
    std::vector<QoDepthSortEntry> work(in.entries.size());
    const QoVec4 camera = QoRndrView.cameraPosition;
    for (auto _ : state) {
        std::copy(in.entries.begin(), in.entries.end(), work.begin());
        for (QoDepthSortElement& e : in.elements) {
            const float dx = camera.x - e.position[0], dy = camera.y - e.position[1],
                        dz = camera.z - e.position[2];
            // The squared distance orders entries as the distance would, without a square root.
            // From the camera at (10, 20, 30), an element at the origin gets 100 + 400 + 900 =
            // 1400 and sorts ahead of one at (10, 20, 0), which gets 900.
            e.key = dx * dx + dy * dy + dz * dz;
        }
        // Keys are fetched through index because the shuffled entries no longer line up with the
        // elements.
        for (QoDepthSortEntry& s : work)
            s.key = in.elements[size_t(s.index)].key;
        std::sort(
            work.begin(), work.end(),
            [](const QoDepthSortEntry& a, const QoDepthSortEntry& b) { return a.key > b.key; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DepthSortStd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr int32_t kDepthBenchHeapRecords = 1024;

// Records of 36 bytes whose first field is their key, in shuffled order.
struct DepthBenchRecord {
    // Must stay the first field: QoHeapSort receives bare pointers and a count, with no comparator
    // or offset to find the key by.
    int32_t key;
    uint8_t rest[32];
};

// Owns the records and the pointers to them. The vector gets its full size before the addresses
// are taken and never grows, so they stay valid; a copy of this struct would still point into the
// source's records.
struct DepthBenchRecords {
    std::vector<DepthBenchRecord> records;
    std::vector<void*> pointers;
    DepthBenchRecords() : records(kDepthBenchHeapRecords) {
        std::mt19937 random(5);
        for (DepthBenchRecord& r : records) {
            // Keys lie between 0 and 99999 and may repeat; the order among equal keys is not
            // checked.
            r.key = int32_t(random() % 100000);
            pointers.push_back(&r);
        }
    }
};

void BM_HeapSortEngine(benchmark::State& state) {
    DepthBenchRecords in;
    std::vector<void*> work(in.pointers.size());
    for (auto _ : state) {
        // Just the pointers are copied and sorted. The records never move, so one set serves all
        // iterations.
        std::copy(in.pointers.begin(), in.pointers.end(), work.begin());
        QoHeapSort(work.data(), int32_t(work.size()));
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDepthBenchHeapRecords);
}
BENCHMARK(BM_HeapSortEngine);

void BM_HeapSortStd(benchmark::State& state) {
    DepthBenchRecords in;
    std::vector<void*> work(in.pointers.size());
    for (auto _ : state) {
        std::copy(in.pointers.begin(), in.pointers.end(), work.begin());
        // Ascending by key, unlike the depth comparison, which puts the largest first.
        std::sort(work.begin(), work.end(), [](const void* a, const void* b) {
            return static_cast<const DepthBenchRecord*>(a)->key <
                   static_cast<const DepthBenchRecord*>(b)->key;
        });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDepthBenchHeapRecords);
}
BENCHMARK(BM_HeapSortStd);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones, including the "/10000" that Arg adds. The baseline
    // comes first and the engine's sort second, while the label reads engine / baseline.
    reporter.PrintRatio("BM_DepthSortStd/10000", "BM_DepthSortEngine/10000",
                        "depth keys and sort / std::sort, 10,000 entries");
    reporter.PrintRatio("BM_DepthSortStd/100000", "BM_DepthSortEngine/100000",
                        "depth keys and sort / std::sort, 100,000 entries");
    reporter.PrintRatio("BM_HeapSortStd", "BM_HeapSortEngine",
                        "heapsort / std::sort, 1,024 records");
    benchmark::Shutdown();
    return 0;
}
