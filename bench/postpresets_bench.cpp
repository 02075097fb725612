// The render-state presets of the post-processing passes: 10,000 preset
// changes, as passes select them (pass, blend, depth, cull and stencil modes
// in a mix where consecutive passes mostly share their states), with the
// device layer's state cache on, and with it off, on the software render
// device.
//
// Counters: device_calls, the render-state sets of the 10,000 changes that
// reach the device. At the end the nanoseconds per change of each and the
// ratio of the time with caching off over the time with caching on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qopoststate.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

constexpr size_t kChanges = 10000;

enum class PresetKind : uint8_t { Pass, Blend, Depth, Cull, Stencil };

struct BenchPreset {
    PresetKind kind;
    int32_t mode;
};

uint32_t BenchNext(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// The device and the changes, made once: passes of a few kinds, each
// setting its pass mode, a blend mode and now and then a depth, cull or
// stencil mode.
struct BenchPresets {
    BenchPresets() {
        BenchMakeEngineDevice(64, 64, 6);
        uint32_t seed = 2024;
        changes.reserve(kChanges);
        while (changes.size() < kChanges) {
            const uint32_t pass = BenchNext(seed) % 4;
            changes.push_back({PresetKind::Pass, int32_t(pass == 3 ? 4 : pass % 3)});
            static const int32_t kBlends[] = {0, 1, 1, 2, 10};
            changes.push_back({PresetKind::Blend, kBlends[BenchNext(seed) % 5]});
            switch (BenchNext(seed) % 4) {
                case 0:
                    changes.push_back({PresetKind::Depth, int32_t(BenchNext(seed) % 4)});
                    break;
                case 1:
                    changes.push_back({PresetKind::Cull, int32_t(BenchNext(seed) % 3)});
                    break;
                case 2:
                    changes.push_back({PresetKind::Stencil, int32_t(BenchNext(seed) % 8)});
                    break;
                default:
                    break;
            }
        }
        changes.resize(kChanges);
    }
    ~BenchPresets() { QoDeviceRecord.Release(); }
    std::vector<BenchPreset> changes;
};

BenchPresets& Presets() {
    static BenchPresets presets;
    return presets;
}

void BM_PresetChanges(benchmark::State& state) {
    BenchPresets& p = Presets();
    const bool caching = state.range(0) != 0;
    if ((QoRndrStateCachingOn != 0) != caching)
        QoRndrSetStateCaching();
    QoRndrStateCacheReset();
    QoRndrPassKind = kQoTargetSceneColour;
    const uint64_t before = QoDeviceRecord.device->stats()[gfx::Op::SetRenderState];
    for (auto _ : state) {
        for (const BenchPreset& c : p.changes) {
            switch (c.kind) {
                case PresetKind::Pass:
                    QoRndrSetPassMode(c.mode);
                    break;
                case PresetKind::Blend:
                    QoRndrSetBlendMode(c.mode, 64);
                    break;
                case PresetKind::Depth:
                    QoRndrSetDepthMode(c.mode);
                    break;
                case PresetKind::Cull:
                    QoRndrSetCullMode(c.mode);
                    break;
                case PresetKind::Stencil:
                    QoRndrSetStencilMode(c.mode);
                    break;
            }
        }
    }
    const uint64_t calls = QoDeviceRecord.device->stats()[gfx::Op::SetRenderState] - before;
    state.counters["device_calls"] = double(calls) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kChanges));
    if (!QoRndrStateCachingOn)
        QoRndrSetStateCaching();
}
BENCHMARK(BM_PresetChanges)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, ns] : reporter.nsPerRun)
        std::printf("%s: %.1f ns per preset change\n", name.c_str(), ns / double(kChanges));
    reporter.PrintRatio("BM_PresetChanges/1", "BM_PresetChanges/0", "caching off / caching on");
    benchmark::Shutdown();
    return 0;
}
