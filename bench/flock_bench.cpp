// The flock update: one Flock_Update of a level's flocks per iteration.
//   - BM_FlockFlying/50 and /200: one flying flock of that many creatures,
//     flocking, wandering and kept in a sphere round a pillar antinode;
//   - BM_FlockGround4: a ground flock of 50 creatures among 4 antinodes;
//   - BM_FlockNeighbourSums/50 and /200: the same neighbour sums the
//     flocking makes (squared distances, the cohesion and alignment means
//     within their radii) as a plain double loop over std::vector, the
//     yardstick the flock update's ratio is read against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "davade/qomath/qorand.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/levels/leveldata.h"

namespace {

// Times whole flock updates on a hand-built one-flock level, and beside them a bare neighbour-sum
// loop as the yardstick. Each flock benchmark owns a world on its stack, has it filled and run in
// by the setup function, and then steps it by 1/30 s per iteration, so the flock keeps moving and
// successive iterations work on different positions. The world points into its own level and
// arena, so it must stay in place and outlive the updates. The yardstick uses none of this and
// keeps its birds still.
struct FlockBenchWorld {
    LevelData level{};
    std::vector<uint8_t> arena = std::vector<uint8_t>(size_t(4) << 20);
    WorldInfo world{};
    FlockSystem* system = nullptr;
};

// Fills w in a fixed order: the level's limits and the arena range come first because
// Flock_CreateSystem gets nothing but the world, then the flock, its antinodes, the reset and the
// run-in. The counts are narrowed to int16_t and uint8_t for the level, so creatures must stay
// within 32,767 and antinodes within 255. The returned record lies in the system's array and is
// not the caller's to free.
FlockRecord* FlockBench_Make(FlockBenchWorld* w, int32_t creatures, bool flying,
                             int32_t antinodes) {
    // Restarts the random sequence, so that each setup begins from the same state whichever
    // benchmarks ran before.
    QoRandResetForTests();
    w->level.maxFlocks = 1;
    w->level.maxFlockCreatures = int16_t(creatures);
    w->level.maxFlockAntinodes = uint8_t(antinodes);
    w->world.level = &w->level;
    w->world.arenaCursor = reinterpret_cast<uintptr_t>(w->arena.data());
    w->world.arenaEnd = w->world.arenaCursor + w->arena.size();
    w->system = Flock_CreateSystem(&w->world);
    FlockSystem* s = w->system;
    s->flockCount = 1;
    FlockRecord& f = s->flocks[0];
    f.creatures = s->creatures;
    f.creatureCount = uint16_t(creatures);
    f.flags = kFlockFlocking | kFlockSphere | (flying ? kFlockFlying : 0u);
    f.position = {0.0f, 5.0f, 0.0f};
    f.speed = 3.0f;
    f.minSpeedFactor = 0.5f;
    f.maxSpeedFactor = 1.5f;
    f.lookAheadTime = 1.0f;
    f.creatureRadius = 0.2f;
    f.boundsRadius = 8.0f;
    f.homePull = 0.01f;
    f.cohesionWeight = 0.5f;
    f.cohesionRadius = 3.0f;
    f.alignmentWeight = 0.02f;
    f.alignmentRadius = 3.0f;
    f.separationRadius = 0.5f;
    f.crowdLimit = 20;
    f.yawWanderRate = 1.0f;
    f.yawWanderLimit = 1.0f;
    f.pitchWanderRate = 0.5f;
    f.pitchWanderLimit = 0.5f;
    f.antinodes = antinodes > 0 ? s->antinodes : nullptr;
    f.antinodeCount = uint16_t(antinodes);
    s->antinodeCount = uint16_t(antinodes);
    for (int32_t i = 0; i < antinodes; ++i) {
        FlockAntinode& n = s->antinodes[i];
        // Antinodes zigzag along x, 2 apart: for four of them (x, z) is (-3, -1), (-1, 1), (1,
        // -1), (3, 1). The single one of the flying flock is therefore off the flock's centre.
        n.position = {-3.0f + 2.0f * float(i), 5.0f, float(i % 2) * 2.0f - 1.0f};
        n.radius = 1.0f;
        n.type = 0;
        n.flags = kFlockAntinodeActive;
    }
    Flock_Reset(&f);
    // A second of flight first: every creature released and under way.
    for (int32_t i = 0; i < 30; ++i)
        Flock_Update(&w->world, s, 1.0f / 30.0f);
    return &f;
}

void BM_FlockFlying(benchmark::State& state) {
    FlockBenchWorld w;
    FlockBench_Make(&w, int32_t(state.range(0)), true, 1);
    for (auto _ : state) {
        Flock_Update(&w.world, w.system, 1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    // Items are creatures, not updates: one iteration with 200 creatures counts as 200, which lets
    // the two sizes be compared per creature.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlockFlying)->Arg(50)->Arg(200);

void BM_FlockGround4(benchmark::State& state) {
    FlockBenchWorld w;
    FlockBench_Make(&w, 50, false, 4);
    for (auto _ : state) {
        Flock_Update(&w.world, w.system, 1.0f / 30.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FlockGround4);

struct FlockBenchBird {
    float x, y, z, hx, hy, hz;
};

// Takes n * n distances per iteration, 2,500 for 50 birds and 40,000 for 200, so the time per bird
// grows with n. Distances for one bird go into distSq in a pass of their own, and a second pass
// picks the neighbours from them.
void BM_FlockNeighbourSums(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<FlockBenchBird> birds(static_cast<size_t>(n));
    for (FlockBenchBird& b : birds)
        b = {QoRandFloat() * 8.0f, QoRandFloat() * 8.0f, QoRandFloat() * 8.0f, 0.0f, 0.0f, 1.0f};
    std::vector<float> distSq(static_cast<size_t>(n));
    std::vector<float> out(static_cast<size_t>(n) * 6);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            const FlockBenchBird& p = birds[size_t(i)];
            for (int32_t j = 0; j < n; ++j) {
                const float dx = birds[size_t(j)].x - p.x, dy = birds[size_t(j)].y - p.y,
                            dz = birds[size_t(j)].z - p.z;
                distSq[size_t(j)] = dx * dx + dy * dy + dz * dz;
            }
            float sum[6] = {};
            int32_t nc = 0, na = 0;
            for (int32_t j = 0; j < n; ++j) {
                if (j == i)
                    continue;
                const FlockBenchBird& o = birds[size_t(j)];
                // 9.0 is the square of the 3.0 given to the flocks as cohesion and alignment
                // radius; changing those means changing both tests here. The comparison is strict,
                // so a bird exactly 3.0 away is left out.
                if (distSq[size_t(j)] < 9.0f) {
                    sum[0] += o.x, sum[1] += o.y, sum[2] += o.z;
                    ++nc;
                }
                if (distSq[size_t(j)] < 9.0f) {
                    sum[3] += o.hx, sum[4] += o.hy, sum[5] += o.hz;
                    ++na;
                }
            }
            // Slots 0 to 2 hold the mean position and 3 to 5 the mean heading, each with its own
            // count. A count of zero divides by 1, giving 0 for a lone bird instead of NaN.
            for (int32_t k = 0; k < 6; ++k)
                out[size_t(i) * 6 + size_t(k)] =
                    sum[k] / float(k < 3 ? (nc ? nc : 1) : (na ? na : 1));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FlockNeighbourSums)->Arg(50)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
