// Convex distance and penetration depth beside Bullet's in the same run, on
// the same poses: the distance of separated box-box, sphere-box and
// capsule-box pairs (support hints and Bullet's cached separating axis kept
// from query to query), and the penetration of two boxes overlapping by 0.2.
// Each of our queries includes forming the relative transform, as a pair
// agent does; Bullet's work in world space with both transforms. Before
// timing, both sides' answers are checked against each other.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>
#include <memory>

#include "bench/physics_bench_support.h"
#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/convexdistance.h"
#include "physics/collision/spheregeom.h"

namespace {

// One pair of shapes at fixed poses, on both sides.
struct Pair {
    std::unique_ptr<ConvexGeom> a, b;
    std::unique_ptr<btConvexShape> ba, bb;
    QoMtx poseA, poseB;
};

enum PairKind { kBoxBox, kSphereBox, kCapsuleBox, kBoxesOverlapping };

Pair MakePair(PairKind kind) {
    Pair p;
    p.poseA = MakePose(0, 0, 0, 0x0200, 0x0100, 0);
    p.a.reset(new BoxGeom(PholmVecSet(1, 1, 1, 0)));
    auto* box = new btBoxShape(btVector3(1, 1, 1));
    box->setMargin(0.01f);  // the library's default margin, so the cores agree
    p.ba.reset(box);
    switch (kind) {
        case kBoxBox: {
            p.poseB = MakePose(2.6f, 0.5f, 0.2f, 0, 0x1000, 0x0800);
            p.b.reset(new BoxGeom(PholmVecSet(0.8f, 0.6f, 0.7f, 0)));
            auto* b = new btBoxShape(btVector3(0.8f, 0.6f, 0.7f));
            b->setMargin(0.01f);
            p.bb.reset(b);
            break;
        }
        case kSphereBox:
            p.poseB = MakePose(2.0f, 0.3f, 0.2f, 0, 0, 0);
            p.b.reset(new SphereGeom(0.5f));
            p.bb.reset(new btSphereShape(0.5f));
            break;
        case kCapsuleBox:
            p.poseB = MakePose(2.2f, 0.4f, 0.1f, 0x0800, 0, 0x1800);
            p.b.reset(new CapsuleGeom(0.3f, 0.8f));
            p.bb.reset(new btCapsuleShape(0.3f, 1.6f));
            break;
        case kBoxesOverlapping: {
            p.poseA = MakePose(0, 0, 0, 0, 0, 0);
            p.poseB = MakePose(1.8f, 0.3f, 0.2f, 0, 0, 0);
            p.b.reset(new BoxGeom(PholmVecSet(1, 1, 1, 0)));
            auto* b = new btBoxShape(btVector3(1, 1, 1));
            b->setMargin(0.01f);
            p.bb.reset(b);
            break;
        }
    }
    p.a->SetMatrix(&p.poseA);
    p.b->SetMatrix(&p.poseB);
    return p;
}

// The relative transform of B in A's frame, as a pair agent forms it.
QoMtx RelativeOf(const Pair& p) {
    QoMtx inv, rel;
    QoMtxInvRotTrans(&inv, &p.poseA);
    QoMtxMul(&rel, &p.poseB, &inv);
    return rel;
}

// Distance between the full shapes (cores minus margins), ours.
float OurDistance(const Pair& p, int32_t* hintA, int32_t* hintB, PholmVec* onA, PholmVec* onB) {
    const QoMtx rel = RelativeOf(p);
    PholmSimplex s;
    s.Init();
    s.Reset(*hintA, *hintB);
    const float d2 = PholmConvexDistance(rel, p.a.get(), p.b.get(), &s, kPholmFloatMax);
    s.ClosestPoints(onA, onB);
    *hintA = s.hintA;
    *hintB = s.hintB;
    return std::sqrt(d2) - p.a->GetMargin() - p.b->GetMargin();
}

float BulletDistance(const Pair& p, btGjkPairDetector& gjk) {
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ToBullet(p.poseA);
    in.m_transformB = ToBullet(p.poseB);
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    return out.m_distance;
}

void BM_PholmDistance(benchmark::State& state) {
    const Pair p = MakePair(PairKind(state.range(0)));
    int32_t ha = -1, hb = -1;
    PholmVec onA, onB;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(p.ba.get(), p.bb.get(), &simplex, &epa);
    const float ours = OurDistance(p, &ha, &hb, &onA, &onB);
    const float theirs = BulletDistance(p, gjk);
    if (!(std::fabs(ours - theirs) < 2e-3f))
        state.SkipWithError("the two distances differ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(OurDistance(p, &ha, &hb, &onA, &onB));
        benchmark::DoNotOptimize(onA);
    }
    state.counters["distance"] = ours;
}

void BM_BulletDistance(benchmark::State& state) {
    const Pair p = MakePair(PairKind(state.range(0)));
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(p.ba.get(), p.bb.get(), &simplex, &epa);
    float d = 0;
    for (auto _ : state) {
        d = BulletDistance(p, gjk);
        benchmark::DoNotOptimize(d);
    }
    state.counters["distance"] = d;
}

// Ours: the distance routine finds the overlap, the penetration routine the
// depth. Bullet's: its penetration solver (its own simplex and expansion).
float OurDepth(const Pair& p) {
    const QoMtx rel = RelativeOf(p);
    PholmSimplex s;
    s.Init();
    PholmConvexDistance(rel, p.a.get(), p.b.get(), &s, kPholmFloatMax);
    PholmVec pen, pa, pb;
    if (!PholmPenetrationDepth(rel, p.a.get(), p.b.get(), &s, &pen, &pa, &pb))
        return -1.0f;
    return std::sqrt(pen.x * pen.x + pen.y * pen.y + pen.z * pen.z) + p.a->GetMargin() +
           p.b->GetMargin();
}

float BulletDepth(const Pair& p, btGjkEpaPenetrationDepthSolver& epa) {
    btVoronoiSimplexSolver simplex;
    btVector3 v(0, 0, 0), wa, wb;
    if (!epa.calcPenDepth(simplex, p.ba.get(), p.bb.get(), ToBullet(p.poseA), ToBullet(p.poseB), v,
                          wa, wb, nullptr))
        return -1.0f;
    return (wa - wb).length();
}

void BM_PholmPenetration(benchmark::State& state) {
    const Pair p = MakePair(kBoxesOverlapping);
    btGjkEpaPenetrationDepthSolver epa;
    const float ours = OurDepth(p);
    if (!(std::fabs(ours - 0.2f) < 1e-3f) || !(std::fabs(BulletDepth(p, epa) - 0.2f) < 1e-3f))
        state.SkipWithError("a depth is not 0.2");
    for (auto _ : state)
        benchmark::DoNotOptimize(OurDepth(p));
    state.counters["depth"] = ours;
}

// The penetration routine alone, from the distance routine's final simplex.
void BM_PholmPenetrationOnly(benchmark::State& state) {
    const Pair p = MakePair(kBoxesOverlapping);
    const QoMtx rel = RelativeOf(p);
    PholmSimplex start;
    start.Init();
    PholmConvexDistance(rel, p.a.get(), p.b.get(), &start, kPholmFloatMax);
    PholmVec pen, pa, pb;
    for (auto _ : state) {
        PholmSimplex s = start;
        benchmark::DoNotOptimize(
            PholmPenetrationDepth(rel, p.a.get(), p.b.get(), &s, &pen, &pa, &pb));
    }
}

void BM_BulletPenetration(benchmark::State& state) {
    const Pair p = MakePair(kBoxesOverlapping);
    btGjkEpaPenetrationDepthSolver epa;
    float d = 0;
    for (auto _ : state) {
        d = BulletDepth(p, epa);
        benchmark::DoNotOptimize(d);
    }
    state.counters["depth"] = d;
}

// 0 box-box, 1 sphere-box, 2 capsule-box.
BENCHMARK(BM_PholmDistance)->DenseRange(0, 2);
BENCHMARK(BM_BulletDistance)->DenseRange(0, 2);
BENCHMARK(BM_PholmPenetration);
BENCHMARK(BM_PholmPenetrationOnly);
BENCHMARK(BM_BulletPenetration);

}  // namespace

BENCHMARK_MAIN();
