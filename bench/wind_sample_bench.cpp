// Wind samples: 1,000,000 QoWindMapSampleObject calls at scattered world
// positions (one 16-byte cell read a sample), beside the same blend read
// from four neighbouring cells of a plain 256 x 256 float grid (two rows
// touched a sample). The ratio of the two times is the point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qowindmap.h"
#include "davade/qomath/qotypes.h"

namespace {

constexpr int32_t kWindBenchSamples = 1000000;
constexpr int32_t kWindBenchCells = kQoWindMapCells;
constexpr float kWindBenchSize = 512.0f;

struct WindBenchScene {
    WindBenchScene() {
        // The seed is fixed, so every run gets the same grid and positions. Both come from this
        // one generator, so changing the order of the fills below changes the data.
        uint32_t seed = 7;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result never
            // rounds up to 1.
            return float(seed >> 8) * (1.0f / 16777216.0f);  // [0, 1)
        };
        grid.resize(size_t(kWindBenchCells) * kWindBenchCells);
        // One float packs two components, as the grid benchmark unpacks them: 192.75 gives 192 /
        // 128 - 1 = 0.5 for x and (0.75 - 0.5) * 2 = 0.5 for z.
        for (float& g : grid)
            g = next() * 256.0f;
        // Each cell holds its four corners, read from the grid.
        cells.resize(grid.size() * 4);
        for (int32_t r = 0; r < kWindBenchCells; ++r)
            for (int32_t c = 0; c < kWindBenchCells; ++c) {
                float* cell = &cells[(size_t(r) * kWindBenchCells + size_t(c)) * 4];
                // The field repeats, so the last column and row take their far corners from column
                // and row 0, just as the masks in the grid benchmark do.
                const int32_t c1 = (c + 1) % kWindBenchCells, r1 = (r + 1) % kWindBenchCells;
                cell[0] = Grid(c, r);
                cell[1] = Grid(c1, r);
                cell[2] = Grid(c, r1);
                cell[3] = Grid(c1, r1);
            }
        for (int32_t& t : map.textures)
            t = -1;
        map.textures[0] = 1;
        map.current = 0;
        map.size = kWindBenchSize;
        // The map only borrows this storage, so cells must not be resized from here on.
        map.objectCells = cells.data();
        map.jointCells = cells.data();
        map.phase = 0.3f;
        // Positions are x, z pairs, each in -256 to 256, which spans the map once around the
        // origin.
        positions.resize(size_t(kWindBenchSamples) * 2);
        for (float& p : positions)
            p = (next() - 0.5f) * kWindBenchSize;
    }
    float Grid(int32_t c, int32_t r) const { return grid[size_t(r) * kWindBenchCells + size_t(c)]; }

    std::vector<float> grid;
    std::vector<float> cells;
    std::vector<float> positions;
    QoWindMap map{};
};

WindBenchScene& WindBench() {
    // Built on the first call and then shared, so both benchmarks read the same positions. They
    // call this before their timed loops, which keeps the set-up out of the measurement.
    static WindBenchScene scene;
    return scene;
}

void BM_WindSampleObject(benchmark::State& state) {
    WindBenchScene& s = WindBench();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int32_t i = 0; i < kWindBenchSamples; ++i) {
            QoVec v;
            QoWindMapSampleObject(&s.map, &v, s.positions[size_t(i) * 2],
                                  s.positions[size_t(i) * 2 + 1]);
            sum += v.x + v.z;
        }
        // Without a use of the sum the compiler could drop the whole sampling loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWindBenchSamples);
}

// The same field as a plain grid: four neighbouring cells read, unpacked
// and blended.
void BM_WindSampleGridBilinear(benchmark::State& state) {
    WindBenchScene& s = WindBench();
    const float* grid = s.grid.data();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int32_t i = 0; i < kWindBenchSamples; ++i) {
            const float x = s.positions[size_t(i) * 2], z = s.positions[size_t(i) * 2 + 1];
            // With x = 128 this is 384 / 512 + 0.3 = 1.05. Taking off the floor leaves 0.05, which
            // over 256 cells is 12.8: column 12, blend weight 0.8.
            float u = (0.5f * kWindBenchSize + x) / kWindBenchSize + s.map.phase;
            float v = (0.5f * kWindBenchSize + z) / kWindBenchSize + s.map.phase;
            u -= std::floor(u);
            v -= std::floor(v);
            const float su = u * float(kWindBenchCells), sv = v * float(kWindBenchCells);
            const int32_t c = int32_t(su) & (kWindBenchCells - 1);
            const int32_t r = int32_t(sv) & (kWindBenchCells - 1);
            // The mask wraps 255 + 1 to 0. It needs a cell count that is a power of two.
            const int32_t c1 = (c + 1) & (kWindBenchCells - 1),
                          r1 = (r + 1) & (kWindBenchCells - 1);
            const float a = su - std::floor(su), b = sv - std::floor(sv);
            const float corner[4] = {grid[r * kWindBenchCells + c], grid[r * kWindBenchCells + c1],
                                     grid[r1 * kWindBenchCells + c],
                                     grid[r1 * kWindBenchCells + c1]};
            float cx[4], cz[4];
            for (int32_t k = 0; k < 4; ++k) {
                const float n = std::floor(corner[k]);
                cx[k] = n * (1.0f / 128.0f) - 1.0f;
                cz[k] = (corner[k] - n - 0.5f) * 2.0f;
            }
            // Blends along x by a within each of the two rows; the sum below then blends those
            // results along z by b.
            const float x0 = cx[0] + (cx[1] - cx[0]) * a, x1 = cx[2] + (cx[3] - cx[2]) * a;
            const float z0 = cz[0] + (cz[1] - cz[0]) * a, z1 = cz[2] + (cz[3] - cz[2]) * a;
            sum += x0 + (x1 - x0) * b + z0 + (z1 - z0) * b;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWindBenchSamples);
}

BENCHMARK(BM_WindSampleObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindSampleGridBilinear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter has to see both runs before it can print their ratio, hence a main of its own
    // instead of BENCHMARK_MAIN.
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_WindSampleGridBilinear", "BM_WindSampleObject",
                        "QoWindMapSampleObject / four-cell grid read");
    benchmark::Shutdown();
    return 0;
}
