// The VFX player's step over a full instance table: 128 instances of one
// definition of 32 callback commands spread over a second (the last one
// restarts the definition, so every instance plays for ever), one step of
// 1/30 s per iteration; beside it a plain loop that fires the same commands
// of 128 clocks from a sorted std::vector of start times. The ratio of the
// two times per step is what the instance table, the slot walk and the
// running-command lists cost over the bare firing.
//   - BM_VfxStep: VfxThing::Step;
//   - BM_VfxSortedVectorStep: the plain loop.
// And the beams: a long beam near the camera split at the cap of 128 splits
// a frame, beside the same splits into a plain array of points.
//   - BM_VfxBeamSplitAtTheCap: VfxBeam::Split through RemakeSections;
//   - BM_PlainSplitAtTheCap: the plain recursion into a std::vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/framework_pool.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/VfxBeam.h"
#include "dovidaz/Effects/VfxLibrary.h"
#include "dovidaz/Effects/VfxThing.h"

namespace {

constexpr int32_t kVfxBenchInstances = 128;
constexpr int32_t kVfxBenchCommands = 32;
constexpr float kVfxBenchStep = 1.0f / 30.0f;

int64_t g_vfxBenchFired = 0;
void VfxBench_fire(const QoMtx* m) { g_vfxBenchFired += m ? 1 : 0; }
int32_t VfxBench_count() { return 1; }
void VfxBench_get(int32_t, const char** name, intptr_t* id) {
    *name = "fire";
    *id = reinterpret_cast<intptr_t>(&VfxBench_fire);
}

// 31 callbacks at k/32 s and a restart of the definition at 1 s.
std::string VfxBench_text() {
    std::string text = "Begin bench\n";
    char line[64];
    for (int32_t k = 0; k < kVfxBenchCommands - 1; ++k) {
        std::snprintf(line, sizeof line, "WaitUntil %.5f\nCallback fire 0\n",
                      double(k) / kVfxBenchCommands);
        text += line;
    }
    text += "WaitUntil 1\nVFX bench 0\nEnd\n";
    return text;
}

void BM_VfxStep(benchmark::State& state) {
    FrameworkBenchPool pool("vfx bench", 8u << 20);
    Vfx_InitData(0);
    Vfx_SetLookup(kVfxLookupCallbackCount, reinterpret_cast<void*>(&VfxBench_count));
    Vfx_SetLookup(kVfxLookupCallbackGet, reinterpret_cast<void*>(&VfxBench_get));
    Vfx_ReadDataTextForTests(VfxBench_text().c_str(), 0);
    {
        VfxThing thing;
        thing.Init();
        for (int32_t i = 0; i < kVfxBenchInstances; ++i) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            m.m[3][0] = float(i);
            thing.Start(0, &m, -1, 0);
            // Spread the clocks over the second.
            for (int32_t s = 0; s < i % 30; ++s)
                thing.Step(kVfxBenchStep);
        }
        g_vfxBenchFired = 0;
        for (auto _ : state) {
            thing.Step(kVfxBenchStep);
            benchmark::DoNotOptimize(g_vfxBenchFired);
        }
        state.counters["live"] = double(thing.LiveCount());
        state.counters["fired/step"] =
            benchmark::Counter(double(g_vfxBenchFired) / double(state.iterations()));
    }
    VfxThingResetForTests();
    VfxLibraryResetForTests();
}
BENCHMARK(BM_VfxStep)->Unit(benchmark::kMicrosecond);

void BM_VfxSortedVectorStep(benchmark::State& state) {
    struct Command {
        float start;
        bool restart;
    };
    std::vector<Command> commands;
    for (int32_t k = 0; k < kVfxBenchCommands - 1; ++k)
        commands.push_back({float(k) / kVfxBenchCommands, false});
    commands.push_back({1.0f, true});
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.start < b.start; });
    std::vector<float> clocks(kVfxBenchInstances);
    std::vector<QoMtx> matrices(kVfxBenchInstances);
    for (int32_t i = 0; i < kVfxBenchInstances; ++i) {
        QoMtxSetIdentity(&matrices[size_t(i)]);
        matrices[size_t(i)].m[3][0] = float(i);
        clocks[size_t(i)] = kVfxBenchStep * float(1 + i % 30);
    }
    g_vfxBenchFired = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kVfxBenchInstances; ++i) {
            float& t = clocks[size_t(i)];
            const float end = t + kVfxBenchStep;
            auto it = std::lower_bound(commands.begin(), commands.end(), t,
                                       [](const Command& c, float v) { return c.start < v; });
            for (; it != commands.end() && it->start < end; ++it) {
                if (it->restart) {
                    t = -kVfxBenchStep;
                    break;
                }
                VfxBench_fire(&matrices[size_t(i)]);
            }
            t += kVfxBenchStep;
        }
        benchmark::DoNotOptimize(g_vfxBenchFired);
    }
    state.counters["fired/step"] =
        benchmark::Counter(double(g_vfxBenchFired) / double(state.iterations()));
}
BENCHMARK(BM_VfxSortedVectorStep)->Unit(benchmark::kMicrosecond);

void BM_VfxBeamSplitAtTheCap(benchmark::State& state) {
    FrameworkBenchPool pool("beam bench", 1u << 20);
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
