/*
 * Checks that FrameworkTimerTick takes the scaled frame time off a countdown and returns 1 once
 * the result is zero or below, else 0.
 */
#include "dovidaz/Framework/FrameworkTimer.h"

#include "dovidaz/Framework/tests/FrameworkFixture.h"

namespace {

using FrameworkTimer = framework_test::FrameworkTest;

TEST_F(FrameworkTimer, CountsDownByTheScaledFrameTime) {
    framework->frameState.scaledFrameTime = 0.25f;
    struct Case {
        float timer;
        int32_t done;
        float left;
    };
    // Each value is an exact binary fraction, so the float results can be compared for equality.
    const Case cases[] = {
        {1.0f, 0, 0.75f},     {0.25f, 1, 0.0f},  // exactly one frame: done, at 0
        {0.125f, 1, -0.125f}, {0.0f, 1, -0.25f}, {-2.0f, 1, -2.25f},
    };
    for (const Case& c : cases) {
        float timer = c.timer;
        EXPECT_EQ(FrameworkTimerTick(&timer), c.done) << c.timer;
        EXPECT_EQ(timer, c.left) << c.timer;
    }
    // A paused framework (no frame time) leaves a running timer as it is.
    framework->frameState.scaledFrameTime = 0.0f;
    float timer = 0.5f;
    EXPECT_EQ(FrameworkTimerTick(&timer), 0);
    EXPECT_EQ(timer, 0.5f);
    EXPECT_EQ(FrameworkTimerTick(nullptr), 0);
}

TEST(FrameworkTimerAlone, WithoutAFrameworkNoTimePasses) {
    GameFramework* const kept = g_gameFramework;
    g_gameFramework = nullptr;
    float timer = 0.5f;
    EXPECT_EQ(FrameworkTimerTick(&timer), 0);
    EXPECT_EQ(timer, 0.5f);
    // Zero counts as done even when nothing is subtracted.
    timer = 0.0f;
    EXPECT_EQ(FrameworkTimerTick(&timer), 1);
    // Tests in one process share this global, so the kept pointer goes back.
    g_gameFramework = kept;
}

}  // namespace
