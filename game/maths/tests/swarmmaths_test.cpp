/*
 * Checks the maths for creatures that move in zones: damping factors, finding the nearest place on
 * a closed outline, point-in-polygon tests, splines along the outline, headings, view frustums and
 * debug lines. A place on an outline is one number, the edge index plus the fraction along that
 * edge, which the nearest search yields and the spline functions turn into positions and frames.
 * Frustum corners lead to planes facing outwards, which the clipping functions use to narrow a
 * range of offsets. The damping factors, the frustum table and the debug colour are globals that
 * the tests set before reading results.
 */
#include "game/maths/swarmmaths.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/tests/primlines.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoplane.h"
#include "davade/qomath/qovec.h"
#include "game/creatures/critterzone.h"
#include "game/maths/gamegeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

VuVec SwarmV(float x, float y, float z, float w = 1.0f) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// w is compared exactly, without the tolerance. Some functions write it and others leave it alone,
// so the tests preset a w such as 7 to tell the two apart.
void SwarmExpectV(const VuVec& v, float x, float y, float z, float w, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_EQ(v.w, w);
}

// A zone built from its outline on the ground: the points closed by
// repetition, each edge with its unit direction, length and a half-width.
struct SwarmZone {
    // Holds one point more than there are edges, because the first is repeated at the end. The
    // three edge lists have one entry per edge.
    std::vector<VuVec> points;
    std::vector<VuVec> dirs;
    std::vector<float> lengths;
    std::vector<float> halfWidths;
    // Its pointers lead into the vectors above, so these must not grow after construction, and a
    // copy of a SwarmZone would point into the one it was copied from.
    CritterZone zone{};

    SwarmZone(std::vector<VuVec> outline, float halfWidth) : points(std::move(outline)) {
        points.push_back(points.front());
        QoVec lo = points[0];
        QoVec hi = points[0];
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            QoVec d;
            QoVecSub(&d, &points[i + 1], &points[i]);
            const float length = QoVecMag(&d);
            VuVec dir;
            dir.SetDirection(d);
            // A repeated corner gives a length of 0. The direction is then left unscaled, which
            // avoids a division by zero.
            if (length > 0.0f)
                QoVecScale(&dir, &dir, 1.0f / length);
            dirs.push_back(dir);
            lengths.push_back(length);
            halfWidths.push_back(halfWidth);
            QoVecMin(&lo, &lo, &points[i]);
            QoVecMax(&hi, &hi, &points[i]);
        }
        // The outline is flat, so the box is given 1 above and below in y. ZoneContains does not
        // count the box's own faces as inside, and a flat box would hold nothing.
        zone.boxMin = {lo.x, lo.y - 1.0f, lo.z};
        zone.boxMax = {hi.x, hi.y + 1.0f, hi.z};
        zone.home = SwarmV(0, 0, 0);
        zone.pointCount = int32_t(points.size());
        zone.name = "test zone";
        // Taken only after the last push_back, since a growing vector moves its storage.
        zone.points = points.data();
        zone.edgeDirs = dirs.data();
        zone.edgeLengths = lengths.data();
        zone.edgeHalfWidths = halfWidths.data();
    }
};

// The square 0..10 in x and z, counter-clockwise seen from above: four edges
// of length 10 and half-width 1.
SwarmZone SwarmSquare() {
    return SwarmZone({SwarmV(0, 0, 0), SwarmV(10, 0, 0), SwarmV(10, 0, 10), SwarmV(0, 0, 10)},
                     1.0f);
}

// A regular polygon of n corners of radius 10 about the origin.
SwarmZone SwarmRound(int n) {
    std::vector<VuVec> outline;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        outline.push_back(SwarmV(10.0f * std::cos(a), 0, 10.0f * std::sin(a)));
    }
    return SwarmZone(outline, 1.0f);
}

class SwarmMaths : public ::testing::Test {
protected:
    void SetUp() override {
        QoVecResetForTests();
        SwarmMathsResetForTests();
        // This also empties SwarmFrustumTable, on which the view frustum test relies halfway
        // through.
        CritterZoneResetForTests();
    }
    void TearDown() override {
        SwarmMathsResetForTests();
        CritterZoneResetForTests();
    }
};

// ---- Damping --------------------------------------------------------------

// The factor of time constant T in the table.
float SwarmDampOf(float t) {
    // The factors sit one place later than their time constants, because SwarmDamp[0] is a fixed
    // 0.
    for (int i = 0; i < kSwarmDampCount; ++i)
        if (kSwarmDampTimes[i] == t)
            return SwarmDamp[1 + i];
    ADD_FAILURE() << "no time constant " << t;
    // Outside the range of a factor, so the caller's comparison fails as well.
    return -1.0f;
}

TEST_F(SwarmMaths, DampFactorsHalveTheDistanceEveryTimeConstant) {
    // The factor is 1 - 2^(-dt / T): a dt of 0.2 and a T of 0.1 give 1 - 1/4 = 0.75. Before that
    // dt is bounded: cut to 0.1 in slow motion, cut to maxDt if that is above 0, and raised to
    // minDt, which turns 0 into 0.001 in one row.
    const struct {
        float slowMotion, dt, maxDt, minDt;
        float t, factor;
    } cases[] = {
        {1.0f, 0.2f, 0.0f, 0.0f, 0.2f, 0.5f},
        {1.0f, 0.2f, 0.0f, 0.0f, 0.1f, 0.75f},
        {0.5f, 0.2f, 0.0f, 0.0f, 0.1f, 0.5f},  // slow motion: dt cut to 0.1
        {0.5f, 0.2f, 0.0f, 0.0f, 0.2f, 1.0f - std::sqrt(0.5f)},
        {0.5f, 0.05f, 0.0f, 0.0f, 0.05f, 0.5f},  // short steps stay
        {1.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f},    // no cut without slow motion
        {1.0f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f},  // unless maxDt is smaller
        {1.0f, 0.5f, 1.0f, 0.0f, 0.5f, 0.5f},
        {1.0f, 0.0f, 0.1f, 0.001f, 0.03f, 1.0f - std::pow(2.0f, -0.001f / 0.03f)},
        {1.0f, 4.0f, 0.0f, 0.0f, 4.0f, 0.5f},
        {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SwarmSetDampFactors(c.slowMotion, c.dt, c.maxDt, c.minDt);
        EXPECT_EQ(SwarmDamp[0], 0.0f);
        EXPECT_NEAR(SwarmDampOf(c.t), c.factor, 1e-5f)
            << c.slowMotion << " " << c.dt << " " << c.maxDt << " " << c.minDt << " T " << c.t;
    }

    // Two steps of 0.05 s damp as far as one of 0.1 s.
    SwarmSetDampFactors(1.0f, 0.05f, 0.0f, 0.0f);
    // What is left after a step multiplies: 2^(-0.05 / 0.3) twice equals 2^(-0.1 / 0.3) once. The
    // damping therefore does not depend on the frame rate.
    float twoSteps = 0.0f;
    DampToward(&twoSteps, 8.0f, SwarmDampOf(0.3f));
    DampToward(&twoSteps, 8.0f, SwarmDampOf(0.3f));
    SwarmSetDampFactors(1.0f, 0.1f, 0.0f, 0.0f);
    float oneStep = 0.0f;
    DampToward(&oneStep, 8.0f, SwarmDampOf(0.3f));
    EXPECT_NEAR(twoSteps, oneStep, 1e-5f);

    float v = 2.0f;
    // A quarter of the gap is closed: 2 + 0.25 x (10 - 2) = 4.
    DampToward(&v, 10.0f, 0.25f);
    EXPECT_EQ(v, 4.0f);
}

// ---- Zones ----------------------------------------------------------------

TEST_F(SwarmMaths, NearestParamPicksTheEdgeOrCornerNearest) {
    SwarmZone sq = SwarmSquare();
    // The whole part of the result is the edge and the rest the share of its length: (10, 3) lies
    // 3 along edge 1, giving 1.3. Edge 2 starts at (10, 10), so x 3 is 7 along it, giving 2.7. A
    // wedge outside a corner gives that corner's whole number, and -10000 means that nothing
    // qualified.
    const struct {
        float x, z, param;
        const char* why;
    } cases[] = {
        {5.0f, 1.0f, 0.5f, "one half-width from edge 0"},
        {5.0f, 5.0f, 0.5f, "five from every edge: the earlier edge"},
        {10.0f, 3.0f, 1.3f, "on edge 1's line: it wins over edge 0's end"},
        {3.0f, 9.5f, 2.7f, "edge 2, running back along -x"},
        {12.0f, -2.0f, 1.0f, "in corner 1's wedge"},
        {11.0f, -1.0f, 1.0f, "in corner 1's wedge, near it"},
        {-2.0f, -2.0f, 0.0f, "in corner 0's wedge, after the last edge"},
        {500.0f, 5.0f, -10000.0f, "beyond every edge, no wedge near enough"},
        {5.0f, 200.0f, -10000.0f, "a hundred half-widths or more from the edges"},
    };
    for (const auto& c : cases) {
        const VuVec p = SwarmV(c.x, 0.0f, c.z);
        EXPECT_NEAR(ZoneNearestParam(&sq.zone, &p), c.param, 1e-5f) << c.why;
    }
}

TEST_F(SwarmMaths, NearestParamSkipsDegenerateEdgesAndRefusesBadZones) {
    const VuVec p = SwarmV(5.0f, 0.0f, 1.0f);
    {
        SwarmZone sq = SwarmSquare();
        // Without a half-width the edge cannot qualify, although the point is only 1 away from it.
        sq.halfWidths[0] = 0.0f;  // edge 0 would be nearest
        const float param = ZoneNearestParam(&sq.zone, &p);
        // Edges 1 and 3 are both 5 away. z 1 is a tenth along edge 1, hence 1.1.
        EXPECT_NEAR(param, 1.1f, 1e-5f) << "edges 1 and 3 tie at five: the earlier";
    }
    {
        // Corner 1 repeated: edge 1 has no length.
        SwarmZone z({SwarmV(0, 0, 0), SwarmV(10, 0, 0), SwarmV(10, 0, 0), SwarmV(10, 0, 10),
                     SwarmV(0, 0, 10)},
                    1.0f);
        EXPECT_EQ(z.lengths[1], 0.0f);
        EXPECT_NEAR(ZoneNearestParam(&z.zone, &p), 0.5f, 1e-5f);
        const VuVec onEdge2 = SwarmV(10.0f, 0.0f, 4.0f);
        // The empty edge keeps its number, so the edge that follows it is still edge 2 and z 4
        // gives 2.4.
        EXPECT_NEAR(ZoneNearestParam(&z.zone, &onEdge2), 2.4f, 1e-5f);
        const VuVec wedge = SwarmV(12.0f, 0.0f, -2.0f);
        EXPECT_EQ(ZoneNearestParam(&z.zone, &wedge), -10000.0f)
            << "the corners beside a zero-length edge do not qualify";
    }
    {
        // Exactly the largest number of edges allowed, closed by one more point. The outline with
        // one edge more is refused by each function below.
        SwarmZone hundred = SwarmRound(kCritterZoneMaxEdges);
        const VuVec nearRim = SwarmV(9.5f, 0.0f, 0.3f);
        const float param = ZoneNearestParam(&hundred.zone, &nearRim);
        // The outline starts at (10, 0, 0) and rises in z, so a z of 0.3 is level with edge 0.
        EXPECT_GE(param, 0.0f);
        EXPECT_LT(param, 1.0f);
        EXPECT_EQ(ZonePolygonContainsXZ(hundred.points.data(), hundred.zone.pointCount, &nearRim),
                  1);
        EXPECT_TRUE(CritterZoneCheck(&hundred.zone));

        SwarmZone tooMany = SwarmRound(kCritterZoneMaxEdges + 1);
        EXPECT_EQ(ZoneNearestParam(&tooMany.zone, &nearRim), -10000.0f);
        EXPECT_EQ(ZonePolygonContainsXZ(tooMany.points.data(), tooMany.zone.pointCount, &nearRim),
                  0);
        EXPECT_EQ(ZoneContains(&tooMany.zone, &nearRim), 0);
    }
    SwarmZone sq = SwarmSquare();
    // A single point has no edge at all.
    sq.zone.pointCount = 1;
    EXPECT_EQ(ZoneNearestParam(&sq.zone, &p), -10000.0f);
    EXPECT_EQ(ZoneNearestParam(nullptr, &p), -10000.0f);
}

TEST_F(SwarmMaths, PolygonContainsCountsHalfOpenRanges) {
    // A house: the square under a roof peak at (5, 15).
    SwarmZone house(
        {SwarmV(0, 0, 0), SwarmV(10, 0, 0), SwarmV(10, 0, 10), SwarmV(5, 0, 15), SwarmV(0, 0, 10)},
        1.0f);
    // A diamond whose left and right corners are turning points in x.
    SwarmZone diamond({SwarmV(0, 0, 5), SwarmV(5, 0, 0), SwarmV(10, 0, 5), SwarmV(5, 0, 10)}, 1.0f);
    // The test looks along z at the edges whose x range holds the point's x. A range includes only
    // one of its ends, so a corner between two edges counts once if x goes on past it, and twice
    // or not at all if x turns back there. At x 2.5 the roof is at z 12.5, so 12 is inside and 13
    // is not.
    const struct {
        const SwarmZone* zone;
        float x, z;
        int inside;
        const char* why;
    } cases[] = {
        {&house, 5.0f, 5.0f, 1, "inside"},
        {&house, 5.0f, 12.0f, 1, "under the peak: the peak's x counted once"},
        {&house, 5.0f, 16.0f, 0, "above the peak"},
        {&house, 15.0f, 5.0f, 0, "right of it"},
        {&house, -1.0f, 5.0f, 0, "left of it"},
        {&house, 2.5f, 12.0f, 1, "under the roof's slope"},
        {&house, 2.5f, 13.0f, 0, "over the roof's slope"},
        {&diamond, 5.0f, 5.0f, 1, "inside"},
        {&diamond, 5.0f, 1.0f, 1, "above the lowest corner: its x counted once"},
        {&diamond, 10.0f, 0.0f, 0, "level with the right corner, below it"},
        {&diamond, 0.0f, 0.0f, 0, "level with the left corner, below it"},
        {&diamond, 10.0f, 5.0f, 0, "on the right corner: counted twice"},
    };
    for (const auto& c : cases) {
        const VuVec p = SwarmV(c.x, 0.0f, c.z);
        EXPECT_EQ(ZonePolygonContainsXZ(c.zone->points.data(), c.zone->zone.pointCount, &p),
                  c.inside)
            << c.why;
    }
    const VuVec p = SwarmV(5.0f, 0.0f, 5.0f);
    EXPECT_EQ(ZonePolygonContainsXZ(nullptr, 5, &p), 0);
    EXPECT_EQ(ZonePolygonContainsXZ(house.points.data(), 0, &p), 0);
}

TEST_F(SwarmMaths, ZoneContainsNeedsTheBoxAndThePolygon) {
    // An L: the box holds the missing corner, the polygon does not.
    SwarmZone l({SwarmV(0, 0, 0), SwarmV(10, 0, 0), SwarmV(10, 0, 5), SwarmV(5, 0, 5),
                 SwarmV(5, 0, 10), SwarmV(0, 0, 10)},
                1.0f);
    // The box runs from -1 to 1 in y, and a point on its faces is already outside, hence the 0 for
    // y 1 and for x 0. (7, 7) lies in the box but in the notch of the L.
    const struct {
        float x, y, z;
        int inside;
    } cases[] = {
        {2.0f, 0.0f, 2.0f, 1},  {7.0f, 0.0f, 7.0f, 0}, {2.0f, 1.0f, 2.0f, 0},  // on the box's top
        {2.0f, -2.0f, 2.0f, 0}, {0.0f, 0.0f, 2.0f, 0},                         // on the box's side
    };
    for (const auto& c : cases) {
        const VuVec p = SwarmV(c.x, c.y, c.z);
        EXPECT_EQ(ZoneContains(&l.zone, &p), c.inside) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(SwarmMaths, ZoneCheckRefusesWhatTheMathsCannotUse) {
    SwarmZone sq = SwarmSquare();
    EXPECT_TRUE(CritterZoneCheck(&sq.zone));
    // The copy shares the square's arrays, so each check fails only for the one field changed
    // here.
    CritterZone bad = sq.zone;
    bad.pointCount = 1;
    EXPECT_FALSE(CritterZoneCheck(&bad));
    bad = sq.zone;
    // A closed outline has one point more than it has edges, so this is one edge over the limit.
    bad.pointCount = kCritterZoneMaxEdges + 2;
    EXPECT_FALSE(CritterZoneCheck(&bad));
    bad = sq.zone;
    bad.edgeHalfWidths = nullptr;
    EXPECT_FALSE(CritterZoneCheck(&bad));
    EXPECT_FALSE(CritterZoneCheck(nullptr));
}

// ---- Splines --------------------------------------------------------------

TEST_F(SwarmMaths, SegmentsAreStraightOrCatmullRom) {
    // The inputs carry a w of 5 and the output starts with 7, so the results show where w comes
    // from: the straight form keeps the 7, the curve writes 1, and neither takes the 5.
    const VuVec p[4] = {SwarmV(0, 0, 0, 5), SwarmV(0, 1, 0, 5), SwarmV(1, 2, 0, 5),
                        SwarmV(3, 3, 0, 5)};
    VuVec out = SwarmV(9, 9, 9, 7);
    VecLerp4(&out, &p[1], &p[2], 0.25f);
    // A quarter of the way from (0, 1) to (1, 2); the w of out is left alone.
    SwarmExpectV(out, 0.25f, 1.25f, 0.0f, 7.0f);
    CatmullRomSegment(&out, &p[0], &p[1], &p[2], &p[3], 0.5f, 1);
    SwarmExpectV(out, 0.5f, 1.5f, 0.0f, 7.0f);
    CatmullRomSegment(&out, &p[0], &p[1], &p[2], &p[3], 0.0f, 0);
    // At 0 and 1 the curve passes exactly through the second and third points. The outer two only
    // shape it in between.
    SwarmExpectV(out, 0.0f, 1.0f, 0.0f, 1.0f);
    CatmullRomSegment(&out, &p[0], &p[1], &p[2], &p[3], 1.0f, 0);
    SwarmExpectV(out, 1.0f, 2.0f, 0.0f, 1.0f);
    // x: 0.5 (0.5 (1 - 0) + 0.25 (0 - 0 + 4 - 3) + 0.125 (0 - 0 - 3 + 3)) = 0.375;
    // y runs evenly, so the curve keeps it straight.
    CatmullRomSegment(&out, &p[0], &p[1], &p[2], &p[3], 0.5f, 0);
    SwarmExpectV(out, 0.375f, 1.5f, 0.0f, 1.0f);
}

TEST_F(SwarmMaths, SplineEvalAtRunsStraightAtTheEndsAndCurvesBetween) {
    SwarmZone sq = SwarmSquare();
    const VuVec* pts = sq.points.data();
    // x counts edges, and the 4 passed below is the number of edges, not of points. The first and
    // last edges are straight even when the curve is asked for, because it needs a neighbour on
    // both sides. At 1.5 the four x values 0, 10, 10, 0 give (90 + 90) / 16 = 11.25, a bulge
    // beyond the edge at 10.
    const struct {
        float x;
        int linear;
        float px, pz, w;
    } cases[] = {
        {0.0f, 0, 0.0f, 0.0f, 7.0f},   {0.5f, 0, 5.0f, 0.0f, 7.0f},
        {-0.5f, 0, -5.0f, 0.0f, 7.0f},  // extends back beyond the start
        {1.5f, 0, 11.25f, 5.0f, 1.0f},  // the curve through points 1 and 2
        {1.5f, 1, 10.0f, 5.0f, 7.0f},  {2.25f, 1, 7.5f, 10.0f, 7.0f},
        {3.5f, 0, 0.0f, 5.0f, 7.0f},   {4.0f, 0, 0.0f, 0.0f, 7.0f},
        {4.5f, 0, 0.0f, -5.0f, 7.0f},  // extends on beyond the end
    };
    for (const auto& c : cases) {
        VuVec out = SwarmV(9, 9, 9, 7);
        SplineEvalAt(&out, pts, c.x, 4, c.linear);
        SwarmExpectV(out, c.px, 0.0f, c.pz, c.w, 1e-4f);
    }
    VuVec out = SwarmV(9, 9, 9, 7);
    // With no edges the result is the first point passed, here corner 1, whatever the parameter
    // is.
    SplineEvalAt(&out, pts + 1, 3.0f, 0, 0);  // one point
    SwarmExpectV(out, 10.0f, 0.0f, 0.0f, 7.0f);
    // Missing points or a negative count give the origin, with w still unwritten.
    SplineEvalAt(&out, nullptr, 3.0f, 4, 0);
    SwarmExpectV(out, 0.0f, 0.0f, 0.0f, 7.0f);
    SplineEvalAt(&out, pts, 3.0f, -1, 0);
    SwarmExpectV(out, 0.0f, 0.0f, 0.0f, 7.0f);
}

TEST_F(SwarmMaths, ZoneSplinePositionsAndFrames) {
    SwarmZone sq = SwarmSquare();
    VuVec out = SwarmV(9, 9, 9, 7);
    // -10000 is the answer of ZoneNearestParam when nothing is near, and it is held at the start
    // of the outline. 50 is held at the end, which is the same point because the outline is
    // closed.
    EXPECT_EQ(ZoneSplinePos(&sq.zone, -10000.0f, &out, 0), 1);
    SwarmExpectV(out, 0.0f, 0.0f, 0.0f, 7.0f);
    EXPECT_EQ(ZoneSplinePos(&sq.zone, 50.0f, &out, 0), 1);
    SwarmExpectV(out, 0.0f, 0.0f, 0.0f, 7.0f, 1e-3f);
    EXPECT_EQ(ZoneSplinePos(nullptr, 1.0f, &out, 0), 0);

    // Halfway along edge 1 the outline runs along +z.
    for (int linear = 0; linear < 2; ++linear) {
        // Each element starts as 7, so an element the frame does not write can be recognised, such
        // as the last of row 2.
        QoMtx m;
        for (auto& row : m.m)
            for (float& e : row)
                e = 7.0f;
        EXPECT_EQ(ZoneSplineFrame(&sq.zone, 1.5f, &m, linear), 1);
        const float tol = 1e-4f;
        // Row 0 is the direction of travel, row 1 points straight up, row 2 is horizontal and
        // square to the travel, and row 3 is the position.
        EXPECT_NEAR(m.m[0][0], 0.0f, tol);
        EXPECT_NEAR(m.m[0][2], 1.0f, tol);
        EXPECT_EQ(m.m[0][3], 1.0f);
        EXPECT_EQ(m.m[1][0], 0.0f);
        EXPECT_EQ(m.m[1][1], 1.0f);
        EXPECT_EQ(m.m[1][3], 1.0f);
        EXPECT_NEAR(m.m[2][0], -1.0f, tol);
        EXPECT_NEAR(m.m[2][2], 0.0f, tol);
        EXPECT_EQ(m.m[2][3], 7.0f);
        // The same place as x 1.5 in the SplineEvalAt test: on the edge when straight, 1.25 beyond
        // it on the curve.
        EXPECT_NEAR(m.m[3][0], linear ? 10.0f : 11.25f, tol);
        EXPECT_NEAR(m.m[3][2], 5.0f, tol);
        EXPECT_EQ(m.m[3][3], linear ? 7.0f : 1.0f) << "w 1 only from the curve";
    }
    // Below 0 the frame is taken at 0: along +x.
    QoMtx m{};
    EXPECT_EQ(ZoneSplineFrame(&sq.zone, -3.0f, &m, 1), 1);
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[3][0], 0.0f, 1e-5f);

    const VuVec nearEdge0 = SwarmV(5.0f, 0.0f, 1.0f);
    // The nearest parameter is 0.5, so the position is the middle of edge 0 and not the point
    // itself.
    EXPECT_EQ(ZoneNearestSplinePos(&sq.zone, &nearEdge0, &out, 1), 1);
    SwarmExpectV(out, 5.0f, 0.0f, 0.0f, 7.0f);
    // 1 away from edge 1 and 3 from edge 2, so the parameter is 1.7, which is z 7 with the frame
    // facing +z.
    const VuVec nearEdge1 = SwarmV(9.0f, 0.0f, 7.0f);
    EXPECT_EQ(ZoneNearestSplineFrame(&sq.zone, &nearEdge1, &m, 1), 1);
    EXPECT_NEAR(m.m[3][0], 10.0f, 1e-5f);
    EXPECT_NEAR(m.m[3][2], 7.0f, 1e-5f);
    EXPECT_NEAR(m.m[0][2], 1.0f, 1e-5f);
    const VuVec farAway = SwarmV(500.0f, 0.0f, 5.0f);
    // No edge qualifies, yet the call gives 1 and the start of the outline, so the result does not
    // tell a caller that the point was too far away.
    EXPECT_EQ(ZoneNearestSplinePos(&sq.zone, &farAway, &out, 0), 1);
    SwarmExpectV(out, 0.0f, 0.0f, 0.0f, 7.0f);
}

// ---- Point paths, scalars and headings ------------------------------------

TEST_F(SwarmMaths, PathPointsAndBounds) {
    QoVec pts[3] = {{1, 5, -2}, {-3, 0, 4}, {2, 1, 0}};
    const PointPath path = {3, 12, pts};
    // i has to be below both n and the path's own count: point 2 is refused when n is 2, and point
    // 3 when n is 5 but the path has three points. A point found has w 0, while the origin given
    // for a bad index has w 1.
    const struct {
        int i, n;
        float x, y, z, w;
    } cases[] = {
        {1, 3, -3, 0, 4, 0}, {0, 3, 1, 5, -2, 0}, {3, 3, 0, 0, 0, 1},
        {-1, 3, 0, 0, 0, 1}, {2, 2, 0, 0, 0, 1},  {3, 5, 0, 0, 0, 1},  // beyond the path
    };
    for (const auto& c : cases) {
        VuVec out = SwarmV(9, 9, 9, 9);
        PathPointW(&path, c.i, &out, c.n);
        SwarmExpectV(out, c.x, c.y, c.z, c.w);
    }
    VuVec lo = SwarmV(9, 9, 9, 9), hi = SwarmV(9, 9, 9, 9);
    // Each component is taken on its own, so a corner of the box need not be a path point: -3
    // comes from the second point and -2 from the first.
    PathBounds(&path, &lo, &hi);
    SwarmExpectV(lo, -3, 0, -2, 1);
    SwarmExpectV(hi, 2, 5, 4, 1);
    const PointPath empty = {0, 12, pts};
    // The bounds still hold the last result, so the zeros show that an empty path writes both.
    PathBounds(&empty, &lo, &hi);
    SwarmExpectV(lo, 0, 0, 0, 1);
    SwarmExpectV(hi, 0, 0, 0, 1);
}

TEST_F(SwarmMaths, FloorAndCotangent) {
    // Whole negative numbers stay as they are, and others go down rather than toward zero. 3e9 is
    // beyond a 32-bit integer, so a cast to one and back would not return it.
    const float floors[][2] = {
        {1.5f, 1.0f}, {-1.5f, -2.0f}, {-2.0f, -2.0f}, {0.0f, 0.0f}, {3e9f, 3e9f}};
    for (const auto& f : floors)
        EXPECT_EQ(FloorF(f[0]), f[1]) << f[0];
    // The cotangent has no value at 0, so a large finite one is given. A quarter turn, 0x4000,
    // gives exactly 0.
    EXPECT_EQ(CotAngle16(0), 10000.0f);
    EXPECT_EQ(CotAngle16(0x4000), 0.0f);
    EXPECT_NEAR(CotAngle16(0x2000), 1.0f, 1e-3f);
    EXPECT_NEAR(CotAngle16(0x6000), -1.0f, 1e-3f);
}

TEST_F(SwarmMaths, HeadingTableMapsBackToLowerMultiplesOf256) {
    std::vector<VuVec> table(kHeadingTableSize, SwarmV(9, 9, 9, 9));
    BuildHeadingTable(table.data());
    // Entry k stands for heading 0x8000 + 256k, wrapped to sixteen bits, and holds its sine in x
    // and cosine in z. Entry 128 comes to 0x10000, which is heading 0 and points along +z.
    SwarmExpectV(table[0], 0.0f, 0.0f, -1.0f, 0.0f, 1e-4f);   // 0x8000
    SwarmExpectV(table[64], -1.0f, 0.0f, 0.0f, 0.0f, 1e-4f);  // 0xC000
    SwarmExpectV(table[128], 0.0f, 0.0f, 1.0f, 0.0f, 1e-4f);  // 0
    for (int k = 0; k < kHeadingTableSize; ++k)
        EXPECT_NEAR(QoVecMag(&table[k]), 1.0f, 1e-4f) << k;
    // The lookup is given the heading less 0x8000, and only bits 8 to 15 of that matter. The odd
    // 17 is dropped, 0x7FFF becomes -1 and reaches the last entry, and 0x18000 wraps round to the
    // first.
    const struct {
        int heading, entry;
    } cases[] = {{0x8000, 0}, {0x8000 + 5 * 256 + 17, 5}, {0x7FFF, 255}, {0, 128}, {0x18000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HeadingTableEntry(table.data(), c.heading - 0x8000), &table[c.entry])
            << c.heading;
}

TEST_F(SwarmMaths, PointsAtHeightAndPerpendiculars) {
    const VuVec a = SwarmV(0, 0, 0), b = SwarmV(2, 4, 6);
    VuVec out = SwarmV(9, 9, 9, 9);
    // Height 1 is a quarter of the rise from 0 to 4, so x and z are a quarter of 2 and 6.
    PointOnSegmentAtHeight(&a, &b, 1.0f, &out);
    SwarmExpectV(out, 0.5f, 1.0f, 1.5f, 0.0f);
    // The ratio is 2 and is not held at 1, so the line is carried on past b.
    PointOnSegmentAtHeight(&a, &b, 8.0f, &out);  // beyond b
    SwarmExpectV(out, 4.0f, 8.0f, 12.0f, 0.0f);
    // A level segment, or a nearly level one whose ratio overflows, has no
    // one point at a height: a, at its height or away from it.
    const struct {
        // In the last row 3 + 1e-6 is still a different float from 3, so a test for equal heights
        // would miss it. Only the ratio, about 1e38 / 1e-6, goes past the largest float.
        float by, y;
    } level[] = {{3.0f, 3.0f}, {3.0f, 5.0f}, {3.0f, -1.0f}, {3.0f + 1e-6f, 1e38f}};
    for (const auto& c : level) {
        const VuVec p = SwarmV(1, 3, 2, 7), q = SwarmV(5, c.by, -4, 7);
        PointOnSegmentAtHeight(&p, &q, c.y, &out);
        SwarmExpectV(out, 1.0f, 3.0f, 2.0f, 0.0f);
    }

    // The height is ignored: (0, 2) in x and z is turned a quarter and brought to length 1.
    const VuVec v = SwarmV(0, 3, 2, 0);
    HorizontalPerpendicular(&v, &out);
    SwarmExpectV(out, -1.0f, 0.0f, 0.0f, 1.0f);
}

// ---- View frustums --------------------------------------------------------

QoCamera SwarmCamera(float fov, float aspect, float far) {
    QoCamera c{};
    QoMtxSetIdentity(&c.mtx);
    c.fov = fov;
    c.aspect = aspect;
    // The near corners are expected at depth 1 in the tests below, so this distance shows in none
    // of them.
    c.nearclip = 0.5f;
    c.farclip = far;
    return c;
}

TEST_F(SwarmMaths, FrustumCornersInTheCameraSpace) {
    // Half the field of view is 8000.62 sixteen-bit units, truncated to 8000.
    const QoCamera c = SwarmCamera(1.5341f, 0.5f, 2000.0f);
    SwarmFrustum f;
    BuildFrustumCorners(&c, &f, 0.0f);
    // The expected tangent uses the truncated 8000 and not the exact angle, to match the
    // sixteen-bit units.
    const float hy = std::tan(8000.0f * 6.2831853f / 65536.0f);
    const float ring[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // The half-height at depth 1 is hy, and an aspect of 0.5 makes the half-width twice that.
        // The near corners have w 1 and the far ones w 0.
        SwarmExpectV(f.corners[i], ring[i][0] * 2.0f * hy, ring[i][1] * hy, 1.0f, 1.0f, 1e-3f);
        SwarmExpectV(f.corners[4 + i], ring[i][0] * 1000.0f * hy, ring[i][1] * 500.0f * hy, 500.0f,
                     0.0f, 0.5f);
    }
    // The far corners lie at depth 500 when farclip is 2000 but at 100 when it is 100, so the
    // depth is the smaller of farclip and 500.
    const QoCamera near = SwarmCamera(1.5341f, 0.5f, 100.0f);
    BuildFrustumCorners(&near, &f, 0.0f);
    EXPECT_EQ(f.corners[6].z, 100.0f);

    // The extra angle and the half field of view are truncated each on its
    // own: 0.003 degrees is 0.55 units, and adds nothing to 8000.62 units.
    SwarmFrustum wider;
    BuildFrustumCorners(&c, &f, 0.0f);
    // Added before truncation, 8000.62 + 0.55 = 8001.17 would give 8001 and a taller view.
    // Truncated apart they give 8000 + 0.
    BuildFrustumCorners(&c, &wider, 0.003f);
    EXPECT_EQ(wider.corners[2].y, f.corners[2].y);
    BuildFrustumCorners(&c, &wider, 10.0f);
    EXPECT_GT(wider.corners[2].y, f.corners[2].y);
}

// The signed distances of a point from the five planes.
std::vector<float> SwarmDistances(const SwarmFrustum& f, float x, float y, float z) {
    // The plane normals face outwards, so a positive distance means beyond that plane, and a point
    // in view has five negative ones.
    const QoVec p = {x, y, z};
    std::vector<float> d;
    for (const QoVec4& plane : f.planes)
        d.push_back(QoPlaneDist(&plane, &p));
    return d;
}

TEST_F(SwarmMaths, FrustumPlanesFaceOutOfTheView) {
    QoCamera c = SwarmCamera(1.5707964f, 1.0f, 2000.0f);
    // Turned a quarter about y (looking along +x) and moved to (5, 0, 0).
    QoMtxSetRotY(&c.mtx, 0x4000);
    // Set after the rotation, so that the move is not lost when the rotation is written.
    c.mtx.m[3][0] = 5.0f;
    SwarmFrustum f;
    BuildFrustumPlanes(&c, &f);
    // The normals need unit length for QoPlaneDist to give real distances.
    for (const QoVec4& plane : f.planes)
        EXPECT_NEAR(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z, 1.0f, 1e-4f);
    EXPECT_NEAR(f.corners[0].x, 6.0f, 1e-4f) << "near corners at distance 1";
    EXPECT_EQ(f.corners[0].w, 1.0f);
    EXPECT_EQ(f.corners[4].w, 0.0f);

    // The planes come in the order left, right, near, below, above. The field of view is 90
    // degrees, so at x 15, a depth of 10, the view reaches 10 to each side, and an offset of 20 is
    // beyond exactly one plane. 5.5 is only half a unit ahead, in front of the near plane at depth
    // 1.
    const struct {
        float x, y, z;
        int outside;  // the plane the point is beyond, -1 inside all
    } cases[] = {
        {15, 0, 0, -1},  {5000, 0, 0, -1},  // no far plane
        {5.5f, 0, 0, 2}, {15, 0, 20, 0},    // beyond near; left of the view (+z when
        {15, 0, -20, 1}, {15, -20, 0, 3},   // looking along +x); right; below
        {15, 20, 0, 4},                     // above
    };
    for (const auto& c2 : cases) {
        const std::vector<float> d = SwarmDistances(f, c2.x, c2.y, c2.z);
        for (int i = 0; i < 5; ++i) {
            if (i == c2.outside)
                EXPECT_GT(d[i], 0.0f) << c2.x << " " << c2.y << " " << c2.z << " plane " << i;
            else
                EXPECT_LT(d[i], 0.0f) << c2.x << " " << c2.y << " " << c2.z << " plane " << i;
        }
    }
}

TEST_F(SwarmMaths, ViewFrustumsFillTheTableForViewsZeroToThree) {
    const QoCamera c = SwarmCamera(1.0f, 0.75f, 300.0f);
    SwarmFrustum expected;
    BuildFrustumPlanes(&c, &expected);
    // The first and last views that have a place in the table.
    for (int view : {0, 3}) {
        BuildViewFrustum(view, &c);
        EXPECT_EQ(std::memcmp(&SwarmFrustumTable[view], &expected, sizeof(expected)), 0) << view;
    }
    // The table is emptied first, so any entry the refused views wrote would differ from the
    // zeros.
    CritterZoneResetForTests();
    const SwarmFrustum empty{};
    for (int view : {4, -1, 1000})
        BuildViewFrustum(view, &c);
    for (const SwarmFrustum& f : SwarmFrustumTable)
        EXPECT_EQ(std::memcmp(&f, &empty, sizeof(empty)), 0);
}

TEST_F(SwarmMaths, ClipSpanAlongX) {
    // Looking along +z with half-angles of 45 degrees: at depth z the view
    // spans x from about -z to z.
    const QoCamera c = SwarmCamera(1.5707964f, 1.0f, 2000.0f);
    SwarmFrustum f;
    BuildFrustumPlanes(&c, &f);
    // tMin can only rise and tMax only fall. From x -20 at depth 10, offsets 10 to 30 bring x into
    // -10 to 10. When the two end up crossed, as 15 and 10 do, nothing is in view and the result
    // is 0, but the crossed values are still written.
    const struct {
        float x, yLow, z, yHigh, tMin, tMax;
        int kept;
        float lo, hi;
    } cases[] = {
        {0, -1, 10, 1, -100, 100, 1, -10, 10},  {-20, -1, 10, 1, -100, 100, 1, 10, 30},
        {0, -1, 10, 1, 2, 100, 1, 2, 10},       {0, -1, 10, 1, 15, 100, 0, 15, 10},
        {0, -1, -10, 1, -100, 100, 0, 10, -10},  // behind the camera
    };
    for (const auto& k : cases) {
        // The span is a vertical line packed into one vector: its foot is x, y, z, and w is the
        // height of its top.
        const VuVec s = SwarmV(k.x, k.yLow, k.z, k.yHigh);
        float tMin = k.tMin, tMax = k.tMax;
        EXPECT_EQ(FrustumClipSpanX(&f, &s, &tMin, &tMax), k.kept) << k.x << " " << k.z;
        EXPECT_NEAR(tMin, k.lo, 0.01f) << k.x << " " << k.z;
        EXPECT_NEAR(tMax, k.hi, 0.01f) << k.x << " " << k.z;
    }

    // Turned and tilted, every plane has an x component: every offset at
    // which some height of the span is inside the view stays in the range.
    QoCamera turned = c;
    QoMtx yaw, pitch;
    QoMtxSetRotY(&yaw, 0x1000);
    QoMtxSetRotX(&pitch, 0x1800);
    QoMtxMul(&turned.mtx, &pitch, &yaw);
    turned.mtx.m[3][1] = 10.0f;
    BuildFrustumPlanes(&turned, &f);
    const VuVec span = SwarmV(-50.0f, 0.0f, 30.0f, 20.0f);
    float tMin = 0.0f, tMax = 100.0f;
    EXPECT_EQ(FrustumClipSpanX(&f, &span, &tMin, &tMax), 1);
    // At least one bound has to move, or the sampling below would pass without any clipping having
    // been done.
    EXPECT_TRUE(tMin > 0.0f || tMax < 100.0f);
    int seen = 0;
    // Samples the span by offset and height. Each sample in view must have its offset within the
    // clipped range; the range may be wider than the view, so the converse is not checked.
    for (float t = 0.0f; t <= 100.0f; t += 0.25f) {
        for (float y = span.y; y <= span.w; y += 0.25f) {
            const std::vector<float> d = SwarmDistances(f, span.x + t, y, span.z);
            bool inside = true;
            for (float di : d)
                inside = inside && di <= 0.0f;
            if (!inside)
                continue;
            ++seen;
            EXPECT_GE(t, tMin - 1e-3f) << y;
            EXPECT_LE(t, tMax + 1e-3f) << y;
        }
    }
    // Guards against a sampling that never met the view, in which case the loop would have checked
    // nothing.
    EXPECT_GT(seen, 0);
}

TEST_F(SwarmMaths, ClipColumnFollowsBothEnds) {
    const QoCamera c = SwarmCamera(1.5707964f, 1.0f, 2000.0f);
    SwarmFrustum f;
    BuildFrustumPlanes(&c, &f);
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    // Ends at heights 5 and 8 walked forward from the camera: the lower end
    // comes into view at depth 5, the upper at depth 8 (and the near plane
    // holds both back to 1).
    const struct {
        float yLow, yHigh, tMin, tMax;
        int kept;
        float lo, hi;
    } cases[] = {
        {5, 8, 0, 100, 1, 5, 100},
        {-1, 1, 0, 100, 1, 1, 100},
        {5, 8, 0, 3, 0, 5, 3},
    };
    // With half-angles of 45 degrees an end at height h comes into view at depth h. The range
    // starts at 5, where the first end appears, and does not wait for the other at 8. In the last
    // row it would start at 5 but must end at 3, so the column is dropped.
    for (const auto& k : cases) {
        const VuVec s = SwarmV(0.0f, k.yLow, 0.0f, k.yHigh);
        float tMin = k.tMin, tMax = k.tMax;
        EXPECT_EQ(FrustumClipColumn(&f, &s, &forward, &tMin, &tMax), k.kept) << k.yLow;
        EXPECT_NEAR(tMin, k.lo, 0.01f) << k.yLow;
        EXPECT_NEAR(tMax, k.hi, 0.01f) << k.yLow;
    }
}

// ---- Debug drawing --------------------------------------------------------

class SwarmDraw : public SwarmMaths, public PrimLinesBed {
protected:
    // The line buffers are started after the base has reset its state, and TearDown goes the other
    // way round.
    void SetUp() override {
        SwarmMaths::SetUp();
        Start(1u << 17);
    }
    void TearDown() override {
        Stop();
        SwarmMaths::TearDown();
    }
};

// A wide line is lines beside each other across the view, a pixel apart at
// each end's depth; width 1 (and a line seen end-on) is the one line.
TEST_F(SwarmDraw, WideLinesSpreadAcrossTheViewByPixels) {
    QoCamera camera = {};
    QoMtxSetIdentity(&camera.mtx);        // at the origin looking down +z
    camera.fov = 2.0f * std::atan(1.0f);  // tan(fov / 2) = 1
    // The current camera and the screen height are globals, so both are kept here and put back at
    // the end of the test.
    QoCamera* const was = QoCameraCurrent;
    const int32_t height = QoScreenHeight;
    QoCameraCurrent = &camera;
    QoScreenHeight = 100;
    // At depth 10 a pixel is 2 x 10 x 1 / 100 = 0.2; at depth 20, 0.4.
    const QoVec a = {-1, 0, 10}, b = {1, 0, 20};
    DrawLine3(&a, &b, 0xFF00FF00u);
    // The buffer space of one line is measured and not assumed; the counts below are multiples of
    // it. It must be above 0, or those comparisons would say nothing.
    const uint32_t perLine = QoPrimBuffers[5].used;
    ASSERT_GT(perLine, 0u);
    // Vertex(0) and Vertex(1) are the two ends of the line drawn last.
    EXPECT_EQ(Vertex(0).y, 0.0f);
    struct Case {
        float width;
        uint32_t lines;
        float lastOffset;  // of the last line, in pixels
    };
    // The number of lines is the width rounded up, and at least 1. The last one lies (width - 1) /
    // 2 pixels from the middle: 0.375 for 1.75, and 1 for 3.
    const Case cases[] = {{1.0f, 1, 0.0f}, {0.5f, 1, 0.0f}, {1.75f, 2, 0.375f}, {3.0f, 3, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const uint32_t before = QoPrimBuffers[5].used;
        DrawLine3(&a, &b, 0xFF00FF00u, c.width);
        EXPECT_EQ(QoPrimBuffers[5].used - before, c.lines * perLine);
        // Across the line and the view: along -y here.
        EXPECT_NEAR(Vertex(0).y, -c.lastOffset * 0.2f, 1e-5f);
        // The same number of pixels is twice as far at depth 20 as at depth 10, so the lines fan
        // out in space to look parallel on screen.
        EXPECT_NEAR(Vertex(1).y, -c.lastOffset * 0.4f, 1e-5f);
        EXPECT_NEAR(Vertex(0).x, -1.0f, 1e-5f);
        EXPECT_NEAR(Vertex(1).z, 20.0f, 1e-5f);
    }
    // Seen end-on, or behind the camera: one line.
    const QoVec near = {0, 0, 5}, far = {0, 0, 50}, behind = {0, 0, -5};
    // Toward far the line runs along the view and has no sideways direction to spread in; toward
    // behind, one end has no depth in front of the camera from which to size a pixel.
    for (const QoVec* end : {&far, &behind}) {
        const uint32_t before = QoPrimBuffers[5].used;
        DrawLine3(&near, end, 0xFF00FF00u, 1.75f);
        EXPECT_EQ(QoPrimBuffers[5].used - before, perLine);
    }
    QoCameraCurrent = was;
    QoScreenHeight = height;
}

TEST_F(SwarmDraw, ArrowsAreFiveLinesThroughTheScaledMatrix) {
    const QoVec a = {1, 2, 3}, b = {4, 5, 6};
    // One plain line first, to learn how much buffer a line takes. It stays in the buffer, hence 6
    // and 11 lines below for five and ten from the arrows.
    DrawLine3(&a, &b, 0xFF00FF00u);
    const uint32_t perLine = QoPrimBuffers[5].used;
    ASSERT_GT(perLine, 0u);
    EXPECT_EQ(Vertex(1).y, 5.0f);

    QoMtx m;
    QoMtxSetRotY(&m, 0x4000);  // z along +x
    m.m[3][0] = 1.0f;
    m.m[3][1] = 2.0f;
    m.m[3][2] = 3.0f;
    DrawDebugArrow(&m, 2.0f, 0xFF0000FFu);
    EXPECT_EQ(QoPrimBuffers[5].used, 6 * perLine);
    // The last line is the mast, from the origin up y by size.
    EXPECT_NEAR(Vertex(0).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Vertex(0).y, 2.0f, 1e-5f);
    // The mast starts at the matrix's position, so its top is at 2 + 2 = 4.
    EXPECT_NEAR(Vertex(1).y, 4.0f, 1e-5f);
    EXPECT_NEAR(Vertex(1).z, 3.0f, 1e-5f);

    SwarmDebugColour = 0xFF123456u;
    // Takes its colour from SwarmDebugColour. The mast then ends at 2.25, so the size is 0.25.
    DrawDebugArrowSmall(&m);
    EXPECT_EQ(QoPrimBuffers[5].used, 11 * perLine);
    EXPECT_NEAR(Vertex(1).y, 2.25f, 1e-5f);
    // The expected colour goes through the same conversion as the drawn one, including the slot's
    // halving setting. The top byte is masked off on both sides, so alpha is not compared.
    EXPECT_EQ(Colour(0) & 0x00FFFFFFu,
              QoPrimConvertColour(0xFF123456u, QoPrimSlots[0].halveColours) & 0x00FFFFFFu);
}

}  // namespace
