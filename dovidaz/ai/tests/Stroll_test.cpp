// Route blobs, wander chains, goal following and a creature's update: the
// move point, leashing, the one-off "Initialise" run and held bodies.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/CritterSeams.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/tests/navkit.h"
#include "dovidaz/ai/tests/scriptkit.h"
#include "physics/dynamics/tests/world_support.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

struct StrollTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        pools.Take();
        managerStore.emplace();
        AICritterSeamsResetForTests();
        NavCritterWire(&creature, &body, 0.2f);
        body.position = GraphPoint(0, 0, 0);
        sys.readFlag = 1;
    }
    void TearDown() override {
        delete route;
        route = nullptr;
        managerStore.reset();
        AIPlugsResetForTests();
        AICritterSeamsResetForTests();
        AIScriptResetForTests();
        pools.Give();
        WorldTest::TearDown();
    }

    ConvexGraph* NewGraph() {
        auto* g = new ConvexGraph();
        manager.AddGraph(g);
        return g;
    }
    // A route of the manager's, given to the creature.
    AIRoute* NewRoute() {
        route = new AIRoute(&manager);
        creature.route = route;
        return route;
    }
    // A ring of squares of side 1 round the border of an n by n block,
    // each linked both ways with the next; the squares in ring order.
    std::vector<ConvexNode*> Ring(ConvexGraph* g, int32_t n) {
        std::vector<ConvexNode*> ring;
        for (int32_t i = 0; i < n - 1; ++i)
            ring.push_back(GraphSquare(g, float(i), 0, 1));
        for (int32_t i = 0; i < n - 1; ++i)
            ring.push_back(GraphSquare(g, float(n - 1), float(i), 1));
        for (int32_t i = n - 1; i > 0; --i)
            ring.push_back(GraphSquare(g, float(i), float(n - 1), 1));
        for (int32_t i = n - 1; i > 0; --i)
            ring.push_back(GraphSquare(g, 0, float(i), 1));
        for (size_t i = 0; i < ring.size(); ++i) {
            ConvexNode* next = ring[(i + 1) % ring.size()];
            EXPECT_NE(ring[i]->LinkTo(next, 0), nullptr);
            EXPECT_NE(next->LinkTo(ring[i], 0), nullptr);
        }
        g->RebuildGrid();
        return ring;
    }
    // A row of n squares of the side along +x from the origin, linked both
    // ways.
    std::vector<ConvexNode*> Row(ConvexGraph* g, int32_t n, float side) {
        std::vector<ConvexNode*> row = GraphRow(g, n, side);
        g->RebuildGrid();
        return row;
    }
    // A script compiled with the script kit, started on the creature's
    // instance in its Base state.
    AIScript* StartScript(AICreature* c, const char* text) {
        AIScript* script = ScriptKit_Compile("stroll", text);
        EXPECT_EQ(AIScriptInst_Start(&sys, c, &c->script, nullptr, nullptr, nullptr, false, script,
                                     nullptr),
                  1);
        return script;
    }
    int32_t Build(const VuVec& start, const VuVec& heading, float length, float radius,
                  ConvexNode* area = nullptr) {
        route->BuildWanderPath(start, heading, &length, radius, 0, area, 0, 0);
        return route->blobs.Count();
    }

    GraphPools pools;
    // Made and taken down while the AI pool is there.
    std::optional<AIManager> managerStore;
    AIManager& manager = *managerStore;
    AISys sys;
    AICreature creature;
    AIBody body;
    AIRoute* route = nullptr;
};

// ---------------------------------------------------------------------------
// Blobs and chain queries

TEST_F(StrollTest, BlobRetargetByItemKind) {
    ConvexGraph* g = NewGraph();
    ConvexNode* a = GraphSquare(g, 0, 0, 2);
    ConvexNode* b = GraphSquare(g, 2, 0, 2);
    ConvexEdge* edge = a->LinkTo(b, 0);  // x = 2, z from 0 to 2
    ASSERT_NE(edge, nullptr);
    ConvexLink* link = new ConvexLink(a);
    link->minPoint = GraphPoint(1, 0, 1);
    link->maxPoint = GraphPoint(3, 1, 1);
    link->destination = b;

    const float r = 0.3f;
    const VuVec from = GraphPoint(1, 0, 0.5f), aim = GraphPoint(3, 0, 1.5f);
    AIBlob free(nullptr, 7, 7, 7, 0.9f);
    AIBlob crossing(edge, 7, 7, 7, 0.9f);
    AIBlob linked(link, 7, 7, 7, 0.9f);
    TempAStarItem sentinel;  // a search's end point: an item that is no edge
    AIBlob odd(&sentinel, 7, 7, 7, 0.9f);
    for (AIBlob* blob : {&free, &crossing, &linked, &odd})
        blob->Retarget(from, aim, &r);

    EXPECT_TRUE(NavPointNear(free.point, 7, 7, 7));  // a free point stays where it is
    EXPECT_EQ(free.radius, 0.9f);
    VuVec want;
    edge->ComputeCrossing(&want, from, aim, 2 * r);
    EXPECT_TRUE(NavPointNear(crossing.point, want));
    EXPECT_NEAR(crossing.point.x, 2.0f, 1e-5f);
    EXPECT_NEAR(crossing.point.z, 1.0f, 1e-5f);  // where the line from the start meets it
    EXPECT_EQ(crossing.radius, r);
    EXPECT_TRUE(NavPointNear(linked.point, link->minPoint));  // the link's root, its radius kept
    EXPECT_EQ(linked.radius, 0.9f);
    EXPECT_TRUE(NavPointNear(odd.point, 7, 7, 7));  // taken as a free point
    EXPECT_EQ(odd.radius, 0.9f);

    // The item lookups behind it: only edges count, links among them.
    EXPECT_EQ(AIBlob_Edge(&sentinel), nullptr);
    EXPECT_EQ(AIBlob_Edge(nullptr), nullptr);
    EXPECT_EQ(AIBlob_Edge(link), link);
    EXPECT_EQ(AIBlob_Destination(&sentinel), nullptr);
    EXPECT_EQ(AIBlob_Destination(edge), b);
    EXPECT_EQ(AIBlob_Destination(link), b);
    EXPECT_TRUE(AIBlob_IsLink(link));
    EXPECT_FALSE(AIBlob_IsLink(edge));
    EXPECT_FALSE(AIBlob_IsLink(nullptr));
}

TEST_F(StrollTest, ChainEndAndDestinationQueries) {
    ConvexGraph* g = NewGraph();
    ConvexNode* a = GraphSquare(g, 0, 0, 2);
    ConvexNode* b = GraphSquare(g, 2, 0, 2);
    ConvexEdge* edge = a->LinkTo(b, 0);
    ConvexLink* link = new ConvexLink(a);
    link->minPoint = GraphPoint(1, 0, 1);
    link->maxPoint = GraphPoint(3, 1, 1);
    link->destination = b;
    NewRoute();
    VuVec out = GraphPoint(-1, -1, -1);
    EXPECT_EQ(route->EndArea(), nullptr);
    EXPECT_FALSE(route->EndPoint(&out));
    EXPECT_FALSE(route->CurrentDestTarget(&out));
    EXPECT_TRUE(NavPointNear(out, -1, -1, -1));

    const struct {
        const char* what;
        AStarItem* item;
        ConvexNode* endArea;
        VuVec destTarget;
    } cases[] = {
        {"a free point", nullptr, nullptr, GraphPoint(5, 0, 5)},
        {"a link", link, b, GraphPoint(3, 1, 1)},
        {"an edge", edge, b, GraphPoint(0, 0, 0)},  // see below
    };
    VuVec centre, towardCentre;
    edge->GetPoint(&towardCentre, *b->GetCentre(&centre), 3);
    EXPECT_NEAR(towardCentre.x, 2.0f, 1e-6f);
    EXPECT_TRUE(towardCentre.z == 0.0f || towardCentre.z == 2.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route->Clear();
        route->blobs.InsertAfter(new AIBlob(edge, 0, 0, 0, 0.2f), nullptr);
        route->blobs.InsertAfter(new AIBlob(c.item, 5, 0, 5, 0.2f), nullptr);
        EXPECT_EQ(route->EndArea(), c.endArea);
        ASSERT_TRUE(route->EndPoint(&out));
        EXPECT_TRUE(NavPointNear(out, 5, 0, 5));
        EXPECT_FALSE(route->CurrentDestTarget(&out));  // no current blob
        route->current = route->blobs.Tail();
        ASSERT_TRUE(route->CurrentDestTarget(&out));
        // An edge gives its point towards the centre of the area beyond.
        EXPECT_TRUE(NavPointNear(out, c.item == edge ? towardCentre : c.destTarget));
    }
}

// ---------------------------------------------------------------------------
// Wander chains

TEST_F(StrollTest, WanderChainNeverTurnsStraightBack) {
    // A dead end beyond the first area: its only exit leads back.
    ConvexGraph* g = NewGraph();
    std::vector<ConvexNode*> row = Row(g, 2, 1);
    NewRoute();
    EXPECT_EQ(Build(GraphPoint(0.5f, 0, 0.5f), GraphPoint(10, 0, 0.3f), 50, 0.2f), 1);
    EXPECT_EQ(route->blobs.Head()->item, row[0]->FindEdgeTo(row[1]));
    EXPECT_EQ(route->current, route->blobs.Head());
    EXPECT_EQ(route->stateFlags & kAIRouteEmpty, 0u);

    // Starting in the dead end (found below the start) with no edge behind
    // it, its exit is a way on; then there is none.
    EXPECT_EQ(Build(GraphPoint(1.5f, 0, 0.5f), GraphPoint(10, 0, 0.3f), 50, 0.2f), 1);
    EXPECT_EQ(route->blobs.Head()->item, row[1]->FindEdgeTo(row[0]));
}

TEST_F(StrollTest, WanderChainWithoutAreaOrExit) {
    ConvexGraph* g = NewGraph();
    ConvexNode* alone = GraphSquare(g, 0, 0, 1);
    g->RebuildGrid();
    NewRoute();
    route->blobs.InsertAfter(new AIBlob(nullptr, 1, 2, 3, 0.2f), nullptr);
    route->current = route->blobs.Head();

    // No area under the start: nothing changes.
    EXPECT_EQ(Build(GraphPoint(9, 0, 9), GraphPoint(1, 0, 0), 5, 0.2f), 1);
    EXPECT_EQ(route->current, route->blobs.Head());
    // No exit (an edge leading nowhere is none): an empty chain, marked so.
    ConvexEdge* nowhere =
        alone->CreateEdge(GraphPoint(1, 0, 1), GraphPoint(1, 0, 0), nullptr, 0, 0);
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(Build(GraphPoint(0.5f, 0, 0.5f), GraphPoint(1, 0, 0), 5, 0.2f, alone), 0);
    EXPECT_EQ(route->current, nullptr);
    EXPECT_NE(route->stateFlags & kAIRouteEmpty, 0u);
}

TEST_F(StrollTest, WanderChainLengthCapAndRecentEdges) {
    ConvexGraph* g = NewGraph();
    NewRoute();
    const VuVec heading = GraphPoint(1, 0, 0.3f);
    {
        // A row of unit squares: the chain ends once it has covered the leg
        // (0.5 to the first border, then 1 per square).
        std::vector<ConvexNode*> row = Row(g, 20, 1);
        EXPECT_EQ(Build(GraphPoint(0.5f, 0, 0.5f), heading, 5.5f, 0.2f, row[0]), 6);
        for (AIBlob* b = route->blobs.Head(); b; b = b->Next())
            EXPECT_NE(b->item, nullptr);  // no square is large enough for a free point
    }
    // Round a ring of 8 the chain comes back to the start area, left by its
    // first blob 7 blobs ago: it stops there. Round a ring of 12 the first
    // blob is no longer among the last 10 and the chain goes round to the
    // cap.
    // (The goal point far ahead keeps the line to it off the borders'
    // directions.)
    const VuVec farAhead = GraphPoint(100, 0, 30);
    for (const auto& c : {std::pair{3, 7}, std::pair{4, 100}}) {
        SCOPED_TRACE(c.first);
        ConvexGraph* ring = NewGraph();
        std::vector<ConvexNode*> areas = Ring(ring, c.first);
        EXPECT_EQ(Build(GraphPoint(0.5f, 0, 0.5f), farAhead, 1000, 0.2f, areas[0]), c.second);
        EXPECT_EQ(route->blobs.Head()->item, areas[0]->FindEdgeTo(areas[1]));
    }
}

// Takes every block the AI pool can give but room for `blobs` blobs, and
// gives it all back at the end.
struct StrollStarve {
    StrollStarve(MemoryManager* from, int32_t blobs) : pool(from) {
        pool->failureReport = 0;
        std::vector<void*> kept;
        for (int32_t i = 0; i < blobs; ++i)
            kept.push_back(pool->AllocMem(sizeof(AIBlob), alignof(AIBlob), nullptr));
        pool->FlushBuckets();
        for (int32_t size : {4096, 256, 16})
            while (void* b = pool->AllocMem(size, 16, nullptr))
                taken.push_back({b, size});
        for (void* b : kept)
            pool->FreeMem(b, sizeof(AIBlob), false);
    }
    ~StrollStarve() {
        for (auto& t : taken)
            pool->FreeMem(t.first, t.second, false);
        pool->failureReport = 1;
    }
    MemoryManager* pool;
    std::vector<std::pair<void*, int32_t>> taken;
};

TEST_F(StrollTest, WanderChainEndsWhereMemoryRunsOut) {
    ConvexGraph* g = NewGraph();
    std::vector<ConvexNode*> row = Row(g, 20, 1);
    NewRoute();
    const VuVec start = GraphPoint(0.5f, 0, 0.5f), heading = GraphPoint(1, 0, 0.3f);
    for (int32_t room : {2, 0}) {
        SCOPED_TRACE(room);
        StrollStarve starve(&pools.nav.pool, room);
        // Six blobs make the leg; only `room` can be had.
        EXPECT_EQ(Build(start, heading, 5.5f, 0.2f, row[0]), room);
        EXPECT_EQ(route->current, route->blobs.Head());
        EXPECT_EQ((route->stateFlags & kAIRouteEmpty) != 0, room == 0);
        if (room) {
            EXPECT_EQ(route->blobs.Tail()->item, row[1]->FindEdgeTo(row[2]));
        }
        route->Clear();
    }
}

TEST_F(StrollTest, WanderChainFreePointsInLargeAreas) {
    // Squares of side 2 against a radius of 0.2 (area 4 > 8·π·0.04): after
    // each border a free point inside the next square.
    ConvexGraph* g = NewGraph();
    std::vector<ConvexNode*> row = Row(g, 3, 2);
    NewRoute();
    ASSERT_EQ(Build(GraphPoint(1, 0, 1), GraphPoint(2, 0, 0.2f), 50, 0.2f, row[0]), 4);
    int32_t i = 0;
    for (AIBlob* b = route->blobs.Head(); b; b = b->Next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->radius, 0.2f);
        if (i % 2 == 0) {
            EXPECT_EQ(b->item, row[i / 2]->FindEdgeTo(row[i / 2 + 1]));
        } else {
            EXPECT_EQ(b->item, nullptr);
            EXPECT_GE(b->point.x, float(i / 2 + 1) * 2);
            EXPECT_LE(b->point.x, float(i / 2 + 2) * 2);
        }
    }
    // Radius 0.4 (threshold 4.02): no free points.
    EXPECT_EQ(Build(GraphPoint(1, 0, 1), GraphPoint(2, 0, 0.2f), 50, 0.4f, row[0]), 2);
}

TEST_F(StrollTest, WanderChainEndInsideAnObstacleIsDropped) {
    PholmWorld* world = NewWorld();
    manager.physicsWorld = world;
    ConvexGraph* g = NewGraph();
    std::vector<ConvexNode*> row = Row(g, 5, 1);
    NewRoute();
    const VuVec start = GraphPoint(0.5f, 0, 0.5f), heading = GraphPoint(1, 0, 0.1f);
    EXPECT_EQ(Build(start, heading, 2.2f, 0.2f, row[0]), 3);  // nothing in the way
    // A low box over the third border, under the end of the sweep.
    ASSERT_TRUE(world->AddEntity(StaticBox(V(0.2f, 0.025f, 2.0f), Pose(3, 0.025f, 0))));
    EXPECT_EQ(Build(start, heading, 2.2f, 0.2f, row[0]), 2);
    EXPECT_EQ(route->blobs.Tail()->item, row[1]->FindEdgeTo(row[2]));
    // The last blob comes off only: one over the box stays when it is not last.
    EXPECT_EQ(Build(start, heading, 2.6f, 0.2f, row[0]), 4);
}

// ---------------------------------------------------------------------------
// Goal following

struct StrollGoal : StrollTest {
    void SetUp() override {
        StrollTest::SetUp();
        ConvexGraph* g = NewGraph();
        row = Row(g, 3, 2);
        NewRoute();
        NavCritterPlace(&creature, &body, 1, 0, 1);
        creature.moveRadius = 0.25f;
        creature.goalValue = 0.3f;
        creature.approach = 0.5f;
    }
    void Goal(const VuVec& point, float radius) {
        creature.goalPoint = point;
        creature.goalRadius = radius;
    }
    std::vector<ConvexNode*> row;
};

TEST_F(StrollGoal, ArrivalBlockedLineAndNoGoalArea) {
    PholmWorld* world = NewWorld();
    manager.physicsWorld = world;
    // Inside the goal radius with nothing between: arrived.
    Goal(GraphPoint(1.5f, 0, 1), 1.0f);
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stateFlags, uint32_t(kAIRouteArrived));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, body.position));
    EXPECT_EQ(creature.approach, 0.1f);
    EXPECT_EQ(creature.area, row[0]);

    // A body of collision group 1 between them is not looked for.
    RigidBody* ghost = StaticBox(V(0.05f, 0.5f, 0.5f), Pose(1.25f, 0.5f, 1));
    ghost->layer = uint8_t((ghost->layer & ~kPholmLayerGroupMask) | 1);
    ASSERT_TRUE(world->AddEntity(ghost));
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stateFlags, uint32_t(kAIRouteArrived));

    // Any other body between them: the creature goes for the goal.
    ASSERT_TRUE(world->AddEntity(StaticBox(V(0.05f, 0.5f, 0.5f), Pose(1.25f, 0.5f, 1))));
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stateFlags, uint32_t(kAIRouteBlocked | kAIRouteStraight));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, creature.goalPoint));
    EXPECT_EQ(creature.approach, creature.goalValue);

    // No area under the goal: it stays where it is.
    Goal(GraphPoint(50, 0, 50), 0.5f);
    route->stateFlags |= kAIRouteEmpty;
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stateFlags, uint32_t(kAIRouteEmpty | kAIRouteRequested | kAIRouteNoGoalArea));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, body.position));
    EXPECT_EQ(creature.approach, 0.1f);

    // Without a world the line is never blocked.
    manager.physicsWorld = nullptr;
    Goal(GraphPoint(1.5f, 0, 1), 1.0f);
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stateFlags, uint32_t(kAIRouteEmpty | kAIRouteArrived));
}

TEST_F(StrollGoal, StuckCreatureAsksForAPathEveryUpdate) {
    // The graph's search is busy with another creature: a request keeps the
    // chain, a free point far ahead.
    AICreature other;
    row[0]->graph->search.owner = &other;
    row[0]->graph->search.inProgress = 1;
    Goal(GraphPoint(5, 0, 1), 0.5f);
    route->blobs.InsertAfter(new AIBlob(nullptr, 3, 0, 1, 0.2f), nullptr);
    route->current = route->blobs.Head();
    body.speed = 0.0f;
    for (int32_t update = 1; update <= 6; ++update) {
        SCOPED_TRACE(update);
        route->FollowGoal(&creature, &body, &sys);
        EXPECT_EQ(route->stuckCount, update);
        EXPECT_NE(route->stateFlags & kAIRouteStuck, 0u);
        EXPECT_EQ((route->stateFlags & kAIRouteRequested) != 0, update >= 4);
        ASSERT_NE(route->current, nullptr);
        EXPECT_TRUE(NavPointNear(creature.steerTarget, 3, 0, 1));
        EXPECT_EQ(creature.approach, 0.0f);
        EXPECT_NE(route->stateFlags & kAIRouteOnChain, 0u);
    }
    body.speed = 0.5f;  // it moves again
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_EQ(route->stuckCount, 0);
    EXPECT_EQ(route->stateFlags & (kAIRouteStuck | kAIRouteRequested), 0u);
    row[0]->graph->search.owner = nullptr;
    row[0]->graph->search.inProgress = 0;
}

TEST_F(StrollGoal, SteeringPointNearTheCurrentBlob) {
    // The creature stands next to the border it is to cross; from one blob
    // it aims just beyond the border, from two at the second blob's point.
    ConvexEdge* edge = row[1]->FindEdgeTo(row[2]);
    ASSERT_NE(edge, nullptr);
    NavCritterPlace(&creature, &body, 3.9f, 0, 1);
    Goal(GraphPoint(5, 0, 1.5f), 0.2f);
    route->blobs.InsertAfter(new AIBlob(edge, 4, 0, 1, 0.3f), nullptr);
    route->current = route->blobs.Head();
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 4.3f, 0, 1));
    EXPECT_EQ(creature.approach, 0.0f);

    route->blobs.InsertAfter(new AIBlob(nullptr, 5, 0, 1.5f, 0.2f), nullptr);
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 5, 0, 1.5f));

    // Out of reach: the blob's own point.
    NavCritterPlace(&creature, &body, 1, 0, 1);
    route->FollowGoal(&creature, &body, &sys);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 4, 0, 1));
}

// ---------------------------------------------------------------------------
// The creature's update

TEST_F(StrollTest, MovePoint) {
    const struct {
        const char* what;
        VuVec target;
        float moveRadius, approach;
        bool threeD;
        bool moving;
        VuVec movePoint;
    } cases[] = {
        {"within reach", GraphPoint(0.05f, 0, 0), 0.5f, 0, false, false, GraphPoint(0.05f, 0, 0)},
        {"far", GraphPoint(3, 0, 4), 0.5f, 0, false, true, GraphPoint(0.3f, 0, 0.4f)},
        // Short of the target by the approach value and the move radius.
        {"approach", GraphPoint(1.2f, 0, 0), 0.5f, 0.4f, false, false, GraphPoint(0.3f, 0, 0)},
        {"onto itself", GraphPoint(0, 0, 0), 0.5f, 0.1f, false, false, GraphPoint(0, 0, 0)},
        {"overhead, flat", GraphPoint(0.05f, 5, 0), 0.5f, 0, false, false, GraphPoint(0.05f, 5, 0)},
        {"overhead, in 3-D", GraphPoint(0, 5, 0), 0.5f, 0, true, true, GraphPoint(0, 0.5f, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        creature.steerTarget = c.target;
        creature.moveRadius = c.moveRadius;
        creature.approach = c.approach;
        creature.aiFlags = c.moving ? 0u : uint32_t(kAIFlagMoving);
        const VuVec* got =
            AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, c.threeD, false);
        ASSERT_EQ(got, &creature.movePoint);
        EXPECT_TRUE(NavPointNear(*got, c.movePoint));
        EXPECT_EQ((creature.aiFlags & kAIFlagMoving) != 0, c.moving);
    }
    // Without a system nothing is computed.
    creature.movePoint = GraphPoint(9, 9, 9);
    AICreature_Update(nullptr, &body, &creature, nullptr, 0.1f, false, false);
    EXPECT_TRUE(NavPointNear(creature.movePoint, 9, 9, 9));
}

TEST_F(StrollTest, InitialiseRunsOnceAndTheScriptGoesOnWhereItWas) {
    // Initialise ends in a failed If (skipping the rest of its actions) or
    // takes a transition; either way the creature's script goes on at Base's
    // first action afterwards, as if Initialise had not run.
    const char* text = R"(
STATE Base
{
    ACTIONS
    {
        KitAct base
        KitWait
    }
}
STATE Initialise
{
    CONDITIONS
    {
        IF KitValue 1 == 1 goto Other
    }
    ACTIONS
    {
        KitAct init
        If KitValue 0 == 1
            KitAct never
    }
}
STATE Other
{
    ACTIONS
    {
        KitAct other
    }
}
)";
    for (float transition : {0.0f, 1.0f}) {
        SCOPED_TRACE(transition);
        ScriptKit_Reset();
        ScriptKit_WaitCalls = 1;
        ScriptKit_Values[1] = transition;
        NavCritterWire(&creature, &body, 0.2f);
        AIScript* script = StartScript(&creature, text);
        AIScriptState* base = AIScript_FindState("Base", script);
        ASSERT_NE(base, nullptr);

        for (int32_t i = 0; i < 2; ++i)
            AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, false);
        EXPECT_EQ(ScriptKit_Log, "KitAct(init)");  // once only
        EXPECT_NE(creature.moveFlags & kAIMoveInitialised, 0u);
        const AIScriptInst& inst = creature.script;
        EXPECT_EQ(inst.state, base);
        EXPECT_EQ(inst.action, base->actions.head);
        EXPECT_NE(inst.flags & kAIScriptInstFirstCall, 0);
        EXPECT_EQ(inst.ifState, 0);
        EXPECT_EQ(inst.nextState, nullptr);

        AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
        EXPECT_EQ(ScriptKit_Log, "KitAct(init)KitAct(base)KitWait");
        EXPECT_EQ(inst.state, base);
        EXPECT_EQ(inst.action, base->actions.tail);  // still waiting
    }

    // A script without the state runs nothing first; no script at all only
    // marks the creature.
    ScriptKit_Reset();
    for (bool withScript : {true, false}) {
        NavCritterWire(&creature, &body, 0.2f);
        if (withScript)
            StartScript(&creature, "STATE Base\n{\nACTIONS\n{\nKitAct base\n}\n}\n");
        AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, false);
        EXPECT_NE(creature.moveFlags & kAIMoveInitialised, 0u);
    }
    EXPECT_EQ(ScriptKit_Log, "");
}

TEST_F(StrollTest, ExpressionsOfInitialiseDoNotStandForTheRestoredState) {
    // Both states compare against an expression in slot 0; Initialise's
    // value must not be the one Base's line compares with afterwards.
    const char* text = R"(
STATE Base
{
    CONDITIONS
    {
        IF KitValue 0 > Rand*0+5 goto Run
    }
}
STATE Initialise
{
    CONDITIONS
    {
        IF KitValue 1 = Rand*0+100 goto Run
    }
}
STATE Run
{
}
)";
    ScriptKit_Reset();
    ScriptKit_Values[0] = 50.0f;
    NavCritterWire(&creature, &body, 0.2f);
    AIScript* script = StartScript(&creature, text);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(creature.script.state, AIScript_FindState("Run", script));
}

TEST_F(StrollTest, TheLeadersScriptRunsForTheCreatureOncePerStep) {
    ScriptKit_Reset();
    ScriptKit_WaitCalls = 100;
    AICreature leader;
    AICreature_Init(&leader);
    StartScript(&leader, "STATE Base\n{\nACTIONS\n{\nKitAct lead\nKitWait\n}\n}\n");
    StartScript(&creature, "STATE Base\n{\nACTIONS\n{\nKitAct own\nKitWait\n}\n}\n");

    // Without a leader the creature's own script runs, once an update.
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(ScriptKit_Log, "KitAct(own)KitWaitKitWait");
    EXPECT_NEAR(creature.script.stateTimer, 0.2f, 1e-6f);

    // With one, the leader's script runs instead, for the creature: the
    // first call of an action clears the goal range of the creature it runs
    // for.
    ScriptKit_Log.clear();
    creature.leader = &leader;
    creature.goalRange = 5.0f;
    leader.goalRange = 7.0f;
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(ScriptKit_Log, "KitAct(lead)KitWaitKitWait");
    EXPECT_NEAR(leader.script.stateTimer, 0.2f, 1e-6f);
    EXPECT_NEAR(creature.script.stateTimer, 0.2f, 1e-6f);  // its own stands still
    EXPECT_EQ(creature.goalRange, 0.0f);
    EXPECT_EQ(leader.goalRange, 7.0f);
    EXPECT_EQ(AICritterSeams_Record.scriptSteps, 4);
}

TEST_F(StrollTest, StepClearsPerUpdateState) {
    NewRoute();
    route->blobs.InsertAfter(new AIBlob(nullptr, 1, 0, 1, 0.2f), nullptr);
    route->current = route->blobs.Head();
    creature.moveFlags = kAIMove8 | kAIMoveCircling | kAIMoveTargetSet | 0x00F00000u | 0xC0000000u |
                         kAIMoveInitialised | 2;
    creature.aiFlags = kAIFlag1 | kAIFlagNoMover;
    creature.stepCounter = 5;
    int32_t faceStandIn = 0;
    creature.faceTarget = &faceStandIn;
    creature.steerTarget = GraphPoint(5, 0, 5);
    creature.approach = 0.7f;
    body.moveVector = GraphPoint(1, 1, 1);
    body.flags = kAIBodyStepped;

    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(creature.moveFlags, kAIMoveInitialised | 2u);
    EXPECT_EQ(creature.aiFlags & ~kAIFlagMoving, uint32_t(kAIFlagNoMover));
    EXPECT_EQ(creature.stepCounter, 0);
    EXPECT_EQ(creature.faceTarget, nullptr);
    EXPECT_EQ(body.flags, 0u);
    EXPECT_TRUE(NavPointNear(body.moveVector, 0, 0, 0));
    EXPECT_EQ(route->blobs.Count(), 1);  // a walking creature keeps its route
    EXPECT_EQ(AICritterSeams_Record.scriptSteps, 1);
}

TEST_F(StrollTest, GoalFollowerWalksAcrossThreeAreas) {
    // Movement mode 7: no behaviour, the route follows the goal. The body
    // walks to its move point after each update.
    ConvexGraph* g = NewGraph();
    std::vector<ConvexNode*> row = Row(g, 3, 2);
    manager.NumberEdges();
    AISys_AttachManager(&sys, &manager, -1);
    NavCritterPlace(&creature, &body, 0.5f, 0, 1.5f);
    body.speed = 1.0f;
    creature.moveRadius = 0.25f;
    // It stops short of a goal approached with 0.1 by that and its move
    // radius: the goal radius takes it in from there.
    AICreature_SetMoveTarget(&creature, nullptr, 0.1f, nullptr, 7, 0.5f);
    creature.goalPoint = GraphPoint(5.5f, 0, 0.5f);
    std::vector<ConvexNode*> visited;
    int32_t updates = 0;
    for (; updates < 100; ++updates) {
        AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
        ASSERT_NE(creature.route, nullptr);
        if (creature.route->stateFlags & kAIRouteArrived)
            break;
        body.position = creature.movePoint;
        if (visited.empty() || visited.back() != creature.area)
            visited.push_back(creature.area);
    }
    EXPECT_LT(updates, 40);  // 5.1 to walk at 0.25 an update, and a little more
    EXPECT_EQ(creature.behaviour, nullptr);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{row[0], row[1], row[2]}));
    EXPECT_NEAR(VuVecDistance(body.position, creature.goalPoint), 0.35f, 1e-4f);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, body.position));
    EXPECT_EQ(creature.approach, 0.1f);
    AISys_AttachManager(&sys, nullptr, -1);
}

TEST_F(StrollTest, StepPlacesTheCreatureOnTheGraph) {
    // A probe-scale hook shortens the probe below a body to 1.2; on a
    // platform the probe reaches 2.0.
    AIHost_SetProbeScale([](void*) { return 0.5f; });
    ConvexGraph* g = NewGraph();
    ConvexNode* floor = GraphSquare(g, 0, 0, 2);
    g->RebuildGrid();
    sys.manager = &manager;
    creature.moveFlags = kAIMoveInitialised;
    const struct {
        const char* what;
        uint8_t readFlag, onPlatform;
        float height;
        ConvexNode* area;
    } cases[] = {
        {"standing", 0, 0, 0.5f, floor},
        {"high", 0, 0, 1.5f, nullptr},
        {"on a platform", 0, 1, 1.5f, floor},
        {"read flag set", 1, 0, 0.5f, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sys.readFlag = c.readFlag;
        body.onPlatform = c.onPlatform;
        body.position = GraphPoint(0.5f, c.height, 0.5f);
        creature.area = nullptr;
        creature.position = GraphPoint(7, 7, 7);
        AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
        EXPECT_EQ(creature.area, c.area);
        if (c.area) {
            EXPECT_TRUE(NavPointNear(creature.position, 0.5f, 0, 0.5f));  // on the area
        } else if (c.readFlag) {
            EXPECT_TRUE(NavPointNear(creature.position, 7, 7, 7));
        }
    }
}

TEST_F(StrollTest, HeldBodyStandsStill) {
    NewRoute();
    route->blobs.InsertAfter(new AIBlob(nullptr, 1, 0, 1, 0.2f), nullptr);
    route->current = route->blobs.Head();
    body.position = GraphPoint(2, 0, 3);
    body.flags = kAIBodyHeld;
    creature.steerTarget = GraphPoint(5, 0, 5);
    creature.approach = 0.7f;
    creature.pathSearchState = 3;
    creature.pathState = 9;
    creature.moveFlags = 0x00F00000u | kAIMoveInitialised;
    creature.aiFlags = kAIFlag1;
    ScriptKit_Reset();
    StartScript(&creature, "STATE Base\n{\nACTIONS\n{\nKitAct walk\n}\n}\n");

    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, body.position));
    EXPECT_EQ(creature.approach, 0.7f);  // kept
    EXPECT_EQ(creature.pathSearchState, 0);
    EXPECT_EQ(creature.pathState, 0u);
    EXPECT_EQ(creature.moveFlags, uint32_t(kAIMoveInitialised));
    EXPECT_EQ(creature.aiFlags & kAIFlag1, 0u);
    EXPECT_EQ(route->blobs.Count(), 0);
    EXPECT_EQ(route->current, nullptr);
    EXPECT_EQ(ScriptKit_Log, "");  // no script run for a held body
    EXPECT_EQ(AICritterSeams_Record.scriptSteps, 1);

    // Held but free to move, it walks on and its script runs.
    body.flags = kAIBodyHeld | kAIBodyHeldFree;
    creature.steerTarget = GraphPoint(5, 0, 5);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_TRUE(NavPointNear(creature.steerTarget, 5, 0, 5));
    EXPECT_EQ(ScriptKit_Log, "KitAct(walk)");
}

TEST_F(StrollTest, BodyTestEndsTheUpdate) {
    AIHost_SetBodyTest([](GameObject*) { return true; });
    creature.moveFlags = kAIMoveInitialised;
    creature.steerTarget = GraphPoint(5, 0, 0);
    creature.moveRadius = 0.5f;
    creature.movePoint = GraphPoint(9, 9, 9);
    body.flags = kAIBodyStepped;
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(body.flags, uint32_t(kAIBodyStepped));
    EXPECT_TRUE(NavPointNear(creature.movePoint, 9, 9, 9));  // no move point this update
    AIHost_SetBodyTest(nullptr);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_TRUE(NavPointNear(creature.movePoint, 0.5f, 0, 0));
}

TEST_F(StrollTest, LeashTurnsBackBeyondTheRange) {
    // Kind 2: a leash object at the origin, range 3.
    AILeashObject post = {GraphPoint(0, 0, 0), &post};
    creature.leashObject = &post;
    creature.leashRange = 3.0f;
    creature.moveFlags = kAIMoveInitialised | (2u << kAIMoveLeashShift);
    body.flags2 = kAIBodyLeashed;
    auto update = [&](float x) {
        body.position = GraphPoint(x, 0, 0.5f);
        AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
        return (creature.moveFlags & kAIMoveReturning) != 0;
    };
    // Inside, and just beyond the range heading home: nothing happens.
    creature.steerTarget = GraphPoint(-9, 0, 0);
    EXPECT_FALSE(update(2.5f));
    EXPECT_FALSE(update(3.2f));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, -9, 0, 0));
    // Just beyond and heading away: it stops where it is.
    creature.steerTarget = GraphPoint(9, 0, 0);
    creature.approach = 0.6f;
    EXPECT_FALSE(update(3.2f));
    EXPECT_TRUE(NavPointNear(creature.steerTarget, body.position));
    EXPECT_EQ(creature.approach, 0.0f);
    // Past range + 0.5: it returns, with the leash point as its goal in
    // mode 1, until it is back inside the range.
    EXPECT_TRUE(update(3.6f));
    EXPECT_EQ(creature.moveFlags & kAIMoveModeMask, 0u);
    EXPECT_TRUE(update(3.2f));
    EXPECT_EQ(creature.moveFlags & kAIMoveModeMask, 1u);
    EXPECT_TRUE(NavPointNear(creature.goalPoint, post.point));
    EXPECT_EQ(creature.goalFacing, &post);
    EXPECT_EQ(creature.goalValue, 0.0f);
    EXPECT_TRUE(update(3.0f));
    EXPECT_FALSE(update(2.9f));

    // Not checked on a path, without a range or without the body's flag.
    const struct {
        const char* what;
        uint32_t pathState;
        float range;
        uint32_t flags2;
    } off[] = {{"on a path", 1, 3.0f, kAIBodyLeashed},
               {"no range", 0, 0.0f, kAIBodyLeashed},
               {"not leashed", 0, 3.0f, 0}};
    for (const auto& c : off) {
        SCOPED_TRACE(c.what);
        creature.moveFlags = kAIMoveInitialised | (2u << kAIMoveLeashShift);
        creature.pathState = c.pathState;
        creature.leashRange = c.range;
        body.flags2 = c.flags2;
        EXPECT_FALSE(update(5.0f));
    }
    // Returning without a leash point: it stops returning.
    creature.leashObject = nullptr;
    creature.moveFlags = kAIMoveInitialised | (2u << kAIMoveLeashShift) | kAIMoveReturning;
    EXPECT_FALSE(update(5.0f));
}

TEST_F(StrollTest, LeashToTheHomePlacement) {
    // Kind 1: the manager's creature placement of the creature's index.
    sys.manager = &manager;
    auto* home = new AIConvexCreature();
    home->position = {10, 0, 0};
    manager.creatures.InsertAfter(home, nullptr);
    creature.placementIndex = 0;
    creature.leashRange = 2.0f;
    creature.moveFlags = kAIMoveInitialised | (1u << kAIMoveLeashShift);
    body.flags2 = kAIBodyLeashed;
    body.position = GraphPoint(13, 0, 0);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    ASSERT_NE(creature.moveFlags & kAIMoveReturning, 0u);
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_TRUE(NavPointNear(creature.goalPoint, 10, 0, 0));
    EXPECT_EQ(creature.goalFacing, &home->yaw);
    // Without a placement of that index it does not return.
    creature.placementIndex = 3;
    AICreature_Update(&sys, &body, &creature, nullptr, 0.1f, false, true);
    EXPECT_EQ(creature.moveFlags & kAIMoveReturning, 0u);
}

TEST_F(StrollTest, MovementModesChooseBehaviours) {
    sys.manager = &manager;
    const struct {
        uint32_t mode;
        int32_t kind;  // 0: none
    } modes[] = {{1, kAIBehaviourPathToTarget},
                 {2, kAIBehaviourRetreat},
                 {3, kAIBehaviourCircleTarget},
                 {4, kAIBehaviourWander},
                 {7, 0},
                 {1, kAIBehaviourPathToTarget}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        creature.moveFlags = (creature.moveFlags & ~kAIMoveModeMask) | m.mode;
        AICreature_UpdateMovement(&sys, &creature, &body, nullptr);
        if (m.kind) {
            ASSERT_NE(creature.behaviour, nullptr);
            EXPECT_EQ(creature.behaviour->kind, m.kind);
        } else {
            EXPECT_EQ(creature.behaviour, nullptr);
        }
    }
    // Other modes leave the behaviour alone.
    for (uint32_t mode : {0u, 5u, 6u}) {
        creature.moveFlags = (creature.moveFlags & ~kAIMoveModeMask) | mode;
        AICreature_UpdateMovement(&sys, &creature, &body, nullptr);
        ASSERT_NE(creature.behaviour, nullptr);
        EXPECT_EQ(creature.behaviour->kind, kAIBehaviourPathToTarget);
    }
    EXPECT_EQ(manager.behaviours.Count(), 1);
}

TEST_F(StrollTest, SetMoveTarget) {
    creature.moveFlags = 0xF0000000u | 5;
    int32_t facing = 0;
    AIBody object{};
    ConvexGraph* g = NewGraph();
    ConvexNode* area = GraphSquare(g, 0, 0, 1);
    const VuVec point = GraphPoint(1, 2, 3, 0);
    AICreature_SetMoveTarget(&creature, &point, 0.4f, &facing, 3, 1.5f, area, &object);
    EXPECT_TRUE(NavPointNear(creature.goalPoint, point));
    EXPECT_EQ(creature.goalPoint.w, 1.0f);
    EXPECT_EQ(creature.goalValue, 0.4f);
    EXPECT_EQ(creature.goalFacing, &facing);
    EXPECT_EQ(creature.goalRadius, 1.5f);
    EXPECT_EQ(creature.goalArea, area);
    EXPECT_EQ(creature.goalObject, &object);
    EXPECT_EQ(creature.moveFlags, 0xF0000000u | 3);
    // Without a point the goal point stays; the rest is replaced.
    AICreature_SetMoveTarget(&creature, nullptr, 0.0f, nullptr, 7);
    EXPECT_TRUE(NavPointNear(creature.goalPoint, point));
    EXPECT_EQ(creature.goalArea, nullptr);
    EXPECT_EQ(creature.goalObject, nullptr);
    EXPECT_EQ(creature.moveFlags, 0xF0000000u | 7);
}

}  // namespace
