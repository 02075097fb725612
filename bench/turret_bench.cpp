// The turrets' target pick over 64 candidates: GizmoTurrets_PickTarget on a
// level of one turret (so that every frame re-targets it), its range and
// zone tests on every candidate, beside a plain nearest-in-range loop over a
// std::vector of the same points doing the same box test. The ratio of the
// two times is the figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/framework_pool.h"
#include "bench/support/one_kind_set.h"
#include "davade/qomath/qoangle.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"

namespace {

// Both benchmarks pick from the same grid of characters, one through the game's turret code and
// the other with a local loop. The level object registers a single turret and gives it a range and
// a turned box zone, while the loop repeats those figures as its own constants. A change to the
// turret's place, zone, yaw or range must therefore be made in both places for the ratio to mean
// anything.
constexpr int32_t kTurretBenchCandidates = 64;
constexpr uint32_t kTurretBenchRegion = 4u << 20;

// 64 characters on an 8 x 8 grid 2 m apart round the turret.
std::vector<GameObject> TurretBenchCharacters() {
    std::vector<GameObject> v(kTurretBenchCandidates);
    for (int32_t i = 0; i < kTurretBenchCandidates; ++i) {
        v[size_t(i)] = GameObject{};
        // Coordinates run from -7 to 7 in steps of 2; i = 36 gives (1, 0, 1), the point nearest
        // the turret at (0.5, 0, 0.5).
        v[size_t(i)].pos = {float(i % 8) * 2.0f - 7.0f, 0.0f, float(i / 8) * 2.0f - 7.0f};
    }
    return v;
}

// manager is declared before kinds because kinds takes its address, and so it is also destroyed
// after it. The global turret kind is valid only while a level lives: 0 inside, -1 afterwards.
struct TurretBenchLevel {
    explicit TurretBenchLevel(WorldInfo* w) : manager(w, 0), kinds(w, &manager) {
        GizKind_Turret = 0;
        const QoVec at = {0.5f, 0.0f, 0.5f};
        turret = GizmoTurret_From(manager.AddGizmo(w, &at, 0, 0));
        turret->turretFlags |= kTurretZone;
        turret->zoneOrigin = at;
        turret->zoneExtents = {6.0f, 4.0f, 6.0f};
        turret->zoneYaw = 0x1000;
        turret->targetRange = 9.0f;
    }
    ~TurretBenchLevel() { GizKind_Turret = -1; }
    GizmoTurretManager manager;
    OneKindGizmoSet kinds;
    GizmoTurret* turret = nullptr;
};

void BM_TurretPickTarget(benchmark::State& state) {
    FrameworkBenchPool pool("turret bench", kTurretBenchRegion);
    WorldInfo world{};
    std::vector<GameObject> chars = TurretBenchCharacters();
    std::vector<GameObject*> list;
    // The pointers lead into chars, which must not be resized from here on.
    for (GameObject& c : chars)
        list.push_back(&c);
    {
        TurretBenchLevel level(&world);
        for (auto _ : state) {
            GizmoTurrets_PickTarget(&world, kTurretBenchCandidates, list.data(), 0, nullptr);
            benchmark::DoNotOptimize(level.turret->target);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTurretBenchCandidates);
}
BENCHMARK(BM_TurretPickTarget);

void BM_PlainNearestInZone(benchmark::State& state) {
    std::vector<QoVec> points;
    for (const GameObject& c : TurretBenchCharacters())
        points.push_back(c.pos);
    const QoVec origin = {0.5f, 0.0f, 0.5f};
    const QoVec half = {6.0f, 4.0f, 6.0f};
    // The negated yaw, wrapped to 0xF000, turns world offsets into the box's own axes; it is
    // constant, so it is worked out once.
    const float s = QoSinAng(uint16_t(-0x1000));
    const float c = QoCosAng(uint16_t(-0x1000));
    for (auto _ : state) {
        const QoVec* best = nullptr;
        float bestSq = 0.0f;
        for (const QoVec& p : points) {
            const QoVec d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
            const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
            // 81 is the range of 9 squared. The far corner (-7, 0, -7) has 7.5 * 7.5 * 2 = 112.5
            // and drops out before the costlier rotation.
            if (!(sq < 81.0f))
                continue;
            const QoVec r = {d.x * c + d.z * s, d.y, d.z * c - d.x * s};
            // The box reaches half.x and half.z to either side, but in height it runs from the
            // origin up to half.y.
            if (std::fabs(r.x) > half.x || r.y < 0.0f || r.y > half.y || std::fabs(r.z) > half.z)
                continue;
            // The first hit is taken whatever bestSq holds; on equal distances the earlier point
            // stays.
            if (!best || sq < bestSq) {
                best = &p;
                bestSq = sq;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * kTurretBenchCandidates);
}
BENCHMARK(BM_PlainNearestInZone);

}  // namespace

BENCHMARK_MAIN();
