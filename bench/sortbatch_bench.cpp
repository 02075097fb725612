// The once-a-frame item batch sort: QoRndrSortBatch of 1,000 items (keys,
// the engine's quicksort and the nearest-first write of 16 vertex bytes an
// item into a system buffer) beside the same work with std::sort. Every
// iteration is a new frame; no material binds or preparations. The ratio is
// printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qosortbatch.h"
#include "davade/qo3d/qovtxbuffer.h"

namespace {

constexpr int32_t kSortBatchBenchItems = 1000;
constexpr uint32_t kSortBatchBenchBytes = 16;

// Owns all the storage that batch points into, so it has to outlive each sort and must not be
// copied: a copy's batch would still point into the first object, and both destructors would free
// the same vertex buffer memory.
struct SortBatchBenchInput {
    std::vector<QoRndrSortItem> items;
    std::vector<uint8_t> vertices;
    std::vector<QoDepthSortElement> keys;
    std::vector<QoDepthSortEntry> order;
    QoVtxBuffer buffer{};
    QoRndrSortBatchRecord batch{};

    SortBatchBenchInput()
        : vertices(size_t(kSortBatchBenchItems) * kSortBatchBenchBytes),
          keys(kSortBatchBenchItems),
          order(kSortBatchBenchItems) {
        // The fixed seed gives both benchmarks the same 1,000 positions, so they sort equal data.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> at(-200.0f, 200.0f);
        for (int32_t i = 0; i < kSortBatchBenchItems; ++i)
            items.push_back({{at(random), at(random), at(random)},
                             nullptr,
                             vertices.data() + size_t(i) * kSortBatchBenchBytes});
        QoVtxBufferInit(&buffer, kSortBatchBenchItems, kSortBatchBenchBytes, kQoVtxBufferSystem);
        // Filled in after the loop because push_back may move items while it grows; its data()
        // pointer is final only here.
        batch = {items.data(),
                 kSortBatchBenchItems,
                 kSortBatchBenchBytes,
                 &buffer,
                 keys.data(),
                 order.data(),
                 nullptr,
                 nullptr,
                 0,
                 0};
        // This is global state: BM_SortBatchStd reads the camera back from here, so the input must
        // be constructed before that read.
        QoRndrView.cameraPosition = {5.0f, 1.0f, -3.0f, 1.0f};
    }
    ~SortBatchBenchInput() { QoVtxBufferFree(&buffer); }
};

void BM_SortBatchEngine(benchmark::State& state) {
    SortBatchBenchInput in;
    for (auto _ : state) {
        // The batch is sorted once a frame, so the frame counter has to advance for each iteration
        // to time a sort of its own.
        ++QoFrameCount;
        benchmark::DoNotOptimize(QoRndrSortBatch(&in.batch, 0, 0));
        benchmark::DoNotOptimize(in.buffer.memory);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSortBatchBenchItems);
}
BENCHMARK(BM_SortBatchEngine);

// The same keys, std::sort nearest first, the same write.
void BM_SortBatchStd(benchmark::State& state) {
    SortBatchBenchInput in;
    std::vector<std::pair<float, int32_t>> work(static_cast<size_t>(kSortBatchBenchItems));
    const QoVec4 camera = QoRndrView.cameraPosition;
    for (auto _ : state) {
        for (int32_t i = 0; i < kSortBatchBenchItems; ++i) {
            const float* p = in.items[size_t(i)].position;
            const float dx = camera.x - p[0], dy = camera.y - p[1], dz = camera.z - p[2];
            // Squared distance gives the same order as distance and saves the root. With the
            // camera at (5, 1, -3), an item at (2, 1, 1) gets 9 + 0 + 16 = 25. Refilling work in
            // index order also keeps the next sort from starting on sorted data.
            work[size_t(i)] = {dx * dx + dy * dy + dz * dz, i};
        }
        // Pairs compare by distance first and by index on a tie, so the nearest item leads and
        // equal distances keep item order.
        std::sort(work.begin(), work.end());
        for (int32_t j = 0; j < kSortBatchBenchItems; ++j)
            std::memcpy(in.buffer.memory + size_t(j) * kSortBatchBenchBytes,
                        in.items[size_t(work[size_t(j)].second)].vertices, kSortBatchBenchBytes);
        benchmark::DoNotOptimize(in.buffer.memory);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSortBatchBenchItems);
}
BENCHMARK(BM_SortBatchStd);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The label puts the second benchmark named over the first. The reporter must have been
    // through the run above before it has results to compare.
    reporter.PrintRatio("BM_SortBatchStd", "BM_SortBatchEngine",
                        "batch sort / std::sort, 1,000 items");
    benchmark::Shutdown();
    return 0;
}
