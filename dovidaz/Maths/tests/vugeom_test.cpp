/*
 * Checks segment, plane, sphere and packing helpers against results worked out by hand. Segments
 * and rays are passed as a start plus an extent, not as two end points, so the far end is p + d.
 * Each test builds its inputs with GeomV, calls the helper and compares outputs through
 * GeomExpectPoint. Outputs are often filled with 9 or -1 first, so a lane that was not written
 * shows up. The tests share no state and can run in any order.
 */
#include "dovidaz/Maths/vugeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

VuVec GeomV(float x, float y, float z, float w = 0.0f) {
    VuVec v;
    v.Set(x, y, z, w);
    return v;
}

// x, y and z may differ by a few units in the last place because they are computed; w must match
// exactly.
void GeomExpectPoint(const VuVec& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

TEST(VuGeom, PointSegmentDistanceAndClosestPoint) {
    // d is an extent, so this segment runs from x = 1 to x = 5. The 7 in w shows that the closest
    // point takes its w from the segment's start.
    const VuVec a = GeomV(1, 0, 0, 7.0f), d = GeomV(4, 0, 0);
    const struct {
        VuVec p;
        float distance;
        float closestX;
    } cases[] = {
        {GeomV(-2, 4, 0), 5.0f, 1.0f},  // before the start: the start
        {GeomV(3, 0, 2), 2.0f, 3.0f},   // beside the middle
        {GeomV(8, 0, 4), 5.0f, 5.0f},   // past the end: the end
        {GeomV(5, 3, 0), 3.0f, 5.0f},   // exactly above the end
    };
    for (const auto& c : cases) {
        VuVec out = GeomV(9, 9, 9, 9);
        EXPECT_FLOAT_EQ(Geo_PointSegmentDistance(&a, &d, &c.p, &out), c.distance);
        GeomExpectPoint(out, c.closestX, 0, 0, 7.0f);
    }
    // A segment of no length: the distance to its start, which is the point.
    const VuVec none = GeomV(0, 0, 0), p = GeomV(1, 3, 4);
    VuVec out;
    // p lies (0, 3, 4) away from the start, hence 5. A zero extent must not lead to a division by
    // zero.
    EXPECT_FLOAT_EQ(Geo_PointSegmentDistance(&a, &none, &p, &out), 5.0f);
    GeomExpectPoint(out, 1, 0, 0, 7.0f);
    // The closest point is optional: null asks for the distance alone.
    EXPECT_FLOAT_EQ(Geo_PointSegmentDistance(&a, &none, &p, nullptr), 5.0f);
}

TEST(VuGeom, SegmentAgainstPlane) {
    const QoVec4 ground{0, 1, 0, -1};  // y = 1
    const struct {
        VuVec p, d;
        float distance;
        int32_t crosses;
        float crossY;
    } cases[] = {
        {GeomV(0, 3, 0), GeomV(0, 2, 0), 2.0f, 0, 0},     // above: the nearer end
        {GeomV(0, -4, 0), GeomV(0, 2, 0), -3.0f, 0, 0},   // below: the larger value
        {GeomV(0, 0, 0), GeomV(2, 4, 0), 0.0f, 1, 1.0f},  // crossing
        {GeomV(0, 1, 0), GeomV(0, 4, 0), 0.0f, 0, 0},     // one end on the plane
        {GeomV(0, -2, 0), GeomV(0, 3, 0), 0.0f, 0, 0},    // the other end on it
    };
    for (const auto& c : cases) {
        // The result is signed and is the value nearest zero. Ends at y = 3 and 5 give 2 and 4, so
        // 2; ends at y = -4 and -2 give -5 and -3, so -3. Touching or crossing gives 0.
        EXPECT_FLOAT_EQ(Geo_SegmentPlaneDistance(&c.p, &c.d, &ground), c.distance);
        VuVec out = GeomV(9, 9, 9, 9);
        EXPECT_EQ(Geo_SegmentPlaneIntersect(&c.p, &c.d, &ground, &out), c.crosses);
        // The crossing row climbs from y = 0 to 4 and meets y = 1 a quarter of the way, so x = 2 *
        // 0.25 = 0.5. Merely touching the plane with an end does not count, and then out keeps its
        // 9.
        if (c.crosses)
            GeomExpectPoint(out, 0.5f, c.crossY, 0, 0.0f);
        else
            EXPECT_EQ(out.x, 9.0f);
    }
}

TEST(VuGeom, RaySphere) {
    const VuVec c = GeomV(5, 0, 0);
    VuVec far, near;
    const VuVec p = GeomV(0, 0, 0), d = GeomV(1, 0, 0);
    // The far hit comes before the near one in the argument list: centre 5 and radius 2 give 7 and
    // 3.
    ASSERT_EQ(Geo_RaySphere(&p, &d, &c, 2.0f, &far, &near), 1);
    GeomExpectPoint(far, 7, 0, 0, 0.0f);
    GeomExpectPoint(near, 3, 0, 0, 0.0f);
    // Grazing, missing, a direction below the float epsilon, and NaN.
    const VuVec graze = GeomV(0, 2, 0);
    EXPECT_EQ(Geo_RaySphere(&graze, &d, &c, 2.0f, &far, nullptr), 1);
    GeomExpectPoint(far, 5, 2, 0, 0.0f);
    const VuVec miss = GeomV(0, 3, 0);
    EXPECT_EQ(Geo_RaySphere(&miss, &d, &c, 2.0f, nullptr, nullptr), 0);
    // The squared length is 1e-8, below the float epsilon of about 1.19e-7, although the length
    // itself is above it.
    const VuVec tiny = GeomV(1e-4f, 0, 0);
    EXPECT_EQ(Geo_RaySphere(&p, &tiny, &c, 2.0f, &far, &near), 0);
    const VuVec nan = GeomV(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_EQ(Geo_RaySphere(&nan, &d, &c, 2.0f, &far, &near), 0);
}

TEST(VuGeom, ClosestSegmentParams) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Geo_Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Geo_Clamp01(0.25f), 0.25f);
    EXPECT_EQ(Geo_Clamp01(3.0f), 1.0f);
    // NaN fails ordered comparisons, so the clamp has to send it to a bound explicitly or by the
    // order of its tests.
    EXPECT_EQ(Geo_Clamp01(nan), 0.0f);

    const struct {
        const char* what;
        VuVec p1, d1, p2, d2;
        float s, t;
    } cases[] = {
        // Crossing at (1, 0, 0): a quarter along the first, half along the second.
        {"crossing", GeomV(0, 0, 0), GeomV(4, 0, 0), GeomV(1, -1, 0), GeomV(0, 2, 0), 0.25f, 0.5f},
        // Skew: closest where x = 2 and z = 0 meet.
        {"skew", GeomV(0, 0, 0), GeomV(4, 0, 0), GeomV(2, 1, -1), GeomV(0, 0, 4), 0.5f, 0.25f},
        // Beyond both ends: clamped.
        {"apart", GeomV(0, 0, 0), GeomV(1, 0, 0), GeomV(3, 1, 0), GeomV(1, 1, 0), 1.0f, 0.0f},
        // Parallel and overlapping: s = 0, t where the first start projects.
        {"parallel", GeomV(2, 0, 0), GeomV(4, 0, 0), GeomV(0, 1, 0), GeomV(8, 0, 0), 0.0f, 0.25f},
        {"first a point", GeomV(1, 5, 0), GeomV(0.005f, 0, 0), GeomV(0, 0, 0), GeomV(4, 0, 0), 0.0f,
         0.25f},
        {"second a point", GeomV(0, 0, 0), GeomV(4, 0, 0), GeomV(3, 5, 0), GeomV(0, 0.005f, 0),
         0.75f, 0.0f},
        {"both points", GeomV(0, 0, 0), GeomV(0, 0, 0), GeomV(3, 5, 0), GeomV(0, 0, 0), 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // -1 lies outside 0..1, so a parameter left unwritten fails. In the "apart" row the lines
        // would meet at s = 2, t = -1, which clamps to 1 and 0.
        float s = -1, t = -1;
        Geo_ClosestSegmentParams(&c.p1, &c.d1, &c.p2, &c.d2, &s, &t);
        EXPECT_FLOAT_EQ(s, c.s) << c.what;
        EXPECT_FLOAT_EQ(t, c.t) << c.what;
    }
}

TEST(VuGeom, PackingClampsBeforeTruncating) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Pack_SNorm16(-1.0f), 0);
    EXPECT_EQ(Pack_SNorm16(1.0f), 65535);
    // Zero maps to the middle, 0.5 * 65535 = 32767.5, and the fraction is dropped. Unpacking 32767
    // therefore gives -1/65535 rather than 0.
    EXPECT_EQ(Pack_SNorm16(0.0f), 32767);
    EXPECT_EQ(Pack_SNorm16(5.0f), 65535);
    EXPECT_EQ(Pack_SNorm16(-inf), 0);
    EXPECT_EQ(Pack_SNorm16(nan), 0);
    EXPECT_NEAR(Unpack_SNorm16(32767), -0.0000153f, 1e-7f);
    EXPECT_EQ(Unpack_SNorm16(0), -1.0f);
    EXPECT_EQ(Unpack_SNorm16(65535), 1.0f);

    EXPECT_EQ(Pack_SNorm8(-1.0f), 0);
    EXPECT_EQ(Pack_SNorm8(1.0f), 255);
    EXPECT_EQ(Pack_SNorm8(0.0f), 127);
    EXPECT_EQ(Pack_SNorm8(nan), 0);
    EXPECT_EQ(Pack_SNorm8(2.0f), 255);
    EXPECT_EQ(Unpack_SNorm8(255), 1.0f);

    EXPECT_EQ(Pack_UNorm16(1.0f), 65535);
    EXPECT_EQ(Pack_UNorm16(0.5f), 32767);
    EXPECT_EQ(Pack_UNorm16(-0.5f), 0);
    // Infinity has to be clamped while still a float, since converting an out-of-range float to an
    // integer is undefined in C++.
    EXPECT_EQ(Pack_UNorm16(inf), 65535);
    EXPECT_EQ(Pack_UNorm16(nan), 0);
    EXPECT_EQ(Unpack_UNorm16(65535), 1.0f);

    EXPECT_EQ(Pack_UNorm8(1.0f), 255);
    EXPECT_EQ(Pack_UNorm8(0.5f), 127);
    EXPECT_EQ(Pack_UNorm8(1.5f), 255);
    EXPECT_EQ(Pack_UNorm8(nan), 0);
    EXPECT_EQ(Unpack_UNorm8(51), 0.2f);

    // Truncation: an unpacked signed value may pack one step lower, never
    // higher, and never outside the range.
    for (int v = 0; v < 256; ++v) {
        // Unsigned bytes must survive the round trip unchanged. The counter is an int because a
        // uint8_t would wrap at 255 and the loop would not end.
        EXPECT_EQ(Pack_UNorm8(Unpack_UNorm8(uint8_t(v))), v);
        const int back = Pack_SNorm8(Unpack_SNorm8(uint8_t(v)));
        EXPECT_TRUE(back == v || back == v - 1) << v;
    }
}

}  // namespace
