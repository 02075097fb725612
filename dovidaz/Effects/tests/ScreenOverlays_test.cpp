/*
 * Takes cameras from the engine's pool and checks their starting state, the refusal once every
 * slot is taken, and that a released record is handed out again.
 */
#include "dovidaz/Effects/ScreenOverlays.h"

#include "davade/qo3d/qocamera.h"

#include <gtest/gtest.h>

namespace {

// Cameras come from the engine's pool, filled for drawing; none when the
// pool is used up.
TEST(ScreenOverlays, CamerasComeFromThePoolReadyToDraw) {
    QoCameraPoolResetForTests();
    QoCamera* first = Camera_Alloc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QoCameraPoolBitmap(), 1u);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(first->mtx.m[r][c], identity[r][c]);
    EXPECT_EQ(first->fov, 0.75f);
    EXPECT_EQ(first->ortho, 0.0f);
    EXPECT_EQ(first->aspect, 0.0f) << "the screen's";
    EXPECT_EQ(first->nearclip, 0.15f);
    EXPECT_EQ(first->farclip, 10000.0f);
    EXPECT_EQ(first->nearOverride + first->farOverride, 0.0f);

    // Starts at 1 because the first camera already holds a slot, so the request after the loop
    // must find none left.
    for (int i = 1; i < kQoCameraPoolSize; ++i)
        ASSERT_NE(Camera_Alloc(), nullptr) << i;
    EXPECT_EQ(Camera_Alloc(), nullptr);
    QoCameraPoolRelease(first);
    EXPECT_EQ(Camera_Alloc(), first) << "the first free record";
    // The pool is full again here, so the reset keeps these cameras from leaking into other tests.
    QoCameraPoolResetForTests();
}

}  // namespace
