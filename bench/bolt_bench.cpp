// The bolts' frame: Bolt_UpdateAll with all 32 records flying over a floor
// of a physics world (each probing it every 0.2 s), past 32 characters and
// 50 shootable flying parts, beside a plain std::vector of the same 32 bolts
// moved and box-tested against the same characters and parts. The ratio of
// the two times is the figure to watch.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/progress/GameplayLookups.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int32_t kBoltBenchChars = 32;
constexpr int32_t kBoltBenchParts = 50;
constexpr float kBoltBenchFrame = 1.0f / 30.0f;

// The floor, the characters in rows across the bolts' lanes and the parts
// hovering above them.
struct BoltBenchScene {
    PholmWorld* world = nullptr;
    BoltType type = kBoltTypeTemplate;
    std::unique_ptr<GameObject[]> chars = std::make_unique<GameObject[]>(kBoltBenchChars);

    BoltBenchScene() {
        world = new PholmWorld(64);
        auto* floor = new RigidBody(nullptr, new BoxGeom(PholmVec{60.0f, 0.5f, 60.0f, 0.0f}));
        QoMtx at;
        QoMtxSetIdentity(&at);
        at.m[3][1] = -0.5f;
        floor->SetMatrix(at);
        world->AddEntity(floor);
        // At 30 frames a second a bolt moves 0.2 per frame and lives about 120 frames, so from its
        // start at z = -2 it can reach about z = 22, past all four rows of characters, at z = 3,
        // 9, 15 and 21.
        type.speed = 6.0f;
        type.lifeTime = 4.0f;
        // The type points at itself, so the scene must not be copied or moved after this.
        type.specials[0].instance = &type;
        for (int32_t i = 0; i < kBoltBenchChars; ++i) {
            GameObject& c = chars[size_t(i)];
            c.charFlags = kCharFlagInUse | kCharFlagActive;
            c.health = 3;
            // Eight to a row, 3 apart in x and 6 in z: character 10 is in column 2 of row 1, at x
            // = 7.5, z = 9.
            c.pos = {float(i % 8) * 3.0f + 1.5f, 0.0f, float(i / 8) * 6.0f + 3.0f};
            c.centre = {c.pos.x, 0.5f, c.pos.z};
            c.collisionRadius = 0.4f;
            c.collisionHeight = 1.0f;
        }
    }
    // Points the game's globals at this scene, which must therefore outlive their use. It runs at
    // each call of the benchmark, so the part pool is emptied first and the parts do not pile up
    // from one call to the next.
    void Install() {
        World_SetPhysicsWorld(world);
        BoltType_Records = &type;
        BoltType_RecordCount = 1;
        BoltSys_Current = &BoltSystem_Main;
        GameObjects = chars.get();
        NumGameObjects = kBoltBenchChars;
        GameFrameTime = kBoltBenchFrame;
        Parts_ResetPool();
        for (int32_t i = 0; i < kBoltBenchParts; ++i) {
            // Ten to a row: part 23 is at (7.5, 3, 10). BM_PlainBoltSweep works out the same
            // places for its boxes.
            const QoVec at = {float(i % 10) * 2.5f, 3.0f, float(i / 10) * 5.0f};
            const QoVec v = {};
            PartSpawnDescriptor q = Parts_DefaultDescriptor;
            // The descriptor holds the addresses of this iteration's locals, so it is good only
            // for the spawn just below.
            q.position = &at;
            q.velocity = &v;
            if (FlyingPart* p = Parts_Spawn(&q, 0))
                p->flags |= 0x8000000u;
        }
    }
};

// Built on first use and shared by both benchmarks, whichever runs first.
BoltBenchScene& BoltBenchGetScene() {
    static BoltBenchScene scene;
    return scene;
}

// The i-th lane's start: 32 lanes 0.75 apart along x, flying +z at 1.2 m.
QoVec BoltBenchStart(int32_t i) { return {float(i) * 0.75f, 1.2f, -2.0f}; }

// Fires once for each record that is not live, from the lane with that record's index, and leaves
// flying bolts alone. Silence is asked for again before each shot.
void BoltBenchRefill() {
    QoMtx m;
    QoMtxSetIdentity(&m);
    for (int32_t i = 0; i < kBoltPoolSize; ++i)
        if (!Bolt_Pool[i].live) {
            const QoVec at = BoltBenchStart(i);
            Bolts_SetSilentNext(1);
            Bolt_Fire(nullptr, &at, &m, 0, 0);
        }
}

void BM_BoltUpdateAll(benchmark::State& state) {
    BoltBenchScene& scene = BoltBenchGetScene();
    scene.Install();
    // Bolts left from an earlier call would be skipped by the refill and fly on from where they
    // were; the reset makes each call start from fresh lanes.
    Bolts_Reset();
    BoltBenchRefill();
    for (auto _ : state) {
        Bolt_UpdateAll(nullptr);
        // Bolts that ended in this frame are replaced off the clock, so the next update again
        // starts from a refilled pool.
        state.PauseTiming();
        BoltBenchRefill();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoltPoolSize);
}
BENCHMARK(BM_BoltUpdateAll);

// The plain records: a bolt's point, velocity and age, and the boxes of the
// characters and parts.
struct BoltBenchPlainBolt {
    QoVec position, velocity;
    float age;
};
struct BoltBenchBox {
    QoVec min, max;
};

void BM_PlainBoltSweep(benchmark::State& state) {
    // Only the type and the characters are read here, not the globals, so this works without
    // Install and in any order with BM_BoltUpdateAll.
    BoltBenchScene& scene = BoltBenchGetScene();
    std::vector<BoltBenchPlainBolt> bolts;
    for (int32_t i = 0; i < kBoltPoolSize; ++i)
        bolts.push_back({BoltBenchStart(i), {0.0f, 0.0f, scene.type.speed}, 0.0f});
    std::vector<BoltBenchBox> boxes;
    for (int32_t i = 0; i < kBoltBenchChars; ++i) {
        const GameObject& c = scene.chars[size_t(i)];
        // 0.4 and 1.0 repeat the collision radius and height set in BoltBenchScene and must change
        // with them.
        boxes.push_back({{c.pos.x - 0.4f, c.pos.y, c.pos.z - 0.4f},
                         {c.pos.x + 0.4f, c.pos.y + 1.0f, c.pos.z + 0.4f}});
    }
    for (int32_t i = 0; i < kBoltBenchParts; ++i) {
        const QoVec at = {float(i % 10) * 2.5f, 3.0f, float(i / 10) * 5.0f};
        boxes.push_back({{at.x - 0.1f, at.y - 0.1f, at.z - 0.1f}, {at.x + 0.1f, at.y + 0.1f, at.z + 0.1f}});
    }
    const float r = scene.type.radius;
    int64_t hits = 0;
    for (auto _ : state) {
        for (BoltBenchPlainBolt& b : bolts) {
            b.position.x += b.velocity.x * kBoltBenchFrame;
            b.position.y += b.velocity.y * kBoltBenchFrame;
            b.position.z += b.velocity.z * kBoltBenchFrame;
            b.age += kBoltBenchFrame;
            // There is no break after a hit, so each bolt meets all 82 boxes (32 characters, 50
            // parts), 2,624 tests for 32 bolts, and may count several hits in one frame. Bolts fly
            // at 1.2 and the characters' boxes end at 1.0, so the type's radius decides whether
            // they touch.
            for (const BoltBenchBox& box : boxes)
                if (b.position.x + r >= box.min.x && b.position.x - r <= box.max.x &&
                    b.position.y + r >= box.min.y && b.position.y - r <= box.max.y &&
                    b.position.z + r >= box.min.z && b.position.z - r <= box.max.z) {
                    ++hits;
                    // Ages the bolt to its limit, so that a hit and a spent lifetime share the
                    // restart below.
                    b.age = scene.type.lifeTime;
                }
            if (b.age >= scene.type.lifeTime) {
                // The lane is the bolt's index, found from its address; this relies on b being a
                // reference into the vector, not a copy.
                const int32_t i = int32_t(&b - bolts.data());
                b = {BoltBenchStart(i), {0.0f, 0.0f, scene.type.speed}, 0.0f};
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kBoltPoolSize);
}
BENCHMARK(BM_PlainBoltSweep);

}  // namespace

BENCHMARK_MAIN();
