// The environment effects of a level frame:
//   ScatterUpdateSway: Scatter_UpdateSway over 96 sway groups of 128 copies
//   (12,288, the copy limit), free sway, with a character near one group
//   (its copies pushed);
//   PlainSwayLoop: the peer, the same free-sway arithmetic (one wind, a
//   bend eased toward it, the shortening) on std::vectors of floats, with no
//   matrices or groups.
// The ratio ScatterUpdateSway / PlainSwayLoop is the number to watch.
//   PostEffectBlendAtPoint: PostEffect_BlendAtPoint over a manager's 32
//   regions of all nine groups, most of them containing the moving point;
//   PlainBlendLoop: the peer, the same weights and weighted sums of each
//   region's values into its group, then each group divided by its weight,
//   on std::vectors. The ratio PostEffectBlendAtPoint / PlainBlendLoop is
//   the second number to watch.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qocamera.h"
#include "dovidaz/Effects/PostEffects.h"
#include "dovidaz/Effects/ScatterGroups.h"

namespace {

constexpr int32_t kEnvfxGroups = 96;
constexpr int32_t kEnvfxCopies = 128;
constexpr int32_t kEnvfxTotal = kEnvfxGroups * kEnvfxCopies;

struct EnvfxScatter {
    EnvfxScatter() : block(1 << 16), matrices(size_t(kEnvfxTotal)) {
        ScatterGroupsResetForTests();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
        Scatter_AllocSwayPool(&cursor, cursor + block.size(), kScatterGroupsMax);
        QoCameraMain.mtx.m[3][0] = QoCameraMain.mtx.m[3][1] = QoCameraMain.mtx.m[3][2] = 0.0f;
        for (int32_t g = 0; g < kEnvfxGroups; ++g) {
            const float cx = float(g % 12) * 4.0f - 24.0f, cz = float(g / 12) * 4.0f - 16.0f;
            for (int32_t c = 0; c < kEnvfxCopies; ++c) {
                QoMtx& m = matrices[size_t(g * kEnvfxCopies + c)];
                std::memset(&m, 0, sizeof m);
                m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
                m.m[2][3] = 1.0f;
                m.m[3][0] = cx + float(c % 12) * 0.3f;
                m.m[3][2] = cz + float(c / 12) * 0.3f;
                m.m[3][3] = 1.0f;
            }
            SwayScatterGroup* group =
                Scatter_AddSwayGroup(nullptr, &matrices[size_t(g * kEnvfxCopies)], kEnvfxCopies,
                                     1.0f, 1.0f, 1, 15.0f, 100.0f);
            if (group)
                group->drawn = 1;
        }
    }
    ~EnvfxScatter() { ScatterGroupsResetForTests(); }
    std::vector<uint8_t> block;
    std::vector<QoMtx> matrices;
};

void BM_ScatterUpdateSway(benchmark::State& state) {
    EnvfxScatter s;
    const QoVec character = {-23.0f, 0.0f, -15.0f};
    for (auto _ : state) {
        Scatter_UpdateSwayAt(&character);
        benchmark::DoNotOptimize(s.matrices.data());
    }
    state.counters["copies"] = double(kEnvfxTotal);
}

void BM_PlainSwayLoop(benchmark::State& state) {
    const size_t n = size_t(kEnvfxTotal);
    std::vector<float> x(n), z(n), bendX(n, 0.0f), bendZ(n, 0.0f), height(n, 1.0f), up(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        x[i] = float(i % 384) * 0.3f;
        z[i] = float(i / 384) * 0.3f;
    }
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.05f;
        const float windX = 0.75f * std::cos(phase), windZ = 0.75f * std::sin(phase);
        for (size_t i = 0; i < n; ++i) {
            const float t = (x[i] + z[i]) * 1.25f + phase;
            const float tx = (std::sin(t) * 0.5f + 1.0f) * height[i] * windX;
            const float tz = (std::cos(t) * 0.5f + 1.0f) * height[i] * windZ;
            float bx = bendX[i] + (tx - bendX[i]) * 0.2f;
            float bz = bendZ[i] + (tz - bendZ[i]) * 0.2f;
            float p = 1.0f - std::sqrt(bx * bx + bz * bz) * 0.35f;
            p = p < 0.05f ? 0.05f : p;
            bendX[i] = bx * p;
            bendZ[i] = bz * p;
            up[i] = (p > 0.19f ? p : 0.19f) * height[i];
        }
        benchmark::DoNotOptimize(up.data());
    }
    state.counters["copies"] = double(n);
}

constexpr int32_t kEnvfxRegions = 32;

// Region i: group i % 9, about the origin within 6 m, radii 4 and 9.
float EnvfxRegionCoord(int32_t i, int32_t axis) { return float((i * (3 + axis * 2)) % 13) - 6.0f; }

void BM_PostEffectBlendAtPoint(benchmark::State& state) {
    // On the stack: things come from the framework pool, which a benchmark has none of.
    PostEffectManager regions(nullptr);
    PostEffectManager* manager = &regions;
    for (int32_t i = 0; i < kEnvfxRegions; ++i) {
        PostEffectRecord* r = manager->AllocRecord();
        r->type = i % kPostGroups;
        r->innerRadius = 4.0f;
        r->outerRadius = 9.0f;
        for (int32_t a = 0; a < 3; ++a)
            r->position[a] = EnvfxRegionCoord(i, a);
    }
    PostEffectRecord out;
    float phase = 0.0f;
    uint32_t present = 0;
    for (auto _ : state) {
        phase += 0.01f;
        const float at[3] = {3.0f * std::sin(phase), 1.0f, 3.0f * std::cos(phase)};
        present |= PostEffect_BlendAtPoint(manager, kPostGroupAll, at, &out);
        benchmark::DoNotOptimize(&out);
    }
    state.counters["groups"] = double(__builtin_popcount(present));
}

void BM_PlainBlendLoop(benchmark::State& state) {
    constexpr size_t kValues = 22;  // the largest group's values
    const size_t n = size_t(kEnvfxRegions);
    std::vector<float> px(n), py(n), pz(n), inner(n, 4.0f), outer(n, 9.0f);
    std::vector<int32_t> group(n);
    std::vector<float> values(n * kValues, 1.0f);
    std::vector<float> sums(kPostGroups * kValues);
    std::vector<float> totals(kPostGroups);
    for (size_t i = 0; i < n; ++i) {
        px[i] = EnvfxRegionCoord(int32_t(i), 0);
        py[i] = EnvfxRegionCoord(int32_t(i), 1);
        pz[i] = EnvfxRegionCoord(int32_t(i), 2);
        group[i] = int32_t(i) % kPostGroups;
    }
    float phase = 0.0f;
    for (auto _ : state) {
        phase += 0.01f;
        const float x = 3.0f * std::sin(phase), y = 1.0f, z = 3.0f * std::cos(phase);
        std::fill(sums.begin(), sums.end(), 0.0f);
        std::fill(totals.begin(), totals.end(), 0.0f);
        for (size_t i = 0; i < n; ++i) {
            const float dx = x - px[i], dy = y - py[i], dz = z - pz[i];
            const float d2 = dx * dx + dy * dy + dz * dz;
            if (!(d2 < outer[i] * outer[i]))
                continue;
            float w = 1.0f;
            if (d2 > inner[i] * inner[i])
                w = 1.0f - (std::sqrt(d2) - inner[i]) / (outer[i] - inner[i]);
            float* sum = &sums[size_t(group[i]) * kValues];
            const float* v = &values[i * kValues];
            for (size_t k = 0; k < kValues; ++k)
                sum[k] += v[k] * w;
            totals[size_t(group[i])] += w;
        }
        for (size_t g = 0; g < size_t(kPostGroups); ++g)
            if (totals[g] != 0.0f)
                for (size_t k = 0; k < kValues; ++k)
                    sums[g * kValues + k] /= totals[g];
        benchmark::DoNotOptimize(sums.data());
    }
}

BENCHMARK(BM_ScatterUpdateSway);
BENCHMARK(BM_PlainSwayLoop);
BENCHMARK(BM_PostEffectBlendAtPoint);
BENCHMARK(BM_PlainBlendLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_PlainSwayLoop", "BM_ScatterUpdateSway",
                        "the scatter sway against the plain sway loop");
    reporter.PrintRatio("BM_PlainBlendLoop", "BM_PostEffectBlendAtPoint",
                        "the post-effect blend against the plain blend loop");
    benchmark::Shutdown();
    return 0;
}
