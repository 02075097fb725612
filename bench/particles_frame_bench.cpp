// The particle frame: Particles_Update with 256 running continuous emitters
// (each emitting 30 particles a second of a 2 s life), and
// Particles_RenderLayer over 544 draw nodes into the counting draw (no
// material: each node costs its culling, matrix and one engine call), beside
// a plain loop that moves the same live particles one by one each frame
// (position += velocity x dt, velocity.y += gravity x dt). Time per frame
// and, at the end, the ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/time_reporter.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"

namespace {

constexpr int32_t kPfbEmitters = 256;
constexpr float kPfbStep = 1.0f / 30.0f;

struct PfbParticle {
    float p[3];
    float v[3];
};

struct PfbWorld {
    int32_t live = 0;
    PfbWorld() {
        ParticleSystemResetForTests();
        const uint64_t bytes = Particles_InitBytes(600, 8, kPfbEmitters + 8, 8);
        arena.resize(size_t(bytes));
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = at + uintptr_t(bytes);
        Particles_Init(&at, &end, "", 600, 8, kPfbEmitters + 8, 8);
        ParticleTypeTable& table = g_particleTypeTable;
        ParticleType* t = &table.store[1];
        Particles_FillNullType(t);
        t->rate = 30;
        t->life = 2.0f;
        t->cutOffRadius = 0.0f;
        t->shape = 1;
        t->gravity = -1.0f;
        table.entries[1] = t;
        ++table.count;
        Particles_FixUpType(t);
        Particles_SetTimeStep(kPfbStep);
        for (int32_t i = 0; i < kPfbEmitters; ++i) {
            int32_t h = -1;
            Particles_StartEmitter(&h, 1, float(i % 16), 0.0f, float(i / 16));
            if (ParticleEmitter* e = Particles_GetEmitter(h))
                e->runFlag = 1;
        }
        for (int32_t f = 0; f < 90; ++f)
            Particles_Update(0);
        for (int32_t i = 0; i < g_particleSystem.emitterTotal; ++i)
            live += g_particleSystem.emitters[i].slotsInUse;
    }
    ~PfbWorld() { ParticleSystemResetForTests(); }
    std::vector<uint8_t> arena;
};

void BM_ParticlesUpdate(benchmark::State& state) {
    PfbWorld world;
    for (auto _ : state)
        Particles_Update(0);
    state.counters["live"] = double(world.live);
}

void BM_ParticlesRenderLayer(benchmark::State& state) {
    PfbWorld world;
    int32_t nodes = 0;
    for (ParticleDrawNode* n = g_particleSystem.layers[0]; n; n = n->next)
        ++nodes;
    for (auto _ : state) {
        Particles_RenderLayer(0);
        benchmark::DoNotOptimize(g_particlesDrawCalls);
    }
    state.counters["nodes"] = double(nodes);
}

void BM_PlainParticleLoop(benchmark::State& state) {
    PfbWorld world;
    std::vector<PfbParticle> particles(size_t(world.live > 0 ? world.live : 1));
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i] = PfbParticle{{float(i), 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (auto _ : state) {
        for (PfbParticle& p : particles) {
            p.p[0] += p.v[0] * kPfbStep;
            p.p[1] += p.v[1] * kPfbStep;
            p.p[2] += p.v[2] * kPfbStep;
            p.v[1] += -1.0f * kPfbStep;
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.counters["live"] = double(particles.size());
}

BENCHMARK(BM_ParticlesUpdate);
BENCHMARK(BM_ParticlesRenderLayer);
BENCHMARK(BM_PlainParticleLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainParticleLoop", "BM_ParticlesUpdate",
                        "the particle update against moving every particle");
    benchmark::Shutdown();
    return 0;
}
