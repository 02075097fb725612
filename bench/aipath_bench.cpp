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

namespace {

constexpr int32_t kAIPathBenchColumns = 15;
constexpr int32_t kAIPathBenchRows = 17;
constexpr int32_t kAIPathBenchQueries = 64;
constexpr char kAIPathBenchCounter[] = "searches";

struct AIPathBenchWorld {
    AIPathBenchWorld() {
        const int32_t count = kAIPathBenchColumns * kAIPathBenchRows;
        nodes.resize(size_t(count));
        uint32_t seed = 99;
        auto jitter = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24) * 4.0f - 2.0f;
        };
        for (int32_t z = 0; z < kAIPathBenchRows; ++z)
            for (int32_t x = 0; x < kAIPathBenchColumns; ++x) {
                AIPathNode& n = nodes[size_t(z * kAIPathBenchColumns + x)];
                n.position.Set(float(x) * 10 + jitter(), 0.0f, float(z) * 10 + jitter(), 1.0f);
                n.radius = 1.5f;
                n.radiusSq = n.radius * n.radius;
                n.top = 2.0f;
                n.bottom = -1.0f;
            }
        connections.reserve(1024);
        for (int32_t z = 0; z < kAIPathBenchRows; ++z)
            for (int32_t x = 0; x < kAIPathBenchColumns; ++x) {
                const int32_t n = z * kAIPathBenchColumns + x;
                if (x + 1 < kAIPathBenchColumns)
                    Join(n, n + 1);
                if (z + 1 < kAIPathBenchRows)
                    Join(n, n + kAIPathBenchColumns);
                if (x + 1 < kAIPathBenchColumns && z + 1 < kAIPathBenchRows && (x + z) % 2 == 0)
                    Join(n, n + kAIPathBenchColumns + 1);
            }
        std::vector<int32_t> degree(size_t(count), 0);
        for (const AIPathConnection& c : connections) {
            ++degree[c.nodeA];
            ++degree[c.nodeB];
        }
        links.resize(connections.size() * 2);
        size_t at = 0;
        for (int32_t i = 0; i < count; ++i) {
            nodes[size_t(i)].connections = links.data() + at;
            at += size_t(degree[size_t(i)]);
        }
        for (AIPathConnection& c : connections) {
            AIPathNode& a = nodes[c.nodeA];
            AIPathNode& b = nodes[c.nodeB];
            a.connections[a.connectionCount++] = &c;
            b.connections[b.connectionCount++] = &c;
        }
        path.nodeCount = uint8_t(count);
        path.connectionCount = uint16_t(connections.size());
        path.nodes = nodes.data();
        path.connections = connections.data();
        path.pass = 1;
        path.nextPath = kAIPathNone;

        for (int32_t q = 0; q < kAIPathBenchQueries; ++q) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t from = int32_t((seed >> 8) % connections.size());
            seed = seed * 1664525u + 1013904223u;
            int32_t to = int32_t((seed >> 8) % connections.size());
            if (to == from)
                to = (to + 1) % int32_t(connections.size());
            AIPathRequest r{};
            r.path = &path;
            r.connection = &connections[size_t(from)];
            r.goalConnection = &connections[size_t(to)];
            r.position = Middle(*r.connection);
            r.goalPoint = Middle(*r.goalConnection);
            r.kindFlags = 1;
            requests.push_back(r);
        }
    }

    void Join(int32_t a, int32_t b) {
        AIPathConnection c{};
        c.nodeA = uint8_t(a);
        c.nodeB = uint8_t(b);
        c.length = QoVecDistOnly(&nodes[size_t(a)].position, &nodes[size_t(b)].position);
        c.cost = c.length;
        connections.push_back(c);
    }

    VuVec Middle(const AIPathConnection& c) const {
        const VuVec& a = nodes[c.nodeA].position;
        const VuVec& b = nodes[c.nodeB].position;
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
            cost[end] = QoVecDistOnly(&r.position, &nodes[size_t(end)].position);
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
            const AIPathNode& n = nodes[size_t(e.second)];
            for (int32_t j = 0; j < n.connectionCount; ++j) {
                const AIPathConnection* c = n.connections[j];
                const int32_t far = c->nodeA == e.second ? c->nodeB : c->nodeA;
                const float d = e.first + QoVecDistOnly(&n.position, &nodes[size_t(far)].position);
                if (d < cost[far]) {
                    cost[far] = d;
                    open.push({d, far});
                }
            }
        }
        return -1.0f;
    }

    std::vector<AIPathNode> nodes;
    std::vector<AIPathConnection> connections;
    std::vector<AIPathConnection*> links;
    std::vector<AIPathRequest> requests;
    AIPath path{};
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
    auto search = reporter.rates.find("BM_AIPathSearch");
    auto dijkstra = reporter.rates.find("BM_PriorityQueueDijkstra");
    if (search != reporter.rates.end() && dijkstra != reporter.rates.end() && dijkstra->second > 0)
        std::printf(
            "255-node path: the path search runs %.2f x as many searches a second as a "
            "std::priority_queue Dijkstra\n",
            search->second / dijkstra->second);
    benchmark::Shutdown();
    return 0;
}
