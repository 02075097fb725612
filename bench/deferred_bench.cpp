// The deferred filter on the software render device: one directional
// light's shadow mask over a 320 x 240 frame, and a shadow-map pass of 100
// caster boxes into the shadow atlas, each beside a plain C++ loop of the
// same depth tests (the mask's four taps per pixel; the boxes' depth test
// and write over the pixels they cover).
//
// At the end the ratios: the device's time over the plain loop's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrlight.h"
#include "davade/qo3d/qorndrservices.h"
#include "davade/qo3d/qorndrtex.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"
#include "davade/shaderBuilder/qoshaderconst.h"

namespace {

namespace gfx = plat::gfx;

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;
constexpr int32_t kBoxes = 100;
constexpr int32_t kBoxPixels = 40;  // the side of a box's square in the atlas slice

struct BenchDeferred {
    BenchDeferred() {
        BenchMakeEngineDevice(kWidth, kHeight, 6);
        QoDeviceRecord.ProbeDepthFormats();
        QoShaderConstBuildRegistry(6);
        QoBuiltinShadersCreate();
        QoMtlInitEx(4);
        memory.assign(size_t(8u << 20) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
        const uintptr_t end = cursor + memory.size();
        QoRenderBufferInit(&cursor, &end, 8u << 20);
        QoRndrPostBuffersInit(nullptr, nullptr, kWidth, kHeight);
        g_pcSettings.shadowMethod = 2;
        filter.CreateShaders();
        filter.CreateTargets(kWidth, kHeight, nullptr);
        material = QoMtlCreate(-1, 0);
        QoMtlUpdate(material);
        sun.type = kQoLightDirectional;
        sun.shadowConstants[0] = {1.0f, 50.0f, 0.1f, 1.0f};
        QoLightSettings.shadowsEnabled = 1;
        QoLightSettings.shadowMethod = 2;
        light.shadowKind = 1;
        light.castsShadows = 1;
    }
    std::vector<uint8_t> memory;
    QoDeferredFilter filter;
    QoMaterial* material = nullptr;
    QoRndrLight sun{};
    QoDynamicLight light;
};

BenchDeferred& Bench() {
    static BenchDeferred b;
    return b;
}

void BM_RenderShadowMask(benchmark::State& state) {
    BenchDeferred& b = Bench();
    gfx::Device* device = QoDeviceRecord.device;
    for (auto _ : state) {
        device->beginScene();
        QoRndrSetTargets(b.filter.maskTarget, nullptr, 0, 0);
        b.filter.RenderShadowMask(&b.sun, 1);
        device->endScene();
    }
}
BENCHMARK(BM_RenderShadowMask)->Unit(benchmark::kMillisecond);

// The mask's depth tests as a plain loop: per pixel the packed scene depth
// made linear, and four packed shadow-map taps compared with it.
void BM_PlainMaskLoop(benchmark::State& state) {
    std::vector<uint32_t> depth(kWidth * kHeight), atlas(1024 * 1024), mask(kWidth * kHeight);
    for (size_t i = 0; i < depth.size(); ++i)
        depth[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    for (size_t i = 0; i < atlas.size(); ++i)
        atlas[i] = uint32_t(i * 40503u) & 0xFFFFFF;
    auto unpack = [](uint32_t c) {
        return float(c & 0xFF) / 256.0f + float((c >> 8) & 0xFF) / 65536.0f +
               float((c >> 16) & 0xFF) / 16777216.0f;
    };
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const float d = unpack(depth[y * kWidth + x]);
                const float z = 0.1f / (1.0f - d * 0.999f);
                const float zl = std::fmin(z * 0.01f, 0.99f);
                const uint32_t u = x * 3, v = y * 4;
                int shadowed = 0;
                shadowed += unpack(atlas[v * 1024 + u]) < zl;
                shadowed += unpack(atlas[(v + 1) * 1024 + u + 1]) < zl;
                shadowed += unpack(atlas[(v + 1) * 1024 + u]) < zl;
                shadowed += unpack(atlas[v * 1024 + u + 1]) < zl;
                const float s = float(shadowed) * 0.25f;
                mask[y * kWidth + x] = uint32_t(s * 255.0f) * 0x010101u;
            }
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(BM_PlainMaskLoop)->Unit(benchmark::kMillisecond);

// 100 boxes registered as casters of one shadow view and drawn into the
// atlas by the shadow-map pass.
void BM_ShadowMapPass100(benchmark::State& state) {
    BenchDeferred& b = Bench();
    QoRenderMesh* box = QoRndrUnitMeshes.box;
    QoMtx matrices[kBoxes];
    for (int32_t i = 0; i < kBoxes; ++i) {
        QoMtxSetIdentity(&matrices[i]);
        matrices[i].m[3][0] = float(i % 10) - 4.5f;
        matrices[i].m[3][1] = float(i / 10) - 4.5f;
        matrices[i].m[3][2] = 5.0f;
    }
    for (auto _ : state) {
        QoRenderBufferFlip();
        QoRenderBufferFlip();
        b.light.passCount[0] = 0;
        QoShadowView* view = QoShadowPassCreate(&b.light, 0);
        if (!view)
            break;
        view->casterRect[0] = view->casterRect[1] = -1.0f;
        view->casterRect[2] = view->casterRect[3] = 1.0f;
        QoMtxSetIdentity(&view->viewProj);
        view->viewProj.m[0][0] = view->viewProj.m[1][1] = 0.2f;
        view->viewProj.m[2][2] = 0.1f;
        QoViewCurrentIndex = 0;
        QoViews[0].lists[0][0] = static_cast<QoLight*>(&b.light);
        QoViews[0].listCounts[0] = 1;
        for (const QoMtx& m : matrices)
            QoRndrDrawMeshShadowed(b.material, &m, box, 1, nullptr);
        QoRndrLight record{};
        record.castsShadows = 1;
        record.shadowViews[0] = view;
        record.shadowViewCount = 1;
        QoDeviceRecord.device->beginScene();
        QoDeferredShadowMapPass(&b.filter, &record);
        QoDeviceRecord.device->endScene();
    }
    QoViews[0].listCounts[0] = 0;
}
BENCHMARK(BM_ShadowMapPass100)->Unit(benchmark::kMillisecond);

// The same boxes' depth test and write as a plain loop over the pixels they
// cover in a 1024 x 1024 slice.
void BM_PlainDepthTests100(benchmark::State& state) {
    std::vector<float> slice(1024 * 1024, 1.0f);
    for (auto _ : state) {
        std::fill(slice.begin(), slice.end(), 1.0f);
        for (int32_t i = 0; i < kBoxes; ++i) {
            const int32_t x0 = (i % 10) * 100, y0 = (i / 10) * 100;
            const float z = 0.5f + float(i) * 0.001f;
            for (int32_t y = y0; y < y0 + kBoxPixels; ++y)
                for (int32_t x = x0; x < x0 + kBoxPixels; ++x) {
                    float& d = slice[size_t(y) * 1024 + size_t(x)];
                    if (z <= d)
                        d = z;
                }
        }
        benchmark::DoNotOptimize(slice.data());
    }
}
BENCHMARK(BM_PlainDepthTests100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainMaskLoop", "BM_RenderShadowMask",
                        "shadow mask on the device / plain loop");
    reporter.PrintRatio("BM_PlainDepthTests100", "BM_ShadowMapPass100",
                        "shadow-map pass of 100 boxes / plain loop");
    benchmark::Shutdown();
    return 0;
}
