// AI paths: lookups by name, bounds, passes, the route search over a path and
// its conversion into the creature's route, and route requests.
#include "dovidaz/ai/AIPaths.h"

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AISys.h"

#include "davade/qocore/qostr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// ---------------------------------------------------------------------------
// Bounds and passes

void AIPath_ComputeBounds(AIPath* path) {
    // The box encloses each node's radius in x and z and its bottom to top in y. It has to be
    // computed again after nodes move or change size, since AIPath_Contains reads only the stored
    // corners.
    if (!path)
        return;
    // A path without nodes gets a box of zero size, so AIPath_Contains accepts nothing but the
    // origin for it.
    if (!path->nodeCount || !path->nodes) {
        path->boundsMin.Set(0.0f, 0.0f, 0.0f, 1.0f);
        path->boundsMax.Set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    float lo[3] = {kAIPathUnreachable, kAIPathUnreachable, kAIPathUnreachable};
    float hi[3] = {-kAIPathUnreachable, -kAIPathUnreachable, -kAIPathUnreachable};
    for (int32_t i = 0; i < path->nodeCount; ++i) {
        const AIPathNode& n = path->nodes[i];
        const float nlo[3] = {n.position.x - n.radius, n.bottom, n.position.z - n.radius};
        const float nhi[3] = {n.position.x + n.radius, n.top, n.position.z + n.radius};
        for (int32_t k = 0; k < 3; ++k) {
            lo[k] = nlo[k] < lo[k] ? nlo[k] : lo[k];
            hi[k] = nhi[k] > hi[k] ? nhi[k] : hi[k];
        }
    }
    for (int32_t k = 0; k < 3; ++k) {
        // Each side moves out by a tenth of the extent: a span of 0 to 100 becomes -10 to 110. An
        // axis with no extent does not grow.
        const float grow = (hi[k] - lo[k]) * 0.1f;
        lo[k] -= grow;
        hi[k] += grow;
    }
    path->boundsMin.Set(lo[0], lo[1], lo[2], 1.0f);
    path->boundsMax.Set(hi[0], hi[1], hi[2], 1.0f);
}

// Points on the faces of the box count as inside, and a null path contains nothing.
bool AIPath_Contains(const AIPath* path, const VuVec& point) {
    return path && point.x >= path->boundsMin.x && point.x <= path->boundsMax.x &&
           point.y >= path->boundsMin.y && point.y <= path->boundsMax.y &&
           point.z >= path->boundsMin.z && point.z <= path->boundsMax.z;
}

// Starts a new update pass and resets the connections of one node per call, taking the nodes in
// turn, so the cost of resetting is spread over many passes. Returns that node, or null for a path
// without nodes.
AIPathNode* AIPath_NextPass(AIPath* path) {
    if (!path)
        return nullptr;
    // The number runs from 1 to 255 and back to 1. It skips 0, so a connection reset to 0 below
    // cannot carry the number of the current pass.
    path->pass = path->pass >= 255 ? 1 : uint8_t(path->pass + 1);
    // The marks say "updated in the current pass": a new pass has none.
    std::memset(path->nodeMarks, 0, sizeof path->nodeMarks);
    if (!path->nodeCount || !path->nodes)
        return nullptr;
    path->nextReset = uint8_t((path->nextReset + 1) % path->nodeCount);
    AIPathNode* node = &path->nodes[path->nextReset];
    if (node->connections)
        for (int32_t j = 0; j < node->connectionCount; ++j)
            if (node->connections[j])
                node->connections[j]->pass = 0;
    return node;
}

// ---------------------------------------------------------------------------
// Lookups

namespace {

// The name may fill all 16 characters without a terminator, so its length is counted within the
// array. Equal lengths are required as well, or "path1" would match the start of "path10".
bool WayFindNameIs(const char (&name)[16], const char* wanted) {
    size_t length = 0;
    while (length < sizeof name && name[length])
        ++length;
    return std::strlen(wanted) == length && QoStrNICmp(name, wanted, int(length)) == 0;
}

AIPath* WayFindPathOf(AISys* sys, AIPath* path) {
    return path ? path : (sys ? sys->paths.levelPath : nullptr);
}

// The index of the first node with that name, -1 none.
int32_t WayFindNodeIndex(const AIPath* path, const char* name) {
    // Nodes without a name are passed over, and where two nodes share a name the lower index wins.
    if (!path || !path->nodes || !name)
        return -1;
    for (int32_t i = 0; i < path->nodeCount; ++i)
        if (path->nodes[i].name && QoStrCmp(path->nodes[i].name, name) == 0)
            return i;
    return -1;
}

// The connection of node `from` whose other end is `to`.
AIPathConnection* WayFindJoining(AIPath* path, int32_t from, int32_t to) {
    // Only the list of `from` is read, but the connection may be stored either way round, as
    // from-to or to-from. Equal ends give null.
    const AIPathNode* node = AIPath_Node(path, from);
    if (!node || !AIPath_Node(path, to) || from == to || !node->connections)
        return nullptr;
    for (int32_t j = 0; j < node->connectionCount; ++j) {
        AIPathConnection* c = node->connections[j];
        if (c && ((c->nodeA == from && c->nodeB == to) || (c->nodeB == from && c->nodeA == to)))
            return c;
    }
    return nullptr;
}

}  // namespace

AIPath* AISys_FindPath(AISys* sys, const char* name) {
    if (!sys || !name || !sys->paths.paths)
        return nullptr;
    for (int32_t i = 0; i < sys->paths.count; ++i) {
        AIPath* path = sys->paths.paths[i];
        if (path && WayFindNameIs(path->name, name))
            return path;
    }
    return nullptr;
}

// True means that the level path changed. An unknown name and the path already selected both give
// false and leave the selection as it was; a null name stands for the first path.
bool AISys_SelectPath(AISys* sys, const char* name) {
    if (!sys)
        return false;
    AIPath* path = name ? AISys_FindPath(sys, name)
                        : (sys->paths.count && sys->paths.paths ? sys->paths.paths[0] : nullptr);
    if (!path || path == sys->paths.levelPath)
        return false;
    sys->paths.levelPath = path;
    return true;
}

AIPathNode* AIPath_FindNode(AISys* sys, AIPath* path, const char* name) {
    path = WayFindPathOf(sys, path);
    const int32_t i = WayFindNodeIndex(path, name);
    // An index of 0 or more implies that path is not null, because WayFindNodeIndex gives -1 for a
    // null path.
    return i < 0 ? nullptr : &path->nodes[i];
}

AIPathConnection* AIPath_FindConnectionByNames(AISys* sys, AIPath* path, const char* first,
                                               const char* second, int32_t* direction) {
    path = WayFindPathOf(sys, path);
    const int32_t a = WayFindNodeIndex(path, first);
    const int32_t b = WayFindNodeIndex(path, second);
    if (a < 0 || b < 0 || a == b)
        return nullptr;
    AIPathConnection* c = WayFindJoining(path, a, b);
    // 0 when the first name is the connection's nodeA, 1 when it is nodeB. The caller's value is
    // left untouched when no connection is found.
    if (c && direction)
        *direction = c->nodeA == b ? 1 : 0;
    return c;
}

AIPathConnection* AIPath_FindConnection(AISys* sys, AIPath* path, int32_t from, int32_t to) {
    return WayFindJoining(WayFindPathOf(sys, path), from, to);
}

float AIPath_Distance(const VuVec& a, const VuVec& b, const AIPathConnection* connection) {
    return QoVecDistOnly(&a, &b) + (connection ? connection->extraCost : 0.0f);
}

// ---------------------------------------------------------------------------
// Route search

namespace {

// The link field has five bits, so 31 is its largest value; it is kept for "none", and usable list
// indices end at 30. State 0, which has no constant, is a record not yet reached.
constexpr uint32_t kPathSearchNoLink = 31;
constexpr uint32_t kPathSearchOpen = 1;
constexpr uint32_t kPathSearchClosed = 2;
constexpr float kPathSearchLimit = 1e8f;

// The links live in the records themselves, so a record can be in one list at a time and must be
// unlinked before it goes into another.
struct WayFindList {
    AIPathSearchRec* head = nullptr;
    AIPathSearchRec* tail = nullptr;
};

uint32_t WayFindStateOf(const AIPathSearchRec* r) { return (r->state >> 5) & 7u; }
int32_t WayFindNodeOf(const AIPathSearchRec* r) { return int32_t((r->state >> 8) & 0x1FFu); }
uint32_t WayFindLinkOf(const AIPathSearchRec* r) { return r->state & 31u; }
// Packs three fields: link in bits 0 to 4, state in bits 5 to 7, node in bits 8 to 16. Node 5,
// closed (2), link 3 gives 3 + 64 + 1280 = 1347. Nine bits hold node indices up to 511.
void WayFindSetState(AIPathSearchRec* r, int32_t node, uint32_t state, uint32_t link) {
    r->state = (link & 31u) | ((state & 7u) << 5) | ((uint32_t(node) & 0x1FFu) << 8);
}

// The head or tail moves only when the record really is that end of the list. The record's own
// links are cleared so that it can be inserted again.
void WayFindUnlink(WayFindList* list, AIPathSearchRec* r) {
    if (r->prev)
        r->prev->next = r->next;
    else if (list->head == r)
        list->head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else if (list->tail == r)
        list->tail = r->prev;
    r->next = r->prev = nullptr;
}

void WayFindPushFront(WayFindList* list, AIPathSearchRec* r) {
    r->prev = nullptr;
    r->next = list->head;
    if (list->head)
        list->head->prev = r;
    else
        list->tail = r;
    list->head = r;
}

// Before the first record whose total is larger: equal totals keep their
// order of arrival.
void WayFindInsertSorted(WayFindList* list, AIPathSearchRec* r) {
    const float total = r->cost + r->estimate;
    AIPathSearchRec* at = list->head;
    // With totals 3, 5, 5, 8 a new 5 goes in before the 8. The negated test also steps past totals
    // that compare false, so a NaN total ends up at the tail.
    while (at && !(at->cost + at->estimate > total))
        at = at->next;
    if (!at) {
        r->next = nullptr;
        r->prev = list->tail;
        if (list->tail)
            list->tail->next = r;
        else
            list->head = r;
        list->tail = r;
        return;
    }
    r->next = at;
    r->prev = at->prev;
    if (at->prev)
        at->prev->next = r;
    else
        list->head = r;
    at->prev = r;
}

// Kind words without the controlled bit: open, or sharing a bit with the
// creature's kinds.
bool WayFindKindsFit(uint32_t words, uint32_t kinds) {
    // A word holding nothing but the controlled bit becomes 0 here and is therefore open to every
    // creature.
    words &= ~kAIConnControlled;
    return !words || (words & kinds);
}

bool WayFindOwnConnection(const AIPath* path, const AIPathConnection* c) {
    if (!c || !path->connections)
        return false;
    // The address is checked before the connection is read: it must lie in the path's array and on
    // an element boundary. Only then are its ends compared with the node count, so the search can
    // index nodes and records with them.
    const uintptr_t at = reinterpret_cast<uintptr_t>(c);
    const uintptr_t first = reinterpret_cast<uintptr_t>(path->connections);
    const uintptr_t end = reinterpret_cast<uintptr_t>(path->connections + path->connectionCount);
    return at >= first && at < end && (at - first) % sizeof(AIPathConnection) == 0 &&
           c->nodeA < path->nodeCount && c->nodeB < path->nodeCount && c->nodeA != c->nodeB;
}

float WayFindDist(const QoVec& a, const QoVec& b) { return QoVecDistOnly(&a, &b); }

// Cost of reaching node `to` through the expanding record `from`, with the
// corner allowance at `from` (through its parent). The allowance (0 for a
// straight line, down to -2 radius for a full turn back) is taken only when
// it leaves the cost positive.
float WayFindStepCost(const AIPath* path, const AIPathSearchRec* from, int32_t to) {
    const AIPathNode& p = path->nodes[WayFindNodeOf(from)];
    const AIPathNode& r = path->nodes[to];
    float cost = from->cost + WayFindDist(p.position, r.position);
    // A start record has no parent, hence no corner to allow for.
    if (from->parent) {
        const AIPathNode& g = path->nodes[WayFindNodeOf(from->parent)];
        QoVec u, v;
        QoVecSub(&u, &g.position, &p.position);
        QoVecSub(&v, &r.position, &p.position);
        QoVecNorm(&u, &u);
        QoVecNorm(&v, &v);
        QoVecScale(&u, &u, p.radius);
        QoVecScale(&v, &v, p.radius);
        QoVec d;
        QoVecSub(&d, &u, &v);
        // u and v run from the corner node towards the previous and the next node, each as long as
        // the radius. For radius 10 a right-angled turn gives a chord of about 14.1 and an
        // allowance of about -5.9, so cutting the corner makes the step that much cheaper.
        const float allowance = QoVecMag(&d) - 2.0f * p.radius;
        if (-allowance < cost)
            cost += allowance;
    }
    return cost;
}

}  // namespace

// Best-first search from the current connection to either end of the goal connection, ordered by
// cost so far plus estimate. The work array needs one record per path node, indexed by node. The
// result is the record at the goal side, and its parents lead back to the start; null means no
// route or an unusable request. The records belong to the work array, so the result lives no
// longer than that.
AIPathSearchRec* AIPath_Search(const AIPathRequest& request, AIPathSearchRec* work) {
    const AIPath* path = request.path;
    if (!work || !path || !path->nodes || !path->nodeCount ||
        !WayFindOwnConnection(path, request.connection) ||
        !WayFindOwnConnection(path, request.goalConnection))
        return nullptr;
    const int32_t count = path->nodeCount;
    // Zeroed records have state 0, not yet reached, so an array from an earlier search can be used
    // again.
    std::memset(static_cast<void*>(work), 0, sizeof(AIPathSearchRec) * size_t(count));
    const uint32_t kinds = request.kindFlags;
    const AIPathConnection* current = request.connection;
    const AIPathConnection* goal = request.goalConnection;
    WayFindList open, closed;

    // The two ends of the current connection.
    const int32_t ends[2] = {current->nodeA, current->nodeB};
    for (int32_t e = 0; e < 2; ++e) {
        AIPathSearchRec* r = &work[ends[e]];
        const AIPathNode& n = path->nodes[ends[e]];
        // Both ends get their values here but stay in state 0. An end that is not admitted below
        // can still be reached later through a neighbour, which then overwrites them.
        r->cost = WayFindDist(request.position, n.position);
        r->estimate = AIPath_Distance(request.goalPoint, n.position, current);
        r->parent = nullptr;
        WayFindSetState(r, ends[e], 0, kPathSearchNoLink);
    }
    AIPathSearchRec* a = &work[ends[0]];
    AIPathSearchRec* b = &work[ends[1]];
    if (WayFindKindsFit(current->kindA | current->kindB, kinds)) {
        // The better end is expanded first and the other waits in the open list. With totals 50
        // for a and 45 for b, b goes first; a tie goes to a.
        const bool bBetter = b->cost + b->estimate < a->cost + a->estimate;
        AIPathSearchRec* first = bBetter ? b : a;
        AIPathSearchRec* other = bBetter ? a : b;
        WayFindSetState(other, WayFindNodeOf(other), kPathSearchOpen, kPathSearchNoLink);
        WayFindInsertSorted(&open, other);
        WayFindSetState(first, WayFindNodeOf(first), kPathSearchClosed, kPathSearchNoLink);
        WayFindPushFront(&closed, first);
    } else {
        // Each end the creature may go towards is a start of its own.
        const uint32_t words[2] = {current->kindA, current->kindB};
        // The joint word shares no bit with the creature's kinds here, so an end fits only when
        // its own word has no kind bits, and at most one end can be like that. If neither is, the
        // closed list stays empty and there is no route.
        for (int32_t e = 0; e < 2; ++e) {
            if (!WayFindKindsFit(words[e], kinds))
                continue;
            AIPathSearchRec* r = &work[ends[e]];
            WayFindSetState(r, ends[e], kPathSearchClosed, kPathSearchNoLink);
            WayFindPushFront(&closed, r);
        }
    }

    AIPathSearchRec* expand = closed.head;
    if (!expand)
        return nullptr;
    // The test comes before expansion, so a start that already touches the goal connection is
    // returned as a route of one node.
    while (WayFindNodeOf(expand) != goal->nodeA && WayFindNodeOf(expand) != goal->nodeB) {
        const int32_t at = WayFindNodeOf(expand);
        const AIPathNode& node = path->nodes[at];
        // A record keeps a list index in 5 bits (31 none): a node's first 31
        // connections are searched.
        const int32_t links =
            node.connections ? (node.connectionCount < 31 ? node.connectionCount : 31) : 0;
        for (int32_t j = 0; j < links; ++j) {
            const AIPathConnection* c = node.connections[j];
            // Guards the indexing below: both ends must be nodes of this path and one of them the
            // node being expanded.
            if (!c || c->nodeA >= count || c->nodeB >= count || (c->nodeA != at && c->nodeB != at))
                continue;
            const int32_t far = AIPathConn_Other(c, at);
            if (far == at)
                continue;
            // A shared branch bit lets the creature through a connection that its kinds alone
            // would bar.
            if (!WayFindKindsFit(c->kindA | c->kindB, kinds) &&
                !(c->branchMask & request.branchMask))
                continue;
            AIPathSearchRec* f = &work[far];
            const uint32_t state = WayFindStateOf(f);
            const AIPathNode& farNode = path->nodes[far];
            if (state == 0) {
                // The connection's extra cost goes into the estimate, not into the cost. It
                // influences when this node is expanded but is not inherited by the nodes reached
                // through it.
                const float estimate = AIPath_Distance(request.goalPoint, farNode.position, c);
                // Written as a negation so that NaN fails too. Such a distance ends the whole
                // search, not just this connection.
                if (!(estimate <= kPathSearchLimit))
                    return nullptr;
                f->parent = expand;
                f->cost = WayFindStepCost(path, expand, far);
                f->estimate = estimate;
                WayFindSetState(f, far, kPathSearchOpen, uint32_t(j));
                WayFindInsertSorted(&open, f);
            } else if (state == kPathSearchOpen) {
                if (!(f->cost <= kPathSearchLimit) || expand->cost < 0.0f)
                    return nullptr;
                const float t = WayFindStepCost(path, expand, far);
                if (f->cost + f->estimate >
                    t + WayFindDist(farNode.position, request.goalPoint) + c->extraCost) {
                    // Parent and link change together, because the link is an index into the
                    // parent's connection list.
                    f->parent = expand;
                    f->cost = t;
                    WayFindSetState(f, far, kPathSearchOpen, uint32_t(j));
                    // The record's place in the list belongs to its old total, so it has to be
                    // taken out and sorted in again.
                    WayFindUnlink(&open, f);
                    WayFindInsertSorted(&open, f);
                }
            }
        }
        // The list is sorted, so its head has the lowest total. An empty list means that
        // everything reachable was tried without meeting the goal.
        expand = open.head;
        if (!expand)
            return nullptr;
        WayFindUnlink(&open, expand);
        // The link is passed through unchanged, since AIPath_RouteLength still needs it.
        WayFindSetState(expand, WayFindNodeOf(expand), kPathSearchClosed, WayFindLinkOf(expand));
        WayFindPushFront(&closed, expand);
    }
    // The record closed last is the one that met the loop's end condition.
    return closed.head;
}

// ---------------------------------------------------------------------------
// Routes

namespace {

// The index of the connection in the node's list, 31 when absent.
uint32_t WayFindListIndex(const AIPath* path, int32_t node, const AIPathConnection* c) {
    const AIPathNode* n = AIPath_Node(path, node);
    if (!n || !n->connections)
        return kPathSearchNoLink;
    // Looks no further than the search does, so an index found here never equals the "none" value.
    const int32_t links = n->connectionCount < 31 ? n->connectionCount : 31;
    for (int32_t j = 0; j < links; ++j)
        if (n->connections[j] == c)
            return uint32_t(j);
    return kPathSearchNoLink;
}

}  // namespace

// Besides counting, this turns the links round. The search leaves in each record the index, in its
// parent's list, of the connection that led to it; afterwards each record holds the index, in its
// own list, of the connection that leads on. For S, M, H with links 31, 2, 0 the result is 2, 0
// and the goal connection's index. Call it once per search and before AIPath_StoreRoute: a second
// call would shift the links again.
int32_t AIPath_RouteLength(const AIPathRequest& request, AIPathSearchRec* head) {
    if (!head)
        return 0;
    uint32_t link = WayFindListIndex(request.path, WayFindNodeOf(head), request.goalConnection);
    int32_t count = 0;
    for (AIPathSearchRec* r = head; r && count < kAIPathMaxNodes; r = r->parent) {
        const uint32_t own = WayFindLinkOf(r);
        r->state = (r->state & ~31u) | link;
        link = own;
        ++count;
    }
    return count;
}

// Writes the chain into the route from the start onwards and returns the node to head for first.
// -1 means that there is no such node, either because nothing was stored or because the goal point
// comes next.
int32_t AIPath_StoreRoute(AIPathRoute* route, const AIPathRequest& request, AIPathSearchRec* head,
                          int32_t count) {
    const AIPath* path = request.path;
    if (!route || !head || count <= 0 || !path || !path->nodes)
        return -1;
    // Head (goal side) to start, then read from the start side.
    const AIPathSearchRec* chain[kAIPathMaxNodes];
    int32_t length = 0;
    for (const AIPathSearchRec* r = head; r && length < count && length < kAIPathMaxNodes;
         r = r->parent)
        chain[length++] = r;
    // A chain that is too long loses its goal end, so the stored part still begins at the
    // creature.
    const int32_t kept = length < kAIPathRouteMax ? length : kAIPathRouteMax;
    for (int32_t i = 0; i < kept; ++i) {
        const AIPathSearchRec* r = chain[length - 1 - i];
        route->nodes[i] = WayFindNodeOf(r);
        const uint32_t link = WayFindLinkOf(r);
        route->connections[i] = link == kPathSearchNoLink ? -1 : int32_t(link);
    }
    route->length = kept;

    int32_t first = route->nodes[0];
    const AIPathNode& start = path->nodes[first];
    // A creature within the start node's radius plus 2 counts as already there and heads for the
    // second node. With radius 3 that is any distance below 5. If the route has no second node, -1
    // sends it to the goal point.
    if (WayFindDist(request.position, start.position) < start.radius + 2.0f)
        first = kept > 1 ? route->nodes[1] : -1;

    route->nodeBehind = -1;
    route->behindConnection = -1;
    const AIPathConnection* current = request.connection;
    if (current) {
        // The route starts at one end of the current connection, so the node behind is the other
        // end. If the start is neither end, there is none.
        const int32_t behind = current->nodeA == route->nodes[0]   ? current->nodeB
                               : current->nodeB == route->nodes[0] ? current->nodeA
                                                                   : -1;
        if (behind >= 0 && behind < path->nodeCount) {
            route->nodeBehind = behind;
            const uint32_t link = WayFindListIndex(path, behind, current);
            route->behindConnection = link == kPathSearchNoLink ? -1 : int32_t(link);
        }
    }
    return first;
}

int32_t AICreature_StoreRoute(AICreature* creature, AIBody* body, const AIPathRequest& request,
                              AIPathSearchRec* head, int32_t count) {
    (void)body;
    return creature ? AIPath_StoreRoute(&creature->path.route, request, head, count) : -1;
}

// Marks the waypoint as unset, which makes AICreature_RouteWaypoint take it from a node on its
// next call. The node list itself is not cleared.
void AICreature_InitRoute(AICreature* creature, int32_t length) {
    if (!creature)
        return;
    AIPathRoute& route = creature->path.route;
    route.waypointX = kAIPathUnreachable;
    route.waypointZ = kAIPathUnreachable;
    route.length = length;
    route.nodeBehind = -1;
    route.behindConnection = -1;
}

void AICreature_RouteWaypoint(AISys* sys, AICreature* creature, AIBody* body, AIPathNode* node,
                              bool recompute) {
    (void)sys;
    (void)body;
    if (!creature)
        return;
    AIPathRoute& route = creature->path.route;
    if (!node) {
        const AIPath* path = creature->path.path;
        // Without a given node the route's first one serves; an empty route leaves the steering
        // target as it was.
        node = route.length > 0 ? AIPath_Node(path, route.nodes[0]) : nullptr;
        if (!node)
            return;
    }
    // A waypoint already set is kept, so repeated calls steer for the same x and z; only the
    // height comes from the node each time.
    if (recompute || route.waypointX == kAIPathUnreachable ||
        route.waypointZ == kAIPathUnreachable) {
        route.waypointX = node->position.x;
        route.waypointZ = node->position.z;
    }
    creature->steerTarget.Set(route.waypointX, node->position.y, route.waypointZ, 1.0f);
    // A waypoint beyond 10000 in either axis, or NaN, is marked unset again so that the next call
    // takes a fresh one. The steering target has already been written by then.
    if (!(route.waypointX >= -10000.0f && route.waypointX <= 10000.0f) ||
        !(route.waypointZ >= -10000.0f && route.waypointZ <= 10000.0f)) {
        route.waypointX = kAIPathUnreachable;
        route.waypointZ = kAIPathUnreachable;
    }
}

void AICreature_DescribeRoute(const AICreature* creature, const char* name, char* out,
                              int32_t size) {
    if (!out || size <= 0)
        return;
    out[0] = 0;
    if (!creature)
        return;
    if (!name)
        name = "Creature";
    const AIPathRoute& route = creature->path.route;
    if (route.length <= 0) {
        std::snprintf(out, size_t(size), "No Path (%s)", name);
        return;
    }
    const int32_t length = route.length < kAIPathRouteMax ? route.length : kAIPathRouteMax;
    // Gives text such as "Route (Creature) - 3, 7, 12". snprintf returns the length it wanted, not
    // what fitted, so `used` can reach or pass size; the loop condition then stops before the
    // remaining size would wrap.
    int32_t used = std::snprintf(out, size_t(size), "Route (%s) - %i", name, int(route.nodes[0]));
    for (int32_t i = 1; i < length && used >= 0 && used < size; ++i)
        used += std::snprintf(out + used, size_t(size - used), ", %i", int(route.nodes[i]));
}

// ---------------------------------------------------------------------------
// Requests

bool AICreature_RouteAtGoal(AICreature* creature, AIBody* body) {
    // Decides whether a search can be skipped and, if so, steers straight to the goal point. The
    // creature is at the goal when it is on the goal connection or within the radius of one of its
    // end nodes. Two null connections also count as equal.
    if (!creature)
        return false;
    AIPathState& s = creature->path;
    AIPathConnection* goal = s.goalProgress.connection;
    bool at = s.connection == goal;
    const AIPath* path = s.path;
    if (!at && goal && path && path->nodes && WayFindOwnConnection(path, goal)) {
        const VuVec& p = body ? body->position : creature->position;
        for (const int32_t end : {int32_t(goal->nodeA), int32_t(goal->nodeB)}) {
            const AIPathNode& n = path->nodes[end];
            if (QoVecDistSqrOnly(&p, &n.position) <= n.radius * n.radius)
                at = true;
        }
    }
    if (!at)
        return false;
    // From here on the creature counts as being on the goal connection, even if only an end node's
    // radius brought it there.
    if (goal)
        s.connection = goal;
    AICreature_Steer(creature, creature->goalPoint, creature->goalValue);
    return true;
}

void AICreature_MakeRequest(const AICreature* creature, const AIBody* body,
                            AIPathRequest* request) {
    if (!request)
        return;
    // With a null creature the request stays all zero, and AIPath_Search refuses it for its null
    // path.
    std::memset(static_cast<void*>(request), 0, sizeof *request);
    if (!creature)
        return;
    request->path = creature->path.path;
    request->connection = creature->path.connection;
    request->goalConnection = creature->path.goalProgress.connection;
    // Positions are copied, so the search does not follow a creature that moves on; path and
    // connections remain pointers to shared data.
    request->position = body ? body->position : creature->position;
    request->position.w = 1.0f;
    request->goalPoint = creature->goalPoint;
    request->goalPoint.w = 1.0f;
    request->branchMask = creature->path.branchMask;
    request->kindFlags = creature->kindFlags;
}

int32_t AIPath_MakeRoute(const AIPathRequest& request, AIPathSearchRec* head, AIPathRoute* route) {
    if (!route)
        return -1;
    // Must come before the store, which reads the links that this call turns round. A null head
    // gives a count of 0, hence a route of length 0, which AICreature_TakeRoute treats as no
    // route.
    const int32_t count = AIPath_RouteLength(request, head);
    route->length = count < kAIPathRouteMax ? count : kAIPathRouteMax;
    route->nodeBehind = -1;
    route->behindConnection = -1;
    route->goalConnection = request.goalConnection;
    route->waypointX = kAIPathUnreachable;
    route->waypointZ = kAIPathUnreachable;
    return AIPath_StoreRoute(route, request, head, count);
}

bool AICreature_TakeRoute(AISys* sys, AICreature* creature, AIBody* body,
                          const AIPathRequest& request, const AIPathRoute& route, int32_t first) {
    if (!creature)
        return false;
    if (route.length <= 0) {
        // With no route the creature is steered to where it already is, with value 0. Only the
        // length of its old route is cleared.
        AICreature_Steer(creature, body ? body->position : creature->position, 0.0f);
        creature->path.route.length = 0;
        return false;
    }
    // The copy has to come first: AICreature_RouteWaypoint writes the waypoint into the creature's
    // own route, and a later copy would replace it with the unset mark.
    creature->path.route = route;
    if (first >= 0)
        AICreature_RouteWaypoint(sys, creature, body, &request.path->nodes[first], true);
    else
        AICreature_Steer(creature, request.goalPoint, creature->goalValue);
    return true;
}

bool AICreature_TakeSearch(AISys* sys, AICreature* creature, AIBody* body,
                           const AIPathRequest& request, AIPathSearchRec* head) {
    if (!creature)
        return false;
    // Begins as a copy of the current route, so entries beyond the new length keep their old
    // values instead of being uninitialised.
    AIPathRoute route = creature->path.route;
    const int32_t first = AIPath_MakeRoute(request, head, &route);
    return AICreature_TakeRoute(sys, creature, body, request, route, first);
}

void AICreature_FindRouteNow(AISys* sys, AICreature* creature, AIBody* body) {
    if (!creature)
        return;
    // The lock is held while the creature is changed, first by the goal test and later by taking
    // the result, but not during the search, which works on the request and the local records.
    AIThread_Lock();
    const bool atGoal = AICreature_RouteAtGoal(creature, body);
    AIThread_Unlock();
    if (atGoal)
        return;
    AIPathRequest request;
    AICreature_MakeRequest(creature, body, &request);
    AIPathSearchRec work[kAIPathMaxNodes];
    AIPathSearchRec* head = AIPath_Search(request, work);
    AIThread_Lock();
    // A failed search is handed on too: its null head leaves the creature with an empty route,
    // steered to its own position.
    AICreature_TakeSearch(sys, creature, body, request, head);
    AIThread_Unlock();
}

// Only reports whether a search finds a route. The request and the records are local, so the
// creature's route and steering stay as they are.
bool AICreature_TestRoute(AICreature* creature) {
    if (!creature)
        return false;
    AIPathRequest request;
    AICreature_MakeRequest(creature, creature->body, &request);
    AIPathSearchRec work[kAIPathMaxNodes];
    return AIPath_Search(request, work) != nullptr;
}
