// Aiming at magic objects: FindMagicTarget over 10 and 300 objects in
// front of a character (one with a player's check buffer, one without),
// beside a plain nearest scan of a std::vector of the same centres and
// ranges. The ratio of the two times is the figure; the ray the player may
// cast each frame is counted, never more than one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/framework_pool.h"
#include "davade/pc/qoframetime.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmos/gizmomanager.h"

namespace {

constexpr uint32_t kMagicBenchRegion = 4u << 20;

QoVec MagicBenchAt(int32_t i, int32_t n) {
    return {float(i % 10) * 0.25f - 1.25f, 0.0f, 0.5f + 2.4f * float(i) / float(n)};
}

// A level of n magic objects spread in front of the origin.
struct MagicBenchLevel {
    MagicBenchLevel(WorldInfo* w, int32_t n) : world(w), manager(w, 0) {
        entries[0].manager = &manager;
        set.kinds = entries;
        set.kindCount = 1;
        manager.SetGizmoSet(&set);
        world->gizmos = &set;
        GizKind_Magic = 0;
        for (int32_t i = 0; i < n; ++i) {
            const QoVec at = MagicBenchAt(i, n);
            GizmoMagic* g = GizmoMagic_From(manager.AddGizmo(world, &at, 0, 0));
            if (g)
                g->centre = at;
        }
        perm.resize(kGizmoMagicTargetBufferBytes + 32);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
        uintptr_t end = cursor + perm.size();
        GizmoMagicManager_InitializePerm(&cursor, &end);
    }
    ~MagicBenchLevel() {
        world->gizmos = nullptr;
        GizmoMagicResetForTests();
    }
    WorldInfo* world;
    GizmoKindEntry entries[1];
    GizmoSet set;
    GizmoMagicManager manager;
    std::vector<uint8_t> perm;
};

struct MagicBenchPlain {
    QoVec centre;
    float range;
};

void BM_FindMagicTarget(benchmark::State& state) {
    FrameworkBenchPool pool("magic bench", kMagicBenchRegion);
    WorldInfo world{};
    const int32_t n = int32_t(state.range(0));
    MagicBenchLevel level(&world, n);
    GameObject c{};
    c.charFlags = kCharFlagInUse | kCharFlagActive;
    if (state.range(1)) {
        c.charFlags |= kCharFlagPlayerControlled;
        c.playerIndex = 0;
    } else {
        c.playerIndex = -1;
    }
    c.groundBody = -1;
    const uint32_t rays = WorldRayCast_GetCount();
    for (auto _ : state) {
        ++QoFrameCount;
        FindMagicTarget(&world, &c);
        benchmark::DoNotOptimize(c.magicObjectCandidate);
    }
    state.counters["rays_per_frame"] =
        double(WorldRayCast_GetCount() - rays) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FindMagicTarget)->Args({10, 0})->Args({300, 0})->Args({10, 1})->Args({300, 1});

void BM_PlainNearestScan(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    std::vector<MagicBenchPlain> v;
    for (int32_t i = 0; i < n; ++i)
        v.push_back({MagicBenchAt(i, n), 3.0f});
    const QoVec at = {0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        const MagicBenchPlain* best = nullptr;
        float bestD = 0.0f;
        for (const MagicBenchPlain& p : v) {
            const float dx = p.centre.x - at.x, dy = p.centre.y - at.y, dz = p.centre.z - at.z;
            const float d = dx * dx + dy * dy + dz * dz;
            if (d > p.range * p.range || dz < 0.0f)
                continue;
            if (!best || d < bestD) {
                best = &p;
                bestD = d;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainNearestScan)->Arg(10)->Arg(300);

}  // namespace

BENCHMARK_MAIN();
