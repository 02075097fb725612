// The device layer's state cache: one million sets of a mixed, mostly
// redundant sequence (render states, sampler states, textures and streams,
// as a draw loop sends them) through the cached setters with caching on,
// with caching off, and straight to the software render device beside them.
//
// Counters: device_calls, the sets of the million that reach the device.
// At the end the nanoseconds per set of each and the two ratios: the time
// per set straight to the device over the time with caching on, and with
// caching off over on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

constexpr size_t kSets = 1000000;

enum class SetKind : uint8_t { RenderState, SamplerState, Texture, Stream };

// One recorded setter call. The meaning of a, b and c depends on kind, and fields a kind does not
// use are zero or null.
struct BenchSet {
    SetKind kind;
    uint32_t a;  // state, sampler, stage or stream
    uint32_t b;  // value, type or stride
    uint32_t c;  // sampler value
    // The texture or vertex buffer to bind, null for the two state kinds. It is borrowed:
    // BenchScene holds the reference and releases it.
    void* object;
};

// A linear congruential generator that wraps modulo 2^32 through unsigned overflow. The low bits
// of such a sequence repeat after very short periods, and the callers take remainders by 8 and 4,
// so the lowest eight bits are dropped.
uint32_t BenchNext(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// The device and the sequence, made once.
struct BenchScene {
    BenchScene() {
        BenchMakeEngineDevice(64, 64, 6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        for (gfx::Texture*& t : textures)
            d.device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t);
        for (gfx::VertexBuffer*& b : buffers)
            d.device->createVertexBuffer(256, 0, 0, gfx::kPoolManaged, &b);

        // Draws of a few materials: each sets its whole state; most of it
        // is what the previous draw left.
        static const uint32_t kStates[] = {gfx::rs::kZEnable,         gfx::rs::kZWriteEnable,
                                           gfx::rs::kCullMode,        gfx::rs::kAlphaBlendEnable,
                                           gfx::rs::kSrcBlend,        gfx::rs::kDestBlend,
                                           gfx::rs::kAlphaTestEnable, gfx::rs::kColourWriteEnable};
        static const uint32_t kSamplerStates[] = {gfx::ss::kMagFilter, gfx::ss::kMinFilter,
                                                  gfx::ss::kMipFilter, gfx::ss::kAddressU,
                                                  gfx::ss::kAddressV};
        uint32_t seed = 12345;
        uint32_t material = 0;
        sets.reserve(kSets);
        while (sets.size() < kSets) {
            // About one draw in eight picks a material, and one pick in four repeats the current
            // one, so roughly 3 draws in 32 really change state. This sets how redundant the
            // sequence is.
            if (BenchNext(seed) % 8 == 0)
                material = BenchNext(seed) % 4;
            // Even-numbered states take bit 0 of the material and odd-numbered ones bit 1. Going
            // from material 2 to 3 therefore changes just the even-numbered states.
            for (uint32_t s : kStates)
                sets.push_back({SetKind::RenderState, s, (material >> (s & 1)) & 1, 0, nullptr});
            // Types up to kAddressW get 1, 2, 3 and 1 for materials 0 to 3, so a switch between 0
            // and 3 changes none of them. The other types are 2 for every material and so are
            // redundant after the first draw.
            for (uint32_t sampler = 0; sampler < 2; ++sampler)
                for (uint32_t type : kSamplerStates)
                    sets.push_back({SetKind::SamplerState, sampler, type,
                                    type <= gfx::ss::kAddressW ? 1 + material % 3 : 2, nullptr});
            sets.push_back({SetKind::Texture, 0, 0, 0, textures[material]});
            // The second stage uses the next texture, wrapping from 3 to 0, so any change of
            // material changes both stages.
            sets.push_back({SetKind::Texture, 1, 0, 0, textures[(material + 1) % 4]});
            // Materials of equal parity share a buffer: a switch from 1 to 3 leaves the stream as
            // it was.
            sets.push_back({SetKind::Stream, 0, 16, 0, buffers[material % 2]});
        }
        // A draw adds 8 + 10 + 2 + 1 = 21 sets, so the loop ends at 47,620 draws and 1,000,020
        // sets. The cut keeps exactly kSets, which the per-set figures divide by.
        sets.resize(kSets);
    }
    // Order matters: the resources are unbound first, then released, and the device record goes
    // last because the earlier calls need its device.
    ~BenchScene() {
        QoD3DDeviceManager& d = QoDeviceRecord;
        for (uint32_t i = 0; i < 2; ++i) {
            d.device->setTexture(i, nullptr);
            d.device->setStreamSource(i, nullptr, 0, 0);
        }
        for (gfx::Texture* t : textures)
            t->release();
        for (gfx::VertexBuffer* b : buffers)
            b->release();
        d.Release();
    }

    gfx::Texture* textures[4] = {};
    gfx::VertexBuffer* buffers[2] = {};
    std::vector<BenchSet> sets;
};

// Built on first use and shared by the benchmarks, so the device is created once. As a
// function-local static it is destroyed after main returns.
BenchScene& Scene() {
    static BenchScene scene;
    return scene;
}

// Sums the device's counts for the four kinds of set in the sequence. The benchmarks use the
// difference between two readings, so sets made earlier do not matter.
uint64_t BenchDeviceCalls() {
    const gfx::Stats s = QoDeviceRecord.device->stats();
    return s[gfx::Op::SetRenderState] + s[gfx::Op::SetSamplerState] + s[gfx::Op::SetTexture] +
           s[gfx::Op::SetStreamSource];
}

void BenchCounters(benchmark::State& state, uint64_t calls) {
    const double runs = double(state.iterations());
    // An average per pass over the million sets. What the first pass after a cache reset sends in
    // addition is spread over all iterations.
    state.counters["device_calls"] = double(calls) / runs;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSets));
}

void BM_CachedSets(benchmark::State& state) {
    BenchScene& scene = Scene();
    const bool caching = state.range(0) != 0;
    // The call takes no argument and is used as a toggle, so it is made only when the current mode
    // differs from the wanted one. Comparing with 0 first reduces both sides to a bool.
    if ((QoRndrStateCachingOn != 0) != caching)
        QoRndrSetStateCaching();
    // Each run starts from a reset cache, whatever the previous run left. The count is read after
    // the reset, so device calls the reset might make are not charged to the loop.
    QoRndrStateCacheReset();
    const uint64_t before = BenchDeviceCalls();
    for (auto _ : state) {
        for (const BenchSet& s : scene.sets) {
            switch (s.kind) {
                case SetKind::RenderState:
                    QoD3DSetRenderState(s.a, s.b);
                    break;
                case SetKind::SamplerState:
                    QoD3DSetSamplerState(s.a, s.b, s.c);
                    break;
                case SetKind::Texture:
                    QoD3DSetTexture(s.a, static_cast<gfx::BaseTexture*>(s.object));
                    break;
                case SetKind::Stream:
                    QoD3DSetStreamSource(s.a, static_cast<gfx::VertexBuffer*>(s.object), 0, s.b);
                    break;
            }
        }
    }
    BenchCounters(state, BenchDeviceCalls() - before);
    // Leaves caching on for whatever runs next, including after the run with Arg 0.
    if (!QoRndrStateCachingOn)
        QoRndrSetStateCaching();
}
BENCHMARK(BM_CachedSets)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same sequence and the same switch as BM_CachedSets, so the loop overhead is alike and the
// difference lies in the setters.
void BM_DeviceSets(benchmark::State& state) {
    BenchScene& scene = Scene();
    gfx::Device* device = QoDeviceRecord.device;
    const uint64_t before = BenchDeviceCalls();
    for (auto _ : state) {
        for (const BenchSet& s : scene.sets) {
            switch (s.kind) {
                case SetKind::RenderState:
                    device->setRenderState(s.a, s.b);
                    break;
                case SetKind::SamplerState:
                    device->setSamplerState(s.a, s.b, s.c);
                    break;
                case SetKind::Texture:
                    device->setTexture(s.a, static_cast<gfx::BaseTexture*>(s.object));
                    break;
                case SetKind::Stream:
                    device->setStreamSource(s.a, static_cast<gfx::VertexBuffer*>(s.object), 0, s.b);
                    break;
            }
        }
    }
    BenchCounters(state, BenchDeviceCalls() - before);
    // These sets went past the cache, so what it remembers may no longer match the device. Without
    // the reset, a later cached set could be dropped as redundant although the device holds
    // another value.
    QoRndrStateCacheReset();
}
BENCHMARK(BM_DeviceSets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::map<std::string, double> nsPerSet;
    // One run is a full pass of kSets sets, so a run of 5 ms, or 5,000,000 ns, comes out as 5 ns
    // per set.
    for (const auto& [name, ns] : reporter.nsPerRun)
        nsPerSet[name] = ns / double(kSets);
    for (const auto& [name, ns] : nsPerSet)
        std::printf("%s: %.2f ns per set\n", name.c_str(), ns);
    const auto on = nsPerSet.find("BM_CachedSets/1");
    const auto off = nsPerSet.find("BM_CachedSets/0");
    const auto device = nsPerSet.find("BM_DeviceSets");
    // A command-line filter can leave benchmarks out, so each ratio is printed only when both its
    // entries were found. The check for a positive time keeps the divisions below from dividing by
    // zero.
    if (on != nsPerSet.end() && on->second > 0) {
        if (device != nsPerSet.end())
            std::printf("straight to the device / cached with caching on: %.2f x the time\n",
                        device->second / on->second);
        if (off != nsPerSet.end())
            std::printf("caching off / caching on: %.2f x the time\n", off->second / on->second);
    }
    benchmark::Shutdown();
    return 0;
}
