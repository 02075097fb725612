// The light pass of a view: QoViewCullLights over a list of 32 dynamic
// lights (8 sphere-fitted cascaded directional lights, 8 cascaded
// directional lights, 8 point lights of which half lie out of view, 8 spot
// lights of which half lie behind the camera), shadows on, once with its
// per-view set-ups and shadow passes (the list is refilled each time, 32
// stores). Reported per light.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

namespace {

constexpr int32_t kLightBenchCount = 32;

// The render buffer is set up over memory and the view's list points at lights, so the scene has
// to stay in place for as long as the benchmark runs.
struct LightBenchScene {
    std::vector<uint8_t> memory;
    QoDynamicLight lights[kLightBenchCount];
    QoCamera camera;
};

LightBenchScene& LightBenchSetUp() {
    // Google Benchmark may call the benchmark function several times while it settles the
    // iteration count. The static pointer makes the set-up run once, and the scene is kept until
    // the process ends.
    static LightBenchScene* s = [] {
        auto* scene = new LightBenchScene;
        QoScreenWidth = 640;
        QoScreenHeight = 480;
        const uint32_t half = 1u << 20;
        // Room for two halves of 1 MB each, with 16 bytes to spare.
        scene->memory.assign(2 * half + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(scene->memory.data());
        const uintptr_t end = cursor + scene->memory.size();
        QoRenderBufferInit(&cursor, &end, half);
        QoCamera& c = scene->camera;
        // Starts from the main camera, so the fields not set below keep its values.
        c = QoCameraMain;
        QoMtxSetRotYf(&c.mtx, 0.3f);
        c.mtx.m[3][1] = 2.0f;
        c.fov = 1.2f;
        // Height over width: 480 / 640 = 0.75.
        c.aspect = 0.75f;
        c.nearclip = 0.5f;
        c.farclip = 200.0f;
        // The matrices and planes are worked out from the fields above, so a change to the pose,
        // the field of view or the clip distances belongs before these two calls.
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        QoLightSettings.shadowsEnabled = 1;
        QoLightSettings.shadowMethod = 2;
        for (int32_t i = 0; i < kLightBenchCount; ++i) {
            QoDynamicLight& l = scene->lights[i];
            QoDynamicLightReset(&l);
            l.shadowKind = 1;
            l.lightingKind = i & 1;
            const float f = float(i);
            // Four groups of eight: lights 0 to 7, 8 to 15, 16 to 23 and 24 to 31.
            switch (i / 8) {
            case 0:
                l.lightType = kQoLightDirectional;
                l.shadowMethod = 0;
                l.orientMode = i % 3;
                l.direction = {0.2f + 0.01f * f, -1.0f, 0.3f};
                // The factors 2.0 and 0.5 cancel, leaving 4^k + k: the ranges are 1, 5, 18, 67 and
                // 260.
                for (int k = 0; k < 5; ++k)
                    l.shadowRanges[k] = 2.0f * float(1 << (2 * k)) * 0.5f + float(k);
                break;
            case 1:
                l.lightType = kQoLightDirectional;
                l.shadowMethod = 1;
                l.cascadeFade = 1;
                l.direction = {-0.3f, -1.0f, 0.1f * f};
                // Even splits at 8, 16, 24, 32 and 40, well inside the far clip distance of 200.
                for (int k = 0; k < 5; ++k)
                    l.cascadeSplits[k] = 8.0f * float(k + 1);
                break;
            case 2:
                l.lightType = kQoLightPoint;
                // Light 16 gets method 3, light 17 gets 4 and light 18 gets 2, then the pattern
                // repeats.
                l.shadowMethod = 2 + i % 3;
                // x runs from -4 to 3. The odd lights stand in front of the camera at z = 30; the
                // even ones stand at z = -300, where a range of 12 can't bring them back into
                // view.
                l.position = {f - 20.0f, 1.0f, i & 1 ? 30.0f : -300.0f};
                l.range = 12.0f;
                break;
            default:
                l.lightType = kQoLightSpot;
                // The odd lights stand in front and shine forward. The even ones stand at z = -60
                // and shine further back, so their cones of range 25 stay behind the camera.
                l.position = {f - 28.0f, 4.0f, i & 1 ? 20.0f : -60.0f};
                l.direction = {0.0f, -0.3f, i & 1 ? 1.0f : -1.0f};
                l.spotNear = 0.5f;
                l.spotCone = 50.0f;
                l.spotAspect = 1.0f;
                l.range = 25.0f;
                break;
            }
        }
        return scene;
    }();
    return *s;
}

void BM_ViewCullLights(benchmark::State& state) {
    LightBenchScene& s = LightBenchSetUp();
    QoView* view = &QoViews[0];
    QoViewCurrentIndex = 0;
    QoCameraCurrent = &s.camera;
    for (auto _ : state) {
        // Culling leaves null entries in the list, so the counts and pointers are put back before
        // each pass; otherwise later passes would have fewer lights to handle.
        QoViewLightsFrameReset(view);
        view->listCounts[0] = kLightBenchCount;
        for (int32_t i = 0; i < kLightBenchCount; ++i)
            view->lists[0][i] = static_cast<QoLight*>(&s.lights[i]);
        // Rewinds the render buffer, so that what one pass records doesn't add up over the
        // iterations and fill it.
        QoRenderBufferRecord.cursor = 0;
        benchmark::DoNotOptimize(QoViewCullLights(view, &s.camera));
    }
    // Both counts describe the state after the last pass and are taken outside the timed loop. The
    // kept count skips the entries culled to null, while the pass count asks each of the 32
    // lights, culled or not.
    int32_t kept = 0, passes = 0;
    for (int32_t i = 0; i < kLightBenchCount; ++i) {
        kept += view->lists[0][i] != nullptr;
        passes += QoLightPassCount(&s.lights[i], 0);
    }
    state.counters["kept"] = kept;
    state.counters["passes"] = passes;
    // The rate flag multiplies by the iterations and divides by the time, and kInvert turns lights
    // per second into seconds per light: a pass of 3.2 us shows as 100 ns.
    state.counters["per_light"] = benchmark::Counter(
        double(kLightBenchCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ViewCullLights);

}  // namespace

BENCHMARK_MAIN();
