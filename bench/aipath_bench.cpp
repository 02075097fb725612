// Route searches on a 255-node AI path (a 15 x 17 grid of nodes 10 apart,
// with a diagonal in every other cell), 64 searches per iteration between
// fixed pairs of connections:
//   - BM_AIPathSearch: the path search (AIPath_Search and the route length)
//     on its work array of 255 records;
//   - BM_PriorityQueueDijkstra: a plain Dijkstra with std::priority_queue
//     over the same nodes and connections, from the two ends of the start
//     connection until an end of the goal connection comes off the queue.
// Counter "searches" (a second). The program prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "bench/support/counter_reporter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/tests/pathkit.h"
// The kit's definitions: a benchmark is one program of one source.
#include "dovidaz/ai/tests/pathkit.cpp"

namespace {

constexpr int32_t kAIPathBenchColumns = 15;
constexpr int32_t kAIPathBenchRows = 17;
constexpr int32_t kAIPathBenchQueries = 64;
constexpr char kAIPathBenchCounter[] = "searches";

struct AIPathBenchWorld {
    AIPathBenchWorld() {
        uint32_t seed = 99;
        PathKit_Grid(&kit, kAIPathBenchColumns, kAIPathBenchRows, 10.0f, 1.5f, true, &seed);
        const int32_t count = kit.path.connectionCount;
        for (int32_t q = 0; q < kAIPathBenchQueries; ++q) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t from = int32_t((seed >> 8) % uint32_t(count));
            seed = seed * 1664525u + 1013904223u;
            int32_t to = int32_t((seed >> 8) % uint32_t(count));
            if (to == from)
                to = (to + 1) % count;
            AIPathRequest r{};
            r.path = &kit.path;
            r.connection = &kit.conn(from);
            r.goalConnection = &kit.conn(to);
            r.position = Middle(*r.connection);
            r.goalPoint = Middle(*r.goalConnection);
            r.kindFlags = 1;
            requests.push_back(r);
        }
    }

    VuVec Middle(const AIPathConnection& c) const {
        const VuVec& a = kit.path.nodes[c.nodeA].position;
        const VuVec& b = kit.path.nodes[c.nodeB].position;
        VuVec m;
        m.Set((a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f + 0.3f, 1.0f);
        return m;
    }

    // Cost to the first end of the goal connection taken off the queue; -1
    // when there is none.
    float Dijkstra(const AIPathRequest& r) const {
        using Entry = std::pair<float, int32_t>;
        float cost[kAIPathMaxNodes];
        bool done[kAIPathMaxNodes] = {};
        for (float& c : cost)
            c = kAIPathUnreachable;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        for (const int32_t end : {int32_t(r.connection->nodeA), int32_t(r.connection->nodeB)}) {
            cost[end] = QoVecDistOnly(&r.position, &kit.path.nodes[end].position);
            open.push({cost[end], end});
        }
        while (!open.empty()) {
            const Entry e = open.top();
            open.pop();
            if (done[e.second])
                continue;
            done[e.second] = true;
            if (e.second == r.goalConnection->nodeA || e.second == r.goalConnection->nodeB)
                return e.first;
            const AIPathNode& n = kit.path.nodes[e.second];
            for (int32_t j = 0; j < n.connectionCount; ++j) {
                const AIPathConnection* c = n.connections[j];
                const int32_t far = c->nodeA == e.second ? c->nodeB : c->nodeA;
                const float d = e.first + QoVecDistOnly(&n.position, &kit.path.nodes[far].position);
                if (d < cost[far]) {
                    cost[far] = d;
                    open.push({d, far});
                }
            }
        }
        return -1.0f;
    }

    PathKit kit{"Bench"};
    std::vector<AIPathRequest> requests;
};

AIPathBenchWorld& AIPathBenchShared() {
    static AIPathBenchWorld world;
    return world;
}

void BM_AIPathSearch(benchmark::State& state) {
    AIPathBenchWorld& w = AIPathBenchShared();
    AIPathSearchRec work[kAIPathMaxNodes];
    int64_t found = 0;
    for (auto _ : state) {
        for (const AIPathRequest& r : w.requests) {
            AIPathSearchRec* head = AIPath_Search(r, work);
            found += head ? AIPath_RouteLength(r, head) > 0 : 0;
            benchmark::DoNotOptimize(head);
        }
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.counters[kAIPathBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIPathBenchQueries, benchmark::Counter::kIsRate);
}

void BM_PriorityQueueDijkstra(benchmark::State& state) {
    AIPathBenchWorld& w = AIPathBenchShared();
    int64_t found = 0;
    for (auto _ : state) {
        for (const AIPathRequest& r : w.requests) {
            const float cost = w.Dijkstra(r);
            found += cost >= 0.0f;
            benchmark::DoNotOptimize(cost);
        }
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.counters[kAIPathBenchCounter] = benchmark::Counter(
        double(state.iterations()) * kAIPathBenchQueries, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AIPathSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriorityQueueDijkstra)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchCounterReporter reporter(kAIPathBenchCounter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double ratio = reporter.Ratio("BM_AIPathSearch", "BM_PriorityQueueDijkstra");
        ratio > 0)
        std::printf(
            "255-node path: the path search runs %.2f x as many searches a second as a "
            "std::priority_queue Dijkstra\n",
            ratio);
    benchmark::Shutdown();
    return 0;
}
