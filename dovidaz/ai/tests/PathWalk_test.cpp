// Walking AI paths: connection corridors, nodes that follow level objects,
// locating points, route costs, the next connection, the walking steps,
// exits and the movement dispatch in path mode.
#include "dovidaz/ai/PathWalk.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/CritterSeams.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"
#include "dovidaz/ai/tests/pathkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PathWalkTest : ::testing::Test {
    void SetUp() override {
        AIPlugsResetForTests();
        AICritterSeamsResetForTests();
        QoSeamsResetForTests();
        critter.Init(VuVecMake(0, 0, 0));
        sys.pathMode = 1;
    }
    void TearDown() override {
        AIPlugsResetForTests();
        AICritterSeamsResetForTests();
        QoSeamsResetForTests();
    }

    // Puts the creature on the path, on connection `k` heading the way.
    void Place(AIPath* path, int32_t k, int32_t direction, float x, float z) {
        AICreature_SetRoute(&c, path);
        body.position.Set(x, 0, z, 1);
        AICreature_EnterRouteLink(&c, body.position, &path->connections[k], direction);
        c.path.nodeAhead =
            &path->nodes[direction ? path->connections[k].nodeA : path->connections[k].nodeB];
    }
    void SetGoal(AIPath* path, int32_t k, uint8_t direction, float progress) {
        c.path.goalProgress = {path, &path->connections[k], direction, progress};
    }

    AISys sys;
    PathKitCritter critter;
    AICreature& c = critter.c;
    AIBody& body = critter.body;
    PathKit kit;
};

bool PathWalkNear(const VuVec& v, float x, float y, float z) {
    return std::fabs(v.x - x) < 1e-3f && std::fabs(v.y - y) < 1e-3f && std::fabs(v.z - z) < 1e-3f;
}

// ---------------------------------------------------------------------------
// Corridors

TEST_F(PathWalkTest, CorridorHullOfTwoCircles) {
    // A (radius 1) at the origin, B (radius 3) 10 along +z.
    kit.AddNode(0, 0, 0, 1.0f);
    kit.AddNode(0, 0, 10, 3.0f);
    kit.Connect(0, 1);
    AIPath* path = kit.Finish();
    AIPathConnection* conn = &path->connections[0];
    const struct {
        float x, y, z;
        bool inside;
    } cases[] = {
        {1.8f, 0, 5, true},      // inside the tapered middle
        {2.2f, 0, 5, false},     // beyond the tangent line
        {-1.8f, 0, 5, true},     // either side
        {0, 0, -0.9f, true},     // behind A, in its circle
        {0, 0, -1.1f, false},    // behind A, outside it
        {2.9f, 0, 10.5f, true},  // beyond B's tangent line, in its circle
        {0, 0, 13.1f, false},    // beyond B
        {0, 2.5f, 5, false},     // above the interpolated top
        {0, -1.5f, 5, false},    // below the bottom
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y << " " << k.z);
        AIPathConnTest r{};
        EXPECT_EQ(AIPath_TestConnection(&sys, VuVecMake(k.x, k.y, k.z), path, conn, false, nullptr,
                                        kAIPathNone, 0, &r, 0.0f, 0),
                  k.inside ? 1 : 0);
        EXPECT_EQ((r.flags & 1) != 0, k.inside);
    }
    AIPathConnTest r{};
    ASSERT_EQ(AIPath_TestConnection(&sys, VuVecMake(0.5f, 0, 6), path, conn, false, nullptr,
                                    kAIPathNone, 0, &r, 0.0f, 0),
              1);
    EXPECT_EQ(r.connection, conn);
    EXPECT_NEAR(r.progress, 0.6f, 1e-5f);
    EXPECT_NEAR(r.sideways, 0.5f, 1e-5f);
    EXPECT_EQ(r.flags, 1);
}

TEST_F(PathWalkTest, CorridorRadiiOncePerPassAndBranches) {
    AIPath* path = PathKit_Line(&kit, 3, 10.0f, 1.0f);  // along +x
    AIPathConnection* first = &path->connections[0];
    AIPathConnection* second = &path->connections[1];
    AIPathConnTest r{};
    const VuVec beside = VuVecMake(5, 0, 0.7f);
    // A radius above 0.05 + the creature's is reduced by it; one that is not
    // is kept and flags the near end.
    EXPECT_EQ(AIPath_TestConnection(&sys, beside, path, first, false, nullptr, kAIPathNone, 0, &r,
                                    0.5f, 0),
              0);
    EXPECT_EQ(AIPath_TestConnection(&sys, beside, path, first, false, nullptr, kAIPathNone, 0, &r,
                                    0.96f, 0),
              1);
    EXPECT_EQ(r.flags, 1 | 8);
    // A connection tested twice in one pass answers no the second time.
    const VuVec on = VuVecMake(5, 0, 0);
    EXPECT_EQ(AIPath_TestConnection(&sys, on, path, first, true, nullptr, kAIPathNone, 0, nullptr,
                                    0.0f, 0),
              1);
    EXPECT_EQ(AIPath_TestConnection(&sys, on, path, first, true, nullptr, kAIPathNone, 0, nullptr,
                                    0.0f, 0),
              0);
    AIPath_NextPass(path);
    EXPECT_EQ(AIPath_TestConnection(&sys, on, path, first, true, nullptr, kAIPathNone, 0, nullptr,
                                    0.0f, 0),
              1);
    // Off branch 0 it passes only through a pass node of the branch shared
    // with the previous connection.
    first->branchMask = 1;
    const VuVec onSecond = VuVecMake(15, 0, 0);
    EXPECT_EQ(
        AIPath_TestConnection(&sys, onSecond, path, second, false, first, 0, 0, nullptr, 0.0f, 0),
        0);
    path->nodes[1].branchPassMask = 1;
    EXPECT_EQ(
        AIPath_TestConnection(&sys, onSecond, path, second, false, first, 0, 0, nullptr, 0.0f, 0),
        1);
}

TEST_F(PathWalkTest, ConnectionOfVeryUnequalRadiiIsTheLargerCircle) {
    kit.AddNode(0, 0, 0, 1.0f);
    kit.AddNode(0, 0, 4, 6.0f);  // radii differ by 5 over a length of 4
    kit.Connect(0, 1);
    AIPath* path = kit.Finish();
    AIPathConnTest r{};
    EXPECT_EQ(AIPath_TestConnection(&sys, VuVecMake(5.5f, 0, 4), path, &path->connections[0], false,
                                    nullptr, kAIPathNone, 0, &r, 0.0f, 0),
              1);
    EXPECT_EQ(AIPath_TestConnection(&sys, VuVecMake(0, 0, -2.1f), path, &path->connections[0],
                                    false, nullptr, kAIPathNone, 0, &r, 0.0f, 0),
              0);
    EXPECT_EQ(AIPath_TestConnection(&sys, VuVecMake(5.5f, 3.0f, 4), path, &path->connections[0],
                                    false, nullptr, kAIPathNone, 0, &r, 0.0f, 0),
              0);
}

// ---------------------------------------------------------------------------
// Nodes and their objects

TEST_F(PathWalkTest, TooLongConnectionClosesAndOpensAgain) {
    kit.AddNode(0, 0, 0, 1.0f);
    kit.AddNode(0, 0, 10, 1.0f);
    kit.Connect(0, 1, -1.0f, 0, 0, 0, 7.0f);  // 7 + 1 + 1 < 10
    AIPath* path = kit.Finish();
    AIPathConnection* conn = &path->connections[0];
    AIPath_UpdateConnections(path, &path->nodes[1]);
    EXPECT_EQ(conn->kindA & kAIConnTooLong, kAIConnTooLong);
    EXPECT_EQ(conn->kindB & kAIConnTooLong, kAIConnTooLong);
    // Closed to every creature.
    c.kindFlags = 0xFFFFFFFFu;
    Place(path, 0, 0, 0, 2);
    EXPECT_NE(AICreature_EnterRouteLink(&c, body.position, conn, 0) & kAIConnTooLong, 0u);
    // The node moves closer: the lengths, direction and heights follow and
    // it opens.
    path->nodes[1].position.Set(8, 1, 0, 1);
    path->nodes[1].flags = kAIPathNodeMoved;
    AIPath_UpdateConnections(path, &path->nodes[1]);
    EXPECT_EQ(conn->kindA & kAIConnTooLong, 0u);
    EXPECT_EQ(conn->kindB & kAIConnTooLong, 0u);
    EXPECT_NEAR(conn->length, std::sqrt(65.0f), 1e-4f);
    EXPECT_NEAR(conn->direction, 0x4000, 2);  // +x
    EXPECT_EQ(path->nodes[1].bottom, 0.0f);
    EXPECT_EQ(path->nodes[1].top, 3.0f);
    EXPECT_EQ(path->nodes[1].flags & kAIPathNodeMoved, 0);
}

struct PathWalkObjectTest : PathWalkTest {
    void SetUp() override {
        PathWalkTest::SetUp();
        kit.AddNode(0, 0, 0, 1.0f);
        kit.AddNode(0, 0, 10, 1.0f);
        kit.AddNode(10, 0, 10, 1.0f);
        kit.Connect(0, 1);
        kit.Connect(1, 2);
        path = kit.Finish();
        instance.flags = kQoInstanceVisible;
        instance.anim = nullptr;
        for (int32_t i = 0; i < 4; ++i)
            instance.matrix.m[i][i] = 1.0f;
        instance.matrix.m[3][2] = 10.0f;  // at (0, 0, 10)
        handle.scene = &scene;
        handle.instance = &instance;
        AIPathNode& n = path->nodes[1];
        n.obstacle = 1;
        n.flags = kAIPathNodeBlockable;
        n.object = &handle;
        n.objectOffset.Set(0, 0, 0, 1);
    }
    // A new pass over the path (the node marks cleared) and the update.
    void Update() {
        AIPath_NextPass(path);
        std::fill(std::begin(path->nodeMarks), std::end(path->nodeMarks), 0u);
        AIPath_UpdateNodeObstacle(&sys, path, &path->nodes[1]);
    }
    AIPath* path = nullptr;
    QoScene scene{};
    QoSceneInstance instance{};
    QoSceneTrack track{};
    QoHSpecial handle{};
};

TEST_F(PathWalkObjectTest, NodeFollowsItsObjectAndClosesWithIt) {
    AIPathNode& n = path->nodes[1];
    // Follows the object: offset (0, 0, 2) from (3, 0, 10).
    n.objectOffset.Set(0, 0, 2, 1);
    instance.matrix.m[3][0] = 3.0f;
    Update();
    EXPECT_TRUE(PathWalkNear(n.position, 3, 0, 12));
    EXPECT_NEAR(path->connections[0].length, std::sqrt(9.0f + 144.0f), 1e-4f);
    EXPECT_EQ(n.flags & kAIPathNodeMoved, kAIPathNodeMoved);
    // Once per pass: a second call in the pass changes nothing.
    instance.matrix.m[3][0] = 4.0f;
    AIPath_UpdateNodeObstacle(&sys, path, &n);
    EXPECT_TRUE(PathWalkNear(n.position, 3, 0, 12));
    // Still, and no animation: not moving.
    instance.matrix.m[3][0] = 3.0f;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeMoved, 0);
    // A running animation with a speed counts as moving.
    static const QoMtx animMtx = instance.matrix;
    instance.anim = &animMtx;
    scene.tracks = &track;
    scene.trackCount = 1;
    instance.trackIndex = 0;
    track.flags = kQoTrackPlaying;
    track.rate = 1.0f;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeMoved, kAIPathNodeMoved);
    track.rate = 0.0f;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeMoved, 0);

    // The object goes: the node blocks both directions of its connections.
    instance.flags = 0;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, kAIPathNodeBlocked);
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_NE(path->connections[k].kindA & kAIConnEndBlocked, 0u);
        EXPECT_NE(path->connections[k].kindB & kAIConnEndBlocked, 0u);
    }
    // It stays blocked while the object is away; node 2 is blocked too, so
    // its connection stays closed when the object comes back.
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, kAIPathNodeBlocked);
    path->nodes[2].flags = kAIPathNodeBlocked;
    instance.flags = kQoInstanceVisible;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, 0);
    EXPECT_EQ(path->connections[0].kindA & kAIConnEndBlocked, 0u);
    EXPECT_EQ(path->connections[0].kindB & kAIConnEndBlocked, 0u);
    EXPECT_NE(path->connections[1].kindA & kAIConnEndBlocked, 0u);
}

TEST_F(PathWalkObjectTest, HiddenObjectKeptOrNotBlockable) {
    AIPathNode& n = path->nodes[1];
    instance.flags = 0;
    // The host keeps the node open.
    static void* asked = nullptr;
    asked = nullptr;
    AIHost_SetKeepNodeObject([](AISys*, void* object) {
        asked = object;
        return true;
    });
    Update();
    EXPECT_EQ(asked, &handle);
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, 0);
    EXPECT_EQ(path->connections[0].kindA, 0u);
    // Without the hook a node that may not be blocked stays open too, and a
    // node without an object counts as hidden.
    AIHost_SetKeepNodeObject(nullptr);
    n.flags = 0;
    n.object = nullptr;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, 0);
    n.flags = kAIPathNodeBlockable;
    Update();
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, kAIPathNodeBlocked);
    // The corridor test updates a node with an object first.
    n.flags = kAIPathNodeBlockable;
    path->connections[0].kindA = path->connections[0].kindB = 0;
    AIPath_NextPass(path);
    std::fill(std::begin(path->nodeMarks), std::end(path->nodeMarks), 0u);
    AIPath_TestConnection(&sys, VuVecMake(0, 0, 5), path, &path->connections[0], false, nullptr,
                          kAIPathNone, 0, nullptr, 0.0f, 0);
    EXPECT_EQ(n.flags & kAIPathNodeBlocked, kAIPathNodeBlocked);
}

// ---------------------------------------------------------------------------
// Locating points

TEST_F(PathWalkTest, LocatePointOnOneAndOnEveryPath) {
    AIPath* path = PathKit_Line(&kit, 5, 10.0f, 2.0f);  // nodes at x = 0..40
    PathKitSet set;
    set.Add(&kit);
    PathKit other("Other");
    other.AddNode(0, 0, 1.5f, 2.0f);
    other.AddNode(40, 0, 1.5f, 2.0f);
    other.Connect(0, 1);
    AIPath* second = other.Finish();
    set.Add(&other);
    set.Install(&sys);

    AIPathLocator loc{};
    // The level path, from the scan position: a budget of two nodes does
    // not reach connection 3-4; the scan moves on and a later call finds it.
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(35, 0, 0), &loc, nullptr, 2, false, nullptr), 0);
    EXPECT_EQ(loc.path, path);
    EXPECT_EQ(loc.scan, 2);
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(35, 0, 0), &loc, nullptr, 2, false, nullptr), 1);
    EXPECT_EQ(loc.connection, &path->connections[3]);
    EXPECT_EQ(loc.flags & 1, 1);
    // A held connection: it and its ends' connections are tried first.
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(25, 0, 0), &loc, nullptr, 0, false, nullptr), 1);
    EXPECT_EQ(loc.connection, &path->connections[2]);
    // Nowhere near: not found, the found bit cleared.
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(25, 0, 30), &loc, nullptr, 10, false, nullptr), 0);
    EXPECT_EQ(loc.flags & 1, 0);

    // Every path: the connection whose segment is nearest wins.
    AIPathLocator all{};
    float best = kAIPathUnreachable;
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(20, 0, 1.2f), &all, nullptr, 255, true, &best), 1);
    EXPECT_EQ(all.path, second);
    EXPECT_EQ(all.connection, &second->connections[0]);
    EXPECT_NEAR(best, 0.3f, 1e-4f);
    best = kAIPathUnreachable;
    all = AIPathLocator{};
    EXPECT_EQ(AIPath_LocatePoint(&sys, VuVecMake(20, 0, 0.2f), &all, nullptr, 255, true, &best), 1);
    EXPECT_EQ(all.path, path);
    EXPECT_EQ(all.pathIndex, 0);
}

// ---------------------------------------------------------------------------
// Costs and the next connection

TEST_F(PathWalkTest, CostsAlongTheTable) {
    AIPath* path = PathKit_Line(&kit, 4, 10.0f, 1.0f);
    kit.AddNode(100, 0, 0);  // unconnected
    path = kit.Finish();
    EXPECT_EQ(AIPath_Cost(path, 0, 4, kAIPathNone, 0), kAIPathUnreachable);
    EXPECT_EQ(AIPath_Cost(path, 0, 200, kAIPathNone, 0), kAIPathUnreachable);
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 3, kAIPathNone, 0), 30.0f);
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 3, 1, kAIPathNone, 0), 20.0f);
    EXPECT_EQ(AIPath_Cost(path, 2, 2, kAIPathNone, 0), 0.0f);
    // The from node caches its last two targets: a changed cost is not seen
    // for them, but is for a third target and with excluded bits.
    path->connections[0].cost = 100.0f;
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 3, kAIPathNone, 0), 30.0f);
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 2, kAIPathNone, 0), 110.0f);
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 3, kAIPathNone, 0), 30.0f);
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 1, kAIPathNone, 0), 100.0f);  // replaces the older (3)
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 0, 3, kAIPathNone, 0), 120.0f);
    // A connection on an excluded branch makes the target unreachable.
    path->connections[1].branchMask = 2;
    EXPECT_EQ(AIPath_Cost(path, 0, 3, kAIPathNone, 2), kAIPathUnreachable);
    // Zeroed cache entries name node 0 at cost 0: they answer nothing.
    path->nodes[3].costTarget[0] = path->nodes[3].costTarget[1] = 0;
    path->nodes[3].cost[0] = path->nodes[3].cost[1] = 0.0f;
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 3, 0, kAIPathNone, 0), 120.0f);
    // A table that leads round a loop never reaches the target.
    PathKit loop("Loop");
    for (int32_t i = 0; i < 4; ++i)
        loop.AddNode(float(i), 0, float(i * i));
    loop.Connect(0, 1);
    loop.Connect(1, 2);
    loop.Connect(2, 0);
    AIPath* round = loop.Finish();
    round->nextHop[0 * 4 + 3] = 0;  // 0 -> 1
    round->nextHop[1 * 4 + 3] = 1;  // 1 -> 2
    round->nextHop[2 * 4 + 3] = 1;  // 2 -> 0
    EXPECT_EQ(AIPath_Cost(round, 0, 3, kAIPathNone, 0), kAIPathUnreachable);
    // Without a table nothing is reachable.
    kit.FinishWithoutTable();
    EXPECT_EQ(AIPath_Cost(path, 0, 1, kAIPathNone, 0), kAIPathUnreachable);
}

// A plus sign: node 0 in the middle, 1 west, 2 east, 3 north, 4 south;
// branch 0 runs west-east (entered at 1), node 0 is a pass node of it.
struct PathWalkCrossTest : PathWalkTest {
    void SetUp() override {
        PathWalkTest::SetUp();
        kit.AddNode(0, 0, 0, 1.0f);
        kit.AddNode(-10, 0, 0, 1.0f);
        kit.AddNode(10, 0, 0, 1.0f);
        kit.AddNode(0, 0, 10, 1.0f);
        kit.AddNode(0, 0, -10, 1.0f);
        kit.Connect(1, 0, -1, 1);  // 0
        kit.Connect(0, 2, -1, 1);  // 1
        kit.Connect(0, 3);         // 2
        kit.Connect(0, 4);         // 3
        kit.AddBranch({1, 0, 2}, {1, 0});
        path = kit.Finish();
    }
    AIPath* path = nullptr;
};

TEST_F(PathWalkCrossTest, BranchCostsAndNextConnection) {
    // On the branch: its own table; from off the branch: unreachable.
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 1, 2, 0, 0), 20.0f);
    EXPECT_EQ(AIPath_Cost(path, 3, 2, 0, 0), kAIPathUnreachable);
    // To a node off the branch: through the best entry (0), then off it.
    EXPECT_FLOAT_EQ(AIPath_Cost(path, 1, 3, 0, 0), 20.0f);
    // A branch whose only entry lies off it leads nowhere off it.
    kit.AddBranch({1, 0, 2}, {3});
    kit.Finish();
    EXPECT_EQ(AIPath_Cost(path, 1, 4, 1, 0), kAIPathUnreachable);
    // Next connection from the node ahead towards the goal's first end.
    AICreature_SetRoute(&c, path);
    c.path.nodeAhead = &path->nodes[1];
    SetGoal(path, 1, 0, 0.5f);  // target node 0 (walked towards 2)
    int32_t direction = -1;
    EXPECT_EQ(AICreature_NextConnectionToward(&c, &direction), &path->connections[0]);
    EXPECT_EQ(direction, 0);
    SetGoal(path, 1, 1, 0.5f);  // target node 2
    c.path.nodeAhead = &path->nodes[2];
    EXPECT_EQ(AICreature_NextConnectionToward(&c, &direction), nullptr);  // already there
    c.path.nodeAhead = &path->nodes[3];
    EXPECT_EQ(AICreature_NextConnectionToward(&c, &direction), &path->connections[2]);
    EXPECT_EQ(direction, 1);
    // With a branch the node ahead must be on it.
    c.path.branch = 0;
    EXPECT_EQ(AICreature_NextConnectionToward(&c, &direction), nullptr);
    // Target off the branch: the branch's entry towards it.
    c.path.nodeAhead = &path->nodes[1];
    SetGoal(path, 2, 1, 0.5f);  // target node 3
    EXPECT_EQ(AICreature_NextConnectionToward(&c, &direction), &path->connections[0]);
    EXPECT_EQ(direction, 0);
    // The next waypoint is that connection's far end; none on the goal
    // connection itself.
    c.path.connection = &path->connections[0];
    VuVec point;
    ASSERT_TRUE(AICreature_NextWaypoint(&c, &point));
    EXPECT_TRUE(PathWalkNear(point, 0, 0, 0));
    c.path.connection = &path->connections[2];
    EXPECT_FALSE(AICreature_NextWaypoint(&c, &point));
}

// ---------------------------------------------------------------------------
// Branches and entering connections

TEST_F(PathWalkCrossTest, SetRouteBranchesAndEnteringConnections) {
    kit.AddBranch({0, 3}, {0}, 0x10, 0);
    kit.AddBranch({0, 4}, {0}, 0, 0x20);
    kit.Finish();
    path->connections[2].branchMask = 2;
    path->connections[0].branchMask = 1 | 4;
    c.kindWords[0] = 0x1;   // branch 0 (masks all ones)
    c.kindWords[1] = 0x20;  // and branch 2
    EXPECT_EQ(AICreature_SetRoute(&c, path), 3);
    EXPECT_EQ(c.path.branchMask, 1 | 4);
    EXPECT_EQ(c.path.node, -1);
    EXPECT_EQ(c.path.branch, kAIPathNone);
    // The same path again changes nothing.
    c.path.node = 7;
    AICreature_SetRoute(&c, path);
    EXPECT_EQ(c.path.node, 7);

    // Entering connection 0 (west end to the middle): measured from node A.
    c.path.state = kAIPathOnPath;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(-7, 0, 0.5f), &path->connections[0], 0),
              uint32_t(kAIPathOnPath | kAIPathMeasured));
    EXPECT_NEAR(c.path.progress, 0.3f, 1e-5f);
    EXPECT_NEAR(c.path.sideways, -0.5f, 1e-5f);
    EXPECT_EQ(c.path.branch, 0);  // the first usable branch from the rotating start
    EXPECT_EQ(c.path.branchStart, 1);
    // Measured: entering again answers the state word at once... once the
    // measured bit is cleared by the caller.
    c.path.state = kAIPathOnPath;
    c.path.progress = 9.0f;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(-7, 0, 0), &path->connections[0], 0),
              uint32_t(kAIPathOnPath));
    EXPECT_EQ(c.path.progress, 9.0f);
    // The next branch of the connection rotates on.
    AICreature_NextBranch(&c);
    EXPECT_EQ(c.path.branch, 2);
    AICreature_NextBranch(&c);
    EXPECT_EQ(c.path.branch, 0);

    // A kind word that shares no bit with the creature's kind flags refuses
    // it; a closed one too, choosing the next branch.
    path->connections[3].kindB = 0x100;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(0, 0, -5), &path->connections[3], 0), 0x100u);
    EXPECT_EQ(c.path.connection, &path->connections[0]);
    c.kindFlags = 0x100;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(0, 0, -5), &path->connections[3], 0) &
                  kAIPathMeasured,
              kAIPathMeasured);
    EXPECT_EQ(c.path.connection, &path->connections[3]);
    path->connections[2].kindA = kAIConnEndBlocked;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(0, 0, 5), &path->connections[2], 1),
              uint32_t(kAIConnEndBlocked));
    EXPECT_EQ(c.path.connection, &path->connections[3]);
    // Without a body the connection is stored and the branch cleared.
    c.body = nullptr;
    EXPECT_EQ(AICreature_EnterRouteLink(&c, VuVecMake(0, 0, 5), &path->connections[2], 1), 0u);
    EXPECT_EQ(c.path.connection, &path->connections[2]);
    EXPECT_EQ(c.path.branch, kAIPathNone);
    EXPECT_EQ(c.path.branchStart, 0);
}

// ---------------------------------------------------------------------------
// Moving away

// A square: connection 0 from node 0 (0, 0) to node 1 (10, 0), the goal's
// connection 1 from node 2 (0, 10) to node 3 (10, 10), sides 0-2 and 1-3.
struct PathWalkSquareTest : PathWalkTest {
    void SetUp() override {
        PathWalkTest::SetUp();
        kit.AddNode(0, 0, 0, 1.0f);
        kit.AddNode(10, 0, 0, 1.0f);
        kit.AddNode(0, 0, 10, 1.0f);
        kit.AddNode(10, 0, 10, 1.0f);
        kit.Connect(0, 1);
        kit.Connect(2, 3);
        kit.Connect(0, 2);
        kit.Connect(1, 3);
        path = kit.Finish();
    }
    AIPath* path = nullptr;
};

TEST_F(PathWalkSquareTest, MoveAwayHeadsForTheEndFarthestFromTheGoal) {
    const struct {
        float goalProgress;
        uint32_t oneWay;  // kind word of connection 0 towards A
        int32_t branch;
        uint8_t direction;  // 1 heading for node 0, 0 for node 1
    } cases[] = {
        {0.5f, 0, kAIPathNone, 1},              // equal totals: the first formed
        {0.4f, 0, kAIPathNone, 1},              // via 0, 2 to 3 is farther
        {0.6f, 0, kAIPathNone, 0},              // via 1, 3 to 2 is farther
        {0.4f, kAIConnOneWay, kAIPathNone, 0},  // not towards A: one way
        {0.6f, 0, 0, 1},                        // goal end 2 off the branch: preferred
    };
    kit.AddBranch({0, 1, 3}, {1});
    kit.Finish();
    path->connections[0].branchMask = path->connections[3].branchMask = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.goalProgress << " " << k.oneWay << " " << k.branch);
        AICreature_SetRoute(&c, nullptr);
        AICreature_SetRoute(&c, path);
        path->connections[0].kindA = k.oneWay;
        c.kindFlags = k.oneWay;  // the one-way word lets it on
        body.position.Set(5, 0, 0, 1);
        c.path.connection = &path->connections[0];
        c.path.progress = 0.5f;
        c.path.branch = uint8_t(k.branch);
        path->nodes[0].branchPassMask = 1;  // connection 2 leads on from node 0
        SetGoal(path, 1, 0, k.goalProgress);
        AICreature_MoveAwayOnPath(&sys, &c, &body, nullptr);
        EXPECT_EQ(c.path.direction, k.direction);
        EXPECT_EQ(c.path.nodeAhead, &path->nodes[k.direction ? 0 : 1]);
        EXPECT_NE(c.moveFlags & kAIMoveTargetSet, 0u);
        EXPECT_EQ(c.approach, 0.0f);
    }
    // Heading for node 0, where nothing leads on along the branch: it turns
    // back on its connection at once and steers at node 1.
    path->nodes[0].branchPassMask = 0;
    c.path.nextConnection = nullptr;
    AICreature_MoveAwayOnPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.connection, &path->connections[0]);
    EXPECT_EQ(c.path.direction, 0);
    EXPECT_EQ(c.path.nodeAhead, &path->nodes[1]);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 10, 0, 0));
    // On the goal connection itself it heads away from the goal's place.
    AICreature_SetRoute(&c, nullptr);
    AICreature_SetRoute(&c, path);
    path->connections[0].kindA = 0;
    c.path.connection = &path->connections[0];
    c.path.progress = 0.3f;
    SetGoal(path, 0, 0, 0.8f);
    AICreature_MoveAwayOnPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.direction, 1);
    SetGoal(path, 0, 0, 0.1f);
    AICreature_MoveAwayOnPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.direction, 0);
}

TEST_F(PathWalkTest, WalkingOnEntersTheNextConnectionAndTurnsAtDeadEnds) {
    // 0 (0,0) - 1 (10,0) - 2 (10,10): a turn left at node 1 (seen from +z
    // looking down, x to the right).
    kit.AddNode(0, 0, 0, 2.0f);
    kit.AddNode(10, 0, 0, 2.0f);
    kit.AddNode(10, 0, 10, 2.0f);
    kit.Connect(0, 1);
    kit.Connect(1, 2);
    AIPath* path = kit.Finish();
    Place(path, 0, 0, 3, 0);
    // Still on connection 0: the next connection is chosen (the only other
    // one) and the creature steers at the node ahead or a corner point
    // inside the turn.
    AICreature_WanderPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.nextConnection, &path->connections[1]);
    EXPECT_EQ(c.path.connection, &path->connections[0]);
    EXPECT_NE(c.moveFlags & (kAIMoveCorner1 | kAIMoveCorner2), 0u);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 8, 0, 2) || PathWalkNear(c.steerTarget, 10, 0, 0))
        << c.steerTarget.x << " " << c.steerTarget.z;
    // Inside the next corridor: it enters it and steers at its far end.
    body.position.Set(10, 0, 1.5f, 1);
    AICreature_WanderPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.connection, &path->connections[1]);
    EXPECT_EQ(c.path.direction, 0);
    EXPECT_EQ(c.path.nodeAhead, &path->nodes[2]);
    EXPECT_EQ(c.path.nextConnection, nullptr);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 10, 0, 10));
    // At the dead end: it steers at the node until inside it, then turns
    // back.
    body.position.Set(10, 0, 5, 1);
    AICreature_WanderPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.direction, 0);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 10, 0, 10));
    body.position.Set(10, 0, 9, 1);
    AICreature_WanderPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.direction, 1);
    EXPECT_EQ(c.path.nodeAhead, &path->nodes[1]);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 10, 0, 0));
    // A next connection closed towards its far end is not taken.
    Place(path, 0, 0, 3, 0);
    path->connections[1].kindB = 0x4;
    AICreature_WanderPath(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.path.nextConnection, nullptr);
}

// ---------------------------------------------------------------------------
// Direct steering and the dispatch

TEST_F(PathWalkTest, SteeringWithoutAPath) {
    const VuVec goal = VuVecMake(10, 0, 0);
    const struct {
        uint32_t mode;
        float x, z, approach;
    } cases[] = {
        {1, 10, 0, 0.7f}, {6, 10, 0, 0.7f},
        {7, 10, 0, 0.7f}, {2, -3, 0, 0},  // away from the goal, goal-radius behind
        {3, 0, 0, 0},     {0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        AICreature_SetMoveTarget(&c, &goal, 0.7f, nullptr, int32_t(k.mode), 3.0f);
        AICreature_UpdateMovement(&sys, &c, &body, nullptr);
        EXPECT_TRUE(PathWalkNear(c.steerTarget, k.x, 0, k.z));
        EXPECT_EQ(c.approach, k.approach);
        EXPECT_EQ(c.moveFlags & kAIMoveModeMask, 0u);
    }
    // Going direct: at the goal unless within its radius.
    AICreature_SetMoveTarget(&c, &goal, 0.7f, nullptr, 7, 3.0f);
    AICreature_GoDirect(&sys, &c, &body, nullptr);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 10, 0, 0));
    EXPECT_EQ(c.approach, 0.0f);
    body.position.Set(8, 0, 0, 1);
    AICreature_GoDirect(&sys, &c, &body, nullptr);
    EXPECT_TRUE(PathWalkNear(c.steerTarget, 8, 0, 0));
}

TEST_F(PathWalkTest, DispatchRunsTheModesStepOnAPath) {
    AIPath* path = PathKit_Line(&kit, 3, 10.0f, 1.0f);
    Place(path, 0, 0, 3, 0);
    const VuVec goal = VuVecMake(30, 0, 0);
    const struct {
        uint32_t mode;
        const char* seam;  // null: no recorded step
    } cases[] = {{1, nullptr}, {2, nullptr}, {3, "AICreature_PathCircleStep"},
                 {6, nullptr}, {4, nullptr}, {7, nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        QoSeamsResetForTests();
        AICritterSeamsResetForTests();
        c.steerTarget.Set(99, 0, 99, 1);
        AICreature_SetMoveTarget(&c, &goal, 0.5f, nullptr, int32_t(k.mode), 1.0f);
        AICreature_UpdateMovement(&sys, &c, &body, nullptr);
        EXPECT_EQ(c.moveFlags & kAIMoveModeMask, 0u);
        if (k.seam) {
            EXPECT_EQ(QoSeamCalls(k.seam), 1);
            EXPECT_EQ(AICritterSeams_Record.pathSteps[k.mode], 1);
            EXPECT_EQ(AICritterSeams_Record.lastPathStep, &c);
        } else {
            EXPECT_EQ(QoSeamCallCount(), 0);
        }
        if (k.mode == 3) {  // the recorder leaves the start: the body's position
            EXPECT_TRUE(PathWalkNear(c.steerTarget, 3, 0, 0));
        }
        if (k.mode == 7) {
            EXPECT_TRUE(PathWalkNear(c.steerTarget, 30, 0, 0));
        }
    }
    // The host's dispatch hook takes the creature: nothing else runs.
    AIHost_SetTakeOverDispatch([](AISys*, AICreature*, GameObject*) { return true; });
    QoSeamsResetForTests();
    c.moveFlags = kAIMoveTakeOver | 1;
    AICreature_UpdateMovement(&sys, &c, &body, nullptr);
    EXPECT_EQ(c.aiFlags & kAIFlagDispatchTakenOver, kAIFlagDispatchTakenOver);
    EXPECT_EQ(c.moveFlags, 1u);
    EXPECT_EQ(QoSeamCallCount(), 0);
}

// ---------------------------------------------------------------------------
// Nodes, exits and other paths

TEST_F(PathWalkTest, ReachedRouteNodeAndInsideNode) {
    AIPath* path = PathKit_Line(&kit, 2, 10.0f, 1.0f);
    const AIPathNode* a = &path->nodes[0];
    const AIPathNode* b = &path->nodes[1];
    body.radius = 0.5f;
    // Within the radius less (body radius + 0.05).
    c.avoidTarget.Set(0.4f, 0, 0, 1);
    EXPECT_TRUE(AICreature_ReachedRouteNode(a, b, &c));
    c.avoidTarget.Set(0.5f, 0, 0, 1);
    EXPECT_FALSE(AICreature_ReachedRouteNode(a, b, &c));
    // A body too wide for the node: the full radius.
    body.radius = 2.0f;
    EXPECT_TRUE(AICreature_ReachedRouteNode(a, b, &c));
    // The cached waypoint lies behind the point, seen from a towards b.
    body.radius = 0.5f;
    c.avoidTarget.Set(3, 0, 0, 1);
    c.path.route.waypointX = 5;
    c.path.route.waypointZ = 0;
    EXPECT_FALSE(AICreature_ReachedRouteNode(a, b, &c));
    c.path.route.waypointX = 2;
    EXPECT_TRUE(AICreature_ReachedRouteNode(a, b, &c));

    EXPECT_TRUE(AIPath_InsideNode(VuVecMake(0.5f, 0.5f, 0.5f), a));
    EXPECT_FALSE(AIPath_InsideNode(VuVecMake(0.8f, 0, 0.8f), a));  // outside the radius
    EXPECT_FALSE(AIPath_InsideNode(VuVecMake(0, 2.5f, 0), a));     // above the top
    EXPECT_FALSE(AIPath_InsideNode(VuVecMake(0, -1.5f, 0), a));    // below the bottom
}

TEST_F(PathWalkTest, FreshCreatureIsOnNoNodeBranchOrWaypoint) {
    EXPECT_EQ(c.path.node, -1);
    EXPECT_EQ(c.path.branch, kAIPathNone);
    EXPECT_EQ(c.path.route.nodeBehind, -1);
    EXPECT_EQ(c.path.route.behindConnection, -1);
    EXPECT_EQ(c.path.route.waypointX, kAIPathUnreachable);
    EXPECT_EQ(c.path.route.waypointZ, kAIPathUnreachable);
    // Far from node 1 of a line along x: not reached (a waypoint at the
    // origin would lie behind the point and say it was).
    AIPath* path = PathKit_Line(&kit, 3, 10.0f, 1.0f);
    c.avoidTarget.Set(5, 0, 0, 1);
    EXPECT_FALSE(AICreature_ReachedRouteNode(&path->nodes[1], &path->nodes[2], &c));
}

TEST_F(PathWalkTest, NearestNodesExitsAndOtherPaths) {
    // Path A: a line of 6 nodes along x, exits at 0 and 5 to junctions 0, 1.
    PathKit_Line(&kit, 6, 10.0f, 3.0f);
    kit.AddExit(0, 0);
    kit.AddExit(5, 1);
    AIPath* path = kit.Finish();
    PathKit north("North"), south("South"), east("East");
    for (PathKit* k : {&north, &south}) {
        const float z = k == &north ? 40.0f : -40.0f;
        k->AddNode(0, 0, 0, 3.0f);
        k->AddNode(0, 0, z, 3.0f);
        k->Connect(0, 1);
        k->AddExit(0, 0);
        k->AddExit(1, 2);
        k->Finish();
    }
    east.AddNode(50, 0, 0, 3.0f);
    east.AddNode(90, 0, 0, 3.0f);
    east.Connect(0, 1);
    east.AddExit(0, 1);
    east.Finish();
    PathKitSet set;
    for (PathKit* k : {&kit, &north, &south, &east})
        set.Add(k);
    set.AddJunction({&kit, &north, &south});
    set.AddJunction({&kit, &east});
    set.Install(&sys);

    int32_t node = -1;
    float distance = 0;
    ASSERT_TRUE(AIPath_NearestExit(path, VuVecMake(42, 0, 0), &node, &distance));
    EXPECT_EQ(node, 5);
    EXPECT_NEAR(distance, 8.0f, 1e-4f);
    PathKit none("None");
    EXPECT_FALSE(AIPath_NearestExit(PathKit_Line(&none, 2), VuVecMake(0, 0, 0), &node, &distance));

    // Four candidates a call, rotating.
    AICreature_SetRoute(&c, path);
    c.path.nearestNode = 0;
    AICreature_UpdateNearestNode(&c, path, VuVecMake(51, 0, 0));
    EXPECT_EQ(c.path.nearestNode, 3);
    AICreature_UpdateNearestNode(&c, path, VuVecMake(51, 0, 0));
    EXPECT_EQ(c.path.nearestNode, 5);
    // Exits only.
    c.path.exitOnly = 1;
    c.path.nearestNode = 3;
    AICreature_UpdateNearestNode(&c, path, VuVecMake(12, 0, 0));
    EXPECT_EQ(c.path.nearestNode, 0);
    // The nearest node becomes the goal.
    ASSERT_TRUE(AICreature_GoalFromNearestNode(&c));
    EXPECT_TRUE(PathWalkNear(c.goalPoint, 0, 0, 0));
    EXPECT_EQ(c.goalRadius, 2.0f);
    EXPECT_EQ(c.goalValue, 0.0f);
    EXPECT_EQ(c.path.goalProgress.path, path);
    EXPECT_EQ(c.path.goalProgress.connection, &path->connections[0]);
    EXPECT_EQ(c.path.goalProgress.progress, 0.0f);
    // Back on the goal's path with a goal connection: nothing to do.
    EXPECT_EQ(AICreature_ReturnToPath(&c), 0);
    AICreature_SetRoute(&c, nullptr);
    EXPECT_EQ(AICreature_ReturnToPath(&c), -1);

    // At the exit of node 0, the goal on the north path: put on it.
    Place(path, 0, 1, 2, 0);
    c.path.goalProgress = {&north.path, &north.path.connections[0], 0, 0.5f};
    ASSERT_TRUE(AISys_ChooseExitPath(&sys, &c));
    EXPECT_EQ(c.path.path, &north.path);
    EXPECT_EQ(c.path.connection, nullptr);
    // The goal elsewhere: the junction path whose nearest exit is nearest
    // to the goal point.
    Place(path, 0, 1, 2, 0);
    c.path.goalProgress = {&east.path, &east.path.connections[0], 0, 0.5f};
    c.goalPoint.Set(0, 0, -30, 1);
    ASSERT_TRUE(AISys_ChooseExitPath(&sys, &c));
    EXPECT_EQ(c.path.path, &south.path);
    // Near a node that is no exit: nothing.
    Place(path, 1, 0, 18, 0);
    EXPECT_FALSE(AISys_ChooseExitPath(&sys, &c));
    EXPECT_EQ(c.path.path, path);
}

TEST_F(PathWalkTest, CrowdWeightMovesWithTheConnection) {
    AIPath* path = PathKit_Line(&kit, 3, 10.0f, 1.0f);
    AICreature_SetRoute(&c, path);
    c.crowdWeight = 2.5f;
    c.path.connection = &path->connections[0];
    AICreature_MoveCrowdWeight(&c);
    EXPECT_EQ(path->connections[0].extraCost, 2.5f);
    AICreature_MoveCrowdWeight(&c);  // unchanged: nothing
    EXPECT_EQ(path->connections[0].extraCost, 2.5f);
    c.path.connection = &path->connections[1];
    AICreature_MoveCrowdWeight(&c);
    EXPECT_EQ(path->connections[0].extraCost, 0.0f);
    EXPECT_EQ(path->connections[1].extraCost, 2.5f);
    EXPECT_EQ(c.path.weightPrevious, &path->connections[0]);
    EXPECT_EQ(c.path.weightConnection, &path->connections[1]);
}

}  // namespace

namespace {

struct PathWalkCountsTest : GraphTest {};

TEST_F(PathWalkCountsTest, CountsFromTheManagerOrTheOwnArrays) {
    AISys sys;
    AILOCATOR locators[3] = {};
    AIAREA areas[2] = {};
    AILOCATORSET sets[4] = {};
    sys.locators = locators;
    sys.locatorCount = 3;
    sys.areas = areas;
    sys.areaCount = 2;
    sys.locatorSets = sets;
    sys.locatorSetCount = 4;
    sys.creatureCount = 5;  // without the array: none
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysLocators), 3);
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysAreas), 2);
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysLocatorSets), 4);
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysCreatures), 0);
    EXPECT_EQ(AISys_ObjectCount(&sys, 9), 0);
    EXPECT_EQ(AISys_ObjectCount(nullptr, kAISysLocators), 0);
    EXPECT_EQ(AISys_LocatorSetIndex(&sys, &sets[2]), 2);
    AILOCATORSET stray{};
    EXPECT_EQ(AISys_LocatorSetIndex(&sys, &stray), -1);

    NavScene scene;
    AIManager& m = scene.manager;
    AIConvexLocatorSet* first = new AIConvexLocatorSet;
    AIConvexLocatorSet* second = new AIConvexLocatorSet;
    m.locatorSets.InsertAfter(first, nullptr);
    m.locatorSets.InsertAfter(second, first);
    sys.manager = &m;
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysLocatorSets), 2);
    EXPECT_EQ(AISys_ObjectCount(&sys, kAISysLocators), 0);
    EXPECT_EQ(AISys_LocatorSetIndex(&sys, second), 1);
    EXPECT_EQ(AISys_LocatorSetIndex(&sys, &sets[2]), -1);
}

}  // namespace
