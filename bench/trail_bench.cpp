// The motion trails' per-frame work: 32 trails, each fed one sample a frame
// for 120 frames, aged and drawn every frame (the strips go to a sink that
// sums them). Beside it, the same samples kept in a std::deque per trail,
// aged, the expired dropped and each copied into a stack strip. The ratio of
// the two times is the figure: both smooth each segment with the same
// Bezier points and draw the same strips.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "davade/qo3d/qoprimshape.h"
#include "game/flow/gameflow.h"
#include "game/interactions/MotionTrails.h"

namespace {

// Both benchmarks replay the same samples from an empty start in every iteration, and in each
// frame they add a sample to every trail, age the trails and then draw them. The first goes
// through the game's trail functions, which need their block, material slot and strip drawer set
// up beforehand. The second keeps its own points in deques but borrows Trail_BezierPoint for the
// curves. Both hand their strips to the same function, so the drawing cost outside the trail code
// is equal.
constexpr int32_t kTrailBenchFrames = 120;
constexpr float kTrailBenchDt = 1.0f / 30.0f;
// At 1/30 s a frame a sample runs out on its sixth ageing (0.18 - 0.2 < 0). As it is first aged in
// the frame that adds it, a deque holds at most five points when drawn.
constexpr float kTrailBenchLife = 0.18f;

float g_trailBenchSink = 0.0f;

// Reads the last vertex, so count must be at least 1. The material is never touched.
int32_t TrailBench_strip(const QoPrimVertex* verts, int32_t count, const QoMtx*, QoMaterial*) {
    g_trailBenchSink += verts[count - 1].x;
    return 1;
}

// Deterministic in trail and frame: trail 3 at frame 10 gives (3, 0.5, 0.3) and (3.5, 1.5, 0).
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
    // Only an address is needed here, as the strip drawer ignores its material; static storage
    // keeps it valid after the function returns.
    Streak_Materials[0] = reinterpret_cast<QoMaterial*>(&tag);
    Trail_SetStripDrawer(TrailBench_strip);
    GameFrameTime = kTrailBenchDt;
    TrailRecord* slots[kTrailRecords] = {};
    int32_t keys[kTrailRecords] = {};
    for (auto _ : state) {
        Trail_ResetAll();
        // The handles from the previous iteration are dropped together with the records they
        // referred to.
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
    // Runs while block still exists, since the trail code was given its memory.
    MotionTrailsResetForTests();
}
BENCHMARK(BM_TrailFrames);

// The same samples and curves as the pools keep, newest at the front.
struct TrailBenchPoint {
    // a and b are the two edges of the ribbon, ta and tb their tangents. The curve points cover
    // the stretch from the next newer point to this one, so the newest point has none and its
    // subdivisions stay 0.
    QoVec a, b, ta, tb;
    QoVec curveA[kTrailCurvePoints], curveB[kTrailCurvePoints];
    int32_t subdivisions;
    float life;
};

QoVec TrailBench_third(const QoVec& to, const QoVec& from) {
    constexpr float k = 0.33333334f;
    return {(to.x - from.x) * k, (to.y - from.y) * k, (to.z - from.z) * k};
}

// Fills subdivisions - 1 points per edge: 4 gives t = 0.25, 0.5 and 0.75 in slots 0 to 2, while 0
// or 1 writes nothing. The curve arrays must have room for them.
void TrailBench_interpolate(const TrailBenchPoint& newer, TrailBenchPoint& older) {
    for (int32_t i = 1; i < older.subdivisions; ++i) {
        const float t = float(i) / float(older.subdivisions);
        Trail_BezierPoint(&older.curveA[i - 1], &newer.a, &older.a, &newer.ta, &older.ta, 0, 1, t);
        Trail_BezierPoint(&older.curveB[i - 1], &newer.b, &older.b, &newer.tb, &older.tb, 0, 1, t);
    }
}

// A new sample changes the tangent of the one before it, so up to two segments are recomputed:
// middle to older, then newest to middle. Tangents run from newer to older, in the direction the
// strip is drawn.
void TrailBench_push(std::deque<TrailBenchPoint>& d, const QoVec sample[2]) {
    TrailBenchPoint n{};
    n.a = sample[0];
    n.b = sample[1];
    n.life = kTrailBenchLife;
    d.push_front(n);
    if (d.size() < 2)
        return;
    TrailBenchPoint& nn = d[0];
    TrailBenchPoint& m = d[1];
    nn.ta = TrailBench_third(m.a, nn.a);
    nn.tb = TrailBench_third(m.b, nn.b);
    if (d.size() >= 3) {
        TrailBenchPoint& o = d[2];
        const QoVec da = TrailBench_third(m.a, nn.a), db = TrailBench_third(m.b, nn.b);
        const QoVec ea = TrailBench_third(o.a, m.a), eb = TrailBench_third(o.b, m.b);
        // A full third of the newer chord plus half a third of the older: with y falling 0.05 over
        // both, -0.0167 - 0.0083 = -0.025.
        m.ta = {da.x + 0.5f * ea.x, da.y + 0.5f * ea.y, da.z + 0.5f * ea.z};
        m.tb = {db.x + 0.5f * eb.x, db.y + 0.5f * eb.y, db.z + 0.5f * eb.z};
        TrailBench_interpolate(m, o);
    } else {
        m.ta = TrailBench_third(m.a, nn.a);
        m.tb = TrailBench_third(m.b, nn.b);
    }
    // Must precede the call below, which would otherwise see 0 and write no curve. The older point
    // got its 4 when it was the middle one.
    m.subdivisions = 4;  // 30 frames a second
    TrailBench_interpolate(nn, m);
}

void BM_DequeFrames(benchmark::State& state) {
    std::vector<std::deque<TrailBenchPoint>> trails(kTrailRecords);
    for (auto _ : state) {
        for (auto& d : trails)
            d.clear();
        for (int32_t frame = 0; frame < kTrailBenchFrames; ++frame) {
            for (int32_t t = 0; t < kTrailRecords; ++t) {
                QoVec sample[2];
                TrailBench_sample(t, frame, sample);
                TrailBench_push(trails[size_t(t)], sample);
            }
            for (auto& d : trails) {
                for (TrailBenchPoint& p : d)
                    p.life -= kTrailBenchDt;
                // Checking the back alone is enough: lives start equal and one point is added per
                // frame, so at most one expires, the oldest.
                if (!d.empty() && d.back().life <= 0.0f)
                    d.pop_back();
            }
            for (const auto& d : trails) {
                QoPrimVertex verts[kTrailDrawVerts];
                int32_t n = 0;
                const auto put = [&](const QoVec& at, float u) {
                    verts[n++] = {at.x, at.y, at.z, 0, 0, 0, 0xFF8080FFu, u, 0.0f};
                };
                // Vertices go in as pairs, and n + 2 is checked before each pair so that the array
                // never overflows. Five points with three curve steps between neighbours make 10 +
                // 24 = 34 vertices.
                for (size_t k = 0; k < d.size() && n + 2 <= kTrailDrawVerts; ++k) {
                    put(d[k].a, 0.01f);
                    put(d[k].b, 0.99f);
                    if (k + 1 < d.size())
                        for (int32_t i = 1; i < d[k + 1].subdivisions && n + 2 <= kTrailDrawVerts;
                             ++i) {
                            put(d[k + 1].curveA[i - 1], 0.01f);
                            put(d[k + 1].curveB[i - 1], 1.01f);
                        }
                }
                // Both vertices of a pair share one v, rising from 0 at the newest; with 34
                // vertices the last pair gets 32 / 34 * 0.99, about 0.93.
                for (int32_t k = 0; k + 1 < n; k += 2)
                    verts[k].v = verts[k + 1].v = float(k) / float(n) * 0.99f;
                // A single point gives only two vertices, which span no area.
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
