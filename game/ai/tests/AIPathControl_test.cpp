// Path controllers on a level built in code: a route with one link, an AI
// graph of two squares with a named edge group, objects answering through
// the gizmo, special and counter stand-ins; the open steps, the type tests,
// what an update writes on the link, the group and the edges, and the
// system's destruction.
#include "game/ai/AIPathControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "davade/qocore/qolist.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PathCnxCounterSeams.h"
#include "dovidaz/ai/PolyPlane.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/WayGizmoSeams.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/transport/GizmoLift.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizKeep.h"
#include "game/levels/PropGroups.h"
#include "game/progress/SceneObjectStepSeams.h"

namespace {

// The build-it pile the build-it controllers watch (the linked kind index
// set while a test runs).
GizmoBuildIt AIPathControlTest_pile;
// And the dig spot the dig controllers watch.
GizmoDig AIPathControlTest_mound;
// And the lift the lift controllers watch (its kind index set while a test
// runs).
GizmoLift AIPathControlTest_lift;
// And the grapple the grapple controllers watch (its kind index set while a
// test runs).
GizmoGrapple AIPathControlTest_hook;

// The door the obstacle controllers watch: an obstacle whose set's play
// state the cases set.
struct AIPathControlTestDoor {
    // Declared before obstacle because members are built in order and destroyed in reverse: the
    // set exists when the constructor stores its address and outlives the obstacle.
    GameAnimSet set;
    GizmoObstacle obstacle;
    AIPathControlTestDoor() { obstacle.animSet = &set; }
    // The destructor body runs before the members are destroyed, so the obstacle no longer points
    // at set when its own destructor runs.
    ~AIPathControlTestDoor() { obstacle.animSet = nullptr; }
};
AIPathControlTestDoor AIPathControlTest_door;

// The two masks share no bit. Opening a way sets the open bits and clears the closed ones, and
// closing does the reverse: 0x3 becomes 0x13 when opened and 0x80000002 when closed, while bit
// 0x2, in neither mask, survives both.
constexpr uint32_t kOpenBits = 0x11;
constexpr uint32_t kClosedBits = 0x80000000u;

// Builds one small level for each test and points a WorldInfo at it. A controller reaches the
// route set and the graph through world.aiSys and is kept in the list at world.aiPathControl, so
// both must be set before a helper such as OnLink is called. The watched gizmos are globals
// outside the fixture, so SetUp and the tests put their states where they need them.
class AIPathControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The four kinds get different indices, 1 to 4, and each watched object carries the index
        // of its own kind. TearDown puts the kind variables back to -1.
        Gizmo_LinkedKindIndex[1] = 1;
        AIPathControlTest_pile.kindIndex = 1;
        AIPathControlTest_pile.classFlag = 1;
        AIPathControlTest_pile.state = kBuildItUnbuilt;
        Gizmo_LinkedKindIndex[0] = 2;
        AIPathControlTest_mound.kindIndex = 2;
        AIPathControlTest_mound.classFlag = 1;
        AIPathControlTest_mound.stateFlags = 0;
        GizKind_Lift = 3;
        AIPathControlTest_lift.kindIndex = 3;
        AIPathControlTest_lift.classFlag = 1;
        GizKind_Grapple = 4;
        AIPathControlTest_hook.kindIndex = 4;
        AIPathControlTest_hook.classFlag = 1;
        // The pools are members of the fixture and end with the test, so the globals pointing at
        // them are saved here and put back in TearDown; otherwise they would dangle into the next
        // test. This comes before any graph, group or controller is made.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        savedNavPool = g_aiNavPool;
        savedFrameworkPool = g_frameworkPool;
        g_aiNavPool = &nav.pool;
        g_frameworkPool = &frame.pool;
        Game_Pool = &frame.pool;
        PolyPlaneResetForTests();

        // The route: nodes "Near" (A) and "Far" (B), one link of length 3,
        // second in the level's route set.
        nodes[0] = {};
        nodes[0].name = "Near";
        nodes[1] = {};
        nodes[1].name = "Far";
        link = {};
        link.nodeA = 0;
        link.nodeB = 1;
        link.length = 3.0f;
        for (AIPathNode& n : nodes) {
            n.connectionCount = 1;
            n.connections = linkList;
        }
        // Both nodes point at this one-entry array, so the same link is reached from either end.
        linkList[0] = &link;
        route = {};
        route.nodeCount = 2;
        route.nodes = nodes;
        route.connections = &link;
        // An empty route takes slot 0 so that the tested one has index 1. A routeIndex left at
        // zero would then not pass for a correct lookup.
        routeList[0] = &otherRoute;
        routeList[1] = &route;
        routes = {};
        routes.count = 2;
        routes.routes = routeList;
        ai.graphData = &routes;

        // The graph: squares "West" and "East" linked both ways; the edge
        // from West in the group "Gate".
        graph = new ConvexGraph;
        manager.AddGraph(graph);
        west = Square(0.0f);
        east = Square(1.0f);
        west->SetName("West");
        east->SetName("East");
        westToEast = west->LinkTo(east, 0.0f);
        eastToWest = east->LinkTo(west, 0.0f);
        gate = manager.NewEdgeGroup(false, 0);
        gate->SetName("Gate");
        // Only the West to East edge joins the group. The edge back stays outside it, which lets a
        // test tell a write through the group from a write to both directions.
        gate->AddEdge(westToEast);
        ai.manager = &manager;

        world.aiSys = &ai;
        world.aiPathControl = AIPathControlSys_Create();
    }
    void TearDown() override {
        Gizmo_LinkedKindIndex[1] = -1;
        Gizmo_LinkedKindIndex[0] = -1;
        GizKind_Lift = -1;
        GizKind_Grapple = -1;
        AIPathControlTest_pile.state = kBuildItUnbuilt;
        // The control system goes first, while the graph, the groups and the pools it works with
        // still exist. A test may already have destroyed it and cleared the pointer, in which case
        // this passes null.
        AIPathControlSys_Destroy(Sys());
        world.aiPathControl = nullptr;
        // Walks the manager's own list instead of using gate, since a test may have deleted or
        // replaced that group. Each group is unlinked before it is deleted, and the head is read
        // afresh on each turn, so no freed entry is followed.
        while (Game_ConvexEdgePtrList* g = manager.edgeGroups.Head()) {
            manager.edgeGroups.Remove(g);
            delete g;
        }
        manager.RemoveGraph(graph);
        Game_Pool = nullptr;
        SceneObjectStepSeamsResetForTests();
        WayGizmoSeamsResetForTests();
        CondGizmoSeamsResetForTests();
        PathCnxCounterSeamsResetForTests();
        ConvexGraphResetForTests();
        PolyPlaneResetForTests();
        CMListBase::SetDefaultNodePool(savedListPool);
        g_aiNavPool = savedNavPool;
        g_frameworkPool = savedFrameworkPool;
    }

    // Read from world on each call, because several tests destroy the system and create another
    // halfway through.
    AIPathControlSys* Sys() { return static_cast<AIPathControlSys*>(world.aiPathControl); }

    // Makes a unit square on the plane y = 0, from x to x + 1 and from z = 0 to z = 1. Square(0)
    // and Square(1) therefore share the side at x = 1. The list holds addresses of the local
    // corners, so it is good only until this function returns.
    ConvexNode* Square(float x) {
        VuVec corners[4] = {VuVecMake(x, 0, 0, 1), VuVecMake(x, 0, 1, 1), VuVecMake(x + 1, 0, 1, 1),
                            VuVecMake(x + 1, 0, 0, 1)};
        CMList<VuVec*> points;
        for (VuVec& c : corners)
            points.AddTail(&c);
        return graph->CreateNode(points);
    }

    // A route-mode controller between the named nodes.
    AIPathController* OnLink(int32_t type, void* object, const char* from = "Near",
                             const char* to = "Far", int32_t bothWays = 0, float index = 0.0f) {
        // The index argument has two uses: it picks the counter for a counter controller and is
        // the range for a range controller. No object name is passed, so a type that needs an
        // object must get it through the last argument.
        return AIPathController_Create(&world, &route, from, to, nullptr, type, nullptr, index, 0,
                                       bothWays, object);
    }
    // A type-5 controller (the counter) on the link with the masks set.
    AIPathController* OnCounter() {
        AIPathController* c = OnLink(kPathCtlCounter, nullptr);
        if (c) {
            c->openMask = kOpenBits;
            c->closedMask = kClosedBits;
        }
        return c;
    }
    // Lists the open steps counted from one, while the set stores step s in bit s - 1: a window of
    // 3 to 5 is held in bits 2, 3 and 4. A controller without a set gives an empty list, the same
    // as an empty set, so tests that care about the difference look at steps itself.
    static std::vector<int32_t> Steps(const AIPathController* c) {
        std::vector<int32_t> out;
        for (int32_t s = 1; c->steps && s <= c->stepBits; ++s)
            if (c->steps->GetBit(s - 1))
                out.push_back(s);
        return out;
    }

    // The pools are declared ahead of the manager, the AI system and the world, and so are
    // destroyed after them.
    TestArenaPool nav{"path control navigation", 1 << 20};
    TestArenaPool frame{"path control game", 1 << 16};
    MemoryManager* savedListPool = nullptr;
    MemoryManager* savedNavPool = nullptr;
    MemoryManager* savedFrameworkPool = nullptr;
    AIPathNode nodes[2] = {};
    AIPathConnection link = {};
    AIPathConnection* linkList[1] = {};
    AIPath route = {};
    AIPath otherRoute = {};
    AIPath* routeList[2] = {};
    AIRouteSet routes = {};
    AIManager manager;
    ConvexGraph* graph = nullptr;
    ConvexNode* west = nullptr;
    ConvexNode* east = nullptr;
    ConvexEdge* westToEast = nullptr;
    ConvexEdge* eastToWest = nullptr;
    Game_ConvexEdgePtrList* gate = nullptr;
    AISys ai;
    WorldInfo world{};
    int32_t token = 0;  // an object for types whose object is given
};

TEST_F(AIPathControlTest, OpenStepsResolveTheirEndsAndStayWithinTheObjectsSteps) {
    AIPathCnx_Counter.stepCount = 10;
    // With 10 steps, -1 means step 10 and -2 means step 9, so -2 to -1 opens 9 and 10. A first
    // step of -5 is not counted back that way: that would give 6, past the last step 1, and an
    // empty window, whereas step 1 is expected. Zero is raised to 1, 50 is cut to 10, and a window
    // whose first step lies after its last opens nothing.
    const struct {
        int32_t first, last;
        std::vector<int32_t> steps;
    } cases[] = {
        {-2, -1, {9, 10}}, {3, 5, {3, 4, 5}},   {0, 2, {1, 2}}, {-5, 1, {1}},
        {6, 4, {}},        {8, 50, {8, 9, 10}}, {-1, -1, {10}}, {-1, -2, {}},
    };
    for (const auto& c : cases) {
        // Each case needs a new controller, because windows set on the same one are added
        // together.
        AIPathController* ctl = OnCounter();
        ASSERT_NE(ctl, nullptr);
        AIPathController_SetOpenSteps(ctl, c.first, c.last);
        // Even an empty window makes a set. That is not the same as having none: a special without
        // a set counts as open.
        ASSERT_NE(ctl->steps, nullptr);
        EXPECT_EQ(ctl->stepBits, 10);
        EXPECT_EQ(Steps(ctl), c.steps) << c.first << " to " << c.last;
    }
    // Windows add up; a counter grown since the set was made does not widen it.
    AIPathController* ctl = OnCounter();
    // The first call fixes the size of the set at 10 bits. The count then grows to 2000, but -1 in
    // the second call still resolves to 10, so 9 and 10 join step 1.
    AIPathController_SetOpenSteps(ctl, 1, 1);
    AIPathCnx_Counter.stepCount = 2000;
    AIPathController_SetOpenSteps(ctl, 9, -1);
    EXPECT_EQ(ctl->stepBits, 10);
    EXPECT_EQ(Steps(ctl), (std::vector<int32_t>{1, 9, 10}));
    // At most 1024 steps.
    AIPathController* big = OnCounter();
    // The counter still has 2000 steps here. The count is cut to the maximum before -1 is
    // resolved, so the last step that can be held is the one opened, not step 2000.
    AIPathController_SetOpenSteps(big, -1, -1);
    EXPECT_EQ(big->stepBits, kPathCtlMaxSteps);
    EXPECT_EQ(Steps(big), std::vector<int32_t>{kPathCtlMaxSteps});
    // Types without steps keep none.
    for (int32_t type : {kPathCtlBuildIt, kPathCtlBlowUp, kPathCtlFlowBox, kPathCtlDig}) {
        AIPathController* none =
            OnLink(type, type == kPathCtlBuildIt ? static_cast<void*>(&AIPathControlTest_pile)
                                                 : static_cast<void*>(&token));
        ASSERT_NE(none, nullptr);
        AIPathController_SetOpenSteps(none, 1, 1);
        EXPECT_EQ(none->steps, nullptr) << type;
    }
}

TEST_F(AIPathControlTest, StepsOpenOnlyWithinTheWindowCountedFromOne) {
    SceneObjectStep_Answers.frameCount = 10;
    AIPathController* trap = OnLink(kPathCtlSpecial, &token);
    ASSERT_NE(trap, nullptr);
    AIPathController_SetOpenSteps(trap, 3, 5);
    AIPathController* late = OnLink(kPathCtlSpecial, &token);
    // Two calls leave a set with a gap, steps 1 and 10. It shows both clamps below: frames -4 and
    // 0 read as step 1, and frame 25 reads as step 10.
    AIPathController_SetOpenSteps(late, 1, 1);
    AIPathController_SetOpenSteps(late, -1, -1);
    const struct {
        int32_t frame;
        bool trapOpen, lateOpen;
    } cases[] = {
        {-4, false, true}, {0, false, true},  {1, false, true}, {2, false, false},
        {3, true, false},  {4, true, false},  {5, true, false}, {6, false, false},
        {10, false, true}, {25, false, true},  // beyond the count reads as the last frame
    };
    for (const auto& c : cases) {
        SceneObjectStep_Answers.frame = c.frame;
        EXPECT_EQ(AIPathController_IsOpen(&world, trap), c.trapOpen) << c.frame;
        EXPECT_EQ(AIPathController_IsOpen(&world, late), c.lateOpen) << c.frame;
    }
    // Without a step set the special is open; with the usable check an
    // unusable special is closed whatever its frame.
    AIPathController* plain = OnLink(kPathCtlSpecial, &token);
    EXPECT_TRUE(AIPathController_IsOpen(&world, plain));
    // Frame 4 lies inside the 3 to 5 window, so from here the usable answer alone decides the
    // result.
    SceneObjectStep_Answers.frame = 4;
    trap->flags |= kPathCtlCheckUsable;
    SceneObjectStep_Answers.usable = 0;
    EXPECT_FALSE(AIPathController_IsOpen(&world, trap));
    SceneObjectStep_Answers.usable = 1;
    EXPECT_TRUE(AIPathController_IsOpen(&world, trap));
}

TEST_F(AIPathControlTest, EachTypeOpensByItsObjectsState) {
    // The functions in the table capture nothing and so cannot reach this local. The flow box row
    // has empty functions, and the loop sets the box's flags itself around the calls.
    FLOWBOX box;
    SceneObjectStep_Answers.secondName = "Curtain";
    SceneObjectStep_Answers.secondObject = &token;
    SceneObjectStep_Answers.secondStepCount = 4;
    // Many closed states are near misses of the open one: a pile still finishing, a grapple active
    // but not visible, or given flags 0x40, which differ from the open 0xC0 in bit 0x80 alone.
    const struct {
        const char* what;
        int32_t type;
        void* object;
        void (*closed)();
        void (*open)();
    } cases[] = {
        {"second special", kPathCtlSecondSpecial, &token,
         [] { SceneObjectStep_Answers.secondStep = 1; },
         [] { SceneObjectStep_Answers.secondStep = 4; }},
        {"build-it", kPathCtlBuildIt, &AIPathControlTest_pile,
         [] { AIPathControlTest_pile.state = kBuildItFinishing; },
         [] { AIPathControlTest_pile.state = kBuildItFinished; }},
        {"magic", kPathCtlMagic, &token, [] { GizmoKinds_CondAnswers.magicCanUse = 0; },
         [] { GizmoKinds_CondAnswers.magicCanUse = 1; }},
        {"obstacle", kPathCtlObstacle, &AIPathControlTest_door.obstacle,
         [] { AIPathControlTest_door.set.progressState = kGameAnimToEnd; },
         [] { AIPathControlTest_door.set.progressState = kGameAnimAtEnd; }},
        {"given object", kPathCtlGiven, &token, [] { GizmoKinds_WayAnswers.givenFlags = 0x40; },
         [] { GizmoKinds_WayAnswers.givenFlags = 0xC0; }},
        {"grapple", kPathCtlGrapple, &AIPathControlTest_hook,
         [] { AIPathControlTest_hook.flags = kGizmoActive; },
         [] { AIPathControlTest_hook.flags = kGizmoVisible | kGizmoActive; }},
        {"dig", kPathCtlDig, &AIPathControlTest_mound,
         [] { AIPathControlTest_mound.stateFlags = 0x7F; },
         [] { AIPathControlTest_mound.stateFlags = kDigFinished; }},
        {"lift", kPathCtlLift, &AIPathControlTest_lift,
         [] { AIPathControlTest_lift.phase = kLiftLowering; },
         [] { AIPathControlTest_lift.phase = kLiftAtTop; }},
        {"flow box", kPathCtlFlowBox, &box, [] {}, [] {}},
    };
    for (const auto& c : cases) {
        AIPathController* ctl = OnLink(c.type, c.object);
        ASSERT_NE(ctl, nullptr) << c.what;
        // The window 3 to -1 becomes steps 3 and 4 of the 4 set above, so step 1 is closed and
        // step 4 is open. Without a window the closed half of this case would not be tested.
        if (c.type == kPathCtlSecondSpecial)
            AIPathController_SetOpenSteps(ctl, 3, -1);
        c.closed();
        box.flags = 0;
        EXPECT_FALSE(AIPathController_IsOpen(&world, ctl)) << c.what;
        c.open();
        box.flags = kFlowPending;
        EXPECT_TRUE(AIPathController_IsOpen(&world, ctl)) << c.what;
    }
    // The second special list's object is found by name.
    AIPathController* named = AIPathController_Create(
        &world, &route, "Near", "Far", nullptr, kPathCtlSecondSpecial, "CURTAIN", 0, 0, 0, nullptr);
    // The object's name was given as "Curtain" and is asked for as "CURTAIN", so the match must
    // ignore case.
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->object, &token);
    // A blow-up keeps its way open; a range opens while it exceeds the
    // link's length (3).
    EXPECT_TRUE(AIPathController_IsOpen(&world, OnLink(kPathCtlBlowUp, &token)));
    // The comparison is strict: a range of 3.0 equals the link's length and leaves the way closed,
    // while 3.5 opens it.
    const struct {
        float range;
        bool open;
    } ranges[] = {{3.5f, true}, {3.0f, false}, {1.0f, false}};
    for (const auto& r : ranges)
        EXPECT_EQ(AIPathController_IsOpen(
                      &world, OnLink(kPathCtlRange, nullptr, "Near", "Far", 0, r.range)),
                  r.open)
            << r.range;
}

TEST_F(AIPathControlTest, CreationNeedsASystemAWayAndAnObject) {
    // The object is null in every row, so a type that needs one must find it by name. The last two
    // rows try the first value past the type table and a negative one.
    const struct {
        const char* what;
        int32_t type;
        const char* from;
        const char* objectName;
        float index;
        bool made;
    } cases[] = {
        {"counter 0", kPathCtlCounter, "Near", nullptr, 0.0f, true},
        {"counter 1", kPathCtlCounter, "Near", nullptr, 1.0f, false},
        {"range without object", kPathCtlRange, "Near", nullptr, 2.0f, true},
        {"no link between the names", kPathCtlRange, "Nowhere", nullptr, 2.0f, false},
        {"build-it not found", kPathCtlBuildIt, "Near", "Missing", 0.0f, false},
        {"second special not found", kPathCtlSecondSpecial, "Near", "Missing", 0.0f, false},
        {"type 9 needs its object given", kPathCtlGiven, "Near", "Zip", 0.0f, false},
        {"type beyond the table", kPathCtlTypeCount, "Near", nullptr, 0.0f, false},
        {"negative type", -1, "Near", nullptr, 0.0f, false},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, since controllers made by earlier rows stay in the list. A
        // refused creation must leave the count as it was.
        const int32_t before = Sys()->count;
        AIPathController* ctl = AIPathController_Create(
            &world, &route, c.from, "Far", nullptr, c.type, c.objectName, c.index, 0, 0, nullptr);
        EXPECT_EQ(ctl != nullptr, c.made) << c.what;
        EXPECT_EQ(Sys()->count, before + (c.made ? 1 : 0)) << c.what;
    }
    // The controllers are kept in creation order.
    AIPathController* last = OnLink(kPathCtlBlowUp, &token);
    EXPECT_EQ(Sys()->tail->controller, last);
    // The rows above made two controllers, so the tail has a predecessor to check.
    EXPECT_EQ(Sys()->tail->prev->next, Sys()->tail);
    // Without a system nothing is made.
    AIPathControlSys* kept = Sys();
    // The system is set aside and put back below, so that TearDown can still destroy it.
    world.aiPathControl = nullptr;
    EXPECT_EQ(OnLink(kPathCtlBlowUp, &token), nullptr);
    world.aiPathControl = kept;
}

TEST_F(AIPathControlTest, RouteUpdateWritesTheDirectionWordsAndTheObstacleByte) {
    // A controller from A to B writes kindB and one from B to A writes kindA; with both ways set
    // it writes the two words. Opening A to B turns kindB from 0x80000003 into 0x13 and leaves
    // kindA at 0x3.
    const struct {
        const char* what;
        const char* from;
        const char* to;
        int32_t bothWays;
        bool open;
        uint32_t kindA, kindB;  // after the update, from 0x3 and 0x80000003
        uint8_t obstacle;
    } cases[] = {
        {"open, A to B", "Near", "Far", 0, true, 0x3, 0x13, 1},
        {"closed, A to B", "Near", "Far", 0, false, 0x3, 0x80000002, 0},
        {"open, B to A", "Far", "Near", 0, true, 0x13, 0x80000003, 1},
        {"closed, both ways", "Near", "Far", 1, false, 0x80000002, 0x80000002, 0},
        {"open, both ways", "Far", "Near", 1, true, 0x13, 0x13, 1},
    };
    for (const auto& c : cases) {
        // A fresh system for each row, or the controllers of earlier rows would go on writing to
        // the same link.
        AIPathControlSys_Destroy(Sys());
        world.aiPathControl = AIPathControlSys_Create();
        link.kindA = 0x3;
        link.kindB = 0x80000003;
        // Neither 0 nor 1, so the check below shows that the update wrote the byte.
        link.open = 7;
        // The link is 3 long, so range 10 opens the way and range 0 closes it.
        AIPathController* ctl =
            OnLink(kPathCtlRange, nullptr, c.from, c.to, c.bothWays, c.open ? 10.0f : 0.0f);
        ASSERT_NE(ctl, nullptr) << c.what;
        EXPECT_EQ(ctl->routeIndex, 1) << c.what;
        ctl->openMask = kOpenBits;
        ctl->closedMask = kClosedBits;
        ctl->flags |= kPathCtlObstacleOpen;  // the byte is set while open
        AIPathControlSys_Update(&world);
        EXPECT_EQ(link.kindA, c.kindA) << c.what;
        EXPECT_EQ(link.kindB, c.kindB) << c.what;
        EXPECT_EQ(link.open, c.obstacle) << c.what;
        EXPECT_EQ((ctl->flags & kPathCtlWasOpen) != 0, c.open) << c.what;
    }
}

TEST_F(AIPathControlTest, GraphUpdateSwitchesTheGroupOrTheNamedEdges) {
    AIPathControlTest_pile.state = kBuildItUnbuilt;
    // On the group.
    AIPathController* onGroup =
        AIPathController_Create(&world, nullptr, nullptr, nullptr, "gate", kPathCtlBuildIt, nullptr,
                                0, 0, 0, &AIPathControlTest_pile);
    ASSERT_NE(onGroup, nullptr);
    // The controller keeps the name as it was written, "gate", yet finds the group named "Gate".
    EXPECT_STREQ(onGroup->edgeGroup, "gate");
    EXPECT_EQ(AIPathController_EdgeGroup(&world, onGroup), gate);
    onGroup->openMask = 0x10;
    onGroup->closedMask = kClosedBits;
    westToEast->flags = 0x1;
    eastToWest->flags = 0x1;
    AIPathControlSys_Update(&world);
    EXPECT_EQ(westToEast->flags, 0x80000001u);
    EXPECT_EQ(eastToWest->flags, 0x1u);  // not in the group
    AIPathControlTest_pile.state = kBuildItFinished;
    AIPathControlSys_Update(&world);
    EXPECT_EQ(westToEast->flags, 0x11u);

    // Between named points, without a group of the name: one edge, or both.
    const struct {
        int32_t bothWays;
        uint32_t back;
    } cases[] = {{0, 0x1u}, {1, 0x80000001u}};
    for (const auto& c : cases) {
        AIPathControlSys_Destroy(Sys());
        world.aiPathControl = AIPathControlSys_Create();
        AIPathControlTest_pile.state = kBuildItUnbuilt;
        // Both edges start with the open bit 0x10 set, so closing has to clear it as well as set
        // the closed bit: 0x11 becomes 0x80000001. An edge the controller does not drive keeps
        // 0x11.
        westToEast->flags = eastToWest->flags = 0x11;
        AIPathController* onEdges =
            AIPathController_Create(&world, nullptr, "West", "east", "NoSuchGroup", kPathCtlBuildIt,
                                    nullptr, 0, 0, c.bothWays, &AIPathControlTest_pile);
        ASSERT_NE(onEdges, nullptr);
        onEdges->openMask = 0x10;
        onEdges->closedMask = kClosedBits;
        AIPathControlSys_Update(&world);
        EXPECT_EQ(westToEast->flags, 0x80000001u) << c.bothWays;
        EXPECT_EQ(eastToWest->flags, c.bothWays ? c.back : 0x11u) << c.bothWays;
    }
    // No group and no such points: nothing made.
    EXPECT_EQ(AIPathController_Create(&world, nullptr, "West", "Nowhere", "NoSuchGroup",
                                      kPathCtlBuildIt, nullptr, 0, 0, 0, &AIPathControlTest_pile),
              nullptr);
}

TEST_F(AIPathControlTest, AWayRebuiltUnderItsControllersIsFoundAgainByItsNames) {
    AIPathControlTest_pile.state = kBuildItUnbuilt;
    AIPathController* onGroup =
        AIPathController_Create(&world, nullptr, nullptr, nullptr, "Gate", kPathCtlBuildIt, nullptr,
                                0, 0, 0, &AIPathControlTest_pile);
    AIPathController* onEdges =
        AIPathController_Create(&world, nullptr, "West", "East", nullptr, kPathCtlBuildIt, nullptr,
                                0, 0, 1, &AIPathControlTest_pile);
    ASSERT_NE(onGroup, nullptr);
    ASSERT_NE(onEdges, nullptr);
    // The closed masks differ so that the final flags show which controller wrote to an edge.
    onGroup->openMask = onEdges->openMask = 0x10;
    onGroup->closedMask = 0x20;
    onEdges->closedMask = kClosedBits;
    // The graph is built again, as finalising does: the edges and the group
    // go and new ones take their names.
    manager.edgeGroups.Remove(gate);
    delete gate;
    west->DeleteEdge(westToEast);
    east->DeleteEdge(eastToWest);
    westToEast = west->LinkTo(east, 0.0f);
    eastToWest = east->LinkTo(west, 0.0f);
    westToEast->flags = eastToWest->flags = 0x1;
    gate = manager.NewEdgeGroup(false, 0);
    gate->SetName("Gate");
    // The new group holds the other edge. West to East is now closed by the named points alone,
    // giving 0x80000001, while East to West is closed by both controllers: 0x1 with 0x20 and
    // 0x80000000 gives 0x80000021.
    gate->AddEdge(eastToWest);
    AIPathControlSys_Update(&world);
    EXPECT_EQ(westToEast->flags, 0x80000001u);
    EXPECT_EQ(eastToWest->flags, 0x80000021u);
    // A way that is gone is left alone until its names find it again.
    manager.edgeGroups.Remove(gate);
    delete gate;
    gate = nullptr;
    west->DeleteEdge(westToEast);
    east->DeleteEdge(eastToWest);
    westToEast = eastToWest = nullptr;
    // Both controllers now have names that match nothing, and the update must pass over them
    // without writing through the deleted edges or group.
    AIPathControlSys_Update(&world);
    EXPECT_EQ(AIPathController_EdgeGroup(&world, onGroup), nullptr);
    ConvexEdge* edges[2];
    AIPathController_Edges(&world, onEdges, edges);
    EXPECT_EQ(edges[0], nullptr);
    EXPECT_EQ(edges[1], nullptr);
    // A name longer than the controller keeps is refused.
    gate = manager.NewEdgeGroup(false, 0);
    // The group does exist under this 39-character name, so the refusal comes from the length and
    // not from a failed lookup.
    gate->SetName("AGroupNameOfMoreThanThirtyOneCharacters");
    EXPECT_EQ(AIPathController_Create(&world, nullptr, nullptr, nullptr,
                                      "AGroupNameOfMoreThanThirtyOneCharacters", kPathCtlBuildIt,
                                      nullptr, 0, 0, 0, &AIPathControlTest_pile),
              nullptr);
}

TEST_F(AIPathControlTest, DestroyingTheSystemGivesEveryControllerAndStepSetBack) {
    AIPathCnx_Counter.stepCount = 40;
    // Each controller gets a window and so a step set of its own, giving the destruction two kinds
    // of allocation to return for each of the five.
    for (int32_t i = 0; i < 5; ++i)
        AIPathController_SetOpenSteps(OnCounter(), i, i + 3);
    ASSERT_EQ(Sys()->count, 5);
    AIPathControlSys_Destroy(Sys());
    world.aiPathControl = nullptr;
    // Checked before TearDown, while the pool holds nothing but what the system failed to give
    // back.
    EXPECT_TRUE(frame.AllReturned());
    AIPathControlSys_Update(&world);  // nothing without a system
}

}  // namespace
