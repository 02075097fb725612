// The static-object pass of a scene: 5,000 objects with three levels of
// detail each, spread in front of and around the camera (some culled, a
// quarter fading by distance, eight materials of which half lightmapped),
// drawn into the material lists of one frame. Counter ns_per_object: the
// pass's time over the object count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qomtx.h"

namespace {

// Fills a set of parallel arrays describing the static objects, points a scene's statics block at
// them and times QoSceneDrawStatic over the whole set. The constructor of SceneDrawBench does all
// the set-up, including the render buffer, the materials and the camera. The benchmark function
// keeps one static instance and renews the frame's state between passes with the clock stopped.
constexpr int32_t kSceneDrawObjects = 5000;
constexpr int32_t kSceneDrawMaterials = 8;

// The draw block and the commands hold raw pointers into these vectors, so an instance must not be
// copied or moved, nor its vectors grown, once the constructor has finished.
struct SceneDrawBench {
    std::vector<uint8_t> bufferMemory;
    QoScene scene{};
    QoSceneDrawBlock draw{};
    QoMaterial* materials[kSceneDrawMaterials] = {};
    std::vector<QoDrawCmd> commands;
    std::vector<QoMtx> matrices;
    std::vector<float> fades, distances, drawDistances;
    std::vector<QoVec4> bounds;
    std::vector<uint8_t> flags;
    std::vector<QoSceneStaticLevel> levels;
    std::vector<uint32_t> materialIndices, commandIndices;
    std::vector<uint32_t> usage = std::vector<uint32_t>(1);
    int meshData = 0, lightmapData = 0;

    SceneDrawBench() {
        const uint32_t half = 8u << 20;
        bufferMemory.assign(size_t(half) * 2 + 16, 0);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(bufferMemory.data());
        const uintptr_t end = cursor + bufferMemory.size();
        QoRenderBufferInit(&cursor, &end, half);
        QoMtlInitEx(kSceneDrawMaterials);
        for (int32_t i = 0; i < kSceneDrawMaterials; ++i) {
            materials[i] = QoMtlCreate(-1, 0);
            // Materials 1, 3, 5 and 7 get the option, which makes up the lightmapped half.
            if (i & 1)
                materials[i]->inputs.options[2] = 0x4;
        }
        QoCamera camera = QoCameraMain;
        QoMtxSetIdentity(&camera.mtx);
        camera.fov = 1.2f;
        camera.aspect = 0.75f;
        camera.nearclip = 0.5f;
        camera.farclip = 400.0f;
        QoRndrSetCamera(nullptr, &camera, 0);

        const int32_t levelsPerObject = 3;
        commands.reserve(size_t(kSceneDrawObjects) * levelsPerObject * 2 + 2);
        // The reservation is required, not just faster: each world command stores the address of
        // matrices.back(), and a reallocation would leave the earlier commands pointing at freed
        // memory. 5,000 objects of three levels need 15,000 matrices.
        matrices.reserve(size_t(kSceneDrawObjects) * levelsPerObject);
        // These two shared commands take indices 0 and 1, so the per-level pairs start at index 2.
        commands.push_back({kQoCmdOverrideRecord, kQoCmdKindSkip, {0, 0}, 0, nullptr});
        commands.push_back({kQoCmdLightmapB, kQoCmdKindCall, {0, 0}, 0, &lightmapData});
        // A fixed seed gives the same objects on every run with the same standard library, so
        // timings can be compared.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> side(-150, 150), depth(-50, 300), size(0.5f, 4);
        for (int32_t i = 0; i < kSceneDrawObjects; ++i) {
            // Every fourth object, 1,250 of the 5,000, fades between 60 and 120; the others get a
            // pair of zeros, which keeps two fade entries per object.
            const bool fading = (i & 3) == 0;
            flags.push_back(uint8_t(kQoStaticEnabled | (fading ? kQoStaticFades : 0)));
            // Two entries per object, the centre and then the half-size, so object i owns bounds[2
            // * i] and bounds[2 * i + 1]. Heights are squeezed to between -30 and 30, and a
            // negative depth puts an object behind the camera.
            bounds.push_back({side(rng), side(rng) * 0.2f, depth(rng), 0});
            const float h = size(rng);
            bounds.push_back({h, h, h, 0});
            fades.push_back(fading ? 60.0f : 0.0f);
            fades.push_back(fading ? 120.0f : 0.0f);
            const float thresholds[levelsPerObject] = {10000.0f, 2500.0f, 0.0f};
            for (float t : thresholds) {
                // One entry per level in each of these tables, so object i owns entries 3 * i to 3
                // * i + 2; all of them must be pushed together to stay in step.
                distances.push_back(t);
                drawDistances.push_back(250.0f);
                QoMtx m;
                QoMtxSetIdentity(&m);
                matrices.push_back(m);
                commands.push_back({kQoCmdWorld, kQoCmdKindCall, {0, 0}, 0, &matrices.back()});
                commands.push_back({kQoCmdDrawMesh, kQoCmdKindCall, {0, 0}, 0, &meshData});
                const uint32_t material = uint32_t(i % kSceneDrawMaterials);
                materialIndices.push_back(material);
                // Names the draw command just pushed, whose world command stands directly before
                // it. The first level gets index 3, the second 5, and level k gets 3 + 2 * k.
                commandIndices.push_back(uint32_t(commands.size() - 1));
                levels.push_back({1, uint16_t((i & 15) < 8 ? 2 : 0), nullptr, nullptr});
            }
        }
        // The index vectors may have moved while growing, so the levels can take addresses into
        // them only now.
        for (size_t k = 0; k < levels.size(); ++k) {
            levels[k].materialIndices = &materialIndices[k];
            levels[k].commandIndices = &commandIndices[k];
        }
        QoSceneStatics& st = draw.statics;
        st.commands = commands.data();
        st.commandCount = int32_t(commands.size());
        st.fades = fades.data();
        st.levels = levels.data();
        st.levelCount = int32_t(levels.size());
        st.levelTableLength = int32_t(distances.size());
        st.distances = distances.data();
        st.drawDistances = drawDistances.data();
        st.bounds = bounds.data();
        st.flags = flags.data();
        st.objectCount = int32_t(flags.size());
        st.materialUsage = usage.data();
        scene.draw = &draw;
        scene.materials = materials;
        scene.materialCount = kSceneDrawMaterials;
    }
};

void BM_SceneDrawStatic(benchmark::State& state) {
    // Built once, although the library may call this function several times to settle on an
    // iteration count.
    static SceneDrawBench bench;
    for (auto _ : state) {
        // Each pass adds draws to the material lists and the render buffer, so both are renewed
        // here, untimed, and every iteration measures the pass of a single frame.
        state.PauseTiming();
        QoMtlFrameReset();
        QoRenderBufferFlip();
        QoRenderBufferFlip();
        state.ResumeTiming();
        QoSceneDrawStatic(&bench.scene, nullptr);
        benchmark::DoNotOptimize(bench.usage[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSceneDrawObjects);
    // The inverted rate is elapsed seconds per object: 1,000 passes in 0.5 s are 5,000,000
    // objects, or 0.0000001 s each, which the console reporter shows as 100n.
    state.counters["ns_per_object"] =
        benchmark::Counter(double(state.iterations()) * kSceneDrawObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneDrawStatic)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
