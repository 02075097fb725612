/*
 * Checks how AI characters are taken over links between places: which link flags and steps a game
 * variant registers, which handler a link picks, and how a traversal begins, steps, warps and
 * ends. The fixture installs a table of plain characters and saves the globals it changes;
 * Configure then picks a variant and either graph paths (0) or route paths (1). A test puts a
 * character on a small hand-built link and calls a handler or step directly, reading the outcome
 * from the character's AI fields and its pad. Registration is watched through a fake library that
 * logs into globals, while two tests run with the real one. Configure has to come before a test
 * replaces handlers or reads LinkFlag and LinkTravStep, because it fills them.
 */
#include "game/interactions/LinkTrav.h"

#include <gtest/gtest.h>

#include "davade/qocore/qoseams.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavRoutes.h"
#include "game/ai/AIGameTables.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/interactions/PathCnxHelpers.h"
#include "game/interactions/PlaceCounterSeams.h"

#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// A recording fake of the AI library

std::vector<std::string> g_linkTravCalls;
// One registration as the fake received it. The names are copied into strings, so a record can be
// compared by content after the call has returned.
struct LinkTravRegistered {
    std::string display, shortName;
    uint32_t bit;
    int32_t value;
};
// Grows with each Configure; SetUp empties it, and a test that needs the flags of a single variant
// has to clear it itself.
std::vector<LinkTravRegistered> g_linkTravFlags;
// Holds the latest setup hook passed in, null included, so after a Configure it shows which of the
// two setup calls came last.
void (*g_linkTravGraphSetup)(AISys*) = nullptr;

// The entries are plain function pointers, so the lambdas can't capture and have to record into
// the globals above. Those that take a hook log null separately, which lets a test tell clearing a
// hook from installing one.
const LinkTravLibrary kLinkTravFake = {
    [] { g_linkTravCalls.push_back("clear"); },
    [] { g_linkTravCalls.push_back("own"); },
    [](const char* d, const char* s, uint32_t bit, int32_t value) {
        g_linkTravCalls.push_back("flag");
        g_linkTravFlags.push_back({d, s, bit, value});
    },
    [](bool (*h)(AICreature*, GameObject*, void*)) {
        g_linkTravCalls.push_back(h ? "reached" : "reached null");
    },
    [](bool (*h)(AISys*, AICreature*, GameObject*)) {
        g_linkTravCalls.push_back(h ? "step" : "step null");
    },
    [](bool (*h)(GameObject*)) { g_linkTravCalls.push_back(h ? "traverse" : "traverse null"); },
    [](void (*h)(AISys*)) {
        g_linkTravCalls.push_back(h ? "setup" : "setup null");
        g_linkTravGraphSetup = h;
    },
};

// Characters 0 and 1 are ready to use in every test, each with its own pad. The variant, frame
// time and drop-back-in timer are process-wide globals, so they are saved here and put back in
// TearDown.
struct LinkTravTest : ::testing::Test {
    int32_t savedVariant = 0;
    float savedFrameTime = 0.0f;
    float savedDropBackIn = 0.0f;
    std::vector<GameObject> chars = std::vector<GameObject>(kGameObjectCount);
    PadInput pads[2] = {};

    void SetUp() override {
        savedVariant = GameVariant;
        savedFrameTime = GameFrameTime;
        savedDropBackIn = CharCounters_DropBackInTimer;
        // A round frame time makes timer checks exact enough to read: one step takes a timer from
        // 1.0 to 0.9.
        GameFrameTime = 0.1f;
        CharCounters_DropBackInTimer = 1.0f;
        CharContextIds_SetAll();
        LinkTravResetForTests();
        g_linkTravCalls.clear();
        g_linkTravFlags.clear();
        // The installed table is the vector's own storage, so the vector must not be resized while
        // the table is installed.
        GameObjects_Install(chars.data());
        for (int32_t i = 0; i < 2; ++i)
            Make(i);
    }
    void TearDown() override {
        // The table is uninstalled first, since chars is destroyed with the fixture and the global
        // would otherwise point at freed memory.
        GameObjects_Install(nullptr);
        GameVariant = savedVariant;
        GameFrameTime = savedFrameTime;
        CharCounters_DropBackInTimer = savedDropBackIn;
        GameCam_CullHook = nullptr;
        LinkTravResetForTests();
        CharContextIdsResetForTests();
        LinkKindsResetForTests();
        AIPlugsResetForTests();
        AIGameTablesResetForTests();
        QoSeamsResetForTests();
    }
    // Puts a character back to a neutral state: no context, no path, no route, no traversal,
    // standing at x 50 (index 0) or 60 (index 1), far from links built between x 0 and 4. Loops
    // call it again so that flags and positions from one case don't reach the next. Fields it
    // doesn't list, such as the off-screen time or the step timer, keep their old values.
    GameObject* Make(int32_t i) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->active = 1;
        c->ctx.contextId = -1;
        c->radius = 0.3f;
        c->height = 1.0f;
        c->onGround = 1;
        c->input = &pads[i];
        c->ai.character = c;
        // The AI record points back into the same object, so a GameObject copied or moved after
        // this would still refer to the old one.
        c->ai.body = &c->ai.bodyRecord;
        c->ai.bodyRecord.thing = c;
        c->ai.radius = 0.35f;
        c->pos = {50.0f + float(i) * 10.0f, 0.0f, 50.0f};
        c->ai.path = {};
        c->ai.route = nullptr;
        c->ai.linkActive = nullptr;
        return c;
    }
    GameObject* Ch() { return &chars[0]; }
    // The variant and the fake library must be in place before AILinks_Configure, which reads
    // both. Route kind 0 selects the Graph forms of handlers and steps, 1 the Route forms.
    void Configure(int32_t variant, int32_t routeKind) {
        GameVariant = variant;
        LinkTrav_Library = kLinkTravFake;
        AILinks_Configure(routeKind);
    }
};

// A route of two nodes A (0, 0, 0) and B (4, 0, 0), radius 0.5, the link
// walked from A to B with the given flags.
struct LinkTravRoute {
    // path points at nodes and link inside the same struct, so an instance must stay where it was
    // built and outlive the walk of any character on it.
    AIPathNode nodes[2] = {};
    AIPathConnection link = {};
    AIPath path = {};
    explicit LinkTravRoute(uint32_t flags) {
        for (int32_t i = 0; i < 2; ++i) {
            nodes[i].position.Set(4.0f * float(i), 0.0f, 0.0f, 1.0f);
            nodes[i].radius = 0.5f;
            nodes[i].bottom = -0.5f;
            nodes[i].top = 2.0f;
        }
        link.nodeA = 0;
        link.nodeB = 1;
        // The flags go into the B-side word, the one that counts for a walk in direction 0, from A
        // to B.
        link.kindB = flags;
        link.length = 4.0f;
        path.nodeCount = 2;
        path.connectionCount = 1;
        path.nodes = nodes;
        path.connections = &link;
    }
    // Sets the path, link and direction but not the current node; a test that depends on having
    // arrived sets ai.path.node itself.
    void Walk(GameObject* c) {
        c->ai.path.path = &path;
        c->ai.path.connection = &link;
        c->ai.path.direction = 0;
    }
};

// A graph link from (0, 0, 0) to (4, 1, 0) with the given flags: take-off
// distance 0.5, landing radius 0.5, the creature's route at it.
struct LinkTravGraph {
    ConvexLink link{nullptr};
    // Repeats the link's far end (4, 1, 0) and its radius 0.5, so the blob and the link it refers
    // to agree.
    AIBlob blob{nullptr, 4.0f, 1.0f, 0.0f, 0.5f};
    AIRoute route{nullptr};
    explicit LinkTravGraph(uint32_t flags) {
        link.minPoint.Set(0.0f, 0.0f, 0.0f, 1.0f);
        link.maxPoint.Set(4.0f, 1.0f, 0.0f, 1.0f);
        link.rootRadius = 0.5f;
        link.destRadius = 0.5f;
        link.flags = flags;
        blob.item = &link;
        // The chain a graph handler follows is character, route, current blob, link; changing
        // blob.item later changes what the character is standing at.
        route.current = &blob;
    }
    // Runs before the members are destroyed, so the route no longer refers to the blob when its
    // own destructor runs.
    ~LinkTravGraph() { route.current = nullptr; }
    // The character keeps a bare pointer to the route. Loops that build a new graph per case set
    // ai.route back to null before this one goes out of scope.
    void Walk(GameObject* c) { c->ai.route = &route; }
};

// ---------------------------------------------------------------------------
// Configuration

TEST_F(LinkTravTest, ConfigureInstallsTheHooksThenTheVariantsFlagsInTableOrder) {
    const struct {
        int32_t variant;
        // Variants 0 and 4 stand for unknown ones: they register no flags, yet the hooks are still
        // installed.
        size_t flags;
    } cases[] = {{1, 11}, {2, 14}, {3, 26}, {0, 0}, {4, 0}};
    for (const auto& c : cases) {
        g_linkTravCalls.clear();
        g_linkTravFlags.clear();
        Configure(c.variant, 0);
        // The old setup hook is cleared first and the new one installed last of the hooks, and
        // flags follow only after that. Variant 1 therefore logs these 7 entries and then "flag"
        // 11 times.
        std::vector<std::string> want = {"setup null", "clear",    "own",  "reached",
                                         "step",       "traverse", "setup"};
        want.insert(want.end(), c.flags, "flag");
        EXPECT_EQ(g_linkTravCalls, want) << c.variant;
        int32_t count = 0;
        const LinkTravFlagRow* rows = LinkTrav_FlagTable(c.variant, &count);
        ASSERT_EQ(size_t(count), c.flags);
        // A set insert reports false for a value already present, so two rows sharing a bit fail
        // here.
        std::set<uint32_t> bits;
        for (size_t i = 0; i < c.flags; ++i) {
            EXPECT_EQ(g_linkTravFlags[i].display, rows[i].displayName);
            EXPECT_EQ(g_linkTravFlags[i].bit, rows[i].bit);
            EXPECT_TRUE(bits.insert(rows[i].bit).second) << c.variant << " bit twice";
        }
        EXPECT_EQ(g_linkTravGraphSetup, &LinkTrav_GraphSetup);
        // An unknown variant gets null tables rather than empty ones, so a null handler table
        // means that no link rules apply.
        EXPECT_EQ(LinkTrav_Config.handlers != nullptr, c.flags != 0) << c.variant;
        EXPECT_EQ(LinkTrav_Config.steps != nullptr, c.flags != 0) << c.variant;
    }
    // The unknown variant leaves every flag variable 0 and every step -1.
    EXPECT_EQ(LinkFlag.jump, 0u);
    EXPECT_EQ(LinkTravStep.approach, -1);
}

TEST_F(LinkTravTest, FlagVariablesFollowTheVariant) {
    const struct {
        int32_t variant;
        // Zero means the variant has no such flag, and a test of a link against it can then never
        // match. The same ability sits on different bits: climb is 0x8 in variant 1, 0x40 in
        // variant 2 and 0x100000 in variant 3.
        uint32_t doubleJump, highJump, bigJump, grapple, climb, ledgeMove, forBaddies, takeOver;
    } cases[] = {
        {1, 0x2, 0, 0x4, 0, 0x8, 0x80, 0x400, 0},
        {2, 0x2, 0x4, 0x8, 0x10, 0x40, 0x80, 0x2000, 0},
        // Combat roll and super jump in the double- and high-jump variables.
        {3, 0x2, 0x20, 0x1000, 0x8, 0x100000, 0x1000000, 0x100, 0x8000},
    };
    for (const auto& c : cases) {
        Configure(c.variant, 1);
        EXPECT_EQ(LinkFlag.doubleJump, c.doubleJump) << c.variant;
        EXPECT_EQ(LinkFlag.highJump, c.highJump) << c.variant;
        EXPECT_EQ(LinkFlag.bigJump, c.bigJump) << c.variant;
        EXPECT_EQ(LinkFlag.grapple, c.grapple) << c.variant;
        EXPECT_EQ(LinkFlag.climb, c.climb) << c.variant;
        EXPECT_EQ(LinkFlag.ledgeMove, c.ledgeMove) << c.variant;
        EXPECT_EQ(LinkFlag.forBaddies, c.forBaddies) << c.variant;
        EXPECT_EQ(LinkFlag.takeOver, c.takeOver) << c.variant;
    }
    // Variant 3's fifth values.
    for (const LinkTravRegistered& r : g_linkTravFlags) {
        // The list holds the records of all three variants by now, as nothing cleared it between
        // the cases. A record with one of these short names must carry 1 whichever variant
        // registered it, and the others 0.
        const bool one = r.shortName == "Blockage" || r.shortName == "TightropePelwin" ||
                         r.shortName == "TightropeKrolin" || r.shortName == "WallShuffle";
        EXPECT_EQ(r.value, one ? 1 : 0) << r.shortName;
    }
}

TEST_F(LinkTravTest, StepIdsPerVariant) {
    const struct {
        int32_t variant;
        // An id is the index of the step in LinkTrav_Config.steps, and -1 means the variant lacks
        // the step. Variant 2 gives LedgeCatch id 10 and skips 9, so slot 9 of its table is a gap.
        int8_t ids[11];  // Approach .. LedgeCatch in the order of LinkTravStepIds
    } cases[] = {
        {1, {0, 1, -1, 2, -1, 3, 4, -1, -1, -1, 5}},
        {2, {0, 1, 2, 3, -1, 4, 5, 6, 7, 8, 10}},
        {3, {0, 1, 2, 3, 4, 5, 6, -1, 8, -1, 9}},
        {5, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        Configure(c.variant, 0);
        const LinkTravStepIds& s = LinkTravStep;
        const int8_t got[11] = {s.approach,      s.jumpPress,      s.hatchExit, s.bigJumpLand,
                                s.tightropeJump, s.climbUp,        s.climbDown, s.grappleApproach,
                                s.grappleSwing,  s.grappleRelease, s.ledgeCatch};
        for (int32_t i = 0; i < 11; ++i)
            EXPECT_EQ(got[i], c.ids[i]) << c.variant << " step " << i;
    }
}

TEST_F(LinkTravTest, TablesPairRouteKindsWithTheirForms) {
    Configure(2, 0);
    const LinkTravHandlerRow* h = LinkTrav_Config.handlers;
    // Row order matters because the first matching row wins. With 0x80 ahead of 0x7, a link
    // flagged 0x81 goes to the ledge-move handler and not to the jump handler. Mask 0x7 takes
    // jump, double jump and high jump together, and mask 0 ends the table.
    const uint32_t masks[] = {0x80, 0x7, 0x10, 0x20, 0x20000000, 0x100, 0x8, 0x40, 0};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(h[i].mask, masks[i]) << i;
    EXPECT_EQ(h[0].handler, &LinkTrav_OnLedgeMoveLinkGraph);
    EXPECT_EQ(h[1].handler, &LinkTrav_OnJumpLinkGraph);
    EXPECT_EQ(h[3].handler, &LinkTrav_OnGrappleLinkGraph);
    EXPECT_EQ(h[7].handler, &LinkTrav_OnClimbLinkGraph);
    EXPECT_EQ(LinkTrav_Config.steps[7], &LinkTrav_StepGrappleSwingGraph);
    // No step of variant 2 has id 9, so the gap is filled with an empty step instead of a null
    // pointer.
    EXPECT_EQ(LinkTrav_Config.steps[9], &LinkTrav_StepEmpty);
    EXPECT_EQ(LinkTrav_Config.steps[10], &LinkTrav_StepLedgeCatchGraph);
    ASSERT_NE(LinkTrav_Config.preChecks, nullptr);
    EXPECT_EQ(LinkTrav_Config.preChecks[0], &LinkTrav_GrapplePreCheck);
    // The list of pre-checks ends with a null entry; a variant without any has a null list
    // instead, as variant 3 shows below.
    EXPECT_EQ(LinkTrav_Config.preChecks[1], nullptr);

    Configure(2, 1);
    EXPECT_EQ(LinkTrav_Config.handlers[1].handler, &LinkTrav_OnJumpLinkRoute);
    EXPECT_EQ(LinkTrav_Config.steps[0], &LinkTrav_StepApproachRoute);

    Configure(3, 1);
    EXPECT_EQ(LinkTrav_Config.preChecks, nullptr);
    EXPECT_EQ(LinkTrav_Config.steps[4], &LinkTrav_StepTightropeJumpRoute);
    EXPECT_EQ(LinkTrav_Config.steps[7], &LinkTrav_StepEmpty);
    EXPECT_EQ(LinkTrav_Config.steps[8], &LinkTrav_StepGrappleSwingV3Route);
    const LinkTravHandlerRow* h3 = LinkTrav_Config.handlers;
    EXPECT_EQ(h3[3].handler, &LinkTrav_OnGrappleLinkV3Route);
    // One row serves two link bits, 0x40000 and 0x80000.
    EXPECT_EQ(h3[9].mask, 0xC0000u);
    EXPECT_EQ(h3[9].handler, &LinkTrav_OnTightropeLinkRoute);
    EXPECT_EQ(h3[11].mask, 0u);

    Configure(1, 0);
    EXPECT_EQ(LinkTrav_Config.steps[5], &LinkTrav_StepLedgeCatchGraph);
    // Big jump is 0x4 in variant 1, a bit that variant 2 uses for high jump and puts under the
    // jump mask 0x7.
    EXPECT_EQ(LinkTrav_Config.handlers[3].mask, 0x4u);
    EXPECT_EQ(LinkTrav_Config.handlers[3].handler, &LinkTrav_OnBigJumpLinkGraph);
}

// The real library: the level change's link rules register each bit once,
// the game's AI settings adding nothing more.
TEST_F(LinkTravTest, LevelChangeRegistersEachBitOnceWithTheGamesSettings) {
    // Configure is not used here, because it would put the fake library in place and nothing would
    // reach the real table of link kinds.
    GameVariant = 2;
    AIGame_SetLinkRules(0);
    Game_RegisterAISettings();
    // 14 is the size of variant 2's flag table. If the settings registered any of those again as
    // new kinds, the count would go up.
    ASSERT_EQ(AILinkKind_Count(), 3 + 14);
    std::set<uint32_t> bits;
    for (int32_t i = 0; i < AILinkKind_Count(); ++i)
        EXPECT_TRUE(bits.insert(AILinkKind_Get(i)->flag).second) << i;
    EXPECT_STREQ(AILinkKind_FindFlag(0x2)->displayName, "Double Jump");
    EXPECT_STREQ(AILinkKind_FindFlag(0x2)->keyword, "DoubleJump");
    // The name is registered already, so asking again returns its existing bit and takes no new
    // one.
    EXPECT_EQ(AiLinkFlag_Register("UseHatch", "Use Hatch"), 0x100u);
    EXPECT_EQ(AIGame_LevelStartRouteHook, &LinkTrav_GraphSetup);
}

// ---------------------------------------------------------------------------
// Dispatch

std::vector<std::string> g_linkTravHandled;
// A answers 0 and B answers 1, so both the letters and the return value tell which handler ran.
int32_t LinkTravFakeA(AICreature*, GameObject*, int32_t) {
    g_linkTravHandled.push_back("A");
    return 0;
}
int32_t LinkTravFakeB(AICreature*, GameObject*, int32_t) {
    g_linkTravHandled.push_back("B");
    return 1;
}
// Bit 0x1 matches the first two rows, so a link of 0x1 that logs just "A" proves that the search
// stops at the first match. The last row, with mask 0, ends the table.
const LinkTravHandlerRow kLinkTravFakeRows[] = {
    {0x1, LinkTravFakeA}, {0x3, LinkTravFakeB}, {0x8000, LinkTravFakeB}, {0, nullptr}};

TEST_F(LinkTravTest, LinkReachedRunsTheFirstMatchingHandlerOnly) {
    const struct {
        const char* what;
        int32_t variant;
        uint32_t linkFlags, ability, modeFlags;
        // The two forms differ for an unusable link: the character is held in both, but the graph
        // hook answers 0 and the route hook 1.
        int32_t graph, route;  // the answers
        // "for baddies, friendly" shares bit 0x1 with the character and still runs nothing,
        // because the link's 0x2000 marks it for the other side. "take-over alone" also runs
        // nothing although a row has mask 0x8000; with 0x2 added, the row for 0x3 answers.
        const char* handled;   // "" none
    } cases[] = {
        {"unusable: held", 2, 0x4, 0x20000000, 0, 0, 1, ""},
        {"first pair answers 0", 2, 0x1, 0x3, 0, 0, 0, "A"},
        {"second pair", 2, 0x2, 0x3, 0, 1, 1, "B"},
        {"for baddies, friendly", 2, 0x2001, 0x1001, 0, 0, 0, ""},
        {"for baddies, baddie", 2, 0x2002, 0x2002, kModeFlagBaddie, 1, 1, "B"},
        {"take-over alone", 3, 0x8000, 0x8000, 0, 1, 1, ""},
        {"take-over and more", 3, 0x8002, 0x8002, 0, 1, 1, "B"},
        {"blocked link held", 2, 0x80000002, 0x3, 0, 1, 1, ""},
    };
    for (const auto& c : cases) {
        for (int32_t route = 0; route < 2; ++route) {
            Configure(c.variant, route);
            // Replaced after Configure, which has just set the variant's own tables. The
            // pre-checks are dropped too, so that variant 2's grapple check has no say in the
            // result.
            LinkTrav_Config.handlers = kLinkTravFakeRows;
            LinkTrav_Config.preChecks = nullptr;
            GameObject* ch = Ch();
            ch->ai.capabilityFlags = c.ability;
            ch->modeFlags = c.modeFlags;
            ch->aiOrder = 0;
            // A point away from the character, so that a hold, which steers it to its own
            // position, can be told from a target left alone.
            ch->ai.steerTarget.Set(9.0f, 9.0f, 9.0f, 1.0f);
            LinkTravRoute r(c.linkFlags);
            LinkTravGraph g(c.linkFlags);
            ch->ai.path = {};
            ch->ai.route = nullptr;
            if (route)
                r.Walk(ch);
            else
                g.Walk(ch);
            g_linkTravHandled.clear();
            const int32_t got = route ? LinkTrav_OnLinkReachedRoute(&ch->ai, ch, 1)
                                      : LinkTrav_OnLinkReachedGraph(&ch->ai, ch, 1);
            EXPECT_EQ(got, route ? c.route : c.graph) << c.what << " route " << route;
            std::string handled;
            for (const std::string& s : g_linkTravHandled)
                handled += s;
            EXPECT_EQ(handled, c.handled) << c.what << " route " << route;
            // The word "held" in a case's name is what turns on these checks, so renaming a case
            // can silently drop them.
            if (std::string(c.what).find("held") != std::string::npos) {
                EXPECT_EQ(ch->ai.steerTarget.x, ch->pos.x) << c.what;
                EXPECT_NE(ch->aiOrder & kLinkTravBusy, 0) << c.what;
            }
            // The graph g dies at the end of this pass, and the character must not keep its route.
            ch->ai.route = nullptr;
        }
    }
}

TEST_F(LinkTravTest, CurrentFlagsForbidTheOtherSidesLinks) {
    Configure(2, 1);
    GameObject* ch = Ch();
    const struct {
        // In variant 2 a goodie has ability bit 0x1000 and a baddie 0x2000. A link with the other
        // side's bit gives the block value in place of its flags. Otherwise the link's flags come
        // back unmasked: link 0x1 with ability 0x2000 still gives 0x1, so the caller has to
        // compare it with the abilities.
        uint32_t link, ability, want;
    } cases[] = {
        {0x2001, 0x1001, kLinkTravPermBlock},
        {0x1001, 0x2001, kLinkTravPermBlock},
        {0x1001, 0x1001, 0x1001},
        {0x0001, 0x2000, 0x1},
    };
    for (const auto& c : cases) {
        LinkTravRoute r(c.link);
        r.Walk(ch);
        ch->ai.capabilityFlags = c.ability;
        EXPECT_EQ(LinkTrav_CurrentLinkFlags(ch), c.want) << std::hex << c.link;
    }
}

TEST_F(LinkTravTest, BeginAndEndKeepTheTraversalRecord) {
    Configure(1, 1);
    GameObject* ch = Ch();
    LinkTravRoute r(0x1);
    // Variant 1 has no HatchExit step: such a traversal ends at once.
    LinkTrav_BeginOnRouteNode(ch, &r.nodes[1], nullptr, LinkTravStep.hatchExit);
    EXPECT_FALSE(LinkTrav_Active(ch));
    // Ending a traversal sets the step timer to 1.0, and here that happens inside the begin call.
    EXPECT_EQ(ch->linkStepTimer, 1.0f);
    LinkTrav_BeginOnRouteNode(ch, &r.nodes[1], &r.nodes[0], LinkTravStep.bigJumpLand);
    EXPECT_EQ(ch->ai.linkActive, &r.nodes[1]);
    // BigJumpLand has id 2 in variant 1.
    EXPECT_EQ(ch->linkStep, 2);
    EXPECT_EQ(ch->linkSecond, &r.nodes[0]);
    EXPECT_EQ(ch->linkStepTimer, 0.0f);
    // The step hook lowers the timer every frame, ended or not.
    LinkTrav_End(ch);
    LinkTrav_StepRoute(nullptr, &ch->ai, ch);
    // The end set the timer to 1.0 and one step took off the frame time of 0.1.
    EXPECT_FLOAT_EQ(ch->linkStepTimer, 0.9f);
    const QoVec aux = {1.0f, 2.0f, 3.0f}, t = {4.0f, 5.0f, 6.0f};
    LinkTrav_Begin(ch, &t, &aux, 0);
    EXPECT_TRUE(LinkTrav_Active(ch));
    EXPECT_EQ(ch->linkAux.y, 2.0f);
    // When the second target is a point, the point is copied to linkAux and linkSecond holds the
    // marker value 1 in place of a node. It is not an address and must not be dereferenced.
    EXPECT_EQ(ch->linkSecond, reinterpret_cast<void*>(uintptr_t(1)));
    LinkTrav_End(ch);
    EXPECT_EQ(ch->ai.linkTarget.x, 0.0f);
    EXPECT_EQ(ch->linkSecond, nullptr);
}

// ---------------------------------------------------------------------------
// Warps

int32_t LinkTravUnseen(const QoVec*, float) { return 1; }
// The cull hook answers whether a point is out of view, so 0 means that it can be seen.
int32_t LinkTravSeen(const QoVec*, float) { return 0; }

TEST_F(LinkTravTest, WarpsOnlyWhenNobodyCanSee) {
    const struct {
        const char* what;
        uint8_t onScreen;
        // Being off screen for 0.5 s is enough while drop-back-in time is left; without it, 1.0 s
        // is still enough.
        float offScreen, dropBackIn;
        bool culled, superCarry;
        uint32_t charFlags;
        bool warps;
    } cases[] = {
        {"out of view a while", 0, 1.0f, 1.0f, true, false, 0, true},
        {"seen now", 1, 0.5f, 1.0f, true, false, 0, false},
        {"just left the view", 0, 0.5f, 1.0f, true, false, 0, true},
        {"no drop-back-in time", 0, 0.5f, 0.0f, true, false, 0, false},
        {"out 1 s, drop-back-in 0", 0, 1.0f, 0.0f, true, false, 0, true},
        {"the point is seen", 0, 2.0f, 1.0f, false, false, 0, false},
        {"super carry", 0, 2.0f, 1.0f, true, true, 0, false},
        {"flag 0x400", 0, 2.0f, 1.0f, true, false, 0x400, false},
    };
    Configure(2, 0);
    for (const auto& c : cases) {
        // Rebuilding the character puts it back at x 50 and clears the extra flag, which would
        // otherwise stay set through the |= below.
        GameObject* ch = Make(0);
        ch->onScreen = c.onScreen;
        ch->offScreenTime = c.offScreen;
        CharCounters_DropBackInTimer = c.dropBackIn;
        GameCam_CullHook = c.culled ? LinkTravUnseen : LinkTravSeen;
        ch->ctx.contextId = c.superCarry ? CharContextId_SuperCarry : -1;
        ch->charFlags |= c.charFlags;
        // A step and a velocity other than zero, so that the checks after a warp show both were
        // reset.
        ch->linkStep = 3;
        ch->vel = {1.0f, 1.0f, 1.0f};
        const QoVec p = {7.0f, 0.0f, 7.0f};
        EXPECT_EQ(LinkTrav_WarpIfUnseen(ch, &p, nullptr), c.warps) << c.what;
        EXPECT_EQ(ch->pos.x == 7.0f, c.warps) << c.what;
        if (c.warps) {
            EXPECT_EQ(ch->linkStep, 0) << c.what;
            EXPECT_EQ(ch->vel.x, 0.0f) << c.what;
            EXPECT_EQ(ch->linkWarpPoint.z, 7.0f) << c.what;
        }
    }
}

TEST_F(LinkTravTest, TheTightropeStepNeverWarps) {
    Configure(3, 0);
    GameCam_CullHook = LinkTravUnseen;
    GameObject* ch = Ch();
    ch->offScreenTime = 5.0f;
    LinkTravGraph g(0x40000);
    g.Walk(ch);
    const QoVec t = {4.0f, 1.0f, 0.0f};
    // BigJumpLand is the control: with the same unseen character and the same target it does warp
    // to x 4, so the tightrope step's refusal is due to the step itself.
    for (int32_t step : {int32_t(LinkTravStep.tightropeJump), int32_t(LinkTravStep.bigJumpLand)}) {
        ch->pos = {50.0f, 0.0f, 50.0f};
        ch->ai.linkActive = nullptr;
        LinkTrav_Begin(ch, &t, nullptr, step);
        LinkTrav_StepGraph(nullptr, &ch->ai, ch);
        EXPECT_EQ(ch->pos.x == 4.0f, step != LinkTravStep.tightropeJump) << step;
    }
}

// ---------------------------------------------------------------------------
// Handlers

TEST_F(LinkTravTest, JumpReachable) {
    // The call passes a rise of 0.9 and a flat reach of 1.0. Within the reach the target has to
    // lie below the rise; beyond it, the limit falls with the square of the extra distance. For
    // (2, -0.5) that is 0.9 - 1.0 = -0.1, and -0.5 is lower, so the jump is reachable.
    const struct {
        QoVec to;
        bool want;
    } cases[] = {
        {{0.5f, 0.5f, 0.0f}, true},   // within the flat reach, under the rise
        {{0.5f, 1.0f, 0.0f}, false},  // too high
        {{2.0f, -0.5f, 0.0f}, true},  // beyond the reach but well below
        {{2.0f, 0.0f, 0.0f}, false},  // a = 0.9: 0 < 0.9 - 1.0^2 fails
        {{1.5f, 0.0f, 0.0f}, true},   // 0 < 0.9 - 0.25
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkTrav_JumpReachable({0, 0, 0}, c.to, 0.9f, 1.0f), c.want) << c.to.x << c.to.y;
}

// A jump whose landing another character on the same route link stands on
// waits at phase 1; with the landing free it begins the jump.
TEST_F(LinkTravTest, RouteJumpWaitsForAnOccupiedLanding) {
    Configure(2, 1);
    WorldInfo world{};
    AISys sys{};
    world.aiSys = &sys;
    // WorldInfo_Current is pointed at a local, and TearDown does not restore it, so the test has
    // to do so before it returns.
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    LinkTravRoute r(0x1);
    GameObject* ch = Ch();
    GameObject* other = &chars[1];
    for (bool occupied : {true, false}) {
        ch->pos = {0.5f, 0.0f, 0.0f};
        ch->ai.capabilityFlags = 0x20000003;
        r.Walk(ch);
        // Phase 5 is where the jump is made. An occupied landing sends the character back to phase
        // 1, and a free one lets the handler begin the traversal.
        ch->ai.linkPhase = 5;
        ch->ai.linkActive = nullptr;
        pads[0] = {};
        // Node B is at (4, 0, 0) with radius 0.5, so 0.1 to the side is still on the landing. The
        // other character walks the link in both cases; just its position differs.
        other->pos = occupied ? QoVec{4.0f, 0.0f, 0.1f} : QoVec{40.0f, 0.0f, 0.0f};
        r.Walk(other);
        EXPECT_EQ(LinkTrav_OnJumpLinkRoute(&ch->ai, ch, 1), 1);
        EXPECT_EQ(ch->ai.linkPhase, occupied ? 1 : 5) << occupied;
        EXPECT_EQ(LinkTrav_Active(ch), !occupied) << occupied;
        EXPECT_EQ((pads[0].pressed & kPadInputJump) != 0, !occupied) << occupied;
    }
    WorldInfo_Current = saved;
}

// A route jump onto a node that rides an object waits until the node is in
// reach and starts to move away, then jumps.
TEST_F(LinkTravTest, RouteJumpOntoAMovingNodeWaitsForIt) {
    Configure(2, 1);
    WorldInfo world{};
    AISys sys{};
    world.aiSys = &sys;
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    LinkTravRoute r(0x1);
    r.nodes[1].flags = kAIPathNodeMoved;
    GameObject* ch = Ch();
    ch->ai.capabilityFlags = 0x20000003;
    // Node A's radius of 0.5 puts its edge towards B at x 0.5.
    ch->pos = {0.5f, 0.0f, 0.0f};  // at the take-off point
    r.Walk(ch);
    ch->ai.linkPhase = 1;
    // The reach is 0.8 (no double jump usable): B is in reach within 1.3.
    const struct {
        // The reach of 0.8 plus B's radius of 0.5 gives 1.3. B at 3.5 is 3.0 away and out of
        // reach; at 1.5 and 1.4 it is 1.0 and 0.9 away and coming nearer. At 1.7 it is 1.2 away,
        // still in reach but farther than the 0.9 before, and that starts the jump.
        float bx;  // where B is this frame
        uint8_t phase;
    } frames[] = {
        {3.5f, 2},  // at take-off: a moving node
        {3.5f, 3},  // out of reach
        {3.5f, 3},  // still out of reach: its distance remembered
        {1.5f, 3},  // in reach, coming nearer: waits
        {1.4f, 3},  // nearer still: waits
        {1.7f, 4},  // moving away again: jump
    };
    for (const auto& f : frames) {
        // Neither the phase nor the remembered distance is reset between frames, so the rows form
        // one sequence and can't be reordered.
        r.nodes[1].position.x = f.bx;
        LinkTrav_OnJumpLinkRoute(&ch->ai, ch, 1);
        EXPECT_EQ(ch->ai.linkPhase, f.phase) << f.bx;
    }
    WorldInfo_Current = saved;
}

TEST_F(LinkTravTest, LedgeJumpWaitsHalfASecondAfterTheTimerRestarted) {
    Configure(2, 0);
    GameObject* ch = Ch();
    // 0x81 combines variant 2's ledge-move bit 0x80 with the jump bit 0x1.
    LinkTravGraph g(0x81);
    g.Walk(ch);
    ch->ai.capabilityFlags = 0x20000083;
    // The timer goes on counting below zero, so -0.4 means 0.4 s after it ran out, which is still
    // inside the half second of waiting.
    for (float timer : {1.0f, 0.0f, -0.4f}) {
        ch->linkStepTimer = timer;
        ch->aiOrder = 0;
        EXPECT_EQ(LinkTrav_LedgeJumpGraph(&ch->ai, ch, 1), 1) << timer;
        EXPECT_EQ(ch->ai.steerTarget.x, ch->pos.x) << timer;
        EXPECT_FALSE(LinkTrav_Active(ch));
    }
}

TEST_F(LinkTravTest, ClimbUpClimbsInTheLadderStateOnGraphsAndTheClimbStateOnRoutes) {
    const struct {
        int32_t route;
        bool ladder;
        // Each path kind accepts one context: the ladder on graphs, the climb on routes. In the
        // other context the step still answers 1 and goes on, but doesn't climb.
        uint8_t climb;
    } cases[] = {{0, true, 1}, {0, false, 0}, {1, false, 1}, {1, true, 0}};
    for (const auto& c : cases) {
        Configure(2, c.route);
        GameObject* ch = Make(0);
        LinkTravGraph g(0x40);
        LinkTravRoute r(0x40);
        // The climb's goal has to be well above the character at height 0, or there would be
        // nothing left to climb. The graph case uses a target at height 5 for the same purpose.
        r.nodes[1].top = 10.0f;
        if (c.route)
            r.Walk(ch);
        else
            g.Walk(ch);
        ch->ai.climbLink = c.route ? static_cast<void*>(&r.link) : static_cast<void*>(&g.link);
        ch->pos = {0.0f, 0.0f, 0.0f};
        const QoVec t = {4.0f, 5.0f, 0.0f};
        ch->ctx.contextId = c.ladder ? CharContextId_Ladder : CharContextId_Climb;
        ch->ropeClimb = 0;
        if (c.route)
            LinkTrav_BeginOnRouteNode(ch, &r.nodes[1], &r.nodes[0], LinkTravStep.climbUp);
        else
            LinkTrav_Begin(ch, &t, nullptr, LinkTravStep.climbUp);
        EXPECT_EQ(c.route ? LinkTrav_StepClimbUpRoute(nullptr, &ch->ai, ch)
                          : LinkTrav_StepClimbUpGraph(nullptr, &ch->ai, ch),
                  1);
        EXPECT_EQ(ch->ropeClimb, c.climb) << c.route << c.ladder;
        ch->ai.route = nullptr;
    }
}

TEST_F(LinkTravTest, BigJumpLandKeepsTheJumpOnTheTarget) {
    Configure(2, 1);
    GameObject* ch = Ch();
    LinkTravRoute r(0x8);
    LinkTrav_BeginOnRouteNode(ch, &r.nodes[1], nullptr, LinkTravStep.bigJumpLand);
    ch->ctx.contextId = CharContextId_BigJump;
    // The node is moved after the traversal began, so a landing point copied at the start would
    // still have z 0. The step has to read the node again to pass 2.0 on to the jump.
    r.nodes[1].position.z = 2.0f;  // the node rides something
    EXPECT_EQ(LinkTrav_StepRoute(nullptr, &ch->ai, ch), 1);
    EXPECT_EQ(ch->ctx.ctxPoints[1].z, 2.0f);
    ch->ctx.contextId = -1;  // landed
    // Leaving the big jump context is what counts as landed: the step answers 0 and ends the
    // traversal.
    EXPECT_EQ(LinkTrav_StepRoute(nullptr, &ch->ai, ch), 0);
    EXPECT_FALSE(LinkTrav_Active(ch));
}

TEST_F(LinkTravTest, HatchExitEndsWithTheMaskBackAndTheTimerSet) {
    Configure(2, 0);
    GameObject* ch = Ch();
    ch->ai.capabilityFlags = 0x20000100;
    const QoVec t = {1.0f, 0.0f, 0.0f};
    LinkTrav_Begin(ch, &t, nullptr, LinkTravStep.hatchExit);
    // While the teleport context lasts, the character is still inside the hatch and the step keeps
    // answering 1.
    ch->ctx.contextId = CharContextId_Teleport;
    EXPECT_EQ(LinkTrav_StepHatchExitGraph(nullptr, &ch->ai, ch), 1);  // still crawling
    EXPECT_TRUE(LinkTrav_Active(ch));
    ch->ctx.contextId = -1;
    EXPECT_EQ(LinkTrav_StepHatchExitGraph(nullptr, &ch->ai, ch), 0);
    EXPECT_FALSE(LinkTrav_Active(ch));
    EXPECT_EQ(ch->ai.capabilityFlags, 0x20000100u);
    // A running timer makes the hatch link handler wait, so a character that has just come out
    // doesn't ask for a hatch again at once.
    EXPECT_EQ(ch->linkStepTimer, 1.0f);
}

// The ability masks of the variants' rules (characters without a model: no
// animation-given bits).
TEST_F(LinkTravTest, AbilityMasksFollowTheVariantsRule) {
    const struct {
        const char* what;
        int32_t variant;
        uint32_t modeFlags, kind, abilities, flagWord2;
        // For variant 2, 0x8 is big jump and 0x1000 or 0x2000 the side, which a neutral character
        // lacks. Kind bit 21 takes big jump away: 0x20001008 becomes 0x20001000. Variant 3 has
        // other bits: its baddie with a grapple has 0x100 where the goodie has 0x80, and 0x8 is
        // the grapple.
        uint32_t want;
    } cases[] = {
        {"goodie", 2, 0, 0, 0, 0, 0x20001008},
        {"baddie", 2, kModeFlagBaddie, 0, 0, 0, 0x20002008},
        {"neutral", 2, kModeFlagNeutral, 0, 0, 0, 0x20000008},
        {"cannot big jump", 2, 0, 1u << 21, 0, 0, 0x20001000},
        {"high jump", 2, 0, 0, 1u << 22, 0, 0x2000100C},
        {"grapple and whip", 2, 0, 0, 0, (1u << 7) | (1u << 9), 0x20001038},
        {"variant 1 goodie", 1, 0, 0, 0, 0, 0x20000204},
        {"variant 1 baddie, no big jump", 1, kModeFlagBaddie, 1u << 21, 0, 0, 0x20000400},
        {"variant 1 door opener", 1, 0, 1u << 10, 0, 0, 0x20000304},
        {"variant 3 combat roll, vehicle", 3, 0, 1u << 13, 1u << 30, 0, 0x220110C2},
        {"variant 3 goodie", 3, 0, 0, 0, 0, 0x220010C0},
        {"variant 3 baddie with grapple", 3, kModeFlagBaddie, 0, 0, 1u << 7, 0x22001148},
        {"no variant", 6, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // There is no Configure call, so the mask has to follow from GameVariant and the
        // character's type, without the LinkFlag variables being filled.
        GameVariant = c.variant;
        CharTypeInfo type{};
        CharTypeData data{};
        type.gameData = &data;
        type.kindFlags = c.kind;
        data.abilities = c.abilities;
        data.flagWords[1] = c.flagWord2;
        GameObject* ch = Make(0);
        ch->type = &type;
        ch->modeFlags = c.modeFlags;
        LinkTrav_SetAbilityMask(ch);
        EXPECT_EQ(ch->ai.capabilityFlags, c.want) << c.what;
        // type and data are locals of this pass, so the character must not keep pointing at them.
        ch->type = nullptr;
    }
}

// A grapple another character hangs on is never started: the character
// holds and looks at the one using it; free, it is started from the
// take-off point.
TEST_F(LinkTravTest, AGrappleInUseIsNeverStarted) {
    Configure(2, 1);
    LinkTravRoute r(0x10);
    GizmoGrapple grapple;
    // The entry ties the link to its grapple object; the handler reaches the object through
    // ch->linkEntry.
    AIPathCnxHelperEntry entry = {&r.link, &grapple, nullptr, 255, 1, 0, 0.0f};
    GameObject* ch = Ch();
    GameObject* user = &chars[1];
    for (bool used : {true, false}) {
        ch->pos = {0.5f, 0.0f, 0.0f};  // at the take-off point
        ch->ai.capabilityFlags = 0x20000010;
        ch->ai.linkActive = nullptr;
        ch->ai.faceTarget = nullptr;
        ch->aiActionKind = 0;
        r.Walk(ch);
        ch->linkEntry = &entry;
        user->ctx.contextId = used ? CharContextId_Grapple : -1;
        // ctxObject names the grapple in both cases, so the context alone decides whether the
        // grapple counts as in use.
        user->ctx.ctxObject = &grapple;
        EXPECT_EQ(LinkTrav_OnGrappleLinkRoute(&ch->ai, ch, 1), 1);
        EXPECT_EQ(ch->ai.faceTarget, used ? user : nullptr) << used;
        EXPECT_EQ(LinkTrav_Active(ch), !used) << used;
        // Action kind 1 asks for the grapple; the hatch test below expects 3 for a hatch.
        EXPECT_EQ(ch->aiActionKind, used ? 0 : 1) << used;
        if (used)
            EXPECT_EQ(ch->ai.steerTarget.x, ch->pos.x);
        else
            EXPECT_EQ(ch->linkStep, LinkTravStep.grappleApproach);
    }
    user->ctx.contextId = -1;
}

// The hatch link waits for the step timer, then asks for the hatch with the
// action button held.
TEST_F(LinkTravTest, TheHatchLinkWaitsForTheTimerThenAsksForTheHatch) {
    Configure(2, 1);
    LinkTravRoute r(0x100);
    GameObject* ch = Ch();
    r.Walk(ch);
    ch->ai.capabilityFlags = 0x20000100;
    for (float timer : {0.5f, 0.0f}) {
        ch->linkStepTimer = timer;
        ch->aiActionKind = 0;
        pads[0] = {};
        EXPECT_EQ(LinkTrav_OnHatchLinkRoute(&ch->ai, ch, 1), 1);
        // At 0.5 the timer is still running, so no action is asked for and the button stays up; at
        // 0 both are set in the same call.
        EXPECT_EQ(ch->aiActionKind, timer > 0.0f ? 0 : 3) << timer;
        EXPECT_EQ((pads[0].held & kPadInputAction) != 0, !(timer > 0.0f)) << timer;
    }
    // A node with a hatch link is never warped to.
    WorldInfo world{};
    AISys sys{};
    world.aiSys = &sys;
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    GameCam_CullHook = LinkTravUnseen;
    // Unseen for 5 s, the character meets the other conditions for a warp, so the hatch link is
    // the one thing that can prevent it.
    ch->offScreenTime = 5.0f;
    AIPathConnection* links[1] = {&r.link};
    for (bool hatch : {true, false}) {
        // The flag 0x1 is the control: the same node with a plain jump link is warped to.
        r.link.kindB = hatch ? 0x100 : 0x1;
        r.nodes[1].connections = links;
        r.nodes[1].connectionCount = 1;
        ch->pos = {50.0f, 0.0f, 50.0f};
        EXPECT_EQ(LinkTrav_WarpToRouteNodeIfUnseen(ch, &r.nodes[1], nullptr), !hatch) << hatch;
    }
    WorldInfo_Current = saved;
}

// The debug view draws a line and an arrow head for every flagged link, a
// second head for double jumps, two strokes more for grapples and hatches.
TEST_F(LinkTravTest, LinksAreDrawnByTheirFlags) {
    Configure(2, 0);
    // Static, because the lambda has to convert to a plain function pointer and so can't capture a
    // local.
    static int32_t lines;
    LinkTrav_DrawLine = [](const QoVec*, const QoVec*, uint32_t) { ++lines; };
    const QoVec a = {0, 0, 0}, b = {2, 0, 0};
    const struct {
        uint32_t flags;
        // A flagged link costs 3 lines: the shaft and two strokes for the arrow head. Double jump
        // adds 2, and a grapple or hatch adds 2. For 0x112 that is 3 + 2 + 2 = 7, as the grapple
        // and the hatch share one extra pair. A link without flags draws nothing.
        int32_t lines;
    } cases[] = {{0, 0}, {0x1, 3}, {0x2, 5}, {0x10, 5}, {0x100, 5}, {0x112, 7}};
    for (const auto& c : cases) {
        lines = 0;
        LinkTrav_DrawLink(&a, 1.0f, &b, c.flags, 0xFFFFFFFFu);
        EXPECT_EQ(lines, c.lines) << c.flags;
    }
}

// The route Approach step ends once the character stands on the node it
// headed for; a node riding an object that can block it counts only while
// the character stands on an object.
TEST_F(LinkTravTest, RouteApproachEndsAtItsNode) {
    const struct {
        const char* what;
        bool atNode, riding, onPlatform;
        int32_t want;
    } cases[] = {
        {"on its way", false, false, false, 1},
        {"at the node", true, false, false, 0},
        {"at a riding node, off any object", true, true, false, 1},
        {"at a riding node, on an object", true, true, true, 0},
    };
    Configure(2, 1);
    for (const auto& c : cases) {
        LinkTravRoute r(0x1);
        r.nodes[1].flags = c.riding ? kAIPathNodeMoved : 0;
        // Riding takes both settings: the node is marked as moved and has an obstacle, the object
        // that can block it.
        r.nodes[1].obstacle = c.riding ? 1 : 0;
        GameObject* ch = Make(0);
        r.Walk(ch);
        ch->pos = {4.0f, 0.0f, 0.0f};
        ch->onPlatform = c.onPlatform ? 1 : 0;
        // Arrival is judged by the path's current node, not by distance: the character stands at
        // B's position in every case, and "on its way" still answers 1 because its node is 0.
        ch->ai.path.node = c.atNode ? 1 : 0;
        LinkTrav_BeginOnRouteNode(ch, &r.nodes[1], nullptr, LinkTravStep.approach);
        EXPECT_EQ(LinkTrav_StepApproachRoute(nullptr, &ch->ai, ch), c.want) << c.what;
        EXPECT_EQ(LinkTrav_Active(ch), c.want == 1) << c.what;
    }
}

// The library asks its link-reached hook at every steering step; on graph
// paths the game answers only at a link: open floor is left to the library
// (no hold, no warp however unseen the character is).
TEST_F(LinkTravTest, TheGraphHookLeavesOpenFloorToTheLibrary) {
    GameVariant = 2;
    // Called directly and not through Configure, so the real library receives the hooks and
    // AIHost_TakeOverMovement is the one it would call.
    AILinks_Configure(0);
    ASSERT_NE(AIHost_TakeOverMovement, nullptr);
    GameCam_CullHook = LinkTravUnseen;
    for (bool atLink : {false, true}) {
        GameObject* ch = Make(0);
        ch->offScreenTime = 5.0f;
        ch->ai.moveFlags |= kAIMoveTakeOver;
        // No ability bit matches the link's 0x4, so at the link the character has to be held.
        ch->ai.capabilityFlags = 0x20000000;
        LinkTravGraph g(0x4);
        // A plain edge in place of the link makes the route's current item open floor.
        ConvexEdge floor(nullptr);
        if (!atLink)
            g.blob.item = &floor;
        g.Walk(ch);
        ch->ai.steerTarget.Set(9.0f, 9.0f, 9.0f, 1.0f);
        // The answer is false both times, so the steer target has to tell the cases apart: the
        // character's own position at the link, the untouched 9.0 on open floor.
        EXPECT_FALSE(AIHost_TakeOverMovement(&ch->ai, ch, ch));
        EXPECT_EQ(ch->ai.steerTarget.x, atLink ? ch->pos.x : 9.0f) << atLink;
        EXPECT_EQ(ch->pos.x, 50.0f) << atLink;
        ch->ai.route = nullptr;
    }
}

}  // namespace
