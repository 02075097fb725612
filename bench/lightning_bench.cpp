// Bolt builds by midpoint subdivision: a near bolt that reaches the cap of
// 128 splits, and a far one that the level of detail stops early.
#include <benchmark/benchmark.h>

#include "dovidaz/Effects/Lightning.h"

namespace {

// Rebuilds one 20-unit bolt along x on every iteration and reports its average point count. Each
// pass releases the previous points, appends the two ends in order and subdivides between them.
// The two benchmarks differ only in the camera's z, 5 or 60.
void BenchLightningBuild(benchmark::State& state, float cameraZ) {
    VfxBoltResetForTests();
    VfxBoltCameraPos = {0.0f, 0.0f, cameraZ};
    const VfxBoltType type = {0.0005f, 0.05f, 0.2f, 0.5f};
    VfxBolt bolt{};
    bolt.type = &type;
    bolt.length = 20.0f;
    bolt.axis1 = {0.0f, 1.0f, 0.0f};
    bolt.axis2 = {0.0f, 0.0f, 1.0f};
    const QoVec a = {0.0f, 0.0f, 0.0f}, b = {20.0f, 0.0f, 0.0f};
    int64_t points = 0;
    for (auto _ : state) {
        VfxBoltPointsRelease(&bolt);
        VfxBoltPoint* pa = VfxBoltPointNew(&bolt, &a, 0.0f);
        VfxBoltPoint* pb = VfxBoltPointNew(&bolt, &b, bolt.length);
        VfxBoltPointAppend(&bolt, pa);
        VfxBoltPointAppend(&bolt, pb);
        // Zeroed for each build so that every one starts from the same count.
        VfxBoltSegmentCounter = 0;
        Lightning_Subdivide(&bolt, pa, pb);
        // This walk runs inside the timed loop, so its cost is part of the reported time.
        for (const VfxBoltPoint* p = bolt.first; p; p = p->next)
            ++points;
        benchmark::DoNotOptimize(bolt.first);
    }
    state.counters["points/build"] =
        benchmark::Counter(double(points) / double(state.iterations()));
}

void BM_LightningBuildNear(benchmark::State& state) { BenchLightningBuild(state, 5.0f); }
void BM_LightningBuildFar(benchmark::State& state) { BenchLightningBuild(state, 60.0f); }

BENCHMARK(BM_LightningBuildNear);
BENCHMARK(BM_LightningBuildFar);

}  // namespace

BENCHMARK_MAIN();
