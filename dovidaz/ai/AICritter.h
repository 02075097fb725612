// A creature's AI record (AICreature) and the body record it steers.
//
// The game embeds an AICreature in each character record; the character is
// the creature's body. The AI code reads the body through an AIBody record
// that the game keeps beside the creature and refreshes before it updates
// the creature; the body's `thing` is what the host hooks are given.
//
// The record begins with the creature's script instance (AIScriptInst). All
// three records are plain data: zero is a valid empty state except where a
// field says otherwise (AICreature_Init sets those).
#pragma once

#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPaths.h"

#include <cstdint>

class AIBehaviour;
class AIManager;
class AIMover;
class AIRoute;
class ConvexNode;
struct AIAREA;
struct AICreature;
struct AILOCATOR;
struct AILOCATORSET;
struct AIScript;
struct AIScriptAction;
struct AIScriptRef;
struct AIScriptState;
struct AISys;
struct GameObject;

// ---------------------------------------------------------------------------
// Script instance

// The values of the expression slots of one set of condition lines.
struct AIScriptExprBlock {
    float values[4];
    uint8_t reevaluate;  // compute every expression afresh at the next evaluation
    uint8_t finish;
};

// AIScriptInst::flags bits.
enum : uint16_t {
    kAIScriptInstFirstCall = 0x01,    // the current action has not been called yet
    kAIScriptInstKeepBlocked = 0x04,  // keep blocked messages over the next state change
};

constexpr int32_t kAIScriptRefDepth = 4;

struct AIScriptInst {
    AIScript* rootScript;  // the script the creature was given
    AIScript* script;      // the root script or the referenced script running now
    AIScriptState* state;  // null until a state is entered
    AIScriptAction* action;
    AIScriptState* nextState;  // entered at the start of the next update
    float params[4];
    float stateTimer;  // seconds
    AIScriptExprBlock transitionExprs;
    AIScriptExprBlock referenceExprs;
    uint16_t flags;                              // kAIScriptInst... bits
    uint8_t gotoIndex;                           // 255 none
    const AIScriptRef* refs[kAIScriptRefDepth];  // outermost first
    uint8_t refCount;
    // Action scratch, cleared before every action's first call.
    uint8_t scratchCounters[2];
    uint16_t scratchIndex;
    void* scratchLocator;
    float actionTimer;
    float faceOffset;
    uint32_t work[10];
    float scratchFloat;
    uint8_t ifState;  // 0 run, 1 the last test failed, 2 a branch already ran
    uint16_t blockedMessages;
    uint8_t interruptPriority;
    uint8_t interruptId;
    uint16_t scratchWord;
    float interruptTime;
    AIScriptState* interruptState;
    AIScriptState* returnState;
    // What the creature's script works with (set by the runtime's actions).
    AILOCATOR* locator;        // the current locator
    AILOCATORSET* locatorSet;  // the current locator set
    AIAREA* triggerArea;       // the current trigger area
};

// ---------------------------------------------------------------------------
// Body

// AIBody::flags bits the AI code reads or clears.
enum : uint32_t {
    kAIBodyHeld = 0x100,       // with kAIBodyHeldFree clear: the body is held in place
    kAIBodyHeldFree = 0x200,   //
    kAIBodyStepped = 0x80000,  // cleared by each creature step
    // Movement options the script actions set.
    kAIBodyDontPush = 0x02,
    kAIBodyShadowTerrain = 0x08,
    kAIBodyFlatTerrain = 0x10,
    kAIBodyNoTerrain = 0x20,
    kAIBodyDontUseShadowTerrain = 0x80,
    kAIBodyNoLosCheck = 0x800,
    kAIBodyCanSeeBehind = 0x1000,
    kAIBodyIgnoreAntinodes = 0x40000,
    kAIBodyLimitedSearch = 0x100000,
};
// AIBody::flags2 bits.
enum : uint32_t {
    kAIBodyLeashed = 0x400,  // the leash check applies
};

struct AIBody {
    VuVec position;  // w = 1
    float radius;
    float speed;  // current speed
    uint32_t flags;
    uint32_t flags2;
    uint8_t freeMoving;  // moves freely, off the graph (used without the host hook)
    uint8_t onPlatform;  // stands on a platform: the graph probe below it keeps its full length
    VuVec moveVector;    // cleared by each creature step
    float bottom;        // height range of the body (absolute)
    float top;
    float stuckTime;        // seconds the body has not moved
    float playerRadius[2];  // radii the mover keeps clear of the two players (0 none)
    int32_t yaw;            // facing, 16-bit angle (65536 a turn)
    uint32_t shadowFlags;   // 0x2000: no shadows
    GameObject* thing;      // the game's record, handed to the host hooks
    AICreature* creature;   // the creature this body carries, null none
    // The senses the movement commands set ("SetViewDistance" ...) and the
    // game's sight reads: how far it sees, the radius it hears noisy
    // characters within, and the band above its centre it hears an alert in.
    float viewDistance;
    float hearDistance;
    float maxViewHeight;
    float minViewHeight;
};

// ---------------------------------------------------------------------------
// Creature

// What a creature with leash kind 2 stays near: a point and the facing
// record it is given when it returns there.
struct AILeashObject {
    VuVec point;
    const void* facing;
};

// AICreature::moveFlags bits.
enum : uint32_t {
    kAIMoveModeMask = 0x7,
    kAIMove8 = 0x8,
    kAIMoveParked = 0x100,      // parked for this frame (cleared by the route update)
    kAIMoveCircleSide = 0x200,  // circling direction
    kAIMoveCircling = 0x400,
    kAIMoveInitialised = 0x10000,
    kAIMoveCorner1 = 0x20,  // path mode: corner point 0 valid
    kAIMoveCorner2 = 0x40,  // path mode: corner point 1 valid
    kAIMoveTargetSet = 0x80000,
    kAIMovePathBlocked = 0x400000,
    kAIMoveStepMask = 0xC0F00000u,  // bits 20-23, 30 and 31: cleared by each step
    kAIMoveLeashShift = 26,         // bits 26-27: leash kind (1 home placement, 2 object)
    kAIMoveLeashMask = 0x0C000000u,
    kAIMoveReturning = 0x10000000u,  // returning to the leash point
    kAIMoveTakeOver = 0x20000000u,   // take-over allowed
};
// AICreature::aiFlags bits.
enum : uint32_t {
    kAIFlag1 = 0x1,
    kAIFlagNoMover = 0x10,
    kAIFlagNoArrival = 0x20,
    kAIFlagMoving = 0x40,
    kAIFlagPassOther = 0x80,
    kAIFlagIgnoreWallSplines = 0x80,  // the script's name of the same bit
    kAIFlagCheckWallSplines = 0x100,
    kAIFlagThreat = 0x800,  // the opponent is a threat
    kAIFlagRequiresLOS = 0x20000,
    kAIFlagPathBlocked = 0x400000,
    kAIFlag4000 = 0x4000,  // set by the avoidance pass when two creatures' kind bits differ
    kAIFlagSide = 0x8000,  // pass obstacles on the other side
    kAIFlagTakenOver = 0x40080000u,          // set when the host takes the movement over
    kAIFlagDispatchTakenOver = 0x80080000u,  // set when the host takes the whole dispatch over
};

struct AICreature {
    AIScriptInst script;  // first: the creature's script instance
    AIBody* body;
    AICreature* leader;  // null: itself
    ConvexNode* area;    // the convex area it stands in
    VuVec position;
    float moveRadius;
    VuVec goalPoint;
    ConvexNode* goalArea;
    float goalValue;   // approach value when steering straight at the goal
    float goalRadius;  // arrival radius
    void* goalProgress;
    const void* goalFacing;  // goal facing record
    void* faceTarget;        // facing target, cleared by each step
    AIBody* goalObject;      // the body to go to (its creature and thing are used), null none
    VuVec steerTarget;       // where the movement sources want it to go
    float approach;          // distance to stop short of the steering target; 0 onto it
    VuVec movePoint;         // the point its body walks to
    VuVec avoidTarget;
    uint32_t moveFlags;  // kAIMove... bits; bits 0-2 the movement mode
    uint32_t aiFlags;    // kAIFlag... bits
    uint32_t kindWords[2];
    uint32_t kindFlags;
    uint8_t pathSearchState;
    uint32_t pathState;
    AIPathState path;  // its place and route on the level's AI paths
    AICreature* opponent;
    AICreature* nearestOpponent;
    float opponentDistance;
    float nearestOpponentDistance;
    int32_t priority;
    float crowdWeight;
    AIFormationPlace formation;  // its formation membership
    AICreature* partner;         // the creature it never avoids, null none
    uint8_t creatureId;          // its bit in the obstacles' exclusion masks
    int32_t lastPushPriority;    // the priority that last pushed it
    float sideHoldTimer;
    float leashRange;
    uint8_t placementIndex;      // its home placement, 255 none
    AILeashObject* leashObject;  // leash kind 2: the point it keeps near, null none
    uint32_t capabilityFlags;
    uint16_t zoneMask;
    float goalRange;
    uint8_t aiState;
    void* currentNode;
    int32_t stepCounter;  // cleared by each step
    AIBehaviour* behaviour;
    AIRoute* route;
    AIMover* mover;
    const char* name;          // the creature's text name, null none
    float timeOffPath;         // seconds off its AI path
    uint64_t triggerAreaMask;  // bit i: inside the level's trigger area i
    // Movement commands.
    VuVec routePoint;           // the nearest point on its route (its position without routes)
    uint8_t moveMode;           // the move-mode byte the game's word filter writes
    AILOCATOR* respawnLocator;  // set by "SetRespawnLocator", null none
    // The route it was placed on when it was made (kept while scripts move
    // it to other routes), null none.
    AIPath* originalRoute;
};

// Empty record: zero, placement 255, script goto index 255, on no path
// node (-1) or branch (255), no route node behind (-1), no waypoint.
void AICreature_Init(AICreature* creature);

// Sets the goal: the point (kept when null), goal value, facing record,
// movement mode (bits 0-2), goal radius, goal area and goal object.
void AICreature_SetMoveTarget(AICreature* creature, const VuVec* point, float value,
                              const void* facing, int32_t mode, float radius = 0.0f,
                              ConvexNode* area = nullptr, AIBody* object = nullptr);

// Steers the creature at the point (w = 1) with the approach value.
void AICreature_Steer(AICreature* creature, const QoVec& point, float approach);

// One update of an AI creature: the script step and movement dispatch (with
// the step flag) and the move point (always). Returns the move point.
const VuVec* AICreature_Update(AISys* sys, AIBody* body, AICreature* creature, void* argument,
                               float dt, bool threeD, bool step);

// Runs the script of `runner` (the creature's leader, or the creature
// itself) for the creature: one interpreter update of the runner's
// instance with its references checked. The flag is not read.
void AICreature_RunScript(AISys* sys, AIBody* body, AICreature* creature, AICreature* runner,
                          float dt, int32_t flag);

// Makes the saved copy's state the instance's current state again, at the
// place the copy stood in it: its script and reference count, current
// action, flags (the action's first call still due), if-state and goto
// index. Whatever else a run since the copy changed (parameters, timers,
// a pending next state, ...) stays.
void AIScriptInst_SetCurrentState(AIScriptInst* instance, const AIScriptInst& saved);

// The creature's step in graph mode: area, link point, the host's take-over,
// then the manager's steering.
void AICreature_GraphStep(AISys* sys, AICreature* creature, AIBody* body, void* argument);

// Penalises the link the creature's route is crossing (20 s, +110).
void AICreature_PenaliseRouteLink(AICreature* creature);
