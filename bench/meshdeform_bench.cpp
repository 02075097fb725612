// The skin job of processor-deformed meshes over 10,000 vertices (four
// morph targets, three bones a vertex): one job on the calling thread beside
// the run through the parallel loop on four workers (skin only, and skin
// with the rebuilt normals). The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qomeshdeform.h"
#include "davade/qocore/qoparallel.h"
#include "davade/qomath/qomtx.h"

namespace {

// Triangle indices are stored as uint16_t and bone numbers as uint8_t, so this count must not pass
// 65,536, nor the bone count 256.
constexpr int32_t kMeshDeformBenchVertices = 10000;
constexpr int32_t kMeshDeformBenchMorphs = 4;
constexpr int32_t kMeshDeformBenchBones = 32;

// d holds bare pointers into the vectors and the weights beside it. A copied mesh would still
// point at the first one's storage, and growing a vector after construction could leave d with a
// dangling pointer.
struct MeshDeformBenchMesh {
    std::vector<QoDeformSourceVertex> source;
    std::vector<QoDeformOutVertex> out;
    std::vector<QoVec4> deltas;
    std::vector<QoMtx> bones;
    std::vector<uint16_t> indices;
    float weights[kMeshDeformBenchMorphs] = {0.25f, 0.5f, 0.125f, 1.0f};
    QoMeshDeform d{};

    explicit MeshDeformBenchMesh(bool rebuild)
        : source(kMeshDeformBenchVertices), out(kMeshDeformBenchVertices) {
        // The seed is fixed and the number of draws does not depend on rebuild, so every mesh gets
        // the same vertices, bones and deltas.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> at(-1.0f, 1.0f);
        for (int32_t i = 0; i < kMeshDeformBenchVertices; ++i) {
            QoDeformSourceVertex& s = source[size_t(i)];
            s = QoDeformSourceVertex{};
            for (int c = 0; c < 3; ++c) {
                s.position[c] = at(random);
                s.normal[c] = at(random);
                s.tangent[c] = at(random);
            }
            s.normalPresent = rebuild ? 0 : 1;
            s.v = at(random);
            s.weights[0] = 0.5f;
            s.weights[1] = 0.3f;
            s.weights[2] = 0.2f;
            for (int k = 0; k < 3; ++k)
                s.bones[k] = uint8_t(random() % kMeshDeformBenchBones);
            // Deltas lie vertex by vertex, four in a row: vertex 2, morph 1 is entry 2 * 4 + 1 =
            // 9.
            for (int j = 0; j < kMeshDeformBenchMorphs; ++j)
                deltas.push_back({at(random), at(random), at(random), 0});
        }
        for (int32_t b = 0; b < kMeshDeformBenchBones; ++b) {
            QoMtx m;
            QoMtxSetIdentity(&m);
            m.m[3][0] = float(b);
            bones.push_back(m);
        }
        // Each triangle starts one vertex after the last (0 1 2, then 1 2 3), which gives 9,998
        // triangles and 29,994 indices, the largest 9,999.
        for (int32_t i = 0; i + 2 < kMeshDeformBenchVertices; ++i)
            for (int32_t k : {i, i + 1, i + 2})
                indices.push_back(uint16_t(k));
        // The addresses are taken only here, once the push_back calls that could move the storage
        // are done.
        d.source = source.data();
        d.vertexCount = kMeshDeformBenchVertices;
        d.out = out.data();
        d.bones = bones.data();
        d.boneCount = kMeshDeformBenchBones;
        d.morphCount = kMeshDeformBenchMorphs;
        d.morphWeights = weights;
        d.morphDeltas = deltas.data();
        d.indices = indices.data();
        d.triangleCount = int32_t(indices.size() / 3);
        d.rebuildNormals = rebuild ? 1 : 0;
    }
};

void BM_SkinJobOneThread(benchmark::State& state) {
    MeshDeformBenchMesh mesh(false);
    for (auto _ : state) {
        QoDeformJob job{0, kMeshDeformBenchVertices, 0};
        QoDeformSkinJob(&mesh.d, &job);
        benchmark::DoNotOptimize(mesh.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshDeformBenchVertices);
}
// Wall time is needed for a fair ratio, since the main thread's processor time leaves out the
// workers. UseRealTime also appends "/real_time" to the name, which main looks up.
BENCHMARK(BM_SkinJobOneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SkinParallelFor(benchmark::State& state) {
    MeshDeformBenchMesh mesh(state.range(1) != 0);
    // The returned setting is put back after the loop, so the worker count does not leak into
    // later benchmarks.
    const int32_t before = QoParallelForSetWorkers(int32_t(state.range(0)));
    for (auto _ : state) {
        QoMeshDeformRun(&mesh.d);
        benchmark::DoNotOptimize(mesh.out.data());
    }
    QoParallelForSetWorkers(before);
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshDeformBenchVertices);
}
BENCHMARK(BM_SkinParallelFor)
    ->ArgNames({"workers", "normals"})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the registered names letter for letter, argument names and values
    // included.
    reporter.PrintRatio("BM_SkinJobOneThread/real_time",
                        "BM_SkinParallelFor/workers:4/normals:0/real_time",
                        "skin through the parallel loop (4 workers) / one thread, 10,000 vertices");
    reporter.PrintRatio("BM_SkinJobOneThread/real_time",
                        "BM_SkinParallelFor/workers:4/normals:1/real_time",
                        "skin and rebuilt normals, 4 workers / skin on one thread");
    benchmark::Shutdown();
    return 0;
}
