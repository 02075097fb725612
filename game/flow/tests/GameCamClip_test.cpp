/*
 * Checks the two plane helpers on small worked cases. One clips a velocity to a plane and adds a
 * bias that depends on the kind and the frame time; the other tells whether a point lies outside a
 * plane pushed inward by a margin. The bias reads the global GameFrameTime, so the fixture resets
 * the flow state around each test.
 */
#include "game/flow/GameCamClip.h"

#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

namespace {

struct GameCamClip : ::testing::Test {
    void SetUp() override { GameFlowResetForTests(); }
    void TearDown() override { GameFlowResetForTests(); }
};

TEST_F(GameCamClip, ClipRemovesTheNormalPartAndAddsTheKindsBias) {
    struct Case {
        int32_t kind;
        float y;  // the part left along the normal, at 0.5 s a frame
    };
    // The bias scales with time: kind 1 gives -0.006 a second, so -0.003 at 0.5 s.
    const Case cases[] = {{0, 0.0f},    {1, -0.003f}, {2, 0.0075f},
                          {3, -0.025f}, {4, 0.0f},    {-1, 0.0f}};
    GameFrameTime = 0.5f;
    const QoVec up{0.0f, 1.0f, 0.0f};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        const QoVec v{1.0f, -2.0f, 3.0f};
        QoVec out{};
        Velocity_ClipToPlane(&up, &v, &out, k.kind);
        EXPECT_FLOAT_EQ(out.x, 1.0f);
        EXPECT_FLOAT_EQ(out.y, k.y);
        EXPECT_FLOAT_EQ(out.z, 3.0f);
    }
    // A slanted normal, clipped in place.
    const float s = 0.70710678f;
    const QoVec n{s, 0.0f, s};
    QoVec v{2.0f, 5.0f, 0.0f};
    Velocity_ClipToPlane(&n, &v, &v, 0);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 5.0f);
    EXPECT_FLOAT_EQ(v.z, -1.0f);
}

TEST_F(GameCamClip, PointIsBeyondAPlaneInsideTheMargin) {
    const ScreenPlane left{{1.0f, 0.0f, 0.0f}, 2.0f};  // inside: x >= 2
    struct Case {
        float x, margin;
        bool beyond;
    };
    // The comparison is strict: x = 2.5 is exactly 0.5 inside and passes, while 2.4 is only 0.4
    // inside.
    const Case cases[] = {{1.0f, 0.0f, true},
                          {2.0f, 0.0f, false},
                          {2.4f, 0.5f, true},
                          {2.5f, 0.5f, false},
                          {9.0f, 0.5f, false}};
    for (const Case& k : cases) {
        const QoVec p{k.x, 7.0f, -3.0f};
        EXPECT_EQ(ScreenPlane_IsBeyond(&left, &p, k.margin), k.beyond) << k.x << " " << k.margin;
    }
}

}  // namespace
