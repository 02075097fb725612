// The visibility of a critter swarm's lane grid: GridMarkVisible on a 64 x 64
// grid for 4 views (each grid line clipped against the frustum once, whole
// runs of cells marked), beside a plain per-cell test of the four corners
// against the five planes of every view. Both give every cell 0 (unseen),
// 1 (partly) or 2 (wholly seen by every view).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/creatures/crittersupport.h"
#include "game/creatures/critterzone.h"
#include "game/maths/swarmmaths.h"

namespace {

constexpr int kGridBenchSide = 64;
constexpr int kGridBenchViews = 4;
constexpr uint32_t kGridBenchRegion = 1u << 22;

// A camera at p looking at the point t, 70 degrees wide.
QoCamera GridBenchCamera(float px, float py, float pz, float tx, float ty, float tz) {
    QoCamera c{};
    QoVec f = {tx - px, ty - py, tz - pz};
    const float fl = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f = {f.x / fl, f.y / fl, f.z / fl};
    // right = up x forward, up' = forward x right.
    QoVec r = {f.z, 0.0f, -f.x};
    const float rl = std::sqrt(r.x * r.x + r.z * r.z);
    r = {r.x / rl, 0.0f, r.z / rl};
    const QoVec u = {f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    QoMtxSetIdentity(&c.mtx);
    const QoVec rows[4] = {r, u, f, {px, py, pz}};
    for (int i = 0; i < 4; ++i) {
        c.mtx.m[i][0] = rows[i].x;
        c.mtx.m[i][1] = rows[i].y;
        c.mtx.m[i][2] = rows[i].z;
    }
    c.fov = 1.2217305f;
    c.aspect = 0.75f;
    c.nearclip = 0.5f;
    c.farclip = 2000.0f;
    return c;
}

// The grid over -32..32 in x and z, and four views over its -x half, each
// seeing part of it.
struct GridBenchScene {
    void* region = nullptr;
    MemoryManager pool{"GridBench"};
    CritterGrid grid;

    GridBenchScene() {
        region = std::malloc(kGridBenchRegion);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        pool.CarveRegion(&cursor, nullptr, kGridBenchRegion - 16);
        CritterGridSetup(&grid, nullptr, &pool, -32.0f, -32.0f, 1.0f, kGridBenchSide,
                         kGridBenchSide);
        grid.minHeight = 0.0f;
        grid.maxHeight = 0.1f;
        const QoCamera views[kGridBenchViews] = {
            GridBenchCamera(-10.0f, 5.0f, -10.0f, -40.0f, 0.0f, -20.0f),
            GridBenchCamera(-5.0f, 3.0f, 10.0f, -30.0f, 0.0f, 30.0f),
            GridBenchCamera(0.0f, 20.0f, -30.0f, -20.0f, 0.0f, -40.0f),
            GridBenchCamera(-20.0f, 8.0f, 0.0f, -40.0f, 0.0f, 0.0f),
        };
        for (int v = 0; v < kGridBenchViews; ++v)
            BuildViewFrustum(v, &views[v]);
    }
    ~GridBenchScene() {
        grid.cells.Release();
        std::free(region);
    }
};

GridBenchScene& GridBenchShared() {
    static GridBenchScene scene;
    return scene;
}

void BM_GridMarkVisible(benchmark::State& state) {
    GridBenchScene& s = GridBenchShared();
    for (auto _ : state) {
        GridMarkVisible(&s.grid, kGridBenchViews);
        benchmark::DoNotOptimize(s.grid.cells.cells);
    }
    int seen = 0;
    for (int i = 0; i < s.grid.cells.cellCount; ++i)
        seen += s.grid.cells.cells[i].visibility != 0;
    state.counters["seen"] = seen;
    state.SetItemsProcessed(state.iterations() * kGridBenchSide * kGridBenchSide);
}
BENCHMARK(BM_GridMarkVisible);

// The peer: every cell's four corners against every plane of every view: a
// view sees the cell whole when every corner is inside every plane, not at
// all when all four lie outside one plane, else in part.
void BM_PlainCornerTest(benchmark::State& state) {
    GridBenchScene& s = GridBenchShared();
    std::vector<QoVec4> planes;
    for (int v = 0; v < kGridBenchViews; ++v)
        for (const QoVec4& p : SwarmFrustumTable[v].planes)
            planes.push_back(p);
    std::vector<int32_t> visibility(size_t(kGridBenchSide) * kGridBenchSide);
    const float x0 = s.grid.cells.minX;
    const float z0 = s.grid.cells.minZ;
    for (auto _ : state) {
        for (int r = 0; r < kGridBenchSide; ++r) {
            for (int c = 0; c < kGridBenchSide; ++c) {
                const float xs[2] = {x0 + float(c), x0 + float(c + 1)};
                const float zs[2] = {z0 + float(r), z0 + float(r + 1)};
                int whole = 0;
                int some = 0;
                for (int v = 0; v < kGridBenchViews; ++v) {
                    bool culled = false;
                    bool inside = true;
                    for (int p = 0; p < 5 && !culled; ++p) {
                        const QoVec4& q = planes[size_t(v * 5 + p)];
                        int out = 0;
                        for (float x : xs)
                            for (float z : zs)
                                out += q.x * x + q.w + q.z * z > 0.0f;
                        culled = out == 4;
                        inside = inside && out == 0;
                    }
                    whole += !culled && inside;
                    some += !culled;
                }
                visibility[size_t(r * kGridBenchSide + c)] =
                    whole == kGridBenchViews ? 2 : (some ? 1 : 0);
            }
        }
        benchmark::DoNotOptimize(visibility.data());
    }
    int seen = 0;
    for (int32_t v : visibility)
        seen += v != 0;
    state.counters["seen"] = seen;
    state.SetItemsProcessed(state.iterations() * kGridBenchSide * kGridBenchSide);
}
BENCHMARK(BM_PlainCornerTest);

}  // namespace

BENCHMARK_MAIN();
