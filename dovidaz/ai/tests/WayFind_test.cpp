#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/pathkit.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------
// The kit, bounds and passes

TEST(PathKit, BuildsListsAndNextHops) {
    // 0 - 1 - 2 in a line, and a costly short cut 0 - 2.
    PathKit kit;
    kit.AddNode(0, 0, 0);
    kit.AddNode(10, 0, 0);
    kit.AddNode(20, 0, 0);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Connect(0, 2, 50.0f);
    AIPath* path = kit.Finish();
    ASSERT_EQ(path->nodeCount, 3);
    EXPECT_EQ(path->connectionCount, 3);
    EXPECT_STREQ(path->nodes[2].name, "N2");
    EXPECT_EQ(path->nodes[0].connectionCount, 2);
    EXPECT_EQ(path->nodes[0].connections[1], &path->connections[2]);
    EXPECT_FLOAT_EQ(path->connections[0].length, 10.0f);
    EXPECT_EQ(path->connections[0].direction, 0x4000);  // towards +x: a quarter turn
    // From 0 towards 2 the line is cheaper: connection 0 of node 0's list.
    EXPECT_EQ(path->nextHop[0 * 3 + 2], 0);
    EXPECT_EQ(path->nextHop[2 * 3 + 0], 0);  // node 2's list: (1-2) first
    EXPECT_EQ(path->nextHop[1 * 3 + 1], kAIPathNone);
    EXPECT_FLOAT_EQ(kit.ShortestCost(0, 2), 20.0f);
}

TEST(PathKit, BranchTablesStayOnTheBranch) {
    PathKit kit;
    for (int i = 0; i < 4; ++i)
        kit.AddNode(float(i) * 10, 0, 0);
    kit.Connect(0, 1, -1, 1);
    kit.Connect(1, 2, -1, 1);
    kit.Connect(2, 3);  // off the branch
    const int b = kit.AddBranch({1, 2, 0}, {1});
    AIPath* path = kit.Finish();
    ASSERT_EQ(path->branchCount, 1);
    const AIPathBranch& branch = path->branches[b];
    EXPECT_EQ(branch.nodeCount, 3);
    EXPECT_EQ(branch.nodeMap[0], 2);
    EXPECT_EQ(branch.nodeMap[3], kAIPathNone);
    EXPECT_EQ(path->nodes[0].branchMask, 1);
    EXPECT_EQ(path->nodes[3].branchMask, 0);
    // Branch node 0 (path node 1) towards branch node 2 (path node 0): node
    // 1's list holds (0-1) first.
    EXPECT_EQ(branch.nextHop[0 * 3 + 2], 0);
}

TEST(AIPathBounds, GrowByATenthOnEverySide) {
    PathKit kit;
    kit.AddNode(0, 0, 0, 1.0f, nullptr, -1.0f, 3.0f);
    kit.AddNode(8, 2, 18, 2.0f, nullptr, 0.0f, 2.0f);
    AIPath* path = kit.Finish();
    // x -1..10 (11), y -1..4 (5), z -1..20 (21).
    EXPECT_FLOAT_EQ(path->boundsMin.x, -1.0f - 1.1f);
    EXPECT_FLOAT_EQ(path->boundsMax.x, 10.0f + 1.1f);
    EXPECT_FLOAT_EQ(path->boundsMin.y, -1.0f - 0.5f);
    EXPECT_FLOAT_EQ(path->boundsMax.y, 4.0f + 0.5f);
    EXPECT_FLOAT_EQ(path->boundsMin.z, -1.0f - 2.1f);
    EXPECT_FLOAT_EQ(path->boundsMax.z, 20.0f + 2.1f);
    VuVec p;
    p.Set(10.5f, 4.4f, -3.0f, 1.0f);
    EXPECT_TRUE(AIPath_Contains(path, p));
    p.Set(10.5f, 4.6f, -3.0f, 1.0f);
    EXPECT_FALSE(AIPath_Contains(path, p));
    EXPECT_FALSE(AIPath_Contains(nullptr, p));
}

TEST(AIPathPass, WrapsTo1AndResetsTheNextNodesConnections) {
    PathKit kit;
    PathKit_Line(&kit, 3);
    AIPath* path = &kit.path;
    for (int i = 0; i < 2; ++i)
        path->connections[i].pass = 7;
    path->pass = 254;
    path->nextReset = 0;
    path->nodeMarks[0] = 0x7;
    path->nodeMarks[7] = 0x80000000u;
    AIPathNode* node = AIPath_NextPass(path);
    EXPECT_EQ(path->pass, 255);
    // A new pass: no node has been updated in it yet.
    for (const uint32_t marks : path->nodeMarks)
        EXPECT_EQ(marks, 0u);
    EXPECT_EQ(node, &path->nodes[1]);  // node 1 holds both connections
    EXPECT_EQ(path->connections[0].pass, 0);
    EXPECT_EQ(path->connections[1].pass, 0);
    path->connections[1].pass = 7;
    EXPECT_EQ(AIPath_NextPass(path), &path->nodes[2]);
    EXPECT_EQ(path->pass, 1);  // 255 wraps to 1, never 0
    EXPECT_EQ(path->connections[1].pass, 0);
    EXPECT_EQ(AIPath_NextPass(path), &path->nodes[0]);  // modulo the node count
    EXPECT_EQ(path->pass, 2);
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

struct WayFindLookups : ::testing::Test {
    void SetUp() override {
        sys = std::make_unique<AISys>();
        first.AddNode(0, 0, 0, 1, "Gate");
        first.AddNode(10, 0, 0, 1, "Yard");
        first.AddNode(20, 0, 0, 1, "Tower");
        first.Connect(0, 1);
        first.Connect(2, 1);
        first.Finish();
        PathKit_Line(&second, 2);
        set.Add(&first);
        set.Add(&second);
        set.Install(sys.get());
    }
    std::unique_ptr<AISys> sys;
    PathKit first{"LevelPath"};
    PathKit second{"Side"};
    PathKitSet set;
};

}  // namespace

TEST_F(WayFindLookups, PathsByNameIgnoreCase) {
    EXPECT_EQ(AISys_FindPath(sys.get(), "levelpath"), &first.path);
    EXPECT_EQ(AISys_FindPath(sys.get(), "SIDE"), &second.path);
    EXPECT_EQ(AISys_FindPath(sys.get(), "Sid"), nullptr);
    EXPECT_EQ(AISys_FindPath(sys.get(), "Sides"), nullptr);
    EXPECT_EQ(AISys_FindPath(sys.get(), nullptr), nullptr);
    EXPECT_EQ(AISys_FindPath(nullptr, "Side"), nullptr);

    EXPECT_FALSE(AISys_SelectPath(sys.get(), "LevelPath"));  // already the level path
    EXPECT_FALSE(AISys_SelectPath(sys.get(), "Nowhere"));
    EXPECT_EQ(sys->paths.levelPath, &first.path);
    EXPECT_TRUE(AISys_SelectPath(sys.get(), "side"));
    EXPECT_EQ(sys->paths.levelPath, &second.path);
    EXPECT_TRUE(AISys_SelectPath(sys.get(), nullptr));  // no name: the first path
    EXPECT_EQ(sys->paths.levelPath, &first.path);
}

TEST_F(WayFindLookups, NodesAndConnections) {
    // No path: the level path.
    EXPECT_EQ(AIPath_FindNode(sys.get(), nullptr, "Yard"), &first.path.nodes[1]);
    EXPECT_EQ(AIPath_FindNode(sys.get(), &second.path, "N1"), &second.path.nodes[1]);
    EXPECT_EQ(AIPath_FindNode(sys.get(), nullptr, "Moat"), nullptr);

    int32_t direction = -1;
    // (0-1): its node A is the first node.
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Gate", "Yard", &direction),
              &first.path.connections[0]);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Yard", "Gate", &direction),
              &first.path.connections[0]);
    EXPECT_EQ(direction, 1);
    // (2-1): node A is Tower.
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Yard", "Tower", &direction),
              &first.path.connections[1]);
    EXPECT_EQ(direction, 1);
    direction = -1;
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Gate", "Tower", &direction),
              nullptr);  // not joined
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Gate", "Gate", &direction),
              nullptr);
    EXPECT_EQ(AIPath_FindConnectionByNames(sys.get(), nullptr, "Gate", "Moat", &direction),
              nullptr);
    EXPECT_EQ(direction, -1);

    EXPECT_EQ(AIPath_FindConnection(sys.get(), nullptr, 1, 2), &first.path.connections[1]);
    EXPECT_EQ(AIPath_FindConnection(sys.get(), &second.path, 1, 0), &second.path.connections[0]);
    EXPECT_EQ(AIPath_FindConnection(sys.get(), nullptr, 0, 2), nullptr);
    EXPECT_EQ(AIPath_FindConnection(sys.get(), nullptr, 0, 300), nullptr);
    EXPECT_EQ(AIPath_FindConnection(sys.get(), nullptr, -1, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Search and routes

namespace {

// A creature on connection `conn` at `at`, going to `goal` on `goalConn`.
struct WayFindWalker : PathKitCritter {
    WayFindWalker(AIPath* path, int32_t conn, const VuVec& at, int32_t goalConn, const VuVec& goal,
                  uint32_t kinds = 1) {
        Init(at);
        body.radius = 0.5f;
        c.position = at;
        c.kindFlags = kinds;
        Goal(path, conn, goalConn, goal, 0.75f);
        c.approach = 9.0f;
        AICreature_InitRoute(&c, 0);
    }
    std::vector<int32_t> Nodes() const {
        return std::vector<int32_t>(c.path.route.nodes, c.path.route.nodes + c.path.route.length);
    }
};

struct WayFind : ::testing::Test {
    void SetUp() override { AIThread_ClearRequests(); }
    void TearDown() override { AIThread_ClearRequests(); }
};

}  // namespace

TEST_F(WayFind, LineRouteStoresNodesListIndicesAndTheNodeBehind) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 5);  // 0 .. 4 along x, 10 apart
    WayFindWalker w(path, 0, VuVecMake(5, 0, 0), 3, VuVecMake(35, 0, 0));
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    const AIPathRoute& route = w.c.path.route;
    EXPECT_EQ(w.Nodes(), (std::vector<int32_t>{1, 2, 3}));
    // Each entry: the index in that node's list of the connection on towards
    // the goal; the last the goal connection (3-4), second in node 3's list.
    EXPECT_EQ(route.connections[0], 1);
    EXPECT_EQ(route.connections[1], 1);
    EXPECT_EQ(route.connections[2], 1);
    EXPECT_EQ(route.nodeBehind, 0);
    EXPECT_EQ(route.behindConnection, 0);
    EXPECT_EQ(route.goalConnection, &path->connections[3]);
    // Steering at the first waypoint, node 1.
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 10.0f);
    EXPECT_FLOAT_EQ(route.waypointX, 10.0f);
    EXPECT_FLOAT_EQ(route.waypointZ, 0.0f);

    char text[64];
    AICreature_DescribeRoute(&w.c, nullptr, text, sizeof text);
    EXPECT_STREQ(text, "Route (Creature) - 1, 2, 3");
    AICreature_DescribeRoute(&w.c, "Grunt", text, 12);  // cut to the buffer
    EXPECT_STREQ(text, "Route (Grun");
    EXPECT_TRUE(AICreature_TestRoute(&w.c));
}

TEST_F(WayFind, NearTheFirstNodeTheWaypointIsTheSecond) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 5);
    // 2.5 from node 1 (radius 1): within radius + 2.
    WayFindWalker w(path, 0, VuVecMake(7.5f, 0, 0), 3, VuVecMake(35, 0, 0));
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    EXPECT_EQ(w.Nodes(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 20.0f);
}

TEST_F(WayFind, InsideAGoalNodeNoSearchSteersAtTheGoal) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 5, 10.0f, 2.0f);
    struct Case {
        int32_t conn;
        VuVec at;
    };
    const Case cases[] = {
        {0, VuVecMake(30.5f, 0, 1.0f)},  // within node 3's radius, another connection
        {0, VuVecMake(40, 0, 1.9f)},     // within node 4's radius
        {3, VuVecMake(1, 0, 0)},         // on the goal connection already
    };
    for (const Case& k : cases) {
        WayFindWalker w(path, k.conn, k.at, 3, VuVecMake(36, 0, 0));
        AIThread_Request(nullptr, &w.c, &w.body);  // no thread: at once
        EXPECT_EQ(w.c.path.connection, &path->connections[3]);
        EXPECT_FLOAT_EQ(w.c.steerTarget.x, 36.0f);
        EXPECT_FLOAT_EQ(w.c.approach, 0.75f);  // the goal value
        EXPECT_EQ(w.c.path.route.length, 0);   // no search
    }
}

TEST_F(WayFind, KindsAndBranchesDecideWhichConnectionsAreUsed) {
    // Start connection (4-0); a short way 0-1-3 whose middle link (1-3) has
    // kind 0x4 and branch bit 2, a long way 0-2-3; goal connection (3-5).
    PathKit kit;
    kit.AddNode(0, 0, 0);     // 0
    kit.AddNode(10, 0, 5);    // 1
    kit.AddNode(10, 0, -30);  // 2
    kit.AddNode(20, 0, 0);    // 3
    kit.AddNode(-10, 0, 0);   // 4
    kit.AddNode(30, 0, 0);    // 5
    const int start = kit.Connect(4, 0);
    kit.Connect(0, 1);
    const int gated = kit.Connect(1, 3, -1, 2, 0x4, 0x4);
    kit.Connect(0, 2);
    kit.Connect(2, 3);
    const int goal = kit.Connect(3, 5);
    AIPath* path = kit.Finish();
    struct Case {
        uint32_t kinds;
        uint16_t branches;
        std::vector<int32_t> route;
    };
    const Case cases[] = {
        {0x1, 0, {0, 2, 3}},          // neither kind nor branch: never used
        {0x1, 0x1, {0, 2, 3}},        // another branch
        {0x4, 0, {0, 1, 3}},          // the kind matches
        {0x1, 0x2, {0, 1, 3}},        // the branch matches
        {0x20000001u, 0, {0, 2, 3}},  // the controlled bit is no kind
    };
    for (const Case& k : cases) {
        WayFindWalker w(path, start, VuVecMake(-5, 0, 0), goal, VuVecMake(25, 0, 0), k.kinds);
        w.c.path.branchMask = k.branches;
        AICreature_FindRouteNow(nullptr, &w.c, &w.body);
        EXPECT_EQ(w.Nodes(), k.route) << k.kinds << " " << k.branches;
    }
    (void)gated;
}

TEST_F(WayFind, EqualTotalsKeepTheFirstReached) {
    // Two mirror-image ways 0-1-3 and 0-2-3: the one whose connection comes
    // first in node 0's list wins.
    for (const bool upperFirst : {true, false}) {
        PathKit kit;
        kit.AddNode(0, 0, 0);     // 0
        kit.AddNode(10, 0, 10);   // 1
        kit.AddNode(10, 0, -10);  // 2
        kit.AddNode(20, 0, 0);    // 3
        kit.AddNode(-10, 0, 0);   // 4
        kit.AddNode(30, 0, 0);    // 5
        const int start = kit.Connect(4, 0);
        kit.Connect(0, upperFirst ? 1 : 2);
        kit.Connect(0, upperFirst ? 2 : 1);
        kit.Connect(1, 3);
        kit.Connect(2, 3);
        const int goal = kit.Connect(3, 5);
        AIPath* path = kit.Finish();
        WayFindWalker w(path, start, VuVecMake(-5, 0, 0), goal, VuVecMake(25, 0, 0));
        AICreature_FindRouteNow(nullptr, &w.c, &w.body);
        EXPECT_EQ(w.Nodes(), (std::vector<int32_t>{0, upperFirst ? 1 : 2, 3}));
    }
}

TEST_F(WayFind, LongRoutesKeepTheirFirstFifteenNodes) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 30);
    WayFindWalker w(path, 0, VuVecMake(5, 0, 0), 28, VuVecMake(285, 0, 0));
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    ASSERT_EQ(w.c.path.route.length, kAIPathRouteMax);
    for (int i = 0; i < kAIPathRouteMax; ++i)
        EXPECT_EQ(w.c.path.route.nodes[i], i + 1);
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 10.0f);

    // The count of the whole chain, each record's index moved one step.
    AIPathRequest request;
    AICreature_MakeRequest(&w.c, &w.body, &request);
    AIPathSearchRec work[kAIPathMaxNodes];
    AIPathSearchRec* head = AIPath_Search(request, work);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(AIPath_RouteLength(request, head), 28);  // nodes 1 .. 28
}

TEST_F(WayFind, FailureStandsTheCreatureAndClearsTheRoute) {
    PathKit kit;
    PathKit_Line(&kit, 3);
    kit.AddNode(100, 0, 0);
    kit.AddNode(110, 0, 0);
    const int island = kit.Connect(3, 4);
    AIPath* path = kit.Finish();
    WayFindWalker w(path, 0, VuVecMake(5, 0, 1), island, VuVecMake(105, 0, 0));
    w.c.path.route.length = 3;
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    EXPECT_EQ(w.c.path.route.length, 0);
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 5.0f);
    EXPECT_FLOAT_EQ(w.c.steerTarget.z, 1.0f);
    EXPECT_FLOAT_EQ(w.c.approach, 0.0f);
    EXPECT_FALSE(AICreature_TestRoute(&w.c));
    char text[64];
    AICreature_DescribeRoute(&w.c, "Grunt", text, sizeof text);
    EXPECT_STREQ(text, "No Path (Grunt)");
}

TEST_F(WayFind, HugeEstimatesAndForeignOrBrokenRecordsFail) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 4);
    PathKit other;
    AIPath* elsewhere = PathKit_Line(&other, 4);
    AIPathSearchRec work[kAIPathMaxNodes];
    AIPathRequest request{};
    request.path = path;
    request.connection = &path->connections[0];
    request.goalConnection = &path->connections[2];
    request.position = VuVecMake(5, 0, 0);
    request.goalPoint = VuVecMake(25, 0, 0);
    request.kindFlags = 1;
    ASSERT_NE(AIPath_Search(request, work), nullptr);

    // A goal point so far away that estimates pass 1e8: no partial route.
    request.goalPoint = VuVecMake(2e8f, 0, 0);
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
    request.goalPoint = VuVecMake(25, 0, 0);
    // A goal connection of another path, or none.
    request.goalConnection = &elsewhere->connections[2];
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
    request.goalConnection = nullptr;
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
    request.goalConnection = &path->connections[2];
    request.path = nullptr;
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
    request.path = path;
    // A connection naming a node past the count, in a node's list.
    path->connections[1].nodeB = 200;
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
    // ... or as the goal connection itself.
    request.goalConnection = &path->connections[1];
    EXPECT_EQ(AIPath_Search(request, work), nullptr);
}

TEST_F(WayFind, UnusableStartConnectionStartsFromTheEndsThatAllowIt) {
    // The creature stands on (0-1), closed towards node 1 for its kind.
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 4);
    kit.conn(0).kindB = 0x4;
    // Goal beyond node 1: only node 0 starts, and the way on leads through
    // (0-1) only, which the creature may not take.
    WayFindWalker w(path, 0, VuVecMake(5, 0, 0), 2, VuVecMake(25, 0, 0));
    EXPECT_FALSE(AICreature_TestRoute(&w.c));
    // Allowed towards node 1: it starts from node 1.
    w.c.kindFlags = 0x5;
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    EXPECT_EQ(w.Nodes(), (std::vector<int32_t>{1, 2}));
}

TEST_F(WayFind, TurningBackThroughAWideNodeNeverStopsTheSearch) {
    // Node 1 is wide (radius 10); the way 0 -> 1 -> 2 turns almost straight
    // back, so the corner allowance (close to -20) would make node 2's cost
    // negative. The allowance is then not taken and the search goes on.
    PathKit kit;
    kit.AddNode(0, 0, 0);         // 0
    kit.AddNode(5, 0, 0, 10.0f);  // 1
    kit.AddNode(1, 0, 1);         // 2
    kit.AddNode(5, 0, 8);         // 3: open from 1 when 2 is expanded
    kit.AddNode(0, 0, 20);        // 4
    kit.AddNode(0, 0, 30);        // 5
    kit.AddNode(-10, 0, 0);       // 6
    const int start = kit.Connect(6, 0);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    kit.Connect(1, 3);
    kit.Connect(2, 3);
    kit.Connect(2, 4);
    const int goal = kit.Connect(4, 5);
    AIPath* path = kit.Finish();
    WayFindWalker w(path, start, VuVecMake(-1, 0, 0), goal, VuVecMake(0, 0, 25));
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    ASSERT_GT(w.c.path.route.length, 0);
    EXPECT_EQ(w.c.path.route.nodes[w.c.path.route.length - 1], 4);
}

TEST_F(WayFind, WaypointCacheAndItsLimits) {
    PathKit kit;
    AIPath* path = PathKit_Line(&kit, 3);
    WayFindWalker w(path, 0, VuVecMake(5, 0, 0), 1, VuVecMake(25, 0, 0));
    w.c.path.route.length = 1;
    w.c.path.route.nodes[0] = 2;
    AICreature_InitRoute(&w.c, 1);
    EXPECT_EQ(w.c.path.route.nodeBehind, -1);
    EXPECT_EQ(w.c.path.route.waypointX, kAIPathUnreachable);
    // No node: the first route node; an unset cache is filled.
    AICreature_RouteWaypoint(nullptr, &w.c, &w.body, nullptr, false);
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 20.0f);
    EXPECT_FLOAT_EQ(w.c.path.route.waypointX, 20.0f);
    // A set cache gives the horizontal part until recomputed.
    w.c.path.route.waypointX = 21.0f;
    AICreature_RouteWaypoint(nullptr, &w.c, &w.body, &path->nodes[1], false);
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 21.0f);
    AICreature_RouteWaypoint(nullptr, &w.c, &w.body, &path->nodes[1], true);
    EXPECT_FLOAT_EQ(w.c.steerTarget.x, 10.0f);
    // Outside +-10000 the cache goes back to unset.
    kit.MoveNode(1, 10, 0, 20000);
    AICreature_RouteWaypoint(nullptr, &w.c, &w.body, &path->nodes[1], true);
    EXPECT_FLOAT_EQ(w.c.steerTarget.z, 20000.0f);
    EXPECT_EQ(w.c.path.route.waypointZ, kAIPathUnreachable);
    EXPECT_EQ(w.c.path.route.waypointX, kAIPathUnreachable);
}

TEST_F(WayFind, PathDistanceAddsTheExtraCost) {
    AIPathConnection c{};
    c.extraCost = 2.5f;
    EXPECT_FLOAT_EQ(AIPath_Distance(VuVecMake(0, 0, 0), VuVecMake(3, 4, 0), &c), 7.5f);
    EXPECT_FLOAT_EQ(AIPath_Distance(VuVecMake(0, 0, 0), VuVecMake(3, 4, 0), nullptr), 5.0f);
}

TEST_F(WayFind, ExtraCostSteersTheRouteAround) {
    // Two ways of equal length; a crowd on the first (its extra cost) sends
    // the route the other way.
    PathKit kit;
    kit.AddNode(0, 0, 0);     // 0
    kit.AddNode(10, 0, 10);   // 1
    kit.AddNode(10, 0, -10);  // 2
    kit.AddNode(20, 0, 0);    // 3
    kit.AddNode(-10, 0, 0);   // 4
    kit.AddNode(30, 0, 0);    // 5
    const int start = kit.Connect(4, 0);
    const int upper = kit.Connect(0, 1);
    kit.Connect(0, 2);
    kit.Connect(1, 3);
    kit.Connect(2, 3);
    const int goal = kit.Connect(3, 5);
    AIPath* path = kit.Finish();
    kit.conn(upper).extraCost = 50.0f;
    WayFindWalker w(path, start, VuVecMake(-5, 0, 0), goal, VuVecMake(25, 0, 0));
    AICreature_FindRouteNow(nullptr, &w.c, &w.body);
    EXPECT_EQ(w.Nodes(), (std::vector<int32_t>{0, 2, 3}));
}
