/*
 * Checks the game's geometry helpers against results worked out by hand: overlaps, planes,
 * segments, polygons, rays, circles, camera fade and aiming. Most are plain functions of their
 * arguments, but the fade reads the global camera and the throw reads the global frame time, so
 * the fixture resets both areas before each test. Outputs are often filled with 9 or -1
 * beforehand, so a test can tell a value that was written from one left alone. Many cases sit
 * exactly on a boundary or use zero-length input, since that is where a small change in a
 * comparison or a division would show.
 */
#include "game/maths/gamegeom.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qoangle.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct GameGeom : ::testing::Test {
    void SetUp() override {
        GameFlowResetForTests();
        QoCameraResetForTests();
    }
};

// Headings are truncated to whole angle units (a right angle comes out one
// unit short), so results through a heading are good to about 1e-4 of a unit.
constexpr float kHeadingTol = 1e-3f;

// The tolerance has a default for direct arithmetic; results that pass through a heading need the
// wider one above.
void ExpectGeomVec(const QoVec& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST_F(GameGeom, SpheresAndEllipsoidsOverlap) {
    const QoVec o = {0, 0, 0}, touching = {2, 0, 0}, apart = {2.0001f, 0, 0};
    // Touching counts as overlapping: the centres are 2 apart and the radii add up to 2. At 2.0001
    // the overlap is gone.
    EXPECT_EQ(SpheresOverlap(&o, 1, &touching, 1), 1);
    EXPECT_EQ(SpheresOverlap(&o, 1, &apart, 1), 0);
    EXPECT_EQ(EllipsoidsOverlap(&o, 1, 1, &touching, 1, 1), 1);
    EXPECT_EQ(EllipsoidsOverlap(&o, 1, 1, &apart, 1, 1), 0);
    // Tall ellipsoids: a vertical gap of 5 counts as 5 * 2 / 6.
    const QoVec above = {0, 5, 0};
    EXPECT_EQ(SpheresOverlap(&o, 1, &above, 1), 0);
    EXPECT_EQ(EllipsoidsOverlap(&o, 1, 3, &above, 1, 3), 1);
    // With half heights of 1.5 the gap of 5 counts as 5 * 2 / 3, about 3.33, which is more than
    // the summed radii of 2.
    EXPECT_EQ(EllipsoidsOverlap(&o, 1, 1.5f, &above, 1, 1.5f), 0);
}

TEST_F(GameGeom, PlaneTestPushPushesHalfAUnitInFront) {
    const QoVec planePoint = {0, 0, 0}, up = {0, 1, 0};
    QoVec pushed = {9, 9, 9};
    float dist = 9;
    const QoVec on = {1, 0, 2};
    // A point exactly on the plane, at distance 0, already counts as needing a push.
    EXPECT_EQ(PlaneTestPush(&on, &planePoint, &up, &pushed, 0, &dist), 1);
    EXPECT_EQ(dist, 0);
    ExpectGeomVec(pushed, 1, 0.5f, 2);

    const QoVec front = {1, 0.2f, 2};
    pushed = {9, 9, 9};
    EXPECT_EQ(PlaneTestPush(&front, &planePoint, &up, &pushed, 0, &dist), 0);
    // The distance is written even when no push is needed, unlike the pushed point.
    EXPECT_FLOAT_EQ(dist, 0.2f);
    EXPECT_EQ(pushed.x, 9);  // untouched
    // The offset moves the tested point, not the pushed one.
    EXPECT_EQ(PlaneTestPush(&front, &planePoint, &up, &pushed, -0.5f, &dist), 1);
    EXPECT_FLOAT_EQ(dist, -0.3f);
    // The tested distance is 0.2 - 0.5 = -0.3. The point moves along the normal by 0.5 + 0.3 =
    // 0.8, from its own y of 0.2 to 1.0, so the offset adds to the push.
    ExpectGeomVec(pushed, 1, 1.0f, 2);
    // Both outputs are optional; the answer must not depend on them.
    EXPECT_EQ(PlaneTestPush(&front, &planePoint, &up, nullptr, -0.5f, nullptr), 1);

    EXPECT_EQ(PointInFrontOfPlane(&on, &planePoint, &up), 1);
    const QoVec below = {0, -0.1f, 0};
    EXPECT_EQ(PointInFrontOfPlane(&below, &planePoint, &up), 0);
}

TEST_F(GameGeom, TwoDimensionalSideAndTriangleTests) {
    // The line runs along +x from (0, 0) to (2, 0), so a point at y = -1 is on its right and one
    // at y = 1 on its left.
    EXPECT_EQ(PointRightOfLine2D(1, -1, 0, 0, 2, 0), 1);
    EXPECT_EQ(PointRightOfLine2D(1, 1, 0, 0, 2, 0), 0);
    EXPECT_EQ(PointRightOfLine2D(1, 0, 0, 0, 2, 0), 1);  // on the line
    // a (0,0), b (1,0), c (0,1): the winding the test accepts.
    EXPECT_EQ(PointInTriangle2D(2, 2, 0, 0, 1, 0, 0, 1), 2);
    EXPECT_EQ(PointInTriangle2D(2, -1, 0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(PointInTriangle2D(0.2f, 0.2f, 0, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(PointInTriangle2D(2, 2, 0, 0, 0, 1, 1, 0), 0);  // other winding
    EXPECT_EQ(PointInTriangle2D(2, 2, 0, 0, 1, 1, 2, 2), 0);  // degenerate
}

TEST_F(GameGeom, SegmentIntersect2D) {
    const Point2D a0 = {0, 0}, a1 = {2, 2}, b0 = {0, 2}, b1 = {2, 0};
    Point2D onA = {9, 9}, onB = {9, 9};
    EXPECT_EQ(SegmentIntersect2D(&a0, &a1, &b0, &b1, &onA, &onB), 1);
    EXPECT_FLOAT_EQ(onA.x, 1);
    EXPECT_FLOAT_EQ(onA.y, 1);
    EXPECT_FLOAT_EQ(onB.x, 1);

    // Meeting at an endpoint counts.
    const Point2D c0 = {2, 2}, c1 = {3, 0};
    EXPECT_EQ(SegmentIntersect2D(&a0, &a1, &c0, &c1, nullptr, nullptr), 1);

    // The lines meet beyond a's end: 0, but the meeting points are written.
    const Point2D d0 = {4, 0}, d1 = {4, 8};
    onA = {9, 9};
    EXPECT_EQ(SegmentIntersect2D(&a0, &a1, &d0, &d1, &onA, nullptr), 0);
    // The lines meet at (4, 4), twice as far along as a's end at (2, 2). A caller must therefore
    // check the return value before using the points.
    EXPECT_FLOAT_EQ(onA.x, 4);
    EXPECT_FLOAT_EQ(onA.y, 4);

    // Collinear, parallel and zero-length segments: 0 and nothing written.
    const Point2D e0 = {1, 1}, e1 = {3, 3}, dot = {1, 1};
    onA = {9, 9};
    // These two share the stretch from (1, 1) to (2, 2), but being on the same line they have no
    // single crossing point and count as not meeting.
    EXPECT_EQ(SegmentIntersect2D(&a0, &a1, &e0, &e1, &onA, &onB), 0);
    // The zero-length segment lies right on b and is still refused.
    EXPECT_EQ(SegmentIntersect2D(&dot, &dot, &b0, &b1, &onA, &onB), 0);
    EXPECT_EQ(SegmentIntersect2D(&dot, &dot, &dot, &dot, &onA, &onB), 0);
    EXPECT_EQ(onA.x, 9);
}

struct Polygon {
    // The square 0..10 on the ground plane, closed by repeating its first corner.
    QoVec corners[5] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    // Five corners, 12 bytes apart (three floats), starting at this object's own array. A copied
    // Polygon would still point at the corners of the original.
    PointPath path = {5, 12, corners};
};

TEST_F(GameGeom, PolygonContainsXZFindsTheNearestEdgeOnTheWantedSide) {
    Polygon square;
    QoVec start = {}, end = {};
    const QoVec inside = {3, 7, 1};
    // The end output comes before the start output in the argument list. The last argument is the
    // side wanted: 1 for inside, 0 for outside.
    EXPECT_EQ(PolygonContainsXZ(&inside, &square.path, &end, &start, 1), 1);
    // The nearest corner is (0, 0, 0). Of its two edges the one along z = 0 is 1 away and the one
    // along x = 0 is 3 away, so the first is chosen. The height of 7 plays no part.
    ExpectGeomVec(start, 0, 0, 0);
    ExpectGeomVec(end, 10, 0, 0);
    EXPECT_EQ(PolygonContainsXZ(&inside, &square.path, &end, &start, 0), 0);

    const QoVec outside = {15, 0, 5};
    EXPECT_EQ(PolygonContainsXZ(&outside, &square.path, nullptr, nullptr, 1), 0);
    EXPECT_EQ(PolygonContainsXZ(&outside, &square.path, &end, &start, 0), 1);
    ExpectGeomVec(start, 10, 0, 0);
    ExpectGeomVec(end, 10, 0, 10);

    // Nearest corner 0: its previous neighbour is the last real corner.
    const QoVec nearLeft = {1, 0, 3};
    EXPECT_EQ(PolygonContainsXZ(&nearLeft, &square.path, &end, &start, 1), 1);
    // The last entry of the array repeats corner 0, so stepping back from corner 0 must skip it.
    // Otherwise the edge would start and end at the same point.
    ExpectGeomVec(start, 0, 0, 10);
    ExpectGeomVec(end, 0, 0, 0);
}

TEST_F(GameGeom, PolygonContainsXZRefusesTooFewCorners) {
    Polygon square;
    // This point is outside the square, and with the full path the same request answers 1. An
    // answer of 0 below therefore comes from the corner count and not from the position.
    const QoVec p = {15, 0, 5};
    // A closed triangle already takes four entries with its repeated corner, so three or fewer
    // can't enclose an area.
    for (int16_t count : {0, 1, 2, 3}) {
        PointPath few = {count, 12, square.corners};
        EXPECT_EQ(PolygonContainsXZ(&p, &few, nullptr, nullptr, 0), 0) << count;
    }
    EXPECT_EQ(PolygonContainsXZ(nullptr, &square.path, nullptr, nullptr, 0), 0);
    EXPECT_EQ(PolygonContainsXZ(&p, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(GameGeom, PolygonPointsFollowTheStride) {
    struct Corner {
        QoVec p;
        int32_t tag;
    } corners[5] = {
        {{0, 0, 0}, 1}, {{10, 0, 0}, 2}, {{10, 0, 10}, 3}, {{0, 0, 10}, 4}, {{0, 0, 0}, 1}};
    // Each corner is followed by a tag, so the stride is larger than a QoVec. Stepping by 12 bytes
    // would read the tag as the x of the next corner.
    PointPath path = {5, sizeof(Corner), &corners[0].p};
    QoVec start = {}, end = {};
    const QoVec outside = {15, 0, 5};
    EXPECT_EQ(PolygonContainsXZ(&outside, &path, &end, &start, 0), 1);
    ExpectGeomVec(start, 10, 0, 0);
    ExpectGeomVec(end, 10, 0, 10);
}

TEST_F(GameGeom, PointsNearARay) {
    const QoVec origin = {0, 0, 0}, dir = {1, 0, 0};
    const QoVec near = {5, 1, 0}, behind = {-1, 0, 0}, far = {5, 3, 0};
    float d = 0;
    EXPECT_EQ(PointNearRay(&origin, &dir, &near, 2, &d), 1);
    EXPECT_FLOAT_EQ(d, 1);
    EXPECT_EQ(PointNearRay(&origin, &dir, &behind, 2, &d), 0);
    EXPECT_EQ(PointNearRay(&origin, &dir, &far, 2, nullptr), 0);
    // The point is 3 above the ray, too far in three dimensions, but directly over it on the
    // ground plane.
    EXPECT_EQ(PointNearRayXZ(&origin, &dir, &far, 2), 1);  // height ignored
    const QoVec side = {5, 0, 3};
    EXPECT_EQ(PointNearRayXZ(&origin, &dir, &side, 2), 0);
}

TEST_F(GameGeom, RaySphereNeedsTheCentreStrictlyAhead) {
    const QoVec start = {1, 0, 1}, dir = {0, 0, 1};
    const struct {
        const char* what;
        QoVec centre;
        float radiusSq;
        int hit;
        // The squared distance from the centre to the ray, not to its start. In the first row the
        // centre is (1, 0, 4) from the start, so 17 - 4 * 4 leaves 1. The rows expecting -1 are
        // misses.
        float distSq;
    } cases[] = {
        {"ahead, off the ray", {2, 0, 5}, 2.0f, 1, 1.0f},
        {"ahead, on the radius", {1, 2, 4}, 4.0f, 1, 4.0f},
        {"ahead, beyond the radius", {1, 3, 4}, 4.0f, 0, -1.0f},
        {"beside the start (projection 0)", {1.5f, 0, 1}, 4.0f, 0, -1.0f},
        {"at the start", {1, 0, 1}, 4.0f, 0, -1.0f},
        {"behind", {1, 0, 0}, 4.0f, 0, -1.0f},
    };
    for (const auto& c : cases) {
        // Set again for each case, so a value from an earlier hit can't pass for an untouched one.
        float d = -1.0f;
        EXPECT_EQ(RaySphere_Test(&start, &dir, &c.centre, c.radiusSq, &d), c.hit) << c.what;
        EXPECT_FLOAT_EQ(d, c.distSq) << c.what << ": written only on a hit";
        EXPECT_EQ(RaySphere_Test(&start, &dir, &c.centre, c.radiusSq, nullptr), c.hit) << c.what;
    }
}

TEST_F(GameGeom, FractionAndDistanceAlongALine) {
    const QoVec a = {0, 0, 0}, b = {10, 0, 0};
    const QoVec mid = {5, 4, 3}, before = {-1, 0, 0}, beyond = {12, 0, 0};
    // Height is ignored: the point is 4 up and 3 to the side, and it still lies halfway along the
    // line at a distance of 3.
    EXPECT_NEAR(FractionAlongXZ(&mid, &a, &b), 0.5f, kHeadingTol);
    // Points before or beyond the line are clamped to exactly 0 and 1.
    EXPECT_EQ(FractionAlongXZ(&before, &a, &b), 0);
    EXPECT_EQ(FractionAlongXZ(&beyond, &a, &b), 1);
    EXPECT_NEAR(DistanceFromLineXZ(&mid, &a, &b), 3, kHeadingTol);
    // A zero-length line gives an end value, never a division by zero.
    const float f = FractionAlongXZ(&mid, &a, &a);
    // Which of the two ends comes back is left open on purpose; a caller can rely on the range but
    // not on the value.
    EXPECT_TRUE(f == 0 || f == 1);
    EXPECT_FALSE(std::isnan(DistanceFromLineXZ(&mid, &a, &a)));
}

TEST_F(GameGeom, SegmentsCrossXZ) {
    const QoVec a0 = {0, 0, 0}, a1 = {10, 0, 0}, b0 = {4, 0, -2}, b1 = {4, 0, 6};
    float tA = 9, tB = 9;
    EXPECT_EQ(SegmentsCrossXZ(&a0, &a1, &b0, &b1, &tA, &tB), 1);
    // They cross at x = 4, which is 4 / 10 along a. On b that is 2 of the 8 units from z = -2 to z
    // = 6, so 0.25.
    EXPECT_NEAR(tA, 0.4f, kHeadingTol);
    EXPECT_NEAR(tB, 0.25f, kHeadingTol);

    const QoVec c0 = {12, 0, -2}, c1 = {12, 0, 6};
    EXPECT_EQ(SegmentsCrossXZ(&a0, &a1, &c0, &c1, nullptr, nullptr), 0);

    // An endpoint exactly on a's line counts as on its positive side.
    const QoVec up = {0, 0, 10}, onLine = {0, 0, 5}, right = {5, 0, 5}, left = {-5, 0, 5};
    // Both of b's endpoints count as being on the positive side here, so there is no crossing.
    // With the other end on the left the sides differ, and the crossing is at b's very start,
    // fraction 0. This way two segments joined on the line don't both report a crossing.
    EXPECT_EQ(SegmentsCrossXZ(&a0, &up, &onLine, &right, nullptr, nullptr), 0);
    EXPECT_EQ(SegmentsCrossXZ(&a0, &up, &onLine, &left, &tA, &tB), 1);
    EXPECT_NEAR(tB, 0, 1e-5f);

    // Zero-length segments do not divide by zero.
    tA = tB = 0;
    // The answers are not checked, since a segment without length has no clear one; what matters
    // is that the fractions stay ordinary numbers.
    SegmentsCrossXZ(&a0, &a0, &b0, &b1, &tA, &tB);
    SegmentsCrossXZ(&a0, &a0, &a0, &a0, &tA, &tB);
    EXPECT_FALSE(std::isnan(tA) || std::isnan(tB));
}

TEST_F(GameGeom, SegmentsClosestXZ) {
    const QoVec a0 = {0, 0, 0}, a1 = {10, 0, 0};
    float tA = 9, tB = 9;
    // Crossing: 0 with the crossing fractions.
    const QoVec b0 = {4, 0, -2}, b1 = {4, 0, 6};
    // An exact 0 can be compared here because a crossing returns it directly and does not measure
    // it.
    EXPECT_EQ(SegmentsClosestXZ(&a0, &a1, &b0, &b1, &tA, &tB), 0);
    EXPECT_NEAR(tA, 0.4f, kHeadingTol);
    EXPECT_NEAR(tB, 0.25f, kHeadingTol);

    // b beside a, nearest at its first endpoint.
    const QoVec c0 = {2, 5, 3}, c1 = {7, 5, 4};
    // The height difference of 5 is ignored. The gap at c0 is 3, and b moves away from a after
    // that, so the nearest point is b's start, at 2 / 10 along a.
    EXPECT_NEAR(SegmentsClosestXZ(&a0, &a1, &c0, &c1, &tA, &tB), 3, kHeadingTol);
    EXPECT_NEAR(tA, 0.2f, kHeadingTol);
    EXPECT_EQ(tB, 0);

    // b beyond a's end: measured from a's end.
    const QoVec d0 = {13, 0, 4}, d1 = {20, 0, 4};
    // From a's end at (10, 0) to (13, 4) on the ground plane the offsets are 3 and 4, so the
    // distance is 5.
    EXPECT_NEAR(SegmentsClosestXZ(&a0, &a1, &d0, &d1, &tA, &tB), 5, kHeadingTol);
    EXPECT_EQ(tA, 1);
    EXPECT_EQ(tB, 0);

    // Two points.
    const QoVec p = {3, 0, 4};
    EXPECT_NEAR(SegmentsClosestXZ(&a0, &a0, &p, &p, &tA, &tB), 5, 1e-5f);
    EXPECT_FALSE(std::isnan(tA) || std::isnan(tB));
}

TEST_F(GameGeom, CircleHitXZ) {
    const QoVec start = {0, 7, 0}, end = {10, 7, 0}, centre = {5, 0, 0};
    QoVec hit = {9, 9, 9};
    // The circle's near side is at x = 4, so the segment enters it at 4 / 10 of its length. Start
    // and centre differ in height by 7, which has no effect.
    EXPECT_NEAR(CircleHitXZ(&start, &end, &centre, 1, &hit), 0.4f, 1e-5f);
    EXPECT_NEAR(hit.x, 4, 1e-5f);
    EXPECT_NEAR(hit.z, 0, 1e-5f);
    EXPECT_EQ(hit.y, 9);  // untouched

    const QoVec inside = {5.5f, 0, 0};
    // A start inside the circle answers 0, the same as a miss, so a caller can't tell the two
    // apart by the return value.
    EXPECT_EQ(CircleHitXZ(&inside, &end, &centre, 1, nullptr), 0);
    const QoVec shortEnd = {3, 0, 0};
    EXPECT_EQ(CircleHitXZ(&start, &shortEnd, &centre, 1, nullptr), 0);
    const QoVec away = {-10, 0, 0};
    EXPECT_EQ(CircleHitXZ(&start, &away, &centre, 1, nullptr), 0);
    const QoVec passBy = {10, 0, 3};
    // The line to (10, 3) passes about 1.44 from the centre, just outside the radius of 1.
    EXPECT_EQ(CircleHitXZ(&start, &passBy, &centre, 1, nullptr), 0);
    EXPECT_EQ(CircleHitXZ(&start, &start, &centre, 1, nullptr), 0);  // zero length
}

TEST_F(GameGeom, CameraDistanceFadeFromTheCurrentCamera) {
    QoCameraMain.mtx.m[3][0] = 100;
    struct Case {
        float x, want;
    } cases[] = {{105, 1}, {115, 0.5f}, {120, 0}, {125, 0}, {100, 1}};
    for (const Case& c : cases) {
        const QoVec p = {c.x, 0, 0};
        // The fade is 1 up to a distance of 10 and 0 from 20 on. In between it falls evenly: at x
        // = 115 the distance is 15, so (20 - 15) / (20 - 10) = 0.5.
        EXPECT_NEAR(CameraDistanceFade(&p, 10, 20, 1), c.want, 1e-5f) << c.x;
    }
    const QoVec p = {105, 0, 0};
    // Within the near distance the result is the last argument itself, so 0 gives 0 and 0.5 gives
    // 0.5.
    EXPECT_EQ(CameraDistanceFade(&p, 10, 20, 0), 0);
    EXPECT_EQ(CameraDistanceFade(&p, 10, 20, 0.5f), 0.5f);
}

TEST_F(GameGeom, PredictInterceptRefinesThreeTimes) {
    const QoVec shooter = {0, 0, 0}, target = {10, 0, 0}, vel = {0, 0, 1};
    QoVec aim, point;
    PredictIntercept(&shooter, &target, &vel, 10, &aim, &point);
    // Times 1, then |(10, 0, 1)| / 10, then |(10, 0, 1.0049876)| / 10.
    const double t2 = std::sqrt(101.0) / 10;
    // Each round moves the target by the previous flight time and measures the distance again.
    // Stopping after three rounds gives about 1.00504, so one round more or fewer changes the
    // expected formula.
    const double t3 = std::sqrt(100 + t2 * t2) / 10;
    ExpectGeomVec(point, 10, 0, static_cast<float>(t3));
    ExpectGeomVec(aim, 10, 0, static_cast<float>(t3));

    // Speed 0: aim straight at the target.
    PredictIntercept(&shooter, &target, &vel, 0, &aim, nullptr);
    ExpectGeomVec(aim, 10, 0, 0);
}

TEST_F(GameGeom, CalcThrowVelocityLandsOnAStillTarget) {
    // Flight time includes the frame time, so it is set to 0 here to keep this case at 10 / 5 = 2
    // seconds.
    GameFrameTime = 0;
    const QoVec start = {0, 0, 0}, target = {10, 0, 0}, still = {0, 0, 0};
    QoVec vel;
    CalcThrowVelocity(&vel, &start, &target, &still, 5, -9.8f);
    // Two seconds of flight: up at 9.8 comes back down to 0.
    EXPECT_NEAR(vel.y, 9.8f, 1e-4f);
    EXPECT_NEAR(vel.x, 5, 1e-3f);
    EXPECT_NEAR(vel.z, 0, 1e-3f);

    GameFrameTime = 0.5f;
    const QoVec high = {10, 5, 0};
    CalcThrowVelocity(&vel, &start, &high, &still, 5, 0);
    EXPECT_NEAR(vel.y, 2, 1e-4f);  // 5 up over 2 + 0.5 seconds

    CalcThrowVelocity(&vel, &start, &high, &still, 0, -9.8f);
    // With no speed the flight time can't be found by dividing distance by speed, so the test asks
    // just for finite-looking numbers, not for particular ones.
    EXPECT_FALSE(std::isnan(vel.x) || std::isnan(vel.y) || std::isnan(vel.z));
}

}  // namespace
