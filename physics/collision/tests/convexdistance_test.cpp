#include "physics/collision/convexdistance.h"

#include "physics/collision/boxgeom.h"
#include "physics/collision/capsulegeom.h"
#include "physics/collision/convexgeom.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/tests/collision_support.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Answers its support queries from a script (the last point repeats), so
// that a test can lead the simplex through chosen steps.
class ScriptedShape : public ConvexGeom {
public:
    explicit ScriptedShape(std::vector<PholmVec> script)
        : ConvexGeom(kPholmGeomConvexMesh), points(std::move(script)) {}
    Geom* Clone() const override { return nullptr; }
    void Support(const PholmVec&, PholmVec* p, int32_t* cache) const override {
        if (onSupport)
            onSupport();
        *p = points[calls < points.size() ? calls : points.size() - 1];
        *cache = int32_t(++calls);
    }
    void FillShapeRecord(const PholmVec&, int32_t*, PholmContactFeature*) override {}

    std::vector<PholmVec> points;
    mutable size_t calls = 0;
    std::function<void()> onSupport;
};

QoMtx Identity() { return Pose(0, 0, 0); }

float Distance(const ConvexGeom& a, const QoMtx& poseA, const ConvexGeom& b, const QoMtx& poseB,
               PholmSimplex* s, float limit = kPholmFloatMax) {
    s->Init();
    return PholmConvexDistance(Relative(poseA, poseB), &a, &b, s, limit);
}

TEST_F(Collision, SpheresThreeApartGiveNineAndTheirCentres) {
    SphereGeom a(1.0f), b(1.0f);
    PholmSimplex s;
    for (const QoMtx& at : {Pose(3, 0, 0), Pose(0, -3, 0), Pose(1.8f, 0, 2.4f)}) {
        EXPECT_FLOAT_EQ(Distance(a, Identity(), b, at, &s), 9.0f);
        PholmVec pa, pb;
        s.ClosestPoints(&pa, &pb);
        EXPECT_VEC3_NEAR(pa, 0, 0, 0, 1e-6f);
        EXPECT_VEC3_NEAR(pb, at.m[3][0], at.m[3][1], at.m[3][2], 1e-6f);
        EXPECT_EQ(s.count, 1);
    }
}

TEST_F(Collision, LimitZeroReturnsOnceASupportPointProvesSeparation) {
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    PholmSimplex s;
    const float quick = Distance(a, Identity(), b, Pose(5, 0, 0), &s, 0.0f);
    EXPECT_EQ(s.count, 1);  // one vertex, then v . w > 0 ended it
    EXPECT_GT(quick, 0.0f);
    const float full = Distance(a, Identity(), b, Pose(5, 0, 0), &s);
    EXPECT_NEAR(full, 3.02f * 3.02f, 1e-4f);  // cores 0.99 apart from each face
    EXPECT_LT(full, quick);
}

TEST_F(Collision, SimplexStepsFollowTheirRegions) {
    // Against a point at the origin the Minkowski points are the scripted
    // points themselves (the script is shape A, asked for -v).
    SphereGeom origin(0.5f);
    {
        // w . (w - a) <= 0: the new point replaces the segment.
        ScriptedShape a({V(3, 4, 0), V(3, 0, 0)});
        PholmSimplex s;
        EXPECT_FLOAT_EQ(Distance(a, Identity(), origin, Identity(), &s), 9.0f);
        EXPECT_EQ(s.count, 1);
        EXPECT_VEC3_NEAR(s.w[s.order[0]], 3, 0, 0, 0);
        int32_t ida[3], idb[3];
        s.GetFeatureIds(ida, idb);
        EXPECT_EQ(ida[0], 2);  // the support call that produced it
        EXPECT_EQ(ida[1], -1);
        EXPECT_EQ(ida[2], -1);
        EXPECT_EQ(idb[0], -1);  // a sphere leaves its cache alone
    }
    {
        // A segment, then a triangle whose face holds the nearest point.
        ScriptedShape a({V(-1, 2, -1), V(2, 2, -1), V(0, 2, 2)});
        PholmSimplex s;
        EXPECT_NEAR(Distance(a, Identity(), origin, Identity(), &s), 4.0f, 1e-5f);
        EXPECT_EQ(s.count, 3);
        EXPECT_VEC3_NEAR(s.v, 0, 2, 0, 1e-5f);
        PholmVec pa, pb;
        s.ClosestPoints(&pa, &pb);
        EXPECT_VEC3_NEAR(pa, 0, 2, 0, 1e-5f);
        EXPECT_VEC3_NEAR(pb, 0, 0, 0, 1e-6f);
        EXPECT_EQ(s.GetHints().first, 4);
    }
    {
        // Four points around the origin: the cores overlap.
        ScriptedShape a({V(0, 1, 0), V(-1, -1, -1), V(1, -1, -1), V(0, -1, 1)});
        PholmSimplex s;
        EXPECT_EQ(Distance(a, Identity(), origin, Identity(), &s), 0.0f);
        EXPECT_EQ(s.count, 4);
        PholmVec pa = V(7, 7, 7), pb = pa;
        s.ClosestPoints(&pa, &pb);  // nothing written
        EXPECT_EQ(pa.x, 7.0f);
    }
}

TEST_F(Collision, SimplexHasVertexWithinOneHundredth) {
    PholmSimplex s;
    s.Init();
    s.SetVertex(s.order[0], V(1, 0, 0), V(1, 0, 0), V(0, 0, 0), -1, -1);
    s.count = 1;
    EXPECT_TRUE(s.HasVertex(V(1.0099f, 0, 0)));
    EXPECT_FALSE(s.HasVertex(V(1.011f, 0, 0)));
    s.Keep(0, 0);
    EXPECT_FALSE(s.HasVertex(V(1, 0, 0)));
}

TEST_F(Collision, TriangleClosestPointRegions) {
    // Triangle in the plane y = 1 with a = (0, 1, 0) at the corner.
    const PholmVec a = V(0, 1, 0), b = V(2, 1, 0), c = V(0, 1, 2);
    const struct {
        PholmVec shift;  // the triangle moved so that the origin sits where wanted
        int code;
        PholmVec nearest;
    } cases[] = {
        {V(1, 0, 1), 0, V(1, 1, 1)},                  // beyond a
        {V(-3, 0, 1), 1, V(-1, 1, 1)},                // beyond b
        {V(1, 0, -3), 2, V(1, 1, -1)},                // beyond c
        {V(-1, 0, 1), 3, V(0, 1, 1)},                 // below edge a-b
        {V(-1.5f, 0, -1.5f), 4, V(-0.5f, 1, -0.5f)},  // beyond edge b-c
        {V(1, 0, -1), 5, V(1, 1, 0)},                 // beside edge a-c
        {V(-0.5f, 0, -0.5f), 6, V(0, 1, 0)},          // over the face
    };
    for (const auto& k : cases) {
        const QoSimdVec sh = PholmLoad(k.shift);
        PholmVec n, w = V(9, 9, 9, 9);
        const int code =
            PholmTriangleClosestPoint(PholmStore(PholmLoad(a) + sh), PholmStore(PholmLoad(b) + sh),
                                      PholmStore(PholmLoad(c) + sh), &n, &w);
        EXPECT_EQ(code, k.code);
        EXPECT_VEC3_NEAR(n, k.nearest.x, k.nearest.y, k.nearest.z, 1e-6f);
        if (code <= 2) {
            EXPECT_EQ(w.x, 9.0f);  // nothing written for a vertex
        }
    }
    PholmVec n, w;
    EXPECT_EQ(PholmTriangleClosestPoint(V(-1, -1, 1), V(1, -1, 1), V(0, 2, 1), &n, &w), 6);
    EXPECT_NEAR(w.x + w.y + w.z, 1.0f, 1e-6f);
    EXPECT_VEC3_NEAR(n, 0, 0, 1, 1e-6f);
    // The origin exactly on vertex c: the vertex c test comes first.
    EXPECT_EQ(PholmTriangleClosestPoint(V(1, 0, 1), V(0, 1, 1), V(0, 0, 1), &n, &w), 2);
}

TEST_F(Collision, DistanceMatchesTheGeometryAtRandomPoses) {
    // Point cores against box cores and segment cores, where the answer is
    // known in closed form.
    BoxGeom box(V(1.0f, 0.5f, 2.0f));
    CapsuleGeom capsule(0.3f, 1.5f);
    SphereGeom ball(0.25f);
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 60; ++i) {
        const QoMtx poseBox = Pose(rnd(-2, 2), rnd(-2, 2), rnd(-2, 2), int(rnd(0, 65536)),
                                   int(rnd(0, 65536)), int(rnd(0, 65536)));
        const QoMtx poseBall = Pose(rnd(-6, 6), rnd(-6, 6), rnd(-6, 6));
        const PholmVec c = P(poseBall.m[3][0], poseBall.m[3][1], poseBall.m[3][2]);

        // Box core against the ball's centre: clamp in the box's frame.
        const PholmVec local = PholmRotateIntoFrame(
            PholmStore(PholmLoad(c) - QoSimdVec(_mm_loadu_ps(poseBox.m[3]))), poseBox);
        const float l[3] = {local.x, local.y, local.z};
        float expect = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float h = box.halfSizes[k] - box.GetMargin();
            const float over = std::fabs(l[k]) - h;
            expect += over > 0.0f ? over * over : 0.0f;
        }
        PholmSimplex s;
        const float got = Distance(box, poseBox, ball, poseBall, &s);
        if (expect > 1e-3f) {
            EXPECT_NEAR(got, expect, 1e-3f * (1.0f + expect)) << i;
        }

        // Capsule segment against the ball's centre.
        const QoMtx poseCap = poseBox;
        PholmVec top =
            P(poseCap.m[3][0] + 1.5f * poseCap.m[1][0], poseCap.m[3][1] + 1.5f * poseCap.m[1][1],
              poseCap.m[3][2] + 1.5f * poseCap.m[1][2]);
        PholmVec bottom = P(2 * poseCap.m[3][0] - top.x, 2 * poseCap.m[3][1] - top.y,
                            2 * poseCap.m[3][2] - top.z);
        PholmVec q;
        PholmClosestPointOnSegment(c, top, bottom, &q);
        const float segExpect = PholmLengthSq3(PholmLoad(c) - PholmLoad(q));
        EXPECT_NEAR(Distance(capsule, poseCap, ball, poseBall, &s), segExpect,
                    1e-3f * (1.0f + segExpect))
            << i;
    }
}

TEST_F(Collision, ClosestPointsOfBoxFacesUseTheWeights) {
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    PholmSimplex s;
    EXPECT_NEAR(Distance(a, Identity(), b, Pose(4, 0.3f, -0.2f), &s), 2.02f * 2.02f, 1e-4f);
    PholmVec pa, pb;
    s.ClosestPoints(&pa, &pb);
    EXPECT_NEAR(pa.x, 0.99f, 1e-4f);
    EXPECT_NEAR(pb.x, 3.01f, 1e-4f);
    EXPECT_NEAR(pa.y, pb.y, 1e-4f);
    EXPECT_NEAR(pa.z, pb.z, 1e-4f);
}

TEST_F(Collision, PenetrationOfOverlappingBoxes) {
    BoxGeom a(V(1, 1, 1)), b(V(1, 1, 1));
    PholmSimplex s;
    // Full boxes overlap by 0.2 along x; their cores (0.01 inside each face)
    // by 0.18.
    for (const QoMtx& at : {Pose(1.8f, 0, 0), Pose(1.8f, 0.4f, -0.3f)}) {
        ASSERT_EQ(Distance(a, Identity(), b, at, &s), 0.0f);
        PholmVec pen, pa, pb;
        ASSERT_TRUE(PholmPenetrationDepth(Relative(Identity(), at), &a, &b, &s, &pen, &pa, &pb));
        EXPECT_VEC3_NEAR(pen, 0.18f, 0, 0, 1e-3f);
        EXPECT_NEAR(pa.x, 0.99f, 1e-3f);
        EXPECT_NEAR(pb.x, 0.81f, 1e-3f);
        EXPECT_NEAR(pa.x - pb.x, pen.x, 1e-4f);
    }
}

// Two box cores, B placed by `at` in A's frame: how far B must move along
// the unit axis to part from A (negative when they are apart along it).
float PenetrationBoxOverlap(const BoxGeom& a, const BoxGeom& b, const QoMtx& at,
                            const QoSimdVec& axis) {
    const float ma = a.GetMargin(), mb = b.GetMargin();
    float reach = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const QoSimdVec bAxis = QoSimdVec(_mm_loadu_ps(at.m[k]));
        reach += (a.halfSizes[k] - ma) *
                     std::fabs(PholmDot3(axis, PholmLoad(V(k == 0, k == 1, k == 2)))) +
                 (b.halfSizes[k] - mb) * std::fabs(PholmDot3(axis, bAxis));
    }
    const QoSimdVec centre = PholmLoad(V(at.m[3][0], at.m[3][1], at.m[3][2]));
    return reach - std::fabs(PholmDot3(axis, centre));
}

// The depth of two overlapping box cores by separating axes: the least
// overlap along the faces' normals and the edges' cross products.
float PenetrationBoxDepth(const BoxGeom& a, const BoxGeom& b, const QoMtx& at) {
    QoSimdVec axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        axes[n++] = PholmLoad(V(i == 0, i == 1, i == 2));
        axes[n++] = QoSimdVec(_mm_loadu_ps(at.m[i])) * QoSimdVec(_mm_set_ps(0, 1, 1, 1));
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QoSimdVec c = PholmCross(axes[2 * i], axes[2 * j + 1]);
            if (PholmLengthSq3(c) > 1e-6f)
                axes[n++] = PholmNormalize3(c);
        }
    float depth = kPholmFloatMax;
    for (int i = 0; i < n; ++i)
        depth = std::fmin(depth, PenetrationBoxOverlap(a, b, at, axes[i]));
    return depth;
}

// The penetration of B's core, grown by a skin, into A's core, as the
// contact query asks for it: true, with a vector as long as the depth that is
// a point of the boundary (moving B along it parts the shapes). Without and
// with the skin of the contact query (margin and skin radius).
void PenetrationExpectDepth(BoxGeom& a, BoxGeom& b, const QoMtx& at) {
    const float depth = PenetrationBoxDepth(a, b, at);
    ASSERT_GT(depth, 0.0f);
    for (const float radius : {0.0f, 0.11f}) {
        SCOPED_TRACE(testing::Message() << "skin " << radius);
        GhkSkin skin(&b, radius);
        PholmSimplex s;
        ASSERT_LE(Distance(a, Identity(), skin, at, &s), 1.1920929e-7f);
        PholmVec pen, pa, pb;
        ASSERT_TRUE(PholmPenetrationDepth(at, &a, &skin, &s, &pen, &pa, &pb));
        const QoSimdVec p = PholmLoad(pen);
        const float length = std::sqrt(PholmLengthSq3(p));
        const float tolerance = 1e-4f + 2e-3f * (depth + radius);
        EXPECT_NEAR(length, depth + radius, tolerance);
        if (length > 0.0f) {
            EXPECT_NEAR(PenetrationBoxOverlap(a, b, at, PholmNormalize3(p)) + radius, length,
                        tolerance);
            // From A towards B.
            EXPECT_GE(PholmDot3(p, PholmLoad(V(at.m[3][0], at.m[3][1], at.m[3][2]))), 0.0f);
        }
        EXPECT_VEC3_NEAR(PholmStore(PholmLoad(pa) - PholmLoad(pb)), pen.x, pen.y, pen.z, 1e-3f);
    }
}

TEST_F(Collision, PenetrationOfBoxesAlongEachAxisAndDiagonally) {
    // A 1 x 0.6 x 0.8 box and a 0.4 x 0.5 x 0.6 box whose full shapes
    // overlap by 0.03 to 0.3 (their cores by 0.02 less).
    BoxGeom a(V(0.5f, 0.3f, 0.4f)), b(V(0.2f, 0.25f, 0.3f));
    const float reach[3] = {0.7f, 0.55f, 0.7f};
    for (const float over : {0.03f, 0.1f, 0.2f, 0.3f}) {
        for (int axis = 0; axis < 3; ++axis) {
            for (const float side : {1.0f, -1.0f}) {
                float c[3] = {0.05f, -0.04f, 0.03f};
                c[axis] = side * (reach[axis] - over);
                SCOPED_TRACE(testing::Message()
                             << "axis " << axis << " side " << side << " by " << over);
                PenetrationExpectDepth(a, b, Pose(c[0], c[1], c[2]));
            }
        }
        // Across an edge and a corner: the shallower axis wins.
        SCOPED_TRACE(testing::Message() << "diagonally by " << over);
        PenetrationExpectDepth(a, b, Pose(0.7f - over, 0.55f - 1.5f * over, 0.0f));
        PenetrationExpectDepth(a, b, Pose(-0.7f + 1.2f * over, 0.55f - over, 0.7f - 1.4f * over));
        // Turned about y and z, an edge or corner of B into a face of A.
        PenetrationExpectDepth(a, b, Pose(0.1f, 0.65f - over, 0.0f, 0, 8192, 8192));
        PenetrationExpectDepth(a, b, Pose(0.0f, 0.0f, -0.8f + over, 5000, 8192, 0));
    }
}

TEST_F(Collision, PenetrationOfACoreIntoASkinnedSlab) {
    // The contact query of a 0.5 m cube sunk into a 1 m slab: the cube's
    // core against the slab's core grown by its margin and a 0.1 skin, from
    // the simplex the distance routine leaves; both ways round.
    BoxGeom cube(V(0.25f, 0.25f, 0.25f)), slab(V(0.5f, 0.5f, 0.5f));
    const float m = cube.GetMargin();
    for (const float sunk : {0.02f, 0.05f, 0.08f, 0.1f, 0.12f, 0.15f, 0.2f, 0.24f}) {
        for (const bool cubeFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << sunk << (cubeFirst ? " cube first" : " slab first"));
            QoMtx atCube = Pose(0.0f, 0.25f - sunk, 0.0f), atSlab = Pose(0.0f, -0.5f, 0.0f);
            cube.SetMatrix(&atCube);
            slab.SetMatrix(&atSlab);
            BoxGeom* first = cubeFirst ? &cube : &slab;
            BoxGeom* second = cubeFirst ? &slab : &cube;
            GhkSkin skin(second, second->GetMargin() + 0.1f);
            const QoMtx relative = Relative(*first->matrix, *second->matrix);
            PholmSimplex s;
            s.Init();
            PholmConvexDistance(relative, first, &skin, &s, kPholmFloatMax);
            PholmVec pen, pa, pb;
            ASSERT_TRUE(PholmPenetrationDepth(relative, first, &skin, &s, &pen, &pa, &pb));
            const float depth = sunk - m + 0.1f;
            const float up = cubeFirst ? -1.0f : 1.0f;  // from the first towards the second
            EXPECT_VEC3_NEAR(pen, 0.0f, up * depth, 0.0f, 2e-3f * depth);
        }
    }
}

TEST_F(Collision, PenetrationMatchesSeparatingAxesAtRandomPoses) {
    uint32_t seed = 4242;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / 16777216.0f;
    };
    int tested = 0;
    for (int i = 0; i < 400 && tested < 150; ++i) {
        BoxGeom a(V(rnd(0.1f, 1.0f), rnd(0.1f, 1.0f), rnd(0.1f, 1.0f)));
        BoxGeom b(V(rnd(0.1f, 1.0f), rnd(0.1f, 1.0f), rnd(0.1f, 1.0f)));
        const QoMtx at = Pose(rnd(-1.2f, 1.2f), rnd(-1.2f, 1.2f), rnd(-1.2f, 1.2f),
                              int(rnd(0, 65536)), int(rnd(0, 65536)), int(rnd(0, 65536)));
        if (PenetrationBoxDepth(a, b, at) < 0.005f)
            continue;
        ++tested;
        SCOPED_TRACE(i);
        PenetrationExpectDepth(a, b, at);
    }
    EXPECT_EQ(tested, 150);
}

TEST_F(Collision, PenetrationMatchesTheDepthOfAPointInABox) {
    // A ball's point core inside a box core: the depth is the distance to
    // the nearest face of the core. Random points start the expansion from
    // simplices of every size.
    BoxGeom box(V(1.0f, 0.6f, 1.5f));
    SphereGeom ball(0.2f);
    uint32_t seed = 99;
    auto rnd = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / 16777216.0f;
    };
    int found = 0;
    for (int i = 0; i < 60; ++i) {
        const QoMtx poseBox = Pose(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1), int(rnd(0, 65536)),
                                   int(rnd(0, 65536)), int(rnd(0, 65536)));
        const float l[3] = {rnd(-0.95f, 0.95f), rnd(-0.55f, 0.55f), rnd(-1.45f, 1.45f)};
        QoMtx inBox = Pose(l[0], l[1], l[2]);
        QoMtx poseBall;
        QoMtxMul(&poseBall, &inBox, &poseBox);
        float depth = kPholmFloatMax;
        for (int k = 0; k < 3; ++k)
            depth = std::fmin(depth, box.halfSizes[k] - box.GetMargin() - std::fabs(l[k]));
        PholmSimplex s;
        ASSERT_EQ(Distance(box, poseBox, ball, poseBall, &s), 0.0f);
        PholmVec pen, pa, pb;
        if (!PholmPenetrationDepth(Relative(poseBox, poseBall), &box, &ball, &s, &pen, &pa, &pb))
            continue;  // a start the expansion cannot use (the point on a face)
        ++found;
        EXPECT_NEAR(std::sqrt(PholmLengthSq3(PholmLoad(pen))), depth, 2e-3f) << i;
        EXPECT_VEC3_NEAR(pb, l[0], l[1], l[2], 1e-4f);  // the ball's core point, in A's frame
    }
    EXPECT_GE(found, 55);
}

TEST_F(Collision, PenetrationRefusesWhatItCannotStartFrom) {
    SphereGeom a(1.0f), b(1.0f);
    PholmSimplex s;
    EXPECT_EQ(Distance(a, Identity(), b, Identity(), &s), 0.0f);
    EXPECT_EQ(s.count, 1);  // two points: the simplex is one vertex
    PholmVec pen = V(5, 5, 5), pa = pen, pb = pen;
    EXPECT_FALSE(PholmPenetrationDepth(Identity(), &a, &b, &s, &pen, &pa, &pb));
    EXPECT_EQ(pen.x, 5.0f);
}

TEST_F(Collision, PenetrationRefusesANestedCall) {
    BoxGeom box(V(1, 1, 1));
    ScriptedShape probe({V(0.1f, 0.2f, 0.3f)});
    int nested = 0;
    bool armed = false, nestedResult = true;
    PholmSimplex inner;
    probe.onSupport = [&] {
        if (armed && nested++ == 0) {
            PholmVec pen, pa, pb;
            inner.Init();
            PholmConvexDistance(Identity(), &box, &box, &inner, kPholmFloatMax);
            nestedResult = PholmPenetrationDepth(Identity(), &box, &box, &inner, &pen, &pa, &pb);
        }
    };
    PholmSimplex s;
    EXPECT_EQ(Distance(box, Identity(), probe, Identity(), &s), 0.0f);
    armed = true;
    PholmVec pen, pa, pb;
    EXPECT_TRUE(PholmPenetrationDepth(Identity(), &box, &probe, &s, &pen, &pa, &pb));
    EXPECT_GE(nested, 1);
    EXPECT_FALSE(nestedResult);
    // Once the outer call has returned the work area is free again.
    EXPECT_TRUE(PholmPenetrationDepth(Identity(), &box, &probe, &s, &pen, &pa, &pb));
}

TEST_F(Collision, OriginInTetrahedron) {
    EXPECT_TRUE(PholmOriginInTetrahedron(V(1, 1, 1), V(-1, -1, 1), V(-1, 1, -1), V(1, -1, -1)));
    EXPECT_TRUE(PholmOriginInTetrahedron(V(1, -1, -1), V(-1, 1, -1), V(-1, -1, 1), V(1, 1, 1)));
    EXPECT_FALSE(PholmOriginInTetrahedron(V(3, 1, 1), V(1, -1, 1), V(1, 1, -1), V(3, -1, -1)));
    EXPECT_FALSE(PholmOriginInTetrahedron(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)));
}

TEST_F(Collision, DegenerateInputEnds) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const PholmVec scripts[][3] = {
        {V(nan, 0, 0), V(0, nan, 1), V(1, 1, nan)},
        {V(1e30f, 0, 0), V(-1e30f, 1e30f, 0), V(0, -1e30f, 1e30f)},
        {V(1e30f, 1e-30f, 0), V(1e30f, 2e-30f, 0), V(1e30f, 3e-30f, 1e-30f)},
    };
    for (const auto& script : scripts) {
        // A shape that wanders: its support point changes on every call.
        std::vector<PholmVec> pts;
        for (int i = 0; i < 300; ++i) {
            const PholmVec& p = script[i % 3];
            pts.push_back(V(p.x * float(1 + i % 7), p.y, p.z));
        }
        ScriptedShape a(pts);
        BoxGeom b(V(1, 1, 1));
        PholmSimplex s;
        Distance(a, Identity(), b, Identity(), &s);
        EXPECT_LE(a.calls, 128u);
        PholmVec pen, pa, pb;
        PholmPenetrationDepth(Identity(), &a, &b, &s, &pen, &pa, &pb);
        PholmVec n;
        float t;
        PholmConvexRayCast(&a, V(1e30f, 0, 0, 1), V(-2e30f, nan, 0), &n, &t, 0.0f);
        PholmConvexRayCast(&b, V(nan, 0, 0, 1), V(1, 0, 0), &n, &t, 0.0f);
        PholmConvexRayCast(&b, V(-1e30f, 0, 0, 1), V(1e30f, 0, 0), &n, &t, 0.5f);
    }
}

}  // namespace
