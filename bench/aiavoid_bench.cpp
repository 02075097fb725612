// The avoidance pass: 100 creatures scattered over a 40 x 40 field, each
// steering towards a point across it, and 64 obstacles (cylinders, ellipses
// and boxes), one AICreature_AvoidAll per iteration (the creature pairs, the
// side sharing and the obstacle pass). Every iteration starts from the same
// avoidance targets and timers.
//   - BM_AvoidLevelObstacles: the 64 obstacles are the level's own records;
//   - BM_AvoidTemporaryObstacles: the 64 are added to the temporary pool
//     before each pass (and cleared by it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AISys.h"

namespace {

// Builds a fixed world from a constant seed and times AICreature_AvoidAll over it, with the
// obstacles handed over either through the AISys record array or through AIObstacle_Add. Each
// benchmark builds its own world before its loop, and the equal seed gives both the same creatures
// and obstacles. AIAvoidBenchReset then runs at the start of each iteration inside the timed loop,
// so its small cost is part of both results.
constexpr int32_t kAIAvoidBenchCreatures = 100;
constexpr int32_t kAIAvoidBenchObstacles = 64;
constexpr float kAIAvoidBenchField = 40.0f;
constexpr float kAIAvoidBenchDt = 1.0f / 60.0f;

// The list, each body's creature and each creature's body point into the two vectors, so neither
// may be resized after the build, and a copied world would still point into the first one.
struct AIAvoidBenchWorld {
    std::vector<AICreature> creatures;
    std::vector<AIBody> bodies;
    std::vector<AICreature*> list;
    std::vector<VuVec> targets;
    std::vector<AIObstacle> obstacles;
    std::vector<uint8_t> allowance;
    AISys sys;
};

// Expects an empty world: targets and list are appended to, so a second call would leave 200
// entries in each.
void AIAvoidBenchBuild(AIAvoidBenchWorld* w) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, kAIAvoidBenchField);
    // Full size comes before the loop takes element addresses; growing the vectors inside it would
    // leave earlier pointers dangling.
    w->creatures.resize(kAIAvoidBenchCreatures);
    w->bodies.resize(kAIAvoidBenchCreatures);
    w->allowance.assign(kAIAvoidBenchCreatures, 0);
    for (int32_t i = 0; i < kAIAvoidBenchCreatures; ++i) {
        AICreature& c = w->creatures[size_t(i)];
        AIBody& b = w->bodies[size_t(i)];
        AICreature_Init(&c);
        b = {};
        c.position = VuVecMake(at(random), 0.0f, at(random));
        b.position = c.position;
        b.bottom = -1.0f;
        b.top = 2.0f;
        b.creature = &c;
        c.body = &b;
        c.moveRadius = 0.5f;
        c.priority = i % 7;
        c.creatureId = uint8_t(i % 64);
        c.kindWords[0] = uint32_t(i & 1);
        // The target is the creature's position mirrored through the field's centre: one at (10,
        // 30) steers to (30, 10), so paths cross in the middle.
        c.steerTarget =
            VuVecMake(kAIAvoidBenchField - c.position.x, 0.0f, kAIAvoidBenchField - c.position.z);
        // A step ahead of the creature towards its steering target.
        const float dx = c.steerTarget.x - c.position.x;
        const float dz = c.steerTarget.z - c.position.z;
        // The small addend keeps the division below defined for a creature at the very centre,
        // where dx and dz are both zero.
        const float len = std::sqrt(dx * dx + dz * dz) + 1e-3f;
        c.avoidTarget = VuVecMake(c.position.x + dx / len, 0.0f, c.position.z + dz / len);
        w->targets.push_back(c.avoidTarget);
        w->list.push_back(&c);
    }
    w->obstacles.resize(kAIAvoidBenchObstacles);
    for (int32_t i = 0; i < kAIAvoidBenchObstacles; ++i) {
        AIObstacle& o = w->obstacles[size_t(i)];
        o = {};
        o.inUse = 1;
        // Shapes cycle through 0, 1 and 2, which gives 22, 21 and 21 obstacles.
        o.shape = uint8_t(i % 3);
        AIObstacle_Set(&o, VuVecMake(at(random), 0.0f, at(random)), 1.5f, 1.0f, 1.0f);
        o.halfX = 1.5f;
        o.halfZ = 0.75f;
        o.yaw = int32_t(random() & 0xFFFF);
    }
}

// Restores only these three fields. If the pass came to change another one that it also reads,
// that field would have to be restored here too, or iterations would stop being equal.
void AIAvoidBenchReset(AIAvoidBenchWorld* w) {
    for (int32_t i = 0; i < kAIAvoidBenchCreatures; ++i) {
        AICreature& c = w->creatures[size_t(i)];
        c.avoidTarget = w->targets[size_t(i)];
        c.sideHoldTimer = 0.0f;
        w->bodies[size_t(i)].flags = 0;
    }
}

void BM_AvoidLevelObstacles(benchmark::State& state) {
    AIObstacleResetForTests();
    AIAvoidBenchWorld w;
    AIAvoidBenchBuild(&w);
    // The system borrows the vector's storage, so w.obstacles must keep its size while the loop
    // runs.
    w.sys.obstacles = w.obstacles.data();
    w.sys.obstacleCount = kAIAvoidBenchObstacles;
    for (auto _ : state) {
        AIAvoidBenchReset(&w);
        AICreature_AvoidAll(&w.sys, kAIAvoidBenchCreatures, w.list.data(), w.allowance.data(),
                            kAIAvoidBenchDt);
        benchmark::DoNotOptimize(w.creatures.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAIAvoidBenchCreatures);
}
BENCHMARK(BM_AvoidLevelObstacles)->Unit(benchmark::kMicrosecond);

void BM_AvoidTemporaryObstacles(benchmark::State& state) {
    AIObstacleResetForTests();
    AIAvoidBenchWorld w;
    AIAvoidBenchBuild(&w);
    for (auto _ : state) {
        AIAvoidBenchReset(&w);
        // Refilled in every iteration because the pass empties the pool; the 64 additions are
        // therefore timed as well.
        for (const AIObstacle& o : w.obstacles) {
            AIObstacle* t = AIObstacle_Add(o.position, o.radius);
            // An obstacle that gets no record is left out, and the pass runs with fewer.
            if (t)
                t->shape = o.shape, t->halfX = o.halfX, t->halfZ = o.halfZ, t->yaw = o.yaw;
        }
        AICreature_AvoidAll(&w.sys, kAIAvoidBenchCreatures, w.list.data(), w.allowance.data(),
                            kAIAvoidBenchDt);
        benchmark::DoNotOptimize(w.creatures.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAIAvoidBenchCreatures);
    AIObstacleResetForTests();
}
BENCHMARK(BM_AvoidTemporaryObstacles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
