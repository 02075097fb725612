// A gizmo manager's frame over 1,000 gizmos: SyncActiveList followed by the
// manager's Draw (every gizmo, list order), with every fourth gizmo asking
// for the active list each frame. Beside it the same frame over a
// std::vector<GizmoBase*> rebuilt each frame (the active gizmos pushed
// anew, then every gizmo drawn). The ratio of the two times is the figure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/framework_pool.h"
#include "game/gizmos/gizmomanager.h"

namespace {

class BenchGizmo : public GizmoBase {
public:
    void Draw(WorldInfo*, float dt) override { drawn += dt; }
    float drawn = 0.0f;
};

class BenchGizmoManager : public GizmoManager {
public:
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override { return new BenchGizmo(); }
};

constexpr int32_t kBenchGizmos = 1000;
constexpr uint32_t kBenchRegion = 8u << 20;

void BM_ManagerFrame(benchmark::State& state) {
    FrameworkBenchPool pool("gizmo bench", kBenchRegion);
    {
        BenchGizmoManager manager;
        for (int32_t i = 0; i < kBenchGizmos; ++i)
            manager.AddGizmo(nullptr, nullptr, 0, 0);
        for (auto _ : state) {
            int32_t i = 0;
            for (GizmoBase* g = manager.gizmos.Head(); g; g = g->Next(), ++i)
                if ((i & 3) == 0)
                    g->flags |= kGizmoWantsActive;
            manager.SyncActiveList();
            manager.Draw(nullptr, 0.016f);
            benchmark::DoNotOptimize(manager.activeList.count);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchGizmos);
}
BENCHMARK(BM_ManagerFrame);

void BM_VectorFrame(benchmark::State& state) {
    FrameworkBenchPool pool("gizmo bench", kBenchRegion);
    {
        BenchGizmoManager manager;
        for (int32_t i = 0; i < kBenchGizmos; ++i)
            manager.AddGizmo(nullptr, nullptr, 0, 0);
        for (auto _ : state) {
            std::vector<GizmoBase*> all;
            std::vector<GizmoBase*> active;
            int32_t i = 0;
            for (GizmoBase* g = manager.gizmos.Head(); g; g = g->Next(), ++i) {
                all.push_back(g);
                if ((i & 3) == 0)
                    active.push_back(g);
            }
            for (GizmoBase* g : all)
                g->Draw(nullptr, 0.016f);
            benchmark::DoNotOptimize(active.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchGizmos);
}
BENCHMARK(BM_VectorFrame);

}  // namespace

BENCHMARK_MAIN();
