// One million volume set samples over a box grid of 16 x 8 x 16 cells, beside
// a plain scalar trilinear blend of the same cells at the same points (the
// colours unpacked byte by byte, no bounds test and no doubling).
#include <benchmark/benchmark.h>

#include "davade/qo3d/qoirradiance.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Times the library's irradiance sampler against a hand-written trilinear blend of the same data.
// Both read one level, built on first use and constant afterwards. They walk its 4,096 points in
// the same order and count a million items per iteration, so their item rates compare directly.
constexpr int kIrrBenchNx = 16, kIrrBenchNy = 8, kIrrBenchNz = 16;
constexpr int kIrrBenchSamples = 1000000;

// grid points into cells and set points at grid, so a copy would still refer to the original's
// members; use the level by reference.
struct IrrBenchLevel {
    std::vector<QoIrradianceCell> cells;
    QoIrradianceGrid grid = {};
    QoIrradianceVolumeSet set = {};
    std::vector<QoVec4> points;
    IrrBenchLevel() {
        // The fixed seed gives every run the same colours and then the same points.
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        cells.resize(size_t(kIrrBenchNx) * kIrrBenchNy * kIrrBenchNz);
        for (QoIrradianceCell& c : cells)
            for (uint32_t& w : c.colours)
                w = next();
        // With an identity matrix and extents equal to the cell counts, points are already in cell
        // units, as IrrBenchScalar assumes.
        for (int i = 0; i < 4; ++i)
            grid.matrix.m[i][i] = 1.0f;
        grid.extents = {float(kIrrBenchNx), float(kIrrBenchNy), float(kIrrBenchNz), 0.0f};
        grid.countY = kIrrBenchNy;
        grid.countZ = kIrrBenchNz;
        grid.cells = cells.data();
        grid.cellCount = uint32_t(cells.size());
        set = {0, 1, 0, 0, &grid, nullptr, nullptr};
        points.resize(4096);
        for (QoVec4& p : points) {
            // The 24 bits left by the shift fit a float exactly, so the fraction stays below 1 and
            // x below 16.
            p.x = float(next() >> 8) / float(1u << 24) * kIrrBenchNx;
            p.y = float(next() >> 8) / float(1u << 24) * kIrrBenchNy;
            p.z = float(next() >> 8) / float(1u << 24) * kIrrBenchNz;
            p.w = 1.0f;
        }
    }
};

const IrrBenchLevel& IrrBenchData() {
    static const IrrBenchLevel level;
    return level;
}

void BM_IrradianceSetSample(benchmark::State& state) {
    const IrrBenchLevel& l = IrrBenchData();
    QoVec4 c[4], d[3];
    for (auto _ : state) {
        for (int i = 0; i < kIrrBenchSamples; ++i) {
            // The mask wraps i only while the point count stays 4,096.
            const QoVec4& p = l.points[size_t(i) & 4095];
            benchmark::DoNotOptimize(
                QoIrradianceSetSample(&l.set, &p, &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2]));
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * kIrrBenchSamples);
}

// The same cells blended with plain scalar code.
void IrrBenchScalar(const IrrBenchLevel& l, const QoVec4& p, float out[4][4]) {
    float g[3] = {p.x - 0.5f, p.y - 0.5f, p.z - 0.5f};
    const float ext[3] = {float(kIrrBenchNx), float(kIrrBenchNy), float(kIrrBenchNz)};
    int cell[3];
    float f[3];
    for (int a = 0; a < 3; ++a) {
        // The upper clamp keeps cell + 1 inside the grid: x = 15.9 gives 15.4, then 14.99, so cell
        // 14 with weight 0.99. Points below 0.5 clamp to cell 0, weight 0.
        g[a] = std::fmax(std::fmin(g[a], ext[a] - 1.01f), 0.0f);
        const float fl = std::floor(g[a]);
        cell[a] = int(fl);
        f[a] = g[a] - fl;
    }
    const size_t nz = kIrrBenchNz, plane = size_t(kIrrBenchNy) * kIrrBenchNz;
    // z varies fastest, then y, then x. The largest base is 14 * 128 + 6 * 16 + 14 = 1902; its far
    // corner, 145 further on, is 2047, the last cell.
    const size_t base = size_t(cell[0]) * plane + size_t(cell[1]) * nz + size_t(cell[2]);
    for (int k = 0; k < 4; ++k)
        for (int ch = 0; ch < 4; ++ch) {
            auto v = [&](size_t at) {
                return float((l.cells[at].colours[k] >> (8 * ch)) & 0xFFu) / 255.0f;
            };
            auto lz = [&](size_t at) { return v(at) + (v(at + 1) - v(at)) * f[2]; };
            const float y0 = lz(base) + (lz(base + nz) - lz(base)) * f[1];
            const float y1 = lz(base + plane) + (lz(base + plane + nz) - lz(base + plane)) * f[1];
            out[k][ch] = y0 + (y1 - y0) * f[0];
        }
}

void BM_IrradianceScalarTrilinear(benchmark::State& state) {
    const IrrBenchLevel& l = IrrBenchData();
    float out[4][4];
    for (auto _ : state) {
        for (int i = 0; i < kIrrBenchSamples; ++i) {
            IrrBenchScalar(l, l.points[size_t(i) & 4095], out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kIrrBenchSamples);
}

BENCHMARK(BM_IrradianceSetSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IrradianceScalarTrilinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
