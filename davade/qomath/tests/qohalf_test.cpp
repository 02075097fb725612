/*
 * Checks the conversions between float and a 16-bit half format that treats the top exponent as an
 * ordinary one, and the packing of a normal and an alpha into a 32-bit colour. Decoding comes in
 * three forms that must agree, and encoding must undo it for each pattern.
 */
#include "davade/qomath/qohalf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

TEST(QoHalf, FloatToHalfTruncatesAndClamps) {
    // Out of range, only the exponent is clamped and the mantissa bits stay. 100000 is 1.52588 *
    // 2^16: exponent field 31 gives 0x7C00, and trunc(0.52588 * 1024) = 538 = 0x21A makes 0x7E1A.
    const struct {
        float f;
        uint16_t h;
    } cases[] = {
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {100000.0f, 0x7E1A},
        {1.00048828125f, 0x3C00},  // the eleventh mantissa bit is dropped
        {1e-10f, 0x02DF},
        {-1e-10f, 0x82DF},
        {0.5f, 0x3800},
        {1e30f, 0x7C00 | (std::bit_cast<uint32_t>(1e30f) & 0x7FFFFF) >> 13},
        {std::ldexp(1.0f, -15), 0x0000},  // 2^-15 has no mantissa bits: reads as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QoFloatToHalf(c.f), c.h) << c.f;
    }
}

TEST(QoHalf, HalfToFloatHasNoSpecialPatterns) {
    const struct {
        uint16_t h;
        float f;
    } cases[] = {
        {0x3C00, 1.0f},
        {0x0000, 0.0f},
        {0x7C00, 65536.0f},  // not infinity
        {0x7FFF, 131008.0f},
        {0x7E1A, 99968.0f},
        {0x0001, std::ldexp(1.0f + 1.0f / 1024.0f, -15)},
        {0x8000, -std::ldexp(1.0f, -15)},  // only the positive zero pattern is 0
        {0x02DF, std::ldexp(1.0f + 735.0f / 1024.0f, -15)},
        {0xC000, -2.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QoHalfToFloat(c.h), c.f) << std::hex << c.h;
        EXPECT_EQ(QoHalfToFloatReg(c.h), c.f) << std::hex << c.h;
        EXPECT_EQ(QoHalfToFloatBits(c.h), std::bit_cast<uint32_t>(c.f)) << std::hex << c.h;
    }
    EXPECT_NEAR(QoHalfToFloat(0x02DF), 5.2422e-05f, 1e-9f);
    // Only the low 16 bits of the register form count.
    EXPECT_EQ(QoHalfToFloatReg(0xABCD3C00u), 1.0f);
    EXPECT_EQ(QoHalfToFloatBits(0x10000u), 0u);
}

TEST(QoHalf, EveryPatternSurvivesARoundTrip) {
    // The counter is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        ASSERT_EQ(QoFloatToHalf(QoHalfToFloat(static_cast<uint16_t>(h))), h);
    }
}

TEST(QoNormalToColour, PacksTruncatedComponents) {
    // A component v becomes trunc((v + 1) * 127.5), so 0 gives 0x7F and 1 gives 0xFF. From the top
    // byte down the order is alpha, x, y, z.
    const QoVec up = {0, 0, 1};
    EXPECT_EQ(QoNormalToColour(&up, 1.0f), 0xFF7F7FFFu);
    const QoVec down = {-1, -1, -1};
    EXPECT_EQ(QoNormalToColour(&down, 0.0f), 0u);
    const QoVec mixed = {1, -0.5f, 0.25f};
    // x: 255, y: trunc(63.75) = 63, z: trunc(159.375) = 159, alpha trunc(127.5) = 127.
    EXPECT_EQ(QoNormalToColour(&mixed, 0.5f), 0x7FFF3F9Fu);
}

}  // namespace
