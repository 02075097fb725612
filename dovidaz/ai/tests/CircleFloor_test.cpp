// The floor below a point and the circling steering that turns round where
// the AI manager has no floor.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/MoveOrders.h"
#include "dovidaz/ai/tests/navkit.h"

#include <gtest/gtest.h>

namespace {

// One 4 × 4 square of floor at height 0, corner at the origin.
struct CircleFloorTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        graph = new ConvexGraph;
        ASSERT_NE(graph, nullptr);
        scene.manager.AddGraph(graph);
        square = GraphSquare(graph, 0.0f, 0.0f, 4.0f);
        sys.manager = &scene.manager;
        AICreature_Init(&creature);
        creature.body = &body;
    }
    void TearDown() override {
        scene.manager.RemoveGraph(graph);
        GraphTest::TearDown();
    }

    NavScene scene;
    ConvexGraph* graph = nullptr;
    ConvexNode* square = nullptr;
    AISys sys;
    AICreature creature;
    AIBody body{};
};

TEST_F(CircleFloorTest, FloorBelowOrWithinReachAbove) {
    struct Case {
        VuVec at;
        float reach;
        bool found;
    };
    const Case cases[] = {
        {GraphPoint(2.0f, 50.0f, 2.0f), 0.0f, true},
        {GraphPoint(2.0f, 101.0f, 2.0f), 0.0f, false},  // beyond 100 down
        {GraphPoint(6.0f, 1.0f, 2.0f), 0.0f, false},    // beside the floor
        {GraphPoint(2.0f, -0.5f, 2.0f), 0.0f, false},   // under it
        {GraphPoint(2.0f, -0.5f, 2.0f), 1.0f, true},    // within reach above
        {GraphPoint(2.0f, -2.0f, 2.0f), 1.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        EXPECT_EQ(AISys_FindFloor(&sys, k.at, k.reach), k.found ? square : nullptr);
    }
    AISys bare;
    EXPECT_EQ(AISys_FindFloor(&bare, GraphPoint(2.0f, 1.0f, 2.0f), 1.0f), nullptr);
}

TEST_F(CircleFloorTest, CirclingTurnsRoundWhereTheFloorEnds) {
    creature.goalRange = 1.0f;
    struct Case {
        float centreX;  // the creature stands 1 in +z of the centre
        bool routeMode;
        bool flipped;
    };
    const Case cases[] = {{2.0f, false, false}, {3.8f, false, true}, {3.8f, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(&k - cases);
        sys.pathMode = k.routeMode ? 1 : 0;
        creature.moveFlags = 0;  // anticlockwise: the tangent step goes to +x
        creature.goalPoint = GraphPoint(k.centreX, 0.0f, 2.0f);
        body.position = GraphPoint(k.centreX, 0.0f, 3.0f);
        AICreature_SteerCircle(&sys, &creature, nullptr);
        EXPECT_EQ((creature.moveFlags & kAIMoveCircleSide) != 0, k.flipped);
    }
}

}  // namespace
