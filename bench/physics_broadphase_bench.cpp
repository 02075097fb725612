// The broad phase beside Bullet's two: 1,000 and 5,000 unit boxes spread on
// one layer (so that overlapping on x and z, which is all ours sorts, is
// overlapping in space), each taking a small random step every frame.
//
// Ours: PholmBroadPhase::MoveProxy for every box, then the world's
// UpdatePairs, which turns the frame's overlap events into body pairs in
// islands and deletes the pairs of overlaps that ended. The boxes are
// dynamic bodies in a PholmWorld that is never stepped.
//
// Bullet: btAxisSweep3 (sweep and prune on three axes, without its ray
// accelerator) and btDbvtBroadphase (dynamic AABB trees): setAabb for every
// box, then calculateOverlappingPairs, both with their default hashed pair
// cache.
//
// A frame's steps come from a table made once per size (the same for every
// peer); the second half of the table takes the first half's steps back, so
// that every 64 frames the boxes are where they started. The counter pairs
// is the number of overlapping pairs there, after the run.
#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/physics_bench_support.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/entitypair.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmisland.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr float kBroadPhaseBenchHalf = 0.5f;
constexpr float kBroadPhaseBenchStep = 0.05f;
constexpr int kBroadPhaseBenchFrames = 64;  // frames of steps in the table

// Box centres on a square field where each box overlaps about two others,
// and the steps of 64 frames.
struct BroadPhaseBenchMotion {
    explicit BroadPhaseBenchMotion(int n) : field(std::sqrt(float(n) * 2.5f)) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> place(-field, field);
        std::uniform_real_distribution<float> step(-kBroadPhaseBenchStep, kBroadPhaseBenchStep);
        for (int i = 0; i < n; ++i)
            start.push_back({place(rng), place(rng)});
        for (int i = 0; i < n * kBroadPhaseBenchFrames / 2; ++i)
            steps.push_back({step(rng), step(rng)});
    }
    // The centres of a frame (frame 0: the start).
    void At(std::vector<std::array<float, 2>>* at, int frame) const {
        const int k = frame % kBroadPhaseBenchFrames;
        const int half = kBroadPhaseBenchFrames / 2;
        const size_t n = start.size();
        if (k == 0) {
            *at = start;
            return;
        }
        // Frames 1 to 32 add step k - 1; frames 33 to 63 take step 64 - k back.
        const size_t row = size_t(k <= half ? k - 1 : kBroadPhaseBenchFrames - k) * n;
        const float sign = k <= half ? 1.0f : -1.0f;
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                (*at)[i][c] += sign * steps[row + i][c];
    }
    float field;
    std::vector<std::array<float, 2>> start;
    std::vector<std::array<float, 2>> steps;
};

void BroadPhaseBenchOurs(benchmark::State& state) {
    const int n = int(state.range(0));
    const BroadPhaseBenchMotion motion(n);
    auto* world = new PholmWorld(n + 16);
    std::vector<RigidBody*> bodies;
    for (const auto& c : motion.start) {
        auto* body = new RigidBody(
            new PholmDynamics,
            new BoxGeom({kBroadPhaseBenchHalf, kBroadPhaseBenchHalf, kBroadPhaseBenchHalf, 0.0f}));
        body->SetMatrix(MakePose(c[0], 0.0f, c[1], 0, 0, 0));
        world->AddEntity(body);
        bodies.push_back(body);
    }
    std::vector<std::array<float, 2>> at = motion.start;
    // Rigid-body bounds carry half the contact tolerance on every side.
    const float half = kBroadPhaseBenchHalf + 0.025f;
    const auto move = [&](int f) {
        motion.At(&at, f);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const PholmVec min = {at[i][0] - half, -half, at[i][1] - half, 1.0f};
            const PholmVec max = {at[i][0] + half, half, at[i][1] + half, 1.0f};
            world->broadPhase->MoveProxy(bodies[i]->proxy, min, max);
        }
        world->UpdatePairs();
    };
    int frame = 0;
    for (auto _ : state) {
        move(++frame);
    }
    while (frame % kBroadPhaseBenchFrames)
        move(++frame);
    int pairs = 0;
    for (PholmIsland* island = world->islands; island; island = island->next)
        for (EntityPair* p = island->pairs; p; p = p->next)
            ++pairs;
    state.counters["pairs"] = pairs;
    delete world;
    for (RigidBody* b : bodies)
        delete b;
}

template <class MakeBroadphase>
void BroadPhaseBenchBullet(benchmark::State& state, MakeBroadphase make) {
    const int n = int(state.range(0));
    const BroadPhaseBenchMotion motion(n);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    std::unique_ptr<btBroadphaseInterface> broadphase(make(motion.field + 2.0f, n));
    const float half = kBroadPhaseBenchHalf + 0.025f;
    std::vector<btBroadphaseProxy*> proxies;
    for (size_t i = 0; i < motion.start.size(); ++i) {
        const auto& c = motion.start[i];
        proxies.push_back(broadphase->createProxy(
            btVector3(c[0] - half, -half, c[1] - half), btVector3(c[0] + half, half, c[1] + half),
            BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
    broadphase->calculateOverlappingPairs(&dispatcher);
    std::vector<std::array<float, 2>> at = motion.start;
    const auto move = [&](int f) {
        motion.At(&at, f);
        for (size_t i = 0; i < proxies.size(); ++i)
            broadphase->setAabb(proxies[i], btVector3(at[i][0] - half, -half, at[i][1] - half),
                                btVector3(at[i][0] + half, half, at[i][1] + half), &dispatcher);
        broadphase->calculateOverlappingPairs(&dispatcher);
    };
    int frame = 0;
    for (auto _ : state)
        move(++frame);
    while (frame % kBroadPhaseBenchFrames)
        move(++frame);
    state.counters["pairs"] = broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
    for (btBroadphaseProxy* p : proxies)
        broadphase->destroyProxy(p, &dispatcher);
}

void BM_PholmBroadPhase(benchmark::State& state) { BroadPhaseBenchOurs(state); }

void BM_BulletAxisSweep3(benchmark::State& state) {
    BroadPhaseBenchBullet(state, [](float field, int n) -> btBroadphaseInterface* {
        return new btAxisSweep3(btVector3(-field, -2, -field), btVector3(field, 2, field),
                                static_cast<unsigned short>(n + 16), nullptr, true);
    });
}

void BM_BulletDbvtBroadphase(benchmark::State& state) {
    BroadPhaseBenchBullet(
        state, [](float, int) -> btBroadphaseInterface* { return new btDbvtBroadphase; });
}

BENCHMARK(BM_PholmBroadPhase)->Arg(1000)->Arg(5000);
BENCHMARK(BM_BulletAxisSweep3)->Arg(1000)->Arg(5000);
BENCHMARK(BM_BulletDbvtBroadphase)->Arg(1000)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
