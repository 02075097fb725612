/*
 * Decides, for one creature at a time, the point it should make for next, and hands that to
 * AICreature_Steer or to the creature's route. AIManager::SteerCreature is the way in: it runs the
 * creature's behaviour, or FollowGoal on its route when it has none, and then updates the mover if
 * the creature is flagged as moving. Behaviours keep timers, headings and flags between calls,
 * while goal, area, zone mask and route live on the creature. PathToTarget and Wander make the
 * route on first use and refill it when the goal or leg changes. PathToTarget's stuck check also
 * relies on Tick to count its timer down.
 */
#include "dovidaz/ai/NavSteer.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qofile/qotimer.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cfloat>

namespace {

// How long an off-graph creature waits before it looks for the nearest area.
constexpr float kNavSteerOffGraphWait = 2.0f;
// The stuck check: how far a creature must move, and how long it has.
constexpr float kNavSteerStuckRadius = 0.8f;
// In seconds, like the dt that Tick subtracts. The shorter time is used after a teleport along a
// route, so a creature put at a bad crossing is looked at again sooner.
constexpr float kNavSteerStuckTime = 10.0f;
constexpr float kNavSteerStuckRouteTime = 3.0f;
// A wander heading is drawn again at most this many times while it points
// at the player.
constexpr int32_t kNavSteerHeadingDraws = 16;

VuVec NavSteerDown() { return VuVecMake(0.0f, -1.0f, 0.0f, 0.0f); }

// a - b, w = 1.
VuVec NavSteerSub(const QoVec& a, const QoVec& b) {
    return VuVecMake(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The vector at unit length (zero stays zero), w = 1.
VuVec NavSteerUnit(const VuVec& v) {
    // Works on a copy, so the caller's vector keeps its length.
    VuVec u = v;
    u.Normalise();
    return u;
}

// The creature may stand in the area: a zone shared with the mask (any for
// mask 0) and not a closed zone.
// Whether one of the manager's graphs still holds the node (only its address
// is compared): a goal area that a rebuild or a graph's deletion freed is
// not used.
bool NavSteerHeld(AIManager* manager, const ConvexNode* node) {
    for (ConvexGraph* g = manager->graphs.Head(); g; g = g->Next())
        if (g->HasNode(node))
            return true;
    return false;
}

// The closed bit wins over everything, even a mask of 0. Null gives false, so callers can pass an
// area they failed to find.
bool NavSteerUsable(const ConvexNode* node, uint32_t mask) {
    return node && (mask == 0 || (node->zones & mask)) && !(node->zones & kConvexNodeClosedZone);
}

// Seen by the game's view camera: the sphere of the body is not culled.
bool NavSteerVisible(const AIBody* body) {
    // Without a view camera the answer is false, and PathToTarget then searches at its
    // distance-based interval.
    const QoCamera* camera = AI_GetViewCamera();
    return camera && QoCameraCullSphere(camera, &body->position, body->radius, nullptr) == 0;
}

// The route's current destination target into *point; the point is kept
// without a current blob.
void NavSteerCurrentDest(const AIRoute* route, VuVec* point) {
    VuVec target;
    if (route->CurrentDestTarget(&target))
        point->Set(target.x, target.y, target.z, 1.0f);
}

// Where the walk through a closed region stands: the area and its next
// edge to look at.
struct NavSteerWalkStep {
    ConvexNode* area;
    // Null once the area's edges are used up; the walk then pops this step.
    ConvexEdge* edge;
};

// The player the wander keeps away from, when the mode names one that is
// there.
const AIBody* NavSteerAvoidedPlayer(const AISys* sys, int32_t mode) {
    // Any mode but 1 and 2 gives null, including the -1 that SetWanderParameters stores.
    if (!sys)
        return nullptr;
    if (mode == 1)
        return sys->firstPlayer;
    if (mode == 2)
        return sys->secondPlayer;
    return nullptr;
}

// The forward vector turned about y by a random angle, times the length.
void NavSteerRandomHeading(VuVec* heading, float length) {
    const QoVec forward = {0.0f, 0.0f, 1.0f};
    QoVec turned;
    // A draw of 0.25 gives 16384 of the 65536 units. The turn is about y, so the heading stays
    // level.
    QoVecRotateY(&turned, &forward, QoAngFromUnits(QoRandFloat() * 65536.0f));
    heading->Set(turned.x * length, turned.y * length, turned.z * length, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// The manager's side

AIBehaviour* AIBehaviour::Create(AIManager* manager, int32_t kind) {
    switch (kind) {
        case kAIBehaviourPathToTarget:
            return new PathToTarget(manager);
        case kAIBehaviourDirectToTarget:
            return new DirectToTarget(manager);
        case kAIBehaviourWander:
            return new Wander(manager);
        case kAIBehaviourCircleTarget:
            return new CircleTarget(manager);
        case kAIBehaviourRetreat:
            return new Retreat(manager);
        default:
            // The creature then has no behaviour, and SteerCreature falls back to FollowGoal on
            // its route.
            return nullptr;
    }
}

// Asking for the kind already in place returns the same object with its timers and settings
// intact, so this can be called repeatedly. A change of kind deletes the old behaviour even when
// the new kind is unknown, so the caller must store the result, null included, over its old
// pointer.
AIBehaviour* AIManager::ReplaceBehaviour(AIBehaviour* behaviour, int32_t kind) {
    if (behaviour && behaviour->kind == kind)
        return behaviour;
    if (behaviour) {
        // It leaves the list of the manager that made it, which may be
        // another scene's.
        AIManager* home = behaviour->manager ? behaviour->manager : this;
        for (AIBehaviour* b = home->behaviours.Head(); b; b = b->Next())
            if (b == behaviour) {
                // Unlinked before the delete, or the list would keep a freed node. The break
                // matters too, since the loop would otherwise step on from a removed one.
                home->behaviours.Remove(behaviour);
                break;
            }
        delete behaviour;
    }
    AIBehaviour* made = AIBehaviour::Create(this, kind);
    if (made)
        behaviours.InsertAfter(made, nullptr);
    return made;
}

AIBehaviour* AIManager::SetBehaviour(AICreature* creature, int32_t kind) {
    if (!creature)
        return nullptr;
    creature->behaviour = ReplaceBehaviour(creature->behaviour, kind);
    return creature->behaviour;
}

// Also switches player avoidance off (mode -1, radius 0), so SetWanderAvoidance has to come after
// this call to have an effect.
void AIManager::SetWanderParameters(AICreature* creature, float legLength, float pauseEvery,
                                    float pauseJitter, float pauseLength, float pauseLengthJitter) {
    AIBehaviour* b = SetBehaviour(creature, kAIBehaviourWander);
    if (!b)
        return;
    // The cast holds because SetBehaviour returns either null or a behaviour of the kind asked
    // for.
    Wander* w = static_cast<Wander*>(b);
    w->SetLegLength(legLength);
    w->SetPauseEvery(pauseEvery);
    w->SetPauseJitter(pauseJitter);
    w->SetPauseLength(pauseLength);
    w->SetPauseLengthJitter(pauseLengthJitter);
    w->SetAvoidMode(-1);
    w->SetAvoidRadius(0.0f);
}

// Leaves leg length and pauses as they are when the creature already wanders; otherwise it starts
// on the defaults of a fresh Wander.
void AIManager::SetWanderAvoidance(AICreature* creature, float avoidRadius, int32_t avoidMode) {
    AIBehaviour* b = SetBehaviour(creature, kAIBehaviourWander);
    if (!b)
        return;
    Wander* w = static_cast<Wander*>(b);
    w->SetAvoidRadius(avoidRadius);
    w->SetAvoidMode(avoidMode);
}

void AIManager::SteerCreature(AICreature* creature, AIBody* body) {
    if (!creature)
        return;
    if (creature->behaviour) {
        creature->behaviour->Steer(creature, aiSystem);
    } else {
        if (!creature->route)
            creature->route = NewRoute();
        if (creature->route)
            creature->route->FollowGoal(creature, body, aiSystem);
    }
    // The flags are read after steering, so a change made by the behaviour counts in this same
    // call.
    if ((creature->aiFlags & kAIFlagMoving) && !(creature->aiFlags & kAIFlagNoMover)) {
        if (!creature->mover) {
            creature->mover = NewMover();
            // Init runs once, when the mover is made; later calls only update it.
            if (creature->mover)
                creature->mover->Init(owner, body);
        }
        if (creature->mover)
            creature->mover->Update(creature, body, aiSystem);
    }
}

// ---------------------------------------------------------------------------
// Straight at the goal

bool DirectToTarget::Steer(AICreature* creature, AISys*) {
    AICreature_Steer(creature, creature->goalPoint, creature->goalValue);
    return true;
}

// ---------------------------------------------------------------------------
// A path over the graph

bool PathToTarget::Steer(AICreature* c, AISys* sys) {
    AIBody* body = c->body;
    if (!body || !manager)
        return true;
    // Returns true so that an exit can clear the stuck check and leave Steer in one statement. The
    // next CheckStuck then arms afresh from wherever the body is.
    auto disarm = [this] {
        stuckTimer = 0.0f;
        stuckArmed = 0;
        return true;
    };
    if (AIHost_InSpecialState && AIHost_InSpecialState(body->thing))
        return disarm();
    const bool freeMoving =
        sys && sys->levelFlag && AIHost_MovesFreely && AIHost_MovesFreely(body->thing);
    const VuVec s = VuVecMake(c->position.x, c->position.y, c->position.z);
    const float r = body->radius;
    ConvexNode* a = c->area;
    const uint32_t mask = c->zoneMask;

    AIBody* object = c->goalObject;
    VuVec goal;
    ConvexNode* target = nullptr;
    // A goal creature's own position and area are read on each call, so a moving target is tracked
    // without anyone updating goalPoint.
    if (object && object->creature) {
        goal = object->creature->position;
        target = object->creature->area;
    } else if (object) {
        goal = object->position;  // an object without a creature: its body
    } else {
        goal = c->goalPoint;
    }
    goal.w = 1.0f;
    // Tested before any use below, because NavSteerUsable reads the node's zones and would touch
    // freed memory.
    if (c->goalArea && !NavSteerHeld(manager, c->goalArea))
        c->goalArea = nullptr;  // freed since it was set: found again below the goal
    if (!target)
        target = c->goalArea;
    if (!target)
        target = manager->FindNodeBelow(goal, NavSteerDown());

    AIRoute* route = c->route;
    if (!route)
        route = c->route = manager->NewRoute();

    if (a) {
        if (NavSteerUsable(a, mask))
            c->aiFlags &= ~kAIFlagNoArrival;
        // Being in any area ends the off-graph wait, even an area the mask refuses. The clock is
        // stored only on the first call off the graph, so the wait runs from that moment.
        offGraph = 0;
    } else if (!offGraph) {
        offGraph = 1;
        offGraphTime = manager->clock;
    }
    const bool searching = manager->IsSearchOwner(c);

    ++counter;
    const float q = QoVecDistSqrOnly(&s, &c->goalPoint);
    // Calls between searches grow with the squared distance to goalPoint. Within 5 units the
    // interval is 1; at 10 units it is 1 + (100 - 25) / 5 = 16 calls.
    const int64_t interval = q < 25.0f ? 1 : 1 + int64_t(QoFtoI((q - 25.0f) / 5.0f));
    const bool hasBlobs = route && !route->IsEmpty();
    bool nearest = false;
    // A pending request, a chain on a visible body, or being the manager's current search owner
    // skips the interval. The last one matters because the graph search is time-sliced and its
    // owner has to keep calling to get on with it.
    if (counter >= interval || (route && route->searchPending) ||
        (hasBlobs && NavSteerVisible(body)) || searching) {
        counter = 0;
        if (!NavSteerUsable(target, mask)) {
            VuVec at;
            if (ConvexNode* n = manager->FindNearestNode(goal, mask, &at)) {
                VuVec centre;
                n->GetCentre(&centre);
                target = n;
                // The goal moves to the nearest usable area, 5% of the way from the point found to
                // the area's centre, which takes it off the border. With the point at x = 10 and
                // the centre at x = 20 it lands on 10.5.
                goal = VuVecMake(at.x + (centre.x - at.x) * 0.05f, at.y + (centre.y - at.y) * 0.05f,
                                 at.z + (centre.z - at.z) * 0.05f);
                nearest = true;
            }
        }
        // The creature itself stands nowhere usable. In a refused or closed area it acts at once;
        // off the graph it waits kNavSteerOffGraphWait first, so a short gap in the area lookup
        // does not send it elsewhere.
        if (!NavSteerUsable(a, mask) &&
            (!offGraph || manager->clock - offGraphTime >= kNavSteerOffGraphWait)) {
            ConvexNode* n = nullptr;
            // From a closed area the way out through its edges is preferred, as the nearest node
            // by distance may not be connected to it.
            if (a && (a->zones & kConvexNodeClosedZone))
                n = NearestPassableNeighbour(a, s, mask, c->capabilityFlags, r);
            if (!n)
                n = manager->FindNearestNode(s, mask, nullptr);
            if (n) {
                VuVec centre;
                n->GetCentre(&centre);
                const VuVec away = NavSteerUnit(NavSteerSub(centre, s));
                // One body radius past the centre as seen from the creature, so that it walks well
                // into the area. This replaces the real goal until the creature stands on usable
                // ground, when kAIFlagNoArrival is cleared above.
                goal =
                    VuVecMake(centre.x + away.x * r, centre.y + away.y * r, centre.z + away.z * r);
                target = n;
                c->aiFlags |= kAIFlagNoArrival;
                nearest = true;
            }
        }
        // A chain that already ends in the target area is kept, even if the goal has moved inside
        // that area; Follow gets the current goal on every call.
        if (route && (route->IsEmpty() || (target && route->EndArea() != target)))
            route->FindPath(c, s, goal, r, c->capabilityFlags, a, target, mask);
    }

    if (route && !route->IsEmpty()) {
        // While a chain exists, it alone decides the steering and the direct code below is not
        // reached. Null makes the stuck check use goalPoint where the route offers no better
        // destination.
        if (route->Follow(c, s, goal))
            return disarm();
        CheckStuck(c, sys, nullptr);
        return true;
    }

    float arrival = c->goalRadius;
    float value = c->goalValue;
    if (nearest) {
        // The goal is a substitute here, so goalRadius, which belongs to the real one, must not
        // count as arrival.
        arrival = 0.0f;
        value = a ? r : 0.0f;
    }
    if (QoVecDistSqrOnly(&s, &goal) <= arrival * arrival) {
        stuckArmed = 0;
        stuckTimer = 0.0f;
        // Steering at its own position holds the creature in place. The route is cleared as well,
        // so the next goal starts from an empty chain.
        AICreature_Steer(c, body->position, 0.1f);
        if (route)
            route->Clear();
        if (freeMoving) {
            if (AIHost_MovesFreely && AIHost_ForceMoveTo &&
                ((object && !AIHost_MovesFreely(object->thing)) ||
                 (!object && c->goalPoint.y > s.y))) {
                const VuVec jump = VuVecMake(c->goalPoint.x + 0.001f, c->goalPoint.y + 0.001f,
                                             c->goalPoint.z + 0.001f);
                AIHost_ForceMoveTo(body->thing, &jump);
            }
            AICreature_Steer(c, c->goalPoint, 0.4f);
        }
        return true;
    }
    // In the target area, or with no area to path from, the creature heads straight for the goal.
    // Otherwise it is still waiting for a path, and only a freely moving one is steered meanwhile.
    if (target == a || !a) {
        AICreature_Steer(c, goal, value);
        if (!a) {
            CheckStuck(c, sys, &goal);
            return true;
        }
    } else if (freeMoving) {
        AICreature_Steer(c, c->goalPoint, 0.4f);
    }
    return disarm();
}

// The exits of the closed region are collected depth first (edges in list
// order, each area walked once); a walk that runs out of list nodes goes on
// with what it has collected.
ConvexNode* PathToTarget::NearestPassableNeighbour(ConvexNode* start, const VuVec& point,
                                                   uint32_t mask, uint32_t capabilityFlags,
                                                   float width) {
    // An area that is not closed is its own answer. Null means no exit could be passed or memory
    // ran out at the start; the caller then takes the nearest node.
    if (!start || !(start->zones & kConvexNodeClosedZone))
        return start;
    CMList<ConvexNode*> walked;
    CMList<ConvexEdge*> exits;
    CMList<NavSteerWalkStep> stack;
    if (!walked.AddTail(start) || !stack.AddTail({start, start->edges.Head()}))
        return nullptr;
    while (auto* top = stack.Tail()) {
        NavSteerWalkStep& step = top->value;
        ConvexEdge* e = step.edge;
        if (!e) {
            stack.Remove(top);
            continue;
        }
        // Moved on before anything is pushed, so that when this area is on top again the walk
        // resumes at its next edge.
        step.edge = e->CSListLink<ConvexEdge>::Next();
        ConvexNode* d = e->GetDestination();
        if (!d)
            continue;
        if (d->zones & kConvexNodeClosedZone) {
            // Marking the area as walked before pushing it ends the walk on regions whose edges
            // form loops.
            if (!walked.Find(&d) && walked.AddTail(d))
                stack.AddTail({d, d->edges.Head()});
        } else if (!exits.Find(&e)) {
            exits.AddTail(e);
        }
    }
    ConvexNode* best = nullptr;
    float bestDistance = FLT_MAX;
    for (auto* l = exits.Head(); l; l = CMList<ConvexEdge*>::NodeOf(l->next)) {
        ConvexEdge* e = l->value;
        // Passability is tested on the exit edges only; edges between closed areas are followed
        // without it.
        if (!e->CanPass(capabilityFlags, width, mask))
            continue;
        // Squared distance from the creature to the edge's minPoint, not to the nearest place
        // along the edge. On a tie the exit collected first wins.
        const float d = QoVecDistSqrOnly(&e->minPoint, &point);
        if (d < bestDistance) {
            bestDistance = d;
            best = e->GetDestination();
        }
    }
    return best;
}

void PathToTarget::Tick(const float* dt) {
    // May end slightly below zero; CheckStuck treats zero and less alike as run out.
    if (dt && stuckTimer > 0.0f)
        stuckTimer -= *dt;
}

// Compares the body's position now with the one stored when the check was armed. It does nothing
// until the timer runs out, then either starts over because the body has moved or looks for a
// place to put it.
void PathToTarget::CheckStuck(AICreature* c, AISys* sys, const VuVec* point) {
    AIBody* body = c->body;
    if (!body)
        return;
    const VuVec& at = body->position;
    auto arm = [this](const QoVec& where, float time) {
        stuckArmed = 1;
        stuckPosition.Set(where.x, where.y, where.z, 1.0f);
        stuckRadius = kNavSteerStuckRadius;
        stuckTimer = time;
    };
    if (!stuckArmed)
        arm(at, kNavSteerStuckTime);
    if (stuckTimer > 0.0f)
        return;
    // Moved far enough, so a new period starts from here. With a radius of 0.8 the limit is 0.64:
    // a move of 0.5 gives 0.25 and counts as stuck, a move of 1 does not.
    if (QoVecDistSqrOnly(&stuckPosition, &at) >= stuckRadius * stuckRadius) {
        arm(at, kNavSteerStuckTime);
        return;
    }
    const float r = body->radius;
    // The timer stays expired on this return, so the test is repeated on each call until the body
    // moves or the check is cleared.
    if (!AIHost_PointBlocked || !AIHost_PointBlocked(&at, r))
        return;
    VuVec destination = point ? *point : c->goalPoint;
    float time = kNavSteerStuckTime;
    bool allowed = true;
    AIRoute* route = c->route;
    if (route && !route->IsEmpty()) {
        ConvexNode* next = route->current ? AIBlob_Destination(route->current->item) : nullptr;
        if (next) {
            allowed = false;
            // An excluded next area rules the teleport out altogether, rather than falling back to
            // the goal point.
            if (!next->IsExcluded(0)) {
                NavSteerCurrentDest(route, &destination);
                time = kNavSteerStuckRouteTime;
                allowed = true;
            }
        } else {
            NavSteerCurrentDest(route, &destination);
            time = kNavSteerStuckRouteTime;
        }
    }
    if ((sys && sys->levelFlag) || !AIHost_Teleport)
        return;
    if (AIHost_PointBlocked(&destination, r) && allowed) {
        // Armed at the destination, so the next period measures movement from there and not from
        // the old spot.
        arm(destination, time);
        AIHost_Teleport(body->thing, &destination);
    }
}

// ---------------------------------------------------------------------------
// Wandering

Wander::Wander(AIManager* m) : AIBehaviour(m, kAIBehaviourWander) {
    heading.Set(0.0f, 0.0f, 1.0f, 1.0f);
    legStart.Set(0.0f, 0.0f, 0.0f, 1.0f);
    lastPosition.Set(0.0f, 0.0f, 0.0f, 1.0f);
    playerPosition.Set(0.0f, 0.0f, 0.0f, 1.0f);
    randomPoint.Set(0.0f, 0.0f, 0.0f, 1.0f);
    // Stamped here so that the first Steer measures time since construction and not since tick
    // zero.
    QoTimerGetTicks(&timerStamp);
}

bool Wander::Steer(AICreature* c, AISys* sys) {
    AIBody* body = c->body;
    if (!body || !manager)
        return true;
    uint64_t now = 0;
    QoTimerGetTicks(&now);
    // In milliseconds. A stamp later than now counts as no time, since the unsigned subtraction
    // would otherwise wrap to a huge value.
    const float elapsed = QoTimerTicksToMilliseconds(now >= timerStamp ? now - timerStamp : 0);
    timerStamp = now;

    const VuVec s = VuVecMake(c->position.x, c->position.y, c->position.z);
    const float r = body->radius;
    ConvexNode* a = c->area;
    const uint32_t mask = c->zoneMask;
    // Keeps away only from a player the mode names, and only once that
    // player's position has been taken; any other mode keeps away from
    // nobody, whatever the radius.
    auto takePlayer = [&] {
        if (const AIBody* player = NavSteerAvoidedPlayer(sys, avoidMode)) {
            playerPosition.Set(player->position.x, player->position.y, player->position.z, 1.0f);
            // Never cleared here, so if the player goes away the last position taken still counts.
            playerTaken = 1;
        }
    };
    auto avoiding = [&] { return (avoidMode == 1 || avoidMode == 2) && playerTaken; };
    auto tooClose = [&] {
        return avoiding() && QoVecDistSqrOnly(&s, &playerPosition) < avoidRadius * avoidRadius;
    };

    takePlayer();
    if (tooClose()) {
        AICreature_Steer(c,
                         VuVecMake(s.x + (s.x - playerPosition.x), s.y + (s.y - playerPosition.y),
                                   s.z + (s.z - playerPosition.z)),
                         0.0f);
        // The old leg may lead back to the player, so a fresh heading is drawn once the creature
        // is clear.
        newLeg = 1;
        return true;
    }

    if (paused) {
        pauseLeft -= elapsed;
        // No steering call is made during a pause. When it ends, the code goes on to the route in
        // the same call.
        if (pauseLeft > 0.0f)
            return true;
        pauseLeft = 0.0f;
        paused = 0;
    } else if (pauseEvery > 0.0f) {
        nextPause -= elapsed;
        if (nextPause <= 0.0f) {
            paused = 1;
            const float u = QoRandFloat();
            const float w = QoRandFloat();
            // Spread evenly around pauseEvery and turned from seconds to milliseconds: 10 with a
            // jitter of 2 and a draw of 0.25 gives (10 + 2 * 0.5) * 1000 = 11000. The floor of 0
            // covers a jitter larger than the base.
            nextPause = QoFMax(0.0f, (pauseEvery + pauseJitter * (1.0f - 2.0f * u)) * 1000.0f);
            pauseLeft = QoFMax(0.0f, (pauseLength + pauseJitter * (1.0f - 2.0f * w)) * 1000.0f);
            return true;
        }
    }

    AIRoute* route = c->route;
    if (!route)
        route = c->route = manager->NewRoute();
    if (!route)
        return true;

    if (route->IsEmpty() || walked > legLength || newLeg) {
        newLeg = 0;
        NavSteerRandomHeading(&heading, legLength);
        takePlayer();
        if (tooClose()) {
            heading = NavSteerUnit(NavSteerSub(s, playerPosition));
            heading.ScaleInPlace(legLength);
            heading.w = 1.0f;
        } else if (avoiding() && avoidRadius > 0.0f) {
            const VuVec toPlayer = NavSteerSub(playerPosition, s);
            for (int32_t draws = 0; toPlayer.Dot(heading) > 0.7f && draws < kNavSteerHeadingDraws;
                 ++draws)
                NavSteerRandomHeading(&heading, legLength);
        }
        legStart = s;
        route->BuildWanderPath(legStart, heading, &legLength, r, c->capabilityFlags, a, 0, mask);
        // No chain could be built, so the creature wanders inside its area instead. A new random
        // point is drawn when it has stopped or has walked a leg's length; until then it keeps the
        // old one. The route stays empty, so each call first tries to build a chain again.
        if (route->IsEmpty() && a) {
            if (!(c->aiFlags & kAIFlagMoving) || walked > legLength) {
                a->RandomPoint(&randomPoint);
                randomPoint.w = 1.0f;
                walked = 0.0f;
            } else {
                walked += VuVecDistance(lastPosition, s);
            }
            AICreature_Steer(c, randomPoint, 3.0f * r);
            lastPosition = s;
            lastArea = a;
            return true;
        }
        walked = 0.0f;
        VuVec end;
        if (route->EndPoint(&end))
            heading.Set(end.x - legStart.x, end.y - legStart.y, end.z - legStart.z, end.w);
    }

    const VuVec aim =
        VuVecMake(legStart.x + heading.x * legLength, legStart.y + heading.y * legLength,
                  legStart.z + heading.z * legLength);
    // Only on the step into an area outside the mask, so the way back is requested once and not on
    // each call spent there. lastArea must therefore be updated after this test.
    if (mask && a && a != lastArea && !(a->zones & mask))
        LeaveZone(c, sys);
    if (!route->IsEmpty())
        route->Follow(c, legStart, aim);
    // Adds up real movement, so a leg ends after legLength walked even if its chain is not
    // finished.
    walked += VuVecDistance(lastPosition, s);
    lastPosition = s;
    lastArea = a;
    return true;
}

void Wander::LeaveZone(AICreature* c, AISys* sys) {
    // The game has no origin for a creature outside any formation: then the
    // creature stays on its way.
    const QoVec* origin = AIHost_CreatureOrigin ? AIHost_CreatureOrigin(sys, c) : nullptr;
    AIBody* body = c->body;
    AIRoute* route = c->route;
    if (!origin || !body || !route || !manager)
        return;
    const VuVec h = VuVecMake(origin->x, origin->y, origin->z);
    const uint32_t mask = c->zoneMask;
    ConvexNode* n = manager->FindNodeBelow(h, NavSteerDown());
    // When the origin is over no area of the creature's zones, the first node of its current graph
    // that shares one stands in. If there is none, FindPath gets a null target area.
    if (!n || !(n->zones & mask)) {
        n = nullptr;
        if (c->area && c->area->graph)
            for (ConvexNode* k = c->area->graph->FirstNode(); k && !n; k = k->Next())
                if (k->zones & mask)
                    n = k;
    }
    const VuVec s = VuVecMake(c->position.x, c->position.y, c->position.z);
    // The creature's own mask is not passed, because the area it starts from shares no zone with
    // it.
    route->FindPath(c, s, h, body->radius, c->capabilityFlags, c->area, n, 0xFEFF);
}

// ---------------------------------------------------------------------------
// Circling

bool CircleTarget::Steer(AICreature* c, AISys*) {
    AIBody* body = c->body;
    if (!body)
        return true;
    const float radius = QoFMax(c->goalValue, c->goalRadius);
    const VuVec& g = c->goalPoint;
    // Gives the yaw from goal to body and the height difference, so the circle lies at the body's
    // height.
    const VuVec d = NavSteerSub(body->position, g);
    const int32_t angle = AIYawFromRadians(VuATan2(d.x, d.z));
    const QoVec onCircle = {0.0f, d.y, radius};
    QoVec turned;
    QoVecRotateY(&turned, &onCircle, angle);
    // The point on the circle in the body's direction, with one point 0.5 to either side of it.
    // With the goal at the origin, the body at (0, 0, 6) and radius 4, it is (0, 0, 4) and the
    // side points are at x = 0.5 and x = -0.5. Aiming at one of them corrects the distance and
    // moves the creature round.
    const VuVec centre = VuVecMake(g.x + turned.x, g.y + turned.y, g.z + turned.z);
    const QoVec ahead = {0.0f, 0.0f, 0.5f};
    QoVec sideA, sideB;
    QoVecRotateY(&sideA, &ahead, QoAngleTurnA(angle, 0x4000));
    QoVecRotateY(&sideB, &ahead, QoAngleTurnB(angle, 0x4000));
    const VuVec p1 = VuVecMake(centre.x + sideA.x, centre.y + sideA.y, centre.z + sideA.z);
    const VuVec p2 = VuVecMake(centre.x + sideB.x, centre.y + sideB.y, centre.z + sideB.z);
    auto side = [&] { return (c->moveFlags & kAIMoveCircleSide) ? p1 : p2; };
    auto overGround = [&](const VuVec& p) {
        // The probe starts 0.5 above the point, so ground level with it or slightly higher is
        // still found below.
        ConvexNode* n = manager->FindNodeBelow(VuVecMake(p.x, p.y + 0.5f, p.z), NavSteerDown());
        return n && !n->IsExcluded(c->zoneMask);
    };
    AICreature_Steer(c, side(), 0.0f);
    // manager is tested first because overGround uses it. If this side has no ground the creature
    // turns round, and the flipped flag keeps it going that way on later calls. If neither side
    // has ground the flag is flipped back and the aim is the midpoint, straight in towards the
    // circle.
    if ((circleFlags & 0x2) && manager && !overGround(side())) {
        c->moveFlags ^= kAIMoveCircleSide;
        AICreature_Steer(c, side(), 0.0f);
        if (!overGround(side())) {
            c->moveFlags ^= kAIMoveCircleSide;
            AICreature_Steer(
                c, VuVecMake((p1.x + p2.x) * 0.5f, (p1.y + p2.y) * 0.5f, (p1.z + p2.z) * 0.5f),
                0.0f);
        }
    }
    c->moveFlags |= kAIMoveCircling;
    radiusUsed = radius;
    // Bit 0x1 mirrors the side in use; the other bits, such as the 0x2 read above, are kept.
    circleFlags = uint8_t((circleFlags & ~0x1) | ((c->moveFlags & kAIMoveCircleSide) ? 0x1 : 0x0));
    return true;
}

// ---------------------------------------------------------------------------
// Backing away

bool Retreat::Steer(AICreature* c, AISys*) {
    AIBody* body = c->body;
    if (!body)
        return true;
    const VuVec& bp = body->position;
    const VuVec& g = c->goalPoint;
    VuVec d = VuVecMake(bp.x - g.x, 0.0f, bp.z - g.z, 0.0f);
    const float length = d.Length();
    if (length != 0.0f)
        d.ScaleInPlace(c->goalRadius / length);
    else
        d.Set(c->goalRadius, 0.0f, 0.0f, 0.0f);
    VuVec t = VuVecMake(g.x + d.x, g.y + d.y, g.z + d.z);
    const float e = QoVecDistXZ(&bp, &t, nullptr);
    if (e > 0.1f) {
        // Aims at most 0.1 ahead, at the body's height. With the goal at x = 0, the body at x = 2
        // and goalRadius 5, the full target is x = 5 and the step ends at x = 2.1. A body farther
        // out than goalRadius is drawn back in the same way.
        const float f = 0.1f / e;
        t = VuVecMake(bp.x + (t.x - bp.x) * f, bp.y, bp.z + (t.z - bp.z) * f);
    }
    AICreature_Steer(c, t, 0.0f);

    ConvexNode* a = c->area;
    const float r = body->radius;
    const VuVec u = NavSteerUnit(NavSteerSub(t, bp));
    // One body radius past the step, so the test below is about where the body's leading side
    // would be.
    const VuVec q = VuVecMake(t.x + u.x * r, t.y + u.y * r, t.z + u.z * r);
    if (a) {
        PolyPlane_ChooseUp();
        PolyPlane_SetHandedness(0);
        float best = FLT_MAX;
        const VuVec probeStart = VuVecMake(q.x, q.y + 100.0f, q.z);
        const VuVec probe = VuVecMake(0.0f, -200.0f, 0.0f, 0.0f);
        // A vertical line from 100 above to 100 below that point. A miss means the step would
        // leave the area, so an edge to leave by is looked for.
        if (!a->IntersectSegment(probeStart, probe, &best)) {
            // With a single exit, refusing the previous area could leave the creature no way out.
            if (a->edges.GetCount() == 1)
                previousArea = nullptr;
            const VuVec w = NavSteerUnit(NavSteerSub(q, bp));
            float bestScore = -FLT_MAX;
            bool found = false;
            VuVec bestCrossing = bp;
            for (ConvexEdge* x = a->edges.Head(); x; x = x->CSListLink<ConvexEdge>::Next()) {
                ConvexNode* dest = x->GetDestination();
                if (!dest || dest == previousArea || dest->IsExcluded(c->zoneMask))
                    continue;
                VuVec k;
                x->ComputeCrossing(&k, bp, q, 2.0f * r);
                // The cosine between the way to the crossing and the way wanted: 1 is straight on,
                // -1 straight back. The highest wins, so even a crossing behind the creature is
                // taken if nothing better exists.
                const float score = NavSteerUnit(NavSteerSub(k, bp)).Dot(w);
                if (score > bestScore) {
                    bestScore = score;
                    bestCrossing = k;
                    found = true;
                }
            }
            if (found) {
                const VuVec way = NavSteerUnit(NavSteerSub(bestCrossing, bp));
                // Keeps the length of the planned step and changes only its direction, towards the
                // chosen crossing.
                const float reach = QoVecDistXZ(&t, &bp, nullptr);
                AICreature_Steer(
                    c, VuVecMake(bp.x + way.x * reach, bp.y + way.y * reach, bp.z + way.z * reach),
                    0.0f);
                previousArea = a;
                return true;
            }
            // No exit is left, so the creature is held at its own position.
            AICreature_Steer(c, c->position, 1.0f);
        }
    }
    previousArea = a;
    return true;
}

// ---------------------------------------------------------------------------
// Movers (filled by the creature-mover work)
