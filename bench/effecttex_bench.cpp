// JPEG coding of a 512 x 512 effect texture to memory and its decoding back
// into a texture of the software render device, quality 80; the coded size
// is a counter (ratio = coded / 4 bytes per pixel).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/engine_device.h"
#include "davade/qo3d/qoeffecttex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"

namespace {

// Builds one shared scene on first use, with a filled source texture, a target and a JPEG of the
// source, then times coding and decoding separately against it. The coder writes into the scene's
// buffer and the decoder reads the first `size` bytes of it. The buffer keeps its raw length of
// 512 * 512 * 4 = 1,048,576 bytes, so its size() is both the output capacity and the uncompressed
// byte count in the figures.
constexpr int32_t kEffectTexBenchSize = 512;

// Two textures: the source, filled with smooth ramps and some detail, and
// the one decoded into.
struct EffectTexBenchScene {
    EffectTexBenchScene() {
        BenchMakeEngineDevice(64, 64, 6);
        for (QoTexture* t : {&source, &target}) {
            t->width = kEffectTexBenchSize;
            t->height = kEffectTexBenchSize;
            t->format = 7;
            t->levelCount = 1;
            QoTexCreateD3D(t);
        }
        int32_t pitch = 0;
        auto* p = static_cast<uint8_t*>(QoTexLockSurface(&source, 0, &pitch));
        uint32_t seed = 5;
        for (int y = 0; p && y < kEffectTexBenchSize; ++y)
            for (int x = 0; x < kEffectTexBenchSize; ++x) {
                seed = seed * 1664525u + 1013904223u;
                uint8_t* px = p + y * pitch + x * 4;
                // The top four bits of seed add 0 to 15 and the cast wraps: at x = 511 the sum can
                // reach 255 + 15 = 270, stored as 14.
                px[0] = uint8_t(x / 2 + (seed >> 28));
                px[1] = uint8_t(y / 2);
                px[2] = uint8_t((x ^ y) & 0x3F);
                px[3] = 255;
            }
        QoTexUnlockSurface(&source, 0);
        jpeg.resize(size_t(kEffectTexBenchSize) * kEffectTexBenchSize * 4);
        QoEffectTexCompressTexture(&source, jpeg.data(), jpeg.size(), &size, 80, 0, 1);
    }
    QoTexture source{};
    QoTexture target{};
    std::vector<uint8_t> jpeg;
    size_t size = 0;
};

// Built on the first call, ahead of the timed loop, and kept for the whole process, so repeated
// runs don't pay for the setup again.
EffectTexBenchScene& EffectTexBench() {
    static EffectTexBenchScene scene;
    return scene;
}

void BM_EffectTexCompress(benchmark::State& state) {
    EffectTexBenchScene& s = EffectTexBench();
    size_t size = 0;
    // The arguments match the constructor's call; other settings would leave bytes in jpeg that no
    // longer fit the scene's size, which the decoder passes on.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QoEffectTexCompressTexture(&s.source, s.jpeg.data(), s.jpeg.size(), &size, 80, 0, 1));
    if (size == 0)
        state.SkipWithError("coding failed");
    state.counters["ratio"] = double(size) / double(s.jpeg.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.jpeg.size()));
}

void BM_EffectTexDecompress(benchmark::State& state) {
    EffectTexBenchScene& s = EffectTexBench();
    bool ok = true;
    for (auto _ : state)
        ok &= QoEffectTexDecompressTexture(&s.target, s.jpeg.data(), s.size);
    if (!ok || s.size == 0)
        state.SkipWithError("decoding failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.jpeg.size()));
}

BENCHMARK(BM_EffectTexCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectTexDecompress)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
