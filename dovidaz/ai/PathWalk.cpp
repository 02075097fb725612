// Walking AI paths: where a point lies on a path (connection corridors),
// nodes that follow level objects and close with them, route costs over the
// next-hop tables, the choice of the next connection, the walking steps of
// the movement modes, exits to other paths, and the per-update movement
// dispatch between path mode and the convex graph.
#include "dovidaz/ai/PathWalk.h"

#include "dovidaz/ai/AIPaths.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/CritterSeams.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/NavSteer.h"
#include "dovidaz/ai/RouteMove.h"

#include <cmath>
#include <cstring>

namespace {

// Kind-word bits that close a connection to every creature.
constexpr uint32_t kPathWalkClosed = kAIConnBlocked | kAIConnEndBlocked | kAIConnTooLong;
// Cost walks stop after this many steps (a table that loops).
constexpr int32_t kPathWalkMaxSteps = 512;

// The node's place in the path's array, by pointer difference. A null node or one outside this
// path's array gives -1, which callers use to notice a node ahead that does not belong to the
// path.
int32_t PathWalkIndex(const AIPath* path, const AIPathNode* node) {
    if (!path || !node || !path->nodes || node < path->nodes ||
        node >= path->nodes + path->nodeCount)
        return -1;
    return int32_t(node - path->nodes);
}

// Connection k of the node; null outside its list.
AIPathConnection* PathWalkLink(const AIPathNode* node, int32_t k) {
    if (!node || !node->connections || k < 0 || k >= node->connectionCount)
        return nullptr;
    // The entry itself may be null, so callers test the result even for a k within the list.
    return node->connections[k];
}

// The end the direction heads for: node B for 0, node A for 1.
int32_t PathWalkFar(const AIPathConnection* c, int32_t direction) {
    return direction ? c->nodeA : c->nodeB;
}

// The direction that leaves node i along the connection.
int32_t PathWalkAway(const AIPathConnection* c, int32_t i) { return c->nodeA == i ? 0 : 1; }

// Branch masks hold 16 bits, so a branch outside 0 to 15 is on no mask; the range test also keeps
// the shift valid. Branch 3 reads bit 0x0008.
bool PathWalkOnBranch(uint16_t mask, int32_t branch) {
    return branch >= 0 && branch < 16 && (mask & (1u << branch)) != 0;
}

// The body's position wins over the creature's own, which serves only while there is no body.
VuVec PathWalkWhere(const AICreature* c) { return c->body ? c->body->position : c->position; }

uint32_t PathWalkKindFlags(const AICreature* c) { return c->kindFlags; }

// Steers and also sets kAIMoveTargetSet. The walking steps here steer through this function;
// PathWalkDispatch calls AICreature_Steer directly for its default target, so that one leaves the
// flag as it was.
void PathWalkSteer(AICreature* c, const QoVec& point, float approach) {
    AICreature_Steer(c, point, approach);
    c->moveFlags |= kAIMoveTargetSet;
}

// A new pass over the path: its pass number moves on and the node marks of
// the last pass are dropped.
void PathWalkNewPass(AIPath* path) {
    // Both parts are needed: the pass number lets AIPath_TestConnection take each connection once,
    // and the cleared bits let AIPath_UpdateNodeObstacle look at each node's object once more.
    AIPath_NextPass(path);
    std::memset(path->nodeMarks, 0, sizeof(path->nodeMarks));
}

// The point in the connection's frame: x across, z along from node A.
QoVec PathWalkLocal(const AIPath* path, const AIPathConnection* c, const QoVec& point) {
    const AIPathNode* a = AIPath_Node(path, c->nodeA);
    QoVec v = {point.x - a->position.x, point.y - a->position.y, point.z - a->position.z};
    QoVec local;
    // Turning by minus the connection's direction brings its line onto the z axis. With node A at
    // (10, 0, 10) and direction 0, the point (12, 0, 15) becomes x 2, z 5. The turn is about y, so
    // local y stays the height above node A.
    QoVecRotateY(&local, &v, -int32_t(c->direction));
    return local;
}

// Both limits count as inside.
bool PathWalkHeights(const AIPathNode* n, float y) { return y >= n->bottom && y <= n->top; }

// Node i's entry of the branch (its index within the branch), -1 when it
// is not on it.
int32_t PathWalkBranchIndex(const AIPath* path, int32_t branch, int32_t i) {
    // The branch is not checked here; callers pass it through PathWalkBranchValid first. A map
    // value at or past the branch's node count marks a node that is not on the branch.
    const AIPathBranch& br = path->branches[branch];
    if (!br.nodeMap || i < 0 || i >= path->nodeCount)
        return -1;
    const int32_t b = br.nodeMap[i];
    return b < br.nodeCount ? b : -1;
}

// The cost from `from` on through the branch's entries to `to`, which lies
// off the branch.
float PathWalkViaEntries(AIPath* path, int32_t from, int32_t to, int32_t branch,
                         uint32_t excluded) {
    // Adds two legs for each entry: along the branch to the entry, then over the whole path's
    // table with this branch excluded, so the second leg cannot run back over it. Legs of 4 + 10
    // and 6 + 5 give 11. The recursion into AIPath_Cost ends there, because the first leg has both
    // nodes on the branch and the second has no branch.
    const AIPathBranch& br = path->branches[branch];
    float best = kAIPathUnreachable;
    if (!br.entries)
        return best;
    for (int32_t k = 0; k < br.entryCount; ++k) {
        const int32_t e = br.entries[k];
        if (PathWalkBranchIndex(path, branch, e) < 0)
            continue;  // an entry off its branch would lead back here
        const float in = AIPath_Cost(path, from, e, branch, excluded);
        if (!(in < kAIPathUnreachable))
            continue;
        const float out = AIPath_Cost(path, e, to, kAIPathNone, excluded | (1u << branch));
        if (!(out < kAIPathUnreachable))
            continue;
        if (in + out < best)
            best = in + out;
    }
    return best;
}

// The branch entry e minimising cost(from, e, branch) + cost(e, to, none,
// without the branch); -1 for none.
int32_t PathWalkBestEntry(AIPath* path, int32_t from, int32_t to, int32_t branch) {
    // The same two legs as PathWalkViaEntries, but the result is the entry node itself. On equal
    // sums the earlier entry in the list stays.
    const AIPathBranch& br = path->branches[branch];
    float best = kAIPathUnreachable;
    int32_t which = -1;
    if (!br.entries)
        return -1;
    for (int32_t k = 0; k < br.entryCount; ++k) {
        const int32_t e = br.entries[k];
        if (PathWalkBranchIndex(path, branch, e) < 0)
            continue;
        const float in = AIPath_Cost(path, from, e, branch, 0);
        const float out = AIPath_Cost(path, e, to, kAIPathNone, 1u << branch);
        if (in < kAIPathUnreachable && out < kAIPathUnreachable && in + out < best) {
            best = in + out;
            which = e;
        }
    }
    return which;
}

bool PathWalkBranchValid(const AIPath* path, int32_t branch) {
    // The limit of 16 matches the width of the branch masks; a branch beyond it could not be
    // tested against a node or connection.
    return branch >= 0 && branch < path->branchCount && branch < 16 && path->branches;
}

// The connection from node `at` towards node `to` through the path's table,
// or the branch's table when a branch is given; null when none.
AIPathConnection* PathWalkHop(const AIPath* path, int32_t at, int32_t to, int32_t branch) {
    const AIPathNode* node = AIPath_Node(path, at);
    if (!node || !AIPath_Node(path, to))
        return nullptr;
    int32_t k = kAIPathNone;
    if (branch != kAIPathNone) {
        if (!PathWalkBranchValid(path, branch))
            return nullptr;
        const AIPathBranch& br = path->branches[branch];
        // A branch has its own, smaller table, indexed by places within the branch, so both nodes
        // are translated first and a node off the branch has no hop.
        const int32_t row = PathWalkBranchIndex(path, branch, at);
        const int32_t col = PathWalkBranchIndex(path, branch, to);
        if (row < 0 || col < 0 || !br.nextHop)
            return nullptr;
        k = br.nextHop[row * br.nodeCount + col];
    } else {
        if (!path->nextHop)
            return nullptr;
        // Square table, row the node stood on, column the target; the value is an index into that
        // node's connection list. With 10 nodes, going from node 3 to node 7 reads element 37.
        k = path->nextHop[at * path->nodeCount + to];
    }
    if (k == kAIPathNone)
        return nullptr;
    AIPathConnection* c = PathWalkLink(node, k);
    // Both end indices are checked here, so a walk that follows the result with AIPathConn_Other
    // stays inside the node array.
    if (c && (c->nodeA >= path->nodeCount || c->nodeB >= path->nodeCount))
        return nullptr;
    return c;
}

// The creature's target node: the end of its goal connection it reaches
// first (node A when the goal is walked towards B).
int32_t PathWalkTargetNode(const AICreature* c) {
    // The end opposite to the goal's direction: direction 0 heads for node B, so the creature
    // comes in by node A. -1 without a goal connection.
    const AIPathProgress& g = c->path.goalProgress;
    if (!g.connection)
        return -1;
    return g.direction ? g.connection->nodeB : g.connection->nodeA;
}

// Corner points of the turn from `from` into `to` at their shared node:
// where the two corridors' side lines cross, one on each side, kept only
// when the crossing lies within both segments.
void PathWalkCorners(AICreature* c, const AIPath* path, AIPathConnection* from,
                     AIPathConnection* to, int32_t shared) {
    AIPathState& s = c->path;
    // The points are worked out once for each pair of connections; while the pair stays the same,
    // the stored points and their flags are reused.
    if (s.cornerFrom == from && s.cornerTo == to)
        return;
    s.cornerFrom = from;
    s.cornerTo = to;
    // Both flags go before any early return, so points of the previous turn are not used for this
    // one.
    c->moveFlags &= ~(kAIMoveCorner1 | kAIMoveCorner2);
    const AIPathNode* o = AIPath_Node(path, AIPathConn_Other(from, shared));
    const AIPathNode* x = AIPath_Node(path, shared);
    const AIPathNode* f = AIPath_Node(path, AIPathConn_Other(to, shared));
    if (!o || !x || !f)
        return;
    // Travel directions in and out, and their left normals (x, z).
    QoVec u, v;
    const float lu = QoVecDistXZ(&x->position, &o->position, &u);
    const float lv = QoVecDistXZ(&f->position, &x->position, &v);
    float ux = u.x, uz = u.z, vx = v.x, vz = v.z;
    // Two nodes at the same x and z give no direction to normalise.
    if (!(lu > 0.0f) || !(lv > 0.0f))
        return;
    ux /= lu, uz /= lu, vx /= lv, vz /= lv;
    // Side 0 lies on the normal (-z, x) of the travel direction, side 1 opposite. Each side line
    // is set off by the radius of the node at its end, so it tapers with the corridor.
    for (int32_t side = 0; side < 2; ++side) {
        const float s1 = side == 0 ? 1.0f : -1.0f;
        // Segment p0-p1 beside `from`, q0-q1 beside `to`.
        const float p0x = o->position.x - uz * s1 * o->radius,
                    p0z = o->position.z + ux * s1 * o->radius;
        const float p1x = x->position.x - uz * s1 * x->radius,
                    p1z = x->position.z + ux * s1 * x->radius;
        const float q0x = x->position.x - vz * s1 * x->radius,
                    q0z = x->position.z + vx * s1 * x->radius;
        const float q1x = f->position.x - vz * s1 * f->radius,
                    q1z = f->position.z + vx * s1 * f->radius;
        const float rx = p1x - p0x, rz = p1z - p0z;
        const float qx = q1x - q0x, qz = q1z - q0z;
        const float den = rx * qz - rz * qx;
        // Parallel side lines, as on a straight run, have no single crossing and give no corner
        // for this side.
        if (!(QoFabs(den) > 1e-12f))
            continue;
        const float wx = q0x - p0x, wz = q0z - p0z;
        // Solves p0 + r·t = q0 + q·u. Nodes at (0, 0), (0, 10) and (10, 10) in x and z, all of
        // radius 2, make a right-angled turn. Side 0 gets t 1.2 and is dropped; side 1 gets t 0.8
        // and u 0.2, which puts the corner at (2, 8), on the inside of the turn.
        const float t = (wx * qz - wz * qx) / den;
        const float u = (wx * rz - wz * rx) / den;
        if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f))
            continue;
        // The side lines are crossed in x and z only; the height is taken from the shared node.
        const float y = x->position.y;
        s.corner[side].Set(p0x + rx * t, y, p0z + rz * t, 1.0f);
        c->moveFlags |= side == 0 ? kAIMoveCorner1 : kAIMoveCorner2;
    }
}

// Steers at the node ahead, or at a corner point of the turn into the
// chosen connection when steering there does not turn the other way than
// steering at the node.
void PathWalkSteerAhead(AICreature* c, const AIPath* path, const VuVec& where) {
    AIPathState& s = c->path;
    const AIPathNode* ahead = s.nodeAhead;
    // The node itself is the aim unless a corner passes the test below.
    VuVec aim = ahead->position;
    const int32_t shared = PathWalkIndex(path, ahead);
    if (s.connection && s.nextConnection && shared >= 0) {
        PathWalkCorners(c, path, s.connection, s.nextConnection, shared);
        const AIPathNode* o = AIPath_Node(path, AIPathConn_Other(s.connection, shared));
        // Without the connection's other end there is no travel direction to compare against, so
        // the node is steered at.
        if (!o) {
            PathWalkSteer(c, aim, 0.0f);
            return;
        }
        const float ux = ahead->position.x - o->position.x;
        const float uz = ahead->position.z - o->position.z;
        // The sign tells on which side of the travel direction the node lies as seen from the
        // creature. Travelling from (0, 0) to (0, 10) with a corner at (2, 8), a creature at (-1,
        // 5) gets -10 for the node and -30 for the corner: same sign, the corner is taken. At (1,
        // 5) it gets 10 and -10 and keeps to the node.
        const float toNode =
            ux * (ahead->position.z - where.z) - uz * (ahead->position.x - where.x);
        for (int32_t side = 0; side < 2; ++side) {
            if (!(c->moveFlags & (side == 0 ? kAIMoveCorner1 : kAIMoveCorner2)))
                continue;
            const VuVec& p = s.corner[side];
            const float toCorner = ux * (p.z - where.z) - uz * (p.x - where.x);
            if (toCorner * toNode >= 0.0f) {
                aim = p;
                // The first corner that fits wins, so side 0 is preferred when both do.
                break;
            }
        }
    }
    PathWalkSteer(c, aim, 0.0f);
}

// A next connection at the node ahead picked from a random start: not the
// current connection, on the current branch (or the node a pass node of it,
// or no branch) and open towards its far end. Null when none.
AIPathConnection* PathWalkPickNext(AICreature* c, const AIPath* path) {
    AIPathState& s = c->path;
    const int32_t at = PathWalkIndex(path, s.nodeAhead);
    const AIPathNode* n = s.nodeAhead;
    // An index of -1 also covers a null node ahead, so n is read only after that test.
    if (at < 0 || !n->connectionCount || !n->connections)
        return nullptr;
    // The start is random, the order after it fixed: with 4 connections and start 2 the order is
    // 2, 3, 0, 1, and the first that passes is taken. The count was checked above, so the
    // remainder never divides by zero.
    const int32_t start = int32_t(QoRand() % n->connectionCount);
    for (int32_t i = 0; i < n->connectionCount; ++i) {
        AIPathConnection* q = PathWalkLink(n, (start + i) % n->connectionCount);
        if (!q || q == s.connection)
            continue;
        const bool branchOk = s.branch == kAIPathNone ||
                              PathWalkOnBranch(q->branchMask, s.branch) ||
                              PathWalkOnBranch(n->branchPassMask, s.branch);
        if (!branchOk)
            continue;
        const int32_t far = AIPathConn_Other(q, at);
        // A kind word must be 0 here. Even a word that AICreature_EnterRouteLink would accept for
        // this creature's kind rules the connection out as a random choice.
        if (far >= path->nodeCount || AIPathConn_KindToward(q, far) != 0)
            continue;
        return q;
    }
    return nullptr;
}

// Moving away without a next connection: the first connection of the node
// ahead whose kind word for the opposite direction is 0 is entered in that
// direction (at a dead end: the creature turns back on its connection).
void PathWalkTurnBack(AICreature* c, const AIPath* path, const VuVec& where) {
    AIPathState& s = c->path;
    const AIPathNode* n = s.nodeAhead;
    // Flips 0 and 1, the only values AICreature_EnterRouteLink stores.
    const int32_t direction = s.direction ^ 1;
    for (int32_t k = 0; k < n->connectionCount; ++k) {
        AIPathConnection* q = PathWalkLink(n, k);
        if (!q || (direction ? q->kindA : q->kindB) != 0)
            continue;
        AICreature_EnterRouteLink(c, where, q, direction);
        // Entering can be refused, so the node ahead moves on only when the creature really holds
        // this connection in this direction. The search ends with this connection either way.
        if (s.connection == q && s.direction == direction)
            if (AIPathNode* far = AIPath_Node(path, PathWalkFar(q, direction)))
                s.nodeAhead = far;
        return;
    }
}

// Steps 3 and 4 of a walk along the path: keep or pick the next connection
// at the node ahead, enter it once inside its corridor, steer. Without a
// next connection a wandering creature steers at the node ahead and turns
// back on its connection once inside that node's radius; one moving away
// turns back at once (PathWalkTurnBack).
void PathWalkOn(AISys* sys, AICreature* c, AIBody* body, bool away) {
    AIPathState& s = c->path;
    AIPath* path = s.path;
    const VuVec where = PathWalkWhere(c);
    const int32_t at = PathWalkIndex(path, s.nodeAhead);
    if (at < 0)
        return;
    // A next connection chosen for an earlier node ahead is dropped when it does not touch the
    // present one; its direction and shared node would be meaningless below.
    if (s.nextConnection && s.nextConnection->nodeA != at && s.nextConnection->nodeB != at)
        s.nextConnection = nullptr;
    if (!s.nextConnection)
        s.nextConnection = PathWalkPickNext(c, path);
    AIPathConnection* next = s.nextConnection;
    if (!next && away) {
        PathWalkTurnBack(c, path, where);
        PathWalkSteer(c, s.nodeAhead->position, 0.0f);
        return;
    }
    if (!next) {
        // Only x and z count here; the node's heights are not looked at.
        const bool inside =
            QoVecXZDistSqr(&where, &s.nodeAhead->position, nullptr) < s.nodeAhead->radiusSq;
        if (inside && s.connection) {
            AIPathConnection* back = s.connection;
            // PathWalkAway gives the direction leaving the node ahead, so the creature walks its
            // own connection the other way. The check after it keeps the node ahead unchanged when
            // the entry was refused.
            AICreature_EnterRouteLink(c, where, back, PathWalkAway(back, at));
            if (s.connection == back && s.direction == PathWalkAway(back, at))
                s.nodeAhead = AIPath_Node(path, AIPathConn_Other(back, at));
        }
        PathWalkSteer(c, s.nodeAhead->position, 0.0f);
        return;
    }
    AIPathConnTest test{};
    const float radius = body ? body->radius : 0.0f;
    // The corridor is narrowed by the body's radius, so the change of connection waits until the
    // body fits. The test is not once per pass and takes no branch: it leaves the pass marks
    // alone, and PathWalkPickNext has already looked at the branch.
    if (!AIPath_TestConnection(sys, where, path, next, false, nullptr, kAIPathNone,
                               PathWalkKindFlags(c), &test, radius, 0)) {
        PathWalkSteerAhead(c, path, where);
        return;
    }
    const int32_t direction = PathWalkAway(next, at);
    AICreature_EnterRouteLink(c, where, next, direction);
    // The result of AICreature_EnterRouteLink can be a state or a kind word, so success is read
    // from the stored connection instead.
    if (s.connection == next)
        s.nodeAhead = AIPath_Node(path, PathWalkFar(next, direction));
    // Cleared even after a refused entry, so the next update picks afresh, from another random
    // start, instead of trying the same connection again.
    s.nextConnection = nullptr;
    PathWalkSteer(c, s.nodeAhead->position, 0.0f);
}

// The cost of the part of connection c between progress p and its end
// (node A for end 0, node B for end 1).
float PathWalkPart(const AIPathConnection* c, float p, int32_t end) {
    // With cost 8 and progress 0.25 the part to node A costs 2 and the part to node B 6. Progress
    // is stored unclamped and may lie a little outside 0 to 1; the absolute value keeps the cost
    // positive then.
    return QoFabs((end == 0 ? p : 1.0f - p) * c->cost);
}

}  // namespace

// ---------------------------------------------------------------------------
// Branches and connections

int32_t AICreature_SetRoute(AICreature* creature, AIPath* path) {
    if (!creature)
        return 0;
    AIPathState& s = creature->path;
    // Setting the path already held keeps the creature's progress, connection and branch as they
    // are, and does not work out the branch mask again.
    if (s.path == path)
        return path ? path->branchCount : 0;
    // The connection, nodes and branch belong to the old path, so they are dropped before any
    // branch of the new one is considered.
    s.connection = nullptr;
    s.direction = 0;
    s.progress = 0.0f;
    s.sideways = 0.0f;
    s.state = 0;
    s.path = path;
    s.node = -1;
    s.branch = kAIPathNone;
    s.branchStart = 0;
    s.nodeAhead = nullptr;
    s.nextConnection = nullptr;
    s.branchMask = 0;
    if (!path)
        return 0;
    // The mask has 16 bits, so later branches cannot be recorded; the return value still counts
    // them all.
    const int32_t count = path->branches ? (path->branchCount < 16 ? path->branchCount : 16) : 0;
    for (int32_t b = 0; b < count; ++b) {
        const AIPathBranch& br = path->branches[b];
        // One shared bit in either pair of words is enough to open the branch to the creature.
        if ((br.kindMaskA & creature->kindWords[0]) || (br.kindMaskB & creature->kindWords[1]))
            s.branchMask = uint16_t(s.branchMask | (1u << b));
    }
    return path->branchCount;
}

// Takes the creature's usable branches in turn. A branch must be on the current connection and in
// the creature's own mask. With 4 branches, usable bits 0 and 2 and start 1, the first call gives
// branch 2 and start 3, the next branch 0 and start 1. With none usable the creature is left on no
// branch and the start stays.
void AICreature_NextBranch(AICreature* creature) {
    if (!creature)
        return;
    AIPathState& s = creature->path;
    const uint16_t usable = s.connection ? uint16_t(s.connection->branchMask & s.branchMask) : 0;
    int32_t count = s.path ? s.path->branchCount : 0;
    // Limits the index to the bits of the mask. With a count of 0 the loop does not run, so the
    // remainder is never taken by zero.
    count = count > 16 ? 16 : count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t b = (s.branchStart + i) % count;
        if (usable & (1u << b)) {
            s.branch = uint8_t(b);
            s.branchStart = uint8_t((b + 1) % count);
            return;
        }
    }
    s.branch = kAIPathNone;
}

// Puts the creature on a connection in one direction, or refuses and leaves the old connection in
// place. It returns the path state on success and the connection's kind word on refusal; the two
// share one range, so callers here compare the stored connection and direction instead.
uint32_t AICreature_EnterRouteLink(AICreature* creature, const VuVec& position,
                                   AIPathConnection* connection, int32_t direction) {
    if (!creature)
        return 0;
    AIPathState& s = creature->path;
    direction = direction ? 1 : 0;
    // Without a connection or a body there is nothing to measure; the connection is stored, the
    // branch choice starts over and the direction stays as it was.
    if (!connection || !creature->body) {
        s.connection = connection;
        s.branch = kAIPathNone;
        s.branchStart = 0;
        return 0;
    }
    if (connection == s.connection && direction == s.direction && (s.state & kAIPathOnPath) &&
        !(s.state & kAIPathMeasured))
        return s.state;
    // Direction 1 heads for node A and reads kindA, direction 0 heads for node B and reads kindB.
    const uint32_t k = direction ? connection->kindA : connection->kindB;
    // A closed connection is not entered, but the creature moves on to its next usable branch,
    // chosen from the connection it still holds.
    if (k & kPathWalkClosed) {
        AICreature_NextBranch(creature);
        return k;
    }
    // The kAIConnControlled bit does not restrict anyone by itself. If other bits remain, the
    // creature needs at least one of them in its kind flags; with none left the connection is open
    // to all kinds.
    const uint32_t test = k & ~kAIConnControlled;
    if (test && !(test & PathWalkKindFlags(creature)))
        return k;
    const AIPathNode* a = AIPath_Node(s.path, connection->nodeA);
    if (connection != s.connection || direction != s.direction) {
        s.connection = connection;
        s.direction = uint8_t(direction);
        s.connectionByte = 0;
        if (a) {
            // Progress is the share of the length from node A, whatever the direction: local z 3
            // on a length of 12 gives 0.25. Sideways keeps its sign, so the two sides of the line
            // can be told apart.
            const QoVec local = PathWalkLocal(s.path, connection, position);
            s.progress = QoSafeDiv(local.z, connection->length);
            s.sideways = local.x;
        }
        // Cleared on a change of connection or direction, so the branch choice below runs once for
        // the new one.
        s.state = uint16_t(s.state & ~kAIPathMeasured);
    }
    if (!(s.state & kAIPathOnPath) || (s.state & kAIPathMeasured))
        return s.state;
    // The current branch is kept as long as the new connection lies on it; otherwise the next
    // usable one is taken, or none.
    if (!(s.branch != kAIPathNone && PathWalkOnBranch(connection->branchMask, s.branch)))
        AICreature_NextBranch(creature);
    s.state = uint16_t(s.state | kAIPathMeasured);
    return s.state;
}

// Tests whether the point is in the corridor of a connection: the two node circles and the area
// between their outer tangents, limited by the nodes' heights. Returns 1 inside and 0 outside, and
// fills the result only when inside.
int32_t AIPath_TestConnection(AISys* sys, const VuVec& point, AIPath* path,
                              AIPathConnection* connection, bool oncePerPass,
                              AIPathConnection* previous, int32_t branch, uint32_t /*kind*/,
                              AIPathConnTest* result, float radius, int32_t /*flag*/) {
    // Cleared before any return, so flags of an earlier test do not survive a failed one.
    if (result)
        result->flags = 0;
    if (!path || !connection)
        return 0;
    AIPathNode* a = AIPath_Node(path, connection->nodeA);
    AIPathNode* b = AIPath_Node(path, connection->nodeB);
    if (!a || !b)
        return 0;
    if (oncePerPass) {
        // A connection hangs on both of its end nodes; the mark keeps a search that goes node by
        // node from testing it twice in one pass.
        if (connection->pass == path->pass)
            return 0;
        connection->pass = path->pass;
    }
    // A connection off the branch still passes when the node it shares with the previous
    // connection is a pass node of that branch. Without a previous connection the branch is not
    // looked at.
    if (branch != kAIPathNone && previous && !PathWalkOnBranch(connection->branchMask, branch)) {
        int32_t shared = -1;
        if (connection->nodeA == previous->nodeA || connection->nodeA == previous->nodeB)
            shared = connection->nodeA;
        else if (connection->nodeB == previous->nodeA || connection->nodeB == previous->nodeB)
            shared = connection->nodeB;
        const AIPathNode* n = AIPath_Node(path, shared);
        if (!n || !PathWalkOnBranch(n->branchPassMask, branch))
            return 0;
    }
    // Nodes tied to a level object are brought up to date before their positions and radii are
    // used. The mark bit limits this to once per pass: node 37 is bit 5 of word 1.
    for (AIPathNode* end : {a, b})
        if (end->obstacle) {
            const int32_t i = PathWalkIndex(path, end);
            if (!(path->nodeMarks[i >> 5] & (1u << (i & 31))))
                AIPath_UpdateNodeObstacle(sys, path, end);
        }

    bool nearEnd = false;
    float ra = a->radius, rb = b->radius;
    // The body's radius is taken off only if more than 0.05 remains: radius 2 with body 0.5 gives
    // 1.5, while body 1.98 leaves the node at 2 and sets nearEnd, reported as flag 8.
    if (ra > 0.05f + radius)
        ra -= radius;
    else
        nearEnd = true;
    if (rb > 0.05f + radius)
        rb -= radius;
    else
        nearEnd = true;

    const QoVec v = PathWalkLocal(path, connection, point);
    const float length = connection->length;
    bool inside = false;
    // When the radii differ by more than the length, the larger circle covers the smaller and no
    // tangent exists; the larger circle alone decides. This also keeps the division and the square
    // root below valid.
    if (!(length > 0.0f) || QoFabs(rb - ra) > length) {
        const AIPathNode* big = rb > ra ? b : a;
        const float r = rb > ra ? rb : ra;
        inside = PathWalkHeights(big, point.y) &&
                 QoVecXZDistSqr(&point, &big->position, nullptr) < r * r;
    } else {
        // The sine is the slope of the corridor's side. Radii 1 and 3 over a length of 10 give
        // sine 0.2 and cosine about 0.98.
        const float sine = (rb - ra) / length;
        const float cosine = QoSqrt(1.0f - sine * sine);
        // The corridor is symmetric about its line, so one side is enough.
        const float across = QoFabs(v.x);
        // Turned by that slope, the side line lies at distance ra along its whole length, so one
        // comparison covers the taper. For the radii 1 and 3, a point 2 across and 5 along gives
        // 2·0.98 - 5·0.2 = 0.96, below 1 and so inside.
        const float turnedAcross = across * cosine - v.z * sine;
        const float turnedAlong = across * sine + v.z * cosine;
        // Before the tangent point at node A or past the one at node B, only that node's circle
        // and heights count.
        if (turnedAlong < 0.0f) {
            inside = PathWalkHeights(a, point.y) &&
                     QoVecXZDistSqr(&point, &a->position, nullptr) < ra * ra;
        } else if (turnedAlong > cosine * length) {
            inside = PathWalkHeights(b, point.y) &&
                     QoVecXZDistSqr(&point, &b->position, nullptr) < rb * rb;
        } else if (turnedAcross < ra) {
            // Between the nodes the height limits slide with the progress: bottoms 0 and 4 give 2
            // halfway. The clamp is for points slightly before A or past B, which the turned
            // measure still counts as between.
            float f = v.z / length;
            f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
            const float bottom = a->bottom + (b->bottom - a->bottom) * f;
            const float top = a->top + (b->top - a->top) * f;
            inside = point.y >= bottom && point.y <= top;
        }
    }
    if (!inside)
        return 0;
    if (result) {
        result->connection = connection;
        result->word = 0;
        result->flags = uint16_t(1u | (nearEnd ? 8u : 0u));
        // Not clamped: a point in node A's circle 1 behind its centre gives -0.1 on a length of
        // 10.
        result->progress = QoSafeDiv(v.z, length);
        result->sideways = v.x;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Nodes that follow level objects

void AIPath_UpdateConnections(AIPath* path, AIPathNode* node) {
    // Recomputes what depends on the node's position: its height limits and, for each of its
    // connections, length, direction and the too-long bits. Call it after the position was stored
    // and without holding the lock, which is taken here.
    if (!path || !node)
        return;
    // The AI thread's route search reads the connections' kind words.
    AIThread_Lock();
    node->bottom = node->position.y + node->bottomOffset;
    node->top = node->position.y + node->topOffset;
    for (int32_t k = 0; k < node->connectionCount; ++k) {
        AIPathConnection* c = PathWalkLink(node, k);
        const AIPathNode* a = c ? AIPath_Node(path, c->nodeA) : nullptr;
        const AIPathNode* b = c ? AIPath_Node(path, c->nodeB) : nullptr;
        if (!a || !b)
            continue;
        const float dx = b->position.x - a->position.x;
        const float dy = b->position.y - a->position.y;
        const float dz = b->position.z - a->position.z;
        // The length includes the height difference, while the direction below is taken from x and
        // z alone.
        c->length = QoSqrt(dx * dx + dy * dy + dz * dz);
        c->direction = uint16_t(QoATan2Ang(dx, dz));
        // A maximum of 0 or less means no limit, and the too-long bits are left alone.
        if (c->maxLength > 0.0f) {
            // The limit applies between the node edges: a maximum of 10 with radii 1 and 2 allows
            // 13 between centres. Both directions are closed beyond that and opened again once the
            // nodes are near enough.
            if (c->maxLength + a->radius + b->radius < c->length) {
                c->kindA |= kAIConnTooLong;
                c->kindB |= kAIConnTooLong;
            } else {
                c->kindA &= ~kAIConnTooLong;
                c->kindB &= ~kAIConnTooLong;
            }
        }
    }
    // The moved flag is dropped here, so callers that want it set must do so after this call.
    node->flags = uint8_t(node->flags & ~kAIPathNodeMoved);
    AIThread_Unlock();
}

// Brings one node in line with its level object, at most once per pass. A hidden object closes the
// node's connections if the node may be blocked, a visible one opens them again, and a visible
// object also carries the node along.
void AIPath_UpdateNodeObstacle(AISys* sys, AIPath* path, AIPathNode* node) {
    const int32_t i = PathWalkIndex(path, node);
    if (i < 0 || !node->obstacle)
        return;
    uint32_t& mark = path->nodeMarks[i >> 5];
    if (mark & (1u << (i & 31)))
        return;
    // Marked before the work, so a node whose object has no matrix or is hidden is not looked at
    // again in this pass either.
    mark |= 1u << (i & 31);
    const QoHSpecial* object = static_cast<const QoHSpecial*>(node->object);
    // A node without an object counts as hidden.
    const bool visible = object && QoSpecialIsVisible(object);
    if (node->flags & kAIPathNodeBlocked) {
        // A blocked node stays blocked until its object is visible again.
        if (!visible)
            return;
        node->flags = uint8_t(node->flags & ~kAIPathNodeBlocked);
        // The kind words and the position below are read by the AI thread's
        // route search.
        AIThread_Lock();
        for (int32_t k = 0; k < node->connectionCount; ++k) {
            AIPathConnection* c = PathWalkLink(node, k);
            const AIPathNode* other = c ? AIPath_Node(path, AIPathConn_Other(c, i)) : nullptr;
            // Both ends share the one kAIConnEndBlocked bit, so the connection opens only if the
            // node at its other end is not blocked as well.
            if (other && !(other->flags & kAIPathNodeBlocked)) {
                c->kindA &= ~kAIConnEndBlocked;
                c->kindB &= ~kAIConnEndBlocked;
            }
        }
        AIThread_Unlock();
    } else if (!visible) {
        // The host hook is optional; when set, it can keep a node open although its object is
        // hidden.
        const bool keep = AIHost_KeepNodeObject && AIHost_KeepNodeObject(sys, node->object);
        if (!keep && (node->flags & kAIPathNodeBlockable)) {
            node->flags = uint8_t(node->flags | kAIPathNodeBlocked);
            AIThread_Lock();
            for (int32_t k = 0; k < node->connectionCount; ++k)
                if (AIPathConnection* c = PathWalkLink(node, k)) {
                    c->kindA |= kAIConnEndBlocked;
                    c->kindB |= kAIConnEndBlocked;
                }
            AIThread_Unlock();
        }
        // While the object is hidden the node keeps its last position, whether it was blocked or
        // not.
        return;
    }
    const QoMtx* m = QoSpecialGetMtx(object);
    if (!m)
        return;
    QoVec offset = {node->objectOffset.x, node->objectOffset.y, node->objectOffset.z};
    QoVec moved;
    // The offset is in the object's own frame, so the node follows its turns as well as its
    // shifts.
    QoVecMtxTransform(&moved, &offset, m);
    const bool changed =
        moved.x != node->position.x || moved.y != node->position.y || moved.z != node->position.z;
    AIThread_Lock();
    node->position.Set(moved.x, moved.y, moved.z, 1.0f);
    // Released before AIPath_UpdateConnections, which takes the lock itself.
    AIThread_Unlock();
    AIPath_UpdateConnections(path, node);
    bool running = false;
    // A playing track with a rate other than 0 counts as movement even if this update left the
    // position unchanged.
    if (QoSpecialGetAnim(object))
        if (const QoSceneTrack* track = QoSpecialGetAnimTrack(object))
            running = (track->flags & kQoTrackPlaying) && track->rate != 0.0f;
    // Has to come after AIPath_UpdateConnections, which clears this flag.
    if (changed || running)
        node->flags = uint8_t(node->flags | kAIPathNodeMoved);
}

// ---------------------------------------------------------------------------
// Where a point lies

int32_t AIPath_LocatePoint(AISys* sys, const VuVec& point, AIPathLocator* locator, AIPath* path,
                           int32_t budget, bool allPaths, float* bestDistance) {
    // Finds the connection a point lies on and keeps it in the locator, so the next call starts
    // from there. It tries the held connection, then its neighbours, then up to `budget` nodes per
    // path. Flag bit 1 of the locator says whether this call found one.
    if (!locator)
        return 0;
    locator->flags = uint16_t(locator->flags & ~1u);
    AIPathList* list = sys ? &sys->paths : nullptr;
    AIPath* p = nullptr;
    if (!allPaths) {
        p = path ? path : (list ? list->levelPath : nullptr);
        // A connection and scan position of another path would mean nothing here.
        if (p != locator->path) {
            locator->path = p;
            locator->connection = nullptr;
            locator->scan = 0;
        }
    } else {
        // Searching all paths, the locator stays on its own path first and falls back to the first
        // one in the list.
        p = locator->path;
        if (!p && list && list->count && list->paths)
            p = list->paths[0];
        locator->path = p;
    }
    if (!p || !p->nodes || !p->nodeCount)
        return 0;
    // The tests below are once per pass, so they need a new pass number; without it, connections
    // tested by the last call would be skipped.
    PathWalkNewPass(p);
    AIPathConnTest test{};

    if (AIPathConnection* held = locator->connection) {
        if (AIPath_TestConnection(sys, point, p, held, true, nullptr, kAIPathNone, 0, &test, 0.0f,
                                  0)) {
            locator->flags |= 1u;
            return 1;
        }
        // A point that left its connection is looked for next at both end nodes. The held one is
        // skipped because it has just failed.
        for (int32_t end : {int32_t(held->nodeA), int32_t(held->nodeB)}) {
            const AIPathNode* n = AIPath_Node(p, end);
            for (int32_t k = 0; n && k < n->connectionCount; ++k) {
                AIPathConnection* c = PathWalkLink(n, k);
                if (c && c != held &&
                    AIPath_TestConnection(sys, point, p, c, true, nullptr, kAIPathNone, 0, &test,
                                          0.0f, 0)) {
                    locator->connection = c;
                    locator->direction = 0;
                    locator->flags |= 1u;
                    return 1;
                }
            }
        }
        // Not near where it was: search the path from the scan position.
        locator->connection = nullptr;
    }

    // With no budget only the held connection and its neighbours are tried, and the scan position
    // stays.
    if (budget <= 0)
        return 0;
    if (!allPaths) {
        const int32_t count = p->nodeCount;
        // The budget counts nodes, not connections, and the search goes on from there in the next
        // call: 40 nodes, budget 8 and scan 36 cover 36 to 39 and 0 to 3, and leave the scan at 4.
        const int32_t n = budget < count ? budget : count;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t at = (locator->scan + i) % count;
            const AIPathNode* node = &p->nodes[at];
            for (int32_t k = 0; k < node->connectionCount; ++k) {
                AIPathConnection* c = PathWalkLink(node, k);
                if (c && AIPath_TestConnection(sys, point, p, c, true, nullptr, kAIPathNone, 0,
                                               &test, 0.0f, 0)) {
                    locator->connection = c;
                    locator->direction = 0;
                    // The scan stays at the node that had the hit, so a later search begins
                    // nearby.
                    locator->scan = uint16_t(at);
                    locator->flags |= 1u;
                    return 1;
                }
            }
        }
        locator->scan = uint16_t((locator->scan + n) % count);
        return 0;
    }

    // Every path whose box holds the point: the connection whose segment is
    // nearest wins.
    float best = bestDistance ? *bestDistance : kAIPathUnreachable;
    const int32_t paths = list && list->paths ? list->count : 0;
    for (int32_t j = 0; j < paths; ++j) {
        AIPath* q = list->paths[j];
        if (!q || !q->nodes || !q->nodeCount || !AIPath_Contains(q, point))
            continue;
        // The locator's own path already began its pass above; starting another would test its
        // failed connections again.
        if (q != p)
            PathWalkNewPass(q);
        const int32_t count = q->nodeCount;
        const int32_t n = budget < count ? budget : count;
        for (int32_t i = 0; i < n; ++i) {
            const AIPathNode* node = &q->nodes[(locator->scan + i) % count];
            for (int32_t k = 0; k < node->connectionCount; ++k) {
                AIPathConnection* c = PathWalkLink(node, k);
                if (!c || !AIPath_TestConnection(sys, point, q, c, true, nullptr, kAIPathNone, 0,
                                                 &test, 0.0f, 0))
                    continue;
                // The root turns the squared distance into a plain one, the unit in which
                // bestDistance is passed in and out.
                const float d = std::sqrt(QoPointSegDist(&q->nodes[c->nodeA].position,
                                                         &q->nodes[c->nodeB].position, &point));
                if (d < best) {
                    best = d;
                    locator->path = q;
                    locator->pathIndex = uint8_t(j);
                    locator->connection = c;
                    locator->direction = 0;
                    locator->flags |= 1u;
                }
            }
        }
    }
    // Written after a full search even without a hit, and then holds the limit passed in.
    if (bestDistance)
        *bestDistance = best;
    return (locator->flags & 1u) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Costs and the next connection

float AIPath_Cost(AIPath* path, int32_t from, int32_t to, int32_t branch, uint32_t excluded) {
    // Walks the next-hop table from one node to the other and adds up the connection costs.
    // `excluded` is a mask of branches whose connections may not be used. Gives kAIPathUnreachable
    // when a node or table is absent or the walk breaks off.
    AIPathNode* start = AIPath_Node(path, from);
    if (!start || !AIPath_Node(path, to) || !path->nextHop)
        return kAIPathUnreachable;
    if (from == to)
        return 0.0f;
    // The two cache slots are keyed by the target alone, so only requests without branch and
    // exclusion may use them.
    const bool cached = branch == kAIPathNone && excluded == 0;
    if (cached) {
        // A cost of 0 is never cached: zeroed records hold no targets.
        for (int32_t k = 0; k < 2; ++k)
            if (start->costTarget[k] == to && start->cost[k] != 0.0f)
                return start->cost[k];
    }
    float sum = 0.0f;
    if (branch != kAIPathNone) {
        // A walk on a branch has to start on it. If only the target is off the branch, the cost
        // goes through the branch's entries instead.
        if (!PathWalkBranchValid(path, branch) || !PathWalkOnBranch(start->branchMask, branch) ||
            PathWalkBranchIndex(path, branch, from) < 0)
            return kAIPathUnreachable;
        if (PathWalkBranchIndex(path, branch, to) < 0)
            return PathWalkViaEntries(path, from, to, branch, excluded);
    }
    int32_t at = from;
    const AIPathConnection* last = nullptr;
    int32_t steps = 0;
    while (at != to) {
        const AIPathConnection* c = PathWalkHop(path, at, to, branch);
        // A single excluded connection on the way makes the target unreachable, since the table
        // offers no second choice. The step limit ends a walk whose table runs in circles.
        if (!c || (c->branchMask & excluded) || ++steps > kPathWalkMaxSteps) {
            sum = kAIPathUnreachable;
            break;
        }
        // A hop straight back over the connection just walked ends the walk with the sum so far.
        if (c == last)
            break;
        sum += c->cost;
        last = c;
        at = AIPathConn_Other(c, at);
    }
    if (cached) {
        // The newest result goes into slot 0 and the previous one into slot 1; the oldest is lost.
        // Unreachable results are stored as well.
        start->costTarget[1] = start->costTarget[0];
        start->cost[1] = start->cost[0];
        start->costTarget[0] = uint8_t(to);
        start->cost[0] = sum;
    }
    return sum;
}

// The connection to take from the node ahead towards the goal connection, by table look-up alone.
// The creature's branch can override the shortest way of the whole path. Null when there is no
// goal, no way, or the node ahead is off the branch.
AIPathConnection* AICreature_NextConnectionToward(AICreature* creature, int32_t* direction) {
    if (!creature)
        return nullptr;
    AIPathState& s = creature->path;
    AIPath* path = s.path;
    const int32_t at = PathWalkIndex(path, s.nodeAhead);
    int32_t target = PathWalkTargetNode(creature);
    if (at < 0 || !AIPath_Node(path, target))
        return nullptr;
    AIPathConnection* c = PathWalkHop(path, at, target, kAIPathNone);
    const int32_t b = s.branch;
    if (b != kAIPathNone) {
        if (!PathWalkBranchValid(path, b) || !PathWalkOnBranch(s.nodeAhead->branchMask, b))
            return nullptr;
        // At a pass node the whole path's hop may leave the branch, and is kept then. At any other
        // node, or when that hop runs on the branch anyway, the branch's own table decides.
        if (!PathWalkOnBranch(s.nodeAhead->branchPassMask, b) ||
            (c && PathWalkOnBranch(c->branchMask, b))) {
            // A goal off the branch has no column in the branch's table, so the cheapest entry
            // becomes the target for now.
            if (PathWalkBranchIndex(path, b, target) < 0)
                target = PathWalkBestEntry(path, at, target, b);
            c = target < 0 ? nullptr : PathWalkHop(path, at, target, b);
        }
    }
    // Leaving from node B means heading for node A, which is direction 1, as in PathWalkAway.
    if (c && direction)
        *direction = c->nodeA != at ? 1 : 0;
    return c;
}

// The position of the node after the node ahead on the way to the goal. False on the goal
// connection itself, where no further node lies between the creature and its goal.
bool AICreature_NextWaypoint(AICreature* creature, VuVec* point) {
    if (!creature)
        return false;
    const AIPathState& s = creature->path;
    if (!s.goalProgress.connection || s.connection == s.goalProgress.connection)
        return false;
    int32_t direction = 0;
    const AIPathConnection* c = AICreature_NextConnectionToward(creature, &direction);
    const AIPathNode* far = c ? AIPath_Node(s.path, PathWalkFar(c, direction)) : nullptr;
    if (!far)
        return false;
    if (point)
        *point = far->position;
    return true;
}

// ---------------------------------------------------------------------------
// Exits and other paths

bool AIPath_NearestExit(AIPath* path, const VuVec& point, int32_t* node, float* distance) {
    // Compares the distances to the exits' nodes; on a tie the earlier exit stays. Either output
    // pointer may be null, and both are left untouched when nothing is found.
    if (!path || !path->exitCount || !path->exits)
        return false;
    float best = kAIPathUnreachable;
    int32_t which = -1;
    for (int32_t e = 0; e < path->exitCount; ++e) {
        const AIPathNode* n = AIPath_Node(path, path->exits[e].node);
        if (!n)
            continue;
        const float d = VuVecDistance(point, n->position);
        if (d < best) {
            best = d;
            which = path->exits[e].node;
        }
    }
    if (which < 0)
        return false;
    if (node)
        *node = which;
    if (distance)
        *distance = best;
    return true;
}

// Spreads the search for the nearest node over several calls, four candidates at a time. The
// stored node can therefore lag behind until the scan has gone round once.
void AICreature_UpdateNearestNode(AICreature* creature, AIPath* path, const VuVec& point) {
    if (!creature || !path || !path->nodes || !path->nodeCount)
        return;
    AIPathState& s = creature->path;
    const bool exits = s.exitOnly && path->exitCount && path->exits;
    const int32_t candidates = exits ? path->exitCount : path->nodeCount;
    const AIPathNode* nearest = AIPath_Node(path, s.nearestNode);
    // When only exits count, a stored node that is not an exit is no longer a valid best and any
    // exit may replace it.
    if (exits && nearest) {
        bool isExit = false;
        for (int32_t e = 0; e < path->exitCount; ++e)
            isExit = isExit || path->exits[e].node == s.nearestNode;
        nearest = isExit ? nearest : nullptr;
    }
    // Measured anew on each call, because the point may have moved since the node was stored.
    float best = nearest ? VuVecDistance(point, nearest->position) : kAIPathUnreachable;
    const int32_t n = candidates < 4 ? candidates : 4;
    int32_t scan = s.nearestScan % candidates;
    // With 10 candidates and scan 8 this looks at 8, 9, 0 and 1, and the next call goes on at 2.
    for (int32_t i = 0; i < n; ++i, scan = (scan + 1) % candidates) {
        const int32_t at = exits ? path->exits[scan].node : scan;
        const AIPathNode* node = AIPath_Node(path, at);
        if (!node)
            continue;
        const float d = VuVecDistance(point, node->position);
        if (d < best) {
            best = d;
            s.nearestNode = uint8_t(at);
        }
    }
    s.nearestScan = uint8_t(scan);
}

// Makes the stored nearest node the goal, both as a point and as a place on the path. A goal on
// the path needs a connection, so the node's first one is used; a node without one gives false and
// changes nothing.
bool AICreature_GoalFromNearestNode(AICreature* creature) {
    if (!creature)
        return false;
    AIPathState& s = creature->path;
    const AIPathNode* node = AIPath_Node(s.path, s.nearestNode);
    AIPathConnection* c = PathWalkLink(node, 0);
    if (!c)
        return false;
    creature->goalPoint.Set(node->position.x, node->position.y, node->position.z, 1.0f);
    creature->goalValue = 0.0f;
    // One less than the node's radius but at least 1: radius 3 gives 2, radius 1.5 gives 1.
    creature->goalRadius = node->radius - 1.0f > 1.0f ? node->radius - 1.0f : 1.0f;
    const bool atA = c->nodeA == s.nearestNode;
    s.goalProgress.path = s.path;
    s.goalProgress.connection = c;
    s.goalProgress.direction = atA ? 1 : 0;
    // Progress counts from node A, so the goal sits at 0 when the node is A and at 1 when it is B;
    // the direction heads for that node.
    s.goalProgress.progress = atA ? 0.0f : 1.0f;
    return true;
}

// Moves the creature to another path at the exit it is nearest to. The goal's own path is taken if
// it meets there, otherwise the path with an exit nearest to the goal point. False leaves the
// creature on its path.
bool AISys_ChooseExitPath(AISys* sys, AICreature* creature) {
    if (!sys || !creature)
        return false;
    AIPathState& s = creature->path;
    AIPath* path = s.path;
    const AIPathConnection* c = s.connection;
    const AIPathNode* a = c ? AIPath_Node(path, c->nodeA) : nullptr;
    const AIPathNode* b = c ? AIPath_Node(path, c->nodeB) : nullptr;
    if (!a || !b || !path->exits)
        return false;
    const VuVec where = PathWalkWhere(creature);
    // Distance to the node's edge, not its centre: 6 away from a node of radius 3 is nearer than 5
    // away from one of radius 1.
    const float da = VuVecDistance(where, a->position) - a->radius;
    const float db = VuVecDistance(where, b->position) - b->radius;
    const AIPathNode* end = db < da ? b : a;
    const int32_t endIndex = PathWalkIndex(path, end);
    // The exit must name this very node in return; that filters out nodes that are no exits.
    if (end->exitIndex >= path->exitCount || path->exits[end->exitIndex].node != endIndex)
        return false;
    const int32_t j = path->exits[end->exitIndex].junction;
    const AIPathList& list = sys->paths;
    if (!list.junctions || j >= list.junctionCount)
        return false;
    const AIPathJunction& junction = list.junctions[j];
    if (!junction.paths)
        return false;
    AIPath* goalPath = s.goalProgress.path;
    for (int32_t k = 0; k < junction.pathCount; ++k)
        if (goalPath && junction.paths[k] == goalPath && goalPath != path) {
            AICreature_SetRoute(creature, goalPath);
            return true;
        }
    AIPath* best = nullptr;
    float bestDistance = kAIPathUnreachable;
    for (int32_t k = 0; k < junction.pathCount; ++k) {
        AIPath* q = junction.paths[k];
        float d = 0.0f;
        if (!q || q == path || !AIPath_NearestExit(q, creature->goalPoint, nullptr, &d))
            continue;
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    if (!best)
        return false;
    AICreature_SetRoute(creature, best);
    return true;
}

// Returns 0 when the creature already has a goal on its path, 1 when the nearest node became its
// goal and -1 when there is none to be had.
int32_t AICreature_ReturnToPath(AICreature* creature) {
    if (!creature)
        return -1;
    AIPathState& s = creature->path;
    if (s.path && s.path == s.goalProgress.path && s.goalProgress.connection)
        return 0;
    if (!s.path || !s.path->nodeCount)
        return -1;
    AICreature_UpdateNearestNode(creature, s.path, PathWalkWhere(creature));
    return AICreature_GoalFromNearestNode(creature) ? 1 : -1;
}

bool AICreature_ReachedRouteNode(const AIPathNode* a, const AIPathNode* b,
                                 const AICreature* creature) {
    if (!a || !creature)
        return false;
    const VuVec& p = creature->avoidTarget;
    const float bodyRadius = creature->body ? creature->body->radius : 0.0f;
    // The body should be well inside the node: radius 2 and body 0.5 leave 1.45. A body too big
    // for that gets the full radius, otherwise it could never arrive.
    float r = a->radius - (bodyRadius + 0.05f);
    if (!(r > 0.0f))
        r = a->radius;
    if (QoVecXZDistSqr(&p, &a->position, nullptr) < r * r)
        return true;
    const float waypointX = creature->path.route.waypointX;
    const float waypointZ = creature->path.route.waypointZ;
    // A coordinate at or above kAIPathUnreachable stands for no waypoint.
    if (!b || !(waypointX < kAIPathUnreachable) || !(waypointZ < kAIPathUnreachable))
        return false;
    const float wx = waypointX - p.x, wz = waypointZ - p.z;
    const float ux = b->position.x - a->position.x, uz = b->position.z - a->position.z;
    // Also reached once the waypoint no longer lies ahead in the direction from a to b. With a at
    // z 0, b at z 10, the waypoint at z 4 and the target at z 5, the product is -1·10, so it has
    // been passed.
    return wx * ux + wz * uz <= 0.0f;
}

bool AIPath_InsideNode(const VuVec& point, const AIPathNode* node) {
    return node && PathWalkHeights(node, point.y) &&
           QoVecXZDistSqr(&point, &node->position, nullptr) < node->radiusSq;
}

// Keeps the creature's weight in the extra cost of exactly the connection it is on, moving it when
// the connection changes. The weight has to be the same at both ends of a stay: added as 2 and
// taken off as 3, it would leave -1 behind.
void AICreature_MoveCrowdWeight(AICreature* creature) {
    if (!creature)
        return;
    AIPathState& s = creature->path;
    if (s.connection == s.weightConnection)
        return;
    const float w = creature->crowdWeight;
    AIThread_Lock();
    if (s.connection)
        s.connection->extraCost += w;
    if (s.weightConnection)
        s.weightConnection->extraCost -= w;
    AIThread_Unlock();
    s.weightPrevious = s.weightConnection;
    s.weightConnection = s.connection;
}

// ---------------------------------------------------------------------------
// Walking steps

void AICreature_MoveAwayOnPath(AISys* sys, AICreature* creature, AIBody* body, void*) {
    // Needs the goal on the creature's own path, with valid nodes at both connections, since
    // positions on different paths cannot be compared by cost.
    if (!creature)
        return;
    AIPathState& s = creature->path;
    AIPath* path = s.path;
    AIPathConnection* c = s.connection;
    const AIPathConnection* g = s.goalProgress.connection;
    if (!path || path != s.goalProgress.path || !c || !g || !AIPath_Node(path, c->nodeA) ||
        !AIPath_Node(path, c->nodeB) || !AIPath_Node(path, g->nodeA) ||
        !AIPath_Node(path, g->nodeB))
        return;
    const VuVec where = PathWalkWhere(creature);
    int32_t direction = s.direction;
    if (c == g) {
        // Away from the goal: towards A while the goal lies further along.
        direction = s.goalProgress.progress > s.progress ? 1 : 0;
    } else {
        // Away from the goal means towards the end from which the goal is furthest. Each of the
        // creature's two ends is paired with each goal end, and the largest total wins: 12 by node
        // A against 7 by node B heads for A.
        float best = 0.0f;
        const int32_t ends[2] = {c->nodeA, c->nodeB};
        const int32_t goalEnds[2] = {g->nodeA, g->nodeB};
        for (int32_t e = 0; e < 2; ++e) {
            // An end whose kind word carries kAIConnOneWay is not a choice.
            if (AIPathConn_KindToward(c, ends[e]) & kAIConnOneWay)
                continue;
            for (int32_t f = 0; f < 2; ++f) {
                // A pair without a way, or with its goal end off the creature's branch, keeps this
                // value and so counts as the furthest of all.
                float total = kAIPathUnreachable;
                const bool offBranch =
                    s.branch != kAIPathNone &&
                    !PathWalkOnBranch(path->nodes[goalEnds[f]].branchMask, s.branch);
                if (!offBranch) {
                    const float between = AIPath_Cost(path, ends[e], goalEnds[f], s.branch, 0);
                    if (between < kAIPathUnreachable)
                        total = PathWalkPart(c, s.progress, e) + between +
                                PathWalkPart(g, s.goalProgress.progress, f);
                }
                if (total > best) {
                    best = total;
                    direction = e == 0 ? 1 : 0;
                }
            }
        }
    }
    AICreature_EnterRouteLink(creature, where, c, direction);
    // Read from the stored state, because a refused entry leaves the old direction in force.
    s.nodeAhead = AIPath_Node(path, PathWalkFar(s.connection ? s.connection : c, s.direction));
    if (!s.nodeAhead)
        return;
    PathWalkOn(sys, creature, body, true);
}

void AICreature_WanderPath(AISys* sys, AICreature* creature, AIBody* body, void*) {
    if (!creature)
        return;
    AIPathState& s = creature->path;
    if (!s.path || !s.connection)
        return;
    // The node ahead is only filled in when missing; PathWalkOn moves it on from there.
    if (!s.nodeAhead)
        s.nodeAhead = AIPath_Node(s.path, PathWalkFar(s.connection, s.direction));
    if (!s.nodeAhead)
        return;
    PathWalkOn(sys, creature, body, false);
}

// Heads straight for the goal point without looking at the path. Inside the goal radius it steers
// at its own position, which means stopping.
void AICreature_GoDirect(AISys*, AICreature* creature, AIBody*, void*) {
    if (!creature)
        return;
    const VuVec where = PathWalkWhere(creature);
    const float r = creature->goalRadius;
    if (QoVecXZDistSqr(&where, &creature->goalPoint, nullptr) < r * r)
        PathWalkSteer(creature, where, 0.0f);
    else
        PathWalkSteer(creature, creature->goalPoint, 0.0f);
}

void AICreature_SteerWithoutPath(AISys*, AICreature* creature, AIBody*, void*) {
    if (!creature)
        return;
    const VuVec where = PathWalkWhere(creature);
    switch (creature->moveFlags & kAIMoveModeMask) {
        case 2: {
            QoVec d;
            const float length = QoVecDistXZ(&where, &creature->goalPoint, &d);
            const float dx = d.x, dz = d.z;
            const float f = QoSafeDiv(creature->goalRadius, length);
            // The flight point lies the goal radius beyond the creature on the line from the goal:
            // at x 3 with the goal at x 0 and radius 6, the factor is 2 and the point is x 9. The
            // safe division covers a creature standing on its goal.
            const QoVec away = {where.x + dx * f, where.y, where.z + dz * f};
            PathWalkSteer(creature, away, 0.0f);
            break;
        }
        case 1:
        case 6:
        case 7:
            PathWalkSteer(creature, creature->goalPoint, creature->goalValue);
            break;
        default:
            PathWalkSteer(creature, where, 0.0f);
            break;
    }
    // The mode is used up here, so it has to be set again before each update that should move the
    // creature.
    creature->moveFlags &= ~kAIMoveModeMask;
}

// ---------------------------------------------------------------------------
// The movement dispatch

namespace {

// The path-mode part of the dispatch.
void PathWalkDispatch(AISys* sys, AICreature* c, AIBody* body, void* argument, uint32_t mode) {
    if (!c->path.path || !c->path.connection) {
        AICreature_SteerWithoutPath(sys, c, body, argument);
        return;
    }
    // The creature's own position is the default target, so a mode without a step of its own
    // leaves it standing. The steps below replace it, so this has to come first.
    AICreature_Steer(c, PathWalkWhere(c), 0.0f);
    switch (mode) {
        case 1:
            AICreature_PlanStep(sys, c, body, 0);
            break;
        case 2:
            AICreature_SteerAway(sys, c, body);
            break;
        case 3:
            AICreature_PathCircleStep(sys, c, body, argument);
            break;
        case 4:
            AICreature_WanderPath(sys, c, body, argument);
            break;
        case 6:
            AICreature_PlanStepKeepGoal(sys, c, body, 0);
            break;
        case 7:
            AICreature_GoDirect(sys, c, body, argument);
            break;
        default:
            break;
    }
    c->moveFlags &= ~kAIMoveModeMask;
}

}  // namespace

// Sends one update either to the path steps or to the convex graph, depending on sys->pathMode,
// unless the host hook takes the creature over.
void AICreature_UpdateMovement(AISys* sys, AICreature* creature, AIBody* body, void* argument) {
    if (!sys || !creature)
        return;
    AICreature* c = creature;
    const bool pathMode = sys->pathMode != 0;
    c->moveFlags &= ~kAIMoveTakeOver;
    if (AIHost_TakeOverDispatch && AIHost_TakeOverDispatch(sys, c, body ? body->thing : nullptr)) {
        c->aiFlags |= kAIFlagDispatchTakenOver;
        // A taken-over creature still has its link blob kept at the body in graph mode.
        if (!pathMode && c->route && body)
            c->route->SnapLinkBlob(body->position);
        return;
    }
    const uint32_t mode = c->moveFlags & kAIMoveModeMask;
    if (!pathMode) {
        if (c->route && body)
            c->route->SnapLinkBlob(body->position);
        if (!sys->manager)
            return;
        // Movement modes 1 to 4 choose a behaviour; mode 7 follows the goal
        // without one. The mode stays: the behaviour runs every update.
        static constexpr int32_t kPathWalkKinds[8] = {-1,
                                                      kAIBehaviourPathToTarget,
                                                      kAIBehaviourRetreat,
                                                      kAIBehaviourCircleTarget,
                                                      kAIBehaviourWander,
                                                      -1,
                                                      -1,
                                                      0};
        // The table has 8 entries, so the mode mask must not let through a value above 7. Modes 0,
        // 5 and 6 do nothing on the graph.
        const int32_t kind = kPathWalkKinds[mode];
        if (kind < 0)
            return;
        // The behaviour is set before the graph step, which is to run with it in this same update.
        sys->manager->SetBehaviour(c, kind);
        AICreature_GraphStep(sys, c, body, argument);
        return;
    }
    PathWalkDispatch(sys, c, body, argument, mode);
}

// ---------------------------------------------------------------------------
// Level object counts

int32_t AISys_ObjectCount(const AISys* sys, int32_t kind) {
    // With a manager its lists are counted and the arrays in sys are ignored; without one, an
    // absent array counts as 0 whatever its counter says.
    if (!sys)
        return 0;
    if (const AIManager* m = sys->manager) {
        switch (kind) {
            case kAISysLocators:
                return m->locators.Count();
            case kAISysCreatures:
                return m->creatures.Count();
            case kAISysAreas:
                return m->areas.Count();
            case kAISysLocatorSets:
                return m->locatorSets.Count();
            default:
                return 0;
        }
    }
    switch (kind) {
        case kAISysLocators:
            return sys->locators ? sys->locatorCount : 0;
        case kAISysCreatures:
            return sys->creatures ? sys->creatureCount : 0;
        case kAISysAreas:
            return sys->areas ? sys->areaCount : 0;
        case kAISysLocatorSets:
            return sys->locatorSets ? sys->locatorSetCount : 0;
        default:
            return 0;
    }
}

// The set's place in the manager's list, or in the sys array when there is no manager; -1 when it
// is in neither of the one consulted.
int32_t AISys_LocatorSetIndex(const AISys* sys, const AILOCATORSET* set) {
    if (!sys || !set)
        return -1;
    if (const AIManager* m = sys->manager) {
        int32_t i = 0;
        for (const AIConvexLocatorSet* s = m->locatorSets.Head(); s; s = s->Next(), ++i)
            if (static_cast<const AILOCATORSET*>(s) == set)
                return i;
        return -1;
    }
    if (!sys->locatorSets || set < sys->locatorSets ||
        set >= sys->locatorSets + sys->locatorSetCount)
        return -1;
    return int32_t(set - sys->locatorSets);
}

// ---------------------------------------------------------------------------
// Nodes on moving platforms

bool AIGraph_AttachNodeToPlatform(AISys* sys, AIPathNode* node, const QoHSpecial* platform) {
    // Ties a node to a platform by storing its position in the platform's frame;
    // AIGraph_CarryPlatformNodes later turns that back into a world position. A null or vanished
    // platform unties the node and still counts as success; false means a null node or no memory.
    if (!node)
        return false;
    const QoMtx* m = platform && QoSpecialExists(platform) ? QoSpecialGetMtx(platform) : nullptr;
    if (!m) {
        node->object = nullptr;
        node->onPlatform = 0;
        return true;
    }
    // A node already on a platform reuses its handle block. Otherwise `object` may point at
    // something this function did not allocate, so a new block is taken and that target is not
    // overwritten.
    auto* kept = node->onPlatform
                     ? static_cast<QoHSpecial*>(node->object)
                     : static_cast<QoHSpecial*>(AISys_HeapAlloc(sys, sizeof(QoHSpecial)));
    if (!kept) {
        node->object = nullptr;
        node->onPlatform = 0;
        return false;
    }
    *kept = *platform;
    const QoVec at = {node->position.x, node->position.y, node->position.z};
    QoVec local;
    // The inverse transform at the moment of attaching makes the node start exactly where it is
    // now.
    QoVecInvMtxTransform(&local, &at, m);
    node->objectOffset.Set(local.x, local.y, local.z, 0.0f);
    node->object = kept;
    node->onPlatform = 1;
    return true;
}

void AIGraph_CarryPlatformNodes(AISys* sys) {
    if (!sys || !sys->paths.paths)
        return;
    for (int32_t p = 0; p < sys->paths.count; ++p) {
        AIPath* path = sys->paths.paths[p];
        for (int32_t i = 0; path && path->nodes && i < path->nodeCount; ++i) {
            AIPathNode& node = path->nodes[i];
            // Nodes that follow an object without onPlatform set are left to
            // AIPath_UpdateNodeObstacle.
            const auto* platform = static_cast<const QoHSpecial*>(node.object);
            const QoMtx* m = node.onPlatform && platform && QoSpecialExists(platform)
                                 ? QoSpecialGetMtx(platform)
                                 : nullptr;
            if (!m)
                continue;
            const QoVec offset = {node.objectOffset.x, node.objectOffset.y, node.objectOffset.z};
            QoVec moved;
            QoVecMtxTransform(&moved, &offset, m);
            // A platform at rest costs no lock and no recomputation.
            if (moved.x == node.position.x && moved.y == node.position.y &&
                moved.z == node.position.z)
                continue;
            // The route search reads node positions on the AI thread.
            AIThread_Lock();
            node.position.Set(moved.x, moved.y, moved.z, 1.0f);
            AIThread_Unlock();
            AIPath_UpdateConnections(path, &node);
            // Set last, because AIPath_UpdateConnections clears the flag.
            node.flags = uint8_t(node.flags | kAIPathNodeMoved);
        }
    }
}
