/*
 * Decides what an AI character does when its route reaches a link between two areas, and drives it
 * across step by step. AILinks_Configure picks the flag, handler and step tables for GameVariant
 * and installs the library's hooks. The reached hooks mask the link's flags with the character's
 * abilities and pass it to the first matching handler; where none takes it, a warp to the far end
 * may be tried. A crossing opens with LinkTrav_Begin or LinkTrav_BeginOnRouteNode, which store
 * step, target and timer in the character; the step hooks then run the stored step until
 * LinkTrav_End clears it. Graph links and route connections have separate entry points but share
 * these fields.
 */
#include "game/interactions/LinkTrav.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AIGameTables.h"
#include "game/ai/AIScriptSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharTick.h"
#include "game/characters/GameObjects.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/climbing/Ledges.h"
#include "game/interactions/LinkTravKit.h"
#include "game/interactions/PathCnxHelpers.h"
#include "game/interactions/PlaceCounterSeams.h"

#include <cmath>
#include <cstdio>

// Each member holds the bit its flag has in the running variant, or 0 when that variant has no
// such flag. A test against 0 must come out false, so code can name a flag without asking which
// variant runs.
LinkTravFlags LinkFlag = {};
// Indices into the variant's step table; -1 marks a step the variant lacks. LinkTrav_Begin treats
// a negative step as a request to end the crossing.
LinkTravStepIds LinkTravStep = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
LinkTravConfig LinkTrav_Config = {};
void (*LinkTrav_DrawLine)(const QoVec* a, const QoVec* b, uint32_t colour) = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Flag tables

LinkTravFlags& F = LinkFlag;

// Rows of display name, short name, link bit, the LinkFlag member that receives the bit, and a
// value passed on to the library. Bits belong to one variant only: Climb is 0x40 here, 0x8 in
// kLinkTravFlags1 and 0x100000 in kLinkTravFlags3. LinkTrav_AbilityMask and the handler tables
// repeat them as literals, so a bit changed here must change there too.
const LinkTravFlagRow kLinkTravFlags2[] = {
    {"Jump", "Jump", 0x1, &F.jump, 0},
    {"Double Jump", "DoubleJump", 0x2, &F.doubleJump, 0},
    {"High Jump", "HighJump", 0x4, &F.highJump, 0},
    {"Big Jump", "BigJump", 0x8, &F.bigJump, 0},
    {"Grapple", "Grapple", 0x10, &F.grapple, 0},
    {"Whip Swing", "WhipSwing", 0x20, &F.whipSwing, 0},
    {"Climb", "Climb", 0x40, &F.climb, 0},
    {"Ledge Move", "LedgeMove", 0x80, &F.ledgeMove, 0},
    {"Use Hatch", "UseHatch", 0x100, &F.useHatch, 0},
    {"NoDestinationCheck", "NoDestCheck", 0x200, &F.noDestCheck, 0},
    {"Jump Now", "JumpNow", 0x400, &F.jumpNow, 0},
    {"Dont Jump Now", "DontJumpNow", 0x800, &F.dontJumpNow, 0},
    {"For Goodies", "ForGoodies", 0x1000, &F.forGoodies, 0},
    {"For Baddies", "ForBaddies", 0x2000, &F.forBaddies, 0},
};

const LinkTravFlagRow kLinkTravFlags1[] = {
    {"Jump", "Jump", 0x1, &F.jump, 0},
    {"Double Jump", "DoubleJump", 0x2, &F.doubleJump, 0},
    {"Big Jump", "BigJump", 0x4, &F.bigJump, 0},
    {"Climb", "Climb", 0x8, &F.climb, 0},
    {"LedgeMove", "LedgeMove", 0x80, &F.ledgeMove, 0},
    {"NoDestinationCheck", "NoDestCheck", 0x10, &F.noDestCheck, 0},
    {"Jump Now", "JumpNow", 0x20, &F.jumpNow, 0},
    {"Dont Jump Now", "DontJumpNow", 0x40, &F.dontJumpNow, 0},
    {"Door", "Door", 0x100, &F.door, 0},
    {"For Goodies", "ForGoodies", 0x200, &F.forGoodies, 0},
    {"For Baddies", "ForBaddies", 0x400, &F.forBaddies, 0},
};

// Some rows share a member with a differently named flag of the other variants: the combat roll
// fills doubleJump and the super jump fills highJump. Rows with a null member are still registered
// with the library, but the code can only test them by literal bit.
const LinkTravFlagRow kLinkTravFlags3[] = {
    {"Link Jump", "Jump", 0x1, &F.jump, 0},
    {"Link Combat Roll", "CombatRoll", 0x2, &F.doubleJump, 0},
    {"Link Super Jump", "SuperJump", 0x20, &F.highJump, 0},
    {"Link Glide", "Glide", 0x4, &F.glide, 0},
    {"Link Grapple", "Grapple", 0x8, &F.grapple, 0},
    {"Link Use Hatch", "UseHatch", 0x10, &F.useHatch, 0},
    {"Link HoverTube", "HoverTube", 0x40, &F.hoverTube, 0},
    {"Link BigJump", "BigJump", 0x1000, &F.bigJump, 0},
    {"NoDestinationCheck", "NoDestCheck", 0x200, &F.noDestCheck, 0},
    {"JumpNow", "JumpNow", 0x400, &F.jumpNow, 0},
    {"DontJumpNow", "DontJumpNow", 0x800, &F.dontJumpNow, 0},
    {"For Goodies", "ForGoodies", 0x80, &F.forGoodies, 0},
    {"For Baddies", "ForBaddies", 0x100, &F.forBaddies, 0},
    {"Requires Permission", "ReqPermission", 0x2000, &F.reqPermission, 0},
    {"Link Blockage", "Blockage", 0x4000, &F.blockage, 1},
    {"TakeOver Jump Link", "TakeOver", 0x8000, &F.takeOver, 0},
    {"Vehicle Only", "Vehicle", 0x10000, nullptr, 0},
    {"Party Only", "Party", 0x20000, nullptr, 0},
    {"Tightrope (Pelwin)", "TightropePelwin", 0x40000, nullptr, 1},
    {"Tightrope (Krolin)", "TightropeKrolin", 0x80000, nullptr, 1},
    {"Link with Climb", "Climb", 0x100000, &F.climb, 0},
    {"Link with Magnet", "MagnetClimb", 0x200000, &F.magnetClimb, 0},
    {"WallShuffle", "WallShuffle", 0x400000, &F.wallShuffle, 1},
    {"HazardProtection", "HazardProtection", 0x800000, nullptr, 0},
    {"LedgeMove", "LedgeMove", 0x1000000, &F.ledgeMove, 0},
    {"DontToggle", "DontToggle", 0x2000000, &F.dontToggle, 0},
};

// ---------------------------------------------------------------------------
// Step and handler tables

#define LINK_TRAV_STEPS(form)                                                                     \
    const LinkTravStepFn kLinkTravSteps1##form[kLinkTravSteps] = {LinkTrav_StepApproach##form,    \
                                                                  LinkTrav_StepJumpPress##form,   \
                                                                  LinkTrav_StepBigJumpLand##form, \
                                                                  LinkTrav_StepClimbUp##form,     \
                                                                  LinkTrav_StepClimbDown##form,   \
                                                                  LinkTrav_StepLedgeCatch##form,  \
                                                                  nullptr,                        \
                                                                  nullptr,                        \
                                                                  nullptr,                        \
                                                                  nullptr,                        \
                                                                  nullptr};                       \
    const LinkTravStepFn kLinkTravSteps2##form[kLinkTravSteps] = {                                \
        LinkTrav_StepApproach##form,        LinkTrav_StepJumpPress##form,                         \
        LinkTrav_StepHatchExit##form,       LinkTrav_StepBigJumpLand##form,                       \
        LinkTrav_StepClimbUp##form,         LinkTrav_StepClimbDown##form,                         \
        LinkTrav_StepGrappleApproach##form, LinkTrav_StepGrappleSwing##form,                      \
        LinkTrav_StepGrappleRelease##form,  LinkTrav_StepEmpty,                                   \
        LinkTrav_StepLedgeCatch##form};                                                           \
    const LinkTravStepFn kLinkTravSteps3##form[kLinkTravSteps] = {                                \
        LinkTrav_StepApproach##form,                                                              \
        LinkTrav_StepJumpPress##form,                                                             \
        LinkTrav_StepHatchExit##form,                                                             \
        LinkTrav_StepBigJumpLand##form,                                                           \
        LinkTrav_StepTightropeJump##form,                                                         \
        LinkTrav_StepClimbUp##form,                                                               \
        LinkTrav_StepClimbDown##form,                                                             \
        LinkTrav_StepEmpty,                                                                       \
        LinkTrav_StepGrappleSwingV3##form,                                                        \
        LinkTrav_StepLedgeCatch##form,                                                            \
        nullptr};                                                                                 \
    const LinkTravHandlerRow kLinkTravHandlers1##form[] = {                                       \
        {0x80, LinkTrav_OnLedgeMoveLink##form},      {0x3, LinkTrav_OnJumpLink##form},            \
        {0x20000000, LinkTrav_OnObstacleLink##form}, {0x4, LinkTrav_OnBigJumpLink##form},         \
        {0x8, LinkTrav_OnClimbLink##form},           {0, nullptr}};                               \
    const LinkTravHandlerRow kLinkTravHandlers2##form[] = {                                       \
        {0x80, LinkTrav_OnLedgeMoveLink##form},                                                   \
        {0x7, LinkTrav_OnJumpLink##form},                                                         \
        {0x10, LinkTrav_OnGrappleLink##form},                                                     \
        {0x20, LinkTrav_OnGrappleLink##form},                                                     \
        {0x20000000, LinkTrav_OnObstacleLink##form},                                              \
        {0x100, LinkTrav_OnHatchLink##form},                                                      \
        {0x8, LinkTrav_OnBigJumpLink##form},                                                      \
        {0x40, LinkTrav_OnClimbLink##form},                                                       \
        {0, nullptr}};                                                                            \
    const LinkTravHandlerRow kLinkTravHandlers3##form[] = {                                       \
        {0x1000000, LinkTrav_OnLedgeMoveLink##form}, {0x4, LinkTrav_OnJumpLink##form},            \
        {0x23, LinkTrav_OnJumpLink##form},           {0x8, LinkTrav_OnGrappleLinkV3##form},       \
        {0x20000000, LinkTrav_OnObstacleLink##form}, {0x10, LinkTrav_OnHatchLink##form},          \
        {0x40, LinkTrav_OnHoverTubeLink##form},      {0x1000, LinkTrav_OnBigJumpLink##form},      \
        {0x8000, LinkTrav_OnTakeOverLink##form},     {0xC0000, LinkTrav_OnTightropeLink##form},   \
        {0x300000, LinkTrav_OnClimbLink##form},      {0, nullptr}};
// Makes the step and handler tables of all three variants, once with the Graph functions and once
// with the Route ones. A step's position must equal the id LinkTravSetSteps gives it. Handler rows
// are tried from the top and the first mask that shares a bit with the usable flags wins, so their
// order is the priority: in variant 1 usable flags 0x88 go to the ledge handler, not the climb
// one. A zero mask ends the list.
LINK_TRAV_STEPS(Graph)
LINK_TRAV_STEPS(Route)
#undef LINK_TRAV_STEPS

const LinkTravHandler kLinkTravPreChecks2[] = {LinkTrav_GrapplePreCheck, nullptr};

// ---------------------------------------------------------------------------
// The real library

void LinkTravRealRegister(const char* displayName, const char* shortName, uint32_t bit,
                          int32_t value);
void LinkTravRealSetReached(bool (*hook)(AICreature*, GameObject*, void*)) {
    AIHost_SetTakeOverMovement(hook);
}
void LinkTravRealSetStep(bool (*hook)(AISys*, AICreature*, GameObject*)) {
    AIHost_SetTakeOverDispatch(hook);
}
void LinkTravRealSetGraphSetup(void (*hook)(AISys*)) { AIGame_LevelStartRouteHook = hook; }

// The library draws an edge of a registered kind: its segment, its width
// and its flags.
void LinkTravDrawEdge(ConvexEdge* edge) {
    if (!edge)
        return;
    const QoVec a = {edge->minPoint.x, edge->minPoint.y, edge->minPoint.z};
    const QoVec b = {edge->maxPoint.x, edge->maxPoint.y, edge->maxPoint.z};
    // Nothing appears for an edge without flags or while no line function is set, as
    // LinkTrav_DrawLink returns at once then.
    LinkTrav_DrawLink(&a, 0.5f, &b, edge->flags, 0xFFFFFFFFu);
}

void LinkTravRealRegister(const char* displayName, const char* shortName, uint32_t bit,
                          int32_t value) {
    AILinkKind_Register(displayName, shortName, bit, LinkTravDrawEdge, value);
}

constexpr LinkTravLibrary kLinkTravRealLibrary = {
    AILinkKind_Clear,         AIRoute_RegisterLinkFlags, LinkTravRealRegister,
    LinkTravRealSetReached,   LinkTravRealSetStep,       AIHost_SetMayTakeOver,
    LinkTravRealSetGraphSetup};

// ---------------------------------------------------------------------------
// Hook adapters: the library's hook types

bool LinkTravAtLink(GameObject* ch) {
    AIRoute* route = ch->ai.route;
    return route && route->current && AIBlob_IsLink(AIBlob_Edge(route->current->item));
}

// The library asks at every steering step: the game answers only for a
// creature whose route has reached a link (or that is crossing one).
bool LinkTravReachedGraphHook(AICreature* creature, GameObject* character, void* argument) {
    // A crossing in progress passes even when the route's current item is no longer a link, so the
    // game keeps control until the crossing ends.
    GameObject* ch = linktrav::Owner(creature, character);
    if (!ch || (!ch->ai.linkActive && !LinkTravAtLink(ch)))
        return false;
    return LinkTrav_OnLinkReachedGraph(creature, character, argument ? 1 : 0) != 0;
}
bool LinkTravReachedRouteHook(AICreature* creature, GameObject* character, void*) {
    return LinkTrav_OnLinkReachedRoute(creature, character, linktrav::kRouteFlag) != 0;
}
bool LinkTravStepGraphHook(AISys* sys, AICreature* creature, GameObject* character) {
    return LinkTrav_StepGraph(sys, creature, character) != 0;
}
bool LinkTravStepRouteHook(AISys* sys, AICreature* creature, GameObject* character) {
    return LinkTrav_StepRoute(sys, creature, character) != 0;
}
bool LinkTravCanTraverseHook(GameObject* character) { return LinkTrav_CanTraverse(character) != 0; }

// The bits are variant 3's combat roll (0x2) and super jump (0x20). Usable flags 0x21 give 1.2, a
// plain jump 0x1 gives 0.8.
float LinkTravJumpHeight3(GameObject*, uint32_t usable) {
    return usable & (0x2u | 0x20u) ? 1.2f : 0.8f;
}

void LinkTravSetSteps(int32_t variant) {
    LinkTravStepIds& s = LinkTravStep;
    // Cleared first, so an unknown variant, or 0, leaves every step at -1. The numbers below are
    // positions in the kLinkTravSteps tables and must move with them; variant 2 has no id for
    // position 9 and variant 3 none for 7, where the tables hold the empty step.
    s = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    if (variant == 1)
        s.approach = 0, s.jumpPress = 1, s.bigJumpLand = 2, s.climbUp = 3, s.climbDown = 4,
        s.ledgeCatch = 5;
    else if (variant == 2)
        s.approach = 0, s.jumpPress = 1, s.hatchExit = 2, s.bigJumpLand = 3, s.climbUp = 4,
        s.climbDown = 5, s.grappleApproach = 6, s.grappleSwing = 7, s.grappleRelease = 8,
        s.ledgeCatch = 10;
    else if (variant == 3)
        s.approach = 0, s.jumpPress = 1, s.hatchExit = 2, s.bigJumpLand = 3, s.tightropeJump = 4,
        s.climbUp = 5, s.climbDown = 6, s.grappleSwing = 8, s.ledgeCatch = 9;
}

}  // namespace

// AILinks_Configure reaches the library only through this copy, so replacing it redirects the
// registrations and hooks.
LinkTravLibrary LinkTrav_Library = kLinkTravRealLibrary;
void LinkTrav_UseRealLibrary() { LinkTrav_Library = kLinkTravRealLibrary; }

const LinkTravFlagRow* LinkTrav_FlagTable(int32_t variant, int32_t* count) {
    const LinkTravFlagRow* rows = nullptr;
    int32_t n = 0;
    if (variant == 1)
        rows = kLinkTravFlags1, n = int32_t(std::size(kLinkTravFlags1));
    else if (variant == 2)
        rows = kLinkTravFlags2, n = int32_t(std::size(kLinkTravFlags2));
    else if (variant == 3)
        rows = kLinkTravFlags3, n = int32_t(std::size(kLinkTravFlags3));
    if (count)
        *count = n;
    return rows;
}

// Can be called again after GameVariant or the route kind changes: it clears the library's link
// flags, sets the hooks, then rebuilds LinkFlag, LinkTravStep and LinkTrav_Config from nothing.
// Any routeKind other than 0 selects the route functions.
void AILinks_Configure(int32_t routeKind) {
    const LinkTravLibrary& lib = LinkTrav_Library;
    const bool route = routeKind != 0;
    lib.setGraphSetup(nullptr);
    lib.clearFlags();
    lib.registerOwnFlags();
    lib.setReached(route ? LinkTravReachedRouteHook : LinkTravReachedGraphHook);
    lib.setStep(route ? LinkTravStepRouteHook : LinkTravStepGraphHook);
    lib.setCanTraverse(LinkTravCanTraverseHook);
    lib.setGraphSetup(LinkTrav_GraphSetup);

    // Bits of an earlier variant must not survive. Going from variant 3 to 1, a left-over glide
    // bit 0x4 would be the same bit as variant 1's big jump.
    LinkFlag = {};
    LinkTrav_Config = {};
    LinkTrav_Config.routeKind = route ? 1 : 0;
    const int32_t variant = GameVariant;
    LinkTravSetSteps(variant);
    int32_t count = 0;
    const LinkTravFlagRow* rows = LinkTrav_FlagTable(variant, &count);
    // For an unknown variant the hooks stay installed but the handler and step tables stay null;
    // the dispatch then finds no handler and LinkTravRunStep answers 0.
    if (!rows)
        return;
    LinkTrav_Config.variant = variant;
    for (int32_t i = 0; i < count; ++i) {
        lib.registerFlag(rows[i].displayName, rows[i].shortName, rows[i].bit, rows[i].value);
        // A row without a member, such as variant 3's "Party Only", is known to the library alone;
        // LinkTrav_AbilityMask sets its bit as a literal.
        if (rows[i].variable)
            *rows[i].variable = rows[i].bit;
    }
    LinkTravConfig& c = LinkTrav_Config;
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "ai link rules: variant %d, route kind %d, %d flags\n",
                      int(variant), int(LinkTrav_Config.routeKind), int(count));
        QoDebugPrint(line);
    }
    if (variant == 1) {
        c.steps = route ? kLinkTravSteps1Route : kLinkTravSteps1Graph;
        c.handlers = route ? kLinkTravHandlers1Route : kLinkTravHandlers1Graph;
        c.jumpHeight = LinkTrav_JumpHeight;
    } else if (variant == 2) {
        c.steps = route ? kLinkTravSteps2Route : kLinkTravSteps2Graph;
        c.handlers = route ? kLinkTravHandlers2Route : kLinkTravHandlers2Graph;
        c.preChecks = kLinkTravPreChecks2;
        c.jumpHeight = LinkTrav_JumpHeight;
    } else {
        // Only variant 3 gets here, since LinkTrav_FlagTable gave no rows for anything but 1, 2
        // and 3.
        c.steps = route ? kLinkTravSteps3Route : kLinkTravSteps3Graph;
        c.handlers = route ? kLinkTravHandlers3Route : kLinkTravHandlers3Graph;
        c.jumpHeight = LinkTravJumpHeight3;
    }
}

// For variants 1 and 2, where doubleJump is 0x2: usable flags 0x3 give 1.2 and 0x1 gives 0.8.
float LinkTrav_JumpHeight(GameObject*, uint32_t usable) {
    return LinkFlag.doubleJump && (usable & LinkFlag.doubleJump) ? 1.2f : 0.8f;
}

// ---------------------------------------------------------------------------
// Shared helpers

namespace linktrav {

// The character passed in wins. Otherwise the creature must be the base of a CharAIRecord, because
// the cast is unchecked; with neither, the answer is null and the hooks do nothing.
GameObject* Owner(AICreature* creature, GameObject* character) {
    if (character)
        return character;
    return creature ? static_cast<CharAIRecord*>(creature)->character : nullptr;
}

// Builds a fresh view of the route's next point on each call, so a view taken before SnapLinkBlob
// can be out of date. Without a current blob hasNext stays false and the other members keep their
// defaults.
GraphView Graph(GameObject* ch) {
    GraphView v;
    CharAIRecord* cr = Cr(ch);
    AIRoute* route = cr->route;
    AIBlob* blob = route ? route->current : nullptr;
    if (!blob)
        return v;
    v.hasNext = true;
    v.edge = AIBlob_Edge(blob->item);
    v.P = {cr->position.x, cr->position.y, cr->position.z};
    v.N = {blob->point.x, blob->point.y, blob->point.z};
    v.R = blob->radius;
    // On a link, P and N become its root and destination instead of the character's position and
    // the blob's point. D and H are filled only here.
    if (v.edge && AIBlob_IsLink(v.edge)) {
        v.link = static_cast<ConvexLink*>(v.edge);
        VuVec p, n;
        v.link->GetRootPosition(&p);
        v.link->GetDestPosition(&n);
        v.P = {p.x, p.y, p.z};
        v.N = {n.x, n.y, n.z};
        v.D = v.link->rootRadius;
        v.R = v.link->destRadius;
        v.H = v.link->destHeight;
    }
    return v;
}

// A is the node being left and B the one being approached: direction 0 runs from nodeA to nodeB,
// any other the reverse. If either node is missing the whole view is emptied, so a caller that
// finds B set can rely on the rest.
RouteView Route(GameObject* ch) {
    RouteView v;
    const AIPathState& s = Cr(ch)->path;
    if (!s.path || !s.connection)
        return v;
    v.path = s.path;
    v.link = s.connection;
    v.d = s.direction ? 1 : 0;
    v.A = AIPath_Node(s.path, v.d == 0 ? s.connection->nodeA : s.connection->nodeB);
    v.B = AIPath_Node(s.path, v.d == 0 ? s.connection->nodeB : s.connection->nodeA);
    if (!v.A || !v.B)
        v = {};
    return v;
}

bool NodeMoves(const AIPathNode* n) { return n && (n->flags & kAIPathNodeMoved); }

bool NodeOccupied(const RouteView& v, const AIPathNode* n) {
    if (!v.path || !n || !v.path->nodes)
        return false;
    // The bit set has 32 nodes to a word: node 37 is bit 5 of word 1. The subtraction needs a node
    // from this path's own array.
    const int32_t i = int32_t(n - v.path->nodes);
    return i >= 0 && i < 256 && (v.path->occupied[i >> 5] & (1u << (i & 31)));
}

// A context the game has not defined has a negative id, and a character in no context has
// contextId -1. Without the first test such a character would count as being in every undefined
// context.
bool In(const GameObject* ch, int32_t contextId) {
    return contextId >= 0 && ch->ctx.contextId == contextId;
}
bool InGrapple(const GameObject* ch) {
    return In(ch, CharContextId_Grapple) || In(ch, CharContextId_GrappleBoomerang) ||
           In(ch, CharContextId_GrappleCatch);
}
bool Grappling(const GameObject* ch, const void* gizmo) {
    return gizmo && InGrapple(ch) && ch->ctx.ctxObject == gizmo;
}
float FlatDistSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
bool Within(const QoVec& a, const QoVec& b, float r) { return FlatDistSq(a, b) <= r * r; }

void SteerTo(GameObject* ch, const QoVec& q) { Cr(ch)->steerTarget.Set(q.x, q.y, q.z, 0.0f); }
// Steering at its own position keeps the character where it stands.
void Hold(GameObject* ch) { SteerTo(ch, ch->pos); }
void Busy(GameObject* ch) { ch->aiOrder = int16_t(uint16_t(ch->aiOrder) | kLinkTravBusy); }
void Steering(GameObject* ch) { ch->aiOrder = int16_t(uint16_t(ch->aiOrder) | kLinkTravSteering); }
// Sets only the press of this frame, while HoldAction sets the held bit as well. Both do nothing
// for a character without input.
void PressJump(GameObject* ch) {
    if (ch->input)
        ch->input->pressed |= kPadInputJump;
}
void HoldAction(GameObject* ch) {
    if (ch->input) {
        ch->input->held |= kPadInputAction;
        ch->input->pressed |= kPadInputAction;
    }
}
void Request(GameObject* ch, GameObject* target, uint8_t kind, uint8_t param, float time) {
    Char_SetAIAction(ch, target, kind, param, time);
}
void RequestGizmo(GameObject* ch, void* gizmo, uint8_t kind, uint8_t param, float time) {
    // The request's target slot carries gizmos as well as characters.
    Char_SetAIAction(ch, static_cast<GameObject*>(gizmo), kind, param, time);
}
// The point the given flat distance from `from` towards `to`, at the height of `from`. From (0, 1,
// 0) to (3, 5, 4) with distance 2 the flat length is 5, the share 0.4 and the result (1.2, 1,
// 1.6). A negative distance, or two points above one another, gives `from`; a distance beyond `to`
// is not cut short.
QoVec TakeOff(const QoVec& from, const QoVec& to, float distance) {
    const float d = std::sqrt(FlatDistSq(from, to));
    if (d <= 0.0f)
        return from;
    const float s = std::max(distance, 0.0f) / d;
    return {from.x + (to.x - from.x) * s, from.y, from.z + (to.z - from.z) * s};
}
float HeadHeight(const GameObject* ch) { return ch->height; }
bool OnGround(const GameObject* ch) { return ch->onGround != 0; }
bool Falling(const GameObject* ch) { return !ch->onGround && ch->vel.y < 0.0f; }

// Finds the grapple by comparing the edge's data word with the owner word of each grapple in the
// current world. Null when the item has no edge, the edge has no data or no grapple matches.
void* GrappleOfItem(void* item) {
    ConvexEdge* e = AIBlob_Edge(static_cast<AStarItem*>(item));
    if (!e || !e->data)
        return nullptr;
    GizmoGrappleManager* m = GizmoGrapple_GetManager(WorldInfo_Current);
    for (GizmoBase* b = m ? m->gizmos.Head() : nullptr; b; b = b->Next()) {
        GizmoGrapple* g = GizmoGrapple_From(b);
        if (g && GizmoGrapple_OwnerWord(g) == e->data)
            return g;
    }
    return nullptr;
}

void* ItemAt(GameObject* ch) {
    AIRoute* route = Cr(ch)->route;
    return route && route->current ? route->current->item : nullptr;
}

uint32_t ItemFlags(void* item) {
    ConvexEdge* e = AIBlob_Edge(static_cast<AStarItem*>(item));
    return e ? e->flags : 0;
}

}  // namespace linktrav

using namespace linktrav;

// ---------------------------------------------------------------------------
// Begin, end and the current flags

bool LinkTrav_Active(const GameObject* ch) { return ch && ch->ai.linkActive; }

// Starts a crossing or moves it on to another step; step timer and counter start again at 0 either
// way. A missing target or aux point is stored as zeros, and linkSecond notes whether an aux point
// was given.
void LinkTrav_Begin(GameObject* ch, const QoVec* target, const QoVec* aux, int32_t step) {
    if (!ch)
        return;
    if (step < 0) {
        LinkTrav_End(ch);
        return;
    }
    CharAIRecord* cr = Cr(ch);
    // Taken only when the crossing starts. Later steps keep the link it was entered by, even if
    // the route's current item has changed, and LinkTrav_CurrentLinkFlags reads the flags from it.
    if (!cr->linkActive && cr->route)
        ch->linkItem = ItemAt(ch);
    cr->linkTarget = target ? *target : QoVec{};
    ch->linkStepTimer = 0.0f;
    // Only a marker: a graph crossing has no node to point at, and any non-null value means
    // active.
    cr->linkActive = reinterpret_cast<void*>(uintptr_t(1));
    ch->linkStep = uint8_t(step);
    ch->linkStepCounter = 0;
    ch->linkAux = aux ? *aux : QoVec{};
    ch->linkSecond = reinterpret_cast<void*>(uintptr_t(aux ? 1 : 0));
}

// The route form keeps the node itself in linkActive. LinkTrav_StepRoute casts it back and may
// warp to it, so a crossing on a route needs a real node here. With a null node the step is stored
// but the crossing is not active, and the old target stays.
void LinkTrav_BeginOnRouteNode(GameObject* ch, AIPathNode* node, AIPathNode* second, int32_t step) {
    if (!ch)
        return;
    if (step < 0) {
        LinkTrav_End(ch);
        return;
    }
    CharAIRecord* cr = Cr(ch);
    ch->linkStepTimer = 0.0f;
    ch->linkStep = uint8_t(step);
    cr->linkActive = node;
    if (node)
        cr->linkTarget = Pos(node);
    ch->linkStepCounter = 0;
    ch->linkSecond = second;
}

// Step 0 is also the id of the approach step, so only linkActive tells whether a crossing is
// running.
void LinkTrav_End(GameObject* ch) {
    if (!ch)
        return;
    CharAIRecord* cr = Cr(ch);
    cr->linkTarget = {};
    cr->linkActive = nullptr;
    ch->linkStep = 0;
    ch->linkStepCounter = 0;
    // The step hooks lower the timer even between crossings, so it reaches 0 about a second after
    // the end.
    ch->linkStepTimer = 1.0f;
    ch->linkAux = {};
    ch->linkItem = nullptr;
    ch->linkSecond = nullptr;
}

// During a crossing the graph form reads the link it was entered by, while the route form gives 0.
// Otherwise the flags come from the connection word of the current direction, or from the route's
// current item.
uint32_t LinkTrav_CurrentLinkFlags(GameObject* ch) {
    if (!ch)
        return 0;
    CharAIRecord* cr = Cr(ch);
    uint32_t flags = 0;
    if (cr->linkActive) {
        flags = LinkTrav_Config.routeKind ? 0 : ItemFlags(ch->linkItem);
    } else if (LinkTrav_Config.routeKind) {
        const AIPathState& s = cr->path;
        flags = s.connection ? AIRouteLink_Word(s.connection, s.direction) : 0;
    } else {
        flags = ItemFlags(ItemAt(ch));
    }
    // A link marked for one side is closed to a character whose mask lacks that side's bit. A link
    // marked for both sides needs both bits: in variant 3 a link with 0x180 is blocked for a
    // goodie that has only 0x80. The block value replaces all the other flags.
    const uint32_t mask = cr->capabilityFlags;
    if ((LinkFlag.forBaddies && (flags & LinkFlag.forBaddies) && !(mask & LinkFlag.forBaddies)) ||
        (LinkFlag.forGoodies && (flags & LinkFlag.forGoodies) && !(mask & LinkFlag.forGoodies)))
        return kLinkTravPermBlock;
    return flags;
}

// ---------------------------------------------------------------------------
// Ability masks

namespace {

bool LinkTravHasAnim(const GameObject* ch, const char* name) { return leap::Has(ch, name); }
bool LinkTravFlagWord(const GameObject* ch, int32_t word, uint32_t bit) {
    return leap::TypeFlag(ch, word, bit);
}
constexpr uint32_t kLinkTravHasGrapple = 1u << 7;     // flag word 2: "has_grapple"
constexpr uint32_t kLinkTravCanOpenDoors = 1u << 10;  // kind word: "can_open_doors"
constexpr uint32_t kLinkTravCanTakeOver = 1u << 6;    // ability word: "can_take_over"

// The baddie flag is tested first, so it wins over the neutral one. A neutral character gets
// neither side's bit.
uint32_t LinkTravSide(const GameObject* ch, uint32_t baddies, uint32_t goodies) {
    if (ch->modeFlags & kModeFlagBaddie)
        return baddies;
    return ch->modeFlags & kModeFlagNeutral ? 0u : goodies;
}

}  // namespace

// Builds the mask in the bit layout of the running variant's flag table, so a link's flags can be
// ANDed with it directly. Most bits follow from what the character's type has, such as an
// animation: one with "climb_up" gets 0x40 in variant 2 but 0x8 in variant 1. An unknown variant
// gives 0, without even the obstacle bit.
uint32_t LinkTrav_AbilityMask(const GameObject* ch) {
    if (!ch)
        return 0;
    uint32_t m = kLinkTravObstacle;
    if (GameVariant == 2) {
        m |= LinkTravSide(ch, 0x2000, 0x1000);
        if (LinkTravHasAnim(ch, "jump"))
            m |= 0x3;
        if (leap::Ability(ch, leap::kAbilityHighJump))
            m |= 0x4;
        if (!leap::Kind(ch, leap::kKindCannotBigJump))
            m |= 0x8;
        if (LinkTravFlagWord(ch, 2, kLinkTravHasGrapple))
            m |= 0x10;
        if (LinkTravFlagWord(ch, 2, leap::kF2HasWhip))
            m |= 0x20;
        if (LinkTravHasAnim(ch, "climb_up"))
            m |= 0x40;
        if (LinkTravHasAnim(ch, "ledge_idle"))
            m |= 0x80;
    } else if (GameVariant == 1) {
        m |= LinkTravSide(ch, 0x400, 0x200);
        if (LinkTravHasAnim(ch, "jump"))
            m |= 0x3;
        if (!leap::Kind(ch, leap::kKindCannotBigJump))
            m |= 0x4;
        if (LinkTravHasAnim(ch, "climb_up"))
            m |= 0x8;
        if (LinkTravHasAnim(ch, "ledge_idle") || LinkTravHasAnim(ch, "teeter_hang"))
            m |= 0x80;
        if (leap::Kind(ch, kLinkTravCanOpenDoors))
            m |= 0x100;
    } else if (GameVariant == 3) {
        // Every character of variant 3 may use hover tubes (0x40) and "DontToggle" links
        // (0x2000000); 0x20000000 is the bit the obstacle handler's row tests.
        m |= 0x22000040u;
        // All three animations are needed, as a shuffle can go either way or stand still.
        if (LinkTravHasAnim(ch, "wallshuffle_idle") && LinkTravHasAnim(ch, "wallshuffle_left") &&
            LinkTravHasAnim(ch, "wallshuffle_right"))
            m |= 0x400000;
        if (LinkTravHasAnim(ch, "climb_up"))
            m |= 0x100000;
        if (LinkTravHasAnim(ch, "jump"))
            m |= 0x1;
        if (leap::Ability(ch, leap::kAbilityHighJump))
            m |= 0x20;
        if (leap::Ability(ch, leap::kAbilityCombatRoll))
            m |= 0x2;
        if (LinkTravFlagWord(ch, 1, leap::kF1GlideAnytime))
            m |= 0x4;
        // Whoever has a vehicle also gets what the vehicle can do. This reads the vehicle's stored
        // mask, so that one must be set before this one.
        if (ch->vehicle)
            m |= ch->vehicle->ai.capabilityFlags;
        m |= LinkTravSide(ch, 0x100, 0x80);
        m |= 0x1000;
        if (LinkTravFlagWord(ch, 2, kLinkTravHasGrapple))
            m |= 0x8;
        if (leap::Kind(ch, leap::kKindVehicle))
            m |= 0x10000;
        if (leap::Ability(ch, kLinkTravCanTakeOver))
            m |= 0x8000;
        if (Char_IsPartyCharacter(ch))
            m |= 0x20000;
        if (leap::Ability(ch, leap::kAbilityHazardProtection))
            m |= 0x800000;
        if (LinkTravHasAnim(ch, "ledge_idle"))
            m |= 0x1000000;
    } else {
        return 0;
    }
    return m;
}

// The stored mask is a snapshot, and the dispatch reads it rather than working it out again. After
// a change of vehicle or abilities this has to run again.
void LinkTrav_SetAbilityMask(GameObject* ch) {
    if (ch)
        ch->ai.capabilityFlags = LinkTrav_AbilityMask(ch);
}

// ---------------------------------------------------------------------------
// Warps

namespace {

// Super-carrying, or character flag 0x400, rules a warp out. Otherwise an offScreenTime of 1
// second or more is enough alone. Below that the character must be off screen, have context bit
// 0x1 clear and the drop-back-in timer must be running: 0.3 seconds with the timer at 2 may warp,
// with the timer at 0 it may not.
bool LinkTravMayWarp(GameObject* ch) {
    if (In(ch, CharContextId_SuperCarry) || (ch->charFlags & 0x400))
        return false;
    if (!(ch->offScreenTime >= 1.0f) &&
        (ch->onScreen || (ch->ctx.ctxBits & 0x1) || !(CharCounters_DropBackInTimer > 0.0f)))
        return false;
    return true;
}

bool LinkTravUnseenAt(GameObject* ch, const QoVec& p) {
    const float r = ch->radius;
    // Raised by the radius, so that the sphere rests on the point instead of being half below it.
    const QoVec centre = {p.x, p.y + r, p.z};
    return GameCam_IsSphereOnScreen(&GameCam_Main, &centre, r, nullptr) != 0;
}

void LinkTravResync(GameObject* ch) {
    CharAIRecord* cr = Cr(ch);
    if (cr->route)
        cr->route->SnapLinkBlob(cr->routePoint);
}

// A callback that answers true has placed the character itself: the crossing ends and the point is
// not used. Otherwise the character is put on the point and its step fields cleared, but
// linkActive stays set; the step hooks call LinkTrav_End when this succeeds.
bool LinkTravWarp(GameObject* ch, const QoVec& p, LinkTravWarpCallback callback) {
    if (callback && callback(ch)) {
        LinkTravResync(ch);
        LinkTrav_End(ch);
        return true;
    }
    LinkTravResync(ch);
    CharAIRecord* cr = Cr(ch);
    cr->routePoint.Set(p.x, p.y, p.z, 1.0f);
    ch->pos = p;
    // The earlier positions move along with the current one, so the jump is not taken for a
    // movement between the two places. The ground is then probed at the new place before the
    // character is snapped to it.
    ch->prevPos = p;
    ch->moveStartPos = p;
    ch->linkWarpPoint = p;
    ch->vel = {};
    Char_ProbeGround(ch);
    Char_SnapToGround(ch, 0, 1);
    ch->linkStepTimer = 0.0f;
    ch->linkStep = 0;
    ch->linkStepCounter = 0;
    cr->linkPhase = 0;
    // A character with a rider keeps its gizmos and its state; only its position and link step
    // change.
    if (!ch->rider) {
        Char_ReleaseFromGizmos(ch, 0);
        Char_ResetState(ch);
    }
    return true;
}

}  // namespace

// True when the character was moved or the callback placed it. The state of the character is
// tested before the camera is asked about the point.
bool LinkTrav_WarpIfUnseen(GameObject* ch, const QoVec* point, LinkTravWarpCallback callback) {
    if (!ch || !point || !LinkTravMayWarp(ch) || !LinkTravUnseenAt(ch, *point))
        return false;
    return LinkTravWarp(ch, *point, callback);
}

bool LinkTrav_WarpToRouteNodeIfUnseen(GameObject* ch, AIPathNode* node,
                                      LinkTravWarpCallback callback) {
    if (!ch || !node || In(ch, CharContextId_SuperCarry) || (ch->charFlags & 0x400))
        return false;
    // A node with a hatch link is never warped to.
    const uint32_t hatch = LinkFlag.useHatch;
    // The words of both directions count, whichever way the character would come. In a variant
    // without the hatch flag the bit is 0 and the loop does not run.
    for (int32_t i = 0; hatch && node->connections && i < node->connectionCount; ++i)
        if (const AIPathConnection* l = node->connections[i])
            if ((l->kindA | l->kindB) & hatch)
                return false;
    AISys* sys = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
    if (!sys)
        return false;
    const QoVec p = Pos(node);
    if (!LinkTravMayWarp(ch) || !LinkTravUnseenAt(ch, p))
        return false;
    return LinkTravWarp(ch, p, callback);
}

// ---------------------------------------------------------------------------
// Exit tests

bool LinkTrav_AtLinkExit(GameObject* ch) {
    // True inside an upright cylinder around the exit, with its radius and 0.05 more added above
    // and below. An exit at height 2 with radius 0.5 and height 1 accepts feet from 1.45 to 3.55.
    // On a route point that is not a link the blob's point and radius serve instead.
    if (!ch)
        return false;
    const GraphView v = Graph(ch);
    if (!v.hasNext)
        return false;
    const QoVec& e = v.N;
    const float c = v.R, h = v.H;
    if (FlatDistSq(ch->pos, e) > c * c)
        return false;
    if (e.y - 0.05f - c > ch->pos.y)
        return false;
    if (h + e.y + 0.05f + c < ch->pos.y)
        return false;
    return true;
}

bool LinkTrav_ExitBlocked(GameObject* ch) {
    if (!ch)
        return false;
    const GraphView v = Graph(ch);
    if (!v.hasNext)
        return false;
    // Another active, living character blocks the exit when its feet are strictly inside the
    // cylinder, here without any margin. One standing exactly at the exit's base height does not
    // count, and an exit of height 0 is never blocked.
    for (GameObject* o = GameObjects_NextActive(nullptr); o; o = GameObjects_NextActive(o)) {
        if (o == ch || o->dying || !o->active)
            continue;
        if (o->pos.y > v.N.y && o->pos.y < v.N.y + v.H && FlatDistSq(o->pos, v.N) < v.R * v.R)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The hooks

int32_t LinkTrav_CanTraverse(GameObject* ch) { return !ch || ch->ctx.contextId == -1; }

namespace {

// Steps 2 to 5 of the link-reached hook; -1 goes on to the warp.
int32_t LinkTravDispatch(AICreature* creature, GameObject* ch, int32_t flag, bool route) {
    // The order matters: no flags or a closed link first, then take-over, then waiting, and only
    // then the handlers. 0 and 1 are final answers for the library.
    CharAIRecord* cr = Cr(ch);
    const uint32_t flags = LinkTrav_CurrentLinkFlags(ch);
    if (!flags || (flags & kLinkTravPermBlock))
        return -1;
    const uint32_t usable = flags & cr->capabilityFlags;
    const uint32_t takeOver = LinkFlag.takeOver;
    // Only for a character whose sole way over is a take-over. In variant 3 a link with 0x8001
    // leaves 0x8000 for a character that cannot jump, and its script goes to "TakeOverJump"; one
    // that can jump keeps 0x8001 and goes on to the handlers.
    if (takeOver && (flags & takeOver) && !leap::TypeFlag(ch, 4, 1u << 13) && !ch->rider &&
        !In(ch, CharContextId_GetIn) && usable && !(usable & ~takeOver)) {
        AISys* sys = WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr;
        AIScriptInst_SetState(sys, cr, &cr->script, "TakeOverJump");
        return 1;
    }
    // The character waits where it stands when it cannot use the link or the link carries a plain
    // bit. The answer is 1 on a route or when some flag was usable, and 0 for a graph link it has
    // no ability for.
    if (!usable || (flags & kLinkTravPlainBits)) {
        Hold(ch);
        Busy(ch);
        return route || usable ? 1 : 0;
    }
    if (!route && cr->route && cr->route->current) {
        const GraphView v = Graph(ch);
        // A link with a dynamic node at either end may have moved, so the route's blob is snapped
        // again before a handler reads the end points.
        if (v.link && ((v.link->owner && v.link->owner->kind == kConvexNodeDynamic) ||
                       (v.link->destination && v.link->destination->kind == kConvexNodeDynamic)))
            cr->route->SnapLinkBlob(cr->position);
    }
    // Only the first matching row is asked. If its handler refuses, the answer is -1 and the
    // caller may try the warp; later rows get no turn. In variant 3 a link usable by jump and
    // grapple (0x9) meets the 0x23 row first and goes to the jump handler.
    for (const LinkTravHandlerRow* row = LinkTrav_Config.handlers; row && row->mask; ++row)
        if (row->mask & usable)
            return row->handler(creature, ch, flag) ? 1 : -1;
    return -1;
}

// Limits the warp after a refused link: the character's move flags must have the take-over bit,
// its context bit 0x1 must be clear, the drop-back-in timer running and the link free of no-warp
// bits.
bool LinkTravWarpOk(GameObject* ch) {
    return (Cr(ch)->moveFlags & kAIMoveTakeOver) && !(ch->ctx.ctxBits & 0x1) &&
           CharCounters_DropBackInTimer > 0.0f &&
           !(LinkTrav_CurrentLinkFlags(ch) & kLinkTravNoWarpBits);
}

}  // namespace

int32_t LinkTrav_OnLinkReachedGraph(AICreature* creature, GameObject* character, int32_t flag) {
    GameObject* ch = Owner(creature, character);
    if (!ch)
        return 0;
    // A pre-check that answers true takes the frame over, and the link is not dispatched at all.
    // Only variant 2 has one, for grapples.
    for (const LinkTravHandler* p = LinkTrav_Config.preChecks; p && *p; ++p)
        if ((*p)(creature, ch, flag))
            return 0;
    const int32_t r = LinkTravDispatch(creature, ch, flag, false);
    if (r >= 0)
        return r;
    // Read after the dispatch, which may have moved the blob. Whether or not the warp happens the
    // answer is 0.
    const GraphView v = Graph(ch);
    if (LinkTravWarpOk(ch) && v.hasNext)
        LinkTrav_WarpIfUnseen(ch, &v.N, nullptr);
    return 0;
}

int32_t LinkTrav_OnLinkReachedRoute(AICreature* creature, GameObject* character, int32_t flag) {
    GameObject* ch = Owner(creature, character);
    if (!ch)
        return 0;
    const int32_t r = LinkTravDispatch(creature, ch, flag, true);
    if (r >= 0)
        return r;
    // The route form warps to the node being approached, and it runs no pre-checks.
    const RouteView v = Route(ch);
    if (LinkTravWarpOk(ch) && v.B)
        LinkTrav_WarpToRouteNodeIfUnseen(ch, v.B, nullptr);
    return 0;
}

namespace {

int32_t LinkTravRunStep(AISys* sys, AICreature* creature, GameObject* ch) {
    const LinkTravStepFn* steps = LinkTrav_Config.steps;
    const int32_t step = ch->linkStep;
    // Some tables have null entries, such as positions 6 to 10 in variant 1; those and a step
    // beyond the table answer 0 instead of being called.
    if (!steps || step >= kLinkTravSteps || !steps[step])
        return 0;
    return steps[step](sys, creature, ch);
}

bool LinkTravTightrope(const GameObject* ch) {
    // Variants without a tightrope have -1 here, and no step may count as one.
    return LinkTravStep.tightropeJump >= 0 && ch->linkStep == LinkTravStep.tightropeJump;
}

}  // namespace

int32_t LinkTrav_StepGraph(AISys* sys, AICreature* creature, GameObject* character) {
    GameObject* ch = Owner(creature, character);
    if (!ch)
        return 0;
    // Lowered before the active test, so the time set by LinkTrav_End also runs down between
    // crossings.
    ch->linkStepTimer -= GameFrameTime;
    if (!Cr(ch)->linkActive)
        return 0;
    // A warp to the crossing's target is tried on each call before the step runs, except during a
    // tightrope jump. When it succeeds, the crossing is over and the step must not run from the
    // new place. The callback gets the first chance to put the character on a ledge.
    if (!LinkTravTightrope(ch) &&
        LinkTrav_WarpIfUnseen(ch, &Cr(ch)->linkTarget, LinkTrav_SnapToLedgeAfterWarpGraph)) {
        LinkTrav_End(ch);
        return 0;
    }
    CharAIRecord* cr = Cr(ch);
    if (cr->route && cr->route->current) {
        const GraphView v = Graph(ch);
        if (v.link && ((v.link->owner && v.link->owner->kind == kConvexNodeDynamic) ||
                       (v.link->destination && v.link->destination->kind == kConvexNodeDynamic)))
            cr->route->SnapLinkBlob(cr->position);
    }
    return LinkTravRunStep(sys, creature, ch);
}

// Works as LinkTrav_StepGraph does, but the target is the node kept in linkActive and there is no
// link blob to bring up to date.
int32_t LinkTrav_StepRoute(AISys* sys, AICreature* creature, GameObject* character) {
    GameObject* ch = Owner(creature, character);
    if (!ch)
        return 0;
    ch->linkStepTimer -= GameFrameTime;
    CharAIRecord* cr = Cr(ch);
    if (!cr->linkActive)
        return 0;
    if (!LinkTravTightrope(ch) &&
        LinkTrav_WarpToRouteNodeIfUnseen(ch, static_cast<AIPathNode*>(cr->linkActive),
                                         LinkTrav_SnapToLedgeAfterWarpRoute)) {
        LinkTrav_End(ch);
        return 0;
    }
    return LinkTravRunStep(sys, creature, ch);
}

// ---------------------------------------------------------------------------
// Graph set-up and drawing

namespace {

// The ledge nearest the point in a box unbounded horizontally between the
// two heights.
GizmoLedge* LinkTravLedgeAt(const QoVec& at, float low, float high, uint16_t* angle) {
    const QoVec bmin = {-1e30f, low, -1e30f}, bmax = {1e30f, high, 1e30f};
    QoVec point = at;
    // The angle starts at 0, so a caller gets a defined value even if the search writes none.
    uint16_t a = 0;
    GizmoLedge* l = GizmoLedge_FindNearest(nullptr, WorldInfo_Current, &point, &bmin, &bmax, &a,
                                           nullptr, nullptr, nullptr);
    if (angle)
        *angle = a;
    return l;
}

}  // namespace

AIPathCnxHelperSys* LinkTrav_HelperSys() {
    return WorldInfo_Current ? static_cast<AIPathCnxHelperSys*>(WorldInfo_Current->aiPathCnxHelpers)
                             : nullptr;
}

void LinkTrav_GraphSetup(AISys* sys) {
    // The entries are made anew for the graph: the level's helpers are
    // emptied first.
    AIPathCnxHelper_Reset(WorldInfo_Current, LinkTrav_HelperSys());
    // The helpers are already emptied by now, so none from an earlier graph remain when this one
    // has no paths.
    if (!sys || !sys->paths.paths)
        return;
    for (int32_t p = 0; p < sys->paths.count; ++p) {
        AIPath* path = sys->paths.paths[p];
        if (!path || !path->connections)
            continue;
        for (int32_t i = 0; i < path->connectionCount; ++i) {
            AIPathConnection* link = &path->connections[i];
            const AIPathNode* a = AIPath_Node(path, link->nodeA);
            const AIPathNode* b = AIPath_Node(path, link->nodeB);
            if (!a || !b)
                continue;
            const QoVec mid = {(a->position.x + b->position.x) * 0.5f,
                               (a->position.y + b->position.y) * 0.5f,
                               (a->position.z + b->position.z) * 0.5f};
            for (int32_t d = 0; d < 2; ++d) {
                const uint32_t word = d == 0 ? link->kindB : link->kindA;
                const uint32_t other = d == 0 ? link->kindA : link->kindB;
                if (LinkFlag.grapple && (word & LinkFlag.grapple) && LinkTrav_Config.variant == 2) {
                    // 255 makes the entry hold for both directions, used when both words have the
                    // grapple flag; otherwise it holds only for the direction being looked at.
                    const int32_t dir = (other & LinkFlag.grapple) ? 255 : d;
                    if (GizmoGrapple* g = GizmoGrapple_FindNearestMidpoint(WorldInfo_Current, &mid))
                        AIPathCnxHelper_Add(LinkTrav_HelperSys(), link, dir, g, 1);
                }
                if (LinkFlag.ledgeMove && (word & LinkFlag.ledgeMove)) {
                    // The search box takes the mean heights of the two nodes: bottoms 0 and 2 with
                    // tops 3 and 5 search from 1 to 4.
                    const float low = (a->bottom + b->bottom) * 0.5f;
                    const float high = (a->top + b->top) * 0.5f;
                    uint16_t angle = 0;
                    GizmoLedge* atMid = LinkTravLedgeAt(mid, low, high, &angle);
                    GizmoLedge* atA = LinkTravLedgeAt(Pos(a), low, high, nullptr);
                    GizmoLedge* atB = LinkTravLedgeAt(Pos(b), low, high, nullptr);
                    // In variant 2 grapple entries are of kind 1, so ledges take 2 to stay apart
                    // from them. Variant 1 has no grapples and uses 1.
                    const int32_t kind = LinkTrav_Config.variant == 1 ? 1 : 2;
                    if (AIPathCnxHelperEntry* entry =
                            AIPathCnxHelper_Add(LinkTrav_HelperSys(), link, 255, atA, kind)) {
                        entry->second = atB;
                        // The 16-bit difference wraps round, and its sign tells which side of the
                        // connection's direction the ledge's angle lies on. Angle 0xF000 against
                        // direction 0x1000 gives 0xE000, which is -8192, so facing is 1; the two
                        // swapped give +8192 and 0. Without a ledge at the middle it is 0.
                        const int16_t turn = int16_t(uint16_t(angle - link->direction));
                        entry->facing = atMid && turn < 0 ? 1 : 0;
                    }
                    // One entry serves both directions, so the second is not looked at; going on
                    // would add the connection twice when both words have the flag.
                    break;
                }
            }
        }
    }
}

// Draws the link as a line with marks near its start that tell its direction and kind. The marks
// lie flat at the start's height even when the line slopes. A link with no flat length gets the
// direction +z, which avoids dividing by 0.
void LinkTrav_DrawLink(const QoVec* s, float w, const QoVec* e, uint32_t flags, uint32_t colour) {
    if (!flags || !s || !e || !LinkTrav_DrawLine)
        return;
    const float dx = e->x - s->x, dz = e->z - s->z;
    const float len = std::sqrt(dx * dx + dz * dz);
    const QoVec u = len > 0.0f ? QoVec{dx / len, 0.0f, dz / len} : QoVec{0.0f, 0.0f, 1.0f};
    const QoVec n = {-u.z, 0.0f, u.x};
    auto line = [colour](const QoVec& a, const QoVec& b) { LinkTrav_DrawLine(&a, &b, colour); };
    // A two-line arrowhead with its tip `along` units from the start, its arms going back and out
    // by half the width. For a link along +x from the origin with width 0.5, arrow(0.25) has its
    // tip at x 0.25 and its arms end at x 0, z 0.25 and z -0.25.
    auto arrow = [&](float along) {
        const QoVec t = {s->x + u.x * along, s->y, s->z + u.z * along};
        const QoVec base = {t.x - u.x * w * 0.5f, t.y, t.z - u.z * w * 0.5f};
        line(t, {base.x + n.x * w * 0.5f, t.y, base.z + n.z * w * 0.5f});
        line(t, {base.x - n.x * w * 0.5f, t.y, base.z - n.z * w * 0.5f});
    };
    line(*s, *e);
    arrow(w * 0.5f);
    // A second arrowhead marks the double jump, or the combat roll in variant 3, which shares the
    // member.
    if (LinkFlag.doubleJump && (flags & LinkFlag.doubleJump))
        arrow(w);
    const QoVec t = {s->x + u.x * w * 0.5f, s->y, s->z + u.z * w * 0.5f};
    // Grapple and hatch links both get a crossbar through the first arrowhead's tip, so the
    // drawing does not tell them apart.
    if ((LinkFlag.grapple && (flags & LinkFlag.grapple)) ||
        (LinkFlag.useHatch && (flags & LinkFlag.useHatch))) {
        line(t, {t.x + n.x * w * 0.25f, t.y, t.z + n.z * w * 0.25f});
        line(t, {t.x - n.x * w * 0.25f, t.y, t.z - n.z * w * 0.25f});
    }
    if (LinkFlag.hoverTube && (flags & LinkFlag.hoverTube)) {
        line(t, {t.x + n.x * w * 0.25f, t.y, t.z + n.z * w * 0.15f});
        line(t, {t.x - n.x * w * 0.25f, t.y, t.z - n.z * w * 0.15f});
    }
}

// Brings the game's own tables back to their start values, with every step at -1. Flags and hooks
// already given to a library stay there until AILinks_Configure runs again.
void LinkTravResetForTests() {
    LinkFlag = {};
    LinkTravSetSteps(0);
    LinkTrav_Config = {};
    LinkTrav_DrawLine = nullptr;
    LinkTrav_UseRealLibrary();
}
