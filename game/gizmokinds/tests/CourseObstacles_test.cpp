// The obstacles the gate races take by name: the level's obstacle gizmo of
// that name when there is one, the calls going to it, and what is left of
// the record when the gizmo goes.
#include "game/gizmokinds/CourseObstacles.h"

#include <gtest/gtest.h>

#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/tests/obstacle_world.h"
#include "game/gizmos/gizmomanager.h"

#include <cstring>
#include <memory>

namespace {

class CourseObstaclesTest : public ::testing::Test {
protected:
    GizmoObstacle* Add(const char* name, const QoVec& at, uint16_t yaw = 0) {
        auto* o = GizmoObstacle_From(obstacles.manager.AddGizmo(nullptr, &at, yaw, 0));
        if (o) {
            std::memset(o->name, 0, sizeof o->name);
            std::memcpy(o->name, name,
                        std::strlen(name) < sizeof o->name ? std::strlen(name) : sizeof o->name);
        }
        return o;
    }

    WorldInfo world;
    ObstacleTestSet obstacles{world};
};

TEST_F(CourseObstaclesTest, ANamedObstacleGizmoIsTakenAndAnsweredForByItself) {
    GizmoObstacle* prox = Add("race_prox_0", {3.0f, 1.0f, -2.0f}, 0x4000);
    ASSERT_NE(prox, nullptr);
    CourseObstacle* o = Obstacles_FindByName(&world, "RACE_PROX_0");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->gizmo, prox);
    EXPECT_STREQ(o->name, "race_prox_0");
    EXPECT_EQ(Obstacles_FindByName(&world, "race_prox_0"), o) << "taken once";
    EXPECT_EQ(Obstacles_Count, 1);
    EXPECT_FLOAT_EQ(o->base.m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(o->base.m[3][2], -2.0f);
    EXPECT_EQ(o->yaw, 0x4000);

    // The outputs are the gizmo's: a switched-off obstacle answers 1 to all.
    o->outputs = 0;
    EXPECT_EQ(CourseObstacle_GetOutput(o, 2), 0);
    prox->obstacleFlags |= kObstSwitchedOff;
    EXPECT_EQ(CourseObstacle_GetOutput(o, 2), 1);
    EXPECT_EQ(CourseObstacle_GetOutput(o, 0), 1);
    prox->obstacleFlags &= ~kObstSwitchedOff;

    // Showing, switching and the last trigger go to and come from it.
    CourseObstacle_SetVisible(o, 0);
    EXPECT_FALSE(prox->Shown());
    EXPECT_FALSE(prox->Active()) << "hiding switches it off";
    CourseObstacle_SetVisible(o, 1);
    CourseObstacle_SetActive(o, 1);
    EXPECT_TRUE(prox->Shown());
    EXPECT_TRUE(prox->Active());
    GameObject racer{};
    prox->lastTrigger = &racer;
    o->setOffBy = nullptr;
    EXPECT_EQ(CourseObstacle_SetOffBy(o), &racer);
    // Without an animation set the gizmo finishes at once, as a stand-in.
    CourseObstacle_PlayForward(o);
    EXPECT_EQ(CourseObstacle_AnimState(o), 2);
    CourseObstacle_SnapToStart(o);
    EXPECT_EQ(CourseObstacle_AnimState(o), 0);
}

TEST_F(CourseObstaclesTest, ANameNoGizmoCarriesFindsNothingWithoutASpecial) {
    Add("gate", {});
    EXPECT_EQ(Obstacles_FindByName(&world, "gate2"), nullptr);
    EXPECT_EQ(Obstacles_FindByName(&world, nullptr), nullptr);
    EXPECT_EQ(Obstacles_FindByName(nullptr, "gate"), nullptr);
    // A stand-in added before is found before any gizmo.
    CourseObstacle* standIn = Obstacles_Add("gate", nullptr);
    EXPECT_EQ(Obstacles_FindByName(&world, "gate"), standIn);
    EXPECT_EQ(standIn->gizmo, nullptr);
}

TEST_F(CourseObstaclesTest, AGizmoThatGoesLeavesAStandInBehind) {
    // A full name field without a terminator.
    GizmoObstacle* g = Add("a_gate_name_of_thirty_two_chars!", {1.0f, 0.0f, 0.0f});
    ASSERT_NE(g, nullptr);
    CourseObstacle* o = Obstacles_AddGizmo(g);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(std::strlen(o->name), size_t(kGizmoNameSize));
    obstacles.manager.DeleteGizmo(g);
    EXPECT_EQ(o->gizmo, nullptr);
    // The record answers as a stand-in: its own outputs and state.
    o->outputs = 0x4;
    EXPECT_EQ(CourseObstacle_GetOutput(o, 2), 1);
    CourseObstacle_PlayForward(o);
    EXPECT_EQ(CourseObstacle_AnimState(o), 2);
    CourseObstacle_SetVisible(o, 0);
    EXPECT_EQ(o->visible, 0);
}

}  // namespace
