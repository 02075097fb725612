// A level's frame of gizmo dispatch: Gizmos_Update then Gizmos_PostUpdate
// over a set of 37 kinds, each a manager of 100 gizmos whose update and
// post-update step every gizmo. Beside it the same two passes as a plain
// loop over a std::vector of the same managers. The ratio of the two times
// is the figure (the set's walk over its kind entries against the vector's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/framework_pool.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"

namespace {

constexpr int32_t kBenchKinds = 37;
constexpr int32_t kBenchGizmosPerKind = 100;
constexpr uint32_t kBenchPoolBytes = 8u << 20;
constexpr uint32_t kBenchArenaBytes = 1u << 16;

class BenchKindManager : public GizmoManager {
public:
    using GizmoManager::GizmoManager;
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override { return new GizmoBase(); }
    void Update(WorldInfo*, float dt) override {
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
            g->position.x += dt;
    }
    void PostUpdate(WorldInfo*, float dt) override {
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
            g->position.y += dt;
    }
};

GizmoManager* BenchMakeManager(WorldInfo* world) { return new BenchKindManager(world, 0); }

void BenchDescribe(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "BenchKind";
    desc->callbacks.createManager = BenchMakeManager;
}

// The framework pool, the registry of 37 kinds and a level set with 100
// gizmos in every manager.
struct BenchLevel {
    BenchLevel() : arena(new uint8_t[kBenchArenaBytes]) {
        std::vector<GizmoTypeEntry> list(kBenchKinds + 1, GizmoTypeEntry{BenchDescribe, nullptr});
        list.back() = GizmoTypeEntry{nullptr, nullptr};
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(arena.get()) + 15) & ~uintptr_t(15);
        uintptr_t end = cursor + kBenchArenaBytes - 16;
        GizmoTypes_Register(&cursor, &end, list.data(), 0);
        set = CreateGizmoSys(&world, &cursor, &end);
        world.gizmos = set;
        for (int32_t k = 0; set && k < set->kindCount; ++k)
            for (int32_t i = 0; i < kBenchGizmosPerKind; ++i)
                set->kinds[k].manager->AddGizmo(&world, nullptr, 0, 0);
    }
    ~BenchLevel() {
        Gizmos_DestroySet(set);
        GizmoTypes_ResetForTests();
    }
    FrameworkBenchPool pool{"kind set bench", kBenchPoolBytes};
    std::unique_ptr<uint8_t[]> arena;
    WorldInfo world{};
    GizmoSet* set = nullptr;
};

void BM_SetDispatch(benchmark::State& state) {
    BenchLevel level;
    if (!level.set || level.set->kindCount != kBenchKinds) {
        state.SkipWithError("no set");
        return;
    }
    for (auto _ : state) {
        Gizmos_Update(level.set, &level.world, 0.016f);
        Gizmos_PostUpdate(level.set, &level.world, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchKinds * kBenchGizmosPerKind);
}
BENCHMARK(BM_SetDispatch);

void BM_VectorDispatch(benchmark::State& state) {
    BenchLevel level;
    if (!level.set || level.set->kindCount != kBenchKinds) {
        state.SkipWithError("no set");
        return;
    }
    std::vector<GizmoManager*> managers;
    for (int32_t k = 0; k < level.set->kindCount; ++k)
        managers.push_back(level.set->kinds[k].manager);
    for (auto _ : state) {
        for (GizmoManager* m : managers)
            m->Update(&level.world, 0.016f);
        for (GizmoManager* m : managers)
            m->PostUpdate(&level.world, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBenchKinds * kBenchGizmosPerKind);
}
BENCHMARK(BM_VectorDispatch);

}  // namespace

BENCHMARK_MAIN();
