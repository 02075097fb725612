// The creature mover at its limits: a physics world whose broad phase hands
// it 1024 candidates round a 20-unit move (960 bodies of the characters'
// group, which it passes over, and 64 plain boxes, which fill its obstacle
// table), each update sweeping the body past them:
//   - AIMover::Update: the broad phase, the skip rules, the table, the first
//     hit and the side it passes it on;
//   - the same sphere swept by brute force against the 64 obstacles' shapes
//     (the sweeps alone, without finding the obstacles);
//   - and against every one of the 1024 bodies.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavMover.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmbroadphase.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr uint32_t kAIMoverBenchPoolBytes = 8u << 20;
constexpr int32_t kAIMoverBenchSkipped = 960;
constexpr int32_t kAIMoverBenchObstacles = 64;
constexpr char kAIMoverBenchCounter[] = "updates";

struct AIMoverBenchField {
    AIMoverBenchField() : pool("AIMover", kAIMoverBenchPoolBytes) {
        g_aiNavPool = &pool.pool;
        world = new PholmWorld(2048);
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
        };
        for (int32_t i = 0; i < kAIMoverBenchSkipped + kAIMoverBenchObstacles; ++i) {
            auto* body = new RigidBody(nullptr, new BoxGeom(PholmVec{0.05f, 0.05f, 0.05f, 0.0f}));
            QoMtx at = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            at.m[3][0] = next(0.5f, 20.0f);
            at.m[3][1] = next(0.6f, 1.4f);
            at.m[3][2] = next(-0.9f, 0.9f);
            body->SetMatrix(at);
            if (i < kAIMoverBenchSkipped)
                body->SetLayer(uint8_t((body->GetLayer() & 0xF0) | 5));
            else
                obstacles.push_back(body);
            world->AddEntity(body);
            bodies.push_back(body);
        }
        things.SetAIManager(&manager);
        manager.physicsWorld = world;
        AICreature_Init(&creature);
        body = AIBody{};
        body.position = VuVecMake(0, 0, 0, 1);
        body.bottom = 0.0f;
        body.top = 2.0f;
        body.speed = 1.0f;
        body.creature = &creature;
        creature.body = &body;
        creature.goalPoint = VuVecMake(20, 0, 0, 1);
        mover = manager.NewMover();
        mover->Init(&things, &body);
        query.Init(PholmVec{0, 1, 0, 1}, PholmVec{20, 0, 0, 0});
        query.SetKind(7);
        query.radius = 0.25f;
    }

    // The nearest hit of the query's sphere over the shapes; -1 none.
    int32_t Brute(const std::vector<RigidBody*>& over) {
        float best = FLT_MAX;
        int32_t winner = -1;
        for (size_t i = 0; i < over.size(); ++i) {
            PholmRayHit hit = {};
            hit.distance = 1.0f;
            if (over[i]->GetGeom()->SweepTest(query, &hit) && hit.distance < best) {
                best = hit.distance;
                winner = int32_t(i);
            }
        }
        return winner;
    }

    FrameworkBenchPool pool;
    PholmWorld* world = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<RigidBody*> obstacles;
    ThingManager things{"AIMover bench", 2};
    AIManager manager;
    AICreature creature;
    AIBody body;
    AIMover* mover = nullptr;
    PholmRayQuery query;
};

AIMoverBenchField& AIMoverBench() {
    static AIMoverBenchField* field = new AIMoverBenchField();  // lives as long as the program
    return *field;
}

void BM_AIMoverUpdate(benchmark::State& state) {
    AIMoverBenchField& f = AIMoverBench();
    int64_t contacts = 0;
    for (auto _ : state) {
        f.creature.steerTarget = f.creature.goalPoint;
        f.mover->contact = 0;
        f.mover->Update(&f.creature, &f.body, nullptr);
        contacts += f.mover->State() != 0;
        benchmark::DoNotOptimize(f.creature.steerTarget);
    }
    state.counters["contact share"] =
        state.iterations() ? double(contacts) / double(state.iterations()) : 0;
    // What the broad phase hands the update: the limit of 1024.
    PholmLocalArray<PholmProxy*, kAIMoverCandidates> candidates;
    const VuVec& c = f.mover->sweepBox.centre;
    const VuVec& h = f.mover->sweepBox.halfExtents;
    state.counters["candidates"] = f.world->broadPhase->GatherBox(
        PholmVec{c.x, c.y, c.z, 1.0f}, PholmVec{h.x, h.y, h.z, 0.0f}, &candidates);
    state.counters[kAIMoverBenchCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void AIMoverBenchBrute(benchmark::State& state, bool all) {
    AIMoverBenchField& f = AIMoverBench();
    const std::vector<RigidBody*>& over = all ? f.bodies : f.obstacles;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Brute(over));
    state.counters[kAIMoverBenchCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BruteSweepObstacles(benchmark::State& state) { AIMoverBenchBrute(state, false); }
void BM_BruteSweepAll(benchmark::State& state) { AIMoverBenchBrute(state, true); }

BENCHMARK(BM_AIMoverUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteSweepObstacles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteSweepAll)->Unit(benchmark::kMicrosecond);

void AIMoverBenchRatio(const QoBenchCounterReporter& reporter, const char* what,
                       const char* brute) {
    if (const double ratio = reporter.Ratio("BM_AIMoverUpdate", brute); ratio > 0)
        std::printf("AIMover::Update at 64 obstacles / 1024 candidates: %.2f x the rate of %s\n",
                    ratio, what);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAIMoverBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    AIMoverBenchRatio(reporter, "the brute-force sweep of the same 64 obstacles",
                      "BM_BruteSweepObstacles");
    AIMoverBenchRatio(reporter, "the brute-force sweep of all 1024 bodies", "BM_BruteSweepAll");
    benchmark::Shutdown();
    return 0;
}
