/*
 * Calls GizmoMixer_GetSourcePoint, which fills the caller's point with the mixer's position raised
 * by 1 in y and returns that same pointer, or null when either argument is null.
 */
#include <gtest/gtest.h>
#include "game/gizmokinds/variant1/Mixer.h"

TEST(MixerTopPointTest, TheTopPointIsOneUnitAboveTheMixer) {
    GizmoMixer mixer;
    mixer.Reset();
    mixer.position = {2.0f, 3.5f, -1.0f};
    // Nines match no expected coordinate, so a component left unwritten fails the test.
    QoVec point = {9.0f, 9.0f, 9.0f};
    EXPECT_EQ(GizmoMixer_GetSourcePoint(&mixer, &point), &point);
    EXPECT_FLOAT_EQ(point.x, 2.0f);
    EXPECT_FLOAT_EQ(point.y, 4.5f);
    EXPECT_FLOAT_EQ(point.z, -1.0f);
    // The mixer itself stays where it is.
    EXPECT_FLOAT_EQ(mixer.position.y, 3.5f);
    EXPECT_EQ(GizmoMixer_GetSourcePoint(&mixer, nullptr), nullptr);
    EXPECT_EQ(GizmoMixer_GetSourcePoint(nullptr, &point), nullptr);
}
