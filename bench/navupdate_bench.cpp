// AIManager::Update, the AI manager's frame, on a 10 x 10 graph of unit
// squares with 50 edge penalties and 100 path-cache records (70 found paths
// of 8 edges, 30 failed searches, each held by one user):
//   - a steady frame: nothing expires, every penalty and record is visited;
//   - a frame in which all 50 penalties expire (the walk restarts at the
//     head after each), the penalties laid anew outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"

namespace {

// Both benchmarks run on one shared world, whose path-cache records are laid once and whose
// penalties are laid by each benchmark for itself. Frame drives the manager by a chosen time step,
// and that step against the penalties' lifetime decides whether anything expires. The steady
// benchmark therefore clears its penalties and resets the clock before it returns, so that the
// next run, of either benchmark, starts with an empty penalty list.
constexpr int32_t kNavUpdateSide = 10;
constexpr int32_t kNavUpdatePenalties = 50;
constexpr int32_t kNavUpdateFound = 70;
constexpr int32_t kNavUpdateFailed = 30;
constexpr int32_t kNavUpdatePathEdges = 8;
constexpr uint32_t kNavUpdatePoolBytes = 16u << 20;
constexpr char kNavUpdateCounter[] = "frames";

VuVec NavUpdatePoint(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}

struct NavUpdateWorld {
    NavUpdateWorld() : pool("NavUpdate", kNavUpdatePoolBytes) {
        g_aiNavPool = &pool.pool;
        manager = new AIManager();
        ConvexGraph* graph = new ConvexGraph();
        manager->AddGraph(graph);
        std::vector<ConvexNode*> nodes;
        for (int32_t z = 0; z < kNavUpdateSide; ++z)
            for (int32_t x = 0; x < kNavUpdateSide; ++x) {
                const float fx = float(x), fz = float(z);
                VuVec corners[4] = {NavUpdatePoint(fx, 0, fz), NavUpdatePoint(fx, 0, fz + 1),
                                    NavUpdatePoint(fx + 1, 0, fz + 1),
                                    NavUpdatePoint(fx + 1, 0, fz)};
                CMList<VuVec*> points;
                for (VuVec& c : corners)
                    points.AddTail(&c);
                nodes.push_back(graph->CreateNode(points));
            }
        for (int32_t z = 0; z < kNavUpdateSide; ++z)
            for (int32_t x = 0; x < kNavUpdateSide; ++x) {
                ConvexNode* a = nodes[size_t(z * kNavUpdateSide + x)];
                // Links run one way, towards +x and +z, and the last column and row have none to
                // give: 10 x 9 in each direction makes 180 edges.
                if (x + 1 < kNavUpdateSide)
                    edges.push_back(a->LinkTo(nodes[size_t(z * kNavUpdateSide + x + 1)], 0.0f));
                if (z + 1 < kNavUpdateSide)
                    edges.push_back(a->LinkTo(nodes[size_t((z + 1) * kNavUpdateSide + x)], 0.0f));
            }
        manager->NumberEdges();
        for (int32_t i = 0; i < kNavUpdateFound + kNavUpdateFailed; ++i) {
            AIPathCacheUser* u = new AIPathCacheUser;
            // Far longer than all frame times used here, the 2e9 s frame of the steady run
            // included: taking 2e9 from 1e30 in a float leaves it unchanged. The records thus
            // outlast both benchmarks.
            u->timeLeft = 1e30f;
            if (i < kNavUpdateFound) {
                AIPathCacheEntry* r = new AIPathCacheEntry;
                for (int32_t e = 0; e < kNavUpdatePathEdges; ++e)
                    r->items.AddTail(edges[size_t(i + e) % edges.size()]);
                r->users.InsertAfter(u, nullptr);
                manager->pathCache.routes.InsertAfter(r, nullptr);
            } else {
                AIPathCacheFailure* r = new AIPathCacheFailure;
                r->users.InsertAfter(u, nullptr);
                manager->pathCache.failures.InsertAfter(r, nullptr);
            }
        }
    }

    // Penalties on spread edges, expiring after `seconds`.
    void LayPenalties(float seconds) {
        // Every third edge, 0 to 147, is below 180, so one call puts no two penalties on the same
        // edge.
        for (int32_t i = 0; i < kNavUpdatePenalties; ++i)
            manager->AddEdgePenalty(edges[size_t(i * 3) % edges.size()], seconds, 1.0f);
    }

    void Frame(float dt) {
        // The braces zero the fields that are not set below.
        ThingUpdateData d{};
        d.channelMask = 0xFFFFFFFFu;
        d.managerId = -1;
        d.frameTime = dt;
        manager->Update(0, &d);
    }

    FrameworkBenchPool pool;
    AIManager* manager = nullptr;
    std::vector<ConvexEdge*> edges;
};

NavUpdateWorld& NavUpdate() {
    static NavUpdateWorld* world = new NavUpdateWorld();  // lives as long as the program
    return *world;
}

void BM_AIManagerUpdateSteady(benchmark::State& state) {
    NavUpdateWorld& w = NavUpdate();
    // The library may call this function several times while it settles the iteration count. Each
    // call lays 50 penalties, and the clearing at its end keeps them from piling up. At 1/60 s a
    // frame, 1e9 s would take 6e10 frames to pass.
    w.LayPenalties(1e9f);
    for (auto _ : state)
        w.Frame(1.0f / 60.0f);
    // Read before the clearing frame below, which would leave the penalties at 0.
    state.counters["penalties"] = w.manager->edgePenalties.GetCount();
    state.counters["records"] =
        w.manager->pathCache.routes.GetCount() + w.manager->pathCache.failures.GetCount();
    state.counters[kNavUpdateCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    w.Frame(2e9f);  // the penalties go
    // Near 2e9 neighbouring floats are 128 apart, so a clock left there could not take in steps of
    // 1/60 s.
    w.manager->clock = 0.0f;
}

void BM_AIManagerUpdateExpiring(benchmark::State& state) {
    NavUpdateWorld& w = NavUpdate();
    for (auto _ : state) {
        state.PauseTiming();
        // With a lifetime of 0 s the penalties are due by the next frame, so each timed frame
        // removes the full set and the next pass begins with none.
        w.LayPenalties(0.0f);
        state.ResumeTiming();
        w.Frame(1.0f / 60.0f);
    }
    // A leftover would mean that the timed frames did not do the whole removal, so the result is
    // marked as an error instead of being reported as a time.
    if (w.manager->edgePenalties.GetCount() != 0)
        state.SkipWithError("penalties left");
}

BENCHMARK(BM_AIManagerUpdateSteady);
BENCHMARK(BM_AIManagerUpdateExpiring);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kNavUpdateCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
