// The helpers kept with the vehicle code: the view test of a sphere against
// the current camera's depth range and side planes, the guarded division and
// the 16-bit sine.
#include "game/vehicles/VehicleHelpers.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// A camera at the origin looking along +z with a quarter-turn field of view.
struct VehicleHelpersTest : ::testing::Test {
    void SetUp() override {
        QoCameraResetForTests();
        VehicleHelpersResetForTests();
        QoMtxSetIdentity(&QoCameraMain.mtx);
        // A quarter turn is 45 degrees to each side, and with aspect 1 the view at depth z reaches
        // to |x| = z and |y| = z.
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 0.5f;
        QoCameraMain.farclip = 100.0f;
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
        QoCameraCurrent = &QoCameraMain;
    }
    // The camera and the test counter are globals, so they are reset again here to keep them out
    // of later tests.
    void TearDown() override {
        QoCameraResetForTests();
        VehicleHelpersResetForTests();
    }
};

TEST_F(VehicleHelpersTest, ASphereIsSeenWhenAnyOfItIsInTheViewAndTheRange) {
    struct Case {
        const char* what;
        QoVec centre;
        // The range is passed per call, apart from the camera's own clip distances of 0.5 and 100.
        // The radius counts at the near end: centre 4 plus radius 1 just reaches 5. It does not
        // help at the far end: centre 60 with radius 20 is unseen past 50.
        float radius, nearDistance, farDistance;
        bool seen;
    } cases[] = {
        {"ahead", {0.0f, 0.0f, 10.0f}, 1.0f, 0.0f, 50.0f, true},
        {"behind", {0.0f, 0.0f, -10.0f}, 1.0f, 0.0f, 50.0f, false},
        {"behind but reaching past the near distance",
         {0.0f, 0.0f, -0.5f},
         1.0f,
         0.0f,
         50.0f,
         true},
        {"closer than near", {0.0f, 0.0f, 3.0f}, 1.0f, 5.0f, 50.0f, false},
        {"touching near", {0.0f, 0.0f, 4.0f}, 1.0f, 5.0f, 50.0f, true},
        {"beyond far", {0.0f, 0.0f, 60.0f}, 20.0f, 0.0f, 50.0f, false},
        {"far off to the side", {30.0f, 0.0f, 10.0f}, 1.0f, 0.0f, 50.0f, false},
        {"its edge inside the side", {11.0f, 0.0f, 10.0f}, 1.0f, 0.0f, 50.0f, true},
        {"above the view", {0.0f, 30.0f, 10.0f}, 1.0f, 0.0f, 50.0f, false},
    };
    // At the side, centre x 11 at depth 10 lies (11 - 10) / sqrt(2) = 0.71 outside the plane, less
    // than the radius 1, so it is seen.
    for (const Case& c : cases)
        EXPECT_EQ(View_IsSphereVisible(&c.centre, c.radius, c.nearDistance, c.farDistance), c.seen)
            << c.what;
    // One count per call; read before the null call, so that call's effect on the counter is left
    // open.
    EXPECT_EQ(View_SphereTests, int32_t(std::size(cases)));
    EXPECT_FALSE(View_IsSphereVisible(nullptr, 1.0f, 0.0f, 50.0f));
}

TEST_F(VehicleHelpersTest, DivisionByZeroOrOfZeroGivesZero) {
    EXPECT_EQ(SafeDivide(6.0f, 3.0f), 2.0f);
    EXPECT_EQ(SafeDivide(6.0f, 0.0f), 0.0f);
    EXPECT_EQ(SafeDivide(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SafeDivide(-1.0f, 4.0f), -0.25f);
    EXPECT_NEAR(Sin16(0x4000), 1.0f, 1e-6f);
    // 0x10000 is a full turn and wraps away, leaving 0x2000, an eighth of a turn: sin 45 degrees.
    EXPECT_NEAR(Sin16(0x10000 + 0x2000), 0.70710678f, 1e-5f);
}

}  // namespace
