// The ground crack: one 4.75 m bent crack traced over a floor of 2,048
// triangles (32 x 32 quads, 0.5 m, gently rolling); ten live cracks updated
// for a frame; beside it the same ten re-traced every frame, as a crack
// that did not keep its path would. The ratio of the last two is the
// figure: the trace is paid once per crack, not once per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "bench/support/framework_pool.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/GroundCrack.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/tests/kdterrain_builder.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr int32_t kBossCrackBenchCracks = 10;
constexpr float kBossCrackBenchFrame = 1.0f / 30.0f;
constexpr float kBossCrackBenchLength = 4.75f;

struct BossCrackBenchScene {
    FrameworkBenchPool pool{"boss crack bench", 4u << 20};
    KdTerrainBuilder ground;
    PholmWorld* world = nullptr;
    RigidBody* body = nullptr;
    std::unique_ptr<BigBossManager> manager;

    BossCrackBenchScene() {
        Game_Pool = &pool.pool;
        const int m = ground.AddMaterial(1, 0, 0);
        ground.AddGrid(
            32, 32, 0.5f, -8.0f, -8.0f,
            [](float x, float z) { return 0.1f * std::sin(x) * std::cos(z * 0.7f); }, uint8_t(m));
        world = new PholmWorld(64);
        body = new RigidBody(nullptr, new KdTerrain(ground.Build()));
        QoMtx at;
        QoMtxSetIdentity(&at);
        body->SetMatrix(at);
        world->AddEntity(body);
        World_SetPhysicsWorld(world);
        manager = std::make_unique<BigBossManager>();
    }
    ~BossCrackBenchScene() {
        manager.reset();
        World_SetPhysicsWorld(nullptr);
        delete world;  // before the entity it refers to
        delete body;
        Game_Pool = nullptr;
    }
    // Boss i of ten standing on a ring, each aiming across the middle.
    static void Aim(int32_t i, QoMtx* boss, QoVec4* target) {
        const float a = float(i) * 0.628f;
        QoMtxSetIdentity(boss);
        boss->m[3][0] = 5.0f * std::sin(a);
        boss->m[3][2] = 5.0f * std::cos(a);
        boss->m[2][0] = -std::sin(a);
        boss->m[2][2] = -std::cos(a);
        boss->m[0][0] = -std::cos(a);
        boss->m[0][2] = std::sin(a);
        *target = {1.5f * std::sin(a + 1.0f), 0.0f, 1.5f * std::cos(a + 1.0f), 1.0f};
    }
    void AddCracks() {
        for (int32_t i = 0; i < kBossCrackBenchCracks; ++i) {
            QoMtx boss;
            QoVec4 target;
            Aim(i, &boss, &target);
            manager->AddBendyGroundCrack(&boss, &target, 2.0f, kBossCrackBenchLength);
        }
    }
};

void BM_BentCrackTrace(benchmark::State& state) {
    BossCrackBenchScene s;
    QoMtx boss;
    QoVec4 target;
    BossCrackBenchScene::Aim(3, &boss, &target);
    for (auto _ : state) {
        GroundCrackAttack* crack =
            s.manager->AddBendyGroundCrack(&boss, &target, 2.0f, kBossCrackBenchLength);
        benchmark::DoNotOptimize(crack);
        s.manager->DestroyAttacks(false);
    }
}
BENCHMARK(BM_BentCrackTrace);

// Ten live cracks, each stepped one frame; a crack that has run its length
// starts growing again so that the work stays that of growing cracks.
void BM_TenCracksUpdate(benchmark::State& state) {
    BossCrackBenchScene s;
    s.AddCracks();
    for (auto _ : state) {
        for (BossAttack* a = s.manager->attacks.Head(); a; a = a->Next()) {
            auto* crack = static_cast<GroundCrackAttack*>(a);
            crack->Update(kBossCrackBenchFrame);
            if (crack->progress > crack->length) {
                crack->progress = 0.0f;
                crack->reached = 0;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBossCrackBenchCracks);
}
BENCHMARK(BM_TenCracksUpdate);

// The same ten cracks traced again each frame before their update.
void BM_TenCracksRetraced(benchmark::State& state) {
    BossCrackBenchScene s;
    for (auto _ : state) {
        s.AddCracks();
        for (BossAttack* a = s.manager->attacks.Head(); a; a = a->Next())
            a->Update(kBossCrackBenchFrame);
        s.manager->DestroyAttacks(false);
    }
    state.SetItemsProcessed(state.iterations() * kBossCrackBenchCracks);
}
BENCHMARK(BM_TenCracksRetraced);

}  // namespace

BENCHMARK_MAIN();
