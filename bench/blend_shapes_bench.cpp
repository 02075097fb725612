// Blend shapes on a 10,000-vertex mesh with four shapes: a build
// (QoMeshApplyBlendShapes with an empty cache, three-float and four-float
// paths), a cache hit (the same part drawn again in the frame), and a plain
// C++ loop that copies the positions into a std::vector and adds the weighted
// deltas. Billboards for 1,000 sprites (QoBillboardMeshBuild). Time per
// build and, at the end, the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qoblendshape.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qomath/qomtx.h"

namespace {

constexpr int32_t kBlendBenchVertices = 10000;
constexpr int32_t kBlendBenchShapes = 4;
constexpr int32_t kBlendBenchSprites = 1000;
// 2 MiB for each half of the render buffer. A blended copy of the positions takes 10,000 x 12 =
// 120,000 bytes; raise this along with the vertex or sprite count.
constexpr uint32_t kBlendBenchHalf = 1u << 21;

// Holds pointers into itself: the layout to the slots, the shapes to one another, the mesh to the
// first shape. An instance must therefore stay where it was built, and the benchmarks keep it as a
// local variable.
struct BlendBenchMesh {
    QoVtxBuffer buffer{};
    QoVtxDecl slots{};
    QoMeshLayout layout{};
    QoRenderMesh* mesh = nullptr;
    QoBlendShape shapes[kBlendBenchShapes]{};
    std::vector<float> positions;
    std::vector<uint8_t> bufferMemory;
    // The third weight is 0, so the plain loop adds three of the four shapes.
    float weights[kBlendBenchShapes] = {0.25f, 0.5f, 0.0f, 0.75f};

    explicit BlendBenchMesh(uint8_t kind) {
        // 12 bytes a vertex, three floats for the position.
        QoVtxBufferInit(&buffer, kBlendBenchVertices, 12, kQoVtxBufferSystem);
        auto* p = static_cast<float*>(QoRndrBufferLock(&buffer));
        positions.resize(size_t(kBlendBenchVertices) * 3);
        // The same positions go to the engine's buffer and to the vector the plain loop copies
        // from, so both blends start from equal data.
        for (int32_t i = 0; i < 3 * kBlendBenchVertices; ++i)
            p[i] = positions[size_t(i)] = float(i % 101) * 0.01f;
        slots.elements[0] = {0, 3};
        layout.slots = &slots;
        layout.slotStreams = 1;
        QoMeshArgs args{};
        args.layout = &layout;
        mesh = QoMeshCreate(&g_qoDefaultAllocator, &args);
        QoMeshAddStream(mesh, &buffer, 0, 0xFFFFFFFFu, 0);
        for (int32_t s = 0; s < kBlendBenchShapes; ++s) {
            QoBlendShape& b = shapes[s];
            // The kind chooses the path to measure: 0 for the three-float deltas, 1 for the
            // four-float ones. Both arrays are filled in either case, and the plain loop reads
            // deltas3.
            b.kind = kind;
            b.index = s;
            // The shapes form a list in index order, ended by null at the fourth; the mesh gets
            // its head below.
            b.next = s + 1 < kBlendBenchShapes ? &shapes[s + 1] : nullptr;
            b.deltas3.Init(&g_qoDefaultAllocator, kBlendBenchVertices, kBlendBenchVertices);
            b.deltas4.Init(&g_qoDefaultAllocator, kBlendBenchVertices, kBlendBenchVertices);
            for (int32_t i = 0; i < kBlendBenchVertices; ++i) {
                // Small deltas that differ between shapes: vertex 5 of shape 2 has d = 0.007 and
                // moves by (0.007, -0.007, 0.014) at full weight.
                const float d = float((i + s) % 13) * 0.001f;
                b.deltas3[uint32_t(i)] = QoVec{d, -d, 2 * d};
                b.deltas4[uint32_t(i)] = QoVec4{d, -d, 2 * d, 0.0f};
            }
        }
        mesh->blendShapes = &shapes[0];
        bufferMemory.assign(size_t(kBlendBenchHalf) * 2 + 16, 0);
    }
    ~BlendBenchMesh() {
        for (QoBlendShape& b : shapes) {
            b.deltas3.Free();
            b.deltas4.Free();
        }
        // The mesh is destroyed before the vertex memory it was given. The global resets run while
        // bufferMemory still exists, as members are destroyed after this body, and leave the next
        // benchmark a fresh state.
        QoMeshDestroy(mesh);
        QoMemArenaFree(buffer.memory, &g_qoDefaultAllocator);
        QoBlendShapeResetForTests();
        QoRenderBufferResetForTests();
        QoBuffersResetForTests();
    }
    // A new frame: the render buffer and shared vertices empty, the cache
    // cleared as the system tick clears it.
    void NewFrame() {
        // Runs inside the timed loops of the build benchmarks, so its cost is part of their times.
        // Without it the next call would find the cached result, and output would pile up in the
        // render buffer.
        QoRenderBufferResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        QoRenderBufferInit(&cursor, &end, kBlendBenchHalf);
        QoRndrSharedVertices.used = 0;
        QoBlendShapeCacheClear();
    }
    // The result points at this object's weights, so it must not outlive the mesh.
    QoBlendWeights Weights() const { return QoBlendWeights{0, kBlendBenchShapes, weights}; }
};

void BM_BlendShapesBuild(benchmark::State& state) {
    // Kind 0 selects the three-float path.
    BlendBenchMesh m(0);
    const QoBlendWeights w = m.Weights();
    for (auto _ : state) {
        m.NewFrame();
        benchmark::DoNotOptimize(QoMeshApplyBlendShapes(m.mesh, &w));
    }
    state.counters["vertices"] = kBlendBenchVertices;
}

void BM_BlendShapesBuildFourFloats(benchmark::State& state) {
    // Same mesh, weights and frame reset as the three-float build; the kind is the one difference,
    // so the two times compare the paths.
    BlendBenchMesh m(1);
    const QoBlendWeights w = m.Weights();
    for (auto _ : state) {
        m.NewFrame();
        benchmark::DoNotOptimize(QoMeshApplyBlendShapes(m.mesh, &w));
    }
    state.counters["vertices"] = kBlendBenchVertices;
}

void BM_BlendShapesCacheHit(benchmark::State& state) {
    BlendBenchMesh m(0);
    const QoBlendWeights w = m.Weights();
    m.NewFrame();
    // The first call, before timing starts, does the build and fills the cache. The loop leaves
    // out NewFrame and passes the same mesh and weights, so the entry stays in place.
    QoMeshApplyBlendShapes(m.mesh, &w);
    for (auto _ : state)
        benchmark::DoNotOptimize(QoMeshApplyBlendShapes(m.mesh, &w));
}

// The plain loop: the positions copied into a vector and each shape with a
// weight above 0 added.
void BM_PlainLoopBlend(benchmark::State& state) {
    BlendBenchMesh m(0);
    std::vector<float> out;
    for (auto _ : state) {
        // Assigning to the same vector reuses its memory after the first iteration, so later ones
        // pay for the copy but for no allocation.
        out.assign(m.positions.begin(), m.positions.end());
        for (const QoBlendShape& s : m.shapes) {
            const float k = m.weights[s.index];
            // Written as a negated comparison so that a NaN weight is skipped as well as zero and
            // negative ones.
            if (!(k > 0.0f))
                continue;
            for (int32_t i = 0; i < kBlendBenchVertices; ++i) {
                const QoVec& d = s.deltas3[uint32_t(i)];
                // With weight 0.5 and a delta of (0.007, -0.007, 0.014), a vertex moves by
                // (0.0035, -0.0035, 0.007).
                out[size_t(i) * 3] += k * d.x;
                out[size_t(i) * 3 + 1] += k * d.y;
                out[size_t(i) * 3 + 2] += k * d.z;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = kBlendBenchVertices;
}

void BM_Billboards(benchmark::State& state) {
    BlendBenchMesh m(0);  // for its frame memory
    std::vector<QoSprite> sprites(kBlendBenchSprites);
    // The moduli 37, 11 and 5 share no factor, and their product 2035 exceeds 1000, so no two
    // sprites have the same position.
    for (int32_t i = 0; i < kBlendBenchSprites; ++i)
        sprites[size_t(i)] = QoSprite{float(i % 37), float(i % 11), float(i % 5),
                                      0.5f,          0.25f,         0xFF000000u | uint32_t(i)};
    const QoSpriteGroup group{0, 0, kBlendBenchSprites, sprites.data()};
    QoMtx world, axes;
    QoMtxSetIdentity(&world);
    QoMtxSetIdentity(&axes);
    for (auto _ : state) {
        // Billboard vertices also take frame memory, so it is emptied before each build and the
        // reset counts in the time.
        m.NewFrame();
        benchmark::DoNotOptimize(QoBillboardMeshBuild(&group, &axes, &world));
    }
    // Six vertices a sprite, two triangles, so 6000 per build.
    state.counters["vertices"] = 6 * kBlendBenchSprites;
}

BENCHMARK(BM_BlendShapesBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendShapesBuildFourFloats)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendShapesCacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopBlend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Billboards)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The baseline comes first and the measured side second. For the cache hit the baseline is the
    // engine's own three-float build, not the plain loop. Billboards are timed but have no ratio.
    reporter.PrintRatio("BM_PlainLoopBlend", "BM_BlendShapesBuild",
                        "three-float build against the plain loop");
    reporter.PrintRatio("BM_PlainLoopBlend", "BM_BlendShapesBuildFourFloats",
                        "four-float build against the plain loop");
    reporter.PrintRatio("BM_BlendShapesBuild", "BM_BlendShapesCacheHit",
                        "cache hit against a build");
    benchmark::Shutdown();
    return 0;
}
