// The VFX player's step over a full instance table: 128 instances of one
// definition of 32 callback commands spread over a second (the last one
// restarts the definition, so every instance plays for ever), one step of
// 1/30 s per iteration; beside it a plain loop that fires the same commands
// of 128 clocks from a sorted std::vector of start times. The ratio of the
// two times per step is what the instance table, the slot walk and the
// running-command lists cost over the bare firing.
//   - BM_VfxStep: VfxThing::Step;
//   - BM_VfxSortedVectorStep: the plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/framework_pool.h"
#include "davade/qomath/qomtx.h"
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

}  // namespace

BENCHMARK_MAIN();
