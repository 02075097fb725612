#include "dovidaz/ai/NavRoutes.h"

#include "davade/qocore/qohelpers.h"
#include "davade/qofile/qotimer.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/PolyPlane.h"

#include <cfloat>

namespace {

constexpr float kNavRoutesWidthTolerance = 1.0f / 8388608.0f;  // 2^-23
constexpr float kNavRoutesUserTime = 5.0f;
constexpr float kNavRoutesFoundLife = 5.0f;
constexpr float kNavRoutesFailedLife = 1.0f;
constexpr float kNavRoutesChainRadius = 0.2f;  // before the first re-placing
constexpr float kNavRoutesPenaltySeconds = 20.0f;
constexpr float kNavRoutesPenaltyCost = 110.0f;
constexpr float kNavRoutesArrivedApproach = 0.1f;
constexpr float kNavRoutesNearHeight = 1000.0f;
constexpr float kNavRoutesRayHeight = 100000.0f;

// The item as a link of kind 1 or 2, null for anything else.
ConvexLink* NavRoutesLink(AStarItem* item) {
    ConvexEdge* e = AIBlob_Edge(item);
    return AIBlob_IsLink(e) ? dynamic_cast<ConvexLink*>(e) : nullptr;
}

ConvexEdge* NavRoutesPlainEdge(AStarItem* item) {
    ConvexEdge* e = AIBlob_Edge(item);
    return e && e->kind == kConvexEdgePlain ? e : nullptr;
}

// The horizontal unit vector from a to b; zero when they stand over each
// other.
VuVec NavRoutesFlatUnit(const QoVec& a, const QoVec& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float d = QoSqrt(dx * dx + dz * dz);
    VuVec u;
    u.Set(VuSafeDiv(dx, d), 0.0f, VuSafeDiv(dz, d), 0.0f);
    return u;
}

VuVec NavRoutesRoot(const ConvexLink* link) {
    VuVec p;
    link->GetRootPosition(&p);
    p.w = 1.0f;
    return p;
}

VuVec NavRoutesDest(const ConvexLink* link) {
    VuVec p;
    link->GetDestPosition(&p);
    p.w = 1.0f;
    return p;
}

float NavRoutesRadius(const AICreature* c) { return c->body ? c->body->radius : 0.0f; }

const VuVec& NavRoutesBodyPosition(const AICreature* c) {
    return c->body ? c->body->position : c->position;
}

// A chain blob for an item: a link at its root end with its Root Radius,
// anything else at the given point. Null without memory.
AIBlob* NavRoutesNewBlob(AStarItem* item, const QoVec& at) {
    if (ConvexLink* link = NavRoutesLink(item)) {
        const VuVec root = NavRoutesRoot(link);
        return new AIBlob(item, root.x, root.y, root.z, link->rootRadius);
    }
    return new AIBlob(item, at.x, at.y, at.z, kNavRoutesChainRadius);
}

// The point the chain is re-placed towards: the root end of the first link
// in the list, else the target.
VuVec NavRoutesAim(const CSListHeader<AIBlob>& blobs, const VuVec& target) {
    for (AIBlob* b = blobs.Head(); b; b = b->Next())
        if (ConvexLink* link = NavRoutesLink(b->item))
            return NavRoutesRoot(link);
    return target;
}

bool NavRoutesKeyMatches(const AIPathKey& a, const AIPathKey& b) {
    return a.from == b.from && a.to == b.to && a.capabilityFlags == b.capabilityFlags &&
           a.zoneMask == b.zoneMask && QoFabs(a.width - b.width) <= kNavRoutesWidthTolerance;
}

template <typename Record>
Record* NavRoutesLookUp(const CSListHeader<Record>& list, const AIPathKey& key) {
    for (Record* r = list.Head(); r; r = r->Next())
        if (NavRoutesKeyMatches(r->key, key))
            return r;
    return nullptr;
}

// The found path of the route's chain. A record whose item list cannot be
// had whole is not kept: it would hand others a broken path.
void NavRoutesRecordFound(AIPathCache* caches, const AIPathKey& key, const AIRoute* route) {
    AIPathCacheEntry* r = AIPathCache_AddEntry(&caches->routes, key);
    if (!r)
        return;
    for (AIBlob* b = route->blobs.Head(); b; b = b->Next()) {
        ConvexEdge* e = AIBlob_Edge(b->item);
        if (!e || !r->items.AddTail(e)) {
            caches->routes.Remove(r);
            delete r;
            return;
        }
    }
}

void NavRoutesRelease(AStarSearch* s) {
    s->owner = nullptr;
    s->inProgress = 0;
    s->idlePasses = 0;
}

// Whether a search that found no path stopped before it had tried every
// way: it had no node table, or it could not have a node record. A node
// that was reached but is neither open nor closed is the one whose
// expansion stopped; a search that ran out of candidates leaves none.
bool NavRoutesSearchCutShort(const AStarSearch& s) {
    if (!s.startNode.item || !s.goalNode.item)
        return true;
    for (int32_t i = 0; i < s.tableSize; ++i) {
        const AStarNode* n = s.table[i];
        if (n && n->item && (n->parent || n == &s.startNode) && !n->open && !n->closed)
            return true;
    }
    return false;
}

// The nearest point of the node's outline to p in the horizontal plane,
// its height taken along the side; p itself for a node without sides.
VuVec NavRoutesNearestOnOutline(const ConvexNode* node, const VuVec& p) {
    VuVec best = p;
    float bestSq = FLT_MAX;
    const int32_t n = node->vertexCount;
    for (int32_t i = 0; i < n && n > 1; ++i) {
        const VuVec& a = node->vertices[i];
        const VuVec& b = node->vertices[(i + 1) % n];
        const float ex = b.x - a.x;
        const float ez = b.z - a.z;
        const float len = ex * ex + ez * ez;
        float t = VuSafeDiv((p.x - a.x) * ex + (p.z - a.z) * ez, len);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const VuVec q = VuVecMake(a.x + ex * t, a.y + (b.y - a.y) * t, a.z + ez * t);
        const float d = QoVecXZDistSqr(&q, &p, nullptr);
        if (d < bestSq) {
            bestSq = d;
            best = q;
        }
    }
    return best;
}

// Whether a vertical segment through p meets the area's surface.
bool NavRoutesOverArea(ConvexNode* area, const VuVec& p) {
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    VuVec start = VuVecMake(p.x, p.y + kNavRoutesRayHeight, p.z);
    VuVec delta;
    delta.Set(0.0f, -2.0f * kNavRoutesRayHeight, 0.0f, 0.0f);
    float best = FLT_MAX;
    return area->IntersectSegment(start, delta, &best);
}

// The point to steer for just beyond a plain edge not yet crossed: its
// crossing point pushed on by the blob's radius, kept over the far area.
VuVec NavRoutesBeyondEdge(const AICreature* c, const AIBlob* w, ConvexNode* far) {
    const VuVec toward = NavRoutesFlatUnit(c->position, w->point);
    VuVec p =
        VuVecMake(w->point.x + w->radius * toward.x, w->point.y, w->point.z + w->radius * toward.z);
    if (far && !NavRoutesOverArea(far, p))
        p = NavRoutesNearestOnOutline(far, p);
    VuVec d;
    QoVecSub(&d, &p, &w->point);
    const float len = d.Length();
    return VuVecMake(w->point.x + w->radius * VuSafeDiv(d.x, len),
                     w->point.y + w->radius * VuSafeDiv(d.y, len),
                     w->point.z + w->radius * VuSafeDiv(d.z, len));
}

bool NavRoutesWithinReach(const AICreature* c, const AIBlob* b) {
    const float reach = 2.0f * c->moveRadius + b->radius;
    return QoVecXZDistSqr(&c->position, &b->point, nullptr) < reach * reach;
}

bool NavRoutesMovesFreely(const AICreature* c) {
    if (AIHost_MovesFreely)
        return c->body && AIHost_MovesFreely(c->body->thing);
    return c->body && c->body->freeMoving;
}

// The creature's area as the manager finds it under its body.
ConvexNode* NavRoutesAreaBelow(AIManager* manager, const AICreature* c) {
    return manager->FindNodeForCharacter(c->body ? c->body->thing : nullptr,
                                         NavRoutesBodyPosition(c), c->body && c->body->onPlatform);
}

}  // namespace

// ---------------------------------------------------------------------------
// Blobs

AIBlob::AIBlob(AStarItem* crossed, float x, float y, float z, float blobRadius)
    : item(crossed), radius(blobRadius) {
    point.Set(x, y, z, 1.0f);
}

ConvexEdge* AIBlob_Edge(AStarItem* item) {
    return item ? dynamic_cast<ConvexEdge*>(item) : nullptr;
}

bool AIBlob_IsLink(const ConvexEdge* edge) {
    return edge && (edge->kind == kConvexEdgeLink || edge->kind == kConvexEdgeDynamicLink);
}

ConvexNode* AIBlob_Destination(AStarItem* item) {
    ConvexEdge* e = AIBlob_Edge(item);
    return e ? e->GetDestination() : nullptr;
}

// ---------------------------------------------------------------------------
// Routes

AIRoute::AIRoute(AIManager* owningManager) : managerRef(owningManager), manager(owningManager) {
    debugColour = HueLightnessToColour(QoRandFloat() * kQoHueTurn, 0.5f, 0);
}

AIRoute::~AIRoute() { Clear(); }

void AIRoute::Reset() {
    stateFlags = 0;
    searchPending = 0;
    Clear();
}

void AIRoute::Clear() {
    delete passed;
    passed = nullptr;
    current = nullptr;
    blobs.DeleteAll();
    managerRef = manager;
}

void AIRoute::FindPath(AICreature* creature, const VuVec& start, const VuVec& target, float radius,
                       uint32_t capabilityFlags, ConvexNode* startArea, ConvexNode* targetArea,
                       uint32_t zoneMask) {
    searchPending = 0;
    if (!manager)
        return;
    if (!startArea)
        startArea = manager->FindNodeBelowDefault(start);
    if (!targetArea)
        targetArea = manager->FindNodeBelowDefault(target);
    if (!targetArea)
        return;
    if (startArea == targetArea || !startArea) {
        Clear();
        return;
    }
    if (zoneMask && !(targetArea->zones & zoneMask))
        return;

    const AIPathKey key{startArea, targetArea, capabilityFlags, zoneMask, radius, 0};
    AIPathCache& caches = manager->pathCache;
    if (AIPathCacheEntry* hit = NavRoutesLookUp(caches.routes, key)) {
        LoadCachedPath(hit);
        AIPathCacheUsers_Add(&hit->users, kNavRoutesUserTime, creature);
    } else if (AIPathCacheFailure* failed = NavRoutesLookUp(caches.failures, key)) {
        Clear();
        AIPathCacheUsers_Add(&failed->users, kNavRoutesUserTime, creature);
        return;
    } else if (ConvexGraph* graph = startArea->graph) {
        AStarSearch& s = graph->search;
        // A claim without a search in progress is stale (the search was
        // reset under its owner): it would otherwise hold every creature
        // off until its owner asks again, which it may never do.
        if (s.IsFreeFor(creature) || !s.inProgress) {
            if (!s.inProgress) {
                s.Reset();
                s.startItem.area = startArea;
                s.startItem.SetPosition(start);
                s.startItem.neighbours.Clear();
                for (ConvexEdge* e = startArea->edges.Head(); e; e = e->Next())
                    if (!s.startItem.neighbours.AddTail(e)) {
                        // No memory for the start's list: ask again later.
                        NavRoutesRelease(&s);
                        s.Reset();
                        return;
                    }
                s.goalItem.SetPosition(target);
                s.goalItem.area = targetArea;
                s.goalItem.neighbours.Clear();
                s.idlePasses = 0;
            } else if (s.goalItem.area != targetArea) {
                // The target moved to another area: dropped, not a failure.
                NavRoutesRelease(&s);
                s.Reset();
                Clear();
                return;
            }
            s.owner = creature;
            // The result is recorded for the area the search set out from:
            // a creature that has walked on into another area meanwhile
            // gets a way that begins behind it, which is no way for others
            // starting where it is now.
            AIPathKey searched = key;
            if (s.startItem.area)
                searched.from = s.startItem.area;
            const int32_t result = s.Run(capabilityFlags, 2.0f * radius, zoneMask);
            if (result == kAStarFound) {
                Clear();
                // Built from the goal back; a blob that cannot be had cuts
                // off everything beyond it, so the chain runs from the start
                // as far as it could be made.
                bool whole = true;
                for (AStarNode* n = s.FirstPathNode(); n && n->parent; n = n->parent) {
                    AIBlob* b = NavRoutesNewBlob(n->item, n->item->position);
                    if (!b) {
                        blobs.DeleteAll();
                        whole = false;
                        continue;
                    }
                    blobs.InsertBefore(b, nullptr);
                }
                NavRoutesRelease(&s);
                if (whole)
                    NavRoutesRecordFound(&caches, searched, this);
            } else if (result == kAStarNoPath) {
                // A search cut short (no table, no memory) proves nothing:
                // recorded, it would refuse a reachable key while it lives.
                const bool cutShort = NavRoutesSearchCutShort(s);
                NavRoutesRelease(&s);
                s.Reset();
                Clear();
                if (!cutShort)
                    AIPathCache_AddFailure(&caches.failures, searched);
                return;
            }
        }
    }

    if (!blobs.Head()) {
        stateFlags |= kAIRouteEmpty;
        current = nullptr;
        return;
    }
    stateFlags &= ~uint32_t(kAIRouteEmpty);
    Retarget(blobs.Head(), start, NavRoutesAim(blobs, target), radius);
}

void AIRoute::Retarget(AIBlob* first, const VuVec& from, const VuVec& aim, float radius) {
    current = first;
    for (AIBlob* b = blobs.Head(); b; b = b->Next())
        b->Retarget(from, aim, &radius);
}

void AIRoute::Advance(const VuVec& from, const VuVec& target, float radius) {
    if (!blobs.Head())
        current = nullptr;
    if (!current)
        return;
    QoTimerGetTicks(&advanceStart);
    delete passed;
    passed = current;
    AIBlob* following = current->Next();
    blobs.Remove(current);
    current = nullptr;
    if (following)
        Retarget(following, from, NavRoutesAim(blobs, target), radius);
    else
        managerRef = manager;
    QoTimerGetTicks(&advanceEnd);
}

void AIRoute::LoadCachedPath(const AIPathCacheEntry* record) {
    blobs.DeleteAll();
    delete passed;
    passed = nullptr;
    current = nullptr;
    managerRef = manager;
    if (!record)
        return;
    for (auto* l = record->items.Head(); l; l = CMList<ConvexEdge*>::NodeOf(l->next)) {
        ConvexEdge* e = l->value;
        if (!e)
            break;
        VuVec mid;
        e->GetMidpoint(&mid);
        AIBlob* b = NavRoutesNewBlob(e, mid);
        if (!b)
            break;  // the chain ends where it is
        blobs.InsertAfter(b, nullptr);
    }
}

uint8_t AIRoute::Follow(AICreature* creature, const VuVec& from, const VuVec& target) {
    if (!creature)
        return 0;
    AICreature* c = creature;
    const float radius = NavRoutesRadius(c);

    if (!c->area) {
        if (current && NavRoutesWithinReach(c, current))
            Advance(from, target, radius);
        if (!current && NavRoutesMovesFreely(c)) {
            AICreature_Steer(c, target, c->goalValue);
            return 0;
        }
    }

    // Blobs the creature has already got past (pushed past two at once).
    int32_t k = 0;
    for (AIBlob* b = blobs.Head(); b && k < 3; b = b->Next(), ++k)
        if (c->area && AIBlob_Destination(b->item) == c->area) {
            for (int32_t i = 0; i <= k; ++i)
                Advance(from, target, radius);
            break;
        }

    if (blobs.Count() == 1 && NavRoutesPlainEdge(blobs.Tail()->item))
        Retarget(blobs.Tail(), from, target, radius);

    VuVec steer = target;
    if (AIHost_OnSpecialGround && AIHost_OnSpecialGround(c->body ? c->body->thing : nullptr)) {
        if (current) {
            const AIBlob* second = blobs.Count() >= 2 ? blobs.Head()->Next() : nullptr;
            const VuVec& aim = second ? second->point : current->point;
            const VuVec u = NavRoutesFlatUnit(c->position, aim);
            steer =
                VuVecMake(c->position.x + 2.0f * u.x, c->position.y, c->position.z + 2.0f * u.z);
        }
    } else {
        while (AIBlob* w = current) {
            if (!NavRoutesWithinReach(c, w)) {
                steer = w->point;
                break;
            }
            ConvexEdge* e = AIBlob_Edge(w->item);
            ConvexNode* far = e ? e->GetDestination() : nullptr;
            if (e && far != c->area) {
                steer = e->kind == kConvexEdgePlain ? NavRoutesBeyondEdge(c, w, far) : w->point;
                break;
            }
            Advance(from, target, radius);
        }
    }

    const float goalRadius = c->goalRadius;
    if (QoVecXZDistSqr(&c->position, &target, nullptr) >= goalRadius * goalRadius ||
        (c->aiFlags & kAIFlagNoArrival) || (stateFlags & (kAIRouteRequested | kAIRouteBlocked))) {
        if (current) {
            AICreature_Steer(c, steer, 0.0f);
            stateFlags |= kAIRouteOnChain;
        } else {
            AICreature_Steer(c, target, c->goalValue);
            stateFlags |= kAIRouteStraight;
        }
        return 0;
    }
    AICreature_Steer(c, NavRoutesBodyPosition(c), kNavRoutesArrivedApproach);
    stateFlags |= kAIRouteArrived;
    return 1;
}

bool AIRoute::IsNearCurrent(const VuVec& point) const {
    if (!current)
        return false;
    const float r = current->radius;
    return QoVecXZDistSqr(&point, &current->point, nullptr) < r * r &&
           QoFabs(point.y - current->point.y) < kNavRoutesNearHeight;
}

AStarItem* AIRoute::CurrentItemAt(const VuVec& point) const {
    return IsNearCurrent(point) ? current->item : nullptr;
}

void AIRoute::SnapLinkBlob(const VuVec& point) {
    ConvexLink* link = current ? NavRoutesLink(current->item) : nullptr;
    if (!link || !IsNearCurrent(point))
        return;
    current->point = NavRoutesDest(link);
    current->radius = link->destRadius;
}

void AIRoute::NearerLinkPoint() {
    ConvexLink* link = current ? NavRoutesLink(current->item) : nullptr;
    if (!link)
        return;
    const VuVec root = NavRoutesRoot(link);
    const VuVec dest = NavRoutesDest(link);
    VuVec toRoot, toDest;
    QoVecSub(&toRoot, &root, &current->point);
    QoVecSub(&toDest, &dest, &current->point);
    current->point = toRoot.LengthSq() < toDest.LengthSq() ? root : dest;
}

bool AIRoute::CurrentTarget(VuVec* out) const {
    if (!current || !out)
        return false;
    ConvexEdge* e = AIBlob_Edge(current->item);
    if (!e) {
        *out = current->point;
    } else if (ConvexLink* link = NavRoutesLink(e)) {
        *out = NavRoutesRoot(link);
    } else {
        VuVec centre = current->point;
        if (e->owner)
            e->owner->GetCentre(&centre);
        e->GetPoint(out, centre, 3);
    }
    return true;
}

void AIRoute::UpdateArea(AICreature* creature) {
    if (!creature || !manager)
        return;
    AICreature* c = creature;
    c->area = NavRoutesAreaBelow(manager, c);
    const VuVec from = NavRoutesBodyPosition(c);
    const float radius = NavRoutesRadius(c);
    while (current && c->area && AIBlob_Destination(current->item) == c->area)
        Advance(from, c->goalPoint, radius);
}

void AIRoute::PenaliseCurrentLink() {
    ConvexLink* link = current ? NavRoutesLink(current->item) : nullptr;
    if (link && manager)
        manager->AddEdgePenalty(link, kNavRoutesPenaltySeconds, kNavRoutesPenaltyCost);
}

void AIRoute::ForgetItem(const AStarItem* item) {
    if (!item)
        return;
    for (AIBlob* b = blobs.Head(); b; b = b->Next())
        if (b->item == item) {
            Clear();
            return;
        }
}

// ---------------------------------------------------------------------------
// The creature's side

void AICreature_PenaliseRouteLink(AICreature* creature) {
    if (creature && creature->route)
        creature->route->PenaliseCurrentLink();
}

void AICreature_RequestPath(AICreature* creature) {
    if (creature && creature->route)
        creature->route->searchPending = 1;
}

void AICreature_GraphStep(AISys* sys, AICreature* creature, AIBody* body, void* argument) {
    if (!creature)
        return;
    AICreature* c = creature;
    AIManager* manager = sys ? sys->manager : nullptr;
    if (c->route) {
        c->route->UpdateArea(c);
        c->route->NearerLinkPoint();
    } else if (manager) {
        c->area = NavRoutesAreaBelow(manager, c);
    }
    GameObject* thing = body ? body->thing : nullptr;
    if (AIHost_TakeOverMovement) {
        const bool may = AIHost_MayTakeOver ? AIHost_MayTakeOver(thing) : true;
        if (may)
            c->moveFlags |= kAIMoveTakeOver;
        else
            c->moveFlags &= ~kAIMoveTakeOver;
        if (AIHost_TakeOverMovement(c, thing, argument)) {
            c->aiFlags |= kAIFlagTakenOver;
            return;
        }
    }
    c->pathSearchState = 0;
    if (manager)
        manager->SteerCreature(c, body);
}

namespace {

// The current blob's item as an edge; null without route, blob or item.
ConvexEdge* NavRoutesCurrentEdge(const AICreature* c, AIBlob** blob = nullptr) {
    AIRoute* route = c ? c->route : nullptr;
    AIBlob* b = route ? route->current : nullptr;
    if (blob)
        *blob = b;
    return b ? AIBlob_Edge(b->item) : nullptr;
}

void NavRoutesHalfLength(AICreature* creature, float* out, bool dest) {
    AIBlob* blob = nullptr;
    ConvexEdge* e = NavRoutesCurrentEdge(creature, &blob);
    if (!out || !blob || !blob->item)
        return;
    if (e && e->kind == kConvexEdgePlain) {
        VuVec d;
        QoVecSub(&d, &e->maxPoint, &e->minPoint);
        *out = 0.5f * d.Length();
    } else if (ConvexLink* link = NavRoutesLink(e)) {
        *out = dest ? link->destRadius : link->rootRadius;
    } else {
        *out = blob->radius;
    }
}

// A link's end (Max or Min) moved by its Dest Radius along the horizontal
// Min-to-Max direction, towards the other end or away from it; a plain
// edge's midpoint.
void NavRoutesEndPoint(AICreature* creature, VuVec* out, bool maxEnd, bool inwards) {
    ConvexEdge* e = NavRoutesCurrentEdge(creature);
    if (!out || !e)
        return;
    if (e->kind == kConvexEdgePlain) {
        e->GetMidpoint(out);
        return;
    }
    ConvexLink* link = NavRoutesLink(e);
    if (!link)
        return;
    const VuVec u = NavRoutesFlatUnit(link->minPoint, link->maxPoint);
    const VuVec& end = maxEnd ? link->maxPoint : link->minPoint;
    // Min moves along the direction to go in, Max against it.
    const float s = (maxEnd == inwards ? -1.0f : 1.0f) * link->destRadius;
    out->Set(end.x + u.x * s, end.y, end.z + u.z * s, end.w);
}

float NavRoutesHeight(AICreature* creature, bool dest) {
    ConvexLink* link = NavRoutesLink(NavRoutesCurrentEdge(creature));
    return link ? (dest ? link->destHeight : link->rootHeight) : 0.0f;
}

}  // namespace

void AICreature_RouteDestHalfLength(AICreature* creature, float* out) {
    NavRoutesHalfLength(creature, out, true);
}
void AICreature_RouteRootHalfLength(AICreature* creature, float* out) {
    NavRoutesHalfLength(creature, out, false);
}
void AICreature_RouteMinPointIn(AICreature* creature, VuVec* out) {
    NavRoutesEndPoint(creature, out, false, true);
}
void AICreature_RouteMinPointOut(AICreature* creature, VuVec* out) {
    NavRoutesEndPoint(creature, out, false, false);
}
void AICreature_RouteMaxPointIn(AICreature* creature, VuVec* out) {
    NavRoutesEndPoint(creature, out, true, true);
}
void AICreature_RouteMaxPointOut(AICreature* creature, VuVec* out) {
    NavRoutesEndPoint(creature, out, true, false);
}
float AICreature_RouteRootHeight(AICreature* creature) { return NavRoutesHeight(creature, false); }
float AICreature_RouteDestHeight(AICreature* creature) { return NavRoutesHeight(creature, true); }

// ---------------------------------------------------------------------------
// Path cache

void AIPool_FreeUserNode(void* block) {
    if (block && g_aiNavPool)
        g_aiNavPool->FreeMem(block, int32_t(sizeof(AIPathCacheUser)), false);
}

void AIPool_FreeRouteRecord(void* block) {
    if (block && g_aiNavPool)
        g_aiNavPool->FreeMem(block, int32_t(sizeof(AIPathCacheEntry)), false);
}

void AIPool_FreeFailureRecord(void* block) {
    if (block && g_aiNavPool)
        g_aiNavPool->FreeMem(block, int32_t(sizeof(AIPathCacheFailure)), false);
}

AIPathCacheEntry::~AIPathCacheEntry() {
    users.DeleteAll();
    items.Clear();
}

AIPathCacheFailure::~AIPathCacheFailure() { users.DeleteAll(); }

AIPathCacheUser* AIPathCacheUsers_Add(CSListHeader<AIPathCacheUser>* users, float time,
                                      void* user) {
    AIPathCacheUser* u = users ? new AIPathCacheUser : nullptr;
    if (!u)
        return nullptr;
    u->timeLeft = time;
    u->user = user;
    users->InsertAfter(u, users->Tail());
    return u;
}

namespace {

template <typename Record>
Record* NavRoutesAddRecord(CSListHeader<Record>* list, const AIPathKey& key) {
    Record* r = list ? new Record : nullptr;
    if (!r)
        return nullptr;
    list->InsertAfter(r, list->Tail());
    r->key = key;
    // The first user is the query's last key word (always 0: no one).
    AIPathCacheUsers_Add(&r->users, kNavRoutesUserTime,
                         reinterpret_cast<void*>(uintptr_t(key.spare)));
    return r;
}

}  // namespace

AIPathCacheEntry* AIPathCache_AddEntry(CSListHeader<AIPathCacheEntry>* routes,
                                       const AIPathKey& key) {
    return NavRoutesAddRecord(routes, key);
}

AIPathCacheFailure* AIPathCache_AddFailure(CSListHeader<AIPathCacheFailure>* failures,
                                           const AIPathKey& key) {
    AIPathCacheFailure* r = NavRoutesAddRecord(failures, key);
    while (r && failures->Count() > kAIFailedSearchMax) {
        AIPathCacheFailure* oldest = failures->Head();
        failures->Remove(oldest);
        delete oldest;
    }
    return r;
}

AIPathCache::~AIPathCache() {
    ClearFailures();
    ClearEntries();
}

namespace {

// Removes and frees the records for which doomed(record) holds.
template <typename Record, typename Pred>
void NavRoutesDropWhere(CSListHeader<Record>* list, Pred doomed) {
    for (Record* r = list->Head(); r;) {
        Record* next = r->Next();
        if (doomed(r)) {
            list->Remove(r);
            delete r;
        }
        r = next;
    }
}

// One frame of one list: a record held by users keeps its full time; users
// and records whose time runs below 0 go.
template <typename Record>
void NavRoutesAge(CSListHeader<Record>* list, float dt) {
    for (Record* r = list->Head(); r;) {
        Record* next = r->Next();
        if (r->users.Head())
            r->timeLeft = r->holdTime;
        else
            r->timeLeft -= dt;
        for (AIPathCacheUser* u = r->users.Head(); u;) {
            AIPathCacheUser* following = u->Next();
            u->timeLeft -= dt;
            if (u->timeLeft < 0.0f) {
                r->users.Remove(u);
                delete u;
            }
            u = following;
        }
        if (r->timeLeft < 0.0f) {
            list->Remove(r);
            delete r;
        }
        r = next;
    }
}

}  // namespace

void AIPathCache::Age(float dt) {
    NavRoutesAge(&routes, dt);
    NavRoutesAge(&failures, dt);
}

void AIPathCache::ClearFailures() { failures.DeleteAll(); }

void AIPathCache::ClearEntries() { routes.DeleteAll(); }

void AIPathCache::Clear() {
    ClearFailures();
    ClearEntries();
}

void AIPathCache::ForgetEdge(const ConvexEdge* edge) {
    if (edge)
        NavRoutesDropWhere(&routes,
                           [edge](const AIPathCacheEntry* r) { return r->items.HasEdge(edge); });
}

void AIPathCache::ForgetArea(const ConvexNode* area) {
    if (!area)
        return;
    const auto keyedOn = [area](const auto* r) { return r->key.from == area || r->key.to == area; };
    NavRoutesDropWhere(&routes, keyedOn);
    NavRoutesDropWhere(&failures, keyedOn);
}
