/*
 * Carries out the script actions that move a creature, set its senses and parameters, and change
 * links of the level's route. A movement action reads its words on the first call into the
 * creature's goal range and the instance's scratch fields, then writes the movement goal afresh on
 * every call that gets that far, mostly through OrderGoal. It returns 1 once it has finished and 0
 * to be called again. Flags are only ever added to the scratch word here, so an action relies on
 * finding it cleared at its first call. Positions that must outlast a call sit in the instance's
 * work words, because the creature keeps a pointer to what it faces.
 */
#include "dovidaz/ai/MoveOrders.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Per-action word flags, kept in the instance's scratch word.
enum : uint16_t {
    // The goal gets radius 0 instead of the target's own radius.
    kOrderIgnoreRadius = 0x1,
    // For following, allows a straight line when the route offers no way; for circling, centres on
    // the target's real position instead of its route point.
    kOrderOffPath = 0x2,
    kOrderFace = 0x4,
    kOrderEndAtRange = 0x8,
    kOrderXZ = 0x10,
    kOrderOnGround = 0x20,
    kOrderFaceOpponent = 0x40,
    kOrderIgnorePath = 0x80,
    // If the path is blocked, GoToLocator asks the host to force the creature to the locator.
    kOrderMustReach = 0x100,
    kOrderCentreStored = 0x200,  // the circle's centre is the stored point
    kOrderCentreSpawn = 0x400,   // the circle's centre is the spawn locator's origin
    kOrderTimed = 0x800,         // FollowPath: the run time counts down
};

// Size of the buffer a locator name is built in; a longer name is cut to 63 characters and a
// terminator.
constexpr int32_t kOrderNameSize = 64;
// Caps the candidates of both the random node and the respawn locator; names beyond it are
// ignored.
constexpr int32_t kOrderRespawnNames = 32;
// Script numbers are checked against this before they become integers, because converting a float
// outside the integer's range is undefined.
constexpr float kOrderRandomMax = 65536.0f;
constexpr float kOrderArrivalSlack = 0.1f;

// The value of a word written "key=value": the key must be followed by '='.
const char* OrderKeyed(const char* word, const char* key) {
    // Looks one character back from the value, so "goalrange=2" with the key "goalrange" yields
    // "2" while the bare word "goalrange" yields null.
    const char* value = AIScript_WordValue(word, key);
    return value && value[-1] == '=' ? value : nullptr;
}

bool OrderIs(const char* word, const char* name) { return QoStrICmp(word, name) == 0; }

// The game's move-mode filter: true when it took the word.
bool OrderFiltered(AICreature* creature, const char* word) {
    // The hook is optional. The word loops ask it before they match their own words, so a word it
    // takes cannot end up evaluated as a goal range.
    return AIHost_MoveModeWord && AIHost_MoveModeWord(word, &creature->moveMode);
}

float OrderEval(AICreature* creature, AIScriptInst* instance, const char* text) {
    return AIScript_EvalValue(creature, instance, text);
}

// Points kept in the instance's work words: slot 0 the facing point, slot 1
// a stored goal or centre.
float* OrderPoint(AIScriptInst* instance, int32_t slot) {
    // Each slot takes four work words, so slot 1 starts at word 4. The pointer aims into the
    // instance and is handed out as a face target, so the instance has to stay alive while the
    // creature faces it.
    return reinterpret_cast<float*>(&instance->work[slot * 4]);
}
void OrderStore(AIScriptInst* instance, int32_t slot, const QoVec& p) {
    float* out = OrderPoint(instance, slot);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 1.0f;
}
VuVec OrderLoad(AIScriptInst* instance, int32_t slot) {
    const float* in = OrderPoint(instance, slot);
    VuVec v;
    v.Set(in[0], in[1], in[2], 1.0f);
    return v;
}

// A missing system counts as not being in route mode, so callers need no null check of their own.
bool OrderRouteMode(const AISys* sys) { return sys && sys->pathMode; }

// Where the character stands for route purposes: its route point in route
// mode, else its position.
VuVec OrderRoutePoint(const AISys* sys, const AIBody* body) {
    // Only a creature has a route point; a body without one, which a player may be, is taken at
    // its real position.
    if (OrderRouteMode(sys) && body->creature)
        return body->creature->routePoint;
    return body->position;
}

// The character's route position (empty for a body without a creature).
AIPathProgress OrderRoutePos(const AIBody* body) {
    AIPathProgress pos{};
    // Copies the link and the progress along it as they are now; the result does not follow the
    // character afterwards.
    if (const AICreature* c = body ? body->creature : nullptr) {
        pos.path = c->path.path;
        pos.connection = c->path.connection;
        pos.direction = c->path.direction;
        pos.progress = c->path.progress;
    }
    return pos;
}

// Writes the movement goal.
void OrderGoal(AICreature* creature, const VuVec& point, float radius, const AIPathProgress* pos,
               int32_t mode, float range, AIBody* target) {
    // The modes used here are 1 to go to the point, 2 to move away from it, 3 to circle it and 7
    // to go straight there without the route.
    AICreature_SetMoveTarget(creature, &point, 0.0f, nullptr, mode, radius, nullptr, target);
    // A null position empties the goal progress, so that a route position left by an earlier goal
    // cannot be mistaken for this one's.
    creature->path.goalProgress = pos ? *pos : AIPathProgress{};
    creature->goalRange = range;
}

float OrderDistanceSq(const QoVec& a, const QoVec& b, bool xz) {
    const float dx = b.x - a.x;
    // Leaving out the height lets a creature count as near a point on a slope or ledge above or
    // below it.
    const float dy = xz ? 0.0f : b.y - a.y;
    const float dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

AIBody* OrderPlayer(const AISys* sys, int32_t which) {
    if (!sys)
        return nullptr;
    // Any number other than 0 means the second player. The result may be null, which the callers
    // have to expect.
    return which == 0 ? sys->firstPlayer : sys->secondPlayer;
}

const AICREATURE* OrderSpawn(AISys* sys, const AICreature* creature) {
    // The placement index 255 marks a creature with no placement, which therefore has no spawn
    // record.
    if (!sys || creature->placementIndex == 255)
        return nullptr;
    return AISys_GetCreatureByIndex(sys, creature->placementIndex);
}

int32_t OrderOwnerSlot(const AICreature* creature) {
    GameObject* thing = creature->body ? creature->body->thing : nullptr;
    // 255 stands for no player slot, and is also the answer when the hook or the thing is missing.
    return AIHost_PlayerSlot && thing ? AIHost_PlayerSlot(thing) : 255;
}

bool OrderOwnerOnGround(const AICreature* creature) {
    GameObject* thing = creature->body ? creature->body->thing : nullptr;
    // Without the hook or the thing the owner counts as standing on ground; otherwise "on_ground"
    // would hold up the arrival for good.
    return !AIHost_OnGround || !thing || AIHost_OnGround(thing) != 0;
}

// The facing point one unit ahead of a place along its yaw.
void OrderFacingPoint(AIScriptInst* instance, const QoVec& at, int32_t yaw) {
    // A yaw of 0 puts the point one unit along +z. A point is stored rather than an angle because
    // the creature faces a position.
    QoVec p = at;
    p.x += QoSinAng(yaw);
    p.z += QoCosAng(yaw);
    OrderStore(instance, 0, p);
}

// How a locator name is made from its words.
struct OrderNaming {
    // More than one of these may be set; OrderLocatorName settles which one counts.
    bool personal = false;
    bool indexed = false;
    int32_t random = 0;
};

// "%s_%d" with the owner's player slot ("indexed"), "%s_%s" with the
// owner's name ("personal"), "%s_%d" with a random number below n
// ("random=n"), else the name itself.
void OrderLocatorName(const AICreature* creature, const OrderNaming& naming, const char* name,
                      char (&out)[kOrderNameSize]) {
    // The first usable rule wins: slot, then owner's name, then random number. An owner without a
    // slot falls through to the next, so "indexed" and "personal" together work for both kinds of
    // owner. With the name "post", slot 1 gives "post_1" and "random=3" gives one of "post_0" to
    // "post_2".
    const int32_t slot = OrderOwnerSlot(creature);
    if (naming.indexed && slot != 255)
        std::snprintf(out, sizeof out, "%s_%d", name, slot);
    else if (naming.personal && creature->name)
        std::snprintf(out, sizeof out, "%s_%s", name, creature->name);
    else if (naming.random != 0)
        std::snprintf(out, sizeof out, "%s_%d", name,
                      RandIntRange(0, (naming.random < 0 ? -naming.random : naming.random) - 1));
    else
        std::snprintf(out, sizeof out, "%s", name);
}

// A naming word: true when it was one.
bool OrderNamingWord(AICreature* creature, AIScriptInst* instance, const char* word,
                     OrderNaming* naming) {
    // Returning false hands the word back to the caller, which then tries its own words on it.
    if (OrderIs(word, "personal"))
        naming->personal = true;
    else if (OrderIs(word, "indexed"))
        naming->indexed = true;
    else if (const char* n = OrderKeyed(word, "random")) {
        // Script text: a count beyond any name suffix (or no number) is none.
        const float v = OrderEval(creature, instance, n);
        // A value that is not a number fails both comparisons and becomes 0, which turns the
        // random suffix off. The cast drops the fraction, so 2.7 becomes 2.
        naming->random = v > -kOrderRandomMax && v < kOrderRandomMax ? int32_t(v) : 0;
    } else
        return false;
    return true;
}

// The wait of GoToOrigin and GoToLocator.
struct OrderWait {
    // Zero means that no fixed wait was given, and the two limits are consulted instead.
    float wait = 0.0f;
    float minTime = 0.0f;
    float maxTime = 0.0f;
};

bool OrderWaitWord(AICreature* creature, AIScriptInst* instance, const char* word,
                   OrderWait* wait) {
    // The three keys only collect values; OrderStartWait combines them after the last word, so
    // their order in the script does not matter.
    if (const char* v = OrderKeyed(word, "waittime"))
        wait->wait = OrderEval(creature, instance, v);
    else if (const char* v = OrderKeyed(word, "mintime"))
        wait->minTime = OrderEval(creature, instance, v);
    else if (const char* v = OrderKeyed(word, "maxtime"))
        wait->maxTime = OrderEval(creature, instance, v);
    else
        return false;
    return true;
}

// The wait timer: waittime, or a random time between mintime and maxtime,
// or 0.01 when mintime is not below maxtime.
void OrderStartWait(AIScriptInst* instance, const OrderWait& wait) {
    // A fixed wait beats the limits. With mintime 1, maxtime 3 and a random 0.5 the wait is 1 +
    // 0.5 × 2 = 2. The fallback of 0.01 is above zero, so arrival still takes at least one more
    // frame.
    float t = wait.wait;
    if (t == 0.0f)
        t = wait.minTime < wait.maxTime
                ? wait.minTime + QoRandFloat() * (wait.maxTime - wait.minTime)
                : 0.01f;
    instance->actionTimer = t;
}

// Arrival at the goal point: within goal range + 0.1 + speed × dt (XZ with
// "xz_rangecheck"); with "on_ground" only while the owner stands on ground.
bool OrderArrived(const AICreature* creature, const QoVec& goal, uint16_t flags, float dt) {
    // A creature in the air over its goal has not arrived yet, however near it is.
    if ((flags & kOrderOnGround) && !OrderOwnerOnGround(creature))
        return false;
    // The speed term covers the distance of one frame, so a fast creature cannot jump across the
    // goal between two checks. Goal range 0.2, speed 6 and dt 0.05 give 0.2 + 0.1 + 0.3 = 0.6.
    const float reach = creature->goalRange + kOrderArrivalSlack + creature->body->speed * dt;
    return OrderDistanceSq(creature->body->position, goal, (flags & kOrderXZ) != 0) < reach * reach;
}

// After arrival the wait counts down; the first arrived frame after it has
// run out finishes.
int32_t OrderWaitOut(AIScriptInst* instance, float dt) {
    // The test comes before the subtraction: a wait of 0.5 at 0.25 a frame uses up two arrived
    // frames, and the third returns 1. The callers get here only when arrived, so the wait stands
    // still while the creature is out of range.
    if (instance->actionTimer <= 0.0f)
        return 1;
    instance->actionTimer -= dt;
    return 0;
}

// ---- Following --------------------------------------------------------------

// Whether the route network offers no way from the follower to the target,
// so that a follower that may leave the route goes straight.
bool OrderGoStraight(const AICreature* follower, const AIBody* target) {
    // A target without a creature has no route position that could be compared.
    const AICreature* t = target->creature;
    if (!t)
        return true;
    const AIPathState& f = follower->path;
    const AIPathState& g = t->path;
    // No way can be looked up between different routes, or when either side is on no link.
    if (f.path != g.path || !f.connection || !g.connection)
        return true;
    // The target has left the path beside the follower's own link, so following the link would
    // bring the follower no nearer.
    if (!(g.state & kAIPathOnPath) && f.connection == g.connection)
        return true;
    if (follower->aiFlags & kAIFlagPathBlocked)
        return true;
    const AIPath* path = f.path;
    const int32_t from = f.connection->nodeA;
    const int32_t to = g.connection->nodeA;
    // The next-hop table is one row of nodeCount entries per start node: with 10 nodes, going from
    // 2 to 7 reads entry 27. Both indices are checked against the count before the read. In thread
    // mode 2 the table is not consulted.
    if (AIThread_GetMode() != 2 && path && path->nextHop && from != to && from < path->nodeCount &&
        to < path->nodeCount && path->nextHop[from * path->nodeCount + to] == kAIPathNone)
        return true;
    return false;
}

void OrderFollow(AISys* sys, AICreature* creature, AIBody* target, uint16_t flags) {
    VuVec point;
    int32_t mode = 1;
    // The choice is made anew on every call, so a follower that went straight returns to the route
    // as soon as a way exists.
    if (flags & kOrderOffPath) {
        if (OrderGoStraight(creature, target)) {
            point = target->position;
            mode = 7;
        } else {
            point = OrderRoutePoint(sys, target);
        }
    } else {
        point = OrderRoutePoint(sys, target);
    }
    // The target's route position goes along in mode 7 too; for a body without a creature it is
    // empty.
    const AIPathProgress pos = OrderRoutePos(target);
    OrderGoal(creature, point, (flags & kOrderIgnoreRadius) ? 0.0f : target->radius, &pos, mode,
              creature->goalRange, target);
}

// The words of the follow actions; any other word is the goal range.
void OrderFollowWords(AICreature* creature, AIScriptInst* instance, char** words, int32_t count,
                      bool faceWord) {
    // The flags may come in any order, and when several words give a range the last one stands.
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (OrderFiltered(creature, w))
            continue;
        if (OrderIs(w, "ignore_radius"))
            instance->scratchWord |= kOrderIgnoreRadius;
        else if (OrderIs(w, "can_go_off_path"))
            instance->scratchWord |= kOrderOffPath;
        else if (faceWord && OrderIs(w, "faceOpponent"))
            instance->scratchWord |= kOrderFace;
        else
            creature->goalRange = OrderEval(creature, instance, w);
    }
}

// ---- Circling ---------------------------------------------------------------

// A direction word (ANTICLOCKWISE, CLOCKWISE, REVERSE, and with `random`
// RANDOM): true when it was one.
bool OrderDirectionWord(AICreature* creature, const char* w, bool random) {
    // The side is kept on the creature, not the instance, so it survives from one action to the
    // next. REVERSE therefore turns round whatever the last circling left, including a flip made
    // in AICreature_SteerCircle.
    uint32_t& f = creature->moveFlags;
    if (OrderIs(w, "ANTICLOCKWISE"))
        f &= ~kAIMoveCircleSide;
    else if (OrderIs(w, "CLOCKWISE"))
        f |= kAIMoveCircleSide;
    else if (OrderIs(w, "REVERSE"))
        f ^= kAIMoveCircleSide;
    else if (random && OrderIs(w, "RANDOM"))
        f = QoRandFloat() < 0.5f ? (f | kAIMoveCircleSide) : (f & ~kAIMoveCircleSide);
    else
        return false;
    return true;
}

// The goal range needs the real distance, hence the square root that the arrival checks do
// without.
float OrderXZDistance(const QoVec& a, const QoVec& b) {
    return std::sqrt(OrderDistanceSq(a, b, true));
}

// CirclePlayer and CircleOpponent around a character.
int32_t OrderCircleCharacter(AISys* sys, AIScriptInst* instance, AICreature* creature,
                             AIBody* target, char** words, int32_t count, int32_t firstCall,
                             bool random) {
    if (firstCall) {
        // Only noted during the loop and applied after it, so that "currentdist" beats a number
        // wherever it stands among the words.
        bool currentDist = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w) || OrderDirectionWord(creature, w, random))
                continue;
            if (OrderIs(w, "facing"))
                instance->scratchWord |= kOrderFace;
            else if (OrderIs(w, "can_go_off_path"))
                instance->scratchWord |= kOrderOffPath;
            else if (OrderIs(w, "currentdist"))
                currentDist = true;
            else
                creature->goalRange = OrderEval(creature, instance, w);
        }
        if (currentDist && target)
            creature->goalRange = OrderXZDistance(creature->body->position, target->position);
    }
    // With nobody to circle the action goes on running and leaves the goal as it was, ready for a
    // target to appear.
    if (!target)
        return 0;
    // Read again on every call, so the circle travels with its target.
    const VuVec centre =
        (instance->scratchWord & kOrderOffPath) ? target->position : OrderRoutePoint(sys, target);
    const AIPathProgress pos = OrderRoutePos(target);
    OrderGoal(creature, centre, target->radius, &pos, 3, creature->goalRange, nullptr);
    // A pointer to the live position is stored, so the creature goes on facing the target as it
    // moves, without a further copy.
    if (instance->scratchWord & kOrderFace)
        creature->faceTarget = &target->position;
    return 0;
}

// The move-away actions: mode 2 from the target's route point.
void OrderMoveAway(AISys* sys, AICreature* creature, AIBody* target) {
    const AIPathProgress pos = OrderRoutePos(target);
    OrderGoal(creature, OrderRoutePoint(sys, target), target->radius, &pos, 2, creature->goalRange,
              nullptr);
}

// RetreatFrom...: every word the filter leaves sets the goal range (1 when
// none).
int32_t OrderRetreat(AISys* sys, AIScriptInst* instance, AICreature* creature, AICreature* from,
                     char** words, int32_t count, int32_t firstCall) {
    if (firstCall) {
        // Set before the words are read, so that a range left by an earlier action does not carry
        // over.
        creature->goalRange = 1.0f;
        for (int32_t i = 0; i < count; ++i)
            if (!OrderFiltered(creature, words[i]))
                creature->goalRange = OrderEval(creature, instance, words[i]);
    }
    // Without an opponent the action neither ends nor changes the goal.
    if (from && from->body)
        OrderMoveAway(sys, creature, from->body);
    return 0;
}

int32_t OrderMoveAwayFromPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                char** words, int32_t count, int32_t firstCall, int32_t which) {
    // Looked up on every call, as the player may come or go while the action runs.
    AIBody* player = OrderPlayer(sys, which);
    if (firstCall) {
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w))
                continue;
            if (OrderIs(w, "face"))
                instance->scratchWord |= kOrderFace;
            else
                creature->goalRange = OrderEval(creature, instance, w);
        }
        // Outside route mode the manager steers by a wander behaviour, which has to be accepted
        // before its avoidance is set. The goal range has been read by now and serves as the
        // radius to avoid. Players count from 1 there, so which 0 becomes 1 and which 1 becomes 2.
        if (sys && !OrderRouteMode(sys) && sys->manager &&
            sys->manager->SetBehaviour(creature, kAIBehaviourWander))
            sys->manager->SetWanderAvoidance(creature, creature->goalRange, which + 1);
    }
    if (player) {
        // The goal is written even when the manager has taken over the wandering, so both modes
        // have one to work from.
        OrderMoveAway(sys, creature, player);
        if (instance->scratchWord & kOrderFace)
            creature->faceTarget = &player->position;
    }
    return 0;
}

// ---- Nodes ------------------------------------------------------------------

// The route position at a node on its first link; false when it has none.
bool OrderNodePos(AIPath* path, AIPathNode* node, AIPathProgress* pos) {
    // A node with no links has no place on the route, and the caller then ends the action.
    if (!node->connectionCount || !node->connections || !node->connections[0])
        return false;
    AIPathConnection* c = node->connections[0];
    // Progress runs from 0 at nodeA to 1 at nodeB, and the direction starts out pointing towards
    // the far end: 1 from nodeA, 0 from nodeB.
    const bool atA = AIPath_Node(path, c->nodeA) == node;
    *pos = AIPathProgress{path, c, uint8_t(atA ? 1 : 0), atA ? 0.0f : 1.0f};
    return true;
}

AIPath* OrderRoute(AISys* sys, const AICreature* creature) {
    // The creature's own route goes before the level's. The result may be null when there is
    // neither.
    return creature->path.path ? creature->path.path : sys->paths.levelPath;
}

// GoToNode, GoToNodeRandom and MoveAwayFromNode: the node chosen on the
// first call is kept in the scratch locator.
int32_t OrderNodeGoal(AISys* sys, AIScriptInst* instance, AICreature* creature, bool away) {
    // The scratch locator is an untyped pointer: the node actions keep a path node in it, the
    // locator actions a locator. An action may only read back the type it stored itself.
    AIPathNode* node = static_cast<AIPathNode*>(instance->scratchLocator);
    AIPath* path = sys ? OrderRoute(sys, creature) : nullptr;
    AIPathProgress pos{};
    // Anything missing ends the action instead of leaving it to run without a goal.
    if (!node || !path || !OrderNodePos(path, node, &pos))
        return 1;
    const float dSq = OrderDistanceSq(creature->body->position, node->position, true);
    // Going ends inside the node's radius and moving away ends outside it, both in XZ. With a
    // squared radius of 4, a squared distance of 3 finishes the first and 5 finishes the second.
    if (away) {
        if (dSq > node->radiusSq)
            return 1;
    } else if (dSq <= node->radiusSq) {
        return 1;
    }
    OrderGoal(creature, node->position, 0.0f, &pos, away ? 2 : 1, creature->goalRange, nullptr);
    return 0;
}

// The first word names the node; every further word is the goal range.
int32_t OrderNodeAction(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                        int32_t count, int32_t firstCall, bool away) {
    // The instance is not checked here, so the callers have to do it first.
    if (!creature || !creature->body || !sys)
        return 1;
    if (firstCall) {
        const char* name = nullptr;
        for (int32_t i = 0; i < count; ++i) {
            if (OrderFiltered(creature, words[i]))
                continue;
            if (!name)
                name = words[i];
            else
                creature->goalRange = OrderEval(creature, instance, words[i]);
        }
        // Without a name the action keeps running with no goal, whereas a name that matches no
        // node ends it.
        if (!name)
            return 0;
        // Moving away puts a creature without a route on the level's route; going to a node leaves
        // its route alone.
        if (away && !creature->path.path && sys->paths.levelPath)
            AICreature_SetRoute(creature, sys->paths.levelPath);
        instance->scratchLocator = AIPath_FindNode(sys, OrderRoute(sys, creature), name);
        if (!instance->scratchLocator)
            return 1;
    }
    // Later calls come here after a first call that found no name among the words.
    if (!instance->scratchLocator)
        return 0;
    return OrderNodeGoal(sys, instance, creature, away);
}

// ---- Senses -----------------------------------------------------------------

enum OrderSense { kSenseView, kSenseHear, kSenseMaxHeight, kSenseMinHeight };

int32_t OrderSense(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                   int32_t count, int32_t firstCall, OrderSense sense) {
    // The whole work is done in the first call, and the action reports itself finished either way.
    if (!creature || !creature->body || !firstCall)
        return 1;
    AIBody* body = creature->body;
    float value = 1.0f;
    // The value comes from the spawn record if there is one, else from the host's default for the
    // character type, else it stays 1. A script word replaces it last.
    if (const AICREATURE* spawn = OrderSpawn(sys, creature)) {
        // Indexed by the sense, so the order must match the OrderSense enum, as must the two
        // arrays below.
        const float values[] = {spawn->viewDistance, spawn->hearingDistance, spawn->maxViewHeight,
                                spawn->minViewHeight};
        value = values[sense];
    } else {
        const AIHostTypeFloatFn hooks[] = {AIHost_DefaultViewDistance, AIHost_DefaultHearDistance,
                                           AIHost_DefaultMaxViewHeight,
                                           AIHost_DefaultMinViewHeight};
        // Type 0 is used when the type cannot be asked for.
        const int32_t type =
            AIHost_CharacterType && body->thing ? AIHost_CharacterType(body->thing) : 0;
        if (hooks[sense])
            value = hooks[sense](type);
    }
    // No word at all means the same as "default".
    if (count >= 1 && !OrderIs(words[0], "default"))
        value = OrderEval(creature, instance, words[0]);
    float* out[] = {&body->viewDistance, &body->hearDistance, &body->maxViewHeight,
                    &body->minViewHeight};
    *out[sense] = value;
    return 1;
}

// ---- Route links ------------------------------------------------------------

// The flag word for travel along the link towards node `to`.
uint32_t* OrderWordToward(AIPathConnection* c, int32_t to) {
    // Each direction of a link has its own word. On a link from node 3 to node 7, travel to 3 uses
    // kindA and travel to 7 uses kindB. Any index that is not nodeA selects kindB, so the caller
    // must pass one of the link's ends.
    return c->nodeA == to ? &c->kindA : &c->kindB;
}

// Both point into the script's words and are not copies, so they last only as long as the words
// do.
struct OrderLinkWords {
    const char* from = nullptr;
    const char* to = nullptr;
};

// Words with other keys are passed over, which lets each action mix its own words in. A missing
// name stays null.
OrderLinkWords OrderReadLinkWords(char** words, int32_t count) {
    OrderLinkWords out;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* v = OrderKeyed(words[i], "from"))
            out.from = v;
        else if (const char* v = OrderKeyed(words[i], "to"))
            out.to = v;
    }
    return out;
}

// The link between the two named nodes of the current route, null none.
AIPathConnection* OrderFindLink(AISys* sys, const OrderLinkWords& names, int32_t* first,
                                int32_t* second) {
    // The names are looked up on the level's route, whatever route the creature itself is on.
    AIPath* path = sys ? sys->paths.levelPath : nullptr;
    if (!path || !names.from || !names.to)
        return nullptr;
    AIPathNode* a = AIPath_FindNode(sys, path, names.from);
    AIPathNode* b = AIPath_FindNode(sys, path, names.to);
    // A node has no link to itself, so equal ends are refused like unknown ones. Past this point
    // the pointers are turned into indices, which requires both nodes to lie in this route's node
    // array.
    if (!a || !b || a == b)
        return nullptr;
    *first = int32_t(a - path->nodes);
    *second = int32_t(b - path->nodes);
    return AIPath_FindConnection(sys, path, *first, *second);
}

}  // namespace

// Follows with no flags set: along the route, with the target's radius and the creature's present
// goal range.
void AICreature_Follow(AISys* sys, AICreature* creature, AIBody* target) {
    if (creature && target)
        OrderFollow(sys, creature, target, 0);
}

// The host's hook may supply an origin of its own; the spawn record is used when it is absent or
// gives null. The result points at the stored position and is null when neither has one.
const QoVec* AICreature_Origin(AISys* sys, AICreature* creature) {
    if (!creature)
        return nullptr;
    if (AIHost_CreatureOrigin)
        if (const QoVec* origin = AIHost_CreatureOrigin(sys, creature))
            return origin;
    const AICREATURE* spawn = OrderSpawn(sys, creature);
    return spawn ? &spawn->position : nullptr;
}

// ---- Following and circling ---------------------------------------------------

int32_t AIRuntime_FollowOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall)
        OrderFollowWords(creature, instance, words, count, true);
    // Read on every call, so a change of opponent is picked up while the action runs.
    AICreature* opponent = creature->opponent;
    if (opponent && opponent->body) {
        OrderFollow(sys, creature, opponent->body, instance->scratchWord);
        // The face target is only written when asked for; otherwise whatever the creature faced
        // before stays.
        if (instance->scratchWord & kOrderFace)
            creature->faceTarget = &opponent->body->position;
    }
    return 0;
}

int32_t AIRuntime_FollowPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall)
        OrderFollowWords(creature, instance, words, count, false);
    // Only the first player is followed. While there is none, the action waits with its goal
    // unchanged.
    if (AIBody* player = OrderPlayer(sys, 0))
        OrderFollow(sys, creature, player, instance->scratchWord);
    return 0;
}

int32_t AIRuntime_Circle(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                         int32_t count, int32_t firstCall, float) {
    // The first player must exist even though the circle does not lie around him; without him the
    // action ends.
    if (!creature || !creature->body || !instance || !OrderPlayer(sys, 0))
        return 1;
    if (firstCall) {
        bool currentDist = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w) || OrderDirectionWord(creature, w, false))
                continue;
            if (OrderIs(w, "facing")) {
                instance->scratchWord |= kOrderFace;
            } else if (OrderIs(w, "currentdist")) {
                currentDist = true;
            } else if (const char* name = OrderKeyed(w, "locator")) {
                // An unknown locator sets no centre, and the words go on being read.
                if (const AILOCATOR* l = AISys_GetLocatorPos(sys, name)) {
                    OrderStore(instance, 1, l->position);
                    instance->scratchWord |= kOrderCentreStored;
                }
            } else if (QoStrIStr(w, "current_position")) {
                // The position is copied on the first call, so the circle stays where the creature
                // stood when the action began.
                OrderStore(instance, 1, creature->body->position);
                instance->scratchWord |= kOrderCentreStored;
            } else if (OrderIs(w, "origin")) {
                // Only the flag is kept: the origin itself is fetched on each call and may
                // therefore move.
                if (OrderSpawn(sys, creature))
                    instance->scratchWord |= kOrderCentreSpawn;
            } else {
                creature->goalRange = OrderEval(creature, instance, w);
            }
        }
        // Done after the loop because the word that names the centre may come after "currentdist".
        // A stored centre goes before the origin, as it does below.
        if (currentDist) {
            VuVec centre = creature->body->position;
            if (instance->scratchWord & kOrderCentreStored)
                centre = OrderLoad(instance, 1);
            else if (instance->scratchWord & kOrderCentreSpawn)
                if (const QoVec* o = AICreature_Origin(sys, creature))
                    centre = *o;
            creature->goalRange = OrderXZDistance(creature->body->position, centre);
        }
    }
    // With no centre named, the creature's own position is used on each call, so the centre moves
    // along with it.
    VuVec centre = creature->body->position;
    AIPathProgress pos = OrderRoutePos(creature->body);
    if (instance->scratchWord & kOrderCentreStored) {
        centre = OrderLoad(instance, 1);
        // A fixed centre has no place on the route, so the creature's own route position must not
        // be passed as the goal's.
        pos = AIPathProgress{};
    } else if (instance->scratchWord & kOrderCentreSpawn) {
        if (const QoVec* o = AICreature_Origin(sys, creature))
            centre = *o;
        pos = AIPathProgress{};
    }
    OrderGoal(creature, centre, 0.0f, &pos, 3, creature->goalRange, nullptr);
    if (instance->scratchWord & kOrderFace) {
        // The centre is a local variable and the creature keeps a pointer, so it is copied into
        // slot 0. Slot 1 still holds the stored centre for the next call.
        OrderStore(instance, 0, centre);
        creature->faceTarget = OrderPoint(instance, 0);
    }
    return 0;
}

int32_t AIRuntime_CirclePlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    // The last argument leaves RANDOM out of the direction words for this action.
    return OrderCircleCharacter(sys, instance, creature, OrderPlayer(sys, 0), words, count,
                                firstCall, false);
}

int32_t AIRuntime_CircleOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    // A missing opponent is passed on as null; the words are still read on the first call, and
    // circling begins once there is one.
    AIBody* target = creature->opponent ? creature->opponent->body : nullptr;
    return OrderCircleCharacter(sys, instance, creature, target, words, count, firstCall, true);
}

// ---- Moving away --------------------------------------------------------------

int32_t AIRuntime_MoveAwayFromOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall) {
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w))
                continue;
            // Unlike "faceOpponent" in the follow action, the word here is plain "face".
            if (OrderIs(w, "face"))
                instance->scratchWord |= kOrderFace;
            else if (OrderIs(w, "endatgoalrange"))
                instance->scratchWord |= kOrderEndAtRange;
            else
                creature->goalRange = OrderEval(creature, instance, w);
        }
    }
    AICreature* opponent = creature->opponent;
    // Tested after the words, which are given only on the first call and would otherwise be lost.
    if (!opponent || !opponent->body)
        return 0;
    const VuVec from = OrderRoutePoint(sys, opponent->body);
    // The end test measures in XZ from the opponent's route point, the same point the creature
    // moves away from. With a goal range of 5 it finishes at a squared distance of 25 or more.
    // Without the word the action runs until something else ends it.
    if ((instance->scratchWord & kOrderEndAtRange) &&
        OrderDistanceSq(creature->body->position, from, true) >=
            creature->goalRange * creature->goalRange)
        return 1;
    OrderMoveAway(sys, creature, opponent->body);
    if (instance->scratchWord & kOrderFace)
        creature->faceTarget = &opponent->body->position;
    return 0;
}

int32_t AIRuntime_RetreatFromOpponent(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    return OrderRetreat(sys, instance, creature, creature->opponent, words, count, firstCall);
}

int32_t AIRuntime_RetreatFromNearestOpponent(AISys* sys, AIScriptInst* instance,
                                             AICreature* creature, char** words, int32_t count,
                                             int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    // Differs from the action above only in whom it retreats from; the nearest opponent may change
    // between calls.
    return OrderRetreat(sys, instance, creature, creature->nearestOpponent, words, count,
                        firstCall);
}

int32_t AIRuntime_MoveAwayFromPlayer(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    return OrderMoveAwayFromPlayer(sys, instance, creature, words, count, firstCall, 0);
}

int32_t AIRuntime_MoveAwayFromPlayer2(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                      char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    // Index 1 selects the second player and becomes player 2 in the manager's wander avoidance.
    return OrderMoveAwayFromPlayer(sys, instance, creature, words, count, firstCall, 1);
}

// ---- Nodes --------------------------------------------------------------------

int32_t AIRuntime_GoToNode(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    // OrderNodeAction checks the creature and the system but reads the instance unchecked.
    if (!instance)
        return 1;
    return OrderNodeAction(sys, instance, creature, words, count, firstCall, false);
}

int32_t AIRuntime_MoveAwayFromNode(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float) {
    if (!instance)
        return 1;
    return OrderNodeAction(sys, instance, creature, words, count, firstCall, true);
}

int32_t AIRuntime_GoToNodeRandom(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                 char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance || !sys)
        return 1;
    if (firstCall) {
        // Every word the filter leaves is a node name here, so unlike GoToNode this action takes
        // no goal range.
        const char* names[kOrderRespawnNames];
        int32_t n = 0;
        for (int32_t i = 0; i < count && n < kOrderRespawnNames; ++i)
            if (!OrderFiltered(creature, words[i]))
                names[n++] = words[i];
        if (n == 0)
            return 0;
        // Drawn once and kept in the scratch locator, so the creature heads for the same node
        // until it gets there.
        const char* name = names[RandIntRange(0, n - 1)];
        instance->scratchLocator = AIPath_FindNode(sys, OrderRoute(sys, creature), name);
        if (!instance->scratchLocator)
            return 1;
    }
    if (!instance->scratchLocator)
        return 0;
    return OrderNodeGoal(sys, instance, creature, false);
}

// ---- Locators and the origin ----------------------------------------------------

int32_t AIRuntime_GoToOrigin(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    if (!creature || !creature->body || !instance)
        return 1;
    const AICREATURE* spawn = OrderSpawn(sys, creature);
    const QoVec* origin = AICreature_Origin(sys, creature);
    // Both are needed: the origin may come from the host, but the yaw to face at the end is the
    // spawn record's.
    if (!spawn || !origin)
        return 1;
    if (firstCall) {
        // A close default, replaced by either a bare number or "goalrange=".
        creature->goalRange = 0.2f;
        OrderWait wait;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w) || OrderWaitWord(creature, instance, w, &wait))
                continue;
            if (OrderIs(w, "xz_rangecheck"))
                instance->scratchWord |= kOrderXZ;
            else if (const char* v = OrderKeyed(w, "goalrange"))
                creature->goalRange = OrderEval(creature, instance, v);
            else
                creature->goalRange = OrderEval(creature, instance, w);
        }
        // Only after the loop are all the wait words known.
        OrderStartWait(instance, wait);
        OrderFacingPoint(instance, *origin, spawn->yaw);
    }
    VuVec goal;
    goal.Set(origin->x, origin->y, origin->z, 1.0f);
    // Written on every call, including those spent waiting, so a creature pushed away heads back.
    OrderGoal(creature, goal, 0.0f, nullptr, 1, creature->goalRange, nullptr);
    if (!OrderArrived(creature, goal, instance->scratchWord, dt))
        return 0;
    // The creature turns to the spawn direction only after arriving; on the way the face target is
    // left alone.
    creature->faceTarget = OrderPoint(instance, 0);
    return OrderWaitOut(instance, dt);
}

int32_t AIRuntime_GoToLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall) {
        OrderNaming naming;
        OrderWait wait;
        const AILOCATOR* locator = nullptr;
        bool named = false;
        bool teleport = false;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            // Naming words act only on a name that follows them, because the full name is built as
            // soon as "name" is met. "personal name post" uses the owner's name, "name post
            // personal" does not.
            if (OrderFiltered(creature, w) || OrderNamingWord(creature, instance, w, &naming) ||
                OrderWaitWord(creature, instance, w, &wait))
                continue;
            // Both words take the next word as the locator's name and need one to be there; when
            // several are given the last one counts.
            if ((OrderIs(w, "name") || OrderIs(w, "teleport")) && i + 1 < count) {
                teleport = teleport || OrderIs(w, "teleport");
                char name[kOrderNameSize];
                OrderLocatorName(creature, naming, words[++i], name);
                locator = AISys_GetLocatorPos(sys, name);
                // Set even if the lookup failed, so that a wrong name ends the action instead of
                // sending the creature to the instance's locator.
                named = true;
            } else if (const char* v = OrderKeyed(w, "goalrange")) {
                // Without this word the creature's present goal range stays, as this action sets
                // no default of its own.
                creature->goalRange = OrderEval(creature, instance, v);
            } else if (OrderIs(w, "on_ground")) {
                instance->scratchWord |= kOrderOnGround;
            } else if (OrderIs(w, "xz_rangecheck")) {
                instance->scratchWord |= kOrderXZ;
            } else if (OrderIs(w, "face_opponent")) {
                instance->scratchWord |= kOrderFaceOpponent;
            } else if (OrderIs(w, "ignore_path")) {
                instance->scratchWord |= kOrderIgnorePath;
            } else if (OrderIs(w, "must_reach_destination")) {
                instance->scratchWord |= kOrderMustReach;
            }
        }
        if (!named)
            locator = instance->locator;
        if (!locator)
            return 1;
        // Ends in the first call, whether or not the host offers a teleport.
        if (teleport) {
            if (AIHost_Teleport && creature->body->thing)
                AIHost_Teleport(creature->body->thing, &locator->position);
            return 1;
        }
        // The locator is kept for the later calls, which do not read the words again. The cast
        // only fits the pointer into the untyped field; the locator is not written through it.
        instance->scratchLocator = const_cast<AILOCATOR*>(locator);
        OrderStartWait(instance, wait);
        OrderFacingPoint(instance, locator->position, locator->yaw);
    }
    const AILOCATOR* locator = static_cast<const AILOCATOR*>(instance->scratchLocator);
    if (!locator)
        return 1;
    const uint16_t flags = instance->scratchWord;
    VuVec goal;
    goal.Set(locator->position.x, locator->position.y, locator->position.z, 1.0f);
    // Mode 7 goes straight to the locator; mode 1 uses the route.
    OrderGoal(creature, goal, 0.0f, nullptr, (flags & kOrderIgnorePath) ? 7 : 1,
              creature->goalRange, nullptr);
    // This takes effect during the whole journey, whereas the locator's own direction is faced
    // only on arrival.
    if (flags & kOrderFaceOpponent) {
        if (creature->opponent && creature->opponent->body)
            creature->faceTarget = &creature->opponent->body->position;
    }
    // The host is asked again on each blocked call until it accepts. Acceptance ends the action at
    // once, without the wait.
    if ((flags & kOrderMustReach) && (creature->aiFlags & kAIFlagPathBlocked) &&
        AIHost_ForceMoveTo && creature->body->thing &&
        AIHost_ForceMoveTo(creature->body->thing, &locator->position))
        return 1;
    if (!OrderArrived(creature, goal, flags, dt))
        return 0;
    // Skipped with "face_opponent", which would otherwise lose its target on every arrived frame.
    if (!(flags & kOrderFaceOpponent))
        creature->faceTarget = OrderPoint(instance, 0);
    return OrderWaitOut(instance, dt);
}

int32_t AIRuntime_SetLocator(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    OrderNaming naming;
    const char* base = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        // Unlike GoToLocator, this gathers every word before building the name, so naming words
        // may stand after "name=" as well.
        if (OrderNamingWord(creature, instance, w, &naming))
            continue;
        if (const char* v = OrderKeyed(w, "name"))
            base = v;
    }
    // Cleared first, so a call without a name leaves the instance with no locator.
    instance->locator = nullptr;
    if (!base)
        return 1;
    char name[kOrderNameSize];
    OrderLocatorName(creature, naming, base, name);
    // An unknown name stores null. GoToLocator, FaceLocator and SetRespawnLocator fall back on
    // this field when their words name nothing.
    instance->locator = AISys_GetLocatorPos(sys, name);
    return 1;
}

int32_t AIRuntime_FaceLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall) {
        // The instance's locator serves unless a word names another.
        instance->scratchLocator = instance->locator;
        for (int32_t i = 0; i < count; ++i) {
            if (!QoStrIStr(words[i], "name"))
                continue;
            if (const char* v = OrderKeyed(words[i], "name"))
                instance->scratchLocator = AISys_GetLocatorPos(sys, v);
            ++i;
        }
    }
    const AILOCATOR* locator = static_cast<const AILOCATOR*>(instance->scratchLocator);
    // Without a locator the action goes on running and the creature's face target stays as it was.
    if (!locator)
        return 0;
    // Points at the locator itself, so the creature also follows a locator that moves.
    creature->faceTarget = const_cast<QoVec*>(&locator->position);
    return 1;
}

int32_t AIRuntime_SetRespawnLocator(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t, float) {
    if (!creature || !creature->body || !instance)
        return 1;
    AILOCATOR* found[kOrderRespawnNames];
    int32_t n = 0;
    bool clear = false;
    for (int32_t i = 0; i < count; ++i) {
        if (OrderIs(words[i], "clear"))
            clear = true;
        else if (const char* v = OrderKeyed(words[i], "locator"))
            if (AILOCATOR* l = AISys_GetLocatorPos(sys, v); l && n < kOrderRespawnNames)
                found[n++] = l;
    }
    // The order decides: the instance's locator is the default, a found name replaces it, and
    // "clear" beats both wherever it stands.
    creature->respawnLocator = instance->locator;
    if (n > 0)
        creature->respawnLocator = found[RandIntRange(0, n - 1)];
    if (clear)
        creature->respawnLocator = nullptr;
    return 1;
}

int32_t AIRuntime_ResetToOrigin(AISys* sys, AIScriptInst*, AICreature* creature, char**, int32_t,
                                int32_t, float) {
    // A creature without a spawn record is left where it is, even if the host could supply an
    // origin.
    if (!creature || !creature->body || !OrderSpawn(sys, creature))
        return 1;
    const QoVec* origin = AICreature_Origin(sys, creature);
    if (origin && AIHost_Teleport && creature->body->thing)
        AIHost_Teleport(creature->body->thing, origin);
    return 1;
}

int32_t AIRuntime_FollowPath(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float dt) {
    if (!creature || !creature->body || !instance)
        return 1;
    if (firstCall) {
        // These values hold for every key the script leaves out: no timing and no avoidance,
        // pauses of about 2 and a path length of 5.
        float minTime = 0.0f, maxTime = 0.0f, between = 0.0f, jitter = 0.0f;
        float pause = 2.0f, pauseJitter = 1.0f, length = 5.0f, avoid = 0.0f;
        // Ties each key to the variable it fills, so the loop below needs no branch per key.
        struct {
            const char* key;
            float* value;
        } const keys[] = {{"mintime", &minTime},
                          {"maxtime", &maxTime},
                          {"seconds_between_pauses", &between},
                          {"intra_pause_jitter_seconds", &jitter},
                          {"pause_length_seconds", &pause},
                          {"pause_length_jitter_seconds", &pauseJitter},
                          {"wander_path_length", &length},
                          {"player_avoid_rad", &avoid}};
        for (int32_t i = 0; i < count; ++i) {
            const char* w = words[i];
            if (OrderFiltered(creature, w))
                continue;
            bool taken = false;
            for (const auto& k : keys)
                if (const char* v = OrderKeyed(w, k.key)) {
                    *k.value = OrderEval(creature, instance, v);
                    taken = true;
                    break;
                }
            // A word that matches no key is taken as the run time itself.
            if (!taken)
                instance->actionTimer = OrderEval(creature, instance, w);
        }
        // A usable pair of limits replaces a run time given as a plain number.
        if (minTime < maxTime) {
            const float r1 = QoRandFloat();
            const float r2 = QoRandFloat();
            instance->actionTimer = (1.0f - r1) * minTime + r2 * maxTime;
        }
        // The flag remembers that there was a time at all. Without it a timer of zero would end
        // the action on its first call instead of letting it run on.
        if (instance->actionTimer > 0.0f)
            instance->scratchWord |= kOrderTimed;
        // Outside route mode the manager does the wandering, and its settings follow only if it
        // accepts the behaviour.
        if (sys && !OrderRouteMode(sys) && sys->manager &&
            sys->manager->SetBehaviour(creature, kAIBehaviourWander)) {
            sys->manager->SetWanderParameters(creature, length, between, jitter, pause,
                                              pauseJitter);
            // Sent even without a radius, as player 0 with radius 0, so that avoidance set by an
            // earlier action does not go on.
            sys->manager->SetWanderAvoidance(creature, avoid > 0.0f ? avoid : 0.0f,
                                             avoid > 0.0f ? 1 : 0);
        }
    }
    // In route mode the creature must be on a link first. The run time does not count down while
    // it waits for one.
    if (OrderRouteMode(sys) && (!creature->path.path || !creature->path.connection))
        return 0;
    // A member of a formation heads for its slot; any other creature gets mode 4, which carries no
    // goal point.
    if (creature->formation.formation)
        AICreature_FormationTarget(creature);
    else
        AICreature_SetMoveTarget(creature, nullptr, 0.0f, nullptr, 4);
    if (instance->scratchWord & kOrderTimed) {
        instance->actionTimer -= dt;
        // Checked after the subtraction, so the frame that uses up the time is also the one that
        // ends the action.
        if (instance->actionTimer <= 0.0f)
            return 1;
    }
    return 0;
}

// ---- Senses and parameters ------------------------------------------------------

int32_t AIRuntime_SetViewDistance(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    return OrderSense(sys, instance, creature, words, count, firstCall, kSenseView);
}
int32_t AIRuntime_SetHearDistance(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    return OrderSense(sys, instance, creature, words, count, firstCall, kSenseHear);
}
int32_t AIRuntime_SetMaxViewHeight(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float) {
    return OrderSense(sys, instance, creature, words, count, firstCall, kSenseMaxHeight);
}
int32_t AIRuntime_SetMinViewHeight(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                   char** words, int32_t count, int32_t firstCall, float) {
    return OrderSense(sys, instance, creature, words, count, firstCall, kSenseMinHeight);
}

int32_t AIRuntime_SetParam(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t, float) {
    // The creature may be null here, unlike in most actions; only the spawn record's defaults
    // depend on it.
    if (!instance || !instance->script)
        return 1;
    const AICREATURE* spawn = creature ? OrderSpawn(sys, creature) : nullptr;
    // The words come in pairs of name and value. An unknown name advances by one word only, so its
    // value is tried as a name next.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t p = AIScript_ParamIndex(instance->script, words[i]);
        if (p < 0)
            continue;
        const char* value = words[++i];
        float& param = instance->params[p];
        // The spawn record's value counts only if its flag bit is set, else the script's own
        // default is used. Bit 0 is not a parameter's: parameter 0 has bit 1 and parameter 2 has
        // bit 3, value 8.
        if (OrderIs(value, "default"))
            param = spawn && (spawn->flags & (2u << p)) ? spawn->scriptParams[p]
                                                        : instance->script->params[p].value;
        else if (const char* inc = OrderKeyed(value, "inc"))
            param += OrderEval(creature, instance, inc);
        else if (const char* dec = OrderKeyed(value, "dec"))
            param -= OrderEval(creature, instance, dec);
        else
            param = OrderEval(creature, instance, value);
    }
    return 1;
}

// ---- Route links ------------------------------------------------------------------

int32_t AIRuntime_BlockPath(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                            int32_t firstCall, float) {
    // The link is changed once; further calls do nothing.
    if (!firstCall)
        return 1;
    int32_t first = 0, second = 0;
    AIPathConnection* c = OrderFindLink(sys, OrderReadLinkWords(words, count), &first, &second);
    if (!c)
        return 1;
    bool both = false, clear = false;
    for (int32_t i = 0; i < count; ++i) {
        // Both words may stand anywhere. "FALSE" is matched with regard to case, unlike the
        // others, and lifts the block instead of setting it.
        both = both || OrderIs(words[i], "bothways");
        clear = clear || std::strcmp(words[i], "FALSE") == 0;
    }
    auto apply = [clear](uint32_t* word) {
        *word = clear ? (*word & ~kAIConnBlocked) : (*word | kAIConnBlocked);
    };
    // The AI thread's route search reads the kind words.
    AIThread_Lock();
    // Only travel from the first node to the second is affected, unless "bothways" is given. The
    // lookup is finished before the lock is taken, so it is held just for the writes.
    apply(OrderWordToward(c, second));
    if (both)
        apply(OrderWordToward(c, first));
    AIThread_Unlock();
    return 1;
}

int32_t AIRuntime_PathConnectionMaxLength(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                          char** words, int32_t count, int32_t, float) {
    int32_t first = 0, second = 0;
    AIPathConnection* c = OrderFindLink(sys, OrderReadLinkWords(words, count), &first, &second);
    if (!c)
        return 1;
    // Without a "length" word the limit is 0, which means none: both marks are then cleared below.
    float limit = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = OrderKeyed(words[i], "length"))
            limit = OrderEval(creature, instance, v);
    // Too long by the same rule as the per-frame link refresh
    // (AIPath_UpdateConnections): beyond the limit and the radii of the
    // link's own two nodes.
    c->maxLength = limit;
    // The system can be used unchecked, since a link is found only when it and its level route
    // exist.
    const AIPath* path = sys->paths.levelPath;
    const float radii = path->nodes[first].radius + path->nodes[second].radius;
    AIThread_Lock();
    // With a limit of 10 and radii of 1 and 2, a link is too long above 13; at exactly 13 it is
    // still allowed. Both directions get the same mark, as length does not depend on direction.
    if (limit != 0.0f && c->length > limit + radii) {
        c->kindA |= kAIConnTooLong;
        c->kindB |= kAIConnTooLong;
    } else {
        c->kindA &= ~kAIConnTooLong;
        c->kindB &= ~kAIConnTooLong;
    }
    AIThread_Unlock();
    return 1;
}

int32_t AIRuntime_PathConnectionObstacle(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                         int32_t count, int32_t, float) {
    int32_t first = 0, second = 0;
    AIPathConnection* c = OrderFindLink(sys, OrderReadLinkWords(words, count), &first, &second);
    // Only links marked as controlled can be opened or closed by a script; on others the action
    // does nothing.
    if (!c || !(c->kindA & kAIConnControlled))
        return 1;
    bool open = false;
    for (int32_t i = 0; i < count; ++i)
        open = open || OrderIs(words[i], "open");
    // Without the word "open" the link is closed, so no separate word for closing is needed.
    c->open = open ? 1 : 0;
    return 1;
}
