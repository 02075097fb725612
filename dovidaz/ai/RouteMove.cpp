// Creatures on the level's routes. The corridor test itself is
// AIPath_TestConnection; this file adds what the route search needs around
// it: the flag-word rule, the kind-bit rule, the nearest-miss distance and
// the search order over links, nodes and routes.
#include "dovidaz/ai/RouteMove.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIFlock.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/FormationStepSeams.h"

#include <cmath>

namespace {

// How much a node's radius must exceed the body's before the body's is taken off.
constexpr float kRouteMoveEdge = 0.05f;
// The longest step that AICreature_SteerAway aims for in one call.
constexpr float kRouteMoveAwayStep = 0.1f;
// How far ahead of its row a creature in formation looks.
constexpr float kRouteMoveFaceAhead = 100.0f;

// Mask 0x5 holds kinds 0 and 2. The range check keeps the shift defined and makes 255, the mark
// for no kind, match nothing.
bool RouteMoveOnKind(uint32_t mask, int32_t bit) {
    return bit >= 0 && bit < 16 && (mask & (1u << bit));
}

// A node's radius for a body of radius w: less w when it exceeds w + 0.05.
float RouteMoveRadius(const AIPathNode* n, float w) {
    // Radius 1 with w 0.3 gives 0.7, but radius 0.32 stays 0.32 because it is not above 0.35. A
    // narrow node thus keeps an area instead of shrinking to nothing.
    return n->radius > w + kRouteMoveEdge ? n->radius - w : n->radius;
}

bool RouteMovePlayer(const AIBody* body) {
    return body && AIHost_PlayerControlled && AIHost_PlayerControlled(body->thing);
}

// One bit for each node in words of 32: node 37 is bit 5 of word 1. A node of -1 is passed over,
// so the caller need not test for it.
void RouteMoveMark(uint32_t (&bits)[8], int32_t node) {
    if (node >= 0 && node < 256)
        bits[node >> 5] |= 1u << (node & 31);
}

// The point in the link's frame: x across, z along from the start node.
QoVec RouteMoveLocal(const AIPathNode* a, const AIPathConnection* link, const VuVec& point) {
    QoVec v = {point.x - a->position.x, point.y - a->position.y, point.z - a->position.z};
    QoVec local;
    QoVecRotateY(&local, &v, -int32_t(link->direction));
    return local;
}

// Distance from the point to the link's area (XZ beyond its edge, or the
// height outside its band, whichever is larger), and the nearest point of
// the area.
float RouteMoveMiss(const AIPathNode* a, const AIPathNode* b, float ra, float rb, float along,
                    const VuVec& where, VuVec* nearest) {
    // Beyond either end the end itself is measured. The radius and the height band are blended
    // between the two nodes with the same fraction.
    float t = along;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float cx = a->position.x + (b->position.x - a->position.x) * t;
    const float cz = a->position.z + (b->position.z - a->position.z) * t;
    const float r = ra + (rb - ra) * t;
    const float dx = where.x - cx, dz = where.z - cz;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float bottom = a->bottom + (b->bottom - a->bottom) * t;
    const float top = a->top + (b->top - a->top) * t;
    const float y = where.y < bottom ? bottom : (where.y > top ? top : where.y);
    // Outside the radius the point is drawn in towards the centre line: d 5 with r 2 keeps 0.4 of
    // the offset. Inside, the point stays where it is.
    const float scale = d > r && d > 0.0f ? r / d : 1.0f;
    nearest->Set(cx + dx * scale, y, cz + dz * scale, 1.0f);
    // For d 5, r 2 and a height 1 above the band the result is 3, the larger of the two gaps and
    // not their sum.
    const float xz = d > r ? d - r : 0.0f;
    const float dy = std::fabs(where.y - y);
    return xz > dy ? xz : dy;
}

// Tests the other links of node `shared` (not `skip`), each with the
// direction that leaves the node; true on a hit.
bool RouteMoveNeighbours(AISys* sys, AIBody* body, AICreature* c, int32_t shared,
                         const AIPathConnection* skip, float* best) {
    const AIPathNode* n = AIPath_Node(c->path.path, shared);
    for (int32_t k = 0; n && n->connections && k < n->connectionCount; ++k) {
        AIPathConnection* link = n->connections[k];
        if (!link || link == skip)
            continue;
        // A link that starts at the shared node is tried in direction 0, one that ends there in
        // direction 1.
        if (AICreature_TestRouteLink(c, sys, body, link, link->nodeA == shared ? 0 : 1, best))
            return true;
    }
    return false;
}

// Tests every link of `count` nodes of the creature's route from its node
// cursor on (the cursor moves past them), with no direction.
bool RouteMoveScan(AISys* sys, AIBody* body, AICreature* c, int32_t count, float* best) {
    AIPath* path = c->path.path;
    AIPathState& s = c->path;
    const int32_t nodes = path && path->nodes ? path->nodeCount : 0;
    // No node is visited twice in one call. Without nodes the count is at most 0, so the loop body
    // with its division by nodes is not reached.
    count = count < nodes ? count : nodes;
    for (int32_t i = 0; i < count; ++i) {
        // The cursor stays in the creature, so short scans cover the route over several calls:
        // with 10 nodes, cursor 8 and count 3 the nodes 8, 9 and 0 are tested and the next call
        // starts at 1.
        const int32_t at = s.nodeCursor % nodes;
        s.nodeCursor = uint8_t((at + 1) % nodes);
        const AIPathNode& n = path->nodes[at];
        // A link found in the lists of two nodes is tested once, as its pass stamp turns the
        // second try away.
        for (int32_t k = 0; n.connections && k < n.connectionCount; ++k)
            if (n.connections[k] &&
                AICreature_TestRouteLink(c, sys, body, n.connections[k], kAIRouteNoDirection, best))
                return true;
    }
    return false;
}

}  // namespace

uint32_t AIRouteLink_Word(const AIPathConnection* link, int32_t direction) {
    if (!link)
        return 0;
    // With no direction of travel the bits of both ways are joined, so a stop bit on either way
    // closes the link.
    if (direction == kAIRouteNoDirection)
        return link->kindA | link->kindB;
    return direction ? link->kindA : link->kindB;
}

// The stop bit closes a link to everyone. Otherwise a word of 0 is open to all, and any other word
// needs at least one bit in common with the permission.
bool AIRouteLink_Usable(uint32_t word, uint32_t permission) {
    return !(word & kAIRouteLinkStop) && (word == 0 || (word & permission));
}

// The single test on which all the searches here rest. On a hit it puts the creature on the link
// and returns 1. On a miss it returns 0 but may leave the nearest point so far in the route state,
// with bestDistance carrying the record from one test to the next.
int32_t AICreature_TestRouteLink(AICreature* creature, AISys* sys, AIBody* character,
                                 AIPathConnection* link, int32_t direction, float* bestDistance) {
    if (!creature || !link)
        return 0;
    AIPathState& s = creature->path;
    AIPath* path = s.path;
    const AIPathNode* a = AIPath_Node(path, link->nodeA);
    const AIPathNode* b = AIPath_Node(path, link->nodeB);
    // An equal stamp means the link was tried in this pass. A search must call AIPath_NextPass
    // first, or the links of the last search would be turned away.
    if (!a || !b || link->pass == path->pass)
        return 0;
    // Stamped before the other checks, so a link refused for its flag word is not tried again in
    // this pass, not even in the other direction.
    link->pass = path->pass;
    if (!AIRouteLink_Usable(AIRouteLink_Word(link, direction), creature->kindFlags))
        return 0;
    // A creature of a kind keeps off links of other kinds, save to go on
    // from its current link through a node its kind may pass.
    const int32_t kind = RouteMovePlayer(character) ? kAIPathNone : s.branch;
    // A creature without a current link is refused here; one that has a link goes on to the
    // corridor test, which is given that link and the kind. Player-controlled bodies have no kind
    // and skip this.
    if (kind != kAIPathNone && !RouteMoveOnKind(link->branchMask, kind) && !s.connection)
        return 0;
    const VuVec where = character ? character->position : creature->position;
    // Without a body the width is 0 and the node radii count in full.
    const float w = character ? character->radius : 0.0f;
    AIPathConnTest test{};
    // The corridor test refreshes the ends' obstacles; the pass is stamped
    // above.
    if (AIPath_TestConnection(sys, where, path, link, false, s.connection, kind,
                              creature->kindFlags, &test, w, 0)) {
        AICreature_EnterRouteLink(creature, where, link, direction == 1 ? 1 : 0);
        // Written after entering the link, so that the values of this test are the ones that
        // remain.
        s.progress = test.progress;
        s.sideways = test.sideways;
        s.routePoint = where;
        const float ra = RouteMoveRadius(a, w), rb = RouteMoveRadius(b, w);
        const float half = 0.5f;
        // The node is set only when the body stands within the reduced circle of the end it is
        // nearer to: at progress 0.3 only the start node is looked at. Between the circles it
        // stays -1.
        s.node = -1;
        if (test.progress < half && QoVecXZDistSqr(&where, &a->position, nullptr) < ra * ra)
            s.node = link->nodeA;
        else if (test.progress >= half && QoVecXZDistSqr(&where, &b->position, nullptr) < rb * rb)
            s.node = link->nodeB;
        RouteMoveMark(path->occupied, s.node);
        return 1;
    }
    // A caller that passes null for bestDistance wants hits only and leaves the route state alone
    // on a miss.
    if (!(test.flags & 1u) && bestDistance) {
        const QoVec local = RouteMoveLocal(a, link, where);
        const float along = QoSafeDiv(local.z, link->length);
        VuVec nearest;
        const float d = RouteMoveMiss(a, b, RouteMoveRadius(a, w), RouteMoveRadius(b, w), along,
                                      where, &nearest);
        // Only a nearer miss replaces the stored point. The creature's link is not changed by a
        // miss.
        if (d < *bestDistance) {
            *bestDistance = d;
            s.progress = along;
            s.sideways = local.x;
            s.routePoint = nearest;
            s.node = -1;
        }
    }
    return 0;
}

// Finds the link under the body, trying the cheapest places first: the current link, then its
// neighbours, and without a current link a scan of nodes. steps limits that scan and plays no part
// while there is a current link; force opens the neighbours to bodies that no player controls.
int32_t AICreature_FollowRoute(AISys* sys, AIBody* character, AICreature* creature, int32_t steps,
                               bool force) {
    if (!creature)
        return 0;
    AIPathState& s = creature->path;
    const VuVec where = character ? character->position : creature->position;
    // With routes switched off the body's own place serves as the route point.
    if (!sys || !sys->pathMode) {
        s.routePoint = where;
        return 0;
    }
    // On-path moves to was-on-path and is itself cleared. Both are done in one expression because
    // the old bit is needed for the new one.
    s.state = uint16_t((s.state & ~(kAIPathOnPath | kAIPathWasOnPath)) |
                       ((s.state & kAIPathOnPath) ? kAIPathWasOnPath : 0));
    AIPathList& list = sys->paths;
    if (!list.count || !list.paths)
        return 0;
    if (!s.path) {
        // A creature without a route starts on route 0 when it may use them all, otherwise on the
        // level path. The cursors start over with it, as they belong to a route.
        AICreature_SetRoute(creature, s.allRoutes ? list.paths[0] : list.levelPath);
        s.nodeCursor = s.routeCursor = 0;
    }
    if (!s.path || !s.path->nodes)
        return 0;
    // Must come before the first test, because links stamped with the old pass would be skipped.
    AIPath_NextPass(s.path);
    float best = kAIPathUnreachable;

    if (AIPathConnection* current = s.connection) {
        if (AICreature_TestRouteLink(creature, sys, character, current, s.direction, &best))
            return 1;
        // A miss on the current link ends the search here for other creatures. The nearest point
        // found on that link is by now in the route state.
        if (!RouteMovePlayer(character) && !force)
            return 0;
        // The node the creature comes from is searched first, which is nodeA in direction 0, then
        // the node it heads for.
        const int32_t first = s.direction ? current->nodeB : current->nodeA;
        const int32_t second = s.direction ? current->nodeA : current->nodeB;
        return RouteMoveNeighbours(sys, character, creature, first, current, &best) ||
               RouteMoveNeighbours(sys, character, creature, second, current, &best);
    }
    if (!s.allRoutes)
        return RouteMoveScan(sys, character, creature, steps, &best) ? 1 : 0;

    // Every route whose bounds hold the body, from the route cursor on.
    AIPath* savedPath = s.path;
    // Trying another route changes the creature's state, so the old link and direction are kept
    // for a search that finds nothing.
    AIPathConnection* savedLink = s.connection;
    const uint8_t savedDirection = s.direction;
    // One allowance of nodes for all the routes together: with 10 steps, a route of 6 nodes leaves
    // 4 for the next. Routes that do not hold the body cost nothing.
    int32_t left = steps;
    for (int32_t tried = 0; tried < list.count && left > 0; ++tried) {
        AIPath* route = list.paths[(s.path->index + tried) % list.count];
        if (!route || !route->nodes || !AIPath_Contains(route, where))
            continue;
        if (route != s.path) {
            AICreature_SetRoute(creature, route);
            // Stamps are compared with the pass of their own route, so a route taken up here needs
            // a new pass too.
            AIPath_NextPass(route);
        }
        const int32_t count = left < route->nodeCount ? left : route->nodeCount;
        left -= count;
        if (RouteMoveScan(sys, character, creature, count, &best)) {
            s.routeCursor = route->index;
            return 1;
        }
    }
    // The route goes back first and the link and direction after it, so that setting the route
    // cannot undo them.
    AICreature_SetRoute(creature, savedPath);
    s.connection = savedLink;
    s.direction = savedDirection;
    return 0;
}

// Works out where the creature's place in the formation lies now and makes it the creature's goal,
// with a point to face. It has to be called again whenever the row moves, as the place is computed
// and not tracked.
void AICreature_FormationTarget(AICreature* creature) {
    if (!creature)
        return;
    AIFormationPlace& place = creature->formation;
    AIFormation* f = place.formation;
    // The row must be in use and also lie within the fixed size of the row array.
    if (!f || place.row >= f->rowCount || place.row >= kAIFormationRows)
        return;
    const AIFormationRow& point = f->rows[place.row];
    // Columns fan out from the middle: 0 gives 0, 1 and 2 give one spacing to either side, 3 and 4
    // give two, the odd ones negative.
    float offset = f->spacing * float((place.column + 1) / 2);
    if (place.column & 1)
        offset = -offset;
    // A middle place ignores its column and sits half a spacing to the negative side, or right on
    // the row's point.
    if (place.flags & kAIFormationPlaceMiddle)
        offset = (f->flags & kAIFormationMiddleZero) ? 0.0f : -0.5f * f->spacing;
    // Comes last so that it turns over the middle offset too: -0.5 of a spacing becomes +0.5.
    if (f->flags & kAIFormationMirrored)
        offset = -offset;
    // The row's sideways axis: its heading turned a quarter to the right.
    const float sine = QoSinAng(point.heading), cosine = QoCosAng(point.heading);
    // With heading 0 the offset runs along x and the facing direction along z.
    creature->goalPoint.Set(point.position.x + cosine * offset, point.position.y,
                            point.position.z - sine * offset, 1.0f);
    // The planner gets the row's own place on the route, while the goal point lies to the side of
    // it.
    creature->path.goalProgress = {point.path, point.connection, point.direction, point.progress};
    creature->goalRadius = 0.0f;
    creature->goalRange = 0.0f;
    creature->goalObject = nullptr;
    const uint32_t mode = (f->flags & kAIFormationActive) ? 1u : 5u;
    // Only the mode bits are replaced; the other move flags stay.
    creature->moveFlags = (creature->moveFlags & ~kAIMoveModeMask) | mode;
    place.flags |= kAIFormationPlaceHeld;
    place.facePoint.Set(point.position.x + sine * kRouteMoveFaceAhead, point.position.y,
                        point.position.z + cosine * kRouteMoveFaceAhead, 1.0f);
    // Points into the creature's own formation record, so the face point has to be stored there
    // and not in a local.
    creature->faceTarget = &place.facePoint;
}

// Aims for the circle of radius goalRange round the goal, on the line from the goal through the
// body, at most 0.1 at a time. With the goal at x 0, the body at 2 and a range of 5 the step ends
// at 2.1. A body at 7 lies outside the circle and is led back to 6.9.
void AICreature_SteerAway(AISys* sys, AICreature* creature, AIBody* character) {
    if (!creature)
        return;
    AIPathState& s = creature->path;
    // A copy, because the body's position is changed for a moment below and must be put back.
    VuVec owner = character ? character->position : creature->position;
    const VuVec& goal = creature->goalPoint;
    const float range = creature->goalRange;
    float dx = owner.x - goal.x, dz = owner.z - goal.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    VuVec point;
    // A body exactly on the goal gives no direction to leave in, so x is taken.
    if (d > 0.0f)
        point.Set(goal.x + dx / d * range, owner.y, goal.z + dz / d * range, 1.0f);
    else
        point.Set(goal.x + range, owner.y, goal.z, 1.0f);
    dx = point.x - owner.x;
    dz = point.z - owner.z;
    const float far = std::sqrt(dx * dx + dz * dz);
    if (far > kRouteMoveAwayStep)
        point.Set(owner.x + dx / far * kRouteMoveAwayStep, owner.y,
                  owner.z + dz / far * kRouteMoveAwayStep, 1.0f);
    if (sys && sys->pathMode && character) {
        // Snapped onto the route: the link found where the point lies, then
        // the body and the route state as they were.
        const AIPathState saved = s;
        character->position = point;
        // 0 steps rule out a node scan, and force lets the links at both ends of the current one
        // be tried for any body.
        AICreature_FollowRoute(sys, character, creature, 0, true);
        // Must be read before the saved state goes back, because that overwrites the route point.
        point = s.routePoint;
        character->position = owner;
        s = saved;
    }
    AICreature_Steer(creature, point, 0.0f);
}

// The planner raises this bit under one of the two names, so both must stay the same value.
static_assert(kAIMoveLinkChanged == kAIMoveTakeOver);

namespace {

// The height difference, up or down, at which a creature still counts as arrived.
constexpr float kRoutePlanHeight = 0.5f;

// The cost of the part of the link between progress p and its end (the
// start node for end 0, the end node for end 1).
float RoutePlanPart(const AIPathConnection* link, float p, int32_t end) {
    // Progress 0.25 on a link of cost 8 gives 2 towards the start and 6 towards the end. The
    // absolute value keeps the part from going negative when progress lies outside 0 to 1.
    return std::fabs((end == 0 ? p : 1.0f - p) * link->cost);
}

// The cheapest of the four ways from the creature's link to the goal's link
// for the kind bit (255 none): the end of the creature's link to head for
// (0 its start node, 1 its end node) or -1 when none is reachable.
int32_t RoutePlanBestEnd(AICreature* c, int32_t kind) {
    // The total is the rest of the creature's link, the way between the two nodes and the part of
    // the goal's link up to the goal. Both links must be set, which AICreature_PlanStep checks
    // before it calls.
    const AIPathState& s = c->path;
    AIPath* path = s.path;
    const AIPathConnection* link = s.connection;
    const AIPathProgress& goal = s.goalProgress;
    float best = kAIPathUnreachable;
    int32_t end = -1;
    for (int32_t e = 0; e < 2; ++e) {
        const int32_t node = e ? link->nodeB : link->nodeA;
        const AIPathNode* n = AIPath_Node(path, node);
        // Heading for the end node is travel in direction 0, for the start
        // node direction 1.
        if (!n || (kind != kAIPathNone && !RouteMoveOnKind(n->branchMask, kind)) ||
            (AIRouteLink_Word(link, e ? 0 : 1) & kAIConnOneWay))
            continue;
        for (int32_t ge = 0; ge < 2; ++ge) {
            const int32_t goalNode = ge ? goal.connection->nodeB : goal.connection->nodeA;
            const float between = AIPath_Cost(path, node, goalNode, kind, 0);
            // Put this way round, a cost that is not a number is turned away as well.
            if (!(between < kAIPathUnreachable))
                continue;
            const float total = RoutePlanPart(link, s.progress, e) + between +
                                RoutePlanPart(goal.connection, goal.progress, ge);
            // On equal totals the way tried first stays, so the start node wins over the end node.
            if (total < best) {
                best = total;
                end = e;
            }
        }
    }
    return end;
}

}  // namespace

// Decides one step towards the goal: check for arrival, choose the direction on the current link,
// let the host step in, then set the steering point. The order counts, as the host and the
// steering both work with the direction chosen before them.
void AICreature_PlanStep(AISys* sys, AICreature* creature, AIBody* character, int32_t steps) {
    (void)steps;
    if (!creature)
        return;
    if (AIRoute_PlanningMode() == 2) {
        AICreature_PlanStepThreaded(sys, creature, character);
        return;
    }
    AIPathState& s = creature->path;
    AIPath* path = s.path;
    AIPathConnection* link = s.connection;
    AIPathConnection* goalLink = s.goalProgress.connection;
    const VuVec where = character ? character->position : creature->position;
    // Planning needs the creature and the goal on links of the same route. Otherwise the creature
    // heads straight for the goal.
    if (!path || !link || !goalLink || s.goalProgress.path != path) {
        AICreature_Steer(creature, creature->goalPoint, creature->goalValue);
        return;
    }
    // 0. Already there.
    const float range = creature->goalRange;
    // A range of 0 switches the arrival test off.
    if (range != 0.0f) {
        const float dy = creature->goalPoint.y - where.y;
        const AIPathNode* a = AIPath_Node(path, link->nodeA);
        const AIPathNode* b = AIPath_Node(path, link->nodeB);
        const bool grounded =
            !(character && character->onPlatform) || (a && b && a->obstacle && b->obstacle);
        // Arrival takes all four: within the range in XZ, within the height limit, grounded and on
        // the goal's own link. A goal close by on another link still has to be walked to. Steering
        // to its own place then holds the creature where it is.
        if (QoVecXZDistSqr(&where, &creature->goalPoint, nullptr) < range * range &&
            dy >= -kRoutePlanHeight && dy <= kRoutePlanHeight && grounded && link == goalLink) {
            AICreature_Steer(creature, where, 0.0f);
            return;
        }
    }
    // 2. The direction on the creature's link.
    const AIPathConnection* before = link;
    // Kept for the comparison below, because entering the link again may change the state.
    const uint8_t directionBefore = s.direction;
    int32_t direction = s.direction;
    if (link == goalLink) {
        // On the shared link the progress values decide: goal 0.7 against creature 0.4 gives
        // direction 0, towards the end node.
        direction = s.goalProgress.progress >= s.progress ? 0 : 1;
    } else {
        // The creature's present kind is tried first, and other kinds only when no way exists for
        // it.
        int32_t end = RoutePlanBestEnd(creature, s.branch);
        if (end < 0 && s.branch != kAIPathNone) {
            // The creature's other kinds in turn.
            const uint8_t first = s.branch;
            // Stops when the kinds come round to the first one or run out; 16 is the number of
            // kinds a branch mask can hold. The kind that finds a way stays set in the creature.
            for (int32_t i = 0; i < 16 && end < 0; ++i) {
                AICreature_NextBranch(creature);
                if (s.branch == kAIPathNone || s.branch == first)
                    break;
                end = RoutePlanBestEnd(creature, s.branch);
            }
        }
        // Without any way the old direction is kept. End 1 is the end node, which is reached in
        // direction 0.
        if (end >= 0)
            direction = end ? 0 : 1;
    }
    if (direction != s.direction)
        AICreature_EnterRouteLink(creature, where, link, direction);
    s.direction = uint8_t(direction);
    // Both the blocked case and the normal case below steer by this node, so it has to match the
    // final direction.
    s.nodeAhead = AIPath_Node(path, direction ? link->nodeA : link->nodeB);
    // 4. The host may take the creature over.
    if (s.connection != before || s.direction != directionBefore)
        creature->moveFlags |= kAIMoveLinkChanged;
    // Called after the direction and the changed flag are settled, so the host sees them. When it
    // takes over, no steering is set here.
    if (AIHost_TakeOverMovement &&
        AIHost_TakeOverMovement(creature, character ? character->thing : nullptr, nullptr)) {
        creature->aiFlags |= kAIFlagTakenOver;
        return;
    }
    // 5. The steering point.
    const uint32_t word = AIRouteLink_Word(link, direction);
    // A stopped link still leads the creature up to the node ahead, with the blocked flag set and
    // the flag word left in pathState.
    if (word & kAIRoutePlanStop) {
        creature->aiFlags |= kAIFlagPathBlocked;
        creature->pathState = word;
        if (s.nodeAhead)
            AICreature_Steer(creature, s.nodeAhead->position, 0.0f);
        return;
    }
    // Cleared on each step that gets this far, so an earlier block does not linger.
    creature->aiFlags &= ~kAIFlagPathBlocked;
    if (link != goalLink) {
        if (s.nodeAhead)
            AICreature_Steer(creature, s.nodeAhead->position, creature->goalValue);
        return;
    }
    // Only a creature on the path stops short of its goal; otherwise the goal point itself is
    // used.
    if (range == 0.0f || !(s.state & kAIPathOnPath)) {
        AICreature_Steer(creature, creature->goalPoint, creature->goalValue);
        return;
    }
    // One goal range short of the goal, on the line from the body.
    const VuVec& goal = creature->goalPoint;
    const float dx = goal.x - where.x, dy = goal.y - where.y, dz = goal.z - where.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // At distance 10 with range 2 the point lies 0.8 of the way along. Within the range f is 0 and
    // the creature is steered to its own place. Height counts in this distance, unlike in the
    // arrival test.
    const float f = d > range ? (d - range) / d : 0.0f;
    VuVec point;
    point.Set(where.x + dx * f, where.y + dy * f, where.z + dz * f, 1.0f);
    const float radius = creature->goalRadius;
    // A goal radius smaller than the range is passed on as 0.
    AICreature_Steer(creature, point, radius < range ? 0.0f : radius);
}

void AICreature_PlanStepKeepGoal(AISys* sys, AICreature* creature, AIBody* character,
                                 int32_t steps) {
    if (!creature)
        return;
    // Copied by value, so whatever the step does to the goal point is undone afterwards.
    const VuVec goal = creature->goalPoint;
    AICreature_PlanStep(sys, creature, character, steps);
    creature->goalPoint = goal;
}

// Follows a plan made elsewhere instead of searching itself. A usable plan is a list of nodes with
// the next one in front; reached nodes are taken off until the goal itself is steered for. A stale
// plan gives no steering in this call, only a request for a new one.
void AICreature_PlanStepThreaded(AISys* sys, AICreature* creature, AIBody* character) {
    if (!creature)
        return;
    AIPathState& s = creature->path;
    AIPathRoute& plan = s.route;
    // Comes first, so that a plan which has just arrived is tested and used in the same call.
    AIThread_TakeResult(sys, creature, character);
    // A plan is of no use when it is empty or was made for another goal link than the present one.
    const bool stale = plan.length <= 0 || plan.goalConnection != s.goalProgress.connection;
    if (!stale) {
        const AIPathNode* first = AIPath_Node(s.path, plan.nodes[0]);
        // With only one node left there is no next one, and null is passed for it.
        const AIPathNode* next = plan.length > 1 ? AIPath_Node(s.path, plan.nodes[1]) : nullptr;
        if (AICreature_ReachedRouteNode(first, next, creature)) {
            // The nodes and their connections move down together, so that equal indices keep
            // belonging to each other: nodes 4, 7, 9 become 7, 9 and the length 2.
            for (int32_t i = 1; i < plan.length; ++i) {
                plan.nodes[i - 1] = plan.nodes[i];
                plan.connections[i - 1] = plan.connections[i];
            }
            --plan.length;
            // The stored waypoint belonged to the node just removed, so it is marked as not set.
            plan.waypointX = plan.waypointZ = kAIPathUnreachable;
        }
        // After the last node only the way to the goal point is left.
        if (plan.length > 0)
            AICreature_RouteWaypoint(sys, creature, character, nullptr, false);
        else
            AICreature_Steer(creature, creature->goalPoint, creature->goalValue);
    }
    // Uses the answer from the top of the call. A plan used up just now is found empty in the next
    // call, and the request goes out then.
    if (stale)
        AIThread_Request(sys, creature, character);
}
