// A level's frame of pickups: the manager's PostUpdate and Draw over 2,000
// placed coins of which nine in ten lie beyond the draw distance (culled
// before any matrix work), and the collection search of four characters
// (Pickups_CollectFor) over the same coins. Beside the search the same box
// and ellipsoid test as a plain loop over a std::vector of the positions:
// the ratio of the two times is the figure (the pickup list's walk and type
// look-ups against a bare array).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/framework_pool.h"
#include "davade/qo3d/qocamera.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/maths/gamegeom.h"

namespace {

constexpr int32_t kBenchPickups = 2000;
constexpr int32_t kBenchCharacters = 4;
constexpr uint32_t kBenchPoolBytes = 8u << 20;
constexpr uint32_t kBenchArenaBytes = 1u << 16;

const GizmoTypeEntry kBenchKinds[] = {{GizmoPickup_Describe, nullptr}, {nullptr, nullptr}};

// A small level rebuilt by every benchmark call. It sets process-wide state (the registered gizmo
// types, the current world, the camera), so two must not be alive at once.
struct BenchLevel {
    BenchLevel() : arena(new uint8_t[kBenchArenaBytes]) {
        // Rounds the start up to 16 bytes, which skips at most 15, and takes 16 off the length so
        // that the end stays inside the array: a start 8 bytes past a boundary gives a range from
        // byte 8 to byte 65,528.
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + kBenchArenaBytes - 16;
        GizmoTypes_Register(&cursor, &end, kBenchKinds, 0);
        PickupTypes_Select(kGameVariantTavi2);
        models.assign(240, WorldSpecial{});
        for (WorldSpecial& m : models)
            m.present = 1;
        world.specials = models.data();
        world.specialCount = int32_t(models.size());
        WorldInfo_Current = &world;
        // Takes the same cursor and end by address, so it goes on from wherever the registration
        // left them.
        world.gizmos = CreateGizmoSys(&world, &cursor, &end);
        manager = GizmoPickupManager_Of(&world);
        for (int32_t i = 0; manager && i < kBenchPickups; ++i) {
            // Every tenth coin is near the origin, with x from 0 to 6; the others run from x = 51
            // (i = 1) to 2,049. Since z never passes 3.6, no near coin is much over 7 from the
            // camera.
            const QoVec at = {i % 10 == 0 ? float(i % 7) : 50.0f + float(i), 0.4f,
                              float(i % 13) * 0.3f};
            auto* p = static_cast<GizmoPickup*>(manager->AddGizmo(&world, &at, 0, 0));
            p->key = 's';
            p->Init(&world);
            positions.push_back(at);
        }
        characters.assign(kBenchCharacters, GameObject{});
        // The characters stand at z = 100, over 96 from the nearest coin, so no search ends early
        // on a hit. Centre, radius, half height and box describe the same body and must be changed
        // together.
        for (int32_t c = 0; c < kBenchCharacters; ++c) {
            GameObject& g = characters[c];
            g.charFlags = kCharFlagInUse | kCharFlagActive;
            g.playerIndex = -1;
            g.radius = 0.2f;
            g.halfHeight = 0.4f;
            g.pos = {100.0f + float(c), 0.0f, 100.0f};
            g.centre = {g.pos.x, 0.4f, g.pos.z};
            g.boxMin = {g.pos.x - 0.2f, 0.0f, g.pos.z - 0.2f};
            g.boxMax = {g.pos.x + 0.2f, 0.8f, g.pos.z + 0.2f};
        }
        // The near and far split of the coins is measured from the origin, so the camera has to be
        // there.
        QoCameraCurrent->mtx.m[3][0] = QoCameraCurrent->mtx.m[3][1] = QoCameraCurrent->mtx.m[3][2] =
            0.0f;
    }
    ~BenchLevel() {
        // The set goes first, while its world, types and memory still exist; the resets let the
        // next level register its types afresh.
        Gizmos_DestroySet(world.gizmos);
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizDescribeResetForTests();
    }
    // Declared first, so it is built before the other members and destroyed after them.
    FrameworkBenchPool pool{"pickups bench", kBenchPoolBytes};
    std::unique_ptr<uint8_t[]> arena;
    std::vector<WorldSpecial> models;
    WorldInfo world{};
    GizmoPickupManager* manager = nullptr;
    std::vector<QoVec> positions;
    std::vector<GameObject> characters;
};

void BM_PickupFrame(benchmark::State& state) {
    BenchLevel level;
    if (!level.manager) {
        state.SkipWithError("no manager");
        return;
    }
    for (auto _ : state) {
        Pickups_ClearDrawnFlags(level.manager);
        level.manager->PostUpdate(&level.world, 0.016f);
        level.manager->Draw(&level.world, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchPickups);
}
BENCHMARK(BM_PickupFrame);

void BM_PickupCollect(benchmark::State& state) {
    BenchLevel level;
    if (!level.manager) {
        state.SkipWithError("no manager");
        return;
    }
    // No Draw runs in this benchmark, so the drawn flag is set by hand on every coin, far ones
    // included, before timing starts.
    for (GizmoBase* g = level.manager->gizmos.Head(); g; g = g->Next())
        static_cast<GizmoPickup*>(g)->state |= kPickupDrawn;
    for (auto _ : state) {
        for (GameObject& c : level.characters)
            Pickups_CollectFor(&level.world, &c);
        benchmark::ClobberMemory();
    }
    // One iteration counts as 2,000 x 4 = 8,000 items, as in the plain loop below, so the two
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBenchPickups * kBenchCharacters);
}
BENCHMARK(BM_PickupCollect);

void BM_VectorCollect(benchmark::State& state) {
    BenchLevel level;
    const float R = 0.45f;
    const float H = 0.045f;
    for (auto _ : state) {
        int32_t touched = 0;
        for (const GameObject& c : level.characters)
            for (const QoVec& q : level.positions) {
                // The coin at i = 51 has x = 101, inside the second character's x range, but is
                // rejected on z: 3.6 + 0.45 is below 99.8.
                if (q.x + R < c.boxMin.x || q.x - R > c.boxMax.x || q.z + R < c.boxMin.z ||
                    q.z - R > c.boxMax.z || q.y + H < c.boxMin.y || q.y - H > c.boxMax.y)
                    continue;
                if (EllipsoidsOverlap(&q, R, H, &c.centre, c.radius, c.halfHeight)) {
                    ++touched;
                    // Leaves only the coin loop, so touched counts characters, not coins.
                    break;
                }
            }
        benchmark::DoNotOptimize(touched);
    }
    state.SetItemsProcessed(state.iterations() * kBenchPickups * kBenchCharacters);
}
BENCHMARK(BM_VectorCollect);

}  // namespace

BENCHMARK_MAIN();
