// The AI manager's node look-ups on a 50 x 100 field of unit squares (5,000
// nodes), each through the node grid beside the same look-up with the grid
// switched off (a scan of every node):
//   - AIManager::FindNearestNode of points 0.5 above the field;
//   - AIManager::FindNodeBelow of the same points, 10 down.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "bench/support/framework_pool.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"

namespace {

// All four benchmarks share one field, built on the first request and kept afterwards. The two
// query helpers replay the same 256 pseudo-random points against it, each registered once with the
// grid and once without. The switch is the graph's own gridEntryCount, so a helper sets it before
// its timed loop and turns the grid back on after it. The query rates go into a named counter,
// from which main prints the two ratios once the runs are over.
constexpr int32_t kNavQueryColumns = 50;
constexpr int32_t kNavQueryRows = 100;
constexpr uint32_t kNavQueryPoolBytes = 32u << 20;
constexpr char kNavQueryCounter[] = "queries";

VuVec NavQueryPoint(float x, float y, float z, float w = 1.0f) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// The field in a pool of its own, held by a manager, its grid built.
struct NavQueryField {
    NavQueryField() : pool("NavQuery", kNavQueryPoolBytes) {
        // Set before the graph and its nodes are created, so that what they take through
        // g_aiNavPool comes from this field's pool.
        g_aiNavPool = &pool.pool;
        graph = new ConvexGraph();
        for (int32_t z = 0; z < kNavQueryRows; ++z)
            for (int32_t x = 0; x < kNavQueryColumns; ++x) {
                const float fx = float(x), fz = float(z);
                // The corners run round the square: for x = 2, z = 3 they are (2,3), (2,4), (3,4),
                // (3,3). Small whole numbers are exact in a float, so neighbouring squares meet
                // without gaps.
                VuVec corners[4] = {NavQueryPoint(fx, 0, fz), NavQueryPoint(fx, 0, fz + 1),
                                    NavQueryPoint(fx + 1, 0, fz + 1), NavQueryPoint(fx + 1, 0, fz)};
                CMList<VuVec*> points;
                // The list holds pointers into corners, which ends with this pass, so it is good
                // for the CreateNode call below and no longer.
                for (VuVec& c : corners)
                    points.AddTail(&c);
                graph->CreateNode(points);
            }
        manager.AddGraph(graph);
        graph->RebuildGrid();
        // UseGrid(false) overwrites the graph's count; without this copy the grid could not be
        // switched on again.
        entries = graph->gridEntryCount;
        uint32_t seed = 12345;
        // The fixed seed gives the same points in every run. The upper 24 bits of seed fit a float
        // exactly, so the quotient lies from 0 to just below 1: a quotient of 0.5 on 50 columns
        // gives 25.
        auto next = [&seed](float span) {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24) * span;
        };
        for (int32_t i = 0; i < 256; ++i) {
            // x is drawn in a statement of its own: C++ leaves the order of argument evaluation
            // open, and two draws in one call could swap x and z between compilers.
            const float x = next(float(kNavQueryColumns));
            points.push_back(NavQueryPoint(x, 0.5f, next(float(kNavQueryRows))));
        }
    }

    // The built grid stays in place and just its count changes, so switching costs one assignment
    // and no rebuild.
    void UseGrid(bool on) { graph->gridEntryCount = on ? entries : 0; }

    FrameworkBenchPool pool;
    AIManager manager;
    ConvexGraph* graph = nullptr;
    int32_t entries = 0;
    std::vector<VuVec> points;
};

NavQueryField& NavQuery() {
    static NavQueryField* field = new NavQueryField();  // lives as long as the program
    return *field;
}

void NavQueryNearest(benchmark::State& state, bool grid) {
    NavQueryField& f = NavQuery();
    f.UseGrid(grid);
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        VuVec out;
        ConvexNode* n = f.manager.FindNearestNode(f.points[i], 0, &out);
        found += n != nullptr;
        // Works as a wrap because there are 256 points, a power of two: 255 + 1 = 256, and 256 &
        // 255 = 0.
        i = (i + 1) & 255;
        benchmark::DoNotOptimize(n);
    }
    f.UseGrid(true);
    // A share of 1 means that every query returned a node. The test keeps a run without iterations
    // from dividing by zero.
    state.counters["found share"] =
        state.iterations() ? double(found) / double(state.iterations()) : 0;
    state.counters[kNavQueryCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void NavQueryBelow(benchmark::State& state, bool grid) {
    NavQueryField& f = NavQuery();
    f.UseGrid(grid);
    // A displacement, hence w = 0. From y = 0.5 it ends at y = -9.5, well past the field at y = 0.
    const VuVec down = NavQueryPoint(0.0f, -10.0f, 0.0f, 0.0f);
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        ConvexNode* n = f.manager.FindNodeBelow(f.points[i], down);
        found += n != nullptr;
        i = (i + 1) & 255;
        benchmark::DoNotOptimize(n);
    }
    f.UseGrid(true);
    state.counters["found share"] =
        state.iterations() ? double(found) / double(state.iterations()) : 0;
    state.counters[kNavQueryCounter] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FindNearestNodeGrid(benchmark::State& state) { NavQueryNearest(state, true); }
void BM_FindNearestNodeScan(benchmark::State& state) { NavQueryNearest(state, false); }
void BM_FindNodeBelowGrid(benchmark::State& state) { NavQueryBelow(state, true); }
void BM_FindNodeBelowScan(benchmark::State& state) { NavQueryBelow(state, false); }

BENCHMARK(BM_FindNearestNodeGrid);
BENCHMARK(BM_FindNearestNodeScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindNodeBelowGrid);
BENCHMARK(BM_FindNodeBelowScan)->Unit(benchmark::kMicrosecond);

void NavQueryRatio(const QoBenchCounterReporter& reporter, const char* what, const char* grid,
                   const char* scan) {
    // The counters are rates, so the grid's comes first: 2,000,000 against 100,000 queries a
    // second prints 20.0. Without a positive ratio nothing is printed.
    if (const double ratio = reporter.Ratio(grid, scan); ratio > 0)
        std::printf("%s through the node grid: %.1f x as fast as the scan of every node\n", what,
                    ratio);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kNavQueryCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    NavQueryRatio(reporter, "AIManager::FindNearestNode", "BM_FindNearestNodeGrid",
                  "BM_FindNearestNodeScan");
    NavQueryRatio(reporter, "AIManager::FindNodeBelow", "BM_FindNodeBelowGrid",
                  "BM_FindNodeBelowScan");
    benchmark::Shutdown();
    return 0;
}
