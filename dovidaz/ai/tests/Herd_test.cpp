// Steering behaviours on generated graphs: how a creature is steered with
// and without a behaviour, the path behaviour's re-planning, off-graph wait,
// way out of closed areas and stuck check, wandering with pauses and
// fleeing, backing away and circling.
#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qotimer.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/tests/navkit.h"
#include "platform/os.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// What the host hooks were asked and did.
struct HerdHost {
    std::vector<QoVec> seen;  // points a camera sees (the rest are hidden)
    std::vector<QoVec> teleports;
    std::vector<QoVec> jumps;
    bool movesFreely = false;
    const QoVec* origin = nullptr;
};
// The host hooks are plain functions without a context argument, so this pointer is their only way
// to the running test's record. It is set in SetUp and null outside a test; a hook called then
// would dereference null.
HerdHost* g_herdHost = nullptr;

// Compares axis by axis, so two points count as the same when no coordinate differs by 1e-4 or
// more.
bool HerdNear(const QoVec& a, const QoVec& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
           std::fabs(a.z - b.z) < 1e-4f;
}

// Answers true, hidden, unless the point is in the seen list. With the list empty everything is
// hidden, which is how each test starts. The float argument plays no part in the answer.
bool HerdHidden(const QoVec* point, float) {
    for (const QoVec& p : g_herdHost->seen)
        if (HerdNear(p, *point))
            return false;
    return true;
}
// Records the point and reports success but leaves the body where it is. A test that expects the
// creature elsewhere afterwards has to place it itself.
bool HerdTeleport(GameObject*, const QoVec* point) {
    g_herdHost->teleports.push_back(*point);
    return true;
}
bool HerdForceMove(GameObject*, const QoVec* point) {
    g_herdHost->jumps.push_back(*point);
    return true;
}
bool HerdMovesFreely(GameObject*) { return g_herdHost->movesFreely; }
const QoVec* HerdOrigin(AISys*, AICreature*) { return g_herdHost->origin; }

constexpr float kHerdNear = 1e-4f;

// The fixture wires one creature, one body and one AISys to the manager of a fresh scene. The
// tests set areas, goals and clocks by hand and mostly call Steer directly, so nothing moves or
// updates between two calls unless the test does it.
struct HerdTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        AIPlugsResetForTests();
        // The test clock counts nanoseconds, so this is one second. It is fixed before QoTimerInit
        // so that the timer starts from it and not from real time.
        plat::os::setTestClock(true, 1'000'000'000ull);
        QoTimerInit();
        g_herdHost = &host;
        scene = std::make_unique<NavScene>();
        m = &scene->manager;
        // Manager and system point at each other; both directions have to be set, as the tests
        // enter through either one.
        sys.manager = m;
        m->aiSystem = &sys;
        // The 0.3 is the creature's radius. Expected values below are built from it, such as an
        // approach of 0.9 for three radii, so changing it here changes those results.
        NavCritterWire(&c, &body, 0.3f);
        Place(1, 0, 1);
    }
    void TearDown() override {
        // The scene goes first, while the host record is still reachable for a hook called during
        // its destruction. From here on m dangles.
        scene.reset();
        g_herdHost = nullptr;
        AIPlugsResetForTests();
        QoTimerResetForTests();
        plat::os::setTestClock(false);
        GraphTest::TearDown();
    }

    // The creature and its body at the point.
    void Place(float x, float y, float z) { NavCritterPlace(&c, &body, x, y, z); }
    // Sets the point, radius and value only. goalObject and goalArea keep what an earlier case
    // left, so a loop that uses them has to reset them itself.
    void Goal(float x, float y, float z, float radius = 0.5f, float value = 0.7f) {
        c.goalPoint = GraphPoint(x, y, z);
        c.goalRadius = radius;
        c.goalValue = value;
    }
    // The graph is handed to the manager and not deleted by the tests. One that must go before the
    // scene does is taken out with RemoveGraph.
    ConvexGraph* NewGraph() {
        auto* g = new ConvexGraph;
        m->AddGraph(g);
        return g;
    }
    // The cast is unchecked and rests on the kind passed to SetBehaviour. Without memory the
    // result is null.
    PathToTarget* Path() {
        return static_cast<PathToTarget*>(m->SetBehaviour(&c, kAIBehaviourPathToTarget));
    }
    Wander* Wanderer() { return static_cast<Wander*>(m->SetBehaviour(&c, kAIBehaviourWander)); }
    // Ticks this one behaviour, with dt in seconds. The manager's clock and its other behaviours
    // stand still, unlike with NavStep.
    static void TickBy(PathToTarget* p, float dt) { p->Tick(&dt); }
    // Moves the platform clock that wandering measures its pauses with. It is separate from the
    // manager's clock, which the off-graph test sets directly.
    static void AdvanceMs(uint64_t ms) { plat::os::advanceTestClock(ms * 1'000'000ull); }

    HerdHost host;
    std::unique_ptr<NavScene> scene;
    AIManager* m = nullptr;
    AISys sys;
    AICreature c;
    AIBody body;
};

// A camera at the point looking along +z (or -z).
QoCamera HerdCamera(float x, float y, float z, bool alongPlusZ) {
    QoCamera cam{};
    QoMtxSetIdentity(&cam.mtx);
    const float s = alongPlusZ ? 1.0f : -1.0f;
    // Turning x together with z makes the -1 case a half turn about y. Negating z alone would give
    // a mirrored camera instead of one that looks the other way.
    cam.mtx.m[0][0] = s;
    cam.mtx.m[2][2] = s;
    cam.mtx.m[3][0] = x;
    cam.mtx.m[3][1] = y;
    cam.mtx.m[3][2] = z;
    cam.fov = 1.0f;
    cam.aspect = 1.0f;
    cam.nearclip = 0.1f;
    cam.farclip = 100.0f;
    QoCameraUpdateMatrices(&cam);
    QoCameraUpdatePlanes(&cam);
    return cam;
}

// ---------------------------------------------------------------------------
// The manager's side

TEST_F(HerdTest, SteeringRunsTheBehaviourOrFollowsTheGoalThenTheMover) {
    const struct {
        const char* name;
        int32_t kind;  // 0: no behaviour
        uint32_t aiFlags;
        bool mover;
    } cases[] = {
        {"direct, standing", kAIBehaviourDirectToTarget, 0, false},
        {"direct, moving", kAIBehaviourDirectToTarget, kAIFlagMoving, true},
        {"direct, moving without mover", kAIBehaviourDirectToTarget, kAIFlagMoving | kAIFlagNoMover,
         false},
        {"no behaviour, moving", 0, kAIFlagMoving, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a reset creature, so the body has to be attached again before it
        // is placed.
        AICreature_Init(&c);
        c.body = &body;
        Place(1, 0, 1);
        Goal(4, 0, 2, 0.5f, 0.7f);
        c.aiFlags = k.aiFlags;
        m->SetBehaviour(&c, k.kind);
        // Steered twice so that the second pass meets the mover the first one made: the count of 1
        // below would be 2 if each pass made its own.
        for (int32_t i = 0; i < 2; ++i)
            m->SteerCreature(&c, &body);
        if (k.kind == kAIBehaviourDirectToTarget) {
            EXPECT_TRUE(NavPointNear(c.steerTarget, 4, 0, 2, kHerdNear));
            EXPECT_EQ(c.approach, 0.7f);
            EXPECT_EQ(c.route, nullptr) << "a behaviour makes its own route when it needs one";
        } else {
            ASSERT_NE(c.route, nullptr) << "goal following gets a route";
            EXPECT_EQ(m->routes.Tail(), c.route);
            EXPECT_TRUE(c.route->stateFlags & kAIRouteNoGoalArea) << "no graph: no goal area";
            // Without a goal area there is nowhere to follow the route to, so the creature is
            // steered to the place where it stands, (1, 0, 1), and not to the goal.
            EXPECT_TRUE(NavPointNear(c.steerTarget, 1, 0, 1, kHerdNear));
        }
        EXPECT_EQ(c.mover != nullptr, k.mover);
        EXPECT_EQ(m->movers.GetCount(), k.mover ? 1 : 0) << "one mover, kept";
        // The mover is given back before the next case resets the creature. Otherwise the reset
        // would lose the pointer and the manager's count would carry over into the next case.
        m->FreeMover(&c.mover);
        c.mover = nullptr;
        m->SetBehaviour(&c, 0);
    }
}

TEST_F(HerdTest, WanderSettingsMakeOrKeepTheWanderer) {
    m->SetWanderAvoidance(&c, 4.0f, 2);
    Wander* w = static_cast<Wander*>(c.behaviour);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, kAIBehaviourWander);
    EXPECT_EQ(w->avoidRadius, 4.0f);
    EXPECT_EQ(w->avoidMode, 2);
    // A marker: no setter takes this value, so finding 3 again after the next call shows that the
    // object was kept and not made anew.
    w->walked = 3.0f;

    m->SetWanderParameters(&c, 7.0f, 2.0f, 0.5f, 1.5f, 0.25f);
    EXPECT_EQ(c.behaviour, w) << "the wanderer and its state stay";
    EXPECT_EQ(w->walked, 3.0f);
    EXPECT_EQ(w->legLength, 7.0f);
    EXPECT_EQ(w->pauseEvery, 2.0f);
    EXPECT_EQ(w->pauseJitter, 0.5f);
    EXPECT_EQ(w->pauseLength, 1.5f);
    EXPECT_EQ(w->pauseLengthJitter, 0.25f);
    // Because of this, a creature that needs both settings gets its parameters first and its
    // avoidance second, as the heading test further down does.
    EXPECT_EQ(w->avoidMode, -1) << "the parameters forget the avoidance";
    EXPECT_EQ(w->avoidRadius, 0.0f);

    m->SetBehaviour(&c, kAIBehaviourRetreat);
    m->SetWanderAvoidance(&c, 1.0f, 1);
    ASSERT_NE(c.behaviour, nullptr);
    EXPECT_EQ(c.behaviour->kind, kAIBehaviourWander) << "another behaviour is replaced";
    // The replaced Retreat must leave the list as well; a count of 2 would mean the manager still
    // ticks a behaviour its creature no longer has.
    EXPECT_EQ(m->behaviours.GetCount(), 1);
    m->SetWanderParameters(nullptr, 1, 1, 1, 1, 1);  // no creature: nothing
}

TEST_F(HerdTest, AnotherScenesManagerTakesTheBehaviourOutOfItsOwnersList) {
    NavScene elsewhere(0);
    AIBehaviour* first = m->SetBehaviour(&c, kAIBehaviourWander);
    ASSERT_NE(first, nullptr);
    // The creature's current behaviour is listed by m, but it is the other manager that replaces
    // it here. It has to unlink the old one from m's list, not from its own.
    AIBehaviour* second = elsewhere.manager.SetBehaviour(&c, kAIBehaviourRetreat);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m->behaviours.GetCount(), 0) << "the freed one is not left in its owner's list";
    EXPECT_EQ(elsewhere.manager.behaviours.Head(), second);
    // A freed behaviour left in the list would be touched by this step, so the step checks the
    // list beyond its count.
    NavStep(*m, 0.1f);  // the owner ticks what it lists
    // The second behaviour belongs to a scene that ends with this function, while the creature
    // lives on in the fixture. It is dropped while its manager still exists.
    elsewhere.manager.SetBehaviour(&c, 0);
}

TEST_F(HerdTest, WithoutMemoryACreatureHasNoBehaviourAndStaysPut) {
    MemoryManager* pool = g_aiNavPool;
    // With the pool gone every allocation made from it fails. The checks up to the line that
    // restores it are EXPECTs, since an ASSERT would return early and leave the pool null for the
    // teardown and later tests.
    g_aiNavPool = nullptr;
    // Counts through the behaviour kinds as consecutive integers, from the path behaviour to
    // Retreat. A new kind numbered outside that range is not covered.
    for (int32_t kind = kAIBehaviourPathToTarget; kind <= kAIBehaviourRetreat; ++kind) {
        EXPECT_EQ(m->SetBehaviour(&c, kind), nullptr) << kind;
        EXPECT_EQ(c.behaviour, nullptr);
    }
    m->SetWanderParameters(&c, 5, 1, 1, 1, 1);
    m->SetWanderAvoidance(&c, 2, 1);
    EXPECT_EQ(c.behaviour, nullptr);
    EXPECT_EQ(m->behaviours.GetCount(), 0);
    // Moving without kAIFlagNoMover is the state that normally gets a mover, so the null mover
    // below comes from the failed allocation and not from the flags.
    c.aiFlags = kAIFlagMoving;
    c.steerTarget = GraphPoint(7, 7, 7);
    m->SteerCreature(&c, &body);  // no route, no mover to be had
    EXPECT_EQ(c.route, nullptr);
    EXPECT_EQ(c.mover, nullptr);
    EXPECT_TRUE(NavPointNear(c.steerTarget, 7, 7, 7, kHerdNear));
    g_aiNavPool = pool;
}

// ---------------------------------------------------------------------------
// Path to target

TEST_F(HerdTest, PathInsideTheGoalRadiusStopsAndClearsTheRoute) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    AIHost_SetPointBlocked(HerdHidden);
    AIHost_SetMovesFreely(HerdMovesFreely);
    AIHost_SetForceMoveTo(HerdForceMove);
    // An approach of 0.1 marks the cases that stand still at their own body, 0.4 the ones still
    // steered to the goal. The goal is 0.2 away along x; raised by 0.3 it is about 0.36 away,
    // still within the radius of 0.5.
    const struct {
        const char* name;
        uint8_t levelFlag;
        bool movesFreely;
        float goalY;
        float approach;
        bool jump;
        bool object;  // the goal is another creature, there
    } cases[] = {
        {"on the graph", 0, false, 0.0f, 0.1f, false, false},
        {"free mover, goal level", 1, true, 0.0f, 0.4f, false, false},
        {"free mover, goal above", 1, true, 0.3f, 0.4f, true, false},
        {"free mover in a fixed level", 0, true, 0.3f, 0.1f, false, false},
        {"at a goal creature", 0, false, 0.0f, 0.1f, false, true},
    };
    AICreature other;
    AICreature_Init(&other);
    AIBody otherBody{};
    otherBody.creature = &other;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        host.jumps.clear();
        sys.levelFlag = k.levelFlag;
        host.movesFreely = k.movesFreely;
        Place(2, 0, 2);
        c.area = floor;
        Goal(2.2f, k.goalY, 2, 0.5f, 0.7f);
        c.goalObject = nullptr;
        if (k.object) {
            other.position = c.goalPoint;
            other.area = floor;
            // About 7 away from the body at (2, 0, 2), far outside the radius. The creature counts
            // as arrived only if the distance is taken to the goal object instead of to this
            // point.
            c.goalPoint = GraphPoint(3, 0, 9);  // its own goal point is far
            c.goalObject = &otherBody;
        }
        PathToTarget* p = Path();
        // Armed with time left on purpose, so that the zeros checked after Steer show that
        // arriving disarms the stuck check.
        p->stuckArmed = 1;
        p->stuckTimer = 4.0f;
        if (!c.route)
            c.route = m->NewRoute();
        c.route->Clear();
        // A leftover chain, dropped by the request. (Towards the goal creature
        // no request is due: its own goal point is far.)
        if (!k.object)
            c.route->blobs.InsertAfter(new AIBlob(nullptr, 9, 0, 9, 0.2f), nullptr);
        EXPECT_TRUE(p->Steer(&c, &sys));
        EXPECT_TRUE(c.route->IsEmpty());
        EXPECT_EQ(p->stuckArmed, 0);
        EXPECT_EQ(p->stuckTimer, 0.0f);
        EXPECT_EQ(c.approach, k.approach);
        if (k.approach == 0.1f)
            EXPECT_TRUE(NavPointNear(c.steerTarget, 2, 0, 2, kHerdNear));  // its own body
        else
            EXPECT_TRUE(NavPointNear(c.steerTarget, 2.2f, k.goalY, 2, kHerdNear));
        ASSERT_EQ(host.jumps.size(), k.jump ? 1u : 0u);
        if (k.jump) {
            // The jump goes 0.001 past the goal on each axis: from (2.2, 0.3, 2) to (2.201, 0.301,
            // 2.001). The offset is ten times the tolerance, so a jump to the bare goal point
            // would fail here.
            EXPECT_TRUE(NavPointNear(host.jumps[0], 2.201f, 0.301f, 2.001f, kHerdNear));
        }
    }

    // A creature the game holds in a special state is not steered.
    AIHost_SetInSpecialState([](GameObject*) { return true; });
    PathToTarget* p = Path();
    p->stuckArmed = 1;
    p->stuckTimer = 4.0f;
    // A point nothing else in the test uses. Steer still answers true in this state but must leave
    // the target alone, while the stuck check is disarmed all the same.
    c.steerTarget = GraphPoint(7, 7, 7);
    EXPECT_TRUE(p->Steer(&c, &sys));
    EXPECT_TRUE(NavPointNear(c.steerTarget, 7, 7, 7, kHerdNear));
    EXPECT_EQ(p->stuckArmed, 0);
    EXPECT_EQ(p->stuckTimer, 0.0f);
}

// A goal area whose graph went (an editor delete, a rebuild) is not used: the
// path is planned to the area found below the goal point instead.
TEST_F(HerdTest, PathForgetsAGoalAreaWhoseGraphWent) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    ConvexGraph* other = NewGraph();
    // The area belongs to the second graph, so after RemoveGraph the creature holds a pointer into
    // a graph that is gone.
    c.goalArea = GraphSquare(other, 20, 20, 2);
    m->RemoveGraph(other);
    Place(2, 0, 2);
    c.area = floor;
    Goal(8, 0, 8);
    PathToTarget* p = Path();
    p->Steer(&c, &sys);
    // Null and not the floor: the area found below the goal is used for planning but is not stored
    // as the creature's goal area.
    EXPECT_EQ(c.goalArea, nullptr);
}

TEST_F(HerdTest, PathReplansByDistanceUnlessSeenAskedOrSearching) {
    ConvexGraph* g = NewGraph();
    ConvexNode* floor = GraphSquare(g, 0, 0, 20);
    c.area = floor;
    // Re-planned every 1 + trunc((q - 25) / 5) updates, q the squared
    // distance to the goal; a re-plan sets the counter back to 0.
    const struct {
        // Worked through: 5.5 gives q 30.25, (30.25 - 25) / 5 = 1.05, truncated to 1, so every 2nd
        // update. 6 gives 11 / 5 = 2.2, so every 3rd; 10 gives 75 / 5 = 15, so every 16th. Below q
        // 25 the result is 1 or less, which means every update.
        float dx;
        std::vector<int32_t> counters;
    } intervals[] = {
        {4.0f, {0, 0, 0}},               // q 16
        {4.99f, {0, 0, 0}},              // q just below 25
        {5.5f, {1, 0, 1, 0}},            // q 30.25: every 2nd
        {6.0f, {1, 2, 0, 1, 2, 0}},      // q 36: every 3rd
        {10.0f, {1, 2, 3, 4, 5, 6, 7}},  // q 100: every 16th
    };
    for (const auto& k : intervals) {
        SCOPED_TRACE(k.dx);
        PathToTarget* p = Path();
        p->counter = 0;
        // The creature stands at (1, 0, 1), so adding dx to its x makes dx the exact distance to
        // the goal.
        Goal(1 + k.dx, 0, 1);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < k.counters.size(); ++i) {
            p->Steer(&c, &sys);
            seen.push_back(p->counter);
        }
        EXPECT_EQ(seen, k.counters);
        m->SetBehaviour(&c, 0);
    }

    // Far from the goal (every 16th update), what asks at once.
    QoCamera facing = HerdCamera(1, 0, -10, true);
    // Both cameras stand at z -10 with the creature at z 1, so the first looks towards the
    // creature and its route and the second has them behind it.
    QoCamera away = HerdCamera(1, 0, -10, false);
    const struct {
        const char* name;
        const QoCamera* camera;
        bool blob;
        bool pending;
        bool searching;
        int32_t counter;
    } triggers[] = {
        {"nothing", nullptr, false, false, false, 1},
        {"a route seen by the camera", &facing, true, false, false, 0},
        {"a route behind the camera", &away, true, false, false, 1},
        {"a route without a camera", nullptr, true, false, false, 1},
        {"seen without a route", &facing, false, false, false, 1},
        {"the route asks", nullptr, false, true, false, 0},
        {"its search runs", nullptr, false, false, true, 0},
    };
    // At a distance of 10 no re-plan is due for 16 updates. After a single Steer a counter of 1
    // therefore means only counted, and 0 means that the trigger forced a re-plan.
    Goal(11, 0, 1);
    for (const auto& k : triggers) {
        SCOPED_TRACE(k.name);
        PathToTarget* p = Path();
        p->counter = 0;
        if (!c.route)
            c.route = m->NewRoute();
        c.route->Clear();
        if (k.blob)
            c.route->blobs.InsertAfter(new AIBlob(nullptr, 11, 0, 1, 0.2f), nullptr);
        c.route->searchPending = k.pending;
        // A graph's search records the creature it runs for. With this creature as owner, its own
        // search counts as still running and the behaviour has to go on with it at once.
        g->search.owner = k.searching ? &c : nullptr;
        AI_SetViewCamera(k.camera);
        p->Steer(&c, &sys);
        EXPECT_EQ(p->counter, k.counter);
        m->SetBehaviour(&c, 0);
    }
    // The last case makes the creature the owner, so the graph is released from it before the
    // teardown.
    g->search.owner = nullptr;
}

TEST_F(HerdTest, PathOffTheGraphWaitsTwoSecondsForTheNearestArea) {
    ConvexGraph* g = NewGraph();
    // GraphSquare takes the corner's x and z and the side length, so this square spans 0 to 1 on
    // both axes and its centre is (0.5, 0, 0.5).
    ConvexNode* near = GraphSquare(g, 0, 0, 1);
    GraphSquare(g, 2, 0, 1);
    Place(-2, 0, 0.5f);
    // The area is set by hand throughout these tests. Placing the creature does not look it up, so
    // a test that moves it onto or off a graph has to change both.
    c.area = nullptr;
    Goal(2.5f, 0, 0.5f, 0.5f, 0.7f);
    PathToTarget* p = Path();
    // The wait runs from offGraphTime, 0 here, and ends at exactly two seconds: 1.9 still steers
    // to the goal, 2.0 already to the nearest area.
    const struct {
        float clock;
        bool nearest;
    } steps[] = {{0.0f, false}, {1.9f, false}, {2.0f, true}, {2.5f, true}};
    for (const auto& k : steps) {
        SCOPED_TRACE(k.clock);
        m->clock = k.clock;
        // Cleared before each step so that kAIFlagNoArrival, where it is expected, was set by this
        // very Steer and not left from the step before.
        c.aiFlags = 0;
        p->Steer(&c, &sys);
        EXPECT_EQ(p->offGraph, 1);
        EXPECT_EQ(p->offGraphTime, 0.0f) << "the time it left the graph";
        if (k.nearest) {
            // Past the centre of the nearest area by its radius, straight on.
            EXPECT_TRUE(NavPointNear(c.steerTarget, 0.5f + 0.3f, 0, 0.5f, kHerdNear));
            EXPECT_EQ(c.approach, 0.0f);
            EXPECT_TRUE(c.aiFlags & kAIFlagNoArrival);
        } else {
            EXPECT_TRUE(NavPointNear(c.steerTarget, 2.5f, 0, 0.5f, kHerdNear));
            EXPECT_EQ(c.approach, 0.7f);
            EXPECT_FALSE(c.aiFlags & kAIFlagNoArrival);
        }
    }
    // Back on the graph: the wait is over and the flag goes.
    Place(0.5f, 0, 0.5f);
    c.area = near;
    // The last step left kAIFlagNoArrival set and the test does not clear it this time, so Steer
    // itself has to take it off.
    p->Steer(&c, &sys);
    EXPECT_EQ(p->offGraph, 0);
    EXPECT_FALSE(c.aiFlags & kAIFlagNoArrival);
}

// A closed region of two areas (x 0 to 2) with open areas on three sides:
// o0 to the west, o1 to the east, o2 to the north of c1.
struct HerdClosed {
    explicit HerdClosed(ConvexGraph* g) {
        c0 = GraphSquare(g, 0, 0, 1);
        c1 = GraphSquare(g, 1, 0, 1);
        o0 = GraphSquare(g, -1, 0, 1);
        o1 = GraphSquare(g, 2, 0, 1);
        o2 = GraphSquare(g, 1, 1, 1);
        c0->zones = c1->zones = kConvexNodeClosedZone;
        o0->zones = o1->zones = o2->zones = 0x1;
        // An edge leads one way, so passing between the two closed areas takes two links. The
        // three exits below get only the way out; nothing leads from the open areas back in.
        c0->LinkTo(c1, 1.0f);
        c1->LinkTo(c0, 1.0f);
        // The exit edges are kept so that tests can block them one by one. LinkTo can return null
        // and a constructor cannot use ASSERT, so the check is left to the test that needs them.
        toO0 = c0->LinkTo(o0, 1.0f);
        toO1 = c1->LinkTo(o1, 1.0f);
        toO2 = c1->LinkTo(o2, 1.0f);
    }
    ConvexNode *c0, *c1, *o0, *o1, *o2;
    ConvexEdge *toO0, *toO1, *toO2;
};

TEST_F(HerdTest, ClosedAreasLeadToTheNearestPassableExit) {
    HerdClosed r(NewGraph());
    ASSERT_TRUE(r.toO0 && r.toO1 && r.toO2);
    const struct {
        const char* name;
        float x, z;
        // One bit for each exit, in the order of the arrays below: 2 is binary 010, so only
        // exits[1], the edge into o1, gets the flag, and 7 blocks all three.
        uint32_t blocked;  // exits closed to the creature: 1 o0, 2 o1, 4 o2
        int32_t from;      // 0 c0, 1 c1
        int32_t expect;    // 0 o0, 1 o1, 2 o2, -1 none
    } cases[] = {
        {"west", -0.5f, 0.5f, 0, 0, 0},
        {"east, through the other closed area", 2.5f, 0.5f, 0, 0, 1},
        {"east, from the other closed area", 2.5f, 0.5f, 0, 1, 1},
        {"east closed: the next nearest", 2.5f, 0.5f, 2, 0, 2},
        {"all closed", 2.5f, 0.5f, 7, 1, -1},
    };
    // Both arrays share one order, so index i names an open area here and the edge into it below.
    // The blocked bits and the expected index rely on that.
    ConvexNode* open[] = {r.o0, r.o1, r.o2};
    ConvexEdge* exits[] = {r.toO0, r.toO1, r.toO2};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (int32_t i = 0; i < 3; ++i)
            exits[i]->flags = (k.blocked >> i) & 1 ? 0x4u : 0u;  // a capability it lacks
        ConvexNode* from = k.from ? r.c1 : r.c0;
        // With the east exit blocked, the goal (2.5, 0, 0.5) is about 1.41 from the centre of o2
        // and 3.0 from that of o0, so o2 comes next, although o0 borders the starting area. With
        // all three blocked the answer is null.
        EXPECT_EQ(PathToTarget::NearestPassableNeighbour(from, GraphPoint(k.x, 0, k.z), 0, 0, 0.3f),
                  k.expect < 0 ? nullptr : open[k.expect]);
    }
    EXPECT_EQ(PathToTarget::NearestPassableNeighbour(r.o1, GraphPoint(0, 0, 0), 0, 0, 0.3f), r.o1)
        << "an open area is its own answer";
    EXPECT_EQ(PathToTarget::NearestPassableNeighbour(nullptr, GraphPoint(0, 0, 0), 0, 0, 0.3f),
              nullptr);
}

TEST_F(HerdTest, PathFromAClosedAreaHeadsForItsNearestExit) {
    ConvexGraph* g = NewGraph();
    HerdClosed r(g);
    // Edges are numbered after the last link is made and before anything is planned; the other
    // tests that expect a route over edges do the same.
    m->NumberEdges();
    // 0.1 from the crossing into o1 and 1.9 from the one into o0, while the goal lies in o0. The
    // two measures disagree, so the end area shows that the way out is chosen from the creature's
    // place and not from the goal's.
    Place(1.9f, 0, 0.5f);
    c.area = r.c1;
    Goal(-0.5f, 0, 0.5f);  // in o0, beyond the far exit
    PathToTarget* p = Path();
    p->Steer(&c, &sys);
    EXPECT_TRUE(c.aiFlags & kAIFlagNoArrival);
    ASSERT_NE(c.route, nullptr);
    EXPECT_EQ(c.route->EndArea(), r.o1) << "out by the exit nearest to the creature";
}

// ---------------------------------------------------------------------------
// The stuck check

TEST_F(HerdTest, StuckCheckTeleportsAHiddenCreatureThatStayedPut) {
    AIHost_SetPointBlocked(HerdHidden);
    AIHost_SetTeleport(HerdTeleport);
    Goal(5, 0, 5);
    PathToTarget* p = Path();

    // The first check only arms: it notes the place, the radius and ten seconds. A creature is
    // judged at a later check, once that time has run down.
    p->CheckStuck(&c, &sys, nullptr);
    EXPECT_EQ(p->stuckArmed, 1);
    EXPECT_EQ(p->stuckTimer, 10.0f);
    EXPECT_EQ(p->stuckRadius, 0.8f);
    EXPECT_TRUE(NavPointNear(p->stuckPosition, 1, 0, 1, kHerdNear));

    // Moved 0.8 or more when the time is up: armed again where it is.
    Place(2, 0, 1);
    // Uses up the whole ten seconds. The body is now 1.0 from the noted place, more than the 0.8
    // radius, so it counts as having moved.
    TickBy(p, 10.0f);
    EXPECT_TRUE(p->StuckDue());
    p->CheckStuck(&c, &sys, nullptr);
    EXPECT_EQ(p->stuckTimer, 10.0f);
    EXPECT_TRUE(NavPointNear(p->stuckPosition, 2, 0, 1, kHerdNear));
    EXPECT_TRUE(host.teleports.empty());

    // Stayed within 0.8 but seen: nothing, checked again at every update.
    Place(2.3f, 0, 1.2f);
    host.seen.push_back(body.position);
    // Half a second short of the end, to show that the place alone does not make the check due.
    // The body is only about 0.36 from the noted point (2, 0, 1).
    TickBy(p, 9.5f);
    p->CheckStuck(&c, &sys, nullptr);
    EXPECT_FALSE(p->StuckDue()) << "not yet";
    TickBy(p, 0.5f);
    // Repeated because a refusal must not arm the timer again: the check stays due, so the
    // creature can be moved as soon as nobody looks.
    for (int32_t i = 0; i < 3; ++i)
        p->CheckStuck(&c, &sys, nullptr);
    EXPECT_TRUE(p->StuckDue());
    EXPECT_TRUE(host.teleports.empty());

    // Its goal in view: still nothing.
    host.seen = {c.goalPoint};
    // Replacing the list hides the body and shows the destination. One seen end is enough to
    // forbid the teleport.
    p->CheckStuck(&c, &sys, nullptr);
    EXPECT_TRUE(host.teleports.empty());

    // A level whose creatures may leave the graph teleports nobody.
    host.seen.clear();
    sys.levelFlag = 1;
    p->CheckStuck(&c, &sys, nullptr);
    EXPECT_TRUE(host.teleports.empty());
    sys.levelFlag = 0;

    // Both hidden: to the goal (or the point given), checked again in 10 s.
    const VuVec given = GraphPoint(3, 0, 4);
    // The point given takes precedence over the creature's goal at (5, 0, 5).
    p->CheckStuck(&c, &sys, &given);
    ASSERT_EQ(host.teleports.size(), 1u);
    EXPECT_TRUE(NavPointNear(host.teleports[0], 3, 0, 4, kHerdNear));
    // The noted place is the destination and not the body's position, which the recording hook has
    // left at (2.3, 0, 1.2).
    EXPECT_TRUE(NavPointNear(p->stuckPosition, 3, 0, 4, kHerdNear));
    EXPECT_EQ(p->stuckTimer, 10.0f);
    EXPECT_EQ(p->stuckArmed, 1);
}

TEST_F(HerdTest, StuckCheckOnARouteTeleportsToItsNextAreaAndLooksAgainIn3s) {
    AIHost_SetPointBlocked(HerdHidden);
    AIHost_SetTeleport(HerdTeleport);
    ConvexGraph* g = NewGraph();
    ConvexNode* a = GraphSquare(g, 0, 0, 2);
    ConvexNode* b = GraphSquare(g, 2, 0, 2);
    ConvexEdge* ab = a->LinkTo(b, 1.0f);
    ASSERT_NE(ab, nullptr);
    // Far from the crossing at x 2, so a teleport to the goal could not be mistaken for one along
    // the route.
    Goal(9, 0, 9);
    const struct {
        const char* name;
        bool item;
        // Only the area behind the route's edge matters. The last case carries no edge, so the
        // zones set on b have no bearing on it.
        uint32_t zones;  // of the area ahead
        bool teleport;
    } cases[] = {
        {"into an open area", true, 0x1, true},
        {"into a closed zone", true, kConvexNodeClosedZone, false},
        {"a free point", false, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        host.teleports.clear();
        b->zones = k.zones;
        PathToTarget* p = Path();
        if (!c.route)
            c.route = m->NewRoute();
        c.route->Clear();
        auto* blob = new AIBlob(k.item ? ab : nullptr, 2, 0, 1, 0.3f);
        c.route->blobs.InsertAfter(blob, nullptr);
        // The chain is built by hand, so the step being walked has to be set as well;
        // CurrentDestTarget and the stuck check both start from it.
        c.route->current = blob;
        VuVec expected;
        // Read before the check runs, so the expected point is the route's own answer for this
        // step and not a number copied into the test.
        ASSERT_TRUE(c.route->CurrentDestTarget(&expected));
        // Sets up by hand the state after ten seconds on the spot: armed, noted where the body
        // stands, no time left. With nothing in the seen list, body and destination are both
        // hidden.
        p->stuckArmed = 1;
        p->stuckPosition = body.position;
        p->stuckTimer = 0.0f;
        p->CheckStuck(&c, &sys, nullptr);
        if (k.teleport) {
            ASSERT_EQ(host.teleports.size(), 1u);
            EXPECT_TRUE(
                NavPointNear(host.teleports[0], expected.x, expected.y, expected.z, kHerdNear));
            EXPECT_EQ(p->stuckTimer, 3.0f);
        } else {
            EXPECT_TRUE(host.teleports.empty());
            // A refused teleport leaves the timer at zero, so the check is made again at the next
            // update and not after another three seconds.
            EXPECT_TRUE(p->StuckDue());
        }
        m->SetBehaviour(&c, 0);
    }
}

TEST_F(HerdTest, AnOffGraphCreatureHiddenForTenSecondsIsPutAtItsGoal) {
    AIHost_SetPointBlocked(HerdHidden);
    AIHost_SetTeleport(HerdTeleport);
    Goal(3, 0, 1);
    c.area = nullptr;  // no graph at all
    PathToTarget* p = Path();
    // The first Steer arms the check and each round then takes one second off. In the last round
    // one second is still left, and after it none, so the eleventh Steer is the first that may
    // teleport.
    for (int32_t second = 0; second < 10; ++second) {
        p->Steer(&c, &sys);
        // The two-second wait for the nearest area also runs out in this loop. There is no area to
        // find, so the creature keeps heading for its goal.
        EXPECT_TRUE(NavPointNear(c.steerTarget, 3, 0, 1, kHerdNear));
        EXPECT_TRUE(host.teleports.empty()) << second;
        NavStep(*m, 1.0f);  // the manager ticks its behaviours
    }
    p->Steer(&c, &sys);
    ASSERT_EQ(host.teleports.size(), 1u);
    EXPECT_TRUE(NavPointNear(host.teleports[0], 3, 0, 1, kHerdNear));
}

// ---------------------------------------------------------------------------
// Wandering

TEST_F(HerdTest, WanderWithoutPausesWalksToRandomPointsOfItsArea) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    Place(5, 0, 5);
    c.area = floor;
    // The second value, the time between pauses, is 0 and turns pausing off, even though a jitter
    // and a pause length are given.
    m->SetWanderParameters(&c, 5.0f, 0.0f, 3.0f, 2.0f, 0.0f);
    Wander* w = static_cast<Wander*>(c.behaviour);
    for (int32_t i = 0; i < 5; ++i) {
        // Outside the floor, which spans 0 to 10, so a Steer that failed to choose a target would
        // be caught by the bounds below.
        c.steerTarget = GraphPoint(-1, -1, -1);
        w->Steer(&c, &sys);
        EXPECT_EQ(w->paused, 0);
        EXPECT_FLOAT_EQ(c.approach, 0.9f) << "three radii short of the point";
        EXPECT_GE(c.steerTarget.x, 0.0f);
        EXPECT_LE(c.steerTarget.x, 10.0f);
        EXPECT_GE(c.steerTarget.z, 0.0f);
        EXPECT_LE(c.steerTarget.z, 10.0f);
        AdvanceMs(2000);
    }
}

TEST_F(HerdTest, WanderPausesWithJitter) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    Place(5, 0, 5);
    c.area = floor;
    m->SetWanderParameters(&c, 5.0f, 1.0f, 0.5f, 2.0f, 0.0f);
    Wander* w = static_cast<Wander*>(c.behaviour);
    uint32_t seed = 1234;
    // Seeds the shared generator, while the local copy of the seed is advanced by the two draws
    // below. Both give the same sequence, so the test knows what the wanderer will draw.
    QoRandSetSeed(seed);
    const float u = QoRandFloatSeed(&seed);
    const float v = QoRandFloatSeed(&seed);
    // The wanderer's first draw sets the time to the next pause and its second the length of this
    // one, so the order of u and v matters. 1 - 2u runs from 1 down to -1, which gives 500 to 1500
    // ms here and 1500 to 2500 ms for the pause.
    const float nextPause = (1.0f + 0.5f * (1.0f - 2.0f * u)) * 1000.0f;
    const float pauseLeft = (2.0f + 0.5f * (1.0f - 2.0f * v)) * 1000.0f;
    ASSERT_NE(nextPause, pauseLeft);

    c.steerTarget = GraphPoint(-1, -1, -1);
    w->Steer(&c, &sys);  // the first pause is due at once
    EXPECT_EQ(w->paused, 1);
    EXPECT_FLOAT_EQ(w->nextPause, nextPause);
    EXPECT_FLOAT_EQ(w->pauseLeft, pauseLeft);
    EXPECT_TRUE(NavPointNear(c.steerTarget, -1, -1, -1, kHerdNear));  // a pause steers nowhere new

    // Less than the shortest possible pause of 1500 ms, so the wanderer is still paused whatever
    // was drawn.
    AdvanceMs(1000);
    w->Steer(&c, &sys);
    EXPECT_EQ(w->paused, 1);
    EXPECT_NEAR(w->pauseLeft, pauseLeft - 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ(w->nextPause, nextPause) << "no countdown while paused";
    EXPECT_TRUE(NavPointNear(c.steerTarget, -1, -1, -1, kHerdNear));

    // The rest of the pause, cut to whole milliseconds, plus one to get past the fraction. A pause
    // of 1800.7 ms leaves 800.7 after the first second, and the clock moves on by 801.
    AdvanceMs(uint64_t(pauseLeft) - 1000 + 1);
    w->Steer(&c, &sys);
    EXPECT_EQ(w->paused, 0);
    EXPECT_EQ(w->pauseLeft, 0.0f);
    EXPECT_FLOAT_EQ(c.approach, 0.9f) << "wandering again";
    EXPECT_FLOAT_EQ(w->nextPause, nextPause) << "counting starts at the next update";

    // Shorter than the 500 ms that is the least time to the next pause, so the countdown can be
    // read without a new pause starting.
    AdvanceMs(300);
    w->Steer(&c, &sys);
    EXPECT_NEAR(w->nextPause, nextPause - 300.0f, 0.01f);
}

TEST_F(HerdTest, WanderFleesAPlayerInsideItsRadiusThenPlansAwayFromIt) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    Place(5, 0, 5);
    c.area = floor;
    AIBody player{};
    player.position = GraphPoint(6, 0, 5);
    sys.firstPlayer = &player;
    m->SetWanderAvoidance(&c, 3.0f, 1);
    Wander* w = static_cast<Wander*>(c.behaviour);
    w->paused = 1;  // fleeing comes before pausing
    w->pauseLeft = 5000.0f;

    w->Steer(&c, &sys);
    // The player is 1 to the east, so the mirrored point is 5 + (5 - 6) = 4 on x.
    EXPECT_TRUE(NavPointNear(c.steerTarget, 4, 0, 5,
                             kHerdNear));  // its own place mirrored away from the player
    EXPECT_EQ(c.approach, 0.0f);
    // Fleeing gives up the current leg. The flag makes the first update out of the player's reach
    // plan a new one, which sets it back to 0.
    EXPECT_EQ(w->newLeg, 1);
    w->paused = 0;

    player.position = GraphPoint(8.5f, 0, 5);  // 3.5 away: out of the radius
    w->walked = 0.0f;
    w->Steer(&c, &sys);
    EXPECT_EQ(w->newLeg, 0);
    EXPECT_TRUE(NavPointNear(w->legStart, 5, 0, 5, kHerdNear));
    EXPECT_TRUE(NavPointNear(w->playerPosition, 8.5f, 0, 5, kHerdNear));
    // The product is the dot product of the heading with the vector to the player, (3.5, 0, 0).
    // The limit of 0.7 allows at most 0.2 eastwards on a leg of length 5, so a leg roughly square
    // to the player still passes.
    EXPECT_LE(w->heading.x * 3.5f, 0.7f) << "the leg does not head for the player";
    // The heading carries the length of the leg; it is not a unit vector.
    EXPECT_NEAR(w->heading.Length(), 5.0f, 1e-4f);

    // Close again, then told to keep away from a second player who is not
    // there: the first one's place no longer counts.
    player.position = GraphPoint(6, 0, 5);
    w->Steer(&c, &sys);
    EXPECT_EQ(w->newLeg, 1);
    // Mode 2 names the second player, and the system has none set. Steer has to cope with that and
    // must not fall back on the place it noted for the first.
    m->SetWanderAvoidance(&c, 3.0f, 2);
    w->Steer(&c, &sys);
    EXPECT_EQ(w->newLeg, 0);
    EXPECT_NE(c.approach, 0.0f) << "wandering, not fleeing";
}

TEST_F(HerdTest, WanderDrawsItsHeadingAtMost16TimesMore) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    Place(5, 0, 5);
    c.area = floor;
    AIBody player{};
    player.position = GraphPoint(6.25f, 0, 5);  // just outside the radius, east
    sys.firstPlayer = &player;
    // The parameters come first because setting them resets the avoidance. The long leg of 100
    // makes the heading test strict: almost any eastward lean fails it.
    m->SetWanderParameters(&c, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m->SetWanderAvoidance(&c, 1.0f, 1);
    Wander* w = static_cast<Wander*>(c.behaviour);
    // Made before the generator is seeded below. Made inside Steer, the route would take the first
    // draw and shift every heading by one.
    c.route = m->NewRoute();  // a route draws its colour
    // Repeats how the wanderer turns a draw into a direction: +z rotated about y, with 65536 units
    // to a full turn. A draw of 0.25 is 16384 units, a quarter turn, which points along +x.
    auto draw = [](uint32_t* seed) {
        const QoVec forward = {0.0f, 0.0f, 1.0f};
        QoVec h;
        QoVecRotateY(&h, &forward, QoAngFromUnits(QoRandFloatSeed(seed) * 65536.0f));
        return h;
    };
    // The same dot product test as the wanderer's, with the player 1.25 to the east. 125 times h.x
    // above 0.7 means h.x above 0.0056, so a little under half of all directions lead at the
    // player.
    auto atPlayer = [](const QoVec& h) { return 1.25f * (h.x * 100.0f) > 0.7f; };
    // A seed whose first 17 headings all lead at the player and the 18th
    // away from it.
    uint32_t seed = 0;
    // Holds the latest draw of the loop below. It is the 17th only when the loop ran to n = 17; a
    // seed given up earlier leaves some other heading here, which the next seed overwrites.
    QoVec seventeenth = {};
    for (;; ++seed) {
        uint32_t s = seed;
        int32_t n = 0;
        // The count is tested before drawing, so the loop stops after exactly 17 draws and leaves
        // the 18th to the line below. With about even odds for each draw, roughly one seed in 2 to
        // the 18th fits, so the search runs through many seeds.
        while (n < 17 && atPlayer(seventeenth = draw(&s)))
            ++n;
        // The 18th has to lead away: a wanderer that drew once too often would accept it and end
        // up with a different heading.
        if (n == 17 && !atPlayer(draw(&s)))
            break;
    }
    QoRandSetSeed(seed);
    w->Steer(&c, &sys);
    // The first draw and 16 more make 17. The last one is kept although it leads at the player, so
    // the search for a heading ends even where none fits.
    EXPECT_TRUE(NavPointNear(w->heading, seventeenth.x * 100.0f, seventeenth.y * 100.0f,
                             seventeenth.z * 100.0f, kHerdNear));
}

TEST_F(HerdTest, WanderKeepsAwayFromNobodyWithoutARadiusOrAPlayer) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    AIBody player{};
    sys.firstPlayer = &player;
    const struct {
        const char* name;
        float radius;
        int32_t mode;
    } cases[] = {
        {"radius 0", 0.0f, 1},
        {"mode naming nobody", 3.0f, -1},
        {"mode 0", 3.0f, 0},
        {"the second player, never there", 3.0f, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Place(0.5f, 0, 0.5f);  // near the origin, where no player was seen
        // The player stands exactly on the creature, well inside a radius of 3. A case that kept
        // away from the first player by mistake would flee.
        player.position = c.position;
        c.area = floor;
        m->SetWanderAvoidance(&c, k.radius, k.mode);
        Wander* w = static_cast<Wander*>(c.behaviour);
        w->Steer(&c, &sys);
        EXPECT_EQ(w->newLeg, 0);
        EXPECT_FLOAT_EQ(c.approach, 0.9f) << "wandering, not fleeing";
        m->SetBehaviour(&c, 0);
    }
}

TEST_F(HerdTest, WanderFollowsALegAlongTheGraph) {
    ConvexGraph* g = NewGraph();
    const std::vector<ConvexNode*> row = GraphRow(g, 5, 2.0f, 1.0f);
    m->NumberEdges();
    Place(5, 0, 1);
    c.area = row[2];
    m->SetWanderParameters(&c, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Wander* w = static_cast<Wander*>(c.behaviour);
    // A seed whose first draw heads the leg east, along the row.
    uint32_t seed = 0;
    // The draw advances the seed it is given, so each try works on a copy and seed itself still
    // holds the value to start from. Draws of 0.24 to 0.26 are 86 to 94 degrees from +z, that is
    // within 4 degrees of east.
    for (uint32_t probe = 0;; ++seed) {
        probe = seed;
        const float u = QoRandFloatSeed(&probe);
        if (u > 0.24f && u < 0.26f)
            break;
    }
    c.route = m->NewRoute();  // a route draws its colour
    QoRandSetSeed(seed);
    w->Steer(&c, &sys);
    ASSERT_NE(c.route, nullptr);
    ASSERT_FALSE(c.route->IsEmpty()) << "a leg over the next areas";
    VuVec end;
    ASSERT_TRUE(c.route->EndPoint(&end));
    // The heading is replaced by the way to the end of the planned route, so it describes the leg
    // the graph allowed and not the one drawn.
    EXPECT_TRUE(NavPointNear(w->heading, end.x - 5, end.y, end.z - 1, kHerdNear));
    // The creature's area spans x 4 to 6, so an end beyond 6 lies in a later area of the row.
    EXPECT_GT(end.x, 6.0f);
    EXPECT_EQ(c.approach, 0.0f) << "steering along the chain";
    EXPECT_TRUE(NavPointNear(w->lastPosition, 5, 0, 1, kHerdNear));
    EXPECT_EQ(w->lastArea, row[2]);
}

TEST_F(HerdTest, LeavingAZoneNeedsAnOrigin) {
    ConvexGraph* g = NewGraph();
    ConvexNode* a = GraphSquare(g, 0, 0, 2);
    ConvexNode* home = GraphSquare(g, 2, 0, 2);
    a->zones = 0x1;
    home->zones = 0x2;
    a->LinkTo(home, 1.0f);
    m->NumberEdges();
    Place(1, 0, 1);
    c.area = a;
    // The creature belongs to zone 0x2 but stands in an area of zone 0x1, and the origin lies in
    // the area of its own zone.
    c.zoneMask = 0x2;
    Wander* w = Wanderer();
    c.route = m->NewRoute();
    const QoVec origin = {3, 0, 1};
    const struct {
        const char* name;
        bool hook;
        const QoVec* point;
        bool planned;
    } cases[] = {
        {"no hook", false, nullptr, false},
        {"no origin", true, nullptr, false},
        {"an origin", true, &origin, true},
    };
    // The planning case has to stay last: the route is not cleared between cases, so an end area
    // left from it would fail the null check of a case after it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        AIHost_SetCreatureOrigin(k.hook ? HerdOrigin : nullptr);
        host.origin = k.point;
        // Raised by hand as a marker. A plan lowers it, and a LeaveZone that gives up for lack of
        // an origin leaves it and the empty route as they were.
        c.route->searchPending = 1;
        w->LeaveZone(&c, &sys);
        EXPECT_EQ(c.route->searchPending, k.planned ? 0 : 1);
        EXPECT_EQ(c.route->EndArea(), k.planned ? home : nullptr);
    }
}

// ---------------------------------------------------------------------------
// Backing away and circling

TEST_F(HerdTest, RetreatOnTheGoalBacksAwayAlongX) {
    ConvexNode* floor = GraphSquare(NewGraph(), 0, 0, 10);
    Place(5, 0, 5);
    c.area = floor;
    // Goal and body coincide, so there is no direction away from the goal. The step of 0.1 then
    // goes along +x, from 5 to 5.1.
    Goal(5, 0, 5, 2.0f);
    m->SetBehaviour(&c, kAIBehaviourRetreat);
    EXPECT_TRUE(c.behaviour->Steer(&c, &sys));
    EXPECT_TRUE(NavPointNear(c.steerTarget, 5.1f, 0, 5, kHerdNear));
    EXPECT_EQ(c.approach, 0.0f);
    EXPECT_EQ(static_cast<Retreat*>(c.behaviour)->previousArea, floor);
}

TEST_F(HerdTest, RetreatAtTheEdgeOfItsAreaTurnsToAWayOn) {
    const struct {
        const char* name;
        uint32_t zones;  // of the neighbour
        bool linked;     // the area has an edge into it
        bool previous;   // the neighbour was the area before
        // Here 1 means that it stays where it stands and 0 that it goes on. The body is 0.1 from
        // the edge at x 1 and backs away eastwards from the goal at 0.5, so its next step reaches
        // that edge.
        float approach;
    } cases[] = {
        {"no edge", 0, false, false, 1.0f},
        {"an edge on", 0, true, false, 0.0f},
        {"into a closed zone", kConvexNodeClosedZone, true, false, 1.0f},
        {"the only edge leads back", 0, true, true, 0.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ConvexGraph* g = NewGraph();
        ConvexNode* a = GraphSquare(g, 0, 0, 1);
        ConvexNode* b = GraphSquare(g, 1, 0, 1);
        b->zones = k.zones;
        if (k.linked)
            a->LinkTo(b, 1.0f);
        Place(0.9f, 0, 0.5f);
        c.area = a;
        Goal(0.5f, 0, 0.5f, 2.0f);
        Retreat* r = static_cast<Retreat*>(m->SetBehaviour(&c, kAIBehaviourRetreat));
        // The area before is only avoided while there is another way on. With a single edge
        // leading back, the creature takes that edge and does not stop.
        r->previousArea = k.previous ? b : nullptr;
        r->Steer(&c, &sys);
        EXPECT_EQ(c.approach, k.approach);
        if (k.approach == 1.0f) {
            EXPECT_TRUE(NavPointNear(c.steerTarget, 0.9f, 0, 0.5f, kHerdNear));  // where it stands
        } else {
            // 0.1 on towards the crossing, straight ahead here.
            EXPECT_TRUE(NavPointNear(c.steerTarget, 1.0f, 0, 0.5f, kHerdNear));
        }
        // The current area is noted even where the creature stands still, ready for the choice of
        // edge in the next area.
        EXPECT_EQ(r->previousArea, a);
        // The behaviour goes before the graph, as its previousArea points into it.
        m->SetBehaviour(&c, 0);
        m->RemoveGraph(g);
    }
}

TEST_F(HerdTest, CirclingFlipsSidesOverNoGround) {
    // The goal at the origin, the body 3 to the north: the circle point is
    // (0, 0, 2); the two sides lie 0.5 east (0x200) and west of it.
    const struct {
        const char* name;
        uint32_t sideIn;
        bool east, west;  // ground under each side
        bool westClosed;
        // Bit 0x2 of circleFlags turns the ground test on. Without it the side is taken unchecked,
        // as in the last case, which has no areas at all.
        uint8_t groundTest;
        float x;
        uint32_t sideOut;
    } cases[] = {
        {"west side stays", 0, true, true, false, 0x2, -0.5f, 0},
        {"east side stays", kAIMoveCircleSide, true, true, false, 0x2, 0.5f, kAIMoveCircleSide},
        {"no ground west: flips east", 0, true, false, false, 0x2, 0.5f, kAIMoveCircleSide},
        {"no ground east: flips west", kAIMoveCircleSide, false, true, false, 0x2, -0.5f, 0},
        {"west in a closed zone: flips east", 0, true, true, true, 0x2, 0.5f, kAIMoveCircleSide},
        {"no ground: the circle point, side kept", kAIMoveCircleSide, false, false, false, 0x2,
         0.0f, kAIMoveCircleSide},
        {"no ground, west: the circle point", 0, false, false, false, 0x2, 0.0f, 0},
        {"no ground test", 0, false, false, false, 0x0, -0.5f, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ConvexGraph* g = NewGraph();
        // This square spans x 0 to 1 and z 1.5 to 2.5, so it lies under the east point (0.5, 0, 2)
        // and not under the west one. Its counterpart covers the west point in the same way.
        if (k.east)
            GraphSquare(g, 0, 1.5f, 1);
        if (k.west)
            GraphSquare(g, -1, 1.5f, 1)->zones = k.westClosed ? kConvexNodeClosedZone : 0;
        Place(0, 0, 3);
        Goal(0, 0, 0, 2.0f, 1.0f);
        // Holds the side at most, so kAIMoveCircling found afterwards was set by Steer.
        c.moveFlags = k.sideIn;
        c.approach = 5.0f;
        CircleTarget* t = static_cast<CircleTarget*>(m->SetBehaviour(&c, kAIBehaviourCircleTarget));
        t->circleFlags = k.groundTest;
        EXPECT_TRUE(t->Steer(&c, &sys));
        EXPECT_TRUE(NavPointNear(c.steerTarget, k.x, 0, 2, kHerdNear));
        EXPECT_EQ(c.moveFlags & kAIMoveCircleSide, k.sideOut);
        EXPECT_TRUE(c.moveFlags & kAIMoveCircling);
        EXPECT_EQ(c.approach, 0.0f);
        EXPECT_EQ(t->radiusUsed, 2.0f) << "the larger of the goal value and radius";
        // Bit 0x1 repeats the side that was finally chosen, after any flip, and not the one the
        // creature came with.
        EXPECT_EQ(t->circleFlags & 0x1, k.sideOut ? 1 : 0);
        m->SetBehaviour(&c, 0);
        m->RemoveGraph(g);
    }
}

TEST_F(HerdTest, CirclingStepsAlongTheCircleOnTheBodysSide) {
    // The goal at the origin, radius 2, no ground test: the circle point lies
    // 2 from the goal towards the body (at the body's height), the steering
    // target 0.5 along the circle, one way with 0x200 and the other without.
    const struct {
        float x, y, z;  // the body
        uint32_t side;
        // With d the flat unit vector from goal to body, the target is 2 * d plus 0.5 * (d.z,
        // -d.x) with the side flag, and minus it without. For (3, 1, 0), d is (1, 0): the circle
        // point is (2, 0) and the target (2, -0.5) with the flag. For (3, 0, 3) both parts of d
        // are 0.70711, which gives 1.41421 and 0.35355.
        float tx, ty, tz;
    } cases[] = {
        {0, 0, 3, kAIMoveCircleSide, 0.5f, 0, 2},
        {3, 1, 0, kAIMoveCircleSide, 2, 1, -0.5f},
        {3, 1, 0, 0, 2, 1, 0.5f},
        {-3, 0, 0, kAIMoveCircleSide, -2, 0, 0.5f},
        {0, 0, -3, kAIMoveCircleSide, -0.5f, 0, -2},
        {3, 0, 3, 0, 1.41421f - 0.35355f, 0, 1.41421f + 0.35355f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.z << " side " << k.side);
        Place(k.x, k.y, k.z);
        Goal(0, 0, 0, 2.0f, 0.0f);
        c.moveFlags = k.side;
        auto* t = static_cast<CircleTarget*>(m->SetBehaviour(&c, kAIBehaviourCircleTarget));
        // No graph exists in this test, so with the ground test on neither side would have ground
        // and every case would end at the circle point.
        t->circleFlags = 0;
        t->Steer(&c, &sys);
        EXPECT_NEAR(c.steerTarget.x, k.tx, 1e-3f);
        EXPECT_NEAR(c.steerTarget.y, k.ty, 1e-3f);
        EXPECT_NEAR(c.steerTarget.z, k.tz, 1e-3f);
        m->SetBehaviour(&c, 0);
    }
}

}  // namespace
