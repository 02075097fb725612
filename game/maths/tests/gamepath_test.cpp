/*
 * Checks walking along point paths by distance: total length, a follower that moves forward and
 * back, starting at the nearest point, the closest approach of two paths, headings at points, and
 * evaluation at a fraction. A follower is set up by an init call and then advanced, each advance
 * starting from the state the last one left. Most expected values come from the L of length 20 in
 * LPath, so a distance divided by 20 gives the expected fraction on the open path.
 */
#include "game/maths/gamepath.h"

#include "davade/qomath/qoangle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each component is compared by absolute difference. A tol of 0 asks for exact equality, as the
// PathEvalAtFraction checks at path points do.
void ExpectVec(const QoVec& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// An L: 10 along x, then 10 along z (length 20 open, 20 + sqrt(200) closed).
struct LPath {
    QoVec points[3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    // 12 is the stride in bytes, one QoVec of three floats. The path points into this same object,
    // so a copied LPath would still refer to the points of the first one.
    PointPath path = {3, 12, points};
};

TEST(GamePath, PathLength) {
    LPath l;
    EXPECT_FLOAT_EQ(PathLength(&l.path, 0), 20);
    EXPECT_FLOAT_EQ(PathLength(&l.path, 1), 20 + std::sqrt(200.0f));
    PointPath two = {2, 12, l.points};
    EXPECT_FLOAT_EQ(PathLength(&two, 0), 10);
    // Closing a path of two points adds the way back: 10 out and 10 home.
    EXPECT_FLOAT_EQ(PathLength(&two, 1), 20);
    PointPath one = {1, 12, l.points};
    EXPECT_EQ(PathLength(&one, 1), 0);
    EXPECT_EQ(PathLength(nullptr, 0), 0);
}

TEST(GamePath, FollowerWalksForwardAndBackAlongAnOpenPath) {
    LPath l;
    PathFollower f;
    PathFollowerInit(&f, &l.path, 0, 0);
    EXPECT_EQ(f.path, &l.path);
    ExpectVec(f.position, 0, 0, 0);
    EXPECT_EQ(f.segmentLength, 10);

    PathFollowerAdvance(&f, 5);
    ExpectVec(f.position, 5, 0, 0);
    // The fraction is of the whole path, 5 / 20, not of the segment, which would give 0.5.
    EXPECT_FLOAT_EQ(f.fraction, 0.25f);
    PathFollowerAdvance(&f, 10);
    // 5 + 10 = 15: segment 0 uses up 10 and the other 5 go along z. 15 / 20 gives the 0.75.
    EXPECT_EQ(f.segment, 1);
    ExpectVec(f.position, 10, 0, 5);
    EXPECT_FLOAT_EQ(f.fraction, 0.75f);
    // 15 - 7 = 8, so the step back crosses the corner into segment 0, and 8 / 20 = 0.4.
    PathFollowerAdvance(&f, -7);
    EXPECT_EQ(f.segment, 0);
    ExpectVec(f.position, 8, 0, 0);
    EXPECT_FLOAT_EQ(f.fraction, 0.4f);
    EXPECT_EQ(f.finished, 0);

    PathFollowerInit(&f, &l.path, 12, 0);  // starts advanced
    ExpectVec(f.position, 10, 0, 2);
}

TEST(GamePath, OpenPathsStopAtTheirEnds) {
    LPath l;
    PathFollower f;
    PathFollowerInit(&f, &l.path, 0, 0);
    // 25 overshoots the length of 20. The follower stays on the last segment with along at its
    // full length, rather than moving to a segment 2 that an open path lacks.
    PathFollowerAdvance(&f, 25);
    EXPECT_EQ(f.finished, 1);
    ExpectVec(f.position, 10, 0, 10);
    EXPECT_EQ(f.fraction, 1);
    EXPECT_EQ(f.segment, 1);
    EXPECT_EQ(f.along, f.segmentLength);

    PathFollowerInit(&f, &l.path, 3, 0);
    // 3 - 4 would be -1, so the follower is held at the start and counts as finished there too.
    PathFollowerAdvance(&f, -4);
    EXPECT_EQ(f.finished, 1);
    ExpectVec(f.position, 0, 0, 0);
    EXPECT_EQ(f.fraction, 0);
    EXPECT_EQ(f.segment, 0);
    EXPECT_EQ(f.along, 0);
}

TEST(GamePath, LoopingPathsWrap) {
    LPath l;
    const float lap = PathLength(&l.path, 1);
    PathFollower f;
    PathFollowerInit(&f, &l.path, 3, 1);
    PathFollowerAdvance(&f, lap);
    EXPECT_EQ(f.finished, 0);
    ExpectVec(f.position, 3, 0, 0, 1e-4f);

    // 3 - 5 = -2, so the follower goes back through point 0 onto segment 2, which runs from (10,
    // 0, 10) to the origin.
    PathFollowerAdvance(&f, -5);  // back round the closing segment
    EXPECT_EQ(f.segment, 2);
    EXPECT_EQ(f.finished, 0);
    const float back = 2 / std::sqrt(200.0f);  // 2 short of the closing segment's end
    ExpectVec(f.position, back * 10, 0, back * 10, 1e-4f);

    // Many laps at once come back to the same place within rounding.
    PathFollowerInit(&f, &l.path, 3, 1);
    PathFollowerAdvance(&f, lap * 1000 + 4);
    EXPECT_EQ(f.finished, 0);
    // Floats near 34146 are about 0.004 apart, so the lap remainder is coarse and the tolerance
    // has to be wider here.
    ExpectVec(f.position, 7, 0, 0, 0.05f);
    // Taking a lap off 3e30 leaves the float unchanged, so laps cannot be counted down one at a
    // time. The check is only that the call returns with a position in range; a NaN would fail the
    // comparisons.
    PathFollowerAdvance(&f, 3.0e30f);  // finishes; the position stays on the path
    EXPECT_TRUE(f.position.y == 0 && f.position.x >= 0 && f.position.x <= 10);
    PathFollowerAdvance(&f, -3.0e30f);
    EXPECT_TRUE(f.position.y == 0 && f.position.z >= 0 && f.position.z <= 10);
}

TEST(GamePath, ZeroLengthSegmentsDoNotDivideByZero) {
    QoVec points[4] = {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
    PointPath path = {4, 12, points};
    PathFollower f;
    PathFollowerInit(&f, &path, 0, 0);
    EXPECT_EQ(f.segmentLength, 0);
    PathFollowerAdvance(&f, 0);
    EXPECT_EQ(f.fraction, 0);
    // The step passes the empty segment 0 without using any distance and ends 1 into the segment
    // from x 0 to x 4.
    PathFollowerAdvance(&f, 1);
    ExpectVec(f.position, 1, 0, 0);
    PathFollowerAdvance(&f, 3);
    EXPECT_FALSE(std::isnan(f.fraction));
    ExpectVec(f.position, 4, 0, 0);

    // A loop of one point repeated: no length to go round, yet it returns.
    QoVec same[3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    PointPath dot = {3, 12, same};
    PathFollowerInit(&f, &dot, 0, 1);
    // Going round never uses up any of the 5, so the call has to end without relying on the
    // distance running out.
    PathFollowerAdvance(&f, 5);
    ExpectVec(f.position, 1, 2, 3);
    EXPECT_FALSE(std::isnan(f.fraction));
    PathFollowerAdvance(&f, -5);
    ExpectVec(f.position, 1, 2, 3);
}

TEST(GamePath, FollowersIgnoreBadStates) {
    LPath l;
    PathFollower f;
    PathFollowerInit(&f, &l.path, 0, 0);
    // The segment is broken by hand: an index outside the path must leave the position as it was.
    f.segment = -1;
    PathFollowerAdvance(&f, 1);
    ExpectVec(f.position, 0, 0, 0);
    f.segment = 2;  // not a segment of the open path
    PathFollowerAdvance(&f, 1);
    ExpectVec(f.position, 0, 0, 0);
    PathFollowerAdvance(nullptr, 1);

    PointPath one = {1, 12, l.points};
    // One point makes no segment, so init leaves the follower without a path.
    PathFollowerInit(&f, &one, 5, 0);
    EXPECT_EQ(f.path, nullptr);
}

TEST(GamePath, FollowersStepByTheStride) {
    struct Node {
        QoVec p;
        float weight;
    } nodes[3] = {{{0, 0, 0}, 1}, {{10, 0, 0}, 2}, {{10, 0, 10}, 3}};
    // The stride steps from one p to the next over weight. With 12 here, weight would be read as a
    // coordinate.
    PointPath path = {3, sizeof(Node), &nodes[0].p};
    PathFollower f;
    PathFollowerInit(&f, &path, 15, 0);
    ExpectVec(f.position, 10, 0, 5);
    const QoVec near = {9, 0, 9};
    PathFollowerInitNearest(&near, &f, &path, 0, 0, -1);
    EXPECT_EQ(f.segment, 2);
}

TEST(GamePath, InitNearestStartsAtTheNearestFirstPoint) {
    LPath l;
    PathFollower f;
    const QoVec near = {9, 0, 1};
    // The squared distances are 82, 2 and 82, so point 1 wins. The follower starts on that point
    // itself, not at the closest place on a segment, hence fraction 10 / 20.
    PathFollowerInitNearest(&near, &f, &l.path, 0, 0, 3);
    EXPECT_EQ(f.segment, 1);
    ExpectVec(f.position, 10, 0, 0);
    EXPECT_EQ(f.segmentLength, 10);
    EXPECT_FLOAT_EQ(f.fraction, 0.5f);

    PathFollowerInitNearest(&near, &f, &l.path, 0, -5, 1);  // first 0, only point 0
    EXPECT_EQ(f.segment, 0);
    PathFollowerInitNearest(&near, &f, &l.path, 0, 2, 2);  // scans first at least once
    EXPECT_EQ(f.segment, 2);

    // A first beyond the points: the path is set, nothing else.
    for (int looping : {0, 1}) {
        PathFollowerInitNearest(&near, &f, &l.path, looping, 3, 3);
        EXPECT_EQ(f.path, &l.path);
        EXPECT_EQ(f.segment, 0);
        EXPECT_EQ(f.segmentLength, 0);
    }
    PathFollowerInitNearest(nullptr, &f, &l.path, 0, 0, 3);
    EXPECT_EQ(f.path, nullptr);
}

TEST(GamePath, ClosestApproachPlacesBothFollowers) {
    QoVec aPoints[2] = {{0, 0, 0}, {10, 0, 0}};
    QoVec bPoints[3] = {{4, 5, -10}, {4, 5, -5}, {4, 5, 5}};
    PointPath a = {2, 12, aPoints}, b = {3, 12, bPoints};
    PathFollower fa, fb;
    // Seen from above the paths cross at x 4, z 0, halfway along b's second segment, with b 5
    // higher.
    PathsClosestApproach(&a, 0, &fa, &b, 0, &fb);
    EXPECT_EQ(fa.segment, 0);
    EXPECT_EQ(fb.segment, 1);
    ExpectVec(fa.position, 4, 0, 0, 2e-3f);
    ExpectVec(fb.position, 4, 5, 0, 2e-3f);

    // Apart: the nearest ends.
    QoVec cPoints[2] = {{13, 0, 4}, {20, 0, 4}};
    PointPath c = {2, 12, cPoints};
    PathsClosestApproach(&a, 0, &fa, &c, 0, &fb);
    ExpectVec(fa.position, 10, 0, 0, 1e-3f);
    ExpectVec(fb.position, 13, 0, 4, 1e-3f);

    // The path that is there still gets its follower placed at the start, while the other follower
    // is cleared.
    PathsClosestApproach(&a, 0, &fa, nullptr, 0, &fb);
    EXPECT_EQ(fa.path, &a);
    EXPECT_EQ(fb.path, nullptr);
    EXPECT_EQ(fa.segment, 0);
    PointPath single = {1, 12, aPoints};
    PathsClosestApproach(&single, 0, &fa, &single, 1, &fb);
}

TEST(GamePath, SegmentAnglesSumTheSegmentsAroundAPoint) {
    LPath l;
    uint16_t pitch = 1, yaw = 1;
    PathSegmentAngles(1, &l.path, 0, &pitch, &yaw);
    EXPECT_EQ(pitch, 0);
    // The incoming (10, 0, 0) and outgoing (0, 0, 10) add up to (10, 0, 10), so the heading lies
    // halfway between them. Yaw takes x first, then z.
    EXPECT_EQ(yaw, static_cast<uint16_t>(QoATan2Ang(10, 10)));
    PathSegmentAngles(0, &l.path, 0, nullptr, &yaw);  // outgoing only
    EXPECT_EQ(yaw, 16383);
    PathSegmentAngles(2, &l.path, 0, nullptr, &yaw);  // incoming only
    EXPECT_EQ(yaw, 0);
    PathSegmentAngles(0, &l.path, 1, nullptr, &yaw);  // from the last point too
    // The closing segment (-10, 0, -10) plus the outgoing (10, 0, 0) leaves (0, 0, -10).
    EXPECT_EQ(yaw, static_cast<uint16_t>(QoATan2Ang(0, -10)));
    yaw = 7;
    PathSegmentAngles(3, &l.path, 0, nullptr, &yaw);
    // A point beyond the path leaves the outputs unwritten, so the 7 survives.
    EXPECT_EQ(yaw, 7);

    QoVec climb[2] = {{0, 0, 0}, {0, 5, 5}};
    PointPath ramp = {2, 12, climb};
    PathSegmentAngles(0, &ramp, 0, &pitch, nullptr);
    EXPECT_EQ(pitch, static_cast<uint16_t>(QoATan2Ang(5, 5)));
}

TEST(GamePath, EvalAtFraction) {
    LPath l;
    QoVec pos;
    uint16_t yaw = 1, pitch = 1;
    uint16_t wantPitch = 0, wantYaw = 0;
    PathSegmentAngles(1, &l.path, 0, &wantPitch, &wantYaw);
    // Half of 20 is 10, exactly the corner, so the angles must equal those PathSegmentAngles gives
    // for point 1.
    PathEvalAtFraction(&l.path, 0.5f, &pos, &yaw, &pitch, 0);
    ExpectVec(pos, 10, 0, 0, 0);
    EXPECT_EQ(yaw, wantYaw);
    EXPECT_EQ(pitch, wantPitch);

    PathEvalAtFraction(&l.path, 1, &pos, &yaw, nullptr, 0);
    ExpectVec(pos, 10, 0, 10, 0);
    EXPECT_EQ(yaw, 0);
    PathEvalAtFraction(&l.path, 7, &pos, nullptr, nullptr, 0);  // clamped
    ExpectVec(pos, 10, 0, 10, 0);

    PathEvalAtFraction(&l.path, 0.25f, &pos, &yaw, nullptr, 0);
    ExpectVec(pos, 5, 0, 0);
    // Halfway from the first point's heading (16383) to the corner's.
    EXPECT_EQ(yaw, static_cast<uint16_t>(16383 + (wantYaw - 16383) / 2));

    PathEvalAtFraction(&l.path, 1, &pos, nullptr, nullptr, 1);  // loops back to the start
    ExpectVec(pos, 0, 0, 0, 0);

    // Starting from 9 shows that a null path writes zeros to both angles instead of leaving them
    // alone.
    yaw = pitch = 9;
    PathEvalAtFraction(nullptr, 0.5f, &pos, &yaw, &pitch, 0);
    EXPECT_EQ(yaw, 0);
    EXPECT_EQ(pitch, 0);
}

}  // namespace
