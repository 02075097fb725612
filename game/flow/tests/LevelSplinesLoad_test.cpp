// The level load reads the level's editor splines: the front-end level's
// camera spline and a level's typed splines, as the content tool writes
// them, found by the spline queries once WorldInfo_Load has run.
#include "davade/qo3d/qoscene.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/tests/levelload_fixture.h"
#include "game/hud/LevelSplines.h"

#include <gtest/gtest.h>

namespace {

struct LevelSplinesLoadTest : levelload_test::LevelLoadTest {
    void Load(const char* dir, const char* file) {
        g_frameworkPool = &pool;
        CMList<void*>::SetNodePool(&pool);
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
        PrepareLevel(dir, file);
        WorldInfo_Load(&world);
    }
    static QoVec Point(const EditorSpline* s, int32_t i) {
        return {s->points[3 * i], s->points[3 * i + 1], s->points[3 * i + 2]};
    }
};

// 14 view positions of three points each: view 0 looks at the middle of
// the wall from 9 m in front of it.
TEST_F(LevelSplinesLoadTest, TheFrontEndLevelsCameraSplineLoadsWithTheLevel) {
    WriteDataFiles({"titles.txt"});
    ASSERT_FALSE(HasFatalFailure());
    Load("frontend", "Titles");
    ASSERT_EQ(world.loaded, 1);
    ASSERT_EQ(world.editorSplineCount, 1);
    const EditorSpline* cam = Level_FindSplineByName(&world, "camspline");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->pointCount, 14 * 3);
    EXPECT_EQ(world.editorSplines[0].type, kSplineTypeUntyped);
    const QoVec eye = Point(cam, 2);
    EXPECT_FLOAT_EQ(eye.z - Point(cam, 0).z, 9.0f);
    EXPECT_FLOAT_EQ(eye.y, Point(cam, 0).y);
    EXPECT_LE(world.arenaCursor, world.arenaEnd);
}

TEST_F(LevelSplinesLoadTest, TypedSplinesAreFoundByTypeAndNearness) {
    WriteDescribed("d.txt",
                   "begin texture splinestest_t\n pattern checker\n size 8 8\nend\n"
                   "begin level l\n folder sp\n file Sp\n player Wren\n floor 8 8 splinestest_t\n"
                   " spline RailA climb_krolin 0 0 0 0 3 0\n"
                   " spline Walk WANDER 0 0 0 4 0 0 4 0 4 0 0 4\n"
                   " spline RailB Climb_Krolin 2 0 0 2 3 0\n"
                   "end\n");
    ASSERT_FALSE(HasFatalFailure());
    Load("sp", "Sp");
    ASSERT_EQ(world.loaded, 1);
    ASSERT_EQ(world.editorSplineCount, 3);
    const EditorSpline* rails[4] = {};
    ASSERT_EQ(Level_CollectSplinesByType(&world, kLevelSplineClimb, rails, 4), 2);
    EXPECT_STREQ(rails[1]->name, "RailB");
    const EditorSpline* walks[4] = {};
    ASSERT_EQ(Level_CollectSplinesByType(&world, kLevelSplineWander, walks, 4), 1);
    EXPECT_EQ(walks[0]->pointCount, 4);
    const QoVec near = {1.5f, 1.0f, 0.5f};
    float d = 0.0f;
    const LevelSplineEntry* entry = nullptr;
    EXPECT_EQ(Level_FindNearestSpline(&world, &near, &d, nullptr, kLevelSplineClimb, &entry),
              rails[1]);
    EXPECT_FLOAT_EQ(d, 0.5f);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->type, kLevelSplineClimb);
}

}  // namespace
