// Creatures finding and testing the route links they stand on, formation
// slots as goals and move-away steering.
#include "dovidaz/ai/RouteMove.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/pathkit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a three-node route and checks how a creature's body position becomes route state: which
// link it is on, its progress, its node and its route point. The fixture joins one route, one
// system and one critter, and the tests write to them directly before calling the link test, the
// route following, the steering or the move target code. Link tests depend on a pass counter on
// the route, so the fixture's helper starts a new pass before testing. The last tests feed goals
// in and read back the steering point or the formation slot.
VuVec RouteMoveAt(float x, float y, float z) {
    VuVec v;
    v.Set(x, y, z, 1.0f);
    return v;
}

// The player hook's answer, kept in a global because the hook is a plain function with no state of
// its own. SetUp puts it back to false, so a test that sets it does not affect the next.
bool g_routeMovePlayer = false;
bool RouteMoveTestPlayer(GameObject*) { return g_routeMovePlayer; }

// Three nodes 10 apart along x (radius 2): link 0 joins nodes 0 and 1,
// link 1 nodes 1 and 2. The creature stands on link 0 heading for node 1.
class RouteMoveTest : public ::testing::Test {
protected:
    // The order matters: plugs are reset before the player hook goes in, and the route joins the
    // set before the set is installed into the system. The critter starts at x 5, the middle of
    // link 0.
    void SetUp() override {
        AIPlugsResetForTests();
        g_routeMovePlayer = false;
        AIHost_SetPlayerControlled(RouteMoveTestPlayer);
        PathKit_Line(&kit, 3, 10.0f, 2.0f);
        set.Add(&kit);
        set.Install(&sys);
        sys.pathMode = 1;
        critter.Init(RouteMoveAt(5, 0, 0));
        AICreature_SetRoute(&critter.c, &kit.path);
    }
    void TearDown() override { AIPlugsResetForTests(); }
    AIPathConnection* Link(int32_t i) { return &kit.conn(i); }
    // A new pass, then one link test.
    int32_t Test(int32_t link, int32_t direction, float* best = nullptr) {
        // A link already tested in the current pass is skipped and gives 0, so without this step a
        // second call on the same link would tell nothing about flags or position.
        AIPath_NextPass(&kit.path);
        return AICreature_TestRouteLink(&critter.c, &sys, &critter.body, Link(link), direction,
                                        best);
    }

    PathKit kit{"Walk"};
    PathKitSet set;
    AISys sys;
    PathKitCritter critter;
};

}  // namespace

// The flag words decide before the area does.
TEST_F(RouteMoveTest, FlagWordsOfTheDirectionDecide) {
    // One row sets both flag words of link 0, the creature's permission bits and the direction
    // asked for. The body stays at x 5, inside the link's area, so a 0 can only come from the
    // flags.
    struct Case {
        const char* what;
        uint32_t towardB, towardA;  // kindB (direction 0), kindA (direction 1)
        int32_t direction;
        uint32_t permission;
        int32_t found;
    };
    // One shared kind bit is enough: link kind 0x5 with permission 0x1 passes through bit 0, while
    // 0x4 with 0x1 shares no bit and fails.
    const Case cases[] = {
        {"open", 0, 0, 0, 0, 1},
        {"blocked in the creature's direction", kAIConnBlocked, 0, 0, 0, 0},
        {"blocked only the other way", 0, kAIConnBlocked, 0, 0, 1},
        {"no direction: either word blocked", 0, kAIConnBlocked, kAIRouteNoDirection, 0, 0},
        {"no direction: both open", 0, 0, kAIRouteNoDirection, 0, 1},
        {"closed", kAIConnEndBlocked, 0, 0, 0x1, 0},
        {"too long", kAIConnTooLong | 0x1, 0, 0, 0x1, 0},
        {"kind the creature lacks", 0x4, 0, 0, 0x1, 0},
        {"kind the creature has", 0x5, 0, 0, 0x1, 1},
        {"one way without permission", kAIConnOneWay, 0, 0, 0x1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Link(0)->kindB = c.towardB;
        Link(0)->kindA = c.towardA;
        critter.c.kindFlags = c.permission;
        // A row that finds the link leaves it set in the creature, so it is cleared to give each
        // row the same start.
        critter.c.path.connection = nullptr;
        EXPECT_EQ(Test(0, c.direction), c.found);
    }
}

TEST_F(RouteMoveTest, ALinkHoldingTheBodyIsEnteredOncePerPass) {
    critter.body.position = RouteMoveAt(9, 0, 0.5f);
    ASSERT_EQ(Test(0, 0), 1);
    const AIPathState& s = critter.c.path;
    EXPECT_EQ(s.connection, Link(0));
    // Link 0 runs from x 0 to 10, so x 9 is 9 / 10 = 0.9 along it. The sideways 0.5 does not count
    // towards progress.
    EXPECT_NEAR(s.progress, 0.9f, 1e-5f);
    EXPECT_EQ(s.node, 1);  // inside node 1's disc
    EXPECT_TRUE(kit.path.occupied[0] & 0x2u);
    EXPECT_EQ(s.routePoint.x, 9.0f);
    // The same pass: skipped.
    EXPECT_EQ(AICreature_TestRouteLink(&critter.c, &sys, &critter.body, Link(0), 0, nullptr), 0);
    // Mid-link: no current node.
    critter.body.position = RouteMoveAt(5, 0, 0);
    ASSERT_EQ(Test(0, 0), 1);
    // The helper began another pass, so the link could be entered again. The middle is 5 from both
    // nodes, outside their radius of 2.
    EXPECT_EQ(s.node, -1);
}

TEST_F(RouteMoveTest, AMissKeepsTheNearestPointOfTheArea) {
    // A body position outside the area, its distance from the area and the closest point inside
    // it. For example, z 5 against a half width of 2 leaves 3, and y 6 above the band's top of 2
    // leaves 4.
    struct Case {
        VuVec at;
        float distance;
        VuVec nearest;
    };
    // Node radii 2, band -1..2 about y 0.
    const Case cases[] = {
        {RouteMoveAt(5, 0, 5), 3.0f, RouteMoveAt(5, 0, 2)},
        {RouteMoveAt(5, 6, 0), 4.0f, RouteMoveAt(5, 2, 0)},
        {RouteMoveAt(5, 1, -7), 5.0f, RouteMoveAt(5, 1, -2)},
    };
    for (const Case& c : cases) {
        critter.body.position = c.at;
        // Set to a real node first, so that the -1 expected below shows the miss clearing it.
        critter.c.path.node = 1;
        // Goes in as the smallest miss known so far and comes out lowered if this link is nearer.
        // Starting at 100 lets all three rows replace it.
        float best = 100.0f;
        EXPECT_EQ(Test(0, 0, &best), 0);
        EXPECT_NEAR(best, c.distance, 1e-4f);
        const VuVec& p = critter.c.path.routePoint;
        EXPECT_NEAR(p.x, c.nearest.x, 1e-4f);
        EXPECT_NEAR(p.y, c.nearest.y, 1e-4f);
        EXPECT_NEAR(p.z, c.nearest.z, 1e-4f);
        EXPECT_EQ(critter.c.path.node, -1);
        // A nearer miss already known: nothing changes.
        float nearer = 0.5f;
        EXPECT_EQ(Test(0, 0, &nearer), 0);
        EXPECT_EQ(nearer, 0.5f);
    }
}

TEST_F(RouteMoveTest, FollowingGoesOnToTheNextLinkThroughTheSharedNode) {
    critter.body.position = RouteMoveAt(4, 0, 0);
    critter.c.path.connection = Link(0);
    critter.c.path.direction = 0;
    critter.c.path.state = kAIPathOnPath;
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 4, false), 1);
    EXPECT_EQ(critter.c.path.connection, Link(0));
    // The state held the on-path flag before the call; following carries that over as the "was"
    // flag.
    EXPECT_TRUE(critter.c.path.state & kAIPathWasOnPath);
    // Beyond node 1: a creature does not look further unless forced or
    // under a player's control.
    critter.body.position = RouteMoveAt(16, 0, 0);
    // x 16 lies on link 1, past node 1's disc, which ends at x 12. The call fails, yet the old
    // link is kept and not cleared.
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 4, false), 0);
    EXPECT_EQ(critter.c.path.connection, Link(0));
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 4, true), 1);
    EXPECT_EQ(critter.c.path.connection, Link(1));
    g_routeMovePlayer = true;
    critter.body.position = RouteMoveAt(3, 0, 0);
    // Not forced this time: the player hook's answer alone allows the step from link 1 back to
    // link 0.
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 4, false), 1);
    EXPECT_EQ(critter.c.path.connection, Link(0));
}

TEST_F(RouteMoveTest, ALostCreatureSearchesStepsNodesAtATime) {
    critter.body.position = RouteMoveAt(18, 0, 0);  // on link 1, reached from node 1 or 2
    critter.c.path.connection = nullptr;
    critter.c.path.nodeCursor = 0;
    // Node 0's links only: not found; the cursor moves on.
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 1, false), 0);
    EXPECT_EQ(critter.c.path.nodeCursor, 1);
    // The second call starts from node 1, which has links 0 and 1, and so reaches the link under x
    // 18. A single step per call spreads the search over several calls.
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 1, false), 1);
    EXPECT_EQ(critter.c.path.connection, Link(1));
}

TEST_F(RouteMoveTest, ACreatureOnEveryRouteFindsTheRouteItStandsOn) {
    PathKit other{"Other"};
    other.AddNode(100, 0, 0, 2.0f);
    other.AddNode(110, 0, 0, 2.0f);
    other.Connect(0, 1);
    other.Finish();
    other.path.index = 1;
    set.Add(&other);
    // SetUp installed the set while it held one route; it is installed again after the second was
    // added.
    set.Install(&sys);
    critter.c.path.allRoutes = 1;
    critter.c.path.connection = nullptr;
    critter.body.position = RouteMoveAt(105, 0, 0);
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 10, false), 1);
    EXPECT_EQ(critter.c.path.path, &other.path);
    EXPECT_EQ(critter.c.path.routeCursor, 1);
    // Nowhere: route, link and direction as they were.
    critter.c.path.connection = nullptr;
    AICreature_SetRoute(&critter.c, &kit.path);
    critter.body.position = RouteMoveAt(50, 0, 50);
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 10, false), 0);
    EXPECT_EQ(critter.c.path.path, &kit.path);
}

TEST_F(RouteMoveTest, WithoutRouteModeTheRoutePointIsThePosition) {
    sys.pathMode = 0;
    critter.body.position = RouteMoveAt(7, 1, 3);
    // Even a forced search finds nothing when route mode is off.
    EXPECT_EQ(AICreature_FollowRoute(&sys, &critter.body, &critter.c, 4, true), 0);
    EXPECT_EQ(critter.c.path.routePoint.z, 3.0f);
    EXPECT_EQ(critter.c.path.connection, nullptr);
}

TEST_F(RouteMoveTest, MovingAwayStepsAtMostATenthFromTheBody) {
    critter.body.position = RouteMoveAt(5, 0, 0);
    critter.c.goalPoint = RouteMoveAt(2, 0, 0);
    critter.c.goalRange = 10.0f;
    sys.pathMode = 0;
    AICreature_SteerAway(&sys, &critter.c, &critter.body);
    // The goal at x 2 lies behind the body at x 5, so away is +x and the step of 0.1 gives 5.1.
    EXPECT_NEAR(critter.c.steerTarget.x, 5.1f, 1e-5f);
    EXPECT_EQ(critter.c.approach, 0.0f);
    // In route mode the point is snapped into the route's area and the
    // route state is kept.
    sys.pathMode = 1;
    critter.body.position = RouteMoveAt(5, 0, 1.95f);
    critter.c.goalPoint = RouteMoveAt(5, 0, -5);
    critter.c.path.connection = Link(0);
    AICreature_SteerAway(&sys, &critter.c, &critter.body);
    // A step of 0.1 from z 1.95 would reach 2.05, but the area ends at 2, so the point is pulled
    // back to the edge.
    EXPECT_NEAR(critter.c.steerTarget.z, 2.0f, 1e-4f);
    EXPECT_EQ(critter.c.path.connection, Link(0));
    EXPECT_EQ(critter.body.position.z, 1.95f);
}

TEST_F(RouteMoveTest, MovingInFormationGoesToTheSlot) {
    AIFormation f{};
    f.rowCount = 1;
    f.spacing = 2.0f;
    f.flags = kAIFormationInUse | kAIFormationActive;
    f.rows[0].position = RouteMoveAt(10, 0, 10);
    f.rows[0].heading = 0;  // along +z: the slots lie along x
    f.rows[0].connection = Link(1);
    AICreature& c = critter.c;
    c.formation.formation = &f;
    struct Case {
        uint8_t column, placeFlags;
        uint32_t formationFlags;
        float x;
    };
    // Columns alternate around the row's x of 10 at a spacing of 2: 8, 12, then 6. Mirroring swaps
    // the sides, so column 1 gives 12. The middle place of column 2 is 9, halfway between columns
    // 0 and 1, or 10 with the middle-zero flag.
    const Case cases[] = {
        {0, 0, 0, 10.0f},
        {1, 0, 0, 8.0f},
        {2, 0, 0, 12.0f},
        {3, 0, 0, 6.0f},
        {1, 0, kAIFormationMirrored, 12.0f},
        {2, kAIFormationPlaceMiddle, 0, 9.0f},
        {2, kAIFormationPlaceMiddle, kAIFormationMiddleZero, 10.0f},
    };
    // Far from every slot, so a goal near x 10 proves that the slot replaced the point asked for.
    const VuVec asked = RouteMoveAt(-50, 0, -50);
    for (const Case& k : cases) {
        c.formation.column = k.column;
        c.formation.flags = k.placeFlags;
        f.flags = kAIFormationInUse | kAIFormationActive | k.formationFlags;
        AICreature_SetMoveTarget(&c, &asked, 0.0f, nullptr, 1);
        EXPECT_NEAR(c.goalPoint.x, k.x, 1e-5f);
        EXPECT_EQ(c.goalPoint.z, 10.0f);
        EXPECT_EQ(c.moveFlags & kAIMoveModeMask, 1u);
        EXPECT_EQ(c.path.goalProgress.connection, Link(1));
        EXPECT_TRUE(c.formation.flags & kAIFormationPlaceHeld);
        EXPECT_EQ(c.faceTarget, &c.formation.facePoint);
        // The face point lies 100 ahead of the slot along heading 0: z 10 + 100.
        EXPECT_EQ(c.formation.facePoint.z, 110.0f);
    }
    // Mode 5 in a formation that moves is stored as mode 1; other modes and
    // a formation at rest take the goal as given.
    AICreature_SetMoveTarget(&c, &asked, 0.0f, nullptr, 5);
    EXPECT_EQ(c.moveFlags & kAIMoveModeMask, 1u);
    EXPECT_EQ(c.goalPoint.x, -50.0f);
    f.flags = kAIFormationInUse;
    AICreature_SetMoveTarget(&c, &asked, 0.0f, nullptr, 1);
    EXPECT_EQ(c.goalPoint.x, -50.0f);
    // The slot of a row the formation lacks gives nothing.
    c.formation.row = 1;
    c.goalPoint = asked;
    AICreature_FormationTarget(&c);
    EXPECT_EQ(c.goalPoint.x, -50.0f);
}
