// AI link traversal: how AI-driven characters cross the flagged links of
// the level's AI data (jumps, climbs, ledges, hatches, grapples).
//
// The AI library steers a creature along open floor itself; at a flagged
// link it asks the game through three host hooks (AIPlugs.h): the
// link-reached hook (AIHost_TakeOverMovement), the per-frame step hook
// (AIHost_TakeOverDispatch) and the may-warp test (AIHost_MayTakeOver).
// AILinks_Configure installs them, together with the level's graph set-up
// hook, the game variant's link flags, its step ids and its step and
// handler tables. Everything exists in two forms, one per route kind:
// 0 graph paths (the creature's convex-graph route, AIRoute), 1 routes (the
// level's AI paths of nodes and route links, AIPathState).
//
// A traversal is the per-character record (CharAIRecord::linkTarget and
// linkActive, GameObject::linkStep and the fields after it) that a handler
// begins and the step of its step id carries on frame by frame.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct AICreature;
struct AISys;
struct AIPathNode;
struct GameObject;
class ConvexEdge;

// ---------------------------------------------------------------------------
// The library's link-flag bits the traversal reads.
enum : uint32_t {
    kLinkTravObstacle = 0x20000000u,   // in every ability mask: the obstacle handler
    kLinkTravPermBlock = 0x40000000u,  // the answer for a link forbidden to the character
    kLinkTravPlainBits = 0x98000000u,  // crossed as an ordinary link
    kLinkTravNoWarpBits = 0xD8000000u,
    kLinkTravSkipBit = 0x08000000u,  // the jump handler skips the link instead of waiting
    kLinkTravBlockBit = 0x80000000u,
};

// Bits of the character's AI order key (GameObject::aiOrder).
enum : uint16_t {
    kLinkTravBusy = 0x2000,
    kLinkTravSteering = 0x4000,
};
// The creature's waiting bit (AICreature::aiFlags).
constexpr uint32_t kLinkTravWaiting = 0x800000u;

// ---------------------------------------------------------------------------
// Flag variables: the bit of each named flag in the running configuration,
// 0 when the variant does not register it (a test against it never matches).
struct LinkTravFlags {
    uint32_t jump, doubleJump, highJump, bigJump, grapple, whipSwing, climb, ledgeMove, useHatch,
        noDestCheck, jumpNow, dontJumpNow, forGoodies, forBaddies, door, glide, hoverTube,
        reqPermission, blockage, takeOver, magnetClimb, wallShuffle, dontToggle;
};
extern LinkTravFlags LinkFlag;

// Step ids of the running configuration; -1 where the variant has none.
struct LinkTravStepIds {
    int8_t approach, jumpPress, hatchExit, bigJumpLand, tightropeJump, climbUp, climbDown,
        grappleApproach, grappleSwing, grappleRelease, ledgeCatch;
};
extern LinkTravStepIds LinkTravStep;

// One row of a variant's flag table (AILinkKind_Register's arguments and the
// flag variable the bit is stored in, null for none).
struct LinkTravFlagRow {
    const char* displayName;
    const char* shortName;
    uint32_t bit;
    uint32_t* variable;
    int32_t value;
};
// The variant's rows in registration order (null and 0 for another
// variant number).
const LinkTravFlagRow* LinkTrav_FlagTable(int32_t variant, int32_t* count);

using LinkTravHandler = int32_t (*)(AICreature* creature, GameObject* character, int32_t flag);
using LinkTravStepFn = int32_t (*)(AISys* sys, AICreature* creature, GameObject* character);
using LinkTravJumpHeightFn = float (*)(GameObject* character, uint32_t usable);

constexpr int32_t kLinkTravSteps = 11;
struct LinkTravHandlerRow {
    uint32_t mask;
    LinkTravHandler handler;
};

// The running configuration (read by the hooks; tests inspect it).
struct LinkTravConfig {
    int32_t variant = 0;
    int32_t routeKind = 0;
    const LinkTravStepFn* steps = nullptr;         // kLinkTravSteps entries, null none
    const LinkTravHandlerRow* handlers = nullptr;  // ended by a zero row
    const LinkTravHandler* preChecks = nullptr;    // null-ended
    LinkTravJumpHeightFn jumpHeight = nullptr;
};
extern LinkTravConfig LinkTrav_Config;

// What AILinks_Configure does to the AI library, one slot each: the real
// library by default; tests put a recording fake in.
struct LinkTravLibrary {
    void (*clearFlags)();
    void (*registerOwnFlags)();
    void (*registerFlag)(const char* displayName, const char* shortName, uint32_t bit,
                         int32_t value);
    void (*setReached)(bool (*hook)(AICreature*, GameObject*, void*));
    void (*setStep)(bool (*hook)(AISys*, AICreature*, GameObject*));
    void (*setCanTraverse)(bool (*hook)(GameObject*));
    void (*setGraphSetup)(void (*hook)(AISys*));
};
extern LinkTravLibrary LinkTrav_Library;
void LinkTrav_UseRealLibrary();

// Installs the hooks, flags, step ids and tables of the running game
// variant (GameVariant) for the route kind (0 graph paths, 1 routes).
void AILinks_Configure(int32_t routeKind);

// ---------------------------------------------------------------------------
// Hooks

int32_t LinkTrav_OnLinkReachedGraph(AICreature* creature, GameObject* character, int32_t flag);
int32_t LinkTrav_OnLinkReachedRoute(AICreature* creature, GameObject* character, int32_t flag);
int32_t LinkTrav_StepGraph(AISys* sys, AICreature* creature, GameObject* character);
int32_t LinkTrav_StepRoute(AISys* sys, AICreature* creature, GameObject* character);
// True for no character or a character in no state.
int32_t LinkTrav_CanTraverse(GameObject* character);
// Fills the level's link action entries (grapple and ledge links).
void LinkTrav_GraphSetup(AISys* sys);
// The connection helpers of the current level (null: none).
struct AIPathCnxHelperSys* LinkTrav_HelperSys();
// Draws a flagged link for the AI debug view through the line hook.
void LinkTrav_DrawLink(const QoVec* start, float width, const QoVec* end, uint32_t flags,
                       uint32_t colour);
// The line hook LinkTrav_DrawLink draws with (null: nothing is drawn).
extern void (*LinkTrav_DrawLine)(const QoVec* a, const QoVec* b, uint32_t colour);

// ---------------------------------------------------------------------------
// Operations

void LinkTrav_Begin(GameObject* character, const QoVec* target, const QoVec* aux, int32_t step);
void LinkTrav_BeginOnRouteNode(GameObject* character, AIPathNode* node, AIPathNode* second,
                               int32_t step);
void LinkTrav_End(GameObject* character);
bool LinkTrav_Active(const GameObject* character);
uint32_t LinkTrav_CurrentLinkFlags(GameObject* character);
// The ability mask of the running variant's rule (stored in the creature's
// capabilityFlags by LinkTrav_SetAbilityMask).
uint32_t LinkTrav_AbilityMask(const GameObject* character);
void LinkTrav_SetAbilityMask(GameObject* character);
// Clearance of the jump handler: 1.2 with a double-jump (or combat-roll,
// super-jump) bit usable, else 0.8.
float LinkTrav_JumpHeight(GameObject* character, uint32_t usable);

using LinkTravWarpCallback = int32_t (*)(GameObject* character);
bool LinkTrav_WarpIfUnseen(GameObject* character, const QoVec* point,
                           LinkTravWarpCallback callback);
bool LinkTrav_WarpToRouteNodeIfUnseen(GameObject* character, AIPathNode* node,
                                      LinkTravWarpCallback callback);
bool LinkTrav_AtLinkExit(GameObject* character);
bool LinkTrav_ExitBlocked(GameObject* character);
int32_t LinkTrav_SnapToLedgeAfterWarpGraph(GameObject* character);
int32_t LinkTrav_SnapToLedgeAfterWarpRoute(GameObject* character);

// Jump-reachable: from S to E with rise limit a and flat reach b.
bool LinkTrav_JumpReachable(const QoVec& from, const QoVec& to, float rise, float reach);

// ---------------------------------------------------------------------------
// Handlers (creature, character, flag) and steps (AI system, creature,
// character), graph and route forms.

#define LINK_TRAV_BOTH(name)                                                        \
    int32_t name##Graph(AICreature* creature, GameObject* character, int32_t flag); \
    int32_t name##Route(AICreature* creature, GameObject* character, int32_t flag);
LINK_TRAV_BOTH(LinkTrav_OnJumpLink)
LINK_TRAV_BOTH(LinkTrav_OnLedgeMoveLink)
LINK_TRAV_BOTH(LinkTrav_LedgeJump)
LINK_TRAV_BOTH(LinkTrav_OnBigJumpLink)
LINK_TRAV_BOTH(LinkTrav_OnHatchLink)
LINK_TRAV_BOTH(LinkTrav_OnClimbLink)
LINK_TRAV_BOTH(LinkTrav_OnGrappleLink)
LINK_TRAV_BOTH(LinkTrav_OnObstacleLink)
LINK_TRAV_BOTH(LinkTrav_OnGrappleLinkV3)
LINK_TRAV_BOTH(LinkTrav_OnHoverTubeLink)
LINK_TRAV_BOTH(LinkTrav_OnTightropeLink)
LINK_TRAV_BOTH(LinkTrav_OnTakeOverLink)
#undef LINK_TRAV_BOTH
int32_t LinkTrav_GrapplePreCheck(AICreature* creature, GameObject* character, int32_t flag);

#define LINK_TRAV_STEP(name)                                                      \
    int32_t name##Graph(AISys* sys, AICreature* creature, GameObject* character); \
    int32_t name##Route(AISys* sys, AICreature* creature, GameObject* character);
LINK_TRAV_STEP(LinkTrav_StepApproach)
LINK_TRAV_STEP(LinkTrav_StepJumpPress)
LINK_TRAV_STEP(LinkTrav_StepHatchExit)
LINK_TRAV_STEP(LinkTrav_StepBigJumpLand)
LINK_TRAV_STEP(LinkTrav_StepTightropeJump)
LINK_TRAV_STEP(LinkTrav_StepClimbUp)
LINK_TRAV_STEP(LinkTrav_StepClimbDown)
LINK_TRAV_STEP(LinkTrav_StepGrappleApproach)
LINK_TRAV_STEP(LinkTrav_StepGrappleSwing)
LINK_TRAV_STEP(LinkTrav_StepGrappleRelease)
LINK_TRAV_STEP(LinkTrav_StepLedgeCatch)
LINK_TRAV_STEP(LinkTrav_StepGrappleSwingV3)
#undef LINK_TRAV_STEP
int32_t LinkTrav_StepEmpty(AISys* sys, AICreature* creature, GameObject* character);

void LinkTravResetForTests();
