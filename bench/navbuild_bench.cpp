// AIManager::FinaliseGraph on a level-sized graph: a 60 x 60 grid of unit
// squares (3,600 nodes) held by the AI manager of level-editor scene 0, with
// 40 locators (half of them with nodes of their own), 30 locator links (some
// naming edge groups), 12 groupers that block edges or gather them into
// groups, and 16 custom nodes beside the grid (half of them L-shaped, so
// triangulated). Every pass removes and rebuilds the run-time nodes, links
// them, relocates, turns the locator links into graph links, blocks and
// groups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/framework_pool.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/Outlines.h"

namespace {

constexpr int32_t kNavBuildBenchSide = 60;
constexpr uint32_t kNavBuildBenchPoolBytes = 96u << 20;
constexpr int32_t kNavBuildBenchScene = 0;

VuVec NavBuildBenchPoint(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}

// Builds the whole level in its constructor and takes it down in its destructor. It changes
// globals (the navigation pool, the editor's scene owner and scene records), so two levels must
// not be alive at once.
struct NavBuildBenchLevel {
    NavBuildBenchLevel() : pool("NavBuildBench", kNavBuildBenchPoolBytes) {
        // The pool is put in place before the manager, graph and nodes are created.
        g_aiNavPool = &pool.pool;
        manager = new AIManager;
        manager->sceneIndex = kNavBuildBenchScene;
        things = new ThingManager("NavBuildBench", 2);
        things->SetAIManager(manager);
        // The editor is a global that outlives this level, so the old owner is kept for the
        // destructor to put back.
        savedOwner = g_levelEditor.scenes[kNavBuildBenchScene].owner;
        g_levelEditor.scenes[kNavBuildBenchScene].owner = things;
        g_levelEditor.AddSceneRecord(things);

        const ObjectCreateArgs args = {0, kNavBuildBenchScene};
        graph = new ConvexGraph();
        graph->SetSceneIndex(kNavBuildBenchScene);
        manager->AddGraph(graph);
        std::vector<ConvexNode*> nodes;
        for (int32_t z = 0; z < kNavBuildBenchSide; ++z)
            for (int32_t x = 0; x < kNavBuildBenchSide; ++x) {
                const float fx = float(x), fz = float(z);
                VuVec c[4] = {NavBuildBenchPoint(fx, 0, fz), NavBuildBenchPoint(fx, 0, fz + 1),
                              NavBuildBenchPoint(fx + 1, 0, fz + 1),
                              NavBuildBenchPoint(fx + 1, 0, fz)};
                // The list holds addresses of the local array c, good only until this pass of the
                // loop ends.
                CMList<VuVec*> points;
                for (VuVec& p : c)
                    points.AddTail(&p);
                nodes.push_back(graph->CreateNode(points));
            }
        // Same row order as the loops above: square (3, 2) is entry 2 * 60 + 3 = 123.
        auto at = [&](int32_t x, int32_t z) { return nodes[size_t(z * kNavBuildBenchSide + x)]; };
        // Links wait until all the squares exist, because each one links to its neighbours at x +
        // 1 and z + 1. Looking only that way meets each pair once, and both directions are then
        // linked: 14,160 calls in all.
        for (int32_t z = 0; z < kNavBuildBenchSide; ++z)
            for (int32_t x = 0; x < kNavBuildBenchSide; ++x) {
                if (x + 1 < kNavBuildBenchSide) {
                    at(x, z)->LinkTo(at(x + 1, z), 0.0f);
                    at(x + 1, z)->LinkTo(at(x, z), 0.0f);
                }
                if (z + 1 < kNavBuildBenchSide) {
                    at(x, z)->LinkTo(at(x, z + 1), 0.0f);
                    at(x, z + 1)->LinkTo(at(x, z), 0.0f);
                }
            }

        std::vector<AIConvexLocator*> locators;
        // Eight locators to a row, five rows. Locator 13 is column 5, row 1, so it stands at x =
        // 1.5 + 35 = 36.5, z = 12.5. The furthest, at x = 50.5 and z = 45.5, are still inside the
        // grid.
        for (int32_t i = 0; i < 40; ++i) {
            auto* l = new AIConvexLocator(&args);
            l->position = {1.5f + float(i % 8) * 7.0f, 0.5f, 1.5f + float(i / 8) * 11.0f};
            l->radius = 0.4f;
            l->flags = (i % 2) ? uint32_t(AIConvexLocator::kKeepFixedNode) : 0u;
            char name[16];
            std::snprintf(name, sizeof name, "loc%02d", i);
            l->SetLongName(name);
            manager->locators.InsertAfter(l, nullptr);
            locators.push_back(l);
        }
        // Link i joins locators i + 1 and i, so locators 0 to 30 form one chain and 31 to 39 have
        // no link.
        for (int32_t i = 0; i < 30; ++i) {
            auto* link = new AIConvexLocatorLink(&args, locators[size_t(i + 1)],
                                                 locators[size_t(i)], 1.0f, nullptr);
            // Ten links name a group: the even ones (0, 6, 12, 18, 24) "ladders", the odd ones (3,
            // 9, 15, 21, 27) "ropes".
            if (i % 3 == 0)
                link->SetEdgeGroup(i % 2 ? "ropes" : "ladders");
            link->editorFlags = uint8_t(i % 2);
            manager->locatorLinks.InsertAfter(link, nullptr);
        }
        for (int32_t i = 0; i < 12; ++i) {
            auto* g = new Grouper(&args);
            const float cx = 5.0f + float(i) * 4.5f, cz = 30.0f;
            // The last row holds the position. The centres run along z = 30 from x = 5 to x =
            // 54.5, with a scale of 1.5 in x and 3 in z, and the two rules take turns.
            g->matrix.Set(1.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3.0f, 0, cx, 0, cz, 1);
            g->rules = (i % 2) ? kGrouperRuleBlockEdges : kGrouperRuleEdgeGroup;
            manager->groupers.InsertAfter(g, nullptr);
        }
        // Custom nodes in a row beyond the grid's last column, each sharing
        // its west side with the grid or the one before.
        for (int32_t i = 0; i < 16; ++i) {
            auto* c = new CustomConvexNode(&args);
            // x0 = 60 is the east edge of the grid's last column. Starts are 3 apart in z and no
            // shape is deeper than 2, so the custom nodes do not touch one another.
            const float x0 = float(kNavBuildBenchSide), z0 = float(i * 3);
            if (i % 2) {
                // Six corners around an L of three unit squares. The inner corner at (x0 + 1, z0 +
                // 1) makes it concave. Corners run in the same turning direction as the grid
                // squares.
                for (const VuVec& p :
                     {NavBuildBenchPoint(x0, 0, z0), NavBuildBenchPoint(x0, 0, z0 + 2),
                      NavBuildBenchPoint(x0 + 1, 0, z0 + 2), NavBuildBenchPoint(x0 + 1, 0, z0 + 1),
                      NavBuildBenchPoint(x0 + 2, 0, z0 + 1), NavBuildBenchPoint(x0 + 2, 0, z0)})
                    c->AddVertex(p);
            } else {
                for (const VuVec& p :
                     {NavBuildBenchPoint(x0, 0, z0), NavBuildBenchPoint(x0, 0, z0 + 1),
                      NavBuildBenchPoint(x0 + 1, 0, z0 + 1), NavBuildBenchPoint(x0 + 1, 0, z0)})
                    c->AddVertex(p);
            }
            c->Recompute();
            manager->customNodes.InsertAfter(c, nullptr);
        }
    }
    // The scene record and the manager pointer are withdrawn while both objects still exist, then
    // the manager goes before the things. The graph was handed over in AddGraph and is not deleted
    // here.
    ~NavBuildBenchLevel() {
        g_levelEditor.RemoveSceneRecord(things);
        g_levelEditor.scenes[kNavBuildBenchScene].owner = savedOwner;
        things->SetAIManager(nullptr);
        delete manager;
        delete things;
        ConvexGraphResetForTests();
    }

    // Declared first, so it is built before the other members and destroyed after the destructor
    // body has deleted the manager and the things.
    FrameworkBenchPool pool;
    AIManager* manager = nullptr;
    ThingManager* things = nullptr;
    ThingManager* savedOwner = nullptr;
    ConvexGraph* graph = nullptr;
};

void BM_FinaliseGraph(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count.
    // Each call builds a new level, outside the timed loop.
    NavBuildBenchLevel level;
    level.manager->FinaliseGraph(level.graph);  // the first pass makes the run-time objects
    for (auto _ : state) {
        level.manager->FinaliseGraph(level.graph);
        benchmark::DoNotOptimize(level.graph->edgeCount);
    }
    state.counters["nodes"] = level.graph->NodeCount();
    state.counters["edges"] = level.graph->edgeCount;
    state.counters["runtime nodes"] = level.manager->runtimeNodes.GetCount();
    state.counters["edge groups"] = level.manager->edgeGroups.Count();
}

BENCHMARK(BM_FinaliseGraph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
