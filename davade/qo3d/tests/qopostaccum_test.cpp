// The motion-accumulation weights, the sub-frame jitter and the step query.
#include "davade/qo3d/qopostaccum.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostcontrol.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qopostjitter.h"

#include <gtest/gtest.h>

namespace {

class PostAccum : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test. The registry pointer must be cleared because tests point it
    // at a filter on their own stack, which is gone once the test returns. The 640 x 480 screen is
    // what the jitter offsets are divided by.
    static void Reset() {
        QoPostFilters.motionAccum = nullptr;
        QoMotionAccumResetForTests();
        QoPostControlResetForTests();
        QoScreenWidth = 640;
        QoScreenHeight = 480;
    }
};

// Each weight is the share of the new sample in the blend. With 1, 1/2, 1/3 and 1/4, the first
// sample replaces what was there and all four end up with an equal 1/4. A sample count of zero or
// less still gives one weight of 1.
TEST_F(PostAccum, TheWeightsBlendARunningWeightedMean) {
    struct Case {
        const char* name;
        int32_t samples;
        float bias;
        int32_t jitter, period;
        int32_t count;
        float weights[4];
    } const cases[] = {
        {"equal: a plain running mean", 4, 0.0f, 1, 4, 4, {1.0f, 0.5f, 1.0f / 3.0f, 0.25f}},
        {"bias 1: 1/3 and 2/3", 2, 1.0f, 1, 2, 2, {1.0f, 2.0f / 3.0f}},
        {"jitter with the period of the samples",
         4,
         0.0f,
         3,
         4,
         4,
         {1.0f, 0.5f, 1.0f / 3.0f, 0.25f}},
        {"jitter over a longer period", 2, 0.0f, 2, 4, 2, {0.5f, 0.25f}},
        {"none: one", 0, 0.0f, 1, 0, 1, {1.0f}},
        {"negative: one", -3, 2.0f, 1, 0, 1, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float w[kQoMotionAccumWeights];
        ASSERT_EQ(QoMotionAccumWeights(c.samples, c.bias, c.jitter, c.period, w), c.count);
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_NEAR(w[i], c.weights[i], 1e-6f) << i;
    }
    // Beyond the table: its 256 weights, the last 1/256.
    float w[kQoMotionAccumWeights];
    // The series is cut off, not rescaled: entry 255 is 1/256, as in a plain mean, although 1000
    // samples were asked for.
    EXPECT_EQ(QoMotionAccumWeights(1000, 0.0f, 1, 1000, w), kQoMotionAccumWeights);
    EXPECT_NEAR(w[255], 1.0f / 256.0f, 1e-6f);
}

TEST_F(PostAccum, TheJitterFollowsThePatternOfItsCount) {
    struct Case {
        int32_t count, counter;
        // With count 2, counters 3 and 5 give different offsets, so the pattern is longer than its
        // count. A count of 5 has no pattern and gives a zero offset, yet still a matrix.
        float x, y;  // pixels
    } const cases[] = {
        {2, 0, -0.5f, 0.5f},    {2, 3, 0.5f, 0.5f},   {2, 5, 0.5f, -0.5f}, {3, 2, 0.0f, 0.5f},
        {3, 11, 0.0f, -0.5f},   {4, 6, -0.5f, -0.5f}, {8, 7, 0.0f, -1.0f}, {16, 9, -1.0f, 1.0f},
        {16, 31, -1.0f, -1.0f}, {5, 3, 0.0f, 0.0f},
    };
    QoMotionAccumFilter f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.counter);
        f.jitterSamples = c.count;
        f.subFrameCounter = c.counter;
        const QoMtx* m = QoMotionAccumJitterMatrix(&f);
        ASSERT_NE(m, nullptr);
        // Pixels are divided by the screen size: -0.5 becomes -0.5 / 640 = -0.00078125.
        EXPECT_FLOAT_EQ(m->m[3][0], c.x / 640.0f);
        EXPECT_FLOAT_EQ(m->m[3][1], c.y / 480.0f);
        EXPECT_FLOAT_EQ(m->m[0][0], 1.0f);
        EXPECT_FLOAT_EQ(m->m[3][3], 1.0f);
        EXPECT_FLOAT_EQ(m->m[2][0], 0.0f);
    }
    // A single sample needs no jitter, and the result is null instead of an identity.
    f.jitterSamples = 1;
    EXPECT_EQ(QoMotionAccumJitterMatrix(&f), nullptr);

    // The query: only the made and enabled filter.
    f.jitterSamples = 4;
    EXPECT_EQ(QoMotionAccumJitterQuery(), nullptr);
    QoPostFilters.motionAccum = &f;
    EXPECT_EQ(QoMotionAccumJitterQuery(), nullptr);
    f.enabled = 1;
    EXPECT_NE(QoMotionAccumJitterQuery(), nullptr);
}

TEST_F(PostAccum, TheStepQueryAnswersOncePerCapturedFrame) {
    QoMotionAccumFilter f;
    f.samplesPerFrame = 4;
    QoMotionAccumCaptureStep = 1.0f / 30.0f;
    int32_t flag = -1;
    QoMotionAccumStepPending = 1;
    // Without a filter the query must not use up the pending step, which is still 1 afterwards.
    EXPECT_EQ(QoMotionAccumStepQuery(&flag), 0.0f) << "no filter";
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(QoMotionAccumStepPending, 1);

    QoPostFilters.motionAccum = &f;
    f.pendingOutput = 1;
    // The captured frame's step is shared among its samples: (1/30) / 4 = 1/120. This answer
    // clears the pending word, so the next query gets 0.
    EXPECT_FLOAT_EQ(QoMotionAccumStepQuery(&flag), 1.0f / 120.0f);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(QoMotionAccumStepPending, 0);
    // Set to -1 again so that the 1 below is known to come from this call.
    flag = -1;
    EXPECT_EQ(QoMotionAccumStepQuery(&flag), 0.0f) << "the second query of the frame";
    EXPECT_EQ(flag, 1);
    // The flag pointer is optional.
    EXPECT_EQ(QoMotionAccumStepQuery(nullptr), 0.0f);
}

}  // namespace
