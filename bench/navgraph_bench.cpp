// The navigation graph on a 71 x 71 grid of unit squares (5,041 nodes,
// 19,880 edges, walls of blocked edges every eighth column with one gap):
//   - AStarSearch::Run from one corner to the other, beside a plain A* over
//     the same items with std::priority_queue and per-search arrays;
//   - ConvexGraph::FindNodeHit of vertical rays through the node grid,
//     beside the same lookup with the grid switched off (a scan of every
//     node);
//   - ConvexGraph::RebuildGrid over the 5,041 nodes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <queue>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "dovidaz/ai/AStar.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"

namespace {

constexpr int32_t kNavBenchSide = 71;
constexpr uint32_t kNavBenchPoolBytes = 64u << 20;
// One name shared by both search benchmarks and the reporter in main, which compares them by this
// counter.
constexpr char kNavBenchCounter[] = "searches";

VuVec NavBenchPoint(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}

// The grid graph in a pool of its own, edges numbered for the search.
struct NavBenchGraph {
    NavBenchGraph() : pool("NavBench", kNavBenchPoolBytes) {
        // The pool and manager members are already built when this body runs. The navigation pool
        // is set before the graph and its nodes are created.
        g_aiNavPool = &pool.pool;
        graph = new ConvexGraph();
        nodes.resize(size_t(kNavBenchSide * kNavBenchSide));
        for (int32_t z = 0; z < kNavBenchSide; ++z)
            for (int32_t x = 0; x < kNavBenchSide; ++x) {
                const float fx = float(x), fz = float(z);
                VuVec corners[4] = {NavBenchPoint(fx, 0, fz), NavBenchPoint(fx, 0, fz + 1),
                                    NavBenchPoint(fx + 1, 0, fz + 1), NavBenchPoint(fx + 1, 0, fz)};
                CMList<VuVec*> points;
                for (VuVec& c : corners)
                    points.AddTail(&c);
                nodes[size_t(z * kNavBenchSide + x)] = graph->CreateNode(points);
            }
        // A second sweep, because a square links to neighbours at x + 1 and z + 1 that must
        // already exist.
        for (int32_t z = 0; z < kNavBenchSide; ++z)
            for (int32_t x = 0; x < kNavBenchSide; ++x) {
                ConvexNode* a = Node(x, z);
                // Walls stand east of columns 7, 15 and so on to 63. Column 7 gives 7 / 8 = 0,
                // even, so its gap is at z = 70; column 15 gives 1, so its gap is at z = 0. The
                // gaps alternate, and a route from corner to corner has to cross the full depth of
                // the grid nine times. Both directions of a walled link are blocked.
                if (x + 1 < kNavBenchSide) {
                    // The wall east of every eighth column, open at one end.
                    const bool wall = x % 8 == 7 && z != ((x / 8) % 2 ? 0 : kNavBenchSide - 1);
                    for (ConvexEdge* e :
                         {a->LinkTo(Node(x + 1, z), 0.0f), Node(x + 1, z)->LinkTo(a, 0.0f)})
                        if (e && wall)
                            e->flags |= kConvexEdgePermBlock;
                }
                if (z + 1 < kNavBenchSide) {
                    a->LinkTo(Node(x, z + 1), 0.0f);
                    Node(x, z + 1)->LinkTo(a, 0.0f);
                }
            }
        // Numbering comes after the last LinkTo, so that it covers every edge. The plain search
        // uses these numbers as array slots and takes edgeCount as their bound.
        manager.AddGraph(graph);
        manager.NumberEdges();
        graph->RebuildGrid();
    }
    ~NavBenchGraph() {
        manager.RemoveGraph(graph);
        ConvexGraphResetForTests();
    }

    ConvexNode* Node(int32_t x, int32_t z) const { return nodes[size_t(z * kNavBenchSide + x)]; }

    // Places the sentinels at the centres of the two nodes.
    void Seed(ConvexNode* start, ConvexNode* goal) {
        // Reset must come first: the start's edges are appended below, so seeding again without it
        // would add them a second time. The goal gets no neighbours, only its position and area.
        AStarSearch& s = graph->search;
        s.Reset();
        VuVec c;
        s.startItem.SetPosition(*start->GetCentre(&c));
        s.startItem.area = start;
        s.goalItem.SetPosition(*goal->GetCentre(&c));
        s.goalItem.area = goal;
        for (ConvexEdge* e = start->edges.Head(); e; e = e->Next())
            s.startItem.neighbours.AddTail(e);
    }

    // Declared before the manager, so it is built first and destroyed last.
    FrameworkBenchPool pool;
    AIManager manager;  // numbers the edges and sizes the search
    ConvexGraph* graph = nullptr;
    std::vector<ConvexNode*> nodes;
};

// Built on the first call and shared by all the benchmarks here, so one that alters the graph has
// to put it back.
NavBenchGraph& NavBench() {
    static NavBenchGraph* graph = new NavBenchGraph();  // lives as long as the program
    return *graph;
}

// Counts the steps along the parent pointers. The last node, which has no parent, is not counted:
// a chain of three nodes gives 2, and no path gives 0.
int32_t NavBenchPathLength(const AStarSearch& s) {
    int32_t n = 0;
    for (const AStarNode* p = s.FirstPathNode(); p && p->parent; p = p->parent)
        ++n;
    return n;
}

void BM_AStarSearchRun(benchmark::State& state) {
    NavBenchGraph& nav = NavBench();
    AStarSearch& s = nav.graph->search;
    int32_t result = 0;
    for (auto _ : state) {
        // Seeding is part of the timed work, as the setting up of the arrays is in the plain
        // search. Run may return before it has finished, so it is called until it gives a final
        // result.
        nav.Seed(nav.Node(0, 0), nav.Node(kNavBenchSide - 1, kNavBenchSide - 1));
        while ((result = s.Run(0, 0.5f, 0)) == kAStarContinue) {
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["path"] = NavBenchPathLength(s);
    state.counters["expanded"] = s.closed.top;
    state.counters[kNavBenchCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // A failed search is reported as an error, so its time cannot pass for a valid rate.
    if (result != kAStarFound)
        state.SkipWithError("no path");
}

// A plain A* over the same items: the open set a std::priority_queue with
// stale entries skipped when popped, costs and parents in arrays indexed by
// GetIndex, set up afresh for every search.
struct NavBenchEntry {
    float total;
    uint32_t order;  // equal totals: first pushed first
    int32_t index;
    // std::priority_queue puts the greatest entry on top, so the comparison is reversed: of totals
    // 3 and 5, the 5 counts as less and 3 pops first. With equal totals the lower order wins.
    bool operator<(const NavBenchEntry& o) const {
        return total != o.total ? total > o.total : order > o.order;
    }
};

// Returns the index of the edge from which the goal was reached, or -1 when the open set runs out.
// The goal is reached only from an edge, so a found path never gives -1.
int32_t NavBenchPlainSearch(NavBenchGraph& nav, ConvexNode* start, ConvexNode* goal, float width) {
    const int32_t n = nav.graph->edgeCount;
    const int32_t goalIndex = n;  // the goal's slot after the edges
    std::vector<float> cost(size_t(n + 1), 0.0f);
    std::vector<int32_t> parent(size_t(n + 1), -1);
    std::vector<uint8_t> seen(size_t(n + 1), 0), done(size_t(n + 1), 0);
    std::vector<AStarItem*> items(size_t(n + 1), nullptr);
    std::priority_queue<NavBenchEntry> open;
    uint32_t order = 0;

    TempAStarItem goalItem;
    VuVec from, to;
    start->GetCentre(&from);
    goal->GetCentre(&to);
    goalItem.SetPosition(to);
    goalItem.area = goal;
    items[size_t(goalIndex)] = &goalItem;

    // Offers item r a route through via. The crossing is computed before r's position is read for
    // the distances. A first or cheaper route replaces cost and parent, and clears done so that
    // the item is expanded again. The older queue entry stays behind: if slot 9 is queued at 12
    // and then at 10, the 10 is expanded and the 12 finds done set and is dropped.
    auto reach = [&](AStarItem* r, int32_t index, float base, const VuVec& at, int32_t via) {
        r->ComputeCrossing(from, to, width);  // as Run does, on every visit
        const float t = base + r->GetCost() + VuVecDistance(at, r->position);
        if (!seen[size_t(index)] || t < cost[size_t(index)]) {
            seen[size_t(index)] = 1;
            done[size_t(index)] = 0;
            items[size_t(index)] = r;
            cost[size_t(index)] = t;
            parent[size_t(index)] = via;
            open.push({t + VuVecDistance(r->position, to), order++, index});
        }
    };
    // The first edges start from the centre of the start node at no cost. There is no edge to turn
    // from yet, so only CanPass is asked.
    for (ConvexEdge* e = start->edges.Head(); e; e = e->Next())
        if (e->CanPass(0, width, 0))
            reach(e, e->GetIndex(), 0.0f, from, -1);
    while (!open.empty()) {
        const NavBenchEntry top = open.top();
        open.pop();
        if (done[size_t(top.index)])
            continue;
        // The search ends when the goal is popped, not when it is first queued, since a cheaper
        // route may still turn up in between.
        if (top.index == goalIndex)
            return parent[size_t(goalIndex)];
        done[size_t(top.index)] = 1;
        AStarItem* q = items[size_t(top.index)];
        const float base = cost[size_t(top.index)];
        // The goal is in no neighbour list. It is offered whenever the expanded edge shares its
        // area.
        if (q->SharesArea(&goalItem))
            reach(&goalItem, goalIndex, base, q->position, top.index);
        for (AStarItem* r = q->FirstNeighbour(); r; r = q->NextNeighbour(r)) {
            const int32_t index = r->GetIndex();
            // The range test comes first because index is about to select an array slot. Slot n
            // belongs to the goal, so an index of n must be refused too.
            if (index < 0 || index >= n || !r->CanPass(0, width, 0) || !r->CanTurn(0, width, q))
                continue;
            reach(r, index, base, q->position, top.index);
        }
    }
    return -1;
}

void BM_PriorityQueueSearch(benchmark::State& state) {
    NavBenchGraph& nav = NavBench();
    int32_t last = -1;
    for (auto _ : state) {
        last = NavBenchPlainSearch(nav, nav.Node(0, 0),
                                   nav.Node(kNavBenchSide - 1, kNavBenchSide - 1), 0.5f);
        benchmark::DoNotOptimize(last);
    }
    state.counters[kNavBenchCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (last < 0)
        state.SkipWithError("no path");
}

// Vertical rays from above 256 points spread over the grid.
void NavBenchHits(benchmark::State& state, bool useGrid) {
    NavBenchGraph& nav = NavBench();
    ConvexGraph* g = nav.graph;
    g->RebuildGrid();
    // The count is saved because clearing it is what switches the grid off, and the graph is
    // shared with other benchmarks.
    const int32_t entries = g->gridEntryCount;
    if (!useGrid)
        g->gridEntryCount = 0;  // every lookup scans the node list
    std::vector<VuVec> starts;
    // The fixed start value gives the grid and the scan the same 256 points. The top 24 bits are
    // scaled to 0 up to 1 and then to the grid's side: 8,388,608 becomes 0.5, then 35.5.
    uint32_t x = 12345;
    for (int i = 0; i < 256; ++i) {
        x = x * 1664525u + 1013904223u;
        const float px = float(x >> 8) / float(1 << 24) * float(kNavBenchSide);
        x = x * 1664525u + 1013904223u;
        const float pz = float(x >> 8) / float(1 << 24) * float(kNavBenchSide);
        starts.push_back(NavBenchPoint(px, 5.0f, pz));
    }
    const VuVec down = NavBenchPoint(0.0f, -10.0f, 0.0f);
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        // best is passed by address, so it is set back to the full ray for each lookup. A ray from
        // y = 5 to y = -5 meets the squares at y = 0 halfway.
        float best = 1.0f;
        ConvexNode* hit = nullptr;
        g->FindNodeHit(starts[i], down, &best, &hit);
        hits += hit != nullptr;
        // 256 is a power of two, so the mask wraps 255 back to 0.
        i = (i + 1) & 255;
        benchmark::DoNotOptimize(hit);
    }
    g->gridEntryCount = entries;
    state.counters["hit share"] =
        state.iterations() ? double(hits) / double(state.iterations()) : 0;
}

void BM_FindNodeHitGrid(benchmark::State& state) { NavBenchHits(state, true); }
void BM_FindNodeHitScan(benchmark::State& state) { NavBenchHits(state, false); }

void BM_RebuildGrid(benchmark::State& state) {
    NavBenchGraph& nav = NavBench();
    for (auto _ : state) {
        nav.graph->RebuildGrid();
        benchmark::DoNotOptimize(nav.graph->gridEntryCount);
    }
    state.counters["nodes"] = nav.graph->NodeCount();
    state.counters["entries"] = nav.graph->gridEntryCount;
}

BENCHMARK(BM_AStarSearchRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriorityQueueSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNodeHitGrid);
BENCHMARK(BM_FindNodeHitScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildGrid)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kNavBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The counter is a rate, so the higher value is the faster search: 2,000 a second against 500
    // prints 4.00. Without a positive ratio nothing is printed.
    if (const double ratio = reporter.Ratio("BM_AStarSearchRun", "BM_PriorityQueueSearch");
        ratio > 0)
        std::printf("AStarSearch::Run searches %.2f x as fast as the std::priority_queue A*\n",
                    ratio);
    benchmark::Shutdown();
    return 0;
}
