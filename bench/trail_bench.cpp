// The motion trails' per-frame work: 32 trails, each fed one sample a frame
// for 120 frames, aged and drawn every frame (the strips go to a sink that
// sums them). Beside it, the same samples kept in a std::deque per trail,
// aged, the expired dropped and each copied into a stack strip. The ratio of
// the two times is the figure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "davade/qo3d/qoprimshape.h"
#include "game/flow/gameflow.h"
#include "game/interactions/MotionTrails.h"

namespace {

constexpr int32_t kTrailBenchFrames = 120;
constexpr float kTrailBenchDt = 1.0f / 30.0f;
constexpr float kTrailBenchLife = 0.18f;

float g_trailBenchSink = 0.0f;

int32_t TrailBench_strip(const QoPrimVertex* verts, int32_t count, const QoMtx*, QoMaterial*) {
    g_trailBenchSink += verts[count - 1].x;
    return 1;
}

void TrailBench_sample(int32_t trail, int32_t frame, QoVec out[2]) {
    const float y = float(frame) * 0.05f;
    out[0] = {float(trail), y, float(frame % 7) * 0.1f};
    out[1] = {float(trail) + 0.5f, y + 1.0f, float(frame % 5) * 0.1f};
}

void BM_TrailFrames(benchmark::State& state) {
    std::vector<uint8_t> block(kTrailBlockBytes + 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + block.size();
    InitStreaks(nullptr, &cursor, &end);
    static int32_t tag = 0;
    Streak_Materials[0] = reinterpret_cast<QoMaterial*>(&tag);
    Trail_SetStripDrawer(TrailBench_strip);
    GameFrameTime = kTrailBenchDt;
    TrailRecord* slots[kTrailRecords] = {};
    int32_t keys[kTrailRecords] = {};
    for (auto _ : state) {
        Trail_ResetAll();
        for (TrailRecord*& s : slots)
            s = nullptr;
        for (int32_t frame = 0; frame < kTrailBenchFrames; ++frame) {
            for (int32_t t = 0; t < kTrailRecords; ++t) {
                QoVec sample[2];
                TrailBench_sample(t, frame, sample);
                Trail_AddPoint(sample, kTrailBenchLife, 0xFF8080FFu, &slots[t], 0, &keys[t]);
            }
            Trail_Update(kTrailBenchDt);
            Trail_DrawAll();
        }
    }
    benchmark::DoNotOptimize(g_trailBenchSink);
    state.SetItemsProcessed(state.iterations() * kTrailBenchFrames * kTrailRecords);
    MotionTrailsResetForTests();
}
BENCHMARK(BM_TrailFrames);

struct TrailBenchPoint {
    QoVec a, b;
    float life;
};

void BM_DequeFrames(benchmark::State& state) {
    std::vector<std::deque<TrailBenchPoint>> trails(kTrailRecords);
    for (auto _ : state) {
        for (auto& d : trails)
            d.clear();
        for (int32_t frame = 0; frame < kTrailBenchFrames; ++frame) {
            for (int32_t t = 0; t < kTrailRecords; ++t) {
                QoVec sample[2];
                TrailBench_sample(t, frame, sample);
                trails[size_t(t)].push_front({sample[0], sample[1], kTrailBenchLife});
            }
            for (auto& d : trails) {
                for (TrailBenchPoint& p : d)
                    p.life -= kTrailBenchDt;
                if (!d.empty() && d.back().life <= 0.0f)
                    d.pop_back();
            }
            for (const auto& d : trails) {
                QoPrimVertex verts[kTrailDrawVerts];
                int32_t n = 0;
                for (const TrailBenchPoint& p : d) {
                    if (n + 2 > kTrailDrawVerts)
                        break;
                    verts[n++] = {p.a.x, p.a.y, p.a.z, 0, 0, 0, 0xFF8080FFu, 0.01f, 0.0f};
                    verts[n++] = {p.b.x, p.b.y, p.b.z, 0, 0, 0, 0xFF8080FFu, 0.99f, 0.0f};
                }
                if (n >= 4)
                    TrailBench_strip(verts, n, nullptr, nullptr);
            }
        }
    }
    benchmark::DoNotOptimize(g_trailBenchSink);
    state.SetItemsProcessed(state.iterations() * kTrailBenchFrames * kTrailRecords);
}
BENCHMARK(BM_DequeFrames);

}  // namespace

BENCHMARK_MAIN();
