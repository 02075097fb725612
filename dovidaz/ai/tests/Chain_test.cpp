// Creature routes: path requests through the path cache and the graph's
// search, the chain a creature follows, link blobs and the graph-mode step.
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/CritterSeams.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/tests/navkit.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Four squares of side 4 in a row along x (A, B, C, D), joined both ways by
// plain edges; an island E beyond D reached only by a link from D; an
// island F that nothing leads to. A creature of radius 0.3 stands in A.
struct ChainTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        plat::os::setTestClock(true, 1000);  // a search never runs out of time
        scene = std::make_unique<NavScene>();
        AIManager& m = Manager();
        graph = new ConvexGraph;
        ASSERT_NE(graph, nullptr);
        m.AddGraph(graph);
        const std::vector<ConvexNode*> row = GraphRow(graph, 4, 4.0f);
        ASSERT_FALSE(HasFailure());  // every join made
        std::copy(row.begin(), row.end(), area);
        islandE = GraphSquare(graph, 20, 0, 4);
        islandF = GraphSquare(graph, 30, 0, 4);
        link = MakeLink(area[3], islandE, GraphPoint(15, 0, 2), GraphPoint(21, 0, 2));
        m.NumberEdges();
        AISys_AttachManager(&sys, &m, -1);
        NavCritterWire(&c, &body, 0.3f);
        c.moveRadius = 0.25f;
        Place(&c, 2, 2);
    }
    void TearDown() override {
        scene.reset();
        EXPECT_TRUE(pools.nav.AllReturned());
        plat::os::setTestClock(false);
        AIPlugsResetForTests();
        AICritterSeamsResetForTests();
        GraphTest::TearDown();
    }

    AIManager& Manager() { return scene->manager; }
    AIPathCache& Caches() { return Manager().pathCache; }
    ConvexEdge* Edge(int from, int to) { return area[from]->FindEdgeTo(area[to]); }

    ConvexLink* MakeLink(ConvexNode* from, ConvexNode* to, const VuVec& root, const VuVec& dest) {
        ConvexLink* l = new ConvexLink(from);
        if (!l)
            return nullptr;
        l->destination = to;
        l->minPoint = root;
        l->maxPoint = dest;
        l->rootRadius = 0.5f;
        l->destRadius = 0.75f;
        l->rootHeight = 0.25f;
        l->destHeight = 1.5f;
        return l;
    }

    // The creature and its body at (x, 0, z), in the area below.
    void Place(AICreature* who, float x, float z) {
        NavCritterPlace(who, who->body, x, 0, z);
        who->area = Manager().FindNodeBelowDefault(who->position);
    }

    AIRoute* NewRoute() {
        AIRoute* r = Manager().NewRoute();
        EXPECT_NE(r, nullptr);
        return r;
    }

    // A path request of the creature from its position.
    void Ask(AIRoute* route, AICreature* who, const VuVec& target, float r = 0.3f,
             uint32_t capabilities = 0, uint32_t zoneMask = 0) {
        route->FindPath(who, who->position, target, r, capabilities, nullptr, nullptr, zoneMask);
    }

    static std::vector<AStarItem*> Items(const AIRoute* route) {
        std::vector<AStarItem*> out;
        for (AIBlob* b = route->blobs.Head(); b; b = b->Next())
            out.push_back(b->item);
        return out;
    }
    static std::vector<AStarItem*> Items(const AIPathCacheEntry* record) {
        std::vector<AStarItem*> out;
        for (auto* l = record->items.Head(); l; l = CMList<ConvexEdge*>::NodeOf(l->next))
            out.push_back(l->value);
        return out;
    }
    template <typename Record>
    static std::vector<void*> Users(const Record* record) {
        std::vector<void*> out;
        for (AIPathCacheUser* u = record->users.Head(); u; u = u->Next())
            out.push_back(u->user);
        return out;
    }
    std::vector<AStarItem*> WayToE() { return {Edge(0, 1), Edge(1, 2), Edge(2, 3), link}; }

    std::unique_ptr<NavScene> scene;
    ConvexGraph* graph = nullptr;
    ConvexNode* area[4] = {};
    ConvexNode* islandE = nullptr;
    ConvexNode* islandF = nullptr;
    ConvexLink* link = nullptr;
    AISys sys;
    AICreature c;
    AIBody body = {};
    const VuVec inE = GraphPoint(22, 0, 2);
    const VuVec inF = GraphPoint(32, 0, 2);
};

TEST_F(ChainTest, AFoundPathIsAChainFromStartToGoalSharedThroughTheCache) {
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    ASSERT_EQ(Items(route), WayToE());
    EXPECT_EQ(route->current, route->blobs.Head());
    EXPECT_FALSE(route->stateFlags & kAIRouteEmpty);
    // Plain edges are crossed on the way to the link's root with the
    // creature's radius; the link blob sits at the root with its Root Radius.
    EXPECT_NEAR(route->blobs.Head()->point.x, 4.0f, 1e-4f);
    EXPECT_NEAR(route->blobs.Head()->point.z, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(route->blobs.Head()->radius, 0.3f);
    EXPECT_FLOAT_EQ(route->blobs.Tail()->point.x, 15.0f);
    EXPECT_FLOAT_EQ(route->blobs.Tail()->radius, 0.5f);
    EXPECT_EQ(graph->search.owner, nullptr);
    EXPECT_EQ(graph->search.inProgress, 0);

    ASSERT_EQ(Caches().routes.Count(), 1);
    const AIPathCacheEntry* entry = Caches().routes.Head();
    EXPECT_EQ(Items(entry), WayToE());
    // The searcher is no user: the entry starts with one anonymous user.
    EXPECT_EQ(Users(entry), (std::vector<void*>{nullptr}));
    EXPECT_FLOAT_EQ(entry->timeLeft, 5.0f);

    // Others with the same key take the entry without a search: the search
    // is busy, yet they get the chain. The width matches within 2^-23.
    AIBody otherBody = {};
    AICreature other;
    AICreature_Init(&other);
    other.body = &otherBody;
    Place(&other, 1, 3);
    int busy = 0;
    graph->search.owner = &busy;
    graph->search.inProgress = 1;
    const struct {
        float width;
        bool hit;
    } cases[] = {{0.3f, true}, {0.3f + 1.0f / 33554432.0f, true}, {0.301f, false}};
    size_t users = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.width);
        AIRoute* mine = NewRoute();
        Ask(mine, &other, inE, k.width);
        EXPECT_EQ(Caches().routes.Count(), 1);
        if (k.hit) {
            EXPECT_EQ(Items(mine), WayToE());
            EXPECT_EQ(Users(entry).size(), ++users);
            EXPECT_EQ(Users(entry).back(), &other);
        } else {
            EXPECT_TRUE(mine->IsEmpty());
            EXPECT_TRUE(mine->stateFlags & kAIRouteEmpty);
        }
    }
    EXPECT_EQ(graph->search.owner, &busy);
    graph->search.owner = nullptr;
    graph->search.inProgress = 0;
}

TEST_F(ChainTest, RequestsThatNeedNoSearch) {
    const struct {
        const char* what;
        VuVec start;
        VuVec target;
        uint32_t zoneMask;
        bool cleared;
    } cases[] = {
        {"start and target in one area", GraphPoint(2, 0, 2), GraphPoint(3, 0, 3), 0, true},
        {"start off the graph", GraphPoint(-5, 0, 2), GraphPoint(22, 0, 2), 0, true},
        {"target off the graph", GraphPoint(2, 0, 2), GraphPoint(-5, 0, -5), 0, false},
        {"target outside the zone mask", GraphPoint(2, 0, 2), GraphPoint(22, 0, 2), 0x4, false},
    };
    islandE->zones = 0x2;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        AIRoute* route = NewRoute();
        Ask(route, &c, inE);
        ASSERT_EQ(Items(route), WayToE());
        route->searchPending = 1;
        route->FindPath(&c, k.start, k.target, 0.3f, 0, nullptr, nullptr, k.zoneMask);
        EXPECT_EQ(route->searchPending, 0);
        if (k.cleared) {
            EXPECT_TRUE(route->IsEmpty());
            EXPECT_EQ(route->current, nullptr);
        } else {
            EXPECT_EQ(Items(route), WayToE());
        }
        EXPECT_EQ(Caches().routes.Count(), 1);
        EXPECT_EQ(Caches().failures.Count(), 0);
        EXPECT_EQ(graph->search.owner, nullptr);
    }
}

TEST_F(ChainTest, AFailedSearchStopsSearchesWithItsKeyWhileItLives) {
    AIRoute* route = NewRoute();
    Ask(route, &c, inF);
    EXPECT_TRUE(route->IsEmpty());
    ASSERT_EQ(Caches().failures.Count(), 1);
    const AIPathCacheFailure* failed = Caches().failures.Head();
    EXPECT_EQ(Users(failed), (std::vector<void*>{nullptr}));
    EXPECT_FLOAT_EQ(failed->holdTime, 1.0f);
    EXPECT_EQ(graph->search.owner, nullptr);

    // A way to F now exists, but the record answers for its life: its users
    // (5 s each) and 1 s after the last one.
    ConvexLink* toF = MakeLink(islandE, islandF, GraphPoint(23, 0, 2), GraphPoint(31, 0, 2));
    ASSERT_NE(toF, nullptr);
    Manager().NumberEdges();
    Ask(route, &c, inF);
    EXPECT_TRUE(route->IsEmpty());
    EXPECT_EQ(Users(failed), (std::vector<void*>{nullptr, &c}));
    for (int i = 0; i < 11; ++i)
        NavStep(Manager(), 0.5f);  // 5.5 s: the users are gone, the record holds 1 s more
    ASSERT_EQ(Caches().failures.Count(), 1);
    Ask(route, &c, inF);
    EXPECT_TRUE(route->IsEmpty());
    for (int i = 0; i < 4; ++i)
        NavStep(Manager(), 0.5f);
    EXPECT_EQ(Caches().failures.Count(), 1);  // the request above renewed it
    for (int i = 0; i < 12; ++i)
        NavStep(Manager(), 0.5f);
    ASSERT_EQ(Caches().failures.Count(), 0);
    Ask(route, &c, inF);
    std::vector<AStarItem*> way = WayToE();
    way.push_back(toF);
    EXPECT_EQ(Items(route), way);
}

TEST_F(ChainTest, TheFailedListKeepsTheLatest32) {
    AIRoute* route = NewRoute();
    for (uint32_t k = 0; k <= uint32_t(kAIFailedSearchMax); ++k)
        Ask(route, &c, inF, 0.3f, k);
    ASSERT_EQ(Caches().failures.Count(), kAIFailedSearchMax);
    EXPECT_EQ(Caches().failures.Head()->key.capabilityFlags, 1u);
    EXPECT_EQ(Caches().failures.Tail()->key.capabilityFlags, uint32_t(kAIFailedSearchMax));
}

TEST_F(ChainTest, ABusySearchKeepsTheOldChain) {
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    ASSERT_EQ(Items(route), WayToE());
    route->Advance(c.position, inE, 0.3f);
    AIBlob* second = route->current;
    ASSERT_EQ(second->item, Edge(1, 2));

    int other = 0;
    graph->search.owner = &other;
    graph->search.inProgress = 1;
    graph->search.goalItem.area = area[2];
    Ask(route, &c, GraphPoint(14, 0, 2));  // another key: a search is needed
    EXPECT_EQ(Items(route), (std::vector<AStarItem*>{Edge(1, 2), Edge(2, 3), link}));
    EXPECT_EQ(route->current, second);  // the chain is placed again from its head
    EXPECT_EQ(graph->search.owner, &other);
    EXPECT_EQ(graph->search.goalItem.area, area[2]);
    EXPECT_EQ(Caches().routes.Count(), 1);
    EXPECT_EQ(Caches().failures.Count(), 0);
    graph->search.owner = nullptr;
    graph->search.inProgress = 0;
}

TEST_F(ChainTest, ATargetMovingToAnotherAreaDropsItsSearchUnrecorded) {
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    ASSERT_FALSE(route->IsEmpty());
    // The creature's search towards D is still running.
    AStarSearch& s = graph->search;
    s.owner = &c;
    s.inProgress = 1;
    s.goalItem.area = area[3];
    Ask(route, &c, inF);
    EXPECT_TRUE(route->IsEmpty());
    EXPECT_EQ(s.owner, nullptr);
    EXPECT_EQ(s.inProgress, 0);
    EXPECT_EQ(Caches().failures.Count(), 0);
    EXPECT_EQ(Caches().routes.Count(), 1);
    // The next request starts afresh.
    Ask(route, &c, GraphPoint(14, 0, 2));
    EXPECT_EQ(Items(route), (std::vector<AStarItem*>{Edge(0, 1), Edge(1, 2), Edge(2, 3)}));
}

TEST_F(ChainTest, FollowSkipsBlobsTheCreatureWasPushedPast) {
    const struct {
        const char* what;
        float x;
        size_t left;
    } cases[] = {
        {"still in A", 2.0f, 4},
        {"pushed into B", 6.0f, 3},
        {"pushed past two blobs into C", 9.0f, 2},
        {"pushed past three blobs into D", 12.5f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Place(&c, 2, 2);
        AIRoute* route = NewRoute();
        Ask(route, &c, inE);
        ASSERT_EQ(route->blobs.Count(), 4);
        Place(&c, k.x, 3.5f);  // out of reach of every blob
        EXPECT_EQ(route->Follow(&c, c.position, inE), 0);
        const std::vector<AStarItem*> way = WayToE();
        ASSERT_EQ(Items(route), std::vector<AStarItem*>(way.end() - long(k.left), way.end()));
        EXPECT_EQ(route->current, route->blobs.Head());
        EXPECT_EQ(route->passed ? route->passed->item : nullptr,
                  k.left == 4 ? nullptr : way[3 - k.left]);
        // Out of reach of the current blob: steer at it.
        EXPECT_FLOAT_EQ(c.steerTarget.x, route->current->point.x);
        EXPECT_FLOAT_EQ(c.approach, 0.0f);
        EXPECT_TRUE(route->stateFlags & kAIRouteOnChain);
    }
}

TEST_F(ChainTest, FollowSteersJustBeyondAnEdgeInReach) {
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    Place(&c, 3.6f, 2.0f);  // within 2 x 0.25 + 0.3 of the crossing at x = 4
    EXPECT_EQ(route->Follow(&c, c.position, inE), 0);
    EXPECT_EQ(route->current->item, Edge(0, 1));
    EXPECT_NEAR(c.steerTarget.x, 4.3f, 1e-4f);
    EXPECT_NEAR(c.steerTarget.z, 2.0f, 1e-4f);
    // At the link's root it steers at the root.
    Place(&c, 14.8f, 2.0f);
    EXPECT_EQ(route->Follow(&c, c.position, inE), 0);
    EXPECT_EQ(route->current->item, link);
    EXPECT_FLOAT_EQ(c.steerTarget.x, 15.0f);
}

TEST_F(ChainTest, ArrivalWithinTheGoalRadius) {
    const struct {
        const char* what;
        float goalRadius;
        uint32_t aiFlags;
        uint32_t routeFlags;
        bool chain;
        uint8_t arrived;
        uint32_t flag;
    } cases[] = {
        {"inside the goal radius", 0.5f, 0, 0, true, 1, kAIRouteArrived},
        {"inside, without a chain", 0.5f, 0, 0, false, 1, kAIRouteArrived},
        {"outside the goal radius", 0.1f, 0, 0, true, 0, kAIRouteOnChain},
        {"outside, without a chain", 0.1f, 0, 0, false, 0, kAIRouteStraight},
        {"arrival forbidden", 0.5f, kAIFlagNoArrival, 0, true, 0, kAIRouteOnChain},
        {"path requested", 0.5f, 0, kAIRouteRequested, true, 0, kAIRouteOnChain},
        {"direct line blocked", 0.5f, 0, kAIRouteBlocked, false, 0, kAIRouteStraight},
    };
    const VuVec goal = GraphPoint(2.2f, 0, 2);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Place(&c, 2, 2);
        body.position = GraphPoint(2.1f, 0.5f, 2.05f);
        c.goalRadius = k.goalRadius;
        c.goalValue = 0.7f;
        c.aiFlags = k.aiFlags;
        AIRoute* route = NewRoute();
        if (k.chain)
            Ask(route, &c, inE);
        route->stateFlags = k.routeFlags;
        EXPECT_EQ(route->Follow(&c, c.position, goal), k.arrived);
        EXPECT_EQ(route->stateFlags & ~k.routeFlags, k.flag);
        VuVec expected = goal;
        float approach = 0.7f;
        if (k.arrived) {
            expected = body.position;
            approach = 0.1f;
        } else if (k.chain) {
            expected = route->current->point;
            approach = 0.0f;
        }
        EXPECT_FLOAT_EQ(c.steerTarget.x, expected.x);
        EXPECT_FLOAT_EQ(c.steerTarget.y, expected.y);
        EXPECT_FLOAT_EQ(c.steerTarget.z, expected.z);
        EXPECT_FLOAT_EQ(c.approach, approach);
    }
}

TEST_F(ChainTest, LinkBlobsAndTheQueriesOnTheCurrentBlob) {
    float length = -1.0f;
    VuVec point = GraphPoint(-1, -1, -1);
    AICreature_RouteDestHalfLength(&c, &length);  // no route: nothing
    AICreature_RouteMinPointIn(&c, &point);
    AICreature_PenaliseRouteLink(&c);
    EXPECT_FLOAT_EQ(length, -1.0f);
    EXPECT_FLOAT_EQ(point.x, -1.0f);
    EXPECT_FLOAT_EQ(AICreature_RouteRootHeight(&c), 0.0f);

    c.route = NewRoute();
    AIRoute* route = c.route;
    Ask(route, &c, inE);
    // On a plain edge (from (4, 0, 0) to (4, 0, 4)).
    AICreature_RouteRootHalfLength(&c, &length);
    AICreature_RouteMaxPointOut(&c, &point);
    EXPECT_FLOAT_EQ(length, 2.0f);
    EXPECT_FLOAT_EQ(point.x, 4.0f);
    EXPECT_FLOAT_EQ(point.z, 2.0f);
    EXPECT_FLOAT_EQ(AICreature_RouteDestHeight(&c), 0.0f);
    AICreature_PenaliseRouteLink(&c);
    EXPECT_EQ(Manager().edgePenalties.Count(), 0);
    AICreature_RequestPath(&c);
    EXPECT_EQ(route->searchPending, 1);

    for (int i = 0; i < 3; ++i)
        route->Advance(c.position, inE, 0.3f);
    ASSERT_EQ(route->current->item, link);
    AICreature_RouteDestHalfLength(&c, &length);
    EXPECT_FLOAT_EQ(length, 0.75f);
    AICreature_RouteRootHalfLength(&c, &length);
    EXPECT_FLOAT_EQ(length, 0.5f);
    EXPECT_FLOAT_EQ(AICreature_RouteRootHeight(&c), 0.25f);
    EXPECT_FLOAT_EQ(AICreature_RouteDestHeight(&c), 1.5f);
    // Min (15) and Max (21) moved by the Dest Radius, in and out.
    const struct {
        void (*query)(AICreature*, VuVec*);
        float x;
    } ends[] = {{AICreature_RouteMinPointIn, 15.75f},
                {AICreature_RouteMinPointOut, 14.25f},
                {AICreature_RouteMaxPointIn, 20.25f},
                {AICreature_RouteMaxPointOut, 21.75f}};
    for (const auto& e : ends) {
        e.query(&c, &point);
        EXPECT_FLOAT_EQ(point.x, e.x);
        EXPECT_FLOAT_EQ(point.z, 2.0f);
    }

    VuVec target;
    ASSERT_TRUE(route->CurrentTarget(&target));
    EXPECT_FLOAT_EQ(target.x, 15.0f);
    // Near the root (within its radius) the blob snaps to the dest end.
    EXPECT_EQ(route->CurrentItemAt(GraphPoint(14.0f, 0, 2)), nullptr);
    route->SnapLinkBlob(GraphPoint(14.0f, 0, 2));
    EXPECT_FLOAT_EQ(route->current->point.x, 15.0f);
    EXPECT_FALSE(route->IsNearCurrent(GraphPoint(15.2f, 1000.0f, 2)));
    EXPECT_EQ(route->CurrentItemAt(GraphPoint(15.2f, 0, 2)), link);
    route->SnapLinkBlob(GraphPoint(15.2f, 0, 2));
    EXPECT_FLOAT_EQ(route->current->point.x, 21.0f);
    EXPECT_FLOAT_EQ(route->current->radius, 0.75f);
    // The nearer end of a moved point; the dest end on a tie.
    const struct {
        float x;
        float expect;
    } nearer[] = {{16.0f, 15.0f}, {20.0f, 21.0f}, {18.0f, 21.0f}};
    for (const auto& n : nearer) {
        route->current->point.x = n.x;
        route->NearerLinkPoint();
        EXPECT_FLOAT_EQ(route->current->point.x, n.expect) << n.x;
    }

    const float cost = link->cost;
    AICreature_PenaliseRouteLink(&c);
    ASSERT_EQ(Manager().edgePenalties.Count(), 1);
    const AIEdgePenalty* p = Manager().edgePenalties.Head();
    EXPECT_EQ(p->edge, link);
    EXPECT_FLOAT_EQ(p->expiry, Manager().clock + 20.0f);
    EXPECT_FLOAT_EQ(p->extraCost, 110.0f);
    EXPECT_FLOAT_EQ(link->cost, cost + 110.0f);
}

bool g_chainHostAnswer = false;
bool ChainMovesFreely(GameObject*) { return g_chainHostAnswer; }
bool ChainOnSpecialGround(void*) { return g_chainHostAnswer; }

TEST_F(ChainTest, FollowAsksTheHostAboutFreeMovingAndSpecialGround) {
    // Off the graph without a chain: a free-moving creature steers at its
    // target with its goal value and never arrives; the hook, when set,
    // decides over the body's own flag.
    const struct {
        const char* what;
        bool hook;
        bool answer;
        uint8_t freeMoving;
        uint8_t arrived;
    } cases[] = {
        {"free-moving body, no hook", false, false, 1, 0},
        {"body not free-moving, no hook", false, false, 0, 1},
        {"hook says no over the body's flag", true, false, 1, 1},
        {"hook says yes", true, true, 0, 0},
    };
    const VuVec target = GraphPoint(-0.9f, 0, 2);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        AIHost_SetMovesFreely(k.hook ? ChainMovesFreely : nullptr);
        g_chainHostAnswer = k.answer;
        body.freeMoving = k.freeMoving;
        Place(&c, -1, 2);
        ASSERT_EQ(c.area, nullptr);
        c.goalRadius = 0.5f;
        c.goalValue = 0.7f;
        AIRoute* route = NewRoute();
        EXPECT_EQ(route->Follow(&c, c.position, target), k.arrived);
        EXPECT_FLOAT_EQ(c.approach, k.arrived ? 0.1f : 0.7f);
    }
    AIHost_SetMovesFreely(nullptr);

    // On special ground the creature heads 2 along the way to the second
    // blob.
    AIHost_SetOnSpecialGround(ChainOnSpecialGround);
    g_chainHostAnswer = true;
    Place(&c, 2, 2);
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    Place(&c, 2, 3.5f);
    const VuVec second = route->blobs.Head()->Next()->point;
    EXPECT_EQ(route->Follow(&c, c.position, inE), 0);
    const float dx = second.x - 2.0f, dz = second.z - 3.5f;
    const float d = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(c.steerTarget.x, 2.0f + 2.0f * dx / d, 1e-4f);
    EXPECT_NEAR(c.steerTarget.z, 3.5f + 2.0f * dz / d, 1e-4f);
    EXPECT_TRUE(route->stateFlags & kAIRouteOnChain);
}

// The host hooks of the graph-mode step.
bool g_chainMayTakeOver = false;
bool g_chainTakesOver = false;
int g_chainTakeOverCalls = 0;
bool ChainMayTakeOver(GameObject*) { return g_chainMayTakeOver; }
bool ChainTakeOver(AICreature*, GameObject*, void*) {
    ++g_chainTakeOverCalls;
    return g_chainTakesOver;
}

TEST_F(ChainTest, TheGraphStepLetsTheHostTakeOverTheMovement) {
    const struct {
        const char* what;
        bool hooks;
        bool may;
        bool takes;
        bool flagSet;
        bool steered;
    } cases[] = {
        {"no hooks: the flag is left alone", false, false, false, true, true},
        {"host declines, may take over", true, true, false, true, true},
        {"host declines, may not", true, false, false, false, true},
        {"host takes over", true, true, true, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        g_chainMayTakeOver = k.may;
        g_chainTakesOver = k.takes;
        g_chainTakeOverCalls = 0;
        AIHost_SetTakeOverMovement(k.hooks ? ChainTakeOver : nullptr);
        AIHost_SetMayTakeOver(k.hooks ? ChainMayTakeOver : nullptr);
        AICreature_Init(&c);
        c.body = &body;
        Place(&c, 2, 2);
        c.moveFlags = k.may ? 0u : uint32_t(kAIMoveTakeOver);
        c.pathSearchState = 3;
        const VuVec goal = GraphPoint(7, 0, 3);
        AICreature_SetMoveTarget(&c, &goal, 0.6f, nullptr, 0, 0.5f);
        ASSERT_NE(Manager().SetBehaviour(&c, kAIBehaviourDirectToTarget), nullptr);
        c.route = NewRoute();
        Ask(c.route, &c, inE);
        body.position = GraphPoint(6, 0, 2);  // the step finds the area below the body
        AICreature_GraphStep(&sys, &c, &body, nullptr);
        EXPECT_EQ(c.area, area[1]);
        EXPECT_EQ(c.route->current->item, Edge(1, 2));  // the blob into B was passed
        EXPECT_EQ(g_chainTakeOverCalls, k.hooks ? 1 : 0);
        EXPECT_EQ((c.moveFlags & kAIMoveTakeOver) != 0, k.flagSet);
        EXPECT_EQ((c.aiFlags & kAIFlagTakenOver) == kAIFlagTakenOver, k.takes);
        EXPECT_EQ(c.pathSearchState, k.steered ? 0 : 3);
        EXPECT_FLOAT_EQ(c.steerTarget.x, k.steered ? 7.0f : 0.0f);
        EXPECT_FLOAT_EQ(c.approach, k.steered ? 0.6f : 0.0f);
    }
}

// Takes every block the pool can give until Give.
struct ChainStarve {
    explicit ChainStarve(MemoryManager* from) : pool(from) {
        pool->failureReport = 0;
        pool->FlushBuckets();
        for (int32_t size : {4096, 256, 16})
            while (void* b = pool->AllocMem(size, 16, nullptr))
                taken.push_back({b, size});
    }
    ~ChainStarve() {
        for (auto& t : taken)
            pool->FreeMem(t.block, t.size, false);
        pool->failureReport = 1;
    }
    struct Taken {
        void* block;
        int32_t size;
    };
    MemoryManager* pool;
    std::vector<Taken> taken;
};

TEST_F(ChainTest, WithoutMemoryTheChainEndsAndNothingIsRecorded) {
    AIRoute* first = NewRoute();
    Ask(first, &c, inE);
    ASSERT_EQ(Caches().routes.Count(), 1);
    AIRoute* route = NewRoute();
    {
        ChainStarve starve(&pools.nav.pool);
        // A cache hit whose blobs cannot be had: an empty chain, no user.
        Ask(route, &c, inE);
        EXPECT_TRUE(route->IsEmpty());
        EXPECT_TRUE(route->stateFlags & kAIRouteEmpty);
        EXPECT_EQ(Users(Caches().routes.Head()).size(), 1u);
        // A failed search (F's area has no way in; its start lists nothing)
        // whose record cannot be had.
        AIBody fBody = {};
        AICreature inIsland;
        AICreature_Init(&inIsland);
        inIsland.body = &fBody;
        Place(&inIsland, 31, 2);
        Ask(route, &inIsland, inE);
        EXPECT_EQ(Caches().failures.Count(), 0);
        EXPECT_EQ(graph->search.owner, nullptr);
    }
    Ask(route, &c, inE);
    EXPECT_EQ(Items(route), WayToE());
}

// A search that stops before it has tried every way proves nothing: it is
// not recorded as a failure, and the key is searched again at once.
TEST_F(ChainTest, ASearchCutShortIsNoFailure) {
    const struct {
        const char* what;
        bool table;
        int records;  // node records the search can have
    } cases[] = {
        {"no node table", false, 0},
        {"no node record for the start's way", true, 0},
        {"no node record beyond the first area", true, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Node records come from a pool of their own with room for k.records.
        TestArenaPool nodes{"search nodes", 4096};
        nodes.pool.failureReport = 0;
        std::vector<void*> taken;
        while (void* b = nodes.pool.AllocMem(int32_t(sizeof(AStarNode)), 16))
            taken.push_back(b);
        for (int i = 0; i < k.records; ++i) {
            nodes.pool.FreeMem(taken.back(), int32_t(sizeof(AStarNode)), false);
            taken.pop_back();
        }
        if (k.table)
            Manager().NumberEdges();
        else
            graph->search.Resize(0);
        graph->search.nodePool = &nodes.pool;
        AIRoute* route = NewRoute();
        Ask(route, &c, inE);
        EXPECT_TRUE(route->IsEmpty());
        EXPECT_EQ(Caches().failures.Count(), 0);
        EXPECT_EQ(Caches().routes.Count(), 0);
        EXPECT_EQ(graph->search.owner, nullptr);
        EXPECT_EQ(graph->search.inProgress, 0);
        Manager().NumberEdges();  // the records go back to their pool
        Ask(route, &c, inE);
        EXPECT_EQ(Items(route), WayToE());
        Caches().Clear();
    }
}

// A claim left on a search that was reset under its owner (its edges
// changed) holds nobody off: the owner may never ask again.
TEST_F(ChainTest, AStaleClaimDoesNotBlockTheSearch) {
    int gone = 0;
    graph->search.owner = &gone;
    graph->search.inProgress = 1;
    graph->search.Reset();  // as when an item of the search goes away
    ASSERT_EQ(graph->search.owner, &gone);
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    EXPECT_EQ(Items(route), WayToE());
    EXPECT_EQ(graph->search.owner, nullptr);
}

// Before an edge or an area is deleted, the routes and cache records that
// name it let go of it; the others stay.
TEST_F(ChainTest, ADeletedEdgeOrAreaIsForgottenByRoutesAndTheCache) {
    AIRoute* toE = NewRoute();
    Ask(toE, &c, inE);
    AIRoute* toC = NewRoute();
    Ask(toC, &c, GraphPoint(10, 0, 2));
    AIRoute* toF = NewRoute();
    Ask(toF, &c, inF);
    ASSERT_EQ(Caches().routes.Count(), 2);
    ASSERT_EQ(Caches().failures.Count(), 1);

    for (AIRoute* r : {toE, toC, toF})
        r->ForgetItem(link);
    Caches().ForgetEdge(link);
    Caches().ForgetArea(islandF);
    delete link;
    link = nullptr;
    EXPECT_TRUE(toE->IsEmpty());
    EXPECT_EQ(toE->current, nullptr);
    EXPECT_EQ(Items(toC), (std::vector<AStarItem*>{Edge(0, 1), Edge(1, 2)}));
    ASSERT_EQ(Caches().routes.Count(), 1);
    EXPECT_EQ(Caches().routes.Head()->key.to, area[2]);
    EXPECT_EQ(Caches().failures.Count(), 0);

    // Asked again, E is searched afresh (and found unreachable).
    Ask(toE, &c, inE);
    EXPECT_TRUE(toE->IsEmpty());
    EXPECT_EQ(Caches().failures.Count(), 1);
    Caches().ForgetArea(area[0]);
    EXPECT_EQ(Caches().routes.Count(), 0);
    EXPECT_EQ(Caches().failures.Count(), 0);
}

// A search that set out from A is still running when its creature has
// walked on into B: its way is recorded for A, not for B.
TEST_F(ChainTest, ASearchIsRecordedForTheAreaItSetOutFrom) {
    AStarSearch& s = graph->search;
    s.Reset();
    s.startItem.area = area[0];
    s.startItem.SetPosition(c.position);
    for (ConvexEdge* e = area[0]->edges.Head(); e; e = e->Next())
        ASSERT_TRUE(s.startItem.neighbours.AddTail(e));
    s.goalItem.SetPosition(inE);
    s.goalItem.area = islandE;
    // As a first slice leaves it: the start open, nothing expanded yet.
    s.startNode.estimate = s.Heuristic(&s.startNode);
    s.startNode.open = 1;
    ASSERT_TRUE(s.open.InsertSorted(&s.startNode));
    s.inProgress = 1;
    s.owner = &c;

    Place(&c, 6, 2);
    AIRoute* route = NewRoute();
    Ask(route, &c, inE);
    EXPECT_EQ(Items(route), WayToE());
    ASSERT_EQ(Caches().routes.Count(), 1);
    EXPECT_EQ(Caches().routes.Head()->key.from, area[0]);
    // Another creature in B gets the way from B.
    AIRoute* fromB = NewRoute();
    Ask(fromB, &c, inE);
    EXPECT_EQ(Items(fromB), (std::vector<AStarItem*>{Edge(1, 2), Edge(2, 3), link}));
    EXPECT_EQ(Caches().routes.Count(), 2);
}

// A creature with the "Path To Target" behaviour (movement mode 1), updated
// each frame and its body put at its move point, walks from A through B, C
// and D and jumps the link into E. At a link's root the test does what the
// game's character does: the blob is snapped and the body jumps to the
// link's other end.
TEST_F(ChainTest, APathToTargetCreatureReachesItsGoalOverThreeAreasAndALink) {
    const VuVec goal = GraphPoint(22.5f, 0, 3);
    AICreature_SetMoveTarget(&c, &goal, 0.0f, nullptr, 1, 0.4f);
    std::vector<ConvexNode*> visited;
    int jumps = 0;
    int frame = 0;
    for (; frame < 400; ++frame) {
        AICreature_Update(&sys, &body, &c, nullptr, 1.0f / 30.0f, false, true);
        body.position = c.movePoint;
        NavStep(Manager(), 1.0f / 30.0f);
        if (c.route && c.route->CurrentItemAt(body.position) == link) {
            c.route->SnapLinkBlob(body.position);
            body.position = c.route->current->point;
            ++jumps;
        }
        if (c.area && (visited.empty() || visited.back() != c.area))
            visited.push_back(c.area);
        const float dx = body.position.x - goal.x;
        const float dz = body.position.z - goal.z;
        if (dx * dx + dz * dz < 0.4f * 0.4f && c.approach == 0.1f)
            break;
    }
    ASSERT_LT(frame, 400);
    ASSERT_NE(c.behaviour, nullptr);
    EXPECT_EQ(c.behaviour->kind, kAIBehaviourPathToTarget);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{area[0], area[1], area[2], area[3], islandE}));
    ASSERT_NE(c.route, nullptr);
    EXPECT_TRUE(c.route->IsEmpty());
    EXPECT_EQ(Caches().routes.Count(), 1);
    EXPECT_FALSE(c.aiFlags & kAIFlagMoving);
}

}  // namespace
