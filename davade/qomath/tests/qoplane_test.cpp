/*
 * Checks the plane, triangle, box and line helpers against small cases worked out by hand. A plane
 * is a QoVec4 holding the normal in x, y, z and the offset in w, so a point's signed distance is
 * normal . point + w, and the sign tells the side. The tests build on one another: first planes
 * and distances, then segment, ray and plane-plane crossings that rest on them. The later tests
 * cover point-in-triangle per axis pair, box outcodes and points on a line. Exact comparisons are
 * used where the inputs give exact floats.
 */
#include "davade/qomath/qoplane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "davade/qomath/qovec.h"

namespace {

// A tol of 0 demands equality, which the tests use for outputs that must stay untouched or be
// exactly zero.
void ExpectPlaneVec(const QoVec& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(QoPlane, FromTriangleAndFromPointNormal) {
    const QoVec a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
    QoVec4 p;
    // The normal follows (b - a) x (c - a) = (1,0,0) x (0,1,0) = (0,0,1), so the vertex order
    // picks the side it faces.
    QoPlaneFromTri(&p, &a, &b, &c);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 1.0f);
    EXPECT_EQ(p.w, 0.0f);
    const QoVec q = {0, 0, 5};
    EXPECT_EQ(QoPlaneDist(&p, &q), 5.0f);

    // Raised to z = 2 with a normal of length 2 that is kept as given.
    const QoVec point = {7, -3, 2};
    const QoVec n = {0, 0, 2};
    // w is -(n . point) = -(2 * 2) = -4; the point's x and y drop out because the normal has no
    // part along them.
    QoPlaneFromPointNormal(&p, &point, &n);
    EXPECT_EQ(p.z, 2.0f);
    EXPECT_EQ(p.w, -4.0f);

    const QoVec a2 = {0, 0, 3}, b2 = {0, 2, 3}, c2 = {2, 0, 3};
    // The edges (0,2,0) and (2,0,0) have the cross product (0,0,-4), yet z is -1: this constructor
    // scales the normal to unit length. At z = 5 the distance is -5 + 3 = -2.
    QoPlaneFromTri(&p, &a2, &b2, &c2);
    EXPECT_EQ(p.z, -1.0f);
    EXPECT_EQ(p.w, 3.0f);
    EXPECT_EQ(QoPlaneDist(&p, &q), -2.0f);
}

TEST(QoPlane, SegmentDistance) {
    const QoVec4 p = {0, 0, 1, 0};
    const struct {
        float za, zb, dist;
    } cases[] = {{2, 5, 2},  {5, 2, 2}, {-2, -5, -2}, {-5, -2, -2},
                 {-2, 5, 0}, {0, 5, 0}, {0, -5, 0}};
    // The result is the signed distance of the nearer end, and 0 once the ends straddle the plane
    // or one of them touches it.
    for (const auto& c : cases) {
        const QoVec a = {1, 1, c.za}, b = {-1, 3, c.zb};
        EXPECT_EQ(QoPlaneSegmentDist(&p, &a, &b), c.dist) << c.za << " " << c.zb;
    }
}

TEST(QoPlane, SegmentIntersection) {
    const QoVec4 p = {0, 1, 0, -2};  // y = 2
    QoVec out = {9, 9, 9};
    // Distances -1 and 1: the midpoint.
    const QoVec a = {0, 1, 0}, b = {4, 3, 2};
    EXPECT_EQ(QoPlaneSegmentIntersect(&p, &a, &b, &out), 1);
    ExpectPlaneVec(out, 2, 2, 1);
    // Distances 0 and 1 count as the same side: no crossing, out untouched.
    const QoVec on = {5, 2, 5};
    // The previous call wrote to out, so it is refilled before checking that a miss leaves it
    // alone.
    out = {9, 9, 9};
    EXPECT_EQ(QoPlaneSegmentIntersect(&p, &on, &b, &out), 0);
    ExpectPlaneVec(out, 9, 9, 9, 0);
    // Distances 0 and -1 differ in sign: the crossing is the end on the plane.
    EXPECT_EQ(QoPlaneSegmentIntersect(&p, &on, &a, &out), 1);
    ExpectPlaneVec(out, 5, 2, 5);
}

TEST(QoPlane, RayIntersectionNormalisesTheDirection) {
    const QoVec4 p = {0, 0, 1, -10};  // z = 10
    const QoVec origin = {1, 2, 0};
    QoVec dir = {0, 3, 4};
    QoVec out;
    // dir is an in-out argument. Its length 5 is divided out first, so t is a true distance: 10 /
    // 0.8 = 12.5, and y = 2 + 12.5 * 0.6 = 9.5.
    const float t = QoRayPlaneIntersect(&p, &origin, &dir, &out);
    ExpectPlaneVec(dir, 0, 0.6f, 0.8f);
    EXPECT_NEAR(t, 12.5f, 1e-5f);
    ExpectPlaneVec(out, 1, 9.5f, 10, 1e-5f);
    // Behind the origin: a negative t.
    const QoVec back = {0, 0, 20};
    QoVec down = {0, 0, 2};
    EXPECT_NEAR(QoRayPlaneIntersect(&p, &back, &down, &out), -10.0f, 1e-6f);
}

TEST(QoPlane, PlanePlaneLineLiesOnBothPlanes) {
    const struct {
        QoVec4 a, b;
    } cases[] = {
        {{1, 0, 0, -3}, {0, 1, 0, 2}},                          // x = 3, y = -2: along z
        {{0, 1, 0, -1}, {1, 0, 0, -4}},                         // the same pair swapped
        {{0, 0, 1, -5}, {1, 0, 0, 1}},                          // along y
        {{0, 1, 0, 2}, {0, 0, 1, -7}},                          // along x
        {{0.6f, 0.8f, 0, -2}, {0, 0.6f, 0.8f, 1}},              // oblique
        {{0.00005f, 0.6f, 0.8f, -1}, {0, 0.8f, -0.6f, 3}},      // tiny first coordinate
        {{0.48f, 0.64f, 0.6f, 4}, {-0.36f, -0.48f, 0.8f, -2}},  // general
    };
    for (const auto& c : cases) {
        QoVec point, dir;
        EXPECT_EQ(QoPlanePlaneIntersect(&c.a, &c.b, &point, &dir), 0);
        // The oblique pair's normals have a dot product of 0.48, so their cross product is shorter
        // than 1; a unit dir means it was normalised.
        EXPECT_NEAR(QoVecMag(&dir), 1.0f, 1e-6f);
        // Two separate points on both planes fix the whole line, so this checks point and dir
        // together.
        for (float s : {0.0f, 3.0f}) {
            QoVec q;
            QoVecAddScaled(&q, &point, &dir, s);
            EXPECT_NEAR(QoPlaneDist(&c.a, &q), 0.0f, 1e-4f);
            EXPECT_NEAR(QoPlaneDist(&c.b, &q), 0.0f, 1e-4f);
        }
    }
    // The coordinate along the largest direction component is zeroed.
    QoVec point, dir;
    // The normals' cross product is (0,0,1), so z is set to 0 and x = 3, y = -2 come from the two
    // plane equations.
    QoPlanePlaneIntersect(&cases[0].a, &cases[0].b, &point, &dir);
    ExpectPlaneVec(point, 3, -2, 0);
    ExpectPlaneVec(dir, 0, 0, 1);
}

TEST(QoPlane, ParallelPlanesGiveZeroDirection) {
    const QoVec4 a = {0, 0, 1, 0}, b = {0, 0, 1, -4};
    QoVec point, dir;
    // The return value is 0 here just as for crossing planes, so a caller has to look at dir
    // before using point.
    EXPECT_EQ(QoPlanePlaneIntersect(&a, &b, &point, &dir), 0);
    ExpectPlaneVec(dir, 0, 0, 0, 0);
    EXPECT_FALSE(std::isfinite(point.x) && std::isfinite(point.y));
}

using TriTest = int (*)(const QoVec*, const QoVec*, const QoVec*, const QoVec*);

// Lays 2-D coordinates (u, v) into the two axes a test reads, the third
// coordinate holding noise that must be ignored.
QoVec Lay(float u, float v, int iu, int iv) {
    // iu and iv must differ, or v would overwrite u.
    float c[3] = {123.0f, 123.0f, 123.0f};
    c[iu] = u;
    c[iv] = v;
    return {c[0], c[1], c[2]};
}

TEST(QoPointInTri, WindingVerticesEdgesAndDegenerateTriangles) {
    const struct {
        TriTest cw, ccw;
        // Indices into (x, y, z). The ZY pair is (2, 1), so u is z and v is y, which fixes what
        // clockwise means for that test.
        int iu, iv;
    } planes[] = {{QoPointInTriXY, QoPointInTriXYCCW, 0, 1},
                  {QoPointInTriXZ, QoPointInTriXZCCW, 0, 2},
                  {QoPointInTriZY, QoPointInTriZYCCW, 2, 1}};
    for (const auto& pl : planes) {
        // A -> B -> C turns clockwise in (u, v).
        const QoVec a = Lay(0, 0, pl.iu, pl.iv);
        const QoVec b = Lay(0, 3, pl.iu, pl.iv);
        const QoVec c = Lay(3, 0, pl.iu, pl.iv);
        const QoVec centroid = Lay(1, 1, pl.iu, pl.iv);
        // The side from B to C is u + v = 3: (1.5, 1.5) lies on it, while (2, 2) is beyond it.
        const QoVec edge = Lay(1.5f, 1.5f, pl.iu, pl.iv);
        const QoVec outside = Lay(2, 2, pl.iu, pl.iv);
        const QoVec below = Lay(1, -0.5f, pl.iu, pl.iv);
        EXPECT_EQ(pl.cw(&centroid, &a, &b, &c), 1);
        EXPECT_EQ(pl.ccw(&centroid, &a, &b, &c), 0);
        EXPECT_EQ(pl.cw(&centroid, &a, &c, &b), 0);
        EXPECT_EQ(pl.ccw(&centroid, &a, &c, &b), 1);
        // Corners and edges count as inside for both windings, so a point on an edge shared by two
        // triangles is accepted by both.
        for (const QoVec* v : {&a, &b, &c, &edge}) {
            EXPECT_EQ(pl.cw(v, &a, &b, &c), 1);
            EXPECT_EQ(pl.ccw(v, &a, &c, &b), 1);
        }
        EXPECT_EQ(pl.cw(&outside, &a, &b, &c), 0);
        EXPECT_EQ(pl.cw(&below, &a, &b, &c), 0);
        EXPECT_EQ(pl.ccw(&below, &a, &c, &b), 0);
        // Two coinciding corners: nothing is inside, not even the corner.
        EXPECT_EQ(pl.cw(&a, &a, &a, &c), 0);
        EXPECT_EQ(pl.ccw(&a, &a, &a, &c), 0);
        EXPECT_EQ(pl.cw(&b, &a, &b, &b), 0);
        EXPECT_EQ(pl.ccw(&c, &c, &b, &c), 0);
    }
}

TEST(QoVecBoxOutcode, FacesCountAsOutside) {
    // The maximum corner is passed before the minimum. Bits 1, 2, 4 mean x, y, z at or above it,
    // and 8, 16, 32 at or below the minimum; (5, -5, 0.5) gives 1 + 16 = 17.
    const QoVec mx = {1, 2, 3}, mn = {-1, -2, -3};
    const struct {
        QoVec p;
        int code;
    } cases[] = {
        {{0, 0, 0}, 0},
        {{1, 0, 0}, 1},
        {{-1, 0, 0}, 8},
        {{0, 2, 0}, 2},
        {{0, -5, 0}, 16},
        {{0, 0, 3}, 4},
        {{0, 0, -3}, 32},
        {{5, 5, 5}, 7},
        {{-5, -5, -5}, 56},
        {{5, -5, 0.5f}, 17},
        {{0.99f, 1.99f, 2.99f}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QoVecBoxOutcode(&c.p, &mx, &mn), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST(QoLinePoint, PointAtAGivenCoordinate) {
    const QoVec p0 = {1, 2, 3};
    const QoVec dir = {2, 4, -1};
    QoVec out;
    const float v = 5.0f;
    // The step is (5 - 1) / 2 = 2, so y = 2 + 2 * 4 = 10 and z = 3 - 2 = 1.
    QoLinePointAtX(&out, &p0, &dir, &v);
    ExpectPlaneVec(out, 5, 10, 1);
    // A null coordinate pointer stands for 0: the step is -0.5, giving z = 3.5.
    QoLinePointAtX(&out, &p0, &dir, nullptr);
    ExpectPlaneVec(out, 0, 0, 3.5f);
    QoLinePointAtY(&out, &p0, &dir, &v);
    ExpectPlaneVec(out, 2.5f, 5, 2.25f);
    QoLinePointAtZ(&out, &p0, &dir, &v);
    ExpectPlaneVec(out, -3, -6, 5);
    QoLinePointAtZ(&out, &p0, &dir, nullptr);
    ExpectPlaneVec(out, 7, 14, 0);
}

}  // namespace
