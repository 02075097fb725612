// The shader manager's speed where it matters:
// - a request that finds its shader in memory (simplification, description,
//   key and the look-up over 1000 slots, the slot found last), beside the
//   look-up alone and beside a std::unordered_map lookup of the same key;
// - a disk-cache hit (the request's generation, the cache file read and
//   checked, the device shaders made) beside a full generation and compile
//   of the same pair (cache off), with the generation alone and the cache
//   read alone.
// At the end the nanoseconds per run of each and the two ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/engine_device.h"
#include "bench/support/time_reporter.h"
#include "davade/pc/qoinit.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoshadercache.h"
#include "davade/qo3d/qoshadermgr.h"
#include "platform/gfx/device.h"

namespace {

namespace gfx = plat::gfx;

// A device, a per-user folder in a scratch folder, a manager over the
// program's uber-shader and a material, made once.
struct ShaderBenchScene {
    ShaderBenchScene() {
        char folder[] = "/tmp/qoshaderbenchXXXXXX";
        if (mkdtemp(folder))
            root = folder;
        setenv("QO_USER_ROOT", root.c_str(), 1);
        BenchMakeEngineDevice(64, 64, 6);
        QoShaderManagerStartUp(nullptr, nullptr);
        QoMtlReset(&material);
        material.opacityBits = 1;
        material.shaderAttr.layerTexture[0] = 3;
        QoShaderAttrSetFeature(&material.shaderAttr, kQoFeatPhong, true);
        QoShaderAttrSetFeature(&material.shaderAttr, kQoFeatPlanarFog, true);
        QoShaderAttrSetVertex(&material.shaderAttr, kQoVtxLayer0Colour, true);
        // The other slots hold shaders of other keys; ours is found last.
        QoShaderManagerPC* m = QoShaderMgr;
        if (!m)
            return;
        const int32_t last = kQoShaderObjectCount - 1;
        for (int32_t i = 1; i < last; ++i)
            m->objects[i].refCount = 1;
        object = QoShaderRequest(&material.shaderAttr, &material, SHADER_PASS_DEFERRED, 0, false,
                                 nullptr, nullptr);
        if (!object)
            return;
        key = object->key;
        for (int32_t i = 1; i < last; ++i) {
            m->objects[i].key = m->keys[i] = 0x10000u + uint32_t(i);
            map[m->keys[i]] = &m->objects[i];
        }
        map[key] = object;
    }
    ~ShaderBenchScene() {
        QoShaderManagerShutdown();
        QoDeviceRecord.Release();
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
    }

    std::string root;
    QoMaterial material{};
    QoShaderObjectPC* object = nullptr;
    uint32_t key = 0;
    std::unordered_map<uint32_t, QoShaderObjectPC*> map;
};

ShaderBenchScene& Scene() {
    static ShaderBenchScene scene;
    return scene;
}

void BM_RequestHitInMemory(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    for (auto _ : state) {
        QoShaderObjectPC* o = QoShaderRequest(&s.material.shaderAttr, &s.material,
                                              SHADER_PASS_DEFERRED, 0, false, nullptr, nullptr);
        benchmark::DoNotOptimize(o);
        --o->refCount;
    }
    if (!s.object)
        state.SkipWithError("no shader");
}
BENCHMARK(BM_RequestHitInMemory);

void BM_FindOrAllocateHit(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    int32_t slot = 0;
    for (auto _ : state) {
        QoShaderObjectPC* o = QoShaderMgr->FindOrAllocate(s.key, &slot);
        benchmark::DoNotOptimize(o);
        --o->refCount;
    }
}
BENCHMARK(BM_FindOrAllocateHit);

void BM_UnorderedMapLookup(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    for (auto _ : state) {
        auto it = s.map.find(s.key);
        QoShaderObjectPC* o = it->second;
        benchmark::DoNotOptimize(o);
        ++o->refCount;
        --o->refCount;
    }
}
BENCHMARK(BM_UnorderedMapLookup);

// The request's work after a miss: generation, then the cache or the
// compiler, then the device shaders and constants.
void BuildAgain(ShaderBenchScene& s) {
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, &s.material.shaderAttr, &s.material, SHADER_PASS_DEFERRED, 0);
    QoShaderBuildAndCompile(s.object, &desc, s.key, s.object->index, QoShaderLevel, nullptr);
}

void BM_DiskCacheHit(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    QoShaderCacheSwitches.off = 0;
    for (auto _ : state)
        BuildAgain(s);
    if (!s.object->vertexShader)
        state.SkipWithError("no shader from the cache");
}
BENCHMARK(BM_DiskCacheHit)->Unit(benchmark::kMicrosecond);

void BM_GenerateAndCompile(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    QoShaderCacheSwitches.off = 1;
    for (auto _ : state)
        BuildAgain(s);
    QoShaderCacheSwitches.off = 0;
    if (!s.object->vertexShader)
        state.SkipWithError("no shader compiled");
}
BENCHMARK(BM_GenerateAndCompile)->Unit(benchmark::kMicrosecond);

void BM_GeneratePair(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, &s.material.shaderAttr, &s.material, SHADER_PASS_DEFERRED, 0);
    QoShaderManagerPC* m = QoShaderMgr;
    for (auto _ : state) {
        const bool ok =
            QoShaderBuildPair(m->builder, &desc, &m->sources[0].text, &m->sources[1].text);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_GeneratePair)->Unit(benchmark::kMicrosecond);

void BM_DiskCacheReadOnly(benchmark::State& state) {
    ShaderBenchScene& s = Scene();
    QoShaderObjectPC* o = s.object;
    for (auto _ : state) {
        uint8_t* v = nullptr;
        uint8_t* p = nullptr;
        int32_t vn = 0, pn = 0;
        const bool hit = QoShaderCacheRead(o, QoShaderLevel, &v, &vn, &p, &pn);
        benchmark::DoNotOptimize(hit);
        std::free(v);
        std::free(p);
    }
}
BENCHMARK(BM_DiskCacheReadOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& ns = reporter.nsPerRun;
    for (const auto& [name, value] : ns)
        std::printf("%s: %.1f ns per run\n", name.c_str(), value);
    auto ratio = [&ns](const char* a, const char* b, const char* text) {
        if (ns.count(a) && ns.count(b) && ns[b] > 0)
            std::printf("%s: %.2f\n", text, ns[a] / ns[b]);
    };
    ratio("BM_RequestHitInMemory", "BM_UnorderedMapLookup",
          "request hit in memory / std::unordered_map lookup");
    ratio("BM_FindOrAllocateHit", "BM_UnorderedMapLookup",
          "look-up over 1000 slots / std::unordered_map lookup");
    ratio("BM_GenerateAndCompile", "BM_DiskCacheHit",
          "generation and compile / disk-cache hit (with generation)");
    ratio("BM_GenerateAndCompile", "BM_DiskCacheReadOnly",
          "generation and compile / cache read alone");
    benchmark::Shutdown();
    return 0;
}
