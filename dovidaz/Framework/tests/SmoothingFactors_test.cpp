/*
 * Checks the smoothing factors computed from a frame's length, the approach helpers that take such
 * factors, the tolerance comparisons and the matrix blend. FrameworkSetTimeFactors fills a shared
 * table from a table of half-lives, and the tests compare its entries with SmoothingFactor.
 * Because the factors and their accumulator are global, the fixture resets them around each test.
 */
#include "dovidaz/Framework/SmoothingFactors.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qotypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Smoothing : public ::testing::Test {
protected:
    void SetUp() override { FrameworkTimeFactorsResetForTests(); }
    void TearDown() override { FrameworkTimeFactorsResetForTests(); }
};

TEST_F(Smoothing, FactorsFollowTheHalfLivesAndRecomputeAlike) {
    // A non-zero start makes the reset to 0 visible.
    FrameworkTimeFactorAccumulator = 5.0f;
    FrameworkSetTimeFactors(1.0f / 30.0f);
    EXPECT_EQ(FrameworkTimeFactorAccumulator, 0.0f);
    EXPECT_EQ(kFrameworkTimeFactorHalfLives[4], 0.1f);
    // The factor is 1 - 2^(-dt / T): with T 0.1 and dt 1/30 that is 1 - 2^(-1/3), about 0.2063.
    EXPECT_NEAR(FrameworkTimeFactors[4], 0.2063f, 1e-4f);  // T 0.1
    EXPECT_NEAR(FrameworkTimeFactors[9], 0.0228f, 1e-4f);  // T 1
    for (int32_t i = 0; i < kFrameworkTimeFactors; ++i) {
        const float t = kFrameworkTimeFactorHalfLives[i];
        EXPECT_NEAR(FrameworkTimeFactors[i], SmoothingFactor(t, 1.0f / 30.0f), 1e-6f) << t;
        // A longer half-life gives a smaller factor, so this also requires the half-life table to
        // stay in ascending order.
        if (i > 0) {
            EXPECT_LT(FrameworkTimeFactors[i], FrameworkTimeFactors[i - 1]);
        }
    }
    float first[kFrameworkTimeFactors];
    std::copy(std::begin(FrameworkTimeFactors), std::end(FrameworkTimeFactors), first);
    FrameworkSetTimeFactors(1.0f / 30.0f);
    for (int32_t i = 0; i < kFrameworkTimeFactors; ++i)
        EXPECT_EQ(FrameworkTimeFactors[i], first[i]);
    EXPECT_FLOAT_EQ(SmoothingFactor(1.0f, 1.0f), 0.5f);
}

TEST_F(Smoothing, ApproachesMoveByTheFactorAndClampTheStep) {
    float v = 0.0f;
    EXPECT_EQ(ApproachValue(&v, 10.0f, 0.25f), &v);
    EXPECT_FLOAT_EQ(v, 2.5f);
    // Half of the distance 100 is 50, which the maximum cuts to 10 in either direction; half of 10
    // is 5 and passes uncut.
    const struct {
        float from, target, factor, maximum, expected;
    } cases[] = {
        {0.0f, 100.0f, 0.5f, 10.0f, 10.0f},
        {0.0f, -100.0f, 0.5f, 10.0f, -10.0f},
        {0.0f, 10.0f, 0.5f, 10.0f, 5.0f},
        {4.0f, 4.0f, 0.5f, 1.0f, 4.0f},
    };
    for (const auto& c : cases) {
        float value = c.from;
        EXPECT_EQ(ApproachValueClamped(&value, c.target, c.factor, c.maximum), &value);
        EXPECT_FLOAT_EQ(value, c.expected) << c.target;
    }
}

TEST_F(Smoothing, ToleranceComparisons) {
    EXPECT_TRUE(IntWithin(5, 8, 3));
    EXPECT_FALSE(IntWithin(5, 9, 3));
    // In 32 bits this difference would wrap to 1 and pass as within.
    EXPECT_FALSE(IntWithin(INT32_MIN, INT32_MAX, INT32_MAX));  // no overflow
    EXPECT_TRUE(FloatWithin(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(FloatWithin(1.0f, 1.6f, 0.5f));
    const struct {
        float a, b;
        bool equal;
    } cases[] = {
        {0.0f, 0.0f, false},  // 0 / 0
        {1.0f, 1.0f, true},    {-3.0f, -3.0f, true},
        {-1.0f, -2.0f, false},  // negative pairs are not all equal
        {-1.0f, 1.0f, false},  {1.0f, std::nextafter(1.0f, 2.0f), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatNearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(Smoothing, MatrixBlendTakesEachEndAndSlerpsBetween) {
    QoMtx a;
    QoMtx b;
    QoMtxSetIdentity(&a);
    QoMtxSetIdentity(&b);
    // b: a quarter turn about z, translated.
    b.m[0][0] = 0.0f;
    b.m[0][1] = 1.0f;
    b.m[1][0] = -1.0f;
    b.m[1][1] = 0.0f;
    a.m[3][0] = 1.0f;
    b.m[3][0] = 3.0f;
    b.m[3][2] = 4.0f;
    a.m[0][3] = 7.0f;  // column 3 comes out (0, 0, 0, 1)

    // At 0.5 the quarter turn becomes 45 degrees, so sine and cosine are both sqrt(0.5); a plain
    // average of the entries would give 0.5. The translation is averaged: (1 + 3) / 2 = 2 and (0 +
    // 4) / 2 = 2.
    const struct {
        float t;
        float cosine, sine, tx, tz;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 0.0f, 1.0f, 3.0f, 4.0f},
        {0.5f, std::sqrt(0.5f), std::sqrt(0.5f), 2.0f, 2.0f},
    };
    for (const auto& c : cases) {
        QoMtx out;
        VuMtxBlend(&out, &a, &b, c.t);
        EXPECT_NEAR(out.m[0][0], c.cosine, 1e-5f) << c.t;
        EXPECT_NEAR(out.m[0][1], c.sine, 1e-5f) << c.t;
        EXPECT_NEAR(out.m[1][0], -c.sine, 1e-5f) << c.t;
        EXPECT_NEAR(out.m[2][2], 1.0f, 1e-5f) << c.t;
        EXPECT_FLOAT_EQ(out.m[3][0], c.tx);
        EXPECT_FLOAT_EQ(out.m[3][2], c.tz);
        EXPECT_EQ(out.m[0][3], 0.0f);
        EXPECT_EQ(out.m[3][3], 1.0f);
    }
}

}  // namespace
