#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct RandTest : ::testing::Test {
    void SetUp() override { QoRandResetForTests(); }
    void TearDown() override { QoRandResetForTests(); }
};

// Park and Miller's reference: 16807 * a mod (2^31 - 1) in 64 bits.
int32_t MinStdReference(int32_t a) {
    const int64_t m = 2147483647;
    int64_t r = (static_cast<int64_t>(a) * 16807) % m;
    if (r < 0) {
        r += m;
    }
    return static_cast<int32_t>(r);
}

}  // namespace

TEST_F(RandTest, LinearCongruentialSequence) {
    EXPECT_EQ(QoRandGetSeed(), 0u);
    EXPECT_EQ(QoRand(), 1013904223u);
    EXPECT_EQ(QoRandGetSeed(), 1013904223u);
    EXPECT_EQ(QoRand(), 1013904223u * 1664525u + 1013904223u);  // wraps mod 2^32

    QoRandSetSeed(0);
    const float f = QoRandFloat();
    EXPECT_EQ(f, static_cast<float>(1013904223u & 0x7FFFFFu) / 8388608.0f);
    EXPECT_NEAR(f, 0.8668f, 1e-4f);

    QoRandSetSeed(0xFFFFFFFFu);
    EXPECT_EQ(QoRand(), 0xFFFFFFFFu * 1664525u + 1013904223u);
}

TEST_F(RandTest, FloatStaysBelowOne) {
    // A seed whose step has low 23 bits all 0 gives exactly 0; all ones gives
    // the largest value, 1 - 2^-23. Seeds are found by inverting the step.
    const uint32_t inverseMul = 4276115653u;  // 1664525^-1 mod 2^32
    ASSERT_EQ(1664525u * inverseMul, 1u);
    const auto seedFor = [&](uint32_t next) { return (next - 1013904223u) * inverseMul; };
    QoRandSetSeed(seedFor(0x12800000u));
    EXPECT_EQ(QoRandFloat(), 0.0f);
    QoRandSetSeed(seedFor(0x007FFFFFu));
    EXPECT_EQ(QoRandFloat(), 1.0f - 1.0f / 8388608.0f);
    for (int i = 0; i < 100000; ++i) {
        const float v = QoRandFloat();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

TEST_F(RandTest, CallerSeedsLeaveTheEngineSeedAlone) {
    QoRandSetSeed(77);
    uint32_t mine = 0;
    EXPECT_EQ(QoRandSeeded(&mine), 1013904223u);
    EXPECT_EQ(mine, 1013904223u);
    uint32_t other = 0;
    EXPECT_EQ(QoRandFloatSeed(&other), static_cast<float>(1013904223u & 0x7FFFFFu) / 8388608.0f);
    EXPECT_EQ(other, 1013904223u);
    EXPECT_EQ(QoRandGetSeed(), 77u);
}

TEST_F(RandTest, SixteenBitGenerator) {
    EXPECT_EQ(QoRand16(), 48098);
    EXPECT_EQ(QoRand16(), static_cast<int>((48098u * 9421u + 1u) & 0xFFFFu));
    for (int i = 0; i < 1000; ++i) {
        const int v = QoRand16();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 0xFFFF);
    }
    QoRand16Reset();
    EXPECT_EQ(QoRand16GetState(), 4965u);
    EXPECT_EQ(QoRand16(), 48098);
}

TEST_F(RandTest, FifteenBitGeneratorStaysInRangeAndReseeds) {
    // From the start seed 1: (214013 + 2531011) >> 16 & 0x7FFF.
    EXPECT_EQ(QoRand15(), 41);
    EXPECT_EQ(QoRand15GetSeed(), 2745024u);
    int32_t high = 0;
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = QoRand15();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kQoRand15Max);
        high = v > high ? v : high;
    }
    EXPECT_GT(high, 32000);  // the whole range is reached
    QoRand15SetSeed(1);
    EXPECT_EQ(QoRand15(), 41);
    // The other generators are not stepped by it.
    EXPECT_EQ(QoRandGetSeed(), 0u);
    QoRandResetForTests();
    EXPECT_EQ(QoRand15GetSeed(), 1u);
}

TEST_F(RandTest, MinimalStandardGenerator) {
    // The global seed starts at 1 and is stepped as 1 ^ 0x75BD924.
    const int32_t first = QoRandMinStd(nullptr);
    EXPECT_EQ(first, MinStdReference(1 ^ 0x75BD924) ^ 0x75BD924);
    EXPECT_EQ(QoRandMinStd(nullptr), MinStdReference(first ^ 0x75BD924) ^ 0x75BD924);

    // A caller seed of 0 is treated as 1 (and written back).
    int32_t seed = 0;
    int32_t one = 1;
    EXPECT_EQ(QoRandMinStd(&seed), QoRandMinStd(&one));
    EXPECT_EQ(seed, one);

    // Schrage's method matches the 64-bit reference for every kind of seed,
    // negative ones included.
    for (int32_t s : {2, 12345, 0x7FFFFFFF, -1, -123456789, INT32_MIN, 0x75BD925}) {
        int32_t p = s;
        const int32_t got = QoRandMinStd(&p);
        EXPECT_EQ(got, MinStdReference(s ^ 0x75BD924) ^ 0x75BD924) << s;
        EXPECT_EQ(p, got);
        EXPECT_GE(got, 0);
    }

    // The seed 0x75BD924 makes a = 0, a fixed point.
    int32_t stuck = 0x75BD924;
    EXPECT_EQ(QoRandMinStd(&stuck), 0x75BD924);
    EXPECT_EQ(QoRandMinStd(&stuck), 0x75BD924);
}

TEST_F(RandTest, MinimalStandardFloat) {
    int32_t seed = 99;
    int32_t copy = 99;
    EXPECT_EQ(QoRandMinStdFloat(&seed), static_cast<float>(QoRandMinStd(&copy)) * 4.656613e-10f);
    // Results within 64 of 2^31 would round to exactly 1; they stay below.
    // Find a seed whose next value is 0x7FFFFFFF: a = 0x7FFFFFFF ^ mask.
    const int32_t want = 0x7FFFFFFF ^ 0x75BD924;  // a after the step
    // a_next = 16807 * a mod m, so a = want * 16807^-1 mod m.
    int64_t inv = 1;
    for (int64_t b = 16807, e = 2147483647 - 2; e > 0; e >>= 1) {
        if (e & 1) {
            inv = inv * b % 2147483647;
        }
        b = b * b % 2147483647;
    }
    int32_t top = static_cast<int32_t>(want * inv % 2147483647) ^ 0x75BD924;
    int32_t check = top;
    ASSERT_EQ(QoRandMinStd(&check), 0x7FFFFFFF);
    const float f = QoRandMinStdFloat(&top);
    EXPECT_LT(f, 1.0f);
    EXPECT_EQ(f, 0.99999994f);
}
