// 200 creatures with the "Path To Target" behaviour on a 100 x 50 field of
// unit squares (5,000 areas), one frame per iteration: every creature's
// update (script step, graph step, behaviour, route following, move point),
// its body put at its move point, and the AI manager's frame. Twenty groups
// of ten creatures start in twenty spawn areas and chase their group's
// target, which jumps to another point near the spawn every 300 frames; a
// creature that arrives starts again at its spawn.
//   - BM_PathToTargetCreatures: path requests answered from the path cache
//     or by the graph's time-sliced search, one creature at a time;
//   - BM_PathToTargetUncached: the same creatures, but the cache emptied
//     before each creature and every search run to its end at once.
// Both run the same 1,200 frames. Counters: "hit rate" (requests answered by
// the cache), "A* us/update" (the time of the creature updates in which a
// search ran, per frame). The program prints the ratio of the two frame
// times at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"
#include "platform/os.h"

namespace {

constexpr int32_t kNavRouteColumns = 100;
constexpr int32_t kNavRouteRows = 50;
constexpr int32_t kNavRouteCreatures = 200;
constexpr int32_t kNavRouteGroups = 20;
constexpr int32_t kNavRouteTargetFrames = 300;
constexpr int32_t kNavRouteFrames = 1200;
constexpr float kNavRouteTargetReach = 20.0f;
constexpr float kNavRouteDt = 1.0f / 60.0f;
constexpr uint32_t kNavRoutePoolBytes = 64u << 20;
constexpr char kNavRouteCounter[] = "updates";

VuVec NavRoutePoint(float x, float z) {
    VuVec v;
    v.Set(x, 0.0f, z, 1.0f);
    return v;
}

// "A* us/update" of the cached and the uncached run, for the closing line.
double g_navRouteSearchUs[2] = {0.0, 0.0};

struct NavRouteCreature {
    AICreature creature;
    AIBody body;
    VuVec spawn;
    int32_t group;
};

// The field, its manager and the creatures, in a pool of their own.
struct NavRouteWorld {
    NavRouteWorld() : pool("NavRoute", kNavRoutePoolBytes) {
        g_aiNavPool = &pool.pool;
        manager = new AIManager();
        graph = new ConvexGraph();
        manager->AddGraph(graph);
        std::vector<ConvexNode*> nodes;
        for (int32_t z = 0; z < kNavRouteRows; ++z)
            for (int32_t x = 0; x < kNavRouteColumns; ++x) {
                const float fx = float(x), fz = float(z);
                VuVec corners[4] = {NavRoutePoint(fx, fz), NavRoutePoint(fx, fz + 1),
                                    NavRoutePoint(fx + 1, fz + 1), NavRoutePoint(fx + 1, fz)};
                CMList<VuVec*> points;
                for (VuVec& c : corners)
                    points.AddTail(&c);
                nodes.push_back(graph->CreateNode(points));
            }
        for (int32_t z = 0; z < kNavRouteRows; ++z)
            for (int32_t x = 0; x < kNavRouteColumns; ++x) {
                ConvexNode* a = nodes[size_t(z * kNavRouteColumns + x)];
                if (x + 1 < kNavRouteColumns) {
                    ConvexNode* b = nodes[size_t(z * kNavRouteColumns + x + 1)];
                    a->LinkTo(b, 0.0f);
                    b->LinkTo(a, 0.0f);
                }
                if (z + 1 < kNavRouteRows) {
                    ConvexNode* b = nodes[size_t((z + 1) * kNavRouteColumns + x)];
                    a->LinkTo(b, 0.0f);
                    b->LinkTo(a, 0.0f);
                }
            }
        manager->NumberEdges();
        graph->RebuildGrid();
        AISys_AttachManager(&sys, manager, -1);
        creatures.resize(kNavRouteCreatures);
        targets.resize(kNavRouteGroups);
        spawns.resize(kNavRouteGroups);
    }

    float Next(float span) {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24) * span;
    }

    // A point near the group's spawn, on the field.
    VuVec NearSpawn(int32_t group) {
        const VuVec& s = spawns[size_t(group)];
        const float x = s.x + Next(2.0f * kNavRouteTargetReach) - kNavRouteTargetReach;
        const float z = s.z + Next(2.0f * kNavRouteTargetReach) - kNavRouteTargetReach;
        const auto clamp = [](float v, float hi) { return v < 0.5f ? 0.5f : (v > hi ? hi : v); };
        return NavRoutePoint(clamp(x, kNavRouteColumns - 0.5f), clamp(z, kNavRouteRows - 0.5f));
    }

    void Aim(NavRouteCreature& nc) {
        const VuVec& t = targets[size_t(nc.group)];
        AICreature_SetMoveTarget(&nc.creature, &t, 0.0f, nullptr, 1, 0.5f);
    }

    void Respawn(NavRouteCreature& nc) {
        nc.body.position = nc.spawn;
        nc.creature.position = nc.spawn;
        if (nc.creature.route)
            nc.creature.route->Clear();
    }

    // Every creature back at its spawn with fresh targets, an empty cache
    // and an idle search: both benchmarks start from the same state.
    void Start() {
        seed = 2024;
        frame = 0;
        manager->pathCache.Clear();
        graph->search.owner = nullptr;
        graph->search.Reset();
        for (int32_t g = 0; g < kNavRouteGroups; ++g)
            spawns[size_t(g)] = NavRoutePoint(0.5f + float(int32_t(Next(kNavRouteColumns))),
                                              0.5f + float(int32_t(Next(kNavRouteRows))));
        for (int32_t g = 0; g < kNavRouteGroups; ++g)
            targets[size_t(g)] = NearSpawn(g);
        for (int32_t i = 0; i < kNavRouteCreatures; ++i) {
            NavRouteCreature& nc = creatures[size_t(i)];
            AICreature* c = &nc.creature;
            // The manager owns routes, behaviours and movers: a second start
            // keeps them.
            AIRoute* keptRoute = c->route;
            AIBehaviour* keptBehaviour = c->behaviour;
            AIMover* keptMover = c->mover;
            AICreature_Init(c);
            c->route = keptRoute;
            c->behaviour = keptBehaviour;
            c->mover = keptMover;
            if (keptBehaviour)
                keptBehaviour->counter = 0;
            nc.body = AIBody{};
            nc.body.radius = 0.2f;
            nc.body.creature = c;
            c->body = &nc.body;
            c->moveRadius = 0.1f;
            nc.group = i % kNavRouteGroups;
            const VuVec& s = spawns[size_t(nc.group)];
            nc.spawn = NavRoutePoint(s.x + 0.05f * float(i / kNavRouteGroups - 5), s.z);
            Respawn(nc);
            Aim(nc);
        }
    }

    // Between frames: targets jump, arrived creatures start again.
    void Tend() {
        ++frame;
        if (frame % kNavRouteTargetFrames == 0) {
            for (int32_t g = 0; g < kNavRouteGroups; ++g)
                targets[size_t(g)] = NearSpawn(g);
            for (NavRouteCreature& nc : creatures)
                Aim(nc);
        }
        for (NavRouteCreature& nc : creatures) {
            const VuVec& t = targets[size_t(nc.group)];
            const float dx = nc.body.position.x - t.x, dz = nc.body.position.z - t.z;
            if (nc.creature.approach == 0.1f && dx * dx + dz * dz < 0.25f)
                Respawn(nc);
        }
    }

    int32_t CacheUsers() const {
        int32_t n = 0;
        for (AIPathCacheEntry* r = manager->pathCache.routes.Head(); r; r = r->Next())
            n += r->users.Count();
        for (AIPathCacheFailure* r = manager->pathCache.failures.Head(); r; r = r->Next())
            n += r->users.Count();
        return n;
    }
    int32_t CacheRecords() const {
        return manager->pathCache.routes.Count() + manager->pathCache.failures.Count();
    }

    void ManagerFrame() {
        ThingUpdateData d{};
        d.channelMask = 0xFFFFFFFFu;
        d.managerId = -1;
        d.frameTime = kNavRouteDt;
        manager->Update(0, &d);
    }

    FrameworkBenchPool pool;
    AIManager* manager = nullptr;
    ConvexGraph* graph = nullptr;
    AISys sys;
    std::vector<NavRouteCreature> creatures;
    std::vector<VuVec> spawns;
    std::vector<VuVec> targets;
    uint32_t seed = 0;
    int32_t frame = 0;
};

NavRouteWorld& NavRoute() {
    static NavRouteWorld* world = new NavRouteWorld();  // lives as long as the program
    return *world;
}

void NavRouteFrames(benchmark::State& state, bool cached) {
    NavRouteWorld& w = NavRoute();
    w.Start();
    AStarSearch& search = w.graph->search;
    int64_t searchNs = 0;
    int64_t newRecords = 0;
    int64_t userGain = 0;
    for (auto _ : state) {
        w.ManagerFrame();
        state.PauseTiming();
        w.Tend();
        const int32_t usersBefore = w.CacheUsers();
        state.ResumeTiming();
        for (NavRouteCreature& nc : w.creatures) {
            AICreature* c = &nc.creature;
            if (!cached)
                w.manager->pathCache.Clear();
            const void* ownerBefore = search.owner;
            const int32_t recordsBefore = w.CacheRecords();
            const uint64_t t0 = plat::os::clockNow();
            AICreature_Update(&w.sys, &nc.body, c, nullptr, kNavRouteDt, false, true);
            // Unsliced: a search the update started runs to its end.
            while (!cached && search.owner == c && c->route) {
                const VuVec goal = c->goalPoint;
                c->route->FindPath(c, c->position, goal, nc.body.radius, c->capabilityFlags,
                                   c->area, nullptr, c->zoneMask);
            }
            const int32_t recordsAfter = w.CacheRecords();
            if (!cached)
                userGain += w.CacheUsers();  // the cache was empty before
            if (ownerBefore == c || search.owner == c || recordsAfter != recordsBefore)
                searchNs += int64_t(plat::os::clockNow() - t0);
            newRecords += recordsAfter > recordsBefore ? recordsAfter - recordsBefore : 0;
            nc.body.position = c->movePoint;
        }
        if (cached) {
            state.PauseTiming();
            userGain += w.CacheUsers() - usersBefore;
            state.ResumeTiming();
        }
    }
    // Each new record comes with one anonymous user; every other user added
    // is a request the cache answered.
    const int64_t hits = userGain - newRecords;
    const double frames = double(state.iterations());
    state.counters["hit rate"] =
        hits + newRecords > 0 ? double(hits) / double(hits + newRecords) : 0.0;
    state.counters["searches"] = double(newRecords);
    state.counters["A* us/update"] = frames > 0 ? double(searchNs) / 1000.0 / frames : 0.0;
    g_navRouteSearchUs[cached ? 0 : 1] = state.counters["A* us/update"];
    state.counters[kNavRouteCounter] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_PathToTargetCreatures(benchmark::State& state) { NavRouteFrames(state, true); }
void BM_PathToTargetUncached(benchmark::State& state) { NavRouteFrames(state, false); }

BENCHMARK(BM_PathToTargetCreatures)->Iterations(kNavRouteFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PathToTargetUncached)->Iterations(kNavRouteFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kNavRouteCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.Ratio("BM_PathToTargetCreatures/iterations:1200",
                                            "BM_PathToTargetUncached/iterations:1200");
        ratio > 0)
        std::printf(
            "200 path-to-target creatures, cached and sliced searches: %.2f x as many "
            "updates a second as with an uncached search run to its end; A* time per "
            "update %.1f x lower\n",
            ratio, g_navRouteSearchUs[0] > 0 ? g_navRouteSearchUs[1] / g_navRouteSearchUs[0] : 0.0);
    benchmark::Shutdown();
    return 0;
}
