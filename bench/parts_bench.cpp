// The flying parts' frame: Parts_Update with all 288 parts of the pool live
// and bouncing on a floor of a physics world (each looks ahead with a swept
// sphere), beside a plain loop that integrates the same parts under gravity
// without contact prediction (the ratio of the two is the figure to watch);
// and the spawner rows' run with all 40 rows live.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr float kPartsBenchFrame = 1.0f / 30.0f;
constexpr int32_t kPartsBenchFrames = 10;

// A floor 100 units square whose top is y = 0.
struct PartsBenchWorld {
    PholmWorld* world = nullptr;
    PartsBenchWorld() {
        world = new PholmWorld(64);
        auto* floor = new RigidBody(nullptr, new BoxGeom(PholmVec{50.0f, 0.5f, 50.0f, 0.0f}));
        QoMtx at = {};
        at.m[0][0] = at.m[1][1] = at.m[2][2] = at.m[3][3] = 1.0f;
        at.m[3][1] = -0.5f;
        floor->SetMatrix(at);
        world->AddEntity(floor);
    }
};

PartsBenchWorld& PartsBenchGetWorld() {
    static PartsBenchWorld world;
    return world;
}

// Where part i starts and how it leaves: a grid 2 units apart, 1 to 3 units
// up, thrown out and up.
void PartsBenchStart(int32_t i, QoVec* at, QoVec* v) {
    *at = {float(i % 17) * 2.0f - 16.0f, 1.0f + float(i % 3), float(i / 17) * 2.0f - 16.0f};
    *v = {float(i % 5) * 0.2f - 0.4f, 2.0f + float(i % 4) * 0.5f, float(i % 7) * 0.1f - 0.3f};
}

void PartsBenchFill() {
    Parts_ResetPool();
    for (int32_t i = 0; i < kFlyingPartSlots; ++i) {
        QoVec at, v;
        PartsBenchStart(i, &at, &v);
        PartSpawnDescriptor q = Parts_DefaultDescriptor;
        q.position = &at;
        q.velocity = &v;
        q.gravity = -9.8f;
        q.bounce = 0.5f;
        Parts_Spawn(&q, 0);
    }
}

void BM_PartsUpdate288(benchmark::State& state) {
    Parts_SetCollisionWorld(PartsBenchGetWorld().world, 0, 0);
    g_partSystem.clock = 0.0f;
    for (auto _ : state) {
        PartsBenchFill();
        for (int32_t f = 0; f < kPartsBenchFrames; ++f)
            Parts_Update(kPartsBenchFrame);
        benchmark::DoNotOptimize(FlyingParts_Pool[0].matrix);
    }
    state.SetItemsProcessed(state.iterations() * kFlyingPartSlots * kPartsBenchFrames);
    Parts_SetCollisionWorld(nullptr, 0, 0);
    Parts_ResetPool();
}
BENCHMARK(BM_PartsUpdate288);

// The same parts in a plain array, integrated without looking ahead.
void BM_PartsPlainIntegration288(benchmark::State& state) {
    struct Plain {
        QoVec at, v;
    };
    std::vector<Plain> parts(kFlyingPartSlots);
    for (auto _ : state) {
        for (int32_t i = 0; i < kFlyingPartSlots; ++i)
            PartsBenchStart(i, &parts[size_t(i)].at, &parts[size_t(i)].v);
        for (int32_t f = 0; f < kPartsBenchFrames; ++f) {
            for (Plain& p : parts) {
                const float t = kPartsBenchFrame;
                p.at.x += t * p.v.x;
                p.at.y += t * p.v.y;
                p.v.y += t * -9.8f;
                p.at.z += t * p.v.z;
            }
        }
        benchmark::DoNotOptimize(parts.data());
    }
    state.SetItemsProcessed(state.iterations() * kFlyingPartSlots * kPartsBenchFrames);
}
BENCHMARK(BM_PartsPlainIntegration288);

// All 40 rows of one definition that draws nothing, each bursting half a
// second in every second at 12 parts a second.
void BM_PartsUpdateSpawners40(benchmark::State& state) {
    PartDefsResetForTests();
    Parts_ResetPool();
    PartDef& d = PartDefTable[0];
    std::strcpy(d.name, "chip");
    d.instances[0] = kPartInstanceNull;
    d.set = 1;
    d.emissionRate = 12.0f;
    d.burstBase = 0.5f;
    d.gapBase = 0.5f;
    d.launchSpeed = 2.0f;
    d.gravity = -9.8f;
    d.radius = 0.05f;
    d.lifeBase = 1.0f;
    d.bouncePart = d.surfacePart = -1;
    d.trailTypeA = d.trailTypeB = d.attachedType = -1;
    d.bounceType = d.deathType = d.surfaceType = -1;
    d.endEffectScale = 1.0f;
    d.tint[0] = d.tint[1] = d.tint[2] = 1.0f;
    Parts_ActivateSet(1);
    for (int32_t i = 0; i < kPartSpawnerRows; ++i) {
        const float at[3] = {float(i), 1.0f, 0.0f};
        Parts_CreateSpawner(0, at);
    }
    for (auto _ : state) {
        g_partSystem.clock += kPartsBenchFrame;
        if (g_partSystem.clock > 800.0f) {
            // Moved back as the parts' own update does past 900 s.
            g_partSystem.clock -= 800.0f;
            for (PartSpawner& r : PartSpawnerRows) {
                r.lastEmission -= 800.0f;
                r.windowStart -= 800.0f;
                r.windowEnd -= 800.0f;
            }
        }
        Parts_UpdateSpawners(kPartsBenchFrame);
        benchmark::DoNotOptimize(PartSpawnerRows[0].lastEmission);
    }
    state.SetItemsProcessed(state.iterations() * kPartSpawnerRows);
    PartDefsResetForTests();
    Parts_ResetPool();
}
BENCHMARK(BM_PartsUpdateSpawners40);

}  // namespace

BENCHMARK_MAIN();
