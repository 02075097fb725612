#include "dovidaz/Maths/vubezier.h"

#include <gtest/gtest.h>

namespace {

TEST(VuBezier, LengthsAndPointsAlongSegments) {
    // Controls on the chord: a straight segment of length 10.
    const QoVec a{0, 0, 0}, b{10, 0, 0};
    const QoVec after{2, 0, 0}, before{7, 0, 0};
    EXPECT_NEAR(BezierSegmentLength(a, after, b, before), 10.0f, 1e-4f);
    QoVec at;
    BezierPointAtDistance(a, after, b, before, 2.5f, &at);
    EXPECT_NEAR(at.x, 2.5f, 1e-3f);
    EXPECT_EQ(at.y, 0.0f);
    BezierPointAtDistance(a, after, b, before, -1.0f, &at);
    EXPECT_EQ(at.x, 0.0f);
    BezierPointAtDistance(a, after, b, before, 50.0f, &at);
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);

    // The usual cubic quarter circle of radius 1: length close to pi / 2,
    // and the point half way lies on the circle at 45 degrees.
    const float k = 0.5522847f;
    const QoVec s{1, 0, 0}, e{0, 1, 0}, c1{1, k, 0}, c2{k, 1, 0};
    const float length = BezierSegmentLength(s, c1, e, c2);
    EXPECT_NEAR(length, 1.5708f, 1e-3f);
    BezierPointAtDistance(s, c1, e, c2, length * 0.5f, &at);
    EXPECT_NEAR(at.x, 0.7071f, 2e-3f);
    EXPECT_NEAR(at.y, 0.7071f, 2e-3f);

    // A point-like segment has no length.
    EXPECT_EQ(BezierSegmentLength(a, a, a, a), 0.0f);
}

}  // namespace
