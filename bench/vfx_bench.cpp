// Beams: a long beam near the camera split at the cap of 128 splits a
// frame, beside the same splits into a plain array of points.
#include <benchmark/benchmark.h>

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/VfxBeam.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"

#include <cmath>
#include <vector>

namespace {

void BM_VfxBeamSplitAtTheCap(benchmark::State& state) {
    TestArenaPool arena{"beam bench", 1 << 20};
    g_frameworkPool = &arena.pool;
    VfxBeamResetForTests();
    QoCameraCurrent->mtx.m[3][0] = 10.0f;
    QoCameraCurrent->mtx.m[3][1] = 0.0f;
    QoCameraCurrent->mtx.m[3][2] = -2.0f;
    {
        VfxBeamDef def;
        def.minSectionLength = 0.01f;
        def.deviation = 0.2f;
        VfxBeamList list;
        int32_t handle = -1;
        const QoVec a = {0.0f, 0.0f, 0.0f}, b = {20.0f, 0.0f, 0.0f};
        VfxBeam* beam = list.Beam(&handle, &a, &b, &def, false);
        beam->length = 20.0f;
        int64_t points = 0;
        for (auto _ : state) {
            VfxBeam_SplitsThisFrame = 0;
            beam->RemakeSections();
            points += beam->points.GetCount();
            benchmark::DoNotOptimize(beam->points.Head());
        }
        state.counters["points/frame"] =
            benchmark::Counter(double(points) / double(state.iterations()));
        list.FreeAll();
    }
    FrameworkMemoryResetForTests();
}

// The same midpoint splits, depth first with the same cap, into a vector
// of positions: what the pooled point list costs beside plain storage.
struct PlainPoint {
    float x, y, z, distance;
};

void PlainSplit(std::vector<PlainPoint>* out, PlainPoint a, PlainPoint b, int* splits) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float l2 = dx * dx + dy * dy + dz * dz;
    if (l2 < 0.0001f || *splits >= kVfxBeamSplitCap)
        return;
    ++*splits;
    const float m = 0.2f * std::sqrt(l2);
    const PlainPoint mid = {a.x + dx * 0.5f, a.y + dy * 0.5f + (2.0f * QoRandFloat() - 1.0f) * m,
                            a.z + dz * 0.5f + (2.0f * QoRandFloat() - 1.0f) * m,
                            a.distance + std::sqrt(l2) * 0.5f};
    PlainSplit(out, a, mid, splits);
    out->push_back(mid);
    PlainSplit(out, mid, b, splits);
}

void BM_PlainSplitAtTheCap(benchmark::State& state) {
    std::vector<PlainPoint> points;
    points.reserve(kVfxBeamSplitCap + 2);
    int64_t total = 0;
    for (auto _ : state) {
        points.clear();
        int splits = 0;
        const PlainPoint a = {0, 0, 0, 0}, b = {20, 0, 0, 20};
        points.push_back(a);
        PlainSplit(&points, a, b, &splits);
        points.push_back(b);
        total += int64_t(points.size());
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points/frame"] = benchmark::Counter(double(total) / double(state.iterations()));
}

BENCHMARK(BM_VfxBeamSplitAtTheCap);
BENCHMARK(BM_PlainSplitAtTheCap);

}  // namespace

BENCHMARK_MAIN();
