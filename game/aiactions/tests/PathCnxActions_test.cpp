// The route actions on a level of two routes built in code: "Main" (nodes
// "Near" and "Far", one link of length 3) is the level's route, "Side"
// another; path controllers go into the level's controller system.
#include "game/aiactions/PathCnxActions.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/PathCnxCounterSeams.h"
#include "game/ai/AIPathControl.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/interactions/LinkTrav.h"
#include "game/interactions/PathCnxHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// SetUp() builds the routes in members and hangs them into sys and world, so pointers such as
// &main, &side and &link can be compared directly. The controller system is created anew for each
// test. A test passes script words to an action and then looks at the controllers, the creatures'
// routes or the helper entries that result.
class PathCnxActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        PathCnxCounterSeamsResetForTests();
        // The framework's pool is shared by the whole program; the old pointer is kept so that
        // TearDown() can put it back.
        savedFrameworkPool = g_frameworkPool;
        g_frameworkPool = &frame.pool;
        Game_Pool = &frame.pool;
        // The registry of link kinds is global, so it is emptied first. "Climb" is then the only
        // registered kind, and its bit 0x20 is what the flag masks in the tests are checked
        // against.
        AILinkKind_Clear();
        AILinkKind_Register("Climb", "Climb", 0x20, nullptr, 0);
        nodes[0].name = "Near";
        nodes[1].name = "Far";
        link.nodeA = 0;
        link.nodeB = 1;
        link.length = 3.0f;
        // Both nodes share the one-element list, so the link can be found from either end.
        for (AIPathNode& n : nodes) {
            n.connectionCount = 1;
            n.connections = linkList;
        }
        std::strcpy(main.name, "Main");
        main.nodeCount = 2;
        main.nodes = nodes;
        main.connections = &link;
        main.connectionCount = 1;
        // Side uses the same nodes as Main but has no connections, so it serves for changing
        // routes and not for looking up links.
        std::strcpy(side.name, "Side");
        side.nodeCount = 2;
        side.nodes = nodes;
        routeList[0] = &main;
        routeList[1] = &side;
        sys.paths.count = 2;
        sys.paths.paths = routeList;
        sys.paths.levelPath = &main;
        world.aiSys = &sys;
        control = AIPathControlSys_Create();
        ASSERT_NE(control, nullptr);
        world.aiPathControl = control;
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The order mirrors SetUp(): the world is withdrawn first, the controller system is
        // destroyed while the pools are still in place, and the base fixture goes last.
        WorldInfo_Current = nullptr;
        AIPathControlSys_Destroy(control);
        Game_Pool = nullptr;
        g_frameworkPool = savedFrameworkPool;
        AILinkKind_Clear();
        PathCnxCounterSeamsResetForTests();
        AIActionKit::TearDown();
    }
    // The controller the last call made; null when it made none.
    AIPathController* Made(int32_t before) {
        // New controllers go to the tail of the list. Without the comparison of counts, a call
        // that made none would hand back the controller of an earlier call.
        return control->count > before && control->tail ? control->tail->controller : nullptr;
    }
    static std::vector<int32_t> Steps(const AIPathController* c) {
        std::vector<int32_t> out;
        // Steps are numbered from 1 and bits from 0, so bit 4 is step 5. A controller without a
        // step set gives an empty list.
        for (int32_t s = 1; c->steps && s <= c->stepBits; ++s)
            if (c->steps->GetBit(s - 1))
                out.push_back(s);
        return out;
    }

    TestArenaPool frame{"route actions", 1 << 16};
    MemoryManager* savedFrameworkPool = nullptr;
    WorldInfo world{};
    AIPathControlSys* control = nullptr;
    AIPathNode nodes[2] = {};
    AIPathConnection link{};
    // One list for both nodes; it has to stay in place as long as they do.
    AIPathConnection* linkList[1] = {&link};
    AIPath main{}, side{};
    AIPath* routeList[2] = {};
};

TEST_F(PathCnxActionsTest, FrameRangesOpenTheCountersSteps) {
    // This is the number that "lastframe" stands for in the ranges below.
    AIPathCnx_Counter.stepCount = 40;
    // Both ends of a range belong to it, so 7to7 opens one step, and "lastframe-1" is 39 here. The
    // "to" may be in capitals. A range that runs backwards or has no "to" opens nothing, yet the
    // controller is still made.
    const struct {
        const char* frames;
        std::vector<int32_t> steps;
    } cases[] = {
        {"on_frames=10tolastframe", {}},  // filled below: 10 to 40
        {"on_frames=30to10", {}},
        {"on_frames=5TO7", {5, 6, 7}},
        {"on_frames=38tolastframe-1", {38, 39}},
        {"on_frames=7to7", {7}},
        {"on_frames=12", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        const int32_t before = control->count;
        Call("CnxController", {"pathname=Main", c.frames, "from=Near", "to=Far", "fakeanimid=0"},
             nullptr);
        AIPathController* made = Made(before);
        ASSERT_NE(made, nullptr);
        std::vector<int32_t> want = c.steps;
        // The longest range, 31 steps, is built here instead of being written out in the table.
        if (std::strcmp(c.frames, "on_frames=10tolastframe") == 0)
            for (int32_t s = 10; s <= 40; ++s)
                want.push_back(s);
        EXPECT_EQ(Steps(made), want);
    }
}

TEST_F(PathCnxActionsTest, TheControllerTakesItsFlagsAndNeedsAWayAndAnObject) {
    // The count is taken before each call, because Made() needs it to tell a new controller from
    // an old one.
    int32_t before = control->count;
    Call("CnxController",
         {"pathname=Main", "from=Far", "to=Near", "xzrange=5", "bothways", "CheckVisible",
          "on_flag=Climb|BLOCKED", "off_flag=OBSTACLE_OPEN", "on_flag=OBSTACLE_OPEN"},
         nullptr);
    AIPathController* range = Made(before);
    ASSERT_NE(range, nullptr) << "a range needs no object";
    EXPECT_EQ(range->type, kPathCtlRange);
    EXPECT_EQ(range->value, 5.0f);
    // 0x20 is the registered "Climb", and the top bit comes from "BLOCKED"; the "|" in the word
    // joins the two.
    EXPECT_EQ(range->openMask, 0x80000020u);
    // The obstacle words end up in the controller's flags and not in its masks, so closedMask
    // stays 0 although an off_flag was given.
    EXPECT_EQ(range->closedMask, 0u);
    EXPECT_EQ(range->flags & (kPathCtlBothWays | kPathCtlCheckUsable | kPathCtlObstacleOpen |
                              kPathCtlObstacleShut),
              kPathCtlBothWays | kPathCtlCheckUsable | kPathCtlObstacleOpen | kPathCtlObstacleShut);
    // Open (5 is past the link's 3): both words get the open flags.
    AIPathControlSys_Update(&world);
    EXPECT_EQ(link.kindA, 0x80000020u);
    EXPECT_EQ(link.kindB, 0x80000020u);
    EXPECT_EQ(link.open, 1);

    before = control->count;
    // The later "OBSTACLE_CLOSED" takes back what "OBSTACLE_OPEN" set, so the shut flag is clear
    // at the end. "climb" in small letters still finds the registered kind.
    Call("CnxController",
         {"pathname=Main", "from=Far", "to=Near", "xzrange=2", "off_flag=OBSTACLE_OPEN",
          "off_flag=OBSTACLE_CLOSED", "off_flag=climb"},
         nullptr);
    AIPathController* shut = Made(before);
    ASSERT_NE(shut, nullptr);
    EXPECT_EQ(shut->closedMask, 0x20u);
    EXPECT_EQ(shut->flags & kPathCtlObstacleShut, 0);

    // A range watches distance alone, but "gizmo=" and "obstacle=" need an object that exists. The
    // first entry fails earlier, since no link leads to "Nowhere".
    const struct {
        std::initializer_list<const char*> words;
    } refused[] = {
        {{"pathname=Main", "from=Near", "to=Nowhere", "xzrange=5"}},  // no link
        {{"pathname=Main", "from=Near", "to=Far", "gizmo=Lever"}},    // no such gizmo
        {{"pathname=Main", "from=Near", "to=Far", "obstacle=Gate"}},
    };
    for (const auto& r : refused) {
        before = control->count;
        // A refused call reports finished all the same, so a wrong name does not hold up the
        // script; only the unchanged count shows it.
        EXPECT_EQ(Call("CnxController", r.words, nullptr), 1);
        EXPECT_EQ(control->count, before) << *(r.words.begin() + 2) << " " << *(r.words.end() - 1);
    }
}

TEST_F(PathCnxActionsTest, CharactersArePutOnRoutesByName) {
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 0);
    // The key and the name may be parted by a space or by "=".
    Call("SetPath", {"path Side"}, own);
    EXPECT_EQ(own->ai.path.path, &side);
    // "LevelPath" stands for whichever route is the level's at the moment; no route here bears
    // that name.
    Call("SetPath", {"path=LevelPath"}, own);
    EXPECT_EQ(own->ai.path.path, &main);
    Call("SetPath", {"path side"}, nullptr);  // a level script without a character
    // An unknown name leaves the character on the route it has.
    Call("SetPath", {"path Nowhere"}, own);
    EXPECT_EQ(own->ai.path.path, &main);

    // Onto the level's route, from a route with data; without a route it waits.
    EXPECT_EQ(Run("GoToLevelPath", {}, nullptr), 1) << "a level script finishes";
    EXPECT_EQ(Run("GoToLevelPath", {}, other, 3), 0) << "no route: it waits";
    AICreature_SetRoute(&other->ai, &side);
    EXPECT_EQ(Call("GoToLevelPath", {}, other), 1);
    EXPECT_EQ(other->ai.path.path, &main);
}

// "GoToOriginalPath" on a route "Home" of two nodes, "Gate" (1, 0, 2; radius
// 0.5) and "Den", whose link Gate - Den joins the level's route "Main" (Near
// at the origin, Far 3 m north).
struct PathCnxHomeTest : PathCnxActionsTest {
    void SetUp() override {
        PathCnxActionsTest::SetUp();
        // The base fixture leaves both nodes at the origin; only the tests of walking need Main to
        // have an extent.
        nodes[1].position.Set(0.0f, 0.0f, 3.0f, 1.0f);
        homeNodes[0].name = "Gate";
        homeNodes[0].position.Set(1.0f, 0.0f, 2.0f, 1.0f);
        homeNodes[0].radius = 0.5f;
        homeNodes[1].name = "Den";
        homeNodes[1].position.Set(1.0f, 0.0f, 6.0f, 1.0f);
        homeLink.nodeA = 0;
        homeLink.nodeB = 1;
        homeLink.length = 4.0f;
        // Two marks let a creature in: this one on the link and kAIRouteJoinable on the route. The
        // tests take them away one at a time.
        homeLink.linkFlags = kAIRouteLinkJoins;
        std::strcpy(home.name, "Home");
        home.routeFlags = kAIRouteJoinable;
        home.nodeCount = 2;
        home.nodes = homeNodes;
        home.connectionCount = 1;
        home.connections = &homeLink;
        walker = Char(0, 0);
        // Home is not in sys.paths, so the walker can get to it only through this pointer.
        walker->ai.originalRoute = &home;
        AICreature_SetRoute(&walker->ai, &main);
        Place(5.0f, 0.0f);
    }
    // It moves the AI's own position, the one that these tests measure against the joining point.
    void Place(float x, float z) { walker->ai.position.Set(x, 0.0f, z, 1.0f); }
    AIPathNode homeNodes[2] = {};
    AIPathConnection homeLink{};
    AIPath home{};
    GameObject* walker = nullptr;
};

TEST_F(PathCnxHomeTest, ItFinishesWaitsOrWalksByWhereTheCreatureIsAndWhatItsRouteAllows) {
    // Of the cases that finish, one is already home and the other has no link to join by, so
    // waiting would be pointless. The remaining four go on for all three updates.
    struct Case {
        const char* what;
        AIPath* on;          // the route it is on
        bool original;       // it has its original route
        uint8_t routeFlags;  // of Home
        uint8_t linkFlags;   // of Gate - Den
        int32_t finishedAt;  // the update it finishes on, 0 none of three
    } cases[] = {
        {"already home", &home, true, kAIRouteJoinable, kAIRouteLinkJoins, 1},
        {"not joinable", &main, true, 0, kAIRouteLinkJoins, 0},
        {"off the level's route", &side, true, kAIRouteJoinable, kAIRouteLinkJoins, 0},
        {"no joining link", &main, true, kAIRouteJoinable, 0, 1},
        {"no original route", &main, false, kAIRouteJoinable, kAIRouteLinkJoins, 0},
        {"far from the joining point", &main, true, kAIRouteJoinable, kAIRouteLinkJoins, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one walker and one Home, so each sets every value that another may have
        // changed.
        AICreature_SetRoute(&walker->ai, c.on);
        walker->ai.originalRoute = c.original ? &home : nullptr;
        home.routeFlags = c.routeFlags;
        homeLink.linkFlags = c.linkFlags;
        EXPECT_EQ(Run("GoToOriginalPath", {}, walker, 3), c.finishedAt);
        // None of the cases changes the route, not even the one that finishes away from home.
        EXPECT_EQ(walker->ai.path.path, c.on);
    }
    EXPECT_EQ(Run("GoToOriginalPath", {}, nullptr, 3), 0) << "a level script waits";
}

TEST_F(PathCnxHomeTest, TheCreatureWalksToTheJoiningPointAndEntersItsRouteThere) {
    // Any non-null pointer would do here; it is a mark that must be gone once the walker has
    // entered its route.
    walker->ai.goalFacing = &home;
    EXPECT_EQ(Call("GoToOriginalPath", {}, walker), 0);
    // Its place on the level's route: beside the link Near - Far, at the
    // joining point's fraction along it and 1 m across.
    EXPECT_EQ(walker->ai.path.path, &main);
    EXPECT_EQ(walker->ai.path.connection, &link);
    // Gate is at z = 2 and the link runs from z = 0 to z = 3, which gives 2/3; Gate's x of 1 is
    // the distance across.
    EXPECT_NEAR(walker->ai.path.progress, 2.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(walker->ai.path.sideways, 1.0f, 1e-4f);
    EXPECT_EQ(walker->ai.moveFlags & kAIMoveModeMask, 1u);
    EXPECT_EQ(walker->ai.goalPoint.x, 1.0f);
    EXPECT_EQ(walker->ai.goalPoint.z, 2.0f);
    // 0.6 m from Gate, against a radius of 0.5. The 0 in the next call marks it as a later update
    // of the same action, and the goal stays as it was set.
    Place(1.0f, 2.6f);  // just outside the radius
    EXPECT_EQ(Call("GoToOriginalPath", {}, walker, 0), 0);
    EXPECT_EQ(walker->ai.path.path, &main);
    EXPECT_EQ(walker->ai.goalPoint.z, 2.0f);
    walker->ai.goalFacing = &home;
    // 0.3 m off on both axes is about 0.42 m, which is inside the radius.
    Place(1.3f, 2.3f);
    EXPECT_EQ(Call("GoToOriginalPath", {}, walker, 0), 1);
    EXPECT_EQ(walker->ai.path.path, &home);
    EXPECT_EQ(walker->ai.path.connection, &homeLink);
    EXPECT_EQ(walker->ai.goalFacing, nullptr);
    // The original route is kept after arrival, so the creature can be sent home again later.
    EXPECT_EQ(walker->ai.originalRoute, &home);
}

TEST_F(PathCnxActionsTest, ANewLevelRouteTakesThePlayersInTheWorld) {
    GameObject* a = Char(0, 0);
    // Each of the three differs in one condition: a is a player in the world, b a player outside
    // it, and c in the world but not in the player table. Only a may change its route.
    GameObject* b = Char(1, 0, {}, false);
    GameObject* c = Char(2, 0);
    MakePlayer(a, 0);
    MakePlayer(b, 1);
    for (GameObject* p : {a, b, c})
        AICreature_SetRoute(&p->ai, &main);
    // An unknown name must not leave the level without a route.
    Call("SetLevelPath", {"name Nowhere"}, nullptr);
    EXPECT_EQ(sys.paths.levelPath, &main);
    Call("SetLevelPath", {"name Side"}, nullptr);
    EXPECT_EQ(sys.paths.levelPath, &side);
    EXPECT_EQ(a->ai.path.path, &side);
    EXPECT_EQ(b->ai.path.path, &main) << "not in the world";
    EXPECT_EQ(c->ai.path.path, &main) << "not a player";
}

}  // namespace

TEST_F(PathCnxActionsTest, HelpersTieGrapplesClimbLocatorsAndLedgesToALink) {
    // The first argument of Add() is the index in this list: 0 for grapples, 1 for ledges.
    GizTestSet gizmos({{"Grapple", "grp_"}, {"Ledge", "ldg_"}}, &world);
    GizmoBase* hook = gizmos.Add(0, "Hook");
    GizmoBase* lip = gizmos.Add(1, "Lip");
    GizmoBase* rim = gizmos.Add(1, "Rim");
    AILOCATOR wall{};
    AIRecordName_Set(wall.fixedName, "Wall");
    sys.locators = &wall;
    sys.locatorCount = 1;
    // The helper table is carved out of this buffer and has room for eight entries.
    alignas(16) uint8_t arena[1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena), end = cursor + sizeof arena;
    AIPathCnxHelperSys* helpers = AIPathCnxHelperSysCreate(&cursor, &end, 8);
    ASSERT_NE(helpers, nullptr);
    world.aiPathCnxHelpers = helpers;
    // Both searches find the same link; the number they fill in tells which way it is travelled,
    // and the entries store it as their direction.
    int32_t nearToFar = -1, farToNear = -1;
    AIPath_FindConnectionByNames(&sys, &main, "Near", "Far", &nearToFar);
    AIPath_FindConnectionByNames(&sys, &main, "Far", "Near", &farToNear);
    ASSERT_NE(nearToFar, farToNear);

    // Nothing without both ends, a known route and link, or a known object.
    const std::initializer_list<const char*> refused[] = {
        {"from=Near", "grapple=Hook"},
        {"to=Far", "grapple=Hook"},
        {"pathname=Nowhere", "from=Near", "to=Far", "grapple=Hook"},
        {"from=Near", "to=Gone", "grapple=Hook"},
        {"from=Near", "to=Far", "grapple=Lip"},
        {"from=Near", "to=Far", "climb_locator=Roof"},
        {"from=Near", "to=Far", "ledge1=Hook"},
        {"from=Near", "to=Far"},
    };
    // "grapple=Lip" and "ledge1=Hook" name objects that exist but are of the other kind, so a name
    // alone is not enough. Most of these words leave out the route, in which case the level's own
    // route is searched.
    for (const auto& words : refused) {
        SCOPED_TRACE(*(words.end() - 1));
        EXPECT_EQ(Call("CnxHelper", words, nullptr), 1);
        EXPECT_EQ(helpers->count, 0);
    }
    EXPECT_EQ(Call("CnxHelper", {"from=Near", "to=Far", "grapple=Hook"}, nullptr, 0), 1);
    EXPECT_EQ(helpers->count, 0) << "only the first call";

    // A grapple wins over the others and keeps its jump-off height.
    Call("CnxHelper",
         {"pathname=Main", "to=Far", "from=Near", "jump_off_dy=1.5", "ledge1=Lip", "grapple=Hook",
          "climb_locator=Wall"},
         nullptr);
    ASSERT_EQ(helpers->count, 1);
    EXPECT_EQ(helpers->entries[0].link, &link);
    EXPECT_EQ(helpers->entries[0].first, hook);
    EXPECT_EQ(helpers->entries[0].kind, kCnxHelperGrapple);
    // "to" was given before "from" in this call, and the direction still runs from Near to Far.
    EXPECT_EQ(helpers->entries[0].direction, uint8_t(nearToFar));
    EXPECT_EQ(helpers->entries[0].jumpOffDy, 1.5f);

    // Then a climb locator; ledges both ways with their side.
    Call("CnxHelper", {"from=Far", "to=Near", "climb_locator=wall", "ledge2=Rim"}, nullptr);
    ASSERT_EQ(helpers->count, 2);
    EXPECT_EQ(helpers->entries[1].first, &wall);
    EXPECT_EQ(helpers->entries[1].kind, kCnxHelperClimb);
    EXPECT_EQ(helpers->entries[1].direction, kCnxHelperBothWays);
    // ledge1 goes to first and ledge2 to second, whatever the order of the words. One ledge is
    // enough, as the next call shows, and then the other pointer stays null.
    Call("CnxHelper", {"from=Far", "to=Near", "ledge2=Rim", "ledge1=Lip", "ledge_dir=1"}, nullptr);
    Call("CnxHelper", {"from=Near", "to=Far", "ledge2=Lip"}, nullptr);
    ASSERT_EQ(helpers->count, 4);
    // The kind number stored for ledges depends on the link-travel configuration, so the expected
    // value is read from there.
    const int16_t ledgeKind = LinkTrav_Config.variant == 1 ? 1 : 2;
    const AIPathCnxHelperEntry& pair = helpers->entries[2];
    EXPECT_EQ(pair.kind, ledgeKind);
    EXPECT_EQ(pair.first, lip);
    EXPECT_EQ(pair.second, rim);
    EXPECT_EQ(pair.direction, kCnxHelperBothWays);
    EXPECT_EQ(pair.facing, 1);
    const AIPathCnxHelperEntry& single = helpers->entries[3];
    EXPECT_EQ(single.first, nullptr);
    EXPECT_EQ(single.second, lip);
    // A ledge_dir of -1 is stored as 0, and 1 as 1.
    EXPECT_EQ(single.facing, 0) << "ledge_dir defaults to -1";

    // "bothways" ties a grapple both ways.
    helpers->count = 0;
    Call("CnxHelper", {"from=Near", "to=Far", "grapple=Hook", "bothways"}, nullptr);
    ASSERT_EQ(helpers->count, 1);
    EXPECT_EQ(helpers->entries[0].direction, kCnxHelperBothWays);
    // Entry 0 last held a jump-off height of 1.5, so the 0 shows that a reused entry takes nothing
    // over from the one before.
    EXPECT_EQ(helpers->entries[0].jumpOffDy, 0.0f);
}
