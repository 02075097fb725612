// Route blobs, the wander chain a goal-less creature walks, the chain's end
// and destination queries, and the goal following of a creature that has no
// steering behaviour.
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/PolyEars.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/pholmworld.h"

#include <cfloat>

namespace {

// The cap is tested before the crossing and again before the free point of the same pass, so a
// chain stops at 100 blobs even when the leg length asks for more.
constexpr int32_t kNavWalkMaxBlobs = 100;
constexpr int32_t kNavWalkRecentBlobs = 10;
constexpr float kNavWalkPi = 3.14158f;
// A creature with a chain that moves slower than this counts as standing still in FollowGoal.
constexpr float kNavWalkStillSpeed = 1.0f / 8388608.0f;  // 2^-23
constexpr int32_t kNavWalkStuckReplan = 4;

// Whether the edge was crossed by one of the last blobs of the chain, or a
// blob left the area the edge leads into.
bool NavWalkUsedRecently(const AIRoute* route, const ConvexEdge* edge) {
    int32_t looked = 0;
    // Free points use up the count too: in a chain that alternates crossings and free points, ten
    // blobs cover just five edges.
    for (const AIBlob* b = route->blobs.Tail(); b && looked < kNavWalkRecentBlobs;
         b = b->Prev(), ++looked) {
        const ConvexEdge* crossed = AIBlob_Edge(b->item);
        if (!crossed)
            continue;
        // The second test keeps the chain out of areas it has just left: after crossing from A to
        // B and from B to C, an edge from C into A is refused because the first crossing is owned
        // by A.
        if (crossed == edge || crossed->owner == edge->destination)
            return true;
    }
    return false;
}

// Appends a blob; false when no memory is left (the chain ends there).
bool NavWalkAppend(AIRoute* route, AStarItem* item, const QoVec& point, float radius) {
    AIBlob* blob = new AIBlob(item, point.x, point.y, point.z, radius);
    if (!blob)
        return false;
    route->blobs.InsertAfter(blob, nullptr);
    return true;
}

// Whether a ray from the start along the vector meets something in the
// world (mask word 0xFFFD); no world: nothing is met.
bool NavWalkRayHits(PholmWorld* world, const VuVec& start, const VuVec& vector) {
    if (!world)
        return false;
    PholmRayQuery query;
    // The vector goes in at full length, not as a unit direction, so a caller passes the whole way
    // to the end point.
    query.Init(PholmVec{start.x, start.y, start.z, 1.0f},
               PholmVec{vector.x, vector.y, vector.z, 0.0f});
    query.SetId(0xFFFD);
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    return world->RayCast(query, &hit);
}

}  // namespace

// ---------------------------------------------------------------------------
// Blobs

void AIBlob::Retarget(const VuVec& from, const VuVec& aim, const float* r) {
    // A plain edge gets a new crossing for the way between the two points and the blob takes over
    // the radius; an edge of another kind supplies its own point and the blob keeps its radius. A
    // blob without an edge, or a null radius, changes nothing.
    ConvexEdge* edge = AIBlob_Edge(item);
    if (!edge || !r)
        return;
    VuVec p;
    if (edge->kind == kConvexEdgePlain) {
        edge->ComputeCrossing(&p, from, aim, 2.0f * *r);
        radius = *r;
    } else {
        edge->GetPoint(&p, from, 1);
    }
    point.Set(p.x, p.y, p.z, point.w);
}

// ---------------------------------------------------------------------------
// Chain queries

ConvexNode* AIRoute::EndArea() const {
    const AIBlob* last = blobs.Tail();
    return last ? AIBlob_Destination(last->item) : nullptr;
}

// A null out turns the call into a test for blobs; an empty chain leaves out untouched.
bool AIRoute::EndPoint(VuVec* out) const {
    const AIBlob* last = blobs.Tail();
    if (!last)
        return false;
    if (out)
        *out = last->point;
    return true;
}

// Looks past the current blob: a link answers with its destination position, another edge with the
// point it gives for the centre of the area behind it. A free point has no edge and answers with
// itself.
bool AIRoute::CurrentDestTarget(VuVec* out) const {
    if (!current)
        return false;
    VuVec p = current->point;
    if (ConvexEdge* edge = AIBlob_Edge(current->item)) {
        if (AIBlob_IsLink(edge)) {
            static_cast<ConvexLink*>(edge)->GetDestPosition(&p);
        } else {
            VuVec centre = current->point;  // an edge into nowhere aims at its own point
            if (ConvexNode* destination = edge->GetDestination())
                destination->GetCentre(&centre);
            edge->GetPoint(&p, centre, 3);
        }
    }
    if (out)
        *out = p;
    return true;
}

// ---------------------------------------------------------------------------
// Wander chains

void AIRoute::BuildWanderPath(const VuVec& start, const VuVec& heading, const float* length,
                              float radius, uint32_t capabilityFlags, ConvexNode* startArea,
                              uint8_t linksAllowed, uint32_t zoneMask) {
    if (!startArea && manager)
        startArea = manager->FindNodeBelow(start, VuVecMake(0.0f, -1.0f, 0.0f, 0.0f));
    // Returning before Clear leaves the former chain and flags in place when no start area is
    // found.
    if (!startArea)
        return;
    Clear();

    VuVec at = start;
    ConvexNode* area = startArea;
    ConvexEdge* entered = nullptr;
    // The goal stays fixed while at moves along the chain, so each later edge is judged by the
    // segment from the newest point to this same spot.
    const VuVec goal =
        VuVecMake(start.x + heading.x, start.y + heading.y, start.z + heading.z, start.w);
    VuVec unitHeading = heading;
    unitHeading.Normalise();
    const float legLength = length ? *length : 0.0f;
    const float width = 2.0f * radius;
    float total = 0.0f;
    // The 2D intersection in the loop depends on the chosen plane, which other polygon code
    // changes as well, so it is set to the horizontal here first.
    PolyPlane_Choose(QoVec{0.0f, 1.0f, 0.0f});
    // Eight circles of the given radius: at radius 0.5 an area must exceed about 6.28 to receive a
    // free point.
    const float bigArea = 8.0f * kNavWalkPi * radius * radius;

    // A null or zero length skips the loop and gives an empty route. The length is tested between
    // passes and can be overshot: with 5 asked for, a crossing 3 away and a free point 3 further
    // on make 6.
    while (total < legLength && blobs.Count() < kNavWalkMaxBlobs) {
        ConvexEdge* best = nullptr;
        float bestScore = -FLT_MAX;
        for (ConvexEdge* x = area->edges.Head(); x; x = x->Next()) {
            if (x == entered || !x->destination)
                continue;
            if (entered && x->destination == entered->owner)
                continue;  // no way straight back
            if (!x->CanPass(capabilityFlags, width, zoneMask))
                continue;
            // Without links allowed, an edge that is not plain can still be used if its flags are
            // 0.
            if (!linksAllowed && x->kind != kConvexEdgePlain && x->flags != 0)
                continue;
            if (entered && !x->CanTurn(capabilityFlags, width, entered))
                continue;
            QoVec q, onPath;
            const char code =
                Poly_SegmentIntersect2D(x->minPoint, x->maxPoint, at, goal, &q, &onPath);
            if (code != '1' && code != 0)
                continue;
            VuVec toward = VuVecMake(q.x - at.x, q.y - at.y, q.z - at.z, 1.0f);
            toward.Normalise();
            // The cosine between the heading and the way to the candidate: 1 straight ahead, 0
            // sideways, -1 behind. The first of equal scores wins. If the remaining edges were all
            // used recently, best stays null and the chain ends.
            const float score = unitHeading.Dot(toward);
            if (score > bestScore && (blobs.Count() == 0 || !NavWalkUsedRecently(this, x))) {
                best = x;
                bestScore = score;
            }
        }
        if (!best)
            break;
        area = best->destination;
        entered = best;
        VuVec crossing;
        best->ComputeCrossing(&crossing, at, goal, width);
        if (!NavWalkAppend(this, best, crossing, radius))
            break;
        total += VuVecDistance(crossing, at);
        at.Set(crossing.x, crossing.y, crossing.z, at.w);
        // The cap holds for the free points too.
        if (area->GetArea() > bigArea && blobs.Count() < kNavWalkMaxBlobs) {
            // The free point lies in the area just entered, so entered is left alone and the next
            // pass still refuses to turn straight back.
            VuVec inside;
            area->RandomPoint(&inside);
            if (!NavWalkAppend(this, nullptr, inside, radius))
                break;
            total += VuVecDistance(inside, at);
            at.Set(inside.x, inside.y, inside.z, at.w);
        }
    }

    // A chain whose end is obstructed loses its last blob.
    PholmWorld* world = manager ? manager->GetPhysicsWorld() : nullptr;
    if (AIBlob* last = blobs.Tail(); last && world) {
        const float r = 1.2f * radius;
        PholmRayQuery query;
        query.Init(PholmVec{last->point.x, last->point.y + 0.1f + r, last->point.z, 1.0f},
                   PholmVec{0.0f, 0.3f - 2.0f * r, 0.0f, 0.0f});
        query.SetKind(7);
        query.SetKind2(1);
        query.radius = r;
        PholmRayHit hit = {};
        hit.distance = 1.0f;
        // At most one blob goes, unlinked before it is deleted; if it was the only one, the route
        // counts as empty below.
        if (world->SweepCast(query, &hit)) {
            blobs.Remove(last);
            delete last;
        }
    }

    if (!blobs.Head()) {
        stateFlags |= kAIRouteEmpty;
        current = nullptr;
        return;
    }
    stateFlags &= ~kAIRouteEmpty;
    current = blobs.Head();
    // The crossings were placed from the running point; now each is laid again for the line from
    // start to goal. Free points keep their random place.
    for (AIBlob* b = blobs.Head(); b; b = b->Next())
        b->Retarget(start, goal, &radius);
}

// ---------------------------------------------------------------------------
// Goal following

void AIRoute::FollowGoal(AICreature* creature, AIBody* body, AISys* sys) {
    if (!creature || !body)
        return;
    AIManager* m = manager ? manager : (sys ? sys->manager : nullptr);
    const VuVec s = creature->position;
    const VuVec g = creature->goalPoint;
    const float r = body->radius;

    ConvexNode* target = nullptr;
    if (m) {
        creature->area =
            m->FindNodeForCharacter(body->thing, body->position, body->onPlatform != 0);
        target = m->FindNodeBelow(g, VuVecMake(0.0f, -1.0f, 0.0f, 0.0f));
    }
    // Just the empty flag outlives a call; the others are worked out again below.
    stateFlags &= kAIRouteEmpty;

    const VuVec toGoal = VuVecMake(g.x - s.x, g.y - s.y, g.z - s.z, 0.0f);
    const float d = toGoal.Length();
    bool need = true;
    // Being near counts only with a clear ray, cast from 0.2 above the position. With goal radius
    // 2 and distance 1.5, a clear ray ends the need for a path, while a hit sets the blocked flag
    // and the chain is followed although the goal is close.
    if (creature->goalRadius > d) {
        if (NavWalkRayHits(m ? m->GetPhysicsWorld() : nullptr,
                           VuVecMake(s.x, s.y + 0.2f, s.z, 1.0f), toGoal))
            stateFlags |= kAIRouteBlocked;
        else
            need = false;
    }

    // Counts still calls in a row; one moving call, or having no current blob, starts it again at
    // 0.
    if (current && body->speed < kNavWalkStillSpeed)
        ++stuckCount;
    else
        stuckCount = 0;

    VuVec steer = g;
    if (need) {
        bool request = searchPending != 0 || stuckCount >= kNavWalkStuckReplan;
        if (!current) {
            // Without a chain, a goal within the approach distance or in the creature's own area
            // needs no search: the creature heads straight for it.
            request = request || (toGoal.LengthSq() > creature->approach * creature->approach &&
                                  creature->area != target);
        } else {
            const AIBlob* last = blobs.Tail();
            // An existing chain is replaced when it ends in another area than the goal's; a last
            // blob without an item does not trigger this.
            request = request || (last && last->item && AIBlob_Destination(last->item) != target);
        }
        if (request) {
            FindPath(creature, s, g, r, creature->capabilityFlags, creature->area, target,
                     creature->zoneMask);
            stateFlags |= kAIRouteRequested;
        }
        if (stuckCount > 0)
            stateFlags |= kAIRouteStuck;

        // A creature already standing in the area behind one of the first three blobs moves the
        // chain on before a steering point is chosen.
        int32_t looked = 0;
        for (AIBlob* b = blobs.Head(); b && looked < 3; b = b->Next(), ++looked)
            if (b->item && AIBlob_Destination(b->item) == creature->area) {
                Advance(s, g, r);
                break;
            }

        // Each pass drops a blob: at most as many passes as there are blobs.
        for (int32_t passes = blobs.Count() + 1; current && passes > 0; --passes) {
            AIBlob* b = current;
            // With move radius 0.5 and blob radius 0.4 the reach is 1.4; a blob at that distance
            // or further is simply steered at.
            const float reach = 2.0f * creature->moveRadius + b->radius;
            if (QoVecDistSqrOnly(&s, &b->point) >= reach * reach) {
                steer = b->point;
                break;
            }
            ConvexNode* beyond = AIBlob_Destination(b->item);
            ConvexEdge* edge = AIBlob_Edge(b->item);
            // The blob is within reach but its edge is not crossed yet, so the blob stays and the
            // aim is chosen to carry the creature over. Advancing now would drop the crossing too
            // early.
            if (edge && beyond != creature->area) {
                if (AIBlob_IsLink(edge)) {
                    steer = b->point;
                } else if (blobs.Count() == 1) {
                    VuVec across = VuVecMake(b->point.x - s.x, 0.0f, b->point.z - s.z, 1.0f);
                    across.Normalise();
                    steer = VuVecMake(b->point.x + b->radius * across.x, b->point.y,
                                      b->point.z + b->radius * across.z, 1.0f);
                    float best = FLT_MAX;
                    const VuVec top = VuVecMake(steer.x, steer.y + 100000.0f, steer.z, 1.0f);
                    const VuVec down = VuVecMake(0.0f, -200000.0f, 0.0f, 0.0f);
                    // A vertical line through the aim, 100000 up and down, shows whether it lies
                    // over or under the area beyond. If it misses, the aim goes from the blob
                    // towards that area's centre instead.
                    if (beyond && !beyond->IntersectSegment(top, down, &best)) {
                        VuVec centre;
                        beyond->GetCentre(&centre);
                        VuVec in = VuVecMake(centre.x - b->point.x, centre.y - b->point.y,
                                             centre.z - b->point.z, 1.0f);
                        in.Normalise();
                        steer =
                            VuVecMake(b->point.x + b->radius * in.x, b->point.y + b->radius * in.y,
                                      b->point.z + b->radius * in.z, 1.0f);
                    }
                } else {
                    steer = blobs.Head()->Next() ? blobs.Head()->Next()->point : b->point;
                }
                break;
            }
            Advance(s, g, r);
        }
    }

    if (target &&
        (d >= creature->goalRadius || (stateFlags & (kAIRouteRequested | kAIRouteBlocked)) != 0)) {
        if (current) {
            AICreature_Steer(creature, steer, 0.0f);
            stateFlags |= kAIRouteOnChain;
        } else {
            AICreature_Steer(creature, g, creature->goalValue);
            stateFlags |= kAIRouteStraight;
        }
        return;
    }
    // Steering at the body's own position holds the creature in place, both on arrival and when
    // the goal has no area under it.
    AICreature_Steer(creature, body->position, 0.1f);
    stateFlags |= target ? kAIRouteArrived : kAIRouteNoGoalArea;
}
