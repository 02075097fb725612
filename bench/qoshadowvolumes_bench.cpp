// The stencil-shadow volumes of one view: 400 casters, half boxes and half
// capsules, each with its own matrix, extruded into the volume array.
// Time is per build; counters: the casters visited and the vertices
// appended by one build.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "davade/qo3d/qoshadowextrude.h"
#include "davade/qo3d/qostencilcaster.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

namespace {

void BM_ShadowVolumesBuild400(benchmark::State& state) {
    QoStencilCastersResetForTests();
    static const QoShadowShape box = {0, {0, 1, 0}, {0.5f, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}};
    static const QoShadowShape capsule = {kQoShadowShapeCapsule, {0, 1, 0}, {0, 0.8f, 0},
                                          {0.3f, 0, 0}, {0, 0, 0.3f}};
    QoViewCurrentIndex = 0;
    QoStencilShadows.light = {0.3f, -1.0f, 0.4f};
    for (int32_t i = 0; i < kQoStencilCasterMax; ++i) {
        QoMtx m;
        QoMtxSetRotYf(&m, float(i) * 0.1f);
        m.m[3][0] = float(i % 20) * 3.0f;
        m.m[3][2] = float(i / 20) * 3.0f;
        QoStencilShadowAddCaster(&m, nullptr, 0, (i & 1) ? &capsule : &box, 1, nullptr, 0);
    }
    int32_t visited = 0;
    for (auto _ : state) {
        visited = QoShadowVolumesBuild(0);
        benchmark::DoNotOptimize(QoShadowVolumeVerts[QoShadowVolumeVertexCount - 1]);
    }
    state.counters["casters"] = double(visited);
    state.counters["vertices"] = double(QoShadowVolumeVertexCount);
    QoStencilCastersResetForTests();
}
BENCHMARK(BM_ShadowVolumesBuild400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
