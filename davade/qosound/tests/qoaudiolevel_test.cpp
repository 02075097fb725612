/*
 * Checks both level conversions in range and at their limits: gains of 0 or less give -100 dB,
 * levels of -100 dB or less give 0, and louder inputs stop at unity.
 */
#include "davade/qosound/qoaudiolevel.h"

#include <gtest/gtest.h>

TEST(AudioLevel, ConvertsGainsAndDecibels) {
    const struct {
        float gain;
        float db;
    } toDb[] = {{0.0f, -100.0f}, {-1.0f, -100.0f}, {1.0f, 0.0f},
                {2.0f, 0.0f},    {0.5f, -6.0206f}, {0.1f, -20.0f}};
    for (const auto& c : toDb)
        EXPECT_NEAR(QoLinearToDb(c.gain), c.db, 0.01f) << c.gain;
    const struct {
        float db;
        float gain;
    } toLinear[] = {{-100.0f, 0.0f}, {-150.0f, 0.0f}, {0.0f, 1.0f},
                    {3.0f, 1.0f},    {-6.02f, 0.5f},  {-20.0f, 0.1f}};
    for (const auto& c : toLinear)
        EXPECT_NEAR(QoDbToLinear(c.db), c.gain, 0.001f) << c.db;
}
