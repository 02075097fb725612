// Occlusion and special lookups:
//  - 4,096 boxes tested with QoOccluderListTestBox against a list of 100
//    prepared occluders (sorted front to back, the walk stopping at the
//    first occluder not wholly in front of the box) beside a plain test of
//    each box against all 100 occluders in submission order, every one
//    checked for depth, overlap and its four edges;
//  - QoSpecialFind of each of 2,000 specials by name (in another letter
//    case) beside a std::unordered_map of case-folded names.
// At the end the ratios of the pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/time_reporter.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoocclusion.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"

namespace {

constexpr int32_t kOcclusionBenchOccluders = 100;
constexpr int32_t kOcclusionBenchBoxes = 4096;
constexpr int32_t kOcclusionBenchSpecials = 2000;

struct OcclusionBenchBox {
    QoVec min, max;
};

// The list holds raw pointers into items and order. Moving the struct keeps them valid, since a
// moved vector hands over its heap block; a copy's list would still point into the source, and
// resizing either vector can leave the list dangling.
struct OcclusionBenchWorld {
    std::vector<QoOccluder> items;
    std::vector<int32_t> order;
    QoOccluderList list = {};
    std::vector<OcclusionBenchBox> boxes;
};

// Screen (x/z, y/z), depth z.
OcclusionBenchWorld& OcclusionBenchScene() {
    static OcclusionBenchWorld w = [] {
        OcclusionBenchWorld s;
        // The fixed seed repeats the scene from run to run with a given standard library.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> unit(-1, 1), depth(4, 40), size(0.2f, 0.8f);
        s.items.resize(kOcclusionBenchOccluders);
        s.order.resize(kOcclusionBenchOccluders);
        for (QoOccluder& o : s.items) {
            // Scaling by z spreads the centres evenly on screen at any depth: z = 20 with a draw
            // of 0.5 gives x = 10, which projects to 0.5.
            const float z = depth(rng), x = unit(rng) * z, y = unit(rng) * z;
            // Also scaled by z, so the projected half-sizes run from 0.1 to 0.4 whatever the
            // depth.
            const float hx = size(rng) * z * 0.5f, hy = size(rng) * z * 0.5f;
            // The corners go round the rectangle in order, which the edge walk in the plain test
            // relies on.
            const QoVec4 c[4] = {{x - hx, y - hy, z, 1}, {x + hx, y - hy, z, 1},
                                 {x + hx, y + hy, z, 1}, {x - hx, y + hy, z, 1}};
            o = QoOccluder{};
            std::copy(c, c + 4, o.corners);
        }
        s.list.items = s.items.data();
        s.list.order = s.order.data();
        s.list.capacity = s.list.count = kOcclusionBenchOccluders;
        QoMtx view, viewProj;
        QoMtxSetIdentity(&view);
        QoMtxSetIdentity(&viewProj);
        // With these two elements the transformed w equals the input z, so dividing by w is the
        // perspective divide: (10, 5, 20, 1) gets w = 20 and lands at (0.5, 0.25).
        viewProj.m[2][3] = 1.0f;
        viewProj.m[3][3] = 0.0f;
        // Must come after the corners and list pointers are set. The plain test later reads the
        // screen fields and list.viewProj that this call provides, so both benchmarks depend on
        // it.
        QoOccluderListPrepare(&s.list, &view, &viewProj);
        std::uniform_real_distribution<float> far(10, 120), half(0.3f, 3.0f);
        s.boxes.resize(kOcclusionBenchBoxes);
        for (OcclusionBenchBox& b : s.boxes) {
            // The nearest possible face is at 10 - 3 = 7, so each box lies wholly in front of the
            // eye.
            const float z = far(rng), x = unit(rng) * z, y = unit(rng) * z, h = half(rng);
            b.min = {x - h, y - h, z - h};
            b.max = {x + h, y + h, z + h};
        }
        return s;
    }();
    return w;
}

// The plain test: every occluder, in submission order, without the sorted
// early stop.
bool OcclusionBenchPlainTest(const OcclusionBenchWorld& s, const OcclusionBenchBox& b) {
    // The starting bounds lie beyond any screen coordinate or depth in this scene, so the first
    // corner replaces them.
    float sx[8], sy[8], minX = 1e6f, maxX = -1e6f, minY = 1e6f, maxY = -1e6f, minW = 1e6f;
    // The three bits of c choose min or max per axis: c = 5 takes max x, min y and max z.
    for (int c = 0; c < 8; ++c) {
        const QoVec4 p4 = {(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y,
                           (c & 4) ? b.max.z : b.min.z, 1.0f};
        QoVec4 p;
        QoVec4MtxTransform(&p, &p4, &s.list.viewProj);
        // A corner at or behind the eye has no usable projection, so the box counts as visible
        // before any division by w.
        if (p.w <= 0.0f)
            return false;
        sx[c] = p.x / p.w;
        sy[c] = p.y / p.w;
        minX = std::min(minX, sx[c]);
        maxX = std::max(maxX, sx[c]);
        minY = std::min(minY, sy[c]);
        maxY = std::max(maxY, sy[c]);
        minW = std::min(minW, p.w);
    }
    bool hidden = false;
    for (int32_t k = 0; k < s.list.count; ++k) {
        // Every occluder of the scene lies in front of the eye, so each has
        // its screen fields.
        const QoOccluder& o = s.items[size_t(k)];
        // Cheap rejections first. The occluder's farthest depth must be at least 2 nearer than the
        // box's nearest corner, so a box at 30 accepts occluders up to 28; then the screen
        // rectangles must overlap.
        if (minW - 2.0f < o.maxW || o.maxX < minX || o.minX > maxX ||
            o.maxY < minY || o.minY > maxY)
            continue;
        const QoVec4* q = o.screenCorners;
        // The sign tells the winding. For (0,0), (1,0), (1,1) it is 1*0 - 1*1 = -1, a
        // counterclockwise quad with y up.
        const float turn =
            (q[2].x - q[0].x) * (q[1].y - q[0].y) - (q[2].y - q[0].y) * (q[1].x - q[0].x);
        bool inside = true;
        for (int e = 0; e < 4 && inside; ++e) {
            // A negative turn walks the corners forwards; otherwise the edges run 0-3, 3-2, 2-1,
            // 1-0. Either way the interior is on the left of each edge.
            const QoVec4& a = turn < 0 ? q[e] : q[(4 - e) & 3];
            const QoVec4& z = turn < 0 ? q[(e + 1) & 3] : q[(3 - e) & 3];
            const float ex = z.x - a.x, ey = z.y - a.y, len = std::sqrt(ex * ex + ey * ey);
            // The signed distance of each box corner from the edge must be at least 0.01. For the
            // edge (0,0) to (1,0), a corner at y = 0.3 passes and one at y = 0.005 fails.
            for (int c = 0; c < 8 && inside; ++c)
                inside = ((sx[c] - a.x) * -ey + (sy[c] - a.y) * ex) / len >= 0.01f;
        }
        // Accumulates instead of returning, so a box already found hidden is still checked against
        // the remaining occluders.
        hidden = hidden || inside;
    }
    return hidden;
}

void BM_OccluderListTestBox(benchmark::State& state) {
    const OcclusionBenchWorld& s = OcclusionBenchScene();
    int32_t hidden = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the boxes hidden in one pass and can be
        // compared between the two benchmarks.
        hidden = 0;
        for (const OcclusionBenchBox& b : s.boxes)
            hidden += QoOccluderListTestBox(&s.list, &b.min, &b.max, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OccluderListTestBox)->Unit(benchmark::kMicrosecond);

void BM_OccluderPlainTestBox(benchmark::State& state) {
    const OcclusionBenchWorld& s = OcclusionBenchScene();
    int32_t hidden = 0;
    for (auto _ : state) {
        hidden = 0;
        for (const OcclusionBenchBox& b : s.boxes)
            hidden += OcclusionBenchPlainTest(s, b) ? 1 : 0;
        benchmark::DoNotOptimize(hidden);
    }
    state.counters["hidden"] = hidden;
}
BENCHMARK(BM_OccluderPlainTestBox)->Unit(benchmark::kMicrosecond);

// The entries point at the characters of names, and scene points at entries. Those vectors must
// keep their elements in place once the scene is built.
struct SpecialBenchWorld {
    std::vector<std::string> names;
    std::vector<std::string> queries;  // the same names in upper case, shuffled
    std::vector<QoSceneSpecialEntry> entries;
    QoScene scene = {};
    std::unordered_map<std::string, int32_t> folded;
};

std::string SpecialBenchFold(const char* name) {
    std::string s(name);
    for (char& c : s)
        c = char(QoToUpper(c));
    return s;
}

SpecialBenchWorld& SpecialBenchScene() {
    static SpecialBenchWorld w = [] {
        SpecialBenchWorld s;
        static const char* const kKinds[] = {"door", "lever", "Platform", "lamp", "crate"};
        for (int32_t i = 0; i < kOcclusionBenchSpecials; ++i) {
            char name[64];
            // The kind cycles and the number makes each name unique: i = 7 gives
            // Level_Platform_0007.
            std::snprintf(name, sizeof name, "Level_%s_%04d", kKinds[i % 5], i);
            s.names.push_back(name);
        }
        // Starts after the last name is pushed, because growth of names would move its strings and
        // invalidate the c_str() pointers taken below.
        s.entries.resize(s.names.size());
        for (size_t i = 0; i < s.names.size(); ++i) {
            s.entries[i] = QoSceneSpecialEntry{nullptr, s.names[i].c_str()};
            s.folded.emplace(SpecialBenchFold(s.names[i].c_str()), int32_t(i));
        }
        s.scene.specials = s.entries.data();
        s.scene.specialCount = int32_t(s.entries.size());
        for (const std::string& n : s.names)
            s.queries.push_back(SpecialBenchFold(n.c_str()));
        std::mt19937 rng(9);
        // Shuffling keeps the queries from following the order of the entries, which would favour
        // the caches.
        std::shuffle(s.queries.begin(), s.queries.end(), rng);
        return s;
    }();
    return w;
}

void BM_SpecialFind(benchmark::State& state) {
    SpecialBenchWorld& s = SpecialBenchScene();
    int32_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& q : s.queries) {
            QoHSpecial handle;
            // The return value is summed as an integer, so found counts hits as long as a hit
            // returns 1.
            found += QoSpecialFind(&s.scene, &handle, q.c_str());
            benchmark::DoNotOptimize(handle);
        }
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_SpecialFind)->Unit(benchmark::kMicrosecond);

void BM_SpecialUnorderedMap(benchmark::State& state) {
    SpecialBenchWorld& s = SpecialBenchScene();
    int32_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& q : s.queries) {
            // Folding is timed on purpose with the lookup: the map compares exactly, so a caller
            // with a name in any case has to build the folded key first.
            const auto at = s.folded.find(SpecialBenchFold(q.c_str()));
            found += at != s.folded.end() ? 1 : 0;
            benchmark::DoNotOptimize(at);
        }
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_SpecialUnorderedMap)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out instead of BENCHMARK_MAIN because the ratios need a custom reporter that is still
// alive after the run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QoBenchTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Going by the label, the second benchmark named is divided by the first, so a value above 1
    // means the first is faster.
    reporter.PrintRatio("BM_OccluderListTestBox", "BM_OccluderPlainTestBox",
                        "plain test of all 100 occluders / QoOccluderListTestBox");
    reporter.PrintRatio("BM_SpecialUnorderedMap", "BM_SpecialFind",
                        "QoSpecialFind / unordered_map of folded names");
    benchmark::Shutdown();
    return 0;
}
