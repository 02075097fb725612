// Choosing the direction on a creature's link and its steering point towards
// a goal on the route network, in both planning modes.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/RouteMove.h"
#include "dovidaz/ai/tests/pathkit.h"
#include "platform/os.h"

#include <gtest/gtest.h>

namespace {

VuVec RoutePlanAt(float x, float z = 0.0f) {
    VuVec v;
    v.Set(x, 0.0f, z, 1.0f);
    return v;
}

// Four nodes 10 apart along x (radius 2): links 0 (0-1), 1 (1-2), 2 (2-3).
struct RoutePlanScene {
    RoutePlanScene() {
        PathKit_Line(&kit, 4, 10.0f, 2.0f);
        set.Add(&kit);
        set.Install(&sys);
        sys.pathMode = 1;
    }
    // The creature at x on link `link`, its goal at goalX on link `goalLink`.
    void Place(float x, int32_t link, float goalX, int32_t goalLink) {
        critter.Init(RoutePlanAt(x));
        critter.c.position = critter.body.position;
        critter.Goal(&kit.path, link, goalLink, RoutePlanAt(goalX), 0.75f);
        critter.c.path.progress = (x - 10.0f * float(link)) / 10.0f;
        critter.c.path.goalProgress.progress = (goalX - 10.0f * float(goalLink)) / 10.0f;
        critter.c.path.state = kAIPathOnPath;
        AICreature_InitRoute(&critter.c, 0);
    }
    void Plan() { AICreature_PlanStep(&sys, &critter.c, &critter.body, 4); }

    PathKit kit{"Line"};
    PathKitSet set;
    AISys sys;
    PathKitCritter critter;
};

bool g_routePlanTakeOver = false;
bool RoutePlanTakeOver(AICreature*, GameObject*, void*) { return g_routePlanTakeOver; }

class RoutePlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIPlugsResetForTests();
        AIThread_SetMode(0);
        g_routePlanTakeOver = false;
        AIHost_SetTakeOverMovement(RoutePlanTakeOver);
    }
    void TearDown() override {
        AIThread_SetMode(0);
        AIPlugsResetForTests();
    }
    RoutePlanScene scene;
};

}  // namespace

TEST_F(RoutePlanTest, TheCheapestEndOfTheLinkIsTheWay) {
    struct Case {
        const char* what;
        float x;
        int32_t link;
        float goalX;
        int32_t goalLink;
        uint32_t towardB, towardA;  // link 0's words (kindB direction 0, kindA direction 1)
        int32_t direction;
        float steerX;
        float approach;
        bool blocked;
    };
    const Case cases[] = {
        {"goal ahead", 5, 0, 25, 2, 0, 0, 0, 10, 0.75f, false},
        {"goal behind", 25, 2, 5, 0, 0, 0, 1, 20, 0.75f, false},
        {"way ahead one-way: round by the other end", 5, 0, 25, 2, kAIConnOneWay, 0, 1, 0, 0.75f,
         false},
        {"way ahead blocked for now: wait at the end", 5, 0, 25, 2, kAIConnBlocked, 0, 0, 10, 0.0f,
         true},
        {"on the goal's link, goal ahead", 2, 0, 8, 0, 0, 0, 0, 8, 0.75f, false},
        {"on the goal's link, goal behind", 8, 0, 2, 0, 0, 0, 1, 2, 0.75f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Place(c.x, c.link, c.goalX, c.goalLink);
        scene.kit.conn(0).kindB = c.towardB;
        scene.kit.conn(0).kindA = c.towardA;
        scene.Plan();
        const AICreature& k = scene.critter.c;
        EXPECT_EQ(k.path.direction, c.direction);
        EXPECT_NEAR(k.steerTarget.x, c.steerX, 1e-4f);
        EXPECT_EQ(k.approach, c.approach);
        EXPECT_EQ((k.aiFlags & kAIFlagPathBlocked) != 0, c.blocked);
        if (c.blocked) {
            EXPECT_EQ(k.pathState, c.towardB);
        }
    }
}

TEST_F(RoutePlanTest, AGoalRangeStopsShortOfTheGoal) {
    struct Case {
        const char* what;
        float x, range, radius;
        bool onPath;
        float steerX, approach;
    };
    const Case cases[] = {
        {"short by the range", 1, 3, 4, true, 5, 4},
        {"radius under the range", 1, 3, 2, true, 5, 0},
        {"off its path: the goal itself", 1, 3, 4, false, 8, 0.75f},
        {"within range: stands", 6, 3, 4, true, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Place(c.x, 0, 8, 0);
        AICreature& k = scene.critter.c;
        k.goalRange = c.range;
        k.goalRadius = c.radius;
        k.path.state = c.onPath ? kAIPathOnPath : 0;
        scene.Plan();
        EXPECT_NEAR(k.steerTarget.x, c.steerX, 1e-4f);
        EXPECT_EQ(k.approach, c.approach);
    }
}

TEST_F(RoutePlanTest, TheHostMayTakeTheCreatureOver) {
    scene.Place(5, 0, 25, 2);
    AICreature& k = scene.critter.c;
    k.steerTarget = RoutePlanAt(-1);
    g_routePlanTakeOver = true;
    scene.Plan();
    EXPECT_EQ(k.aiFlags & kAIFlagTakenOver, kAIFlagTakenOver);
    EXPECT_EQ(k.steerTarget.x, -1.0f);
    // Turning round on its link marks the change.
    g_routePlanTakeOver = false;
    scene.Place(5, 0, 25, 2);
    k.path.direction = 1;
    k.moveFlags = 0;
    scene.Plan();
    EXPECT_EQ(k.path.direction, 0);
    EXPECT_TRUE(k.moveFlags & kAIMoveLinkChanged);
}

TEST_F(RoutePlanTest, KeepingTheGoalRestoresItsPosition) {
    scene.Place(5, 0, 25, 2);
    AICreature& k = scene.critter.c;
    AICreature_PlanStepKeepGoal(&scene.sys, &k, &scene.critter.body, 4);
    EXPECT_EQ(k.goalPoint.x, 25.0f);
    EXPECT_NEAR(k.steerTarget.x, 10.0f, 1e-4f);
}

// Planning mode 2 without the thread running: the plan is made at once and
// followed node by node.
TEST_F(RoutePlanTest, ThreadedPlansAreFollowedNodeByNode) {
    AIThread_SetMode(2);
    scene.Place(5, 0, 35, 2);
    AICreature& k = scene.critter.c;
    scene.Plan();
    ASSERT_GT(k.path.route.length, 0);
    const int32_t length = k.path.route.length;
    const int32_t first = k.path.route.nodes[0];
    EXPECT_EQ(k.steerTarget.x, scene.kit.path.nodes[first].position.x);
    // Standing on the first planned node: the plan moves on.
    k.avoidTarget = scene.kit.path.nodes[first].position;
    scene.Plan();
    EXPECT_EQ(k.path.route.length, length - 1);
    // A plan for another goal link is made again.
    k.path.goalProgress.connection = &scene.kit.conn(1);
    scene.Plan();
    EXPECT_EQ(k.path.route.goalConnection, &scene.kit.conn(1));
}

// Starting the AI thread turns planning mode 2 on; a plan request goes to
// the thread and the plan arrives with one of the creature's later steps.
TEST(RoutePlanIsolated, TheAIThreadMakesThePlan) {
    AIPlugsResetForTests();
    RoutePlanScene scene;
    AIThread_Start();
    ASSERT_TRUE(AIThread_Running());
    EXPECT_EQ(AIRoute_PlanningMode(), 2);
    scene.Place(5, 0, 35, 2);
    scene.Plan();
    EXPECT_EQ(scene.critter.c.path.route.length, 0);
    bool planned = false;
    for (int32_t i = 0; i < 5000 && !planned; ++i) {
        scene.Plan();
        planned = scene.critter.c.path.route.length > 0;
        if (!planned)
            plat::os::sleepMs(1);
    }
    AIThread_Stop();
    EXPECT_TRUE(planned);
    EXPECT_EQ(AIRoute_PlanningMode(), 1);
}
