#include "dovidaz/Maths/vuspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The quarter circle of radius 1 from (1, 0, 0) to (0, 1, 0).
constexpr float kSplineArcK = 0.5522847f;
const QoVec kArcP0{1, 0, 0}, kArcC0{1, kSplineArcK, 0}, kArcP1{0, 1, 0}, kArcC1{kSplineArcK, 1, 0};

TEST(VuSpline, EvaluatesTheEndsAndTheCubicBetween) {
    VuVec at;
    Spline_EvalSegment(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, 0.0f);
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.w, 0.0f);
    Spline_EvalSegment(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, 1.0f);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 1.0f);
    // C0 is the control point after the start, C1 the one before the end.
    const QoVec p0{0, 0, 0}, c0{0, 4, 0}, p1{8, 0, 0}, c1{8, 4, 0};
    Spline_EvalSegment(&at, &p0, &c0, &p1, &c1, 0.5f);
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 3.0f);
}

TEST(VuSpline, LengthsTakeAtMostFourChords) {
    // Control points on the line: straight at once, the chord's length.
    const QoVec a{0, 0, 0}, b{10, 0, 0}, after{2, 0, 0}, before{7, 0, 0};
    EXPECT_EQ(Spline_SegmentLength(&a, &after, &b, &before), 10.0f);

    // The arc is measured by the four chords between its points at 0, 1/4,
    // 1/2, 3/4 and 1: a little short of pi / 2.
    float chords = 0.0f;
    VuVec prev, at;
    Spline_EvalSegment(&prev, &kArcP0, &kArcC0, &kArcP1, &kArcC1, 0.0f);
    for (int i = 1; i <= 4; ++i) {
        Spline_EvalSegment(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, float(i) * 0.25f);
        chords += std::sqrt((at.x - prev.x) * (at.x - prev.x) + (at.y - prev.y) * (at.y - prev.y));
        prev = at;
    }
    const float length = Spline_SegmentLength(&kArcP0, &kArcC0, &kArcP1, &kArcC1);
    EXPECT_NEAR(length, chords, 1e-5f);
    EXPECT_NEAR(length, 1.5607f, 1e-3f);
    // The same answer every time: nothing is carried between calls.
    EXPECT_EQ(Spline_SegmentLength(&kArcP0, &kArcC0, &kArcP1, &kArcC1), length);

    // A point-like segment has no length.
    EXPECT_EQ(Spline_SegmentLength(&a, &a, &a, &a), 0.0f);

    // Up to a parameter: x = 1 gives nothing, x = 0 the whole length.
    EXPECT_EQ(Spline_LengthToParameter(&kArcP0, &kArcC0, &kArcP1, &kArcC1, 1.0f), 0.0f);
    EXPECT_EQ(Spline_LengthToParameter(&kArcP0, &kArcC0, &kArcP1, &kArcC1, 0.0f), length);
    EXPECT_NEAR(Spline_LengthToParameter(&a, &after, &b, &before, 0.5f), 5.0f, 0.5f);
}

TEST(VuSpline, PointAtDistanceBisectsToWithinTheTolerance) {
    const float length = Spline_SegmentLength(&kArcP0, &kArcC0, &kArcP1, &kArcC1);
    VuVec at;
    EXPECT_EQ(Spline_PointAtDistance(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, length * 0.5f), 1);
    EXPECT_NEAR(at.x, 0.7071f, 5e-3f);
    EXPECT_NEAR(at.y, 0.7071f, 5e-3f);
    EXPECT_EQ(at.w, 1.0f);
    // Distance 0 walks toward the start, the full length toward the end.
    Spline_PointAtDistance(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, 0.0f);
    EXPECT_NEAR(at.x, 1.0f, 0.01f);
    EXPECT_NEAR(at.y, 0.0f, 0.011f);
    Spline_PointAtDistance(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, length);
    EXPECT_NEAR(at.x, 0.0f, 0.011f);
    EXPECT_NEAR(at.y, 1.0f, 0.01f);
    // Beyond the length the bisection runs out of steps at the end.
    Spline_PointAtDistance(&at, &kArcP0, &kArcC0, &kArcP1, &kArcC1, 50.0f);
    EXPECT_NEAR(at.x, 0.0f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
}

TEST(VuSpline, SegmentsThatAreNotFiniteMeasureNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const QoVec p0{1, 2, 3}, p1{4, 0, 0};
    for (const QoVec bad : {QoVec{nan, 0, 0}, QoVec{0, inf, 0}, QoVec{0, 0, -inf}}) {
        EXPECT_EQ(Spline_SegmentLength(&p0, &bad, &p1, &p1), 0.0f);
        EXPECT_EQ(Spline_SegmentLength(&p0, &p0, &bad, &p1), 0.0f);
        EXPECT_EQ(Spline_LengthToParameter(&p0, &p0, &p1, &bad, 0.5f), 0.0f);
        VuVec at;
        EXPECT_EQ(Spline_PointAtDistance(&at, &p0, &p0, &p1, &bad, 1.0f), 1);
        EXPECT_EQ(at.x, 1.0f);
        EXPECT_EQ(at.y, 2.0f);
        EXPECT_EQ(at.z, 3.0f);
        EXPECT_EQ(at.w, 1.0f);
    }
}

}  // namespace
