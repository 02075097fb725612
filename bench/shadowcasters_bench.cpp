// A scene's static objects registered as shadow casters of one spot light:
// 1,000 objects of which the 100 in the middle are drawn (the others
// switched off where the camera stands), each a box in the light's cone with
// one level of one material and two commands. Once with the scene's cached
// span of drawn objects, once with the cache dropped before every scan.
//
// At the end the ratio: the scan without the cache over the cached scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

namespace {

constexpr int32_t kCasterObjects = 1000;
constexpr int32_t kCasterDrawnFirst = 450;
constexpr int32_t kCasterDrawn = 100;

struct CasterBench {
    std::vector<uint8_t> memory;
    QoCamera camera;
    QoDynamicLight light;
    QoMaterial material{};
    QoMaterial* materials[1] = {&material};
    QoDrawCmd commands[2] = {};
    uint32_t materialIndex = 0, commandIndex = 1;
    std::vector<float> distances;
    std::vector<QoSceneStaticLevel> levels;
    std::vector<QoVec4> bounds;
    std::vector<uint8_t> flags;
    QoSceneDrawBlock draw{};
    QoScene scene{};
    uint32_t bufferMark = 0;  // the render buffer's cursor after the light's shadow view
};

CasterBench& CasterBenchSetUp() {
    static CasterBench* b = [] {
        auto* s = new CasterBench;
        QoScreenWidth = 640;
        QoScreenHeight = 480;
        const uint32_t half = 1u << 20;
        s->memory.assign(2 * half + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(s->memory.data());
        const uintptr_t end = cursor + s->memory.size();
        QoRenderBufferInit(&cursor, &end, half);
        QoCamera& c = s->camera;
        c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        c.fov = 1.2f;
        c.aspect = 0.75f;
        c.nearclip = 0.5f;
        c.farclip = 200.0f;
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        QoCameraCurrent = &c;
        QoViewCurrentIndex = 0;
        QoLightSettings.shadowsEnabled = 1;
        QoLightSettings.shadowMethod = 2;
        QoDynamicLight& l = s->light;
        QoDynamicLightReset(&l);
        l.lightType = kQoLightSpot;
        l.shadowKind = 1;
        l.direction = {0.0f, 0.0f, 1.0f};
        l.spotNear = 0.5f;
        l.spotCone = 60.0f;
        l.spotAspect = 1.0f;
        l.range = 100.0f;
        l.shadowFalloffEnd = 100.0f;
        l.BuildShadowViews();
        s->bufferMark = QoRenderBufferRecord.cursor;
        s->commands[0].code = kQoCmdWorldPrev;
        s->commands[1].code = kQoCmdDrawMeshFaded;
        for (int32_t i = 0; i < kCasterObjects; ++i) {
            s->distances.push_back(0.0f);
            s->levels.push_back({1, 0, &s->materialIndex, &s->commandIndex});
            const float x = float(i % 20) - 10.0f, y = float(i / 20 % 10) - 5.0f;
            s->bounds.push_back({x, y, 40.0f + float(i / 200), 0.0f});
            s->bounds.push_back({0.4f, 0.4f, 0.4f, 0.0f});
            const bool drawn = i >= kCasterDrawnFirst && i < kCasterDrawnFirst + kCasterDrawn;
            s->flags.push_back(drawn ? kQoStaticEnabled : 0);
        }
        QoSceneStatics& st = s->draw.statics;
        st.commands = s->commands;
        st.commandCount = 2;
        st.levels = s->levels.data();
        st.levelCount = kCasterObjects;
        st.levelTableLength = kCasterObjects;
        st.distances = s->distances.data();
        st.bounds = s->bounds.data();
        st.flags = s->flags.data();
        st.objectCount = kCasterObjects;
        s->scene.draw = &s->draw;
        s->scene.materials = s->materials;
        s->scene.materialCount = 1;
        return s;
    }();
    return *b;
}

void CasterBenchRun(benchmark::State& state, bool cached) {
    CasterBench& s = CasterBenchSetUp();
    QoCameraCurrent = &s.camera;
    QoViewCurrentIndex = 0;
    QoShadowCasterPass* slot = s.light.GetCasterPass(0, &s.material);
    if (!slot) {
        state.SkipWithError("no shadow view");
        return;
    }
    s.scene.drawFlags = 0;
    const uint32_t dropped = QoDrawListStats.dropped;
    for (auto _ : state) {
        if (!cached)
            s.scene.drawFlags &= ~uint32_t(kQoSceneCasterCache);
        // The caster lists' blocks given back: the render buffer as after
        // the light's set-up.
        QoRenderBufferRecord.cursor = s.bufferMark;
        QoDrawListClear(slot->lists[0]);
        QoShadowLightAddSceneCasters(&s.light, &s.scene);
    }
    // 100 objects queue three commands each; none may be dropped.
    state.counters["dropped"] = double(QoDrawListStats.dropped - dropped);
}

void BM_SceneCastersCached(benchmark::State& state) { CasterBenchRun(state, true); }
BENCHMARK(BM_SceneCastersCached);

void BM_SceneCastersUncached(benchmark::State& state) { CasterBenchRun(state, false); }
BENCHMARK(BM_SceneCastersUncached);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_SceneCastersCached", "BM_SceneCastersUncached",
                        "1,000 static casters without the cache / with it");
    benchmark::Shutdown();
    return 0;
}
