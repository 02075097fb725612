// The RTL point search over a table of 128 lights scattered over a 200 x 200 m
// level (outer radii 4 to 12 m), the query points cycling over the level:
//   Grid: the table's grid built, so a search visits one cell's lights;
//   NoGrid: the same table without its grid (every used slot is walked);
//   PlainLoop: the peer, a plain loop testing every light's distance and
//   keeping the three strongest by weight, with no light set or rig built.
// The ratio Grid / PlainLoop is the number to watch. The search allocates
// nothing (it works in the caller's light set and fixed slots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dovidaz/Effects/RtlLights.h"

namespace {

constexpr int kPoints = 1024;

struct RtlBenchTable {
    RtlBenchTable() : block(kRtlTableBlockSize + 16) {
        table = reinterpret_cast<RTL_TABLE*>((reinterpret_cast<uintptr_t>(block.data()) + 15) &
                                             ~uintptr_t(15));
        std::memset(table, 0, kRtlTableBlockSize);
        table->version = kRtlVersion;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> at(-100.0f, 100.0f), reach(4.0f, 12.0f);
        for (RTL_LIGHT& l : table->lights) {
            l.type = kRtlTypePoint;
            l.position[0] = at(rng);
            l.position[1] = 2.0f;
            l.position[2] = at(rng);
            l.outer = reach(rng);
            l.inner = l.outer * 0.25f;
            l.multiplier = 1.0f;
            l.next = l.previous = -1;
            l.colour[0] = l.colour[1] = l.colour[2] = 1.0f;
            l.hiColour[0] = l.hiColour[1] = l.hiColour[2] = 1.0f;
        }
        for (int i = 0; i < kPoints; ++i)
            points.push_back({at(rng), 0.5f, at(rng)});
    }
    std::vector<uint8_t> block;
    RTL_TABLE* table;
    struct P {
        float x, y, z;
    };
    std::vector<P> points;
};

void Search(benchmark::State& state, bool grid) {
    RtlBenchTable t;
    if (grid)
        rtlBuildGridInBlock(t.table);
    RTL_LIGHTSET set;
    std::memset(&set, 0, sizeof set);
    int i = 0;
    for (auto _ : state) {
        const RtlBenchTable::P& p = t.points[i++ & (kPoints - 1)];
        const float at[3] = {p.x, p.y, p.z};
        rtlSearchAtPoint(t.table, &set, at, nullptr, -1, 1.0f, 0);
        benchmark::DoNotOptimize(set.dirColour[0][0]);
    }
}

void BM_RtlSearchGrid(benchmark::State& state) { Search(state, true); }
void BM_RtlSearchNoGrid(benchmark::State& state) { Search(state, false); }

void BM_RtlSearchPlainLoop(benchmark::State& state) {
    RtlBenchTable t;
    int i = 0;
    for (auto _ : state) {
        const RtlBenchTable::P& p = t.points[i++ & (kPoints - 1)];
        float best[3] = {};
        const RTL_LIGHT* which[3] = {};
        for (const RTL_LIGHT& l : t.table->lights) {
            const float dx = p.x - l.position[0], dy = p.y - l.position[1],
                        dz = p.z - l.position[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 < l.outer * l.outer))
                continue;
            float w = 1.0f - (std::sqrt(d2) - l.inner) / (l.outer - l.inner);
            w = w > 1.0f ? 1.0f : w;
            for (int k = 0; k < 3; ++k)
                if (best[k] < w) {
                    for (int j = 2; j > k; --j) {
                        best[j] = best[j - 1];
                        which[j] = which[j - 1];
                    }
                    best[k] = w;
                    which[k] = &l;
                    break;
                }
        }
        benchmark::DoNotOptimize(which[0]);
        benchmark::DoNotOptimize(best[0]);
    }
}

BENCHMARK(BM_RtlSearchGrid);
BENCHMARK(BM_RtlSearchNoGrid);
BENCHMARK(BM_RtlSearchPlainLoop);

}  // namespace

BENCHMARK_MAIN();
