/*
 * Checks vector, four-component and scalar helpers against results worked out by hand. Most inputs
 * are small whole numbers or binary fractions, so float arithmetic on them is exact and results
 * are compared for equality; a tolerance appears where rounding enters. Destinations are often
 * prefilled with odd values, so that a helper which writes nothing is noticed. Tests of the
 * adjustable tolerance and the power cache run on a fixture that resets the module after each one;
 * the others need no order or set-up.
 */
#include "davade/qomath/qovec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// An unordered operand: comparisons with it are false, so it shows which way a helper's test
// falls.
constexpr float kVecNaN = std::numeric_limits<float>::quiet_NaN();

// Exact comparison, which still takes -0 for 0. Use it for results that floats hold exactly.
void ExpectVecVec(const QoVec& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// For tests that change or fill state kept between calls. The reset runs after failed expectations
// too, so a tolerance of 0.5 set in one test does not reach the next.
struct VecTest : ::testing::Test {
    void TearDown() override { QoVecResetForTests(); }
};

}  // namespace

TEST(QoVec, ArithmeticWithAliasedDestination) {
    QoVec a = {1, 2, 3};
    const QoVec b = {4, 5, 6};
    QoVec d;
    QoVecAdd(&d, &a, &b);
    ExpectVecVec(d, 5, 7, 9);
    QoVecSub(&d, &a, &b);
    ExpectVecVec(d, -3, -3, -3);
    QoVecNeg(&d, &b);
    ExpectVecVec(d, -4, -5, -6);
    QoVecScale(&d, &a, 2);
    ExpectVecVec(d, 2, 4, 6);
    // The scalar comes before the vector here, the reverse of QoVecScale.
    QoVecSMul(&d, 3, &a);
    ExpectVecVec(d, 3, 6, 9);
    // a + b * 0.5: 1 + 2, 2 + 2.5 and 3 + 3.
    QoVecAddScaled(&d, &a, &b, 0.5f);
    ExpectVecVec(d, 3, 4.5f, 6);

    // Cross product into one of its inputs uses the input's earlier value.
    QoVec c = {1, 0, 0};
    const QoVec yAxis = {0, 1, 0};
    // The destination is the first operand. Were x stored before the rest is computed, c.x would
    // already be 0 and z, c.x * 1 - c.y * 0, would come out 0 instead of 1.
    QoVecCross(&c, &c, &yAxis);
    ExpectVecVec(c, 0, 0, 1);
    QoVec e = {0, 0, 1};
    // The same with the second operand: an early store of x = 1 would turn z from 0 into -1.
    QoVecCross(&e, &yAxis, &e);
    ExpectVecVec(e, 1, 0, 0);

    // The in-place forms return their destination, so calls can be chained. Each step here starts
    // from the last one's result: {2, 4, 6}, then minus b {-2, -1, 0}, then plus b {2, 4, 6}
    // again.
    EXPECT_EQ(QoVecScaleInPlace(&a, 2), &a);
    ExpectVecVec(a, 2, 4, 6);
    EXPECT_EQ(QoVecAccumScaled(&a, &b, -1), &a);
    ExpectVecVec(a, -2, -1, 0);
    EXPECT_EQ(QoVecAddInPlace(&a, &b), &a);
    ExpectVecVec(a, 2, 4, 6);
    EXPECT_EQ(QoVecDot(&a, &b), 2 * 4 + 4 * 5 + 6 * 6);
}

TEST(QoVec, DivisionByZeroGivesZero) {
    const QoVec v = {2, 4, 8};
    // Prefilled, so that the zeros below must have been written by the call.
    QoVec d = {9, 9, 9};
    // A zero divisor writes zeros rather than infinities.
    QoVecDivScalar(&d, &v, 0.0f);
    ExpectVecVec(d, 0, 0, 0);
    QoVecDivScalar(&d, &v, 2.0f);
    ExpectVecVec(d, 1, 2, 4);
}

TEST(QoVec, TriangleNormalsHaveOppositeOrientations) {
    const QoVec a = {0, 0, 0};
    const QoVec b = {1, 0, 0};
    const QoVec c = {0, 1, 0};
    QoVec n;
    // (b - a) x (c - a) is x cross y, which gives +z.
    QoVecTriNormal(&n, &a, &b, &c);
    ExpectVecVec(n, 0, 0, 1);
    const QoVec b2 = {3, 0, 0};
    // The unit form takes the edges in the other order, so the same winding gives -z. The edge of
    // length 3 shows the scaling to length 1.
    QoVecTriNormalUnit(&n, &a, &b2, &c);
    ExpectVecVec(n, 0, 0, -1);
}

TEST(QoVec, LengthsAndDistances) {
    const QoVec v = {3, 4, 12};
    EXPECT_EQ(QoVecMagSqr(&v), 169.0f);
    EXPECT_EQ(QoVecMag(&v), 13.0f);
    // Height is left out: 9 + 144 = 153, without the 16 from y.
    EXPECT_EQ(QoVecXZMag(&v), std::sqrt(153.0f));
    const QoVec zero = {0, 0, 0};
    EXPECT_EQ(QoVecXZMag(&zero), 0.0f);

    const QoVec a = {1, 2, 3};
    const QoVec b = {4, 6, 3};
    EXPECT_EQ(QoVecDistOnly(&a, &b), 5.0f);
    EXPECT_EQ(QoVecDistOnly(&a, &a), 0.0f);
    EXPECT_EQ(QoVecDistSqrOnly(&a, &b), 25.0f);
    // The difference is an optional output, so null is accepted.
    EXPECT_EQ(QoVecDistSqr(&a, &b, nullptr), 25.0f);
    QoVec diff;
    EXPECT_EQ(QoVecDistSqr(&a, &b, &diff), 25.0f);
    // The difference is first minus second: 1 - 4, 2 - 6, 3 - 3.
    ExpectVecVec(diff, -3, -4, 0);
    EXPECT_EQ(QoVecXZDistSqr(&a, &b, &diff), 9.0f);
    // The ground form stores 0 for y, not the height difference of -4.
    ExpectVecVec(diff, -3, 0, 0);
    EXPECT_EQ(QoVecXZDistSqr(&a, &b, nullptr), 9.0f);
    // The ground distance ignores height: 3-4-5 across x and z, 7 up.
    const QoVec c = {4, 9, 7};
    // Prefilled, so that the 0 in y is seen to be written.
    diff = {9, 9, 9};
    EXPECT_EQ(QoVecDistXZ(&a, &c, &diff), 5.0f);
    ExpectVecVec(diff, -3, 0, -4);
    EXPECT_EQ(QoVecDistXZ(&a, &c, nullptr), 5.0f);
    EXPECT_EQ(QoVecDistXZ(&a, &a, nullptr), 0.0f);
}

TEST(QoVec, NormalisingZeroGivesZero) {
    const QoVec zero = {0, 0, 0};
    // Prefilled before each form, so that an early return that leaves the destination alone would
    // fail.
    QoVec d = {7, 7, 7};
    EXPECT_EQ(QoVecNorm(&d, &zero), &d);
    ExpectVecVec(d, 0, 0, 0);
    d = {7, 7, 7};
    EXPECT_EQ(QoVecNormMag(&d, &zero), 0.0f);
    ExpectVecVec(d, 0, 0, 0);
    d = {7, 7, 7};
    EXPECT_EQ(QoVecNormMagDiv(&d, &zero), 0.0f);
    ExpectVecVec(d, 0, 0, 0);

    QoVec v = {0, 3, 4};
    // Source and destination are the same: the length must be taken before a component is
    // overwritten.
    QoVecNorm(&v, &v);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    v = {0, 3, 4};
    EXPECT_EQ(QoVecNormMag(&v, &v), 5.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    v = {0, 3, 4};
    EXPECT_EQ(QoVecNormMagDiv(&v, &v), 5.0f);
    EXPECT_EQ(v.y, 0.6f);  // divided, so exactly 3 / 5
}

TEST(QoVec, MinMaxAndLerp) {
    const QoVec a = {1, 5, 2};
    const QoVec b = {3, 4, 2};
    QoVec d;
    QoVecMax(&d, &a, &b);
    ExpectVecVec(d, 3, 5, 2);
    QoVecMin(&d, &a, &b);
    ExpectVecVec(d, 1, 4, 2);
    // The NaN sits in the first operand; the comparison fails and the second operand's 3 is taken.
    const QoVec n = {kVecNaN, 0, 0};
    QoVecMax(&d, &n, &b);
    EXPECT_EQ(d.x, 3.0f);  // unordered gives b

    const QoVec p = {1.1f, -7.3f, 100.7f};
    const QoVec q = {0.3f, 2.9f, -3.3f};
    // The weight belongs to the first vector: 0 gives q exactly, and 1 gives p up to rounding.
    QoVecLerp(&d, &p, &q, 0.0f);
    ExpectVecVec(d, q.x, q.y, q.z);
    QoVecLerp(&d, &p, &q, 1.0f);
    EXPECT_FLOAT_EQ(d.x, p.x);
    EXPECT_FLOAT_EQ(d.z, p.z);
    const float zero = 0.0f;
    // The opposite sense to QoVecLerp: weight 0 gives the first vector. The weight is passed by
    // pointer.
    QoVecLerpTo(&d, &p, &q, &zero);
    ExpectVecVec(d, p.x, p.y, p.z);
    const float quarter = 0.25f;
    const QoVec o = {0, 0, 0};
    const QoVec four = {4, 8, -4};
    // A quarter of the way from the origin: 4, 8 and -4 become 1, 2 and -1.
    QoVecLerpTo(&d, &o, &four, &quarter);
    ExpectVecVec(d, 1, 2, -1);
}

// Mostly w is checked, the component that the three-component forms lack.
TEST(QoVec4, Arithmetic) {
    const QoVec4 a = {1, 2, 3, 4};
    const QoVec4 b = {5, 6, 7, 8};
    QoVec4 d;
    QoVec4Add(&d, &a, &b);
    EXPECT_EQ(d.w, 12.0f);
    QoVec4Sub(&d, &a, &b);
    EXPECT_EQ(d.w, -4.0f);
    QoVec4Scale(&d, &a, 3);
    EXPECT_EQ(d.w, 12.0f);
    QoVec4AddScaled(&d, &a, &b, 2);
    EXPECT_EQ(d.x, 11.0f);
    // 4 + 8 * 2 = 20.
    EXPECT_EQ(d.w, 20.0f);
    QoVec4 acc = a;
    EXPECT_EQ(QoVec4AccumScaled(&acc, &b, 1), &acc);
    EXPECT_EQ(acc.w, 12.0f);
    // 5 + 12 + 21 + 32 = 70.
    EXPECT_EQ(QoVec4Dot(&a, &b), 70.0f);
    EXPECT_EQ(QoVec4MagSqr(&a), 30.0f);
    const QoVec4 v = {1, 1, 1, 1};
    EXPECT_EQ(QoVec4Mag(&v), 2.0f);
    const QoVec4 big = {9, 0, 0, 1};
    const QoVec4 small = {1, 5, 0, 1};
    QoVec4Max(&d, &big, &small);
    EXPECT_EQ(d.x, 9.0f);
    EXPECT_EQ(d.y, 5.0f);
    QoVec4Min(&d, &big, &small);
    EXPECT_EQ(d.x, 1.0f);
    EXPECT_EQ(d.y, 0.0f);
    // As with QoVecLerp, weight 0 gives the second vector.
    QoVec4Lerp(&d, &a, &b, 0.0f);
    EXPECT_EQ(d.w, b.w);

    const QoVec4 o = {0, 0, 0, 0};
    const QoVec4 two = {0, 0, 0, 2};
    EXPECT_EQ(QoVec4Within(&o, &two, 2.0f), 1);  // not greater: inside
    EXPECT_EQ(QoVec4Within(&o, &two, 1.9f), 0);
    EXPECT_EQ(QoVec4Within(&o, &o, 0.0f), 1);
}

TEST(QoScalar, SignsAndRemainders) {
    // Zero counts as positive, while NaN falls on the negative side.
    EXPECT_EQ(QoSign(0.0f), 1.0f);
    EXPECT_EQ(QoSign(-0.5f), -1.0f);
    EXPECT_EQ(QoSign(kVecNaN), -1.0f);
    EXPECT_EQ(QoNegAbs(3.0f), -3.0f);
    EXPECT_EQ(QoNegAbs(-3.0f), -3.0f);
    // The quotient is cut towards zero, so the remainder keeps the dividend's sign: 7.5 - 3 * 2 =
    // 1.5 and -7.5 + 3 * 2 = -1.5.
    EXPECT_EQ(QoFMod(7.5f, 2.0f), 1.5f);
    EXPECT_EQ(QoFMod(-7.5f, 2.0f), -1.5f);
    EXPECT_EQ(QoFMod(1.0f, 0.0f), 1.0f);   // an infinite quotient counts as 0
    EXPECT_EQ(QoFMod(1e30f, 1.0f), 0.0f);  // the quotient is whole already
}

TEST_F(VecTest, FloatNearTolerance) {
    EXPECT_EQ(QoFloatNear(1.0f, 1.005f), 1);
    EXPECT_EQ(QoFloatNear(1.0f, 1.02f), 0);
    // 1.01f - 1 rounds to just under 0.01, so this pair does not test an exact bound; the last
    // check does.
    EXPECT_EQ(QoFloatNear(1.0f, 1.01f), 1);
    QoSetFloatNearTolerance(0.5f);
    EXPECT_EQ(QoFloatNear(1.0f, 1.4f), 1);
    // The difference is exactly 0.5: one equal to the tolerance is not near.
    EXPECT_EQ(QoFloatNear(1.0f, 1.5f), 0);
}

TEST_F(VecTest, PowerCacheRing) {
    // Unlike std::pow, which gives 1 here and infinity on the next line, a zero base gives 0.
    EXPECT_EQ(QoPowCached(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(QoPowCached(0.0f, -1.0f), 0.0f);
    const float first = QoPowCached(2.0f, 3.0f);
    EXPECT_NEAR(first, 8.0f, 1e-5f);
    // A repeated call must return the very same float, not merely a close one.
    EXPECT_EQ(QoPowCached(2.0f, 3.0f), first);
    EXPECT_TRUE(std::isnan(QoPowCached(-2.0f, 0.5f)));
    // The largest float is an ordinary key, not an empty-slot marker.
    EXPECT_EQ(QoPowCached(std::numeric_limits<float>::max(), 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(QoPowCached(4.0f, 0.5f), 2.0f);
    // 32 more distinct entries push every earlier one out of the ring; the
    // results are the same whether they come from the ring or afresh.
    for (int i = 1; i <= 40; ++i) {
        const float a = 1.0f + static_cast<float>(i) * 0.125f;
        const float once = QoPowCached(a, 2.0f);
        EXPECT_EQ(QoPowCached(a, 2.0f), once);
        EXPECT_NEAR(once, a * a, 1e-4f * a * a);
    }
    // Pushed out by now, so it is worked out afresh and must match to the bit.
    EXPECT_EQ(QoPowCached(2.0f, 3.0f), first);
}

TEST(QoScalar, PowersOfTwo) {
    struct Case {
        int n, next, floor, ceil;
    };
    // n of 1 or less gives 1, 0, 0. For 5 the powers around it are 4 and 8, hence 8, 2, 3. Above
    // 2^30 the result is smaller than n, since int cannot hold 2^31.
    const Case cases[] = {
        {-5, 1, 0, 0},
        {0, 1, 0, 0},
        {1, 1, 0, 0},
        {2, 2, 1, 1},
        {5, 8, 2, 3},
        {8, 8, 3, 3},
        {9, 16, 3, 4},
        {1 << 30, 1 << 30, 30, 30},
        // Counting stops at 2^30.
        {(1 << 30) + 1, 1 << 30, 30, 30},
        {INT32_MAX, 1 << 30, 30, 30},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoNextPow2(c.n), c.next) << c.n;
        EXPECT_EQ(QoLog2Floor(c.n), c.floor) << c.n;
        EXPECT_EQ(QoLog2Ceil(c.n), c.ceil) << c.n;
    }
}

// The returned value is the squared distance: {-3, 0, 4} is 5 from a and gives 25.
TEST(QoVec, PointSegDistClampsToTheEnds) {
    const QoVec a{0, 0, 0}, b{4, 0, 0};
    struct Case {
        QoVec p;
        float distanceSq;
        QoVec closest;
    };
    const Case cases[] = {
        {{2, 3, 0}, 9, {2, 0, 0}},    // beside the middle
        {{-3, 0, 4}, 25, {0, 0, 0}},  // before a: measured to a
        {{7, 4, 0}, 25, {4, 0, 0}},   // past b: measured to b
        {{1, 0, 0}, 0, {1, 0, 0}},    // on the segment
    };
    for (const Case& c : cases) {
        QoVec closest{-1, -1, -1};
        EXPECT_FLOAT_EQ(QoPointSegDist(&a, &b, &c.p, &closest), c.distanceSq);
        EXPECT_FLOAT_EQ(closest.x, c.closest.x);
        EXPECT_FLOAT_EQ(closest.y, c.closest.y);
        EXPECT_FLOAT_EQ(closest.z, c.closest.z);
    }
    // A segment of no length measures to its one point; the closest point is optional.
    const QoVec p{0, 0, 2};
    // With both ends equal the projection would divide 0 by 0; the distance to the point is 2,
    // squared 4.
    EXPECT_FLOAT_EQ(QoPointSegDist(&a, &a, &p), 4.0f);
}
