// The main filter and the blur chain on the software render device.
//
// BM_MainFilterRender: one composite pass of the main filter at 320 x 240
// into the back buffer with bloom (its preparation, chain and combine),
// exposure control (one band's metering a frame) and colour processing on.
// BM_BlurChain7: QoPostBlurChain7 over four levels of a 256 x 256 texture
// (levels 1 to 4 each from the one before, through the shared working
// target). BM_PlainBlur7: the same four levels blurred by a plain C++
// separable seven-tap blur over 8-bit texels, each level resampled from the
// one before by its horizontal pass. At the end the ratio of the chain's
// time over the plain blur's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostsettings.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// The device with its scene colour target, the full-screen meshes and the
// working targets, a scene open.
struct BenchMainRig {
    BenchMainRig() {
        BenchMakeEngineDevice(320, 240, 6);
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.device->getDeviceCaps(&d.caps);
        QoScreenWidth = 320;
        QoScreenHeight = 240;
        QoDeviceCreated(&d);
        const int32_t kinds[kQoSceneTargets] = {0, -1, -1, -1};
        std::memcpy(d.targetKinds, kinds, sizeof kinds);
        d.requestedTargetCount = 1;
        d.depthTextureWanted = 0;
        d.CreateTargets();
        QoRndrPostBuffersInit(nullptr, nullptr, 320, 240);
        QoRndrWorkingTargetsResize(320, 240);
        d.device->beginScene();
        QoEngineViews[0].sceneTargetsWord = 1;  // the view draws through the scene targets
        main = new QoMainFilter();
        main->CreateShaders();
        main->CreateTargets(320, 240, nullptr);
        // A scene of bright and dark bands.
        QoRndrSetTargetState(kQoTargetSceneColour);
        QoRndrClear(kQoClearColour, 0xFF303030u, 1.0f, nullptr, 0);
        const plat::ui::Rect bright{100, 60, 220, 180};
        QoRndrClear(kQoClearColour, 0xFFF0F0F0u, 1.0f, &bright, 1);
        QoPostBloomBlock bloom{};
        bloom.request = 1;
        bloom.word[0] = bloom.word[1] = 1.0f;
        bloom.word[6] = 1.5f;
        bloom.word[7] = 7.0f;
        main->SetBloom(&bloom);
        chain = QoRndrCreateRenderTexture(256, 256, 5, kQoTexUsageRenderTarget,
                                          kQoTexFormatArgbTarget, nullptr);
        QoRndrSetTargets(chain, nullptr, 0, 0);
        QoRndrClear(kQoClearColour, 0xFF808080u, 1.0f, nullptr, 0);
    }
    QoMainFilter* main = nullptr;
    QoTexture* chain = nullptr;
};

BenchMainRig& Rig() {
    static BenchMainRig rig;
    return rig;
}

void BM_MainFilterRender(benchmark::State& state) {
    BenchMainRig& r = Rig();
    for (auto _ : state) {
        r.main->SetFeature(kQoMainBloom, true);
        r.main->SetFeature(kQoMainExposure, true);
        r.main->SetFeature(kQoMainColour, true);
        QoRndrSetTargetState(kQoTargetBackBuffer);
        r.main->Render();
        r.main->Disable();
    }
}
BENCHMARK(BM_MainFilterRender)->Unit(benchmark::kMillisecond);

void BM_BlurChain7(benchmark::State& state) {
    BenchMainRig& r = Rig();
    QoTexture* one[1] = {r.chain};
    for (auto _ : state)
        QoPostBlurChain7(r.chain, 0, one, 1, 1, 4, 1, 1.0f, nullptr);
}
BENCHMARK(BM_BlurChain7)->Unit(benchmark::kMillisecond);

// The plain blur: 8-bit RGBA levels, a horizontal pass that reads the
// level above at twice the coordinates, a vertical pass, clamped edges.
struct BenchPlainLevels {
    BenchPlainLevels() {
        for (int32_t l = 0; l < 5; ++l)
            levels[l].assign(size_t(256 >> l) * size_t(256 >> l) * 4, uint8_t(l == 0 ? 128 : 0));
        scratch.resize(levels[1].size());
    }
    std::vector<uint8_t> levels[5];
    std::vector<uint8_t> scratch;
};

void BenchPlainBlurLevel(const uint8_t* src, int32_t sw, uint8_t* tmp, uint8_t* dst, int32_t w,
                         int32_t h) {
    static constexpr float kW[7] = {0.05f, 0.10f, 0.18f, 0.34f, 0.18f, 0.10f, 0.05f};
    auto clampTo = [](int32_t v, int32_t n) { return v < 0 ? 0 : v >= n ? n - 1 : v; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int32_t k = -3; k <= 3; ++k)
                    sum += kW[k + 3] *
                           src[(size_t(y * 2) * size_t(sw) + size_t(clampTo(x * 2 + k, sw))) * 4 +
                               size_t(c)];
                tmp[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum);
            }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int32_t k = -3; k <= 3; ++k)
                    sum += kW[k + 3] *
                           tmp[(size_t(clampTo(y + k, h)) * size_t(w) + size_t(x)) * 4 + size_t(c)];
                dst[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum);
            }
}

void BM_PlainBlur7(benchmark::State& state) {
    static BenchPlainLevels p;
    for (auto _ : state) {
        for (int32_t l = 1; l < 5; ++l)
            BenchPlainBlurLevel(p.levels[l - 1].data(), 256 >> (l - 1), p.scratch.data(),
                                p.levels[l].data(), 256 >> l, 256 >> l);
        benchmark::DoNotOptimize(p.levels[4].data());
    }
}
BENCHMARK(BM_PlainBlur7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainBlur7", "BM_BlurChain7",
                        "QoPostBlurChain7 over four levels / plain C++ seven-tap blur");
    benchmark::Shutdown();
    return 0;
}
