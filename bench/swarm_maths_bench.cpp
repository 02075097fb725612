// The nearest point of a critter zone's edge path: ZoneNearestParam for 5,000
// critters on a 50-edge zone, beside a plain nearest-segment search over the
// same edges kept in std::vectors (closest point on each segment, smallest
// squared distance wins). Both answer an edge index plus a fraction for every
// point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/creatures/critterzone.h"
#include "game/maths/swarmmaths.h"

namespace {

// Both timings share one scene, built on first use from a fixed seed, so they search the same
// edges for the same critters. The scene fills its vectors first, then hands the zone raw pointers
// into them, and after that it is only read. The peer converts the edges to its own segments
// before its loop, which leaves just the searches timed. Each loop sums the returned parameters so
// that the searches cannot be optimised away.
constexpr int kSwarmBenchPoints = 5000;
constexpr int kSwarmBenchEdges = 50;

// Relies on unsigned arithmetic wrapping modulo 2^32; the new state is also the result.
uint32_t SwarmBenchNext(uint32_t* s) { return *s = *s * 1664525u + 1013904223u; }

// The top 24 bits over 2^24 give 0 up to but not including 1, each exact in a float. From seed 11
// the first call gives 4032085 / 16777216, about 0.24, so the first ring point lies at radius
// 32.4.
float SwarmBenchUnit(uint32_t* s) {
    return static_cast<float>(SwarmBenchNext(s) >> 8) / 16777216.0f;
}

VuVec SwarmBenchV(float x, float y, float z, float w) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// A wobbly ring of 50 edges about the origin, radius 30 to 40, and 5,000
// critters scattered over and around it.
struct SwarmBenchScene {
    std::vector<VuVec> points;
    std::vector<VuVec> dirs;
    std::vector<float> lengths;
    std::vector<float> halfWidths;
    std::vector<VuVec> critters;
    CritterZone zone{};

    SwarmBenchScene() {
        uint32_t seed = 11;
        for (int i = 0; i < kSwarmBenchEdges; ++i) {
            const float a = 6.2831853f * float(i) / float(kSwarmBenchEdges);
            const float r = 30.0f + 10.0f * SwarmBenchUnit(&seed);
            points.push_back(SwarmBenchV(r * std::cos(a), 0.0f, r * std::sin(a), 1.0f));
        }
        // Repeats the first point to close the ring: 50 edges need 51 points, and the loop below
        // reads points[i + 1] up to index 50.
        points.push_back(points.front());
        for (int i = 0; i < kSwarmBenchEdges; ++i) {
            const VuVec& a = points[i];
            const VuVec& b = points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            dirs.push_back(SwarmBenchV(dx / length, dy / length, dz / length, 0.0f));
            lengths.push_back(length);
            halfWidths.push_back(2.0f);
        }
        for (int i = 0; i < kSwarmBenchPoints; ++i)
            critters.push_back(SwarmBenchV(90.0f * SwarmBenchUnit(&seed) - 45.0f, 0.0f,
                                           90.0f * SwarmBenchUnit(&seed) - 45.0f, 1.0f));
        zone.boxMin = {-40.0f, -1.0f, -40.0f};
        zone.boxMax = {40.0f, 1.0f, 40.0f};
        zone.pointCount = kSwarmBenchEdges + 1;
        zone.name = "bench";
        // The zone borrows the vectors' storage, so they must not grow after this, and a copied
        // scene would still point into the original.
        zone.points = points.data();
        zone.edgeDirs = dirs.data();
        zone.edgeLengths = lengths.data();
        zone.edgeHalfWidths = halfWidths.data();
    }
};

SwarmBenchScene& SwarmBenchShared() {
    static SwarmBenchScene scene;
    return scene;
}

void BM_ZoneNearestParam(benchmark::State& state) {
    SwarmBenchScene& s = SwarmBenchShared();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const VuVec& p : s.critters)
            sum += ZoneNearestParam(&s.zone, &p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSwarmBenchPoints);
}
BENCHMARK(BM_ZoneNearestParam);

// The peer: the same edges as start points and offsets in std::vectors.
struct SwarmBenchSegment {
    float ax, ay, az, dx, dy, dz, invLengthSq;
};

// Projects p onto each segment and returns index plus fraction, or -10000 when there are no
// segments. For an edge 7 from the origin with offset (4, 0, 0) and p = (3, 0, 2), t = 12 / 16 =
// 0.75, the squared distance is 4 and the result is 7.75.
float SwarmBenchNearestSegment(const std::vector<SwarmBenchSegment>& segs, const VuVec& p) {
    float best = 3.4e38f;
    float param = -10000.0f;
    for (size_t i = 0; i < segs.size(); ++i) {
        const SwarmBenchSegment& g = segs[i];
        const float px = p.x - g.ax, py = p.y - g.ay, pz = p.z - g.az;
        float t = (px * g.dx + py * g.dy + pz * g.dz) * g.invLengthSq;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float ex = px - g.dx * t, ey = py - g.dy * t, ez = pz - g.dz * t;
        const float d = ex * ex + ey * ey + ez * ez;
        // On a tie the earlier edge stays. At an inner corner both edges give the same number, but
        // where the ring closes edge 0 gives 0 and the last edge would give 50.
        if (d < best) {
            best = d;
            param = float(i) + t;
        }
    }
    return param;
}

void BM_PlainNearestSegment(benchmark::State& state) {
    SwarmBenchScene& s = SwarmBenchShared();
    std::vector<SwarmBenchSegment> segs;
    for (int i = 0; i < kSwarmBenchEdges; ++i) {
        const VuVec& a = s.points[i];
        const VuVec& b = s.points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        // The inverse needs edges of non-zero length; neighbours on this ring are at least about
        // 3.7 apart.
        segs.push_back({a.x, a.y, a.z, dx, dy, dz, 1.0f / (dx * dx + dy * dy + dz * dz)});
    }
    const std::vector<VuVec> critters(s.critters.begin(), s.critters.end());
    for (auto _ : state) {
        float sum = 0.0f;
        for (const VuVec& p : critters)
            sum += SwarmBenchNearestSegment(segs, p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSwarmBenchPoints);
}
BENCHMARK(BM_PlainNearestSegment);

}  // namespace

BENCHMARK_MAIN();
