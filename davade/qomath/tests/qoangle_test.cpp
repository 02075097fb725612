/*
 * Checks the scalar maths helpers: sines and arc functions on 16-bit angles and radians, angle
 * wrapping, guarded division, rounding, conversion to int and roots. Most tests pin exact floats
 * at special arguments and then sweep a range against the double-precision standard library within
 * a fixed tolerance. Out-of-range, infinite and NaN inputs are given defined results, which
 * callers can rely on. The tests share no state, so their order does not matter. The last one ties
 * a second set of names to the same functions.
 */
#include "davade/qomath/qoangle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dovidaz/Maths/vuscalar.h"

namespace {

constexpr float kAngleNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;

// Compares bit patterns where the sign of zero matters, since 0.0f == -0.0f is true for EXPECT_EQ.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

// A full turn is 0x10000 units and just the low 16 bits count, so INT32_MIN (low half 0) acts as 0
// and INT32_MAX (low half 0xFFFF) as one unit below zero.
TEST(QoSinAng, RightAnglesAreExact) {
    EXPECT_EQ(Bits(QoSinAng(0)), Bits(0.0f));
    EXPECT_EQ(QoSinAng(0x4000), 1.0f);
    EXPECT_EQ(QoSinAng(0x8000), 0.0f);
    EXPECT_EQ(QoSinAng(0xC000), -1.0f);
    EXPECT_EQ(QoSinAng(0x10000), 0.0f);
    EXPECT_EQ(QoSinAng(-0x10000), 0.0f);
    EXPECT_EQ(QoSinAng(-0x4000), -1.0f);
    EXPECT_EQ(QoSinAng(0x4001), 1.0f);
    EXPECT_EQ(QoSinAng(0x2000), 0.70710677f);
    // The true sine of minus one unit is about -9.5874e-5; the pinned float is some 3e-8 away,
    // inside the bound of the next test.
    EXPECT_EQ(QoSinAng(0xFFFF), -0.000095844269f);
    EXPECT_EQ(QoSinAng(INT32_MIN), 0.0f);
    EXPECT_EQ(QoSinAng(INT32_MAX), QoSinAng(0xFFFF));
}

TEST(QoSinAng, AllAnglesWithinBound) {
    double worst = 0.0;
    for (int a = 0; a < 0x10000; ++a) {
        const double want = std::sin(a * kTwoPi / 65536.0);
        const double err = std::fabs(static_cast<double>(QoSinAng(a)) - want);
        worst = std::fmax(worst, err);
        ASSERT_LT(err, 2.0e-7) << "angle " << a;
        // Exact equality, not a tolerance: cosine must be the sine a quarter turn ahead. From
        // 0xC000 up the sum passes 0x10000, so the wrap is covered as well.
        ASSERT_EQ(QoCosAng(a), QoSinAng(a + 0x4000));
    }
    // Guards the sweep itself: an error of exactly zero everywhere would mean nothing was really
    // compared.
    EXPECT_GT(worst, 0.0);
}

TEST(QoSinAng, CosineAndTangent) {
    EXPECT_EQ(QoCosAng(0), 1.0f);
    EXPECT_EQ(QoCosAng(0x4000), 0.0f);
    EXPECT_EQ(QoCosAng(INT32_MAX), QoSinAng(0x3FFF));  // the + 0x4000 wraps
    // Cosine is exactly 0 at a quarter turn, so the tangent is infinite there; either sign passes.
    EXPECT_TRUE(std::isinf(QoTanAng(0x4000)));
    EXPECT_EQ(QoTanAng(0), 0.0f);
    EXPECT_NEAR(QoTanAng(0x2000), 1.0f, 1e-6f);
}

TEST(QoSinf, FoldAndPolynomial) {
    EXPECT_EQ(QoSinf(0.0f), 0.0f);
    EXPECT_NEAR(QoSinf(kQoHalfPi), 1.0f, 4e-6f);
    for (float x = -10.0f; x < 10.0f; x += 0.01f) {
        ASSERT_NEAR(QoSinf(x), std::sin(static_cast<double>(x)), 4e-6) << x;
        ASSERT_NEAR(QoSinf(-x), -QoSinf(x), 1e-6f) << x;
        // The cosine is pinned bit for bit in value to the sine of the float sum x + half pi,
        // rounding of that sum included.
        ASSERT_EQ(QoCosf(x), QoSinf(x + kQoHalfPi));
    }
}

TEST(QoSinf, LargeArgumentsStayDefined) {
    // Beyond the 32-bit range of the fixed-point count the fold still uses
    // the count's low 24 bits, so the result stays a sine of the argument.
    EXPECT_NEAR(QoSinf(1000.0f), std::sin(1000.0), 1e-4);
    // The tolerance is wider than at 1000 because floats are coarser here: neighbours are 2^-11
    // apart near 5000 against 2^-14 near 1000.
    EXPECT_NEAR(QoSinf(-5000.0f), std::sin(-5000.0), 1e-3);
    // A NaN result would fail these three checks too, because no comparison with NaN is true.
    EXPECT_LE(std::fabs(QoSinf(1e30f)), 1.0f);
    EXPECT_LE(std::fabs(QoSinf(-std::numeric_limits<float>::infinity())), 1.0f);
    EXPECT_LE(std::fabs(QoSinf(kAngleNaN)), 1.0f);
}

TEST(QoSinCosf, SharedReduction) {
    float s;
    float c;
    QoSinCosf(kQoHalfPi, &s, &c);
    // 0.99999994f is 1 - 2^-24, the largest float below 1: the shared reduction does not give
    // exactly 1 here.
    EXPECT_EQ(s, 0.99999994f);
    EXPECT_NEAR(c, 0.0f, 5e-7f);

    QoSinCosf(kQoPi, &s, &c);
    EXPECT_EQ(Bits(s), Bits(-0.0f));
    EXPECT_EQ(c, -1.0f);

    QoSinCosf(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);

    for (float x = -20.0f; x < 20.0f; x += 0.007f) {
        QoSinCosf(x, &s, &c);
        ASSERT_NEAR(s, std::sin(static_cast<double>(x)), 2e-6) << x;
        ASSERT_NEAR(c, std::cos(static_cast<double>(x)), 2e-6) << x;
    }
    EXPECT_NEAR(QoTanf(0.5f), std::tan(0.5), 1e-6);
    EXPECT_EQ(QoTanf(0.0f), 0.0f);

    // Huge arguments are meaningless but must not overflow a conversion.
    QoSinCosf(1e20f, &s, &c);
    // No result is checked for these two calls; they only have to return.
    QoSinCosf(kAngleNaN, &s, &c);
}

TEST(QoASinf, KernelAndSaturation) {
    EXPECT_EQ(QoASinf(1.0f), kQoHalfPi);
    EXPECT_EQ(QoASinf(-1.0f), -kQoHalfPi);
    EXPECT_EQ(QoASinf(0.5f), 0.52359879f);
    EXPECT_EQ(QoASinf(1.5f), kQoHalfPi);
    EXPECT_EQ(QoASinf(-2.0f), -kQoHalfPi);
    EXPECT_EQ(QoASinf(1e30f), kQoHalfPi);  // no inf / inf inside the kernel
    EXPECT_EQ(QoASinf(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(QoACosf(0.0f), kQoHalfPi);
    EXPECT_EQ(QoACosf(1.5f), 0.0f);
    // Below -1 the input saturates as if it were -1, so the result is pi and not NaN.
    EXPECT_EQ(QoACosf(-1.5f), kQoPi);
    EXPECT_EQ(QoACosf(-1e30f), kQoPi);
    EXPECT_EQ(QoACosf(1.0f), 0.0f);
    for (float x = -1.0f; x <= 1.0f; x += 0.001f) {
        ASSERT_NEAR(QoASinf(x), std::asin(static_cast<double>(x)), 1.5e-6) << x;
        ASSERT_NEAR(QoACosf(x), std::acos(static_cast<double>(x)), 1.5e-6) << x;
    }
}

TEST(QoATan, ReductionsAndConstants) {
    EXPECT_EQ(QoATan(1.0f), 0.78539824f);
    EXPECT_EQ(QoATan(1e30f), kQoHalfPi);
    EXPECT_EQ(QoATan(0.0f), 0.0f);
    EXPECT_EQ(QoATan(std::numeric_limits<float>::infinity()), kQoHalfPi);
    // The reciprocal of this argument lands exactly on 2 - sqrt(3).
    EXPECT_EQ(QoATan(3.73205018f), 1.30899692f);
    // The reference is taken at the same accumulated x, so rounding in the loop step does not add
    // to the error.
    for (float x = -50.0f; x < 50.0f; x += 0.013f) {
        ASSERT_NEAR(QoATan(x), std::atan(static_cast<double>(x)), 3e-7) << x;
        ASSERT_EQ(QoATan(-x), -QoATan(x)) << x;
    }
}

TEST(QoATan2, EdgeCases) {
    struct Case {
        float y, x, want;
    };
    // Two rows need care. For (0, -0.0) the result is 0, where std::atan2 gives pi. For (-3,
    // 1e-40) the quotient is too large for a float, and the answer must still be exactly minus
    // half pi.
    const Case cases[] = {
        {0.0f, 5.0f, 0.0f},      {0.0f, -5.0f, kQoPi},        {0.0f, -0.0f, 0.0f},
        {3.0f, 0.0f, kQoHalfPi}, {-3.0f, 1e-40f, -kQoHalfPi}, {1.0f, 1.0f, 0.78539824f},
        {0.0f, -1.0f, kQoPi},    {1.0f, 0.0f, kQoHalfPi},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoATan2(c.y, c.x), c.want) << c.y << ", " << c.x;
    }
    EXPECT_FLOAT_EQ(QoATan2(1.0f, -1.0f), 3.0f * kQoQuarterPi);
    EXPECT_FLOAT_EQ(QoATan2(-1.0f, -1.0f), -3.0f * kQoQuarterPi);
    // Stops short of pi on both sides, where the angle jumps from pi to -pi and a tiny rounding
    // difference would look like a full turn of error.
    for (float a = -3.1f; a < 3.1f; a += 0.01f) {
        const float y = 2.0f * std::sin(a);
        const float x = 2.0f * std::cos(a);
        ASSERT_NEAR(QoATan2(y, x), std::atan2(y, x), 5e-7) << a;
    }
}

TEST(QoAngles, ConversionsToSixteenBits) {
    // Converting radians truncates, so a quarter turn comes out as 16383, one short of 0x4000.
    // QoASinAng and QoACosAng below do reach 0x4000 exactly.
    EXPECT_EQ(QoATan2Ang(1.0f, 0.0f), 16383);
    EXPECT_EQ(QoATan2Ang(0.0f, -1.0f), 32767);
    EXPECT_EQ(QoATan2Ang(-1.0f, 0.0f), -16383);
    EXPECT_EQ(QoATan2Ang(kAngleNaN, 1.0f), 0);

    EXPECT_EQ(QoASinAng(1.0f), 0x4000);
    EXPECT_EQ(QoASinAng(-1.0f), -0x4000);
    // 30 degrees is 65536 / 12 = 5461.33 units, giving 5461.
    EXPECT_EQ(QoASinAng(0.5f), 5461);
    EXPECT_EQ(QoASinAng(0.70710677f), 0x2000);
    EXPECT_EQ(QoASinAng(3.0f), 0x4000);
    EXPECT_EQ(QoASinAng(-1e30f), -0x4000);
    EXPECT_EQ(QoASinAng(0.0f), 0);
    EXPECT_EQ(QoASinAng(kAngleNaN), 0);
    for (float x = -1.0f; x <= 1.0f; x += 0.0007f) {
        const double want = std::asin(static_cast<double>(x)) * 65536.0 / kTwoPi;
        // Eleven units are about 0.06 degrees, so this arcsine is much coarser than QoASinf.
        ASSERT_NEAR(QoASinAng(x), want, 11.0) << x;
    }

    EXPECT_EQ(QoACosAng(1.0f), 0);
    EXPECT_EQ(QoACosAng(0.0f), 0x4000);
    EXPECT_EQ(QoACosAng(-1.0f), 0x8000);
}

// The result lies in 0 to 0xFFFF: the count is truncated toward zero first and then cut to 16
// bits. For example -1.5 becomes -1, then 0xFFFF.
TEST(QoAngles, UnitCountsWrapToSixteenBits) {
    EXPECT_EQ(QoAngFromUnits(16383.9f), 16383);
    EXPECT_EQ(QoAngFromUnits(-1.5f), 0xFFFF);  // -1, truncated toward zero
    EXPECT_EQ(QoAngFromUnits(65536.0f * 3.0f + 5.0f), 5);
    EXPECT_EQ(QoAngFromUnits(4294967296.0f * 1024.0f + 65536.0f * 8.0f), 0);  // past 32 bits
    // 1e19 is beyond a signed 64-bit integer. Floats of that size are multiples of 65536, so 0 is
    // also the true wrapped value.
    EXPECT_EQ(QoAngFromUnits(1e19f), 0);
    EXPECT_EQ(QoAngFromUnits(kAngleNaN), 0);
}

TEST(QoAngles, Difference) {
    // 0x0010 - 0xFFF0 is -0xFFE0; its low 16 bits, 0x0020, read as signed give the short way
    // round.
    EXPECT_EQ(QoAngleDiff(0x0010, 0xFFF0), 0x20);
    EXPECT_EQ(QoAngleDiff(0xFFF0, 0x0010), -0x20);
    // Exactly half a turn comes out negative in both directions, so the result range is -0x8000 to
    // 0x7FFF.
    EXPECT_EQ(QoAngleDiff(0, 0x8000), -0x8000);
    EXPECT_EQ(QoAngleDiff(0x8000, 0), -0x8000);
    EXPECT_EQ(QoAngleDiff(INT32_MIN, INT32_MAX), 1);  // no signed overflow
}

TEST(QoAngles, TurnsOppositeWaysAndWrap) {
    EXPECT_EQ(QoAngleTurnA(0x1000, 0x4000), 0x5000);
    // 0x1000 - 0x4000 = -0x3000, which wraps to 0xD000; unlike QoAngleDiff the turns return
    // unsigned 16-bit values.
    EXPECT_EQ(QoAngleTurnB(0x1000, 0x4000), 0xD000);  // below 0 wraps
    EXPECT_EQ(QoAngleTurnA(0xE000, 0x4000), 0x2000);  // past a turn wraps
    EXPECT_EQ(QoAngleTurnB(0xE000, 0x4000), 0xA000);
    EXPECT_EQ(QoAngleTurnA(-0x2000, 0x4000), 0x2000);  // only the low 16 bits count
    EXPECT_EQ(QoAngleTurnB(INT32_MIN, INT32_MAX), 1);  // no signed overflow
    for (int bearing : {0, 0x3FFF, 0x8000, 0xFFFF})
        EXPECT_EQ(QoAngleDiff(QoAngleTurnA(bearing, 0x4000), QoAngleTurnB(bearing, 0x4000)),
                  -0x8000);  // half a turn apart
}

TEST(QoFloatHelpers, SelectionAndLimits) {
    // The test is x >= 0, so -0.0 selects the first value, while NaN fails the comparison and
    // selects the second.
    EXPECT_EQ(QoFSel(-0.0f, 1.0f, 2.0f), 1.0f);
    EXPECT_EQ(QoFSel(-1e-30f, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(QoFSel(kAngleNaN, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(QoFabs(-3.0f), 3.0f);
    EXPECT_EQ(Bits(QoFabs(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(Bits(QoFMax(2.0f, -0.0f)), Bits(2.0f));
    EXPECT_EQ(Bits(QoFMax(0.0f, -0.0f)), Bits(-0.0f));  // a tie gives b
    EXPECT_EQ(Bits(QoFMin(-0.0f, 0.0f)), Bits(0.0f));
    // When the comparison fails the second argument is returned, so NaN in second place comes
    // through and NaN in first place is dropped.
    EXPECT_TRUE(std::isnan(QoFMin(1.0f, kAngleNaN)));
    EXPECT_EQ(QoFMax(kAngleNaN, 1.0f), 1.0f);
    EXPECT_EQ(QoFSign(-0.0f), 0.0f);
    EXPECT_EQ(QoFSign(kAngleNaN), 0.0f);
    EXPECT_EQ(QoFSign(-3.0f), -1.0f);
    EXPECT_EQ(QoFSign(1e-40f), 1.0f);
}

TEST(QoFloatHelpers, GuardedDivision) {
    // The true quotient is 1e-10, but 1e-30 * 1e-20 is below the smallest float, and that counts
    // as a zero divisor.
    EXPECT_EQ(QoSafeDiv(1e-30f, 1e-20f), 0.0f);  // the product underflows
    EXPECT_EQ(QoSafeDiv(5.0f, 0.0f), 0.0f);
    EXPECT_EQ(QoSafeDiv(6.0f, 3.0f), 2.0f);
    // The cap replaces the quotient when the divisor is small or negative: 1 / 0.01 would be 100,
    // yet 5000 is returned, while 0.02 divides normally.
    EXPECT_EQ(QoSafeDivCapped(1.0f, 0.01f), 5000.0f);
    EXPECT_EQ(QoSafeDivCapped(1.0f, -3.0f), 5000.0f);
    EXPECT_EQ(QoSafeDivCapped(1.0f, 0.02f), 50.0f);
    EXPECT_EQ(QoSafeDivCapped(0.0f, 0.5f), 0.0f);
}

TEST(QoFloatHelpers, RoundingToWholeNumbers) {
    struct Case {
        float x, floor, ceil, trunc;
    };
    const Case cases[] = {
        {-0.5f, -1.0f, 0.0f, 0.0f},
        {2.0f, 2.0f, 2.0f, 2.0f},
        {0.25f, 0.0f, 1.0f, 0.0f},
        {-0.25f, -1.0f, 0.0f, 0.0f},
        {-1.5f, -2.0f, -1.0f, -1.0f},
        {-2.7f, -3.0f, -2.0f, -2.0f},
        {1e9f, 1e9f, 1e9f, 1e9f},
        {-2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
        // Beyond the 32-bit range the value is whole already.
        {3e9f, 3e9f, 3e9f, 3e9f},
        {-1e20f, -1e20f, -1e20f, -1e20f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QoFloor(c.x), c.floor) << c.x;
        EXPECT_EQ(QoCeil(c.x), c.ceil) << c.x;
        EXPECT_EQ(QoTrunc(c.x), c.trunc) << c.x;
    }
    // Positive zero is required, where std::ceil gives -0.0; the table above cannot tell the two
    // apart.
    EXPECT_EQ(Bits(QoCeil(-0.25f)), Bits(0.0f));
    EXPECT_TRUE(std::isnan(QoFloor(kAngleNaN)));
}

TEST(QoFloatHelpers, IntegerConversionSaturates) {
    EXPECT_EQ(QoFtoI(-2.7f), -2);
    // 2147483520 is 2^31 - 128, the largest float that fits an int. The next float up is 2^31,
    // which must saturate.
    EXPECT_EQ(QoFtoI(2147483520.0f), 2147483520);
    EXPECT_EQ(QoFtoI(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(QoFtoI(2147483648.0f), INT32_MAX);
    EXPECT_EQ(QoFtoI(-3e9f), INT32_MIN);
    EXPECT_EQ(QoFtoI(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(QoFtoI(kAngleNaN), 0);
}

TEST(QoFloatHelpers, Roots) {
    // Negative and NaN inputs give 0 instead of NaN, and QoRSqrt(0) gives 0 instead of infinity.
    EXPECT_EQ(QoSqrt(-4.0f), 0.0f);
    EXPECT_EQ(QoSqrt(9.0f), 3.0f);
    EXPECT_EQ(QoSqrt(kAngleNaN), 0.0f);
    EXPECT_EQ(QoRSqrt(0.0f), 0.0f);
    EXPECT_EQ(QoRSqrt(4.0f), 0.5f);
    EXPECT_EQ(QoRSqrt(-1.0f), 0.0f);
}

TEST(VuScalar, NamesShareTheEngineFunctions) {
    // Comparing addresses proves that these names are the same functions; a forwarding wrapper
    // would fail. Note that VuASin returns a 16-bit angle whereas VuATan2 returns radians.
    EXPECT_EQ(&VuFabs, &QoFabs);
    EXPECT_EQ(&VuSafeDiv, &QoSafeDiv);
    EXPECT_EQ(&VuFloor, &QoFloor);
    EXPECT_EQ(&VuSqrt, &QoSqrt);
    EXPECT_EQ(&VuSinAng, &QoSinAng);
    EXPECT_EQ(&VuASin, &QoASinAng);
    EXPECT_EQ(&VuATan2, &QoATan2);
    EXPECT_EQ(VuSinAng(0x4000), 1.0f);
    EXPECT_EQ(VuASin(1.0f), 0x4000);
}
