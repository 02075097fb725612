// The nearest level spline of a type and the nearest point on a spline.
#include "game/hud/LevelSplineSeams.h"

#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

namespace {

// Checks two queries on small hand-made splines: the nearest point on one spline, and the nearest
// spline of a type in a global table. Distances here are plain lengths, not squares, and 1e9 or
// more means that nothing was found. The tests fill the table and its count directly, so TearDown
// resets them.
class LevelSplineTest : public ::testing::Test {
protected:
    void TearDown() override { LevelSplineSeamsResetForTests(); }
    WorldInfo world{};
};

TEST_F(LevelSplineTest, TheNearestPointLiesOnTheSegmentsOrAtAnEnd) {
    const QoVec points[3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}};
    const LevelSpline s = {kLevelSplineClimb, "s", 3, points};
    // The spline is an L in the xz plane. The last point lies 1 past its end in both x and z,
    // hence the square root of 2.
    struct Case {
        QoVec p;
        QoVec nearest;
        float distance;
    } cases[] = {
        {{1, 1, 0}, {1, 0, 0}, 1.0f},             // over the first segment
        {{-1, 0, 0}, {0, 0, 0}, 1.0f},            // beyond the start
        {{3, 0, 1}, {2, 0, 1}, 1.0f},             // beside the second segment
        {{3, 0, 3}, {2, 0, 2}, std::sqrt(2.0f)},  // beyond the end
    };
    for (const Case& c : cases) {
        QoVec out = {};
        EXPECT_NEAR(Spline_NearestPoint(&s, &c.p, &out), c.distance, 1e-5f);
        EXPECT_NEAR(out.x, c.nearest.x, 1e-5f);
        EXPECT_NEAR(out.z, c.nearest.z, 1e-5f);
    }
    const QoVec p = {0, 0, 0};
    QoVec untouched = {9, 9, 9};
    const LevelSpline empty = {kLevelSplineClimb, "e", 0, nullptr};
    EXPECT_GE(Spline_NearestPoint(&empty, &p, &untouched), 1e9f);
    EXPECT_EQ(untouched.x, 9.0f);
    EXPECT_GE(Spline_NearestPoint(nullptr, &p, &untouched), 1e9f);
}

TEST_F(LevelSplineTest, TheNearestSplineOfTheTypeIsFound) {
    const QoVec a[2] = {{0, 0, 5}, {0, 3, 5}};
    const QoVec b[2] = {{0, 0, 1}, {0, 3, 1}};
    const QoVec c[2] = {{0, 0, 0.5f}, {0, 3, 0.5f}};
    // From (0, 1, 0) the three lie 5, 1 and 0.5 away, so the closest one must lose because of its
    // type.
    LevelSplines_Table[0] = {kLevelSplineClimb, "far", 2, a};
    LevelSplines_Table[1] = {kLevelSplineClimb, "near", 2, b};
    LevelSplines_Table[2] = {kLevelSplineWander, "other type", 2, c};
    LevelSplines_Count = 3;
    const QoVec p = {0, 1, 0};
    float d = 0.0f;
    EXPECT_EQ(Level_FindNearestSpline(&world, &p, &d, 0, kLevelSplineClimb),
              &LevelSplines_Table[1]);
    EXPECT_FLOAT_EQ(d, 1.0f);
    // A type without splines gives null and also overwrites the distance of 1 left by the call
    // before.
    EXPECT_EQ(Level_FindNearestSpline(&world, &p, &d, 0, 99), nullptr);
    EXPECT_GE(d, 1e9f);
    EXPECT_EQ(Level_FindNearestSpline(nullptr, &p, &d, 0, kLevelSplineClimb), nullptr);
}

}  // namespace
