// The gizmo, remote-control and route actions over a small level: gizmos of
// a test gizmo set (a lever, a gate, a winch station of the game's kind),
// and a level route of three nodes.
#include "game/aiactions/GizmoDoorActions.h"

#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/LinkKinds.h"
#include "game/ai/AIGameLevel.h"
#include "game/ai/NamedRoutes.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/doors/DoorsTestKit.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/hud/TrackedPairs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Runs script actions on gizmos, route links, script slots, doors and special routes, then checks
// the level state they leave behind. The main fixture builds that level from a gizmo set, a table
// of link kinds and a route of three nodes; a smaller one holds two doors. Actions are reached
// through Call with the words of a line and a character, or null for a level script; an extra 0
// marks a later call of the same line. A result of 1 ends the line and 0 makes it wait. The
// actions find the level through WorldInfo_Current, which must be set before a call and cleared
// before the level goes.
constexpr uint32_t kJumpNowBit = 0x400, kDontJumpNowBit = 0x800, kClimbBit = 0x20;

class GizmoDoorActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // Recorded seam calls are dropped before and after each test, so that LASeam_Last can only
        // find a call made by the test itself.
        LAGizmoKindSeamsResetForTests();
        gizmos = std::make_unique<GizTestSet>(
            std::initializer_list<GizTestKind>{{"GizSwitch", "swt_"}, {"Techno", "tch_"}}, &world);
        WorldInfo_Current = &world;
        lever = gizmos->Add(0, "Lever");
        gate = gizmos->Add(0, "Gate");
        // The tests need a real GizmoTechno with its target data, so it is made here and handed to
        // the set instead of letting Add make a plain gizmo.
        station = new GizmoTechno();
        gizmos->Add(1, "Winch", station);
        // The link kinds are a global table, so it is emptied before these are registered and
        // again in TearDown.
        AILinkKind_Clear();
        AILinkKind_Register("JumpNow", "JumpNow", kJumpNowBit, nullptr, 0);
        AILinkKind_Register("DontJumpNow", "DontJumpNow", kDontJumpNowBit, nullptr, 0);
        AILinkKind_Register("Climb", "Climb", kClimbBit, nullptr, 0);
        AILinkKind_Register("Controlled", "Controlled", kPathCnxBothWaysFlag, nullptr, 0);
        // The route a - b - c; the link a - b is stored from b to a.
        for (int32_t i = 0; i < 3; ++i) {
            nodes[i].name = kNodeNames[i];
            nodes[i].position.Set(float(i), 0.0f, 0.0f, 1.0f);
        }
        links[0].nodeA = 0, links[0].nodeB = 1;
        links[1].nodeA = 1, links[1].nodeB = 2;
        // Each link appears in the lists of both its end nodes, so it can be found from either
        // side. The middle node therefore has two connections and the outer ones have one.
        nodeLinks[0][0] = &links[0];
        nodeLinks[1][0] = &links[0], nodeLinks[1][1] = &links[1];
        nodeLinks[2][0] = &links[1];
        for (int32_t i = 0; i < 3; ++i) {
            nodes[i].connections = nodeLinks[i];
            nodes[i].connectionCount = i == 1 ? 2 : 1;
        }
        route.nodes = nodes;
        route.nodeCount = 3;
        route.connections = links;
        route.connectionCount = 2;
        sys.paths.levelPath = &route;
    }
    void TearDown() override {
        // The global goes first, so that nothing can reach the gizmos through the world while they
        // are freed.
        WorldInfo_Current = nullptr;
        gizmos.reset();
        AILinkKind_Clear();
        LAGizmoKindSeamsResetForTests();
        AIActionKit::TearDown();
    }

    static constexpr const char* kNodeNames[] = {"a", "b", "c"};
    WorldInfo world{};
    std::unique_ptr<GizTestSet> gizmos;
    GizmoBase* lever = nullptr;
    GizmoBase* gate = nullptr;
    GizmoTechno* station = nullptr;
    AIPathNode nodes[3] = {};
    AIPathConnection links[2] = {};
    AIPathConnection* nodeLinks[3][2] = {};
    AIPath route{};
};

TEST_F(GizmoDoorActionsTest, GizmosAreSwitchedAndShownByNameOrAsTheCharactersOwn) {
    GameObject* c = Char(0, 0);
    c->myGizmo = gate;
    // The rows share two gizmos and build on one another, so their order matters. Deactivating
    // leaves a gizmo visible, but hiding the active lever clears both bits, and activating it
    // again brings both back. When a name and my_gizmo stand in one line, the later word wins, so
    // the sixth row changes the gate. NOTFALSE is not the word FALSE and counts as on.
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        GizmoBase* changed;
        uint32_t flagsAfter;
    } cases[] = {
        {"GizmoActivate", {"name=Lever", "FALSE"}, lever, kGizmoVisible},
        {"GizmoActivate", {"name=lever"}, lever, kGizmoVisible | kGizmoActive},
        {"GizmoSetVisibility", {"name=Lever", "FALSE"}, lever, 0},
        {"GizmoActivate", {"name=Lever"}, lever, kGizmoVisible | kGizmoActive},
        {"GizmoActivate", {"my_gizmo", "FALSE"}, gate, kGizmoVisible},
        {"GizmoSetVisibility", {"name=Lever", "my_gizmo", "FALSE"}, gate, 0},
        {"GizmoActivate", {"name=Missing", "FALSE"}, nullptr, 0},
        {"GizmoActivate", {"name=Lever", "NOTFALSE"}, lever, kGizmoVisible | kGizmoActive},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(*k.words.begin());
        // All flags are kept, not just the two under test, so any stray change to the gizmo that a
        // row does not name is caught. A row with null checks both gizmos this way.
        const uint32_t leverBefore = lever->flags, gateBefore = gate->flags;
        EXPECT_EQ(Call(k.action, k.words, c), 1);
        constexpr uint32_t kShown = kGizmoVisible | kGizmoActive;
        if (k.changed) {
            EXPECT_EQ(k.changed->flags & kShown, k.flagsAfter);
        }
        if (k.changed != lever) {
            EXPECT_EQ(lever->flags, leverBefore);
        }
        if (k.changed != gate) {
            EXPECT_EQ(gate->flags, gateBefore);
        }
    }
    // A later call, or one without words, does nothing.
    EXPECT_EQ(Call("GizmoActivate", {"name=Lever", "FALSE"}, c, 0), 1);
    // The last row left the lever active, so a call that had worked would have cleared this bit.
    EXPECT_TRUE(lever->flags & kGizmoActive);
}

TEST_F(GizmoDoorActionsTest, TheStationTakesANewTargetOrKeepsItsOld) {
    TechnoGizmo* link = TechnoGizmo_Of(station);
    ASSERT_NE(link, nullptr);
    // The line waits until it has both a station that exists and a target; each of these four
    // calls lacks one of them.
    EXPECT_EQ(Call("ChangeTechnoTgt", {}, nullptr), 0) << "without words it waits";
    EXPECT_EQ(Call("ChangeTechnoTgt", {"target=Gate"}, nullptr), 0);
    EXPECT_EQ(Call("ChangeTechnoTgt", {"techno=Winch"}, nullptr), 0);
    EXPECT_EQ(Call("ChangeTechnoTgt", {"techno=Nowhere", "target=Gate"}, nullptr), 0);

    EXPECT_EQ(
        Call("ChangeTechnoTgt", {"techno=Winch", "target=Gate", "Move_Spin", "GIZMO"}, nullptr), 1);
    EXPECT_STREQ(link->targetName, "Gate");
    // The station keeps both the target's name and the gizmo found for it, so the two are checked
    // together.
    EXPECT_EQ(link->target, Gizmos_FindByName(&gizmos->set, -1, "Gate"));
    EXPECT_EQ(link->targetKind, kTechnoTargetGizmo);
    // The move style is read from the recorded seam call; the word Move_Spin arrives there as 2.
    const LASeamCall* style = LASeam_Last("TechnoGizmo_SetMoveStyle");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->a, 2);

    // A name that finds nothing of its kind nor of any keeps the old target.
    link->linkFlags = 0x02;
    // Finding nothing still ends the line with 1; only a missing station or target word makes it
    // wait.
    EXPECT_EQ(Call("ChangeTechnoTgt", {"techno=Winch", "target=Nothing", "CREATURE"}, nullptr), 1);
    EXPECT_STREQ(link->targetName, "Gate");
    EXPECT_EQ(link->target, Gizmos_FindByName(&gizmos->set, -1, "Gate"));
    EXPECT_EQ(link->linkFlags & 0x02, 0x02);
    // A creature name that is a gizmo's: found with any kind.
    EXPECT_EQ(Call("ChangeTechnoTgt", {"techno=Winch", "target=Lever", "CREATURE"}, nullptr), 1);
    EXPECT_EQ(link->target, Gizmos_FindByName(&gizmos->set, -1, "Lever"));
    EXPECT_EQ(link->linkFlags & 0x02, 0);

    // No target: released, nothing cached.
    EXPECT_EQ(Call("ChangeTechnoTgt", {"techno=Winch", "NO_TARGET"}, nullptr), 1);
    EXPECT_EQ(LASeam_Last("TechnoTarget_Release") != nullptr, true);
    // Releasing empties both the pointer and the name, so the old target cannot be looked up again
    // by name.
    EXPECT_EQ(link->target, nullptr);
    EXPECT_STREQ(link->targetName, "");
}

TEST_F(GizmoDoorActionsTest, RouteLinkFlagsAreSetAndClearedOneWayOrBoth) {
    // Each link stores one set of bits per direction: kindB for nodeA towards nodeB and kindA for
    // the way back. As references, these two follow every call. Through the calls on this link, a
    // to b goes 0x800, 0x400, 0x420, 0x20, while b to a goes 0x800, 0x420, 0x820.
    uint32_t& aToB = links[0].kindB;  // from a towards b
    uint32_t& bToA = links[0].kindA;
    bToA = aToB = kDontJumpNowBit;
    Call("SetPathCnxFlag", {"from=a", "to=b", "JumpNow"}, nullptr);
    EXPECT_EQ(aToB, kJumpNowBit) << "JumpNow set, DontJumpNow cleared";
    EXPECT_EQ(bToA, kDontJumpNowBit);
    // One line may carry several kinds, and "bothways" applies them all in each direction. JumpNow
    // also removes DontJumpNow from the way back, which still had it.
    Call("SetPathCnxFlag", {"from=b", "to=a", "JumpNow", "Climb", "bothways"}, nullptr);
    EXPECT_EQ(aToB, kJumpNowBit | kClimbBit);
    EXPECT_EQ(bToA, kJumpNowBit | kClimbBit);
    Call("SetPathCnxFlag", {"from=a", "to=b", "JumpNow", "FALSE"}, nullptr);
    EXPECT_EQ(aToB, kClimbBit) << "clearing leaves the opposite alone";
    EXPECT_EQ(bToA, kJumpNowBit | kClimbBit);
    Call("SetPathCnxFlag", {"from=b", "to=a", "DontJumpNow"}, nullptr);
    // The exclusion works in the other direction too: setting DontJumpNow takes JumpNow away and
    // leaves Climb.
    EXPECT_EQ(bToA, kDontJumpNowBit | kClimbBit);
    // The controlled bit turns both ways on.
    Call("SetPathCnxFlag", {"from=c", "to=b", "Controlled"}, nullptr);
    // Going from c to b names only kindA of this link, yet kindB gets the bit as well without the
    // word "bothways".
    EXPECT_EQ(links[1].kindA, kPathCnxBothWaysFlag);
    EXPECT_EQ(links[1].kindB, kPathCnxBothWaysFlag);
    // Nodes that are not joined, or a missing name, change nothing.
    Call("SetPathCnxFlag", {"from=a", "to=c", "Climb"}, nullptr);
    Call("SetPathCnxFlag", {"to=b", "Climb", "bothways"}, nullptr);
    EXPECT_EQ(links[1].kindA, kPathCnxBothWaysFlag);
    EXPECT_EQ(bToA, kDontJumpNowBit | kClimbBit);
}

TEST_F(GizmoDoorActionsTest, ANodeMovesToTheGivenCoordinatesAndItsLinksFollow) {
    // Both lengths start at 1, the spacing of the nodes before the move, so a length that was not
    // worked out again would show.
    links[0].length = links[1].length = 1.0f;
    Call("MoveNode", {"node=b", "y=3", "x=0"}, nullptr);
    EXPECT_EQ(nodes[1].position.x, 0.0f);
    EXPECT_EQ(nodes[1].position.y, 3.0f);
    EXPECT_EQ(nodes[1].position.z, 0.0f) << "unset coordinates stay";
    // Node b goes from (1, 0, 0) to (0, 3, 0). It is then 3 from a at the origin, and the root of
    // 4 + 9, about 3.61, from c at (2, 0, 0).
    EXPECT_FLOAT_EQ(links[0].length, 3.0f);
    EXPECT_FLOAT_EQ(links[1].length, std::sqrt(4.0f + 9.0f));
    Call("MoveNode", {"node=z", "x=7"}, nullptr);
    Call("MoveNode", {"node=b", "x=7"}, nullptr, 0);
    // Neither an unknown node nor a later call moves anything, so x is still 0 and not 7.
    EXPECT_EQ(nodes[1].position.x, 0.0f);
}

TEST_F(GizmoDoorActionsTest, TheStationACharacterUsesIsTheOneItOperates) {
    GameObject* c = Char(0, 0);
    GameObject* other = Char(1, 0);
    GizmoManager* winches = gizmos->Manager(1);
    EXPECT_EQ(GizmoTechno_FindByUser(winches, c), nullptr);
    // The station is found through this field alone, so setting it is enough to make c its user.
    station->operatorChar = c;
    EXPECT_EQ(GizmoTechno_FindByUser(winches, c), station);
    EXPECT_EQ(GizmoTechno_FindByUser(winches, other), nullptr);
    EXPECT_EQ(GizmoTechno_FindByUser(gizmos->Manager(0), c), nullptr) << "another kind's";
    EXPECT_EQ(GizmoTechno_FindByUser(nullptr, c), nullptr);
    // The index is looked up by the kind's name in any case, and Techno is the second kind of the
    // set. "Winch" is the name of a gizmo, not of a kind, and gives -1.
    EXPECT_EQ(GizmoKinds_IndexByName("techno"), 1);
    EXPECT_EQ(GizmoKinds_IndexByName("Winch"), -1);
}

TEST_F(GizmoDoorActionsTest, AScriptProcessorTakesTheNextSlotWithItsParameters) {
    AIScript* worker = Compile("worker", "PARAM 0 Speed 1\nPARAM 1 Range 2\nSTATE Base\n{\n}\n");
    ASSERT_NE(worker, nullptr);
    // The slot table is a global of the game and is taken to be empty at the start; the first
    // check below depends on that.
    AIGameLevelScripts& slots = AIGame_LevelScripts;
    Call("AddScriptProcessor", {"script=nobody", "name=w0"}, nullptr);
    EXPECT_EQ(slots.count, 0) << "no such script";
    // Only four param words are read, and "set=3" is not one of them. Speed is first 5, RANGE
    // gives 7, Other matches no parameter but still uses up a place, and Speed then becomes 4.
    // Range=8 is the fifth and is dropped. Script and parameter names match in any case.
    Call("AddScriptProcessor",
         {"script=Worker", "param Speed=5", "set=3", "param RANGE=7", "param Other=9",
          "param Speed=4", "param Range=8"},
         nullptr);
    ASSERT_EQ(slots.count, 1);
    const AIGameLevelSlot& slot = slots.slots[0];
    EXPECT_EQ(slot.instance.rootScript, worker);
    EXPECT_EQ(slot.setNumber, 3);
    EXPECT_EQ(slot.instance.params[0], 4.0f) << "the fourth param word";
    EXPECT_EQ(slot.instance.params[1], 7.0f) << "a fifth is not read";
    // No "name=" word was given, so the slot's name stays empty.
    EXPECT_EQ(slot.name[0], 0);

    // A param text is cut to its buffer (here before its "="); a full table
    // takes no more.
    Call("AddScriptProcessor",
         {"script=worker", "set=40", "param Range_of_a_name_far_too_long_to_keep=3"}, nullptr);
    ASSERT_EQ(slots.count, 2);
    // A set number of 40 is not taken over and the slot has 0, whereas the 3 above was kept.
    EXPECT_EQ(slots.slots[1].setNumber, 0);
    // The cut text sets nothing, so Range keeps the 2 that the script declares.
    EXPECT_EQ(slots.slots[1].instance.params[1], 2.0f);
    // Only the count is raised, to make the table look full; a further call must then leave it as
    // it is.
    slots.count = kAIGameLevelSlots;
    Call("AddScriptProcessor", {"script=worker"}, nullptr);
    EXPECT_EQ(slots.count, kAIGameLevelSlots);
}

TEST_F(GizmoDoorActionsTest, FlockAntinodesAreSwitchedByName) {
    FlockAntinode antinodes[2] = {};
    std::snprintf(antinodes[0].name, sizeof antinodes[0].name, "Rock");
    std::snprintf(antinodes[1].name, sizeof antinodes[1].name, "Tree");
    FlockSystem flocks{};
    flocks.antinodes = antinodes;
    flocks.antinodeCount = 2;
    world.flockSystem = &flocks;
    // Both antinodes start switched off, and each row works on what the row before left. FALSE
    // counts before or after the name, and the unknown Bush changes neither.
    const struct {
        std::initializer_list<const char*> words;
        uint8_t rock, tree;
    } cases[] = {
        {{"name=Tree"}, 0, kFlockAntinodeActive},
        {{"name=Rock", "FALSE"}, 0, kFlockAntinodeActive},
        {{"name=Rock"}, kFlockAntinodeActive, kFlockAntinodeActive},
        {{"FALSE", "name=Tree"}, kFlockAntinodeActive, 0},
        {{"name=Bush"}, kFlockAntinodeActive, 0},
    };
    for (const auto& c : cases) {
        Call("SetFlockAntinodeActive", c.words, nullptr);
        EXPECT_EQ(antinodes[0].flags & kFlockAntinodeActive, c.rock) << *c.words.begin();
        EXPECT_EQ(antinodes[1].flags & kFlockAntinodeActive, c.tree) << *c.words.begin();
    }
    // The flock system is a local of this test while world lives on in the fixture, so the pointer
    // is taken back before the function returns.
    world.flockSystem = nullptr;
}

TEST_F(GizmoDoorActionsTest, TheMekkinProbeWaitsInACharactersScriptOnly) {
    // With a character the probe gives 0 and the line keeps waiting; a level script has none, so
    // its line ends at once.
    EXPECT_EQ(Call("ProbeMekkin", {}, Char(0, 0)), 0);
    EXPECT_EQ(Call("ProbeMekkin", {}, nullptr), 1);
}

TEST_F(GizmoDoorActionsTest, ResetMonkeyBananaClearsTheOwnPairsTrackingAndPartner) {
    TrackedPairsResetForTests();
    GameObject* monkey = Char(0, 0);
    GameObject* other = Char(1, 1);
    // Only the address is used, as the tracked object. Both characters share it, so the action has
    // to pick the pair by character.
    int32_t banana = 0;
    ASSERT_EQ(TrackedPair_Register(monkey, &banana), 1);
    ASSERT_EQ(TrackedPair_Register(other, &banana), 1);
    for (TrackedPairEntry& e : TrackedPairTable) {
        e.partner = other;
        // The extra bit 0x1 is there to show that the action clears the tracking flag and nothing
        // else.
        e.flags = kTrackedPairTracking | 0x1;
    }
    EXPECT_EQ(Call("ResetMonkeyBanana", {}, nullptr), 1);    // a level script: no pair
    EXPECT_EQ(Call("ResetMonkeyBanana", {}, monkey, 0), 1);  // a later call
    EXPECT_EQ(TrackedPair_GetPartner(monkey), other);
    EXPECT_EQ(Call("ResetMonkeyBanana", {}, monkey), 1);
    EXPECT_EQ(TrackedPair_GetPartner(monkey), nullptr);
    // The monkey was registered first, so its pair is entry 0.
    EXPECT_EQ(TrackedPairTable[0].flags, 0x1u) << "only the tracking flag";
    EXPECT_EQ(TrackedPairTable[0].object, &banana) << "the pair stays";
    EXPECT_EQ(TrackedPair_GetPartner(other), other) << "the other pair untouched";
    TrackedPairsResetForTests();
}

// "ActivateDoor" on a world of two doors of the doors' test kit.
class ActivateDoorTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        kit.Install(&world);
        WorldInfo_Current = &world;
        front = kit.Add("Front", {}, 0);
        back = kit.Add("Back", {5.0f, 0.0f, 0.0f}, 0);
    }
    void TearDown() override {
        // The global is cleared before the kit takes its doors out of the world, so no one reaches
        // them through it in between.
        WorldInfo_Current = nullptr;
        kit.Clear(&world);
        AIActionKit::TearDown();
    }
    WorldInfo world{};
    DoorsTestKit kit;
    GizmoDoor* front = nullptr;
    GizmoDoor* back = nullptr;
};

TEST_F(ActivateDoorTest, ADoorIsSwitchedByName) {
    const struct {
        std::initializer_list<const char*> words;
        // The state of both doors after the row. Both start active and the rows build on one
        // another, so a door not named must keep what it had. Here any word that contains FALSE
        // switches off, unlike GizmoActivate, where NOTFALSE leaves the gizmo on.
        bool front, back;
    } cases[] = {
        {{"name=front", "FALSE"}, false, true},
        {{"name=Back", "isFALSE"}, false, false},  // any word holding it
        {{"name=Front"}, true, false},
        {{"name=Side", "FALSE"}, true, false},
    };
    front->flags |= kGizmoActive;
    back->flags |= kGizmoActive;
    for (const auto& c : cases) {
        EXPECT_EQ(Call("ActivateDoor", c.words, nullptr), 1);
        EXPECT_EQ((front->flags & kGizmoActive) != 0, c.front) << *c.words.begin();
        EXPECT_EQ((back->flags & kGizmoActive) != 0, c.back) << *c.words.begin();
    }
}

}  // namespace

TEST_F(GizmoDoorActionsTest, SpecialRoutesCloseAndOpenForTheActiveCharacters) {
    SpecialRouteTable& table = AIGame_SpecialRoutes;
    table.count = 3;
    std::snprintf(table.routes[0].name, sizeof table.routes[0].name, "Ramp");
    // The first pair holds the route's current words and the second the stored ones: clearing
    // turns 5 and 6 into 0, and restoring brings in 7 and 8.
    table.routes[2] = {"Bridge", {5, 6}, {7, 8}};
    GameObject* walker = Char(0, 0);
    // Made inactive, so that it shows which characters the action passes over.
    GameObject* idle = Char(1, 0, {}, false);
    MakePlayer(walker, 2);
    MakePlayer(idle, 3);
    // Bit n of the mask stands for route n, so 0x5 allows routes 0 and 2. Closing Bridge, route 2,
    // leaves 0x1, and because the walker was on that route its current route is dropped too.
    walker->ai.specialRouteMask = 0x5;
    walker->ai.specialRoute = 2;
    idle->ai.specialRouteMask = 0x4;
    idle->ai.specialRoute = 2;

    EXPECT_EQ(Call("ChangeSpecialRoute", {"route_name=bridge", "clear_users"}, nullptr), 1);
    EXPECT_EQ(table.routes[2].current[0], 0);
    EXPECT_EQ(table.routes[2].current[1], 0);
    EXPECT_EQ(walker->ai.specialRouteMask, 0x1);
    EXPECT_EQ(walker->ai.specialRoute, kSpecialRouteNone);
    EXPECT_EQ(idle->ai.specialRouteMask, 0x4) << "an inactive character keeps its mask";
    EXPECT_EQ(idle->ai.specialRoute, 2);

    // Clearing wins over restoring; a route with neither word stays.
    Call("ChangeSpecialRoute", {"restore_users", "route_name=Bridge", "clear_users"}, nullptr);
    EXPECT_EQ(walker->ai.specialRouteMask, 0x1);
    Call("ChangeSpecialRoute", {"route_name=Bridge"}, nullptr);
    EXPECT_EQ(table.routes[2].current[0], 0);

    EXPECT_EQ(Call("ChangeSpecialRoute", {"route_name=Bridge", "restore_users"}, nullptr), 1);
    EXPECT_EQ(table.routes[2].current[0], 7);
    EXPECT_EQ(table.routes[2].current[1], 8);
    // Opening the route sets bit 2 again, which turns 0x1 back into 0x5.
    EXPECT_EQ(walker->ai.specialRouteMask, 0x5);
    // A negative second stored word opens both words at -1.
    table.routes[0].stored[0] = 4, table.routes[0].stored[1] = -3;
    Call("ChangeSpecialRoute", {"route_name=RAMP", "restore_users"}, nullptr);
    // The first stored word, 4, is not used in this case; the negative second one decides for
    // both.
    EXPECT_EQ(table.routes[0].current[0], -1);
    EXPECT_EQ(table.routes[0].current[1], -1);

    // Unknown names, routes past the count and no words change nothing.
    table.routes[3] = {"Tunnel", {1, 1}, {2, 2}};
    for (const char* name : {"route_name=Tunnel", "route_name=", "route_name=Bridges"})
        EXPECT_EQ(Call("ChangeSpecialRoute", {name, "clear_users"}, nullptr), 1) << name;
    EXPECT_EQ(table.routes[3].current[0], 1);
    EXPECT_EQ(walker->ai.specialRouteMask, 0x5);
    EXPECT_EQ(Call("ChangeSpecialRoute", {}, nullptr), 1);
}

TEST_F(GizmoDoorActionsTest, AStartedScriptProcessorRelinksTheLevelsGizmos) {
    ASSERT_NE(Compile("worker", "STATE Base\n{\n}\n"), nullptr);
    // A graph with one pending box, whose single entry knows its gizmo only by the name "Gate".
    // Its gizmo pointer stays null until a relink looks that name up in the level's set.
    auto* graph = new GIZFLOW;
    graph->gizmoSet = world.gizmos;
    auto* box = new FLOWBOX;
    box->flags = kFlowPending;
    auto* entries = new FLOWGIZMOSET;
    box->data = entries;
    auto* entry = new FLOWGIZMO;
    entry->name = FlowStr_Dup("Gate");
    entries->gizmos.InsertAfter(entry, nullptr);
    graph->boxes.InsertAfter(box, nullptr);
    world.gizFlow = graph;

    Call("AddScriptProcessor", {"script=nobody"}, nullptr);
    EXPECT_EQ(entry->gizmo, nullptr) << "no slot started, nothing relinked";
    Call("AddScriptProcessor", {"script=worker"}, nullptr);
    EXPECT_NE(entry->gizmo, nullptr);
    // The pointer is the same one a direct search finds, so the entry was linked to the level's
    // own gate.
    EXPECT_EQ(entry->gizmo, Gizmos_FindByName(world.gizmos, -1, "Gate"));
    EXPECT_EQ(Gizmos_RelinkAll(world.gizmos, nullptr, &world), 0);
    // The world lets go of the graph before it is deleted, so TearDown does not meet a pointer to
    // freed memory.
    world.gizFlow = nullptr;
    delete graph;
}
