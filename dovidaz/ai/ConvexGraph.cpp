/*
 * Keeps walkable areas as convex polygon nodes joined by directed edges, and answers where a ray
 * meets them and which edges a creature may cross. A node owns its edges through an intrusive
 * list, and SetOwner is the step that moves an edge between lists. Path searches run over edges
 * rather than nodes: the neighbours of an edge are those that leave its destination. Outlines and
 * names live in g_aiNavPool, so the pool must be set before a node can get vertices. Deleting a
 * graph, node or edge first withdraws it from searches, routes and caches that hold plain pointers
 * to it.
 */
#include "dovidaz/ai/ConvexGraph.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Maths/vugeom.h"
#include "dovidaz/Support/Misc/ShortString.h"
#include "dovidaz/ai/AIProperties.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/LinkKinds.h"
#include "dovidaz/ai/NavBuild.h"
#include "dovidaz/ai/NavEdHelpers.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavRoutes.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/geom.h"
#include "physics/collision/geomlist.h"
#include "physics/dynamics/pholmworld.h"

#include <initializer_list>

// While this is null, vertex allocation fails and names can be neither set nor freed, so it has to
// be set before the first outline and stay set until the last node is gone.
constinit MemoryManager* g_aiNavPool = nullptr;

namespace {

// Serves as the limit for lengths, areas and determinants that are too small to divide by, and as
// the tolerance for a hit that lies on a triangle's side.
constexpr float kConvexGraphEpsilon = 1.0f / 8388608.0f;  // 2^-23
constexpr float kConvexGraphLargest = 3.4028235e38f;
constexpr float kConvexGraphSharedVertex = 0.0001f;
// Slot 0 counts calls of ConvexEdge::ComputeClearance and slot 1 the sphere sweeps they make.
// GetClearanceStat reads both.
constinit int32_t g_convexGraphClearanceStats[2] = {0, 0};
// The graph being deleted whole: it has taken its nodes and edges out of the
// routes and the path cache in one pass, so they skip a walk each.
constinit const ConvexGraph* g_convexGraphGoing = nullptr;

const QoVec kConvexGraphUp = {0.0f, 1.0f, 0.0f};

float ConvexGraphClamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// a + (b - a)·t on x, y, z; w as given.
void ConvexGraphAlong(VuVec* out, const QoVec& a, const QoVec& b, float t, float w) {
    out->Set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, w);
}

// The fourth component tells the physics code a position (1) from a displacement (0), so a ray's
// start goes through this function and its delta through the next.
PholmVec ConvexGraphPoint(const QoVec& v) { return {v.x, v.y, v.z, 1.0f}; }
PholmVec ConvexGraphVector(const QoVec& v) { return {v.x, v.y, v.z, 0.0f}; }

// A ray against the owner's shape; the hit record starts at the fraction 1.
bool ConvexGraphOwnerRay(ConvexNodeOwner* owner, const QoVec& start, const QoVec& delta,
                         PholmRayHit* hit) {
    // An owner that is null or has no shape counts as a miss, so callers need no test of their
    // own. The hit distance is a fraction of delta: 0.25 with a delta of 100 means 25 units along.
    Geom* shape = owner ? owner->GetShape() : nullptr;
    if (!shape)
        return false;
    PholmRayQuery query;
    query.Init(ConvexGraphPoint(start), ConvexGraphVector(delta));
    *hit = {};
    hit->distance = 1.0f;
    return shape->RayTest(query, hit);
}

// A vertex array of count points (a minimal block for none), 16-byte
// aligned, from the AI pool.
int32_t ConvexGraphVertexBytes(int32_t count) { return (count > 0 ? count : 1) * 16; }

VuVec* ConvexGraphNewVertices(int32_t count) {
    // The upper limit keeps count * 16 within int32_t. A count of 0 is valid and yields a 16-byte
    // block, so a null result means failure and not an empty outline.
    if (!g_aiNavPool || count < 0 || count > (INT32_MAX / 16))
        return nullptr;
    return static_cast<VuVec*>(g_aiNavPool->AllocMem(ConvexGraphVertexBytes(count), 16, nullptr));
}

// The count must be the one the block was allocated with, since the size handed back to the pool
// is worked out from it: 3 vertices give 48 bytes. A node's vertexCount must therefore change
// together with its vertices pointer.
void ConvexGraphFreeVertices(VuVec* vertices, int32_t count) {
    if (vertices && g_aiNavPool)
        g_aiNavPool->FreeMem(vertices, ConvexGraphVertexBytes(count), false);
}

// Half the length of the triangle's cross product; 0 when its squared
// length is not positive.
float ConvexGraphTriArea(const QoVec& p, const QoVec& q, const QoVec& r) {
    QoVec n;
    Poly_TriCross(&n, p, q, r);
    const float sq = QoVecMagSqr(&n);
    return sq > 0.0f ? QoSqrt(sq) * 0.5f : 0.0f;
}

// The segment o + d·t against the triangle (a, b, c): 0 for a degenerate
// triangle, a hit parameter outside [0, 1] or a hit outside; else the hit
// point and 'F' (inside), 'E' (on one side) or 'V' (on two).
int32_t ConvexGraphSegmentTriangle(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& o,
                                   const VuVec& d, VuVec* out) {
    QoVec ab, ac, n;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ac, &c, &a);
    QoVecCross(&n, &ab, &ac);
    const float length = QoVecMag(&n);
    // Half the cross product's length is the triangle's area. Testing it here also keeps the
    // division by length below away from zero.
    if (length * 0.5f < kConvexGraphEpsilon)
        return 0;
    QoVecScale(&n, &n, 1.0f / length);
    QoVec ao;
    QoVecSub(&ao, &a, &o);
    const float num = QoVecDot(&n, &ao);
    const float den = QoVecDot(&n, &d);
    if (den == 0.0f)
        return 0;
    const float t = num / den;
    // Written as a negated range so that a t that is not a number is turned down too. Since d is
    // the whole segment, t = 1 is its far end and not one unit of distance.
    if (!(t >= 0.0f && t <= 1.0f))
        return 0;
    VuVec hit;
    hit.Set(o.x + d.x * t, o.y + d.y * t, o.z + d.z * t, 1.0f);
    const VuVec* corners[3] = {&a, &b, &c};
    int32_t onSides = 0;
    for (int32_t k = 0; k < 3; ++k) {
        QoVec side, toHit, cross;
        QoVecSub(&side, corners[(k + 1) % 3], corners[k]);
        QoVecSub(&toHit, &hit, corners[k]);
        QoVecCross(&cross, &side, &toHit);
        // The normal comes from the same corner order as the sides, so the inside gives a positive
        // value whichever way the triangle winds. A hit at a corner is within the tolerance of the
        // two sides that meet there, which makes onSides 2 and the result 'V'.
        const float s = QoVecDot(&cross, &n);
        if (s < -kConvexGraphEpsilon)
            return 0;
        if (s < kConvexGraphEpsilon)
            ++onSides;
    }
    *out = hit;
    return onSides == 0 ? 'F' : (onSides == 1 ? 'E' : 'V');
}

// Whether some vertex of the node lies closer than 0.0001 to the point.
bool ConvexGraphHasVertexNear(const ConvexNode* node, const QoVec& p) {
    for (int32_t i = 0; i < node->vertexCount; ++i)
        if (QoVecDistSqrOnly(&node->vertices[i], &p) <
            kConvexGraphSharedVertex * kConvexGraphSharedVertex)
            return true;
    return false;
}

// The common part of the passage tests; the width only for plain edges.
bool ConvexGraphCanPass(const ConvexEdge* e, uint32_t capabilities, float width, uint32_t zoneMask,
                        bool testWidth) {
    const uint32_t ownerZones = e->owner ? e->owner->zones : 0;
    const uint32_t destZones = e->destination ? e->destination->zones : 0;
    // Holds a creature inside its zones but does not force it into them. With zoneMask 3, an edge
    // from zones 1 to zones 4 is refused, while one from zones 4 to zones 4 passes because its
    // owner lies outside the mask already. The signed comparison means that an overlap with the
    // top bit set does not trigger the refusal.
    if (zoneMask != 0 && int32_t(zoneMask & ownerZones) > 0 && (zoneMask & destZones) == 0)
        return false;
    // Only the step from an open node into a closed one is barred; moving between closed nodes or
    // out of one stays possible, so a creature that stands in a closed zone can leave it.
    if (!(ownerZones & kConvexNodeClosedZone) && (destZones & kConvexNodeClosedZone))
        return false;
    // The block bit is dropped here, so in this test it neither closes the edge nor counts as a
    // capability to be matched below.
    uint32_t f = e->flags & ~kConvexEdgeBlock;
    // The graph settings' exclusive masks A to C: an edge carrying a bit of
    // one is closed to creatures that carry no bit of it.
    for (int32_t i = kAIGraphExclusiveLinkMaskA; i <= kAIGraphExclusiveLinkMaskC; ++i)
        if (const uint32_t mask = AIGraph_GetLinkSetting(i);
            mask != 0 && (f & mask) != 0 && (capabilities & mask) == 0)
            f = kConvexEdgePermBlock;
    if (f & kConvexEdgePermBlock)
        return false;
    if (testWidth) {
        // The passable width is the edge's length plus the free room measured beyond both ends. An
        // edge 1.0 long with extents 0.2 and 0.3 lets a width of 1.4 through and refuses 1.6; an
        // exact match is refused as well.
        const float wide = QoVecDistOnly(&e->minPoint, &e->maxPoint) + e->minExtent + e->maxExtent;
        if (!(width < wide))
            return false;
    }
    // One shared bit is enough: an edge that carries two capability flags is open to a creature
    // that has either of them. An edge without flags is open to everyone who got this far.
    return f == 0 || (capabilities & f) != 0;
}

// One sphere sweep of the clearance measure.
// Whether the query's sphere at its start already touches a shape that
// passes the query's filter. The sweep itself misses such shapes when it has
// no length or moves away from them.
bool ConvexGraphSphereTouches(PholmWorld* world, const PholmRayQuery& query) {
    const float r = query.radius;
    const PholmVec& c = query.start;
    const PholmVec min = {c.x - r, c.y - r, c.z - r, 1.0f};
    const PholmVec max = {c.x + r, c.y + r, c.z + r, 1.0f};
    PholmGeomList list;
    list.Init();
    // The box around the sphere is a coarse first pass using the query's own masks. The loop then
    // compares the squared distance to each candidate's closest point with r * r, so a shape that
    // only reaches a corner of the box does not count.
    world->GatherGeomsInBox(min, max, &list, query.ignoreMask, query.motionMask);
    bool touches = false;
    for (int i = 0; i < list.count && !touches; ++i) {
        const Geom* g = list.items[i];
        PholmVec closest;
        touches = g->body && query.Accepts(g) && g->ClosestPoint(c, &closest, r * r) <= r * r;
    }
    // The gathered list is released on the one way out, which is why the loop stops through its
    // condition and not with a return.
    list.Free();
    return touches;
}

// A sphere swept along y from the start; a sphere that touches something
// where it starts counts as a hit.
bool ConvexGraphClearanceSweep(PholmWorld* world, const QoVec& start, float rise, float radius) {
    PholmRayQuery query;
    query.Init(ConvexGraphPoint(start), PholmVec{0.0f, rise, 0.0f, 0.0f});
    query.SetKind(7);
    query.SetKind2(1);
    query.radius = radius;
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    ++g_convexGraphClearanceStats[1];
    // The overlap test runs only when the sweep finds nothing. It is needed because the rise
    // shrinks to 0 for larger radii, where a sweep reports no contact with what the sphere already
    // touches.
    return world->SweepCast(query, &hit) || ConvexGraphSphereTouches(world, query);
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

AIAutoCreatedInterface::~AIAutoCreatedInterface() {
    if (name && g_aiNavPool)
        ShortString_Free(g_aiNavPool, name);
    name = nullptr;
}

// Yields an empty string for an unnamed object, never null, so the result can be compared or
// printed directly. The text belongs to the object and must not be kept beyond a SetName or the
// object's end.
const char* AIAutoCreatedInterface::GetNameText() const {
    return name ? ShortString_Text(name) : "";
}

void AIAutoCreatedInterface::SetName(const char* text) {
    if (!g_aiNavPool)
        return;
    ShortString_Set(g_aiNavPool, &name, text);
}

// ---------------------------------------------------------------------------
// Nodes

ConvexNode::ConvexNode(ConvexGraph* owningGraph) : graph(owningGraph) { centre.SetOrigin(); }

// Edges go while the node's graph pointer and edge list are still intact, because an edge's
// destructor reaches the manager, the searches and the routes through its owner. Edges of other
// nodes that lead here are not handled at this point; ConvexGraph::RemoveNode deletes them
// beforehand.
ConvexNode::~ConvexNode() {
    // Cached searches from or to the node go with it.
    if (graph && graph != g_convexGraphGoing)
        if (AIManager* m = AIManager::ForScene(graph->GetSceneIndex()))
            m->pathCache.ForgetArea(this);
    SaveAndDeleteEdges();
    edges.DeleteAll();  // an edge of an unknown kind does not outlive its node
    ConvexGraphFreeVertices(vertices, vertexCount);
    vertices = nullptr;
    vertexCount = 0;
}

// The centre is the mean of the corners and not the centroid of the area, so corners crowded on
// one side pull it that way. This version works it out without storing it, and gives the origin
// for a node without vertices.
VuVec* ConvexNode::CalcCentre(VuVec* out) {
    if (centreCached) {
        *out = centre;
        return out;
    }
    out->SetOrigin();
    if (vertexCount <= 0)
        return out;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < vertexCount; ++i)
        QoVecAdd(&sum, &sum, &vertices[i]);
    const float inv = 1.0f / float(vertexCount);
    out->Set(sum.x * inv, sum.y * inv, sum.z * inv, 1.0f);
    return out;
}

// Stores what CalcCentre found, so later calls return it without summing. Code that replaces the
// vertices must clear centreCached first, or the old centre would be handed back.
VuVec* ConvexNode::GetCentre(VuVec* out) {
    CalcCentre(out);
    if (vertexCount > 0) {  // the origin of a node without vertices is no centre to keep
        centre = *out;
        centreCached = 1;
    }
    return out;
}

// A closed node is excluded whatever the mask. Otherwise both the node and the low 16 bits of the
// mask must name zones before anything is excluded: zones 2 against mask 1 is excluded, zones 3
// against mask 1 is not, and a node with zones 0 never is by this rule.
bool ConvexNode::IsExcluded(uint32_t zoneMask) const {
    if (zones & kConvexNodeClosedZone)
        return true;
    const uint32_t low = zoneMask & 0xFFFF;
    return zones != 0 && low != 0 && (zones & low) == 0;
}

// Hits count only when the start lies within the outline as PolyPlane_Side sees it, so the segment
// is meant to begin over or under the node. The caller sets up the PolyPlane state first, as
// FindNodeHit does, and puts the largest accepted fraction into best.
bool ConvexNode::IntersectSegment(const VuVec& start, const VuVec& delta, float* best) {
    const int32_t n = vertexCount;
    if (n <= 2)
        return false;
    const VuVec* p = vertices;
    // The side before each corner is tested, and corner 0 is paired with the last one, which
    // closes the outline. One negative side puts the start outside.
    for (int32_t j = 0; j < n; ++j)
        if (PolyPlane_Side(p[j == 0 ? n - 1 : j - 1], p[j], start) < 0.0f)
            return false;
    // Finds the fan triangle (0, i, i + 1) that holds the start by stepping the diagonal from
    // corner 0 downwards. In a pentagon i runs 3, 2, 1. Taking that triangle's plane gives the
    // right height even when the corners are not quite coplanar.
    int32_t i = n - 2;
    while (PolyPlane_Side(p[0], p[i], start) < 0.0f)
        if (--i < 1)
            return false;
    QoVec normal;
    Poly_TriCross(&normal, p[0], p[i], p[i + 1]);
    const float length = QoVecMag(&normal);
    if (length < kConvexGraphEpsilon)
        return false;
    QoVecScale(&normal, &normal, 1.0f / length);
    QoVec toPlane;
    QoVecSub(&toPlane, &p[0], &start);
    const float num = QoVecDot(&normal, &toPlane);
    const float den = QoVecDot(&normal, &delta);
    // The product is 0 when the start is on the plane or delta runs along it, and t is then 0;
    // this also keeps a zero den out of the division.
    const float t = num * den == 0.0f ? 0.0f : num / den;
    // The strict comparison leaves an earlier node in place when two are hit at the same fraction,
    // and lets a caller narrow best over many nodes to end up with the nearest.
    if (t >= 0.0f && t <= 1.0f && t < *best) {
        *best = t;
        return true;
    }
    return false;
}

// Moves the point straight up or down onto the plane through the centre, keeping x and z. It does
// not check that the point is within the outline, and fails only for a node without vertices.
bool ConvexNode::ProjectOnto(VuVec* point) {
    const int32_t n = vertexCount;
    if (n <= 0)
        return false;
    // The normal's sign does not matter: -a / b is the same either way.
    const PolyCallbacks* previousCallbacks = Poly_GetCallbacks();
    // Poly_Normal reads the polygon through the globally installed callbacks. The previous set is
    // put back right after, so a caller in the middle of other polygon work is not disturbed.
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    VuVec normal;
    Poly_Normal(this, &normal);
    Poly_SetCallbacks(previousCallbacks);
    VuVec c;
    CalcCentre(&c);
    QoVec pc, raised;
    QoVecSub(&pc, point, &c);
    QoVecAdd(&raised, &pc, &kConvexGraphUp);
    // a is the distance from the plane along the normal and b is how much that changes per unit of
    // height. With normal (0.6, 0.8, 0) and a point 4 along x from the centre, a is 2.4 and b is
    // 0.8, so y drops by 3. For a vertical plane b is 0 and the height stays as it is.
    const float a = QoVecDot(&normal, &pc);
    const float b = QoVecDot(&normal, &raised) - a;
    point->y += a * b == 0.0f ? 0.0f : -a / b;
    return true;
}

// Adds up the triangles fanned out from vertex 0, which covers a convex outline exactly once: a
// quad is (0, 1, 2) and (0, 2, 3). Fewer than 3 vertices give 0.
float ConvexNode::GetArea() {
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    PolyPlane_SetHandedness(0);
    float area = 0.0f;
    for (int32_t i = 1; i + 1 < vertexCount; ++i)
        area += ConvexGraphTriArea(vertices[0], vertices[i], vertices[i + 1]);
    return area;
}

// Each three consecutive corners contribute a normal of length 1, so a long side weighs no more
// than a short one, and slight unevenness between the corners averages out.
void ConvexNode::GetNormal(VuVec* out) const {
    QoVec sum = {0.0f, 0.0f, 0.0f};
    const int32_t n = vertexCount;
    for (int32_t i = 0; i < n; ++i) {
        QoVec cross, unit;
        Poly_TriCross(&cross, vertices[i], vertices[(i + 1) % n], vertices[(i + 2) % n]);
        QoVecNorm(&unit, &cross);
        QoVecAdd(&sum, &sum, &unit);
    }
    QoVecNorm(out, &sum);
    out->w = 1.0f;
}

// Chooses a fan triangle with a chance in proportion to its area, then a point in it, so large
// triangles are not underrepresented. A node with fewer than 3 vertices has no area and gives its
// centre.
void ConvexNode::RandomPoint(VuVec* out) {
    const int32_t n = vertexCount;
    if (n < 3) {
        CalcCentre(out);
        return;
    }
    float total = 0.0f;
    for (int32_t i = 1; i + 1 < n; ++i)
        total += ConvexGraphTriArea(vertices[0], vertices[i], vertices[i + 1]);
    const float pick = QoRandFloat() * total;
    // From the last fan triangle down, the first whose running sum reaches
    // the pick; the first triangle takes what rounding leaves.
    int32_t chosen = 1;
    float running = 0.0f;
    // With areas 1 and 3 for triangles 1 and 2, the pick lies between 0 and 4. A pick of 2 is
    // reached at once by triangle 2; a pick of 3.5 passes its running sum of 3 and falls to
    // triangle 1, where the sum is 4.
    for (int32_t i = n - 2; i >= 1; --i) {
        running += ConvexGraphTriArea(vertices[0], vertices[i], vertices[i + 1]);
        if (pick <= running) {
            chosen = i;
            break;
        }
    }
    const VuVec& a = vertices[0];
    const VuVec& b = vertices[chosen];
    const VuVec& c = vertices[chosen + 1];
    const float u = QoRandFloat();
    const float v = QoRandFloat();
    VuVec p;
    // Two independent factors cover the whole parallelogram spanned by the triangle's two sides at
    // corner a, so about half of the points land beyond the side b-c and need the step below.
    p.Set(a.x + (b.x - a.x) * u + (c.x - a.x) * v, a.y + (b.y - a.y) * u + (c.y - a.y) * v,
          a.z + (b.z - a.z) * u + (c.z - a.z) * v, 0.0f);
    // A point beyond b-c is mirrored through the middle of that side, which brings it into the
    // triangle. Drawing again would also work but with no fixed number of tries.
    if (PolyPlane_GetHandedness() == 0 && PolyPlane_Side(b, c, p) < 0.0f)
        p.Set(b.x + c.x - p.x, b.y + c.y - p.y, b.z + c.z - p.z, 0.0f);
    *out = p;
}

// Works on the points passed in and not on the node's own outline. The fan's apex is the last
// point, so 4 points give (3, 0, 1) and (3, 1, 2). The first triangle hit ends the search, and out
// is written only then.
bool ConvexNode::IntersectSegmentFan(const VuVec* points, int32_t count, const VuVec& origin,
                                     const VuVec& direction, VuVec* out) {
    if (!points || count < 3)
        return false;
    const VuVec& apex = points[count - 1];
    for (int32_t i = 0; i + 2 < count; ++i)
        if (ConvexGraphSegmentTriangle(apex, points[i], points[i + 1], origin, direction, out))
            return true;
    return false;
}

// An index out of range leaves out as it was, so the caller should fill it beforehand if the index
// is not known to be valid.
void ConvexNode::GetVertex(int32_t i, VuVec* out) const {
    if (i >= 0 && i < vertexCount)
        *out = vertices[i];
}

void ConvexNode::AttachEdge(ConvexEdge* edge) {
    if (edge)
        edge->SetOwner(this);
}

// Does nothing for an edge that belongs to another node. A detached edge is not deleted: it has no
// owner afterwards, and whoever detached it has to attach or delete it.
void ConvexNode::DetachEdge(ConvexEdge* edge) {
    if (edge && edge->owner == this)
        edge->SetOwner(nullptr);
}

// The new block is obtained first, so a failed allocation leaves the old outline fully usable. An
// empty list succeeds and gives a node with no vertices.
bool ConvexNode::SetVertices(const CMList<VuVec*>& points) {
    const int32_t n = points.GetCount();
    VuVec* fresh = ConvexGraphNewVertices(n);
    if (!fresh)
        return false;
    int32_t i = 0;
    for (auto* l = points.Head(); l && i < n; l = CMList<VuVec*>::NodeOf(l->next))
        fresh[i++] = *l->value;
    ConvexGraphFreeVertices(vertices, vertexCount);  // after the copy: the list may point into it
    vertices = fresh;
    vertexCount = n;
    // Has to come before GetCentre, which would otherwise return the centre of the previous
    // outline.
    centreCached = 0;
    VuVec c;
    GetCentre(&c);
    return true;
}

// Takes a null array as an empty outline. As in SetVertices, the old vertices are released only
// after the copy, so points may lie in this node's own array.
bool ConvexNode::SetVerticesFromArray(const VuVec* points, int32_t count) {
    const int32_t n = points ? count : 0;
    VuVec* fresh = ConvexGraphNewVertices(n);
    if (!fresh)
        return false;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) {
        fresh[i] = points[i];
        QoVecAdd(&sum, &sum, &points[i]);
    }
    ConvexGraphFreeVertices(vertices, vertexCount);
    vertices = fresh;
    vertexCount = n;
    centreCached = 0;
    if (n > 0) {
        const float inv = 1.0f / float(n);
        centre.Set(sum.x * inv, sum.y * inv, sum.z * inv, 0.0f);
        centreCached = 1;
    }
    return true;
}

// The list receives pointers into the node's own array and not copies. They hold until the outline
// is replaced or the node is deleted.
void ConvexNode::GetVertexList(CMList<VuVec*>* out) {
    out->Clear();
    for (int32_t i = 0; i < vertexCount; ++i)
        out->AddTail(&vertices[i]);
}

// A node without vertices gives a box of no size at the origin, so callers that combine boxes
// should leave such nodes out, as ConvexGraph::ComputeBounds does by looping over the vertices
// itself.
void ConvexNode::GetBounds(VuVec* min, VuVec* max) const {
    if (vertexCount <= 0) {
        min->SetOrigin();
        max->SetOrigin();
        return;
    }
    *min = vertices[0];
    *max = vertices[0];
    for (int32_t i = 1; i < vertexCount; ++i) {
        QoVecMin(min, min, &vertices[i]);
        QoVecMax(max, max, &vertices[i]);
    }
}

// Returns the first match in list order whatever its kind, so the result may be a link and not a
// plain edge. A null argument matches an edge that has no destination.
ConvexEdge* ConvexNode::FindEdgeTo(const ConvexNode* other) const {
    for (ConvexEdge* e = edges.Head(); e; e = e->Next())
        if (e->destination == other)
            return e;
    return nullptr;
}

// The order of the points matters: the first becomes the Max end and the second the Min end.
// MakeReverse relies on this to turn an edge round by passing Min and Max in that order.
ConvexEdge* ConvexNode::CreateEdge(const VuVec& first, const VuVec& second,
                                   ConvexNode* destinationNode, float edgeCost,
                                   uint32_t edgeFlags) {
    ConvexEdge* e = ConvexNode_NewEdge(this, kConvexEdgePlain);
    if (!e)
        return nullptr;
    e->minPoint = second;
    e->maxPoint = first;
    e->destination = destinationNode;
    e->cost = edgeCost;
    e->flags = edgeFlags;
    return e;
}

// Finds the side this node shares with the other by comparing corners, then builds a plain edge
// along it. When the first edge found to the other node is already a plain one, that edge is
// returned with its cost and flags unchanged.
ConvexEdge* ConvexNode::LinkTo(ConvexNode* other, float edgeCost) {
    if (!other)
        return nullptr;
    if (ConvexEdge* e = FindEdgeTo(other); e && e->kind == kConvexEdgePlain)
        return e;
    const int32_t n = vertexCount;
    if (n <= 0)
        return nullptr;
    // The start: a shared vertex after one that is not (the last such; the
    // first vertex counts on its second visit only).
    int32_t a = -1;
    // In a square whose corners 1 and 2 are shared, i = 1 qualifies because corner 0 is not
    // shared, so a is 1. The modulus handles a run across the array's end: with corners 3 and 0
    // shared, a is 3. If all corners are shared there is no start and no edge is made.
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t i = k % n;
        if (ConvexGraphHasVertexNear(other, vertices[i]) &&
            !ConvexGraphHasVertexNear(other, vertices[(i + n - 1) % n]))
            a = i;
    }
    if (a < 0)
        return nullptr;
    // The end: the last of the next run of shared vertices.
    int32_t c = -1;
    // Carrying on from a = 1 in that square, corner 2 sets c and corner 3 ends the run, so the
    // edge spans corners 1 and 2. A single shared corner leaves c at -1, since nodes that touch at
    // one point have no side to cross.
    for (int32_t k = 1; k <= n - 1; ++k) {
        const int32_t j = (a + k) % n;
        if (ConvexGraphHasVertexNear(other, vertices[j]))
            c = j;
        else if (c >= 0)
            break;
    }
    if (c < 0)
        return nullptr;
    return CreateEdge(vertices[a], vertices[c], other, edgeCost, 0);
}

// Edges of a kind outside the known range stay alive and in their list, so a loop that deletes
// until a list is empty must not depend on this call alone.
void ConvexNode::DeleteEdge(ConvexEdge* edge) {
    if (!edge || edge->kind < kConvexEdgePlain || edge->kind > kConvexEdgeDynamicLink)
        return;
    ConvexEdge_Delete(edge);
}

void ConvexNode::DeleteEdgeTo(ConvexNode* other) {
    if (ConvexEdge* e = FindEdgeTo(other))
        DeleteEdge(e);
}

namespace {

// Deletes the node's edges for which doomed(edge) holds.
template <typename Pred>
void ConvexGraphDeleteEdgesWhere(ConvexNode* node, Pred doomed) {
    for (ConvexEdge* e = node->edges.Head(); e;) {
        // The successor is taken before the deletion, because a deleted edge leaves the list and
        // its own Next is no longer valid.
        ConvexEdge* following = e->Next();
        if (doomed(e))
            node->DeleteEdge(e);
        e = following;
    }
}

}  // namespace

void ConvexNode::DeleteEdgesOfKind(int32_t edgeKind) {
    ConvexGraphDeleteEdgesWhere(this,
                                [edgeKind](const ConvexEdge* e) { return e->kind == edgeKind; });
}

void ConvexNode::DeleteRuntimeEdges() {
    ConvexGraphDeleteEdgesWhere(this, [](const ConvexEdge* e) { return e->IsRuntime(); });
}

void ConvexNode::SaveAndDeleteEdges() {
    AIManager* manager = graph ? AIManager::ForScene(graph->GetSceneIndex()) : nullptr;
    // The whole list is saved before the first deletion, so the save step still sees all of the
    // node's edges. Without a manager or a save list the edges are deleted unsaved.
    if (manager && manager->edgeSaveList)
        for (ConvexEdge* e = edges.Head(); e; e = e->Next())
            manager->edgeSaveList->Save(e, manager);
    ConvexGraphDeleteEdgesWhere(this, [](const ConvexEdge*) { return true; });
}

// A search sentinel still naming a node that goes would match whatever node
// comes to live at its address: it forgets the node and the search starts
// again.
namespace {
void ConvexGraphForgetArea(ConvexGraph* graph, const ConvexNode* node) {
    bool namedArea = false;
    for (TempAStarItem* sentinel : {&graph->search.startItem, &graph->search.goalItem})
        if (sentinel->area == node) {
            sentinel->area = nullptr;
            namedArea = true;
        }
    if (namedArea)
        graph->search.Reset();
}
}  // namespace

// ---------------------------------------------------------------------------
// Dynamic nodes

ConvexDynamicNode::ConvexDynamicNode(ConvexGraph* owningGraph, ConvexNodeOwner* owningObject)
    : ConvexNode(owningGraph), owner(owningObject) {
    // The node joins both the graph's dynamic list, which ray lookups walk apart from the grid,
    // and its general node list. The destructor takes it out of both.
    if (owningGraph) {
        owningGraph->AddDynamicNode(this);
        owningGraph->AppendNode(this);
    }
    kind = kConvexNodeDynamic;
    offset.SetOrigin();
    if (!owner)
        return;
    VuVec at;
    owner->GetPosition(&at);
    // The ray runs from 60 above the owner's position to 40 below it and finds the surface of its
    // shape. An owner at height 10 whose top is at 12 gives an offset of 2 upwards. On a miss the
    // offset stays zero and the centre is the owner's position.
    const QoVec start = {at.x, at.y + 60.0f, at.z};
    const QoVec down = {0.0f, -100.0f, 0.0f};
    PholmRayHit hit;
    if (ConvexGraphOwnerRay(owner, start, down, &hit))
        offset.Set(hit.point.x - at.x, hit.point.y - at.y, hit.point.z - at.z, 1.0f);
}

ConvexDynamicNode::~ConvexDynamicNode() {
    if (graph) {
        ConvexGraphForgetArea(graph, this);
        graph->dynamicNodes.RemoveValue(this);
        // RemoveNode and the graph's destructor unlink the node before deleting it, so membership
        // is tested first; removing it from the list twice would damage the links.
        if (graph->HasNode(this))
            graph->nodeStore.list.Remove(CSListLink<ConvexNode>::ToLink(this));
    }
}

// Follows the owner: its current position plus the offset found at construction. The offset is
// added along the world's axes, so it does not turn with the owner.
VuVec* ConvexDynamicNode::CalcCentre(VuVec* out) {
    out->SetOrigin();
    if (owner)
        owner->GetPosition(out);
    out->Set(out->x + offset.x, out->y + offset.y, out->z + offset.z, 1.0f);
    return out;
}

VuVec* ConvexDynamicNode::GetCentre(VuVec* out) {
    CalcCentre(out);
    centre = *out;
    // The flag stays clear because the owner can move at any time; a kept centre would be out of
    // date on the next call. The stored copy merely records the latest answer.
    centreCached = 0;
    return out;
}

// Tests the owner's real shape instead of an outline, since a dynamic node need not have vertices.
// An inactive node is never hit. The fraction in best has the same meaning as for static nodes, so
// both kinds compete in one lookup.
bool ConvexDynamicNode::IntersectSegment(const VuVec& start, const VuVec& delta, float* best) {
    if (!(dynamicFlags & kActive))
        return false;
    PholmRayHit hit;
    if (!ConvexGraphOwnerRay(owner, start, delta, &hit) || !(hit.distance < *best))
        return false;
    *best = hit.distance;
    return true;
}

bool ConvexDynamicNode::ProjectOnto(VuVec* point) {
    if (!(dynamicFlags & kActive))
        return false;
    // Searches from 500 above the point to 500 below it, so the surface met first from above wins
    // even when the point starts beneath it. On a miss the point is unchanged.
    const QoVec start = {point->x, point->y + 500.0f, point->z};
    const QoVec down = {0.0f, -1000.0f, 0.0f};
    PholmRayHit hit;
    if (!ConvexGraphOwnerRay(owner, start, down, &hit))
        return false;
    point->Set(hit.point.x, hit.point.y, hit.point.z, point->w);
    return true;
}

bool ConvexDynamicNode::IsOverSurface(const VuVec& point) {
    if (!(dynamicFlags & kActive))
        return false;
    // The small lift lets a point that rests exactly on the surface still meet it from above.
    const QoVec start = {point.x, point.y + 0.05f, point.z};
    const QoVec down = {0.0f, -1000.0f, 0.0f};
    PholmRayHit hit;
    return ConvexGraphOwnerRay(owner, start, down, &hit);
}

// ---------------------------------------------------------------------------
// Edges

ConvexEdge::ConvexEdge(ConvexNode* edgeOwner) {
    minPoint.SetOrigin();
    maxPoint.SetOrigin();
    // Joins the owner's edge list at once, so a new edge is visible to anyone walking that list
    // before its destination has been filled in.
    SetOwner(edgeOwner);
}

ConvexEdge::ConvexEdge(ConvexNode* edgeOwner, const VuVec& a, const VuVec& b,
                       ConvexNode* destinationNode, float edgeCost, uint32_t edgeFlags)
    : ConvexEdge(edgeOwner) {
    minPoint = b;
    maxPoint = a;
    destination = destinationNode;
    cost = edgeCost;
    flags = edgeFlags;
}

// While the owner is still set, the edge is withdrawn from whatever may point at it: searches,
// cached ways, routes, groups and penalties. SetOwner comes last because the way to the graph and
// manager goes through the owner.
ConvexEdge::~ConvexEdge() {
    if (owner && owner->graph) {
        owner->graph->search.ForgetItem(this);
        // Edge groups do not own their edges: a deleted edge leaves them all.
        // Penalties on it let go of it too: they still expire in their time.
        // Routes that cross it are cleared and cached ways through it go.
        if (AIManager* m = AIManager::ForScene(owner->graph->GetSceneIndex())) {
            // Links join graphs: another graph's running search may hold it.
            for (ConvexGraph* g = m->graphs.Head(); g; g = g->Next())
                if (g != owner->graph)
                    g->search.ForgetItem(this);
            if (owner->graph != g_convexGraphGoing) {
                m->pathCache.ForgetEdge(this);
                for (AIRoute* r = m->routes.Head(); r; r = r->Next())
                    r->ForgetItem(this);
            }
            // A group may contain the same edge more than once, hence the inner loop until none is
            // left.
            for (Game_ConvexEdgePtrList* g = m->edgeGroups.Head(); g; g = g->Next())
                while (g->HasEdge(this))
                    g->RemoveValue(this);
            for (AIEdgePenalty* p = m->edgePenalties.Head(); p; p = p->Next())
                if (p->edge == this)
                    p->edge = nullptr;
        }
    }
    SetOwner(nullptr);
}

// The single place where an edge changes lists. Its links are part of the edge itself, so it must
// leave the old list before it enters the new one. The new owner is recorded last, because the
// steps before still need the old one.
void ConvexEdge::SetOwner(ConvexNode* node) {
    if (node == owner)
        return;
    // Leaving its graph: that graph's search lets go of the edge, and its
    // index there means nothing in another graph.
    if (ConvexGraph* from = owner ? owner->graph : nullptr;
        from && from != (node ? node->graph : nullptr)) {
        from->search.ForgetItem(this);
        index = -1;
    }
    if (owner)
        owner->edges.Remove(this);
    if (node)
        node->edges.InsertAfter(this, nullptr);
    owner = node;
}

void ConvexEdge::ComputeCrossing(const VuVec& start, const VuVec& goal, float width) {
    ComputeCrossing(&position, start, goal, width);
}

// The position given to the search is the edge's midpoint and not the crossing stored by the
// three-argument ComputeCrossing.
VuVec* ConvexEdge::GetPosition(VuVec* out) const { return GetMidpoint(out); }

// Taking this edge leads into its destination, so what follows are the edges that leave there.
// Those that go straight back to the owner are skipped: after A to B the search may take B to C
// but not B to A.
AStarItem* ConvexEdge::FirstNeighbour() {
    if (!destination)
        return nullptr;
    for (ConvexEdge* e = destination->edges.Head(); e; e = e->Next())
        if (e->destination != owner)
            return e;
    return nullptr;
}

AStarItem* ConvexEdge::NextNeighbour(AStarItem* previousItem) {
    auto* previous = dynamic_cast<ConvexEdge*>(previousItem);  // null for a sentinel
    if (!previous)
        return nullptr;
    // The previous item must come from FirstNeighbour or this method, since the walk continues in
    // the list that item is in, which is the destination's. The same rule against turning straight
    // back applies.
    for (ConvexEdge* e = previous->Next(); e; e = e->Next())
        if (e->destination != owner)
            return e;
    return nullptr;
}

bool ConvexEdge::SharesArea(const AStarItem* other) const {
    return destination && other && other->GetArea() == destination;
}

bool ConvexEdge::CanPass(uint32_t capabilityFlags, float width, uint32_t zoneMask) const {
    return ConvexGraphCanPass(this, capabilityFlags, width, zoneMask, true);
}

float ConvexEdge::GetCost() const { return cost; }
int32_t ConvexEdge::GetIndex() const { return index; }
ConvexNode* ConvexEdge::GetDestination() const { return destination; }
void ConvexEdge::SetDestination(ConvexNode* node) { destination = node; }

VuVec* ConvexEdge::GetMidpoint(VuVec* out) const {
    ConvexGraphAlong(out, minPoint, maxPoint, 0.5f, 0.0f);
    return out;
}

// Picks the point on the edge nearest to the way from one point to the other, after pulling both
// ends in far enough for the creature's width.
VuVec* ConvexEdge::ComputeCrossing(VuVec* out, const VuVec& from, const VuVec& to,
                                   float width) const {
    const float r = width * 0.5f;
    QoVec ab, u;
    QoVecSub(&ab, &maxPoint, &minPoint);
    QoVecNorm(&u, &ab);
    // An end is pulled in by the part of the radius that the free room beyond it does not cover,
    // plus a small gap. With width 1.0 and extent 0.2 that is 0.3 + 0.05 = 0.35; an extent of 0.5
    // or more leaves just the gap of 0.05.
    const float inA = Geo_Clamp01(r - minExtent) + 0.05f;
    const float inB = Geo_Clamp01(r - maxExtent) + 0.05f;
    VuVec pa, pb;
    pa = minPoint;
    pb = maxPoint;
    QoVecAddScaled(&pa, &minPoint, &u, inA);
    QoVecAddScaled(&pb, &maxPoint, &u, -inB);

    QoVec d1, d2, r0;
    QoVecSub(&d1, &to, &from);
    QoVecSub(&d2, &pb, &pa);
    QoVecSub(&r0, &from, &pa);
    auto tiny = [](const QoVec& v) {
        return QoFabs(v.x) < kConvexGraphEpsilon && QoFabs(v.y) < kConvexGraphEpsilon &&
               QoFabs(v.z) < kConvexGraphEpsilon;
    };
    const float a = QoVecDot(&d1, &d1);
    const float b = QoVecDot(&d1, &d2);
    const float c = QoVecDot(&d1, &r0);
    const float e = QoVecDot(&d2, &d2);
    const float f = QoVecDot(&d2, &r0);
    const float det = a * e - b * b;
    float t;
    // Unlike SegSegClosest: short is under 2^-23 per axis and a near-zero det falls back to it.
    if (!tiny(d1) && !tiny(d2) && QoFabs(det) >= kConvexGraphEpsilon) {
        // s is the place along from-to that is closest to the pulled-in edge's line, held to the
        // segment. That point is then projected onto the edge, and t is held to [0, 1] so the
        // crossing stays between pa and pb.
        const float s = Geo_Clamp01((b * f - c * e) / det);
        QoVec atS, rel;
        QoVecAddScaled(&atS, &from, &d1, s);
        QoVecSub(&rel, &atS, &pa);
        t = Geo_Clamp01(QoVecDot(&rel, &d2) / e);
    } else {
        VuVec dir1, dir2;
        dir1.SetDirection(d1);
        dir2.SetDirection(d2);
        float s = 0.0f;
        t = 0.0f;
        SegSegClosest(&from, &dir1, &pa, &dir2, &s, &t);
    }
    ConvexGraphAlong(out, pa, pb, t, pa.w);
    return out;
}

VuVec* ConvexEdge::ClosestPoint(VuVec* out, const VuVec& origin, const VuVec& direction,
                                const float* margin) const {
    VuVec ab;
    ab.SetDirection(
        QoVec{maxPoint.x - minPoint.x, maxPoint.y - minPoint.y, maxPoint.z - minPoint.z});
    float s = 0.0f, t = 0.0f;
    SegSegClosest(&origin, &direction, &minPoint, &ab, &s, &t);
    const float length = ab.Length();
    if (margin && length != 0.0f) {
        // The margin becomes a share of the length between 0.1 and 0.5, so at least a tenth is
        // kept clear at both ends. On an edge 4 long, a margin of 1 holds t within 0.25 to 0.75,
        // and a margin of 3 is cut to 0.5, which forces the midpoint.
        const float f = ConvexGraphClamp(*margin / length, 0.1f, 0.5f);
        t = ConvexGraphClamp(t, f, 1.0f - f);
    }
    ConvexGraphAlong(out, minPoint, maxPoint, t, minPoint.w);
    return out;
}

VuVec* ConvexEdge::GetPoint(VuVec* out, const VuVec& reference, int32_t mode) const {
    switch (mode) {
        case 1:
            *out = minPoint;
            return out;
        case 2:
            *out = maxPoint;
            return out;
        case 3: {
            QoVec ra, ab;
            QoVecSub(&ra, &reference, &minPoint);
            QoVecSub(&ab, &maxPoint, &minPoint);
            const float dot = QoVecDot(&ra, &ab);
            const float t = Geo_Clamp01(QoSqrt(dot > 0.0f ? dot : 0.0f));
            ConvexGraphAlong(out, minPoint, maxPoint, t, 0.0f);
            return out;
        }
        default:
            ConvexGraphAlong(out, minPoint, maxPoint, 0.5f, 0.0f);
            return out;
    }
}

// Measures how much free room lies around each end by growing a sphere until it touches something;
// the radius at that moment becomes the extent. The defaults set first remain for runtime edges,
// for a missing physics world and for ends where nothing is met up to a radius of about 0.6.
void ConvexEdge::ComputeClearance(AIManager* manager) {
    ++g_convexGraphClearanceStats[0];
    minExtent = kConvexEdgeDefaultExtent;
    maxExtent = kConvexEdgeDefaultExtent;
    if (IsRuntime())
        return;
    // An edge without length has no sides to measure beyond, so it gets no extra width and CanPass
    // sees it as a passage of width 0.
    if (QoVecDistOnly(&minPoint, &maxPoint) < 0.00001f) {
        minExtent = 0.0f;
        maxExtent = 0.0f;
        return;
    }
    PholmWorld* world = manager ? manager->GetPhysicsWorld() : nullptr;
    if (!world)
        return;
    // Beyond the Min end: spheres swept down to just above the end point.
    float c = 0.0f, h = 0.4f;
    for (;;) {
        // Keeps the column at least as high as the sphere. Up to a radius of 0.15 h stays 0.4;
        // beyond that it grows with c, the sweep's length becomes 0, and only the overlap test can
        // report contact.
        if (h - 0.1f < 2.0f * c)
            h = 2.0f * c + 0.1f;
        if (c > 0.6f)
            break;
        // For c = 0.1 the centre starts 0.25 above the end point and moves down 0.1 to 0.15 above
        // it. The sphere's lowest point is then 0.05 above the ground, so the floor itself is not
        // taken for an obstacle.
        const QoVec start = {minPoint.x, minPoint.y + h - c - 0.05f, minPoint.z};
        if (ConvexGraphClearanceSweep(world, start, -(h - 0.1f - 2.0f * c), c)) {
            minExtent = c;
            break;
        }
        c += 0.0075f;
        if (c > 0.2f)
            c += 0.015f;
    }
    // Beyond the Max end: spheres swept up from just above the end point.
    c = 0.0f;
    h = 0.4f;
    for (;;) {
        if (h - 0.1f < 2.0f * c)
            h = 2.0f * c + 0.1f;
        if (c > 0.6f)
            break;
        // The sweep runs the other way here: for c = 0.1 the centre goes from 0.15 to 0.25 above
        // the end point, the same column as at the Min end.
        const QoVec start = {maxPoint.x, maxPoint.y + c + 0.05f, maxPoint.z};
        if (ConvexGraphClearanceSweep(world, start, h - 0.1f - 2.0f * c, c)) {
            maxExtent = c;
            break;
        }
        c += 0.0075f;
    }
}

// The cross product with the up axis gives a horizontal vector at right angles to the edge. It is
// not normalised: its length is the edge's length seen from above. Without a destination there is
// no side to choose, and the sign follows from the order of Min and Max.
void ConvexEdge::GetSideNormal(VuVec* out, bool towards) const {
    QoVec d;
    QoVecSub(&d, &maxPoint, &minPoint);
    QoVec n;
    QoVecCross(&n, &d, &kConvexGraphUp);
    if (destination) {
        VuVec c;
        destination->GetCentre(&c);
        QoVec v;
        QoVecSub(&v, &c, &minPoint);
        const float dot = QoVecDot(&n, &v);
        if (towards ? dot < 0.0f : dot > 0.0f)
            QoVecNeg(&n, &n);
    }
    out->Set(n.x, n.y, n.z, 0.0f);
}

ConvexEdge* ConvexEdge::MakeReverse() {
    ConvexNode* from = owner;
    ConvexNode* to = destination;
    // An edge from a node to itself is refused, because the loop below would find and delete this
    // very edge.
    if (!from || !to || from == to)
        return nullptr;
    while (ConvexEdge* back = to->FindEdgeTo(from)) {
        if (back->kind < kConvexEdgePlain || back->kind > kConvexEdgeDynamicLink)
            break;  // an edge that cannot be deleted ends the clean-up
        to->DeleteEdge(back);
    }
    // Passing Min first makes it the Max end of the new edge, so the reverse runs the opposite way
    // along the same side. The extents are exchanged below for the same reason: each must stay
    // with its own point in space.
    ConvexEdge* reverse = to->CreateEdge(minPoint, maxPoint, from, cost, flags);
    if (!reverse)
        return nullptr;
    reverse->minExtent = maxExtent;
    reverse->maxExtent = minExtent;
    if (AIManager* manager = AIManager::ForScene(to->graph ? to->graph->GetSceneIndex() : -1))
        manager->NumberEdges();
    return reverse;
}

// Puts Min and Max in the order that places the owner's centre on the positive side of (Max - Min)
// x up. For Min (0, 0, 0) and Max (1, 0, 0) that vector is (0, 0, 1), so a centre at z = -1 causes
// the swap. The extents move with their points.
void ConvexEdge::OrientToOwner() {
    if (!owner)
        return;
    QoVec d, n, v;
    QoVecSub(&d, &maxPoint, &minPoint);
    QoVecCross(&n, &d, &kConvexGraphUp);
    VuVec c;
    owner->GetCentre(&c);
    QoVecSub(&v, &c, &minPoint);
    if (QoVecDot(&n, &v) < 0.0f) {
        const VuVec swap = minPoint;
        minPoint = maxPoint;
        maxPoint = swap;
        const float e = minExtent;
        minExtent = maxExtent;
        maxExtent = e;
    }
}

int32_t ConvexEdge::GetClearanceStat(int32_t which) {
    return which == 0 || which == 1 ? g_convexGraphClearanceStats[which] : 0;
}

namespace {

// A plain edge from a previous link: the corner test of ConvexEdge::CanTurn.
// (r - extent) / length held to [0, 1]; 0 for an edge without length.
float ConvexGraphInset(float r, float extent, float length) {
    return length > 0.0f ? Geo_Clamp01((r - extent) / length) : 0.0f;
}

// The squared distance from p to the segment a-b.
float ConvexGraphSegmentDistSq(const VuVec& p, const VuVec& a, const VuVec& b) {
    VuVec ab{};
    QoVecSub(&ab, &b, &a);
    const float distance = Geo_PointSegmentDistance(&a, &ab, &p, nullptr);
    return distance * distance;
}

}  // namespace

bool ConvexEdge::CanTurn(uint32_t, float width, const AStarItem* previousItem) const {
    const auto* previous = dynamic_cast<const ConvexEdge*>(previousItem);  // null for a sentinel
    if (!previous || previous->kind != kConvexEdgePlain)
        return true;
    const float r = width * 0.5f;
    const float r2 = r * r;
    // When the room beyond all four ends exceeds the radius, no corner can be in the way and the
    // geometry below is skipped.
    if (r < previous->minExtent && r < previous->maxExtent && r < minExtent && r < maxExtent)
        return true;

    // Where a creature of radius r can cross each edge, and the corners
    // beyond the previous edge's ends.
    const QoVec& a = previous->minPoint;
    const QoVec& b = previous->maxPoint;
    QoVec ab, ba, ab2, ba2;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ba, &a, &b);
    QoVecSub(&ab2, &maxPoint, &minPoint);
    QoVecSub(&ba2, &minPoint, &maxPoint);
    const float lengthQ = QoVecMag(&ab);
    const float lengthE = QoVecMag(&ab2);
    VuVec p1{}, p2{}, p3{}, p4{}, k{}, s{};
    QoVec u;
    // The inset is a fraction because it scales the full, unnormalised edge vector. For r = 0.5,
    // an extent of 0.1 and a length of 4 it is 0.1, which puts p1 0.4 inside the end.
    QoVecAddScaled(&p1, &a, &ab, ConvexGraphInset(r, previous->minExtent, lengthQ));
    QoVecAddScaled(&p2, &b, &ba, ConvexGraphInset(r, previous->maxExtent, lengthQ));
    QoVecAddScaled(&p3, &minPoint, &ab2, ConvexGraphInset(r, minExtent, lengthE));
    QoVecAddScaled(&p4, &maxPoint, &ba2, ConvexGraphInset(r, maxExtent, lengthE));
    QoVecNorm(&u, &ab);
    // k and s are the obstacles themselves, as far beyond the previous edge's ends as its measured
    // free room reaches.
    QoVecAddScaled(&k, &a, &u, -previous->minExtent);
    QoVecAddScaled(&s, &b, &u, previous->maxExtent);
    // Heights are dropped so that the test is made in the ground plane; a step or slope between
    // the two edges must not make a corner seem farther away than it is.
    for (QoVec* v : {&k, &s, &p1, &p2, &p3, &p4})
        v->y = 0.0f;

    // p1 is the allowed crossing farthest from corner s. If the ways from there to both outer
    // crossings of this edge still pass closer to s than the radius, the turn does not fit. The
    // next test does the same from p2 round corner k.
    if (r2 > ConvexGraphSegmentDistSq(s, p1, p3) && r2 > ConvexGraphSegmentDistSq(s, p1, p4))
        return false;
    if (r2 > ConvexGraphSegmentDistSq(k, p2, p3) && r2 > ConvexGraphSegmentDistSq(k, p2, p4))
        return false;
    return true;
}

// ---------------------------------------------------------------------------
// Links

ConvexLink::ConvexLink(ConvexNode* linkOwner) : ConvexEdge(linkOwner) {
    // Set after the base constructor, which has already put the link into its owner's list.
    kind = kConvexEdgeLink;
    attributes = kAIAutoCreatedRuntime;
}

ConvexLink::~ConvexLink() = default;

// A link is a jump or similar step between two places and not a gap to squeeze through, so width
// is ignored; zones, blocks and capabilities still apply.
bool ConvexLink::CanPass(uint32_t capabilityFlags, float width, uint32_t zoneMask) const {
    return ConvexGraphCanPass(this, capabilityFlags, width, zoneMask, false);
}

bool ConvexLink::CanTurn(uint32_t, float, const AStarItem*) const { return true; }

VuVec* ConvexLink::GetRootPosition(VuVec* out) const {
    // An end on a dynamic node is asked for its current centre, because the stored point would lag
    // behind once the owner moves. Ends on static nodes use the stored point.
    if (owner && owner->kind == kConvexNodeDynamic)
        return owner->GetCentre(out);
    *out = minPoint;
    return out;
}

VuVec* ConvexLink::GetDestPosition(VuVec* out) const {
    if (destination && destination->kind == kConvexNodeDynamic)
        return destination->GetCentre(out);
    *out = maxPoint;
    return out;
}

VuVec* ConvexLink::GetMidpoint(VuVec* out) const { return GetRootPosition(out); }

// Gives the point on the circle of rootRadius round the root that faces the approaching line, at
// the root's height. The line is first compared with a vertical through the root, so just its
// sideways offset decides the direction.
VuVec* ConvexLink::ClosestPoint(VuVec* out, const VuVec& origin, const VuVec& direction,
                                const float* margin) const {
    VuVec root;
    GetRootPosition(&root);
    VuVec up;
    up.SetDirection(kConvexGraphUp);
    float s = 0.0f, t = 0.0f;
    SegSegClosest(&origin, &direction, &root, &up, &s, &t);
    QoVec v = {origin.x + direction.x * s - root.x, 0.0f, origin.z + direction.z * s - root.z};
    QoVecNorm(&v, &v);
    float d = rootRadius;
    if (margin) {
        // The margin shrinks the circle: radius 1 and margin 0.3 give 0.7, while a margin of 2
        // gives 0 and so the root itself.
        d = rootRadius - *margin;
        d = d < 0.0f ? 0.0f : d;
    }
    out->Set(root.x + v.x * d, root.y, root.z + v.z * d, root.w);
    return out;
}

VuVec* ConvexLink::GetPoint(VuVec* out, const VuVec& reference, int32_t mode) const {
    if (mode == 2)
        return GetDestPosition(out);
    VuVec root;
    GetRootPosition(&root);
    if (mode != 3) {
        *out = root;
        return out;
    }
    QoVec d;
    QoVecSub(&d, &reference, &root);
    // A reference already within reach is returned as it is, so a creature there need not move.
    // From farther away the result is the point at rootRadius from the root towards the reference.
    if (QoVecMag(&d) <= rootRadius) {
        *out = reference;
        return out;
    }
    QoVecNorm(&d, &d);
    *out = root;
    QoVecAddScaled(out, &root, &d, rootRadius);
    return out;
}

void ConvexLink::ResetClearance(AIManager*) {
    minExtent = kConvexEdgeDefaultExtent;
    maxExtent = kConvexEdgeDefaultExtent;
}

ConvexDynamicLink::ConvexDynamicLink(ConvexNode* linkOwner) : ConvexLink(linkOwner) {
    kind = kConvexEdgeDynamicLink;
    offset.SetOrigin();
}

ConvexDynamicLink::~ConvexDynamicLink() = default;

namespace {

// The free end (node side and point) of a dynamic link gets node N.
void ConvexGraphMoveFreeEnd(ConvexDynamicLink* link, ConvexNode* node) {
    if (link->rootIsDynamic)
        link->destination = node;
    else
        link->SetOwner(node);  // leaves the old owner's list, joins the node's
}

// The node below the free end, when it lies in the link's own graph: the
// manager looks through every graph, but a link never leaves its graph.
ConvexNode* ConvexGraphBelowInGraph(const ConvexDynamicLink* link, const ConvexNode* movingNode,
                                    ConvexNode* below) {
    const ConvexNode* home = link->owner ? link->owner : movingNode;
    return below && home && below->graph == home->graph ? below : nullptr;
}

}  // namespace

// Re-anchors the link after its dynamic end has moved: refresh the moving end, look for ground at
// the offset, check the way, and only then change the free end. On failure the link is permanently
// blocked and keeps its former free end until a later call succeeds.
void ConvexDynamicLink::UpdateFreeEnd(AIManager* manager) {
    ConvexNode* movingNode = rootIsDynamic ? owner : destination;
    VuVec& moving = rootIsDynamic ? minPoint : maxPoint;
    VuVec& freeEnd = rootIsDynamic ? maxPoint : minPoint;
    if (movingNode)
        movingNode->GetCentre(&moving);
    VuVec probe;
    probe.Set(moving.x + offset.x, moving.y + 0.45f, moving.z + offset.z, 1.0f);
    VuVec down;
    down.Set(0.0f, -100.0f, 0.0f, 0.0f);
    ConvexNode* below = ConvexGraphBelowInGraph(
        this, movingNode, manager ? manager->FindNodeBelow(probe, down) : nullptr);
    if (!below) {
        flags |= kConvexEdgePermBlock;
        return;
    }
    // The probe drops from its raised start onto the node's surface here, so the sweep and the
    // final free end both use the ground position. A node below was found only if the manager
    // exists, which is why it is used without another test.
    below->ProjectOnto(&probe);
    if (PholmWorld* world = manager->GetPhysicsWorld()) {
        PholmRayQuery query;
        // Both ends of the sweep are lifted by 0.35, so the thin sphere passes above the floor and
        // low sills and reports just what stands in the way.
        query.Init(PholmVec{moving.x, moving.y + 0.35f, moving.z, 1.0f},
                   PholmVec{probe.x - moving.x, probe.y - moving.y, probe.z - moving.z, 0.0f});
        query.radius = 0.1f;
        PholmRayHit hit = {};
        hit.distance = 1.0f;
        if (world->SweepCast(query, &hit)) {
            flags |= kConvexEdgePermBlock;
            return;
        }
    }
    ConvexGraphMoveFreeEnd(this, below);
    freeEnd = probe;
    flags &= ~kConvexEdgePermBlock;
}

// Unlike UpdateFreeEnd, this uses the offset's height too and does not sweep the way between the
// ends. Without a manager it returns with the flags unchanged, although the moving end has been
// refreshed.
void ConvexDynamicLink::ProbeFreeEnd() {
    ConvexNode* movingNode = rootIsDynamic ? owner : destination;
    VuVec& moving = rootIsDynamic ? minPoint : maxPoint;
    VuVec& freeEnd = rootIsDynamic ? maxPoint : minPoint;
    if (movingNode)
        movingNode->GetCentre(&moving);
    // The probe starts as high above the moving end as a creature jumps up.
    const float h = g_AIProperties.maxJumpUpHeight;
    VuVec probe;
    probe.Set(moving.x + offset.x, moving.y + offset.y + h, moving.z + offset.z, 1.0f);
    AIManager* manager = nullptr;
    if (movingNode && movingNode->graph)
        manager = AIManager::ForScene(movingNode->graph->GetSceneIndex());
    if (!manager)
        return;
    VuVec down;
    // The ray's reach scales with the jump height: a height of 2 starts the probe 2 above the
    // offset point and looks 200 down.
    down.Set(0.0f, -100.0f * h, 0.0f, 0.0f);
    ConvexNode* below =
        ConvexGraphBelowInGraph(this, movingNode, manager->FindNodeBelow(probe, down));
    if (below) {
        ConvexGraphMoveFreeEnd(this, below);
        if (below->ProjectOnto(&probe)) {
            freeEnd = probe;
            flags &= ~kConvexEdgePermBlock;
            return;
        }
    }
    flags |= kConvexEdgePermBlock;
}

// ---------------------------------------------------------------------------
// Graphs

ConvexGraph::ConvexGraph() = default;

namespace {

// The item is an edge of the graph or leads into it (a link from another
// graph).
bool ConvexGraphHolds(const ConvexGraph* graph, const AStarItem* item) {
    const auto* edge = dynamic_cast<const ConvexEdge*>(item);
    return edge && ((edge->owner && edge->owner->graph == graph) ||
                    (edge->destination && edge->destination->graph == graph));
}

// Routes that cross the graph are cleared, and the cached searches keyed on
// or passing through its nodes go: once for the whole graph rather than once
// per edge, which costs the number of edges times the routes' length.
void ConvexGraphForgetWhole(AIManager* m, const ConvexGraph* graph) {
    for (AIRoute* r = m->routes.Head(); r; r = r->Next())
        for (AIBlob* b = r->blobs.Head(); b; b = b->Next())
            if (ConvexGraphHolds(graph, b->item)) {
                // One crossing is enough to drop the route. The loop must end here, because Clear
                // empties the list that b is being walked through.
                r->Clear();
                break;
            }
    const auto held = [graph](const auto* rec) {
        return (rec->key.from && rec->key.from->graph == graph) ||
               (rec->key.to && rec->key.to->graph == graph);
    };
    AIPathCache& caches = m->pathCache;
    for (AIPathCacheEntry* rec = caches.routes.Head(); rec;) {
        AIPathCacheEntry* following = rec->Next();
        bool crosses = held(rec);
        // A cached way can pass through the graph even when both of its key nodes lie elsewhere,
        // so its edges are examined too. Failures hold no edges, and their keys alone decide.
        for (auto* l = rec->items.Head(); l && !crosses; l = CMList<ConvexEdge*>::NodeOf(l->next))
            crosses = ConvexGraphHolds(graph, l->value);
        if (crosses) {
            caches.routes.Remove(rec);
            delete rec;
        }
        rec = following;
    }
    for (AIPathCacheFailure* rec = caches.failures.Head(); rec;) {
        AIPathCacheFailure* following = rec->Next();
        if (held(rec)) {
            caches.failures.Remove(rec);
            delete rec;
        }
        rec = following;
    }
}

}  // namespace

// The order matters: routes and caches are cleaned while nodes and edges still exist, since that
// pass reads their graph pointers. The going marker then spares each node and edge the same walk,
// and its former value is restored in case graphs are deleted within one another.
ConvexGraph::~ConvexGraph() {
    AIManager* m = AIManager::ForScene(GetSceneIndex());
    if (m && m->graphs.Contains(this))
        m->graphs.Remove(this);
    if (m)
        ConvexGraphForgetWhole(m, this);
    const ConvexGraph* outer = g_convexGraphGoing;
    g_convexGraphGoing = this;
    while (ConvexNode* node = FirstNode()) {
        // Unlinking first makes FirstNode advance to the next node, and lets a dynamic node's
        // destructor see that it is no longer in the list.
        nodeStore.list.Remove(CSListLink<ConvexNode>::ToLink(node));
        delete node;
    }
    g_convexGraphGoing = outer;
    nodeStore.list.UnlinkAll();
}

bool ConvexGraph::HasNode(const ConvexNode* node) const {
    return node &&
           nodeStore.list.Contains(CSListLink<ConvexNode>::ToLink(const_cast<ConvexNode*>(node)));
}

void ConvexGraph::AppendNode(ConvexNode* node) {
    if (node)
        nodeStore.list.InsertAfter(CSListLink<ConvexNode>::ToLink(node), nullptr);
}

void ConvexGraph::ComputeBounds() {
    bool anyVertex = false;
    // Starting from an inverted box lets the first vertex replace both corners without a special
    // case.
    boundsMin = {kConvexGraphLargest, kConvexGraphLargest, kConvexGraphLargest};
    boundsMax = {-kConvexGraphLargest, -kConvexGraphLargest, -kConvexGraphLargest};
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        for (int32_t i = 0; i < n->vertexCount; ++i) {
            QoVecMin(&boundsMin, &boundsMin, &n->vertices[i]);
            QoVecMax(&boundsMax, &boundsMax, &n->vertices[i]);
            anyVertex = true;
        }
    if (!anyVertex) {  // no vertex (no node, or only dynamic ones): around the origin
        boundsMin = {0.0f, 0.0f, 0.0f};
        boundsMax = {0.0f, 0.0f, 0.0f};
    }
    // The border of 0.4 gives even a flat or empty graph a box with volume: vertices from 0 to 10
    // give -0.4 to 10.4.
    boundsMin = {boundsMin.x - 0.4f, boundsMin.y - 0.4f, boundsMin.z - 0.4f};
    boundsMax = {boundsMax.x + 0.4f, boundsMax.y + 0.4f, boundsMax.z + 0.4f};
}

// Bounds come first because the grid's origin and size are taken from them, and the old cells are
// emptied before the resize. To be run after outlines have changed, as the cells are filled from
// the nodes' boxes at this moment.
void ConvexGraph::RebuildGrid() {
    ComputeBounds();
    nodeStore.ClearCells();
    const QoVec4 origin = {boundsMin.x, boundsMin.y, boundsMin.z, 0.0f};
    nodeStore.Resize(25, origin, boundsMax);
    gridEntryCount = 0;
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        AddNodeToGrid(n);
}

void ConvexGraph::AddNodeToGrid(ConvexNode* node) {
    // Dynamic nodes are left out because they move; FindNodeHit goes through their own list
    // instead.
    if (!node || node->kind != kConvexNodeStatic)
        return;
    VuVec min, max;
    node->GetBounds(&min, &max);
    // Parts beyond the grid go to its edge cells, where lookups from there
    // also land.
    gridEntryCount += nodeStore.AddOverBox(min, max, node);
}

void ConvexGraph::AddDynamicNode(ConvexDynamicNode* node) { dynamicNodes.AddTail(node); }

ConvexNode* ConvexGraph::CreateNode(const CMList<VuVec*>& points) {
    ConvexNode* node = ConvexGraph_NewNode(this);
    if (!node)
        return nullptr;
    if (!node->SetVertices(points)) {  // no outline: no node (never announced)
        nodeStore.list.Remove(CSListLink<ConvexNode>::ToLink(node));
        delete node;
        return nullptr;
    }
    return node;
}

// Finds the nearest node along a segment. The caller gives best its upper limit and out its
// initial value, which stays when nothing is hit. The first three calls set the global polygon
// state that the side tests in IntersectSegment depend on.
void ConvexGraph::FindNodeHit(const VuVec& start, const VuVec& delta, float* best,
                              ConvexNode** out) {
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    PolyPlane_ChooseUp();
    PolyPlane_SetHandedness(0);
    if (gridEntryCount > 0) {
        // One cell is enough, since a static node can be hit only if its outline contains the
        // start as seen by the side tests, and such a node was entered in the cell over that spot.
        const int32_t column = nodeStore.ColumnOf(start.x);
        const int32_t row = nodeStore.RowOf(start.z);
        if (CMList<ConvexNode*>* cell = nodeStore.CellAt(nodeStore.CellIndexXZ(column, row)))
            for (auto* l = cell->Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next))
                if (l->value->IntersectSegment(start, delta, best))
                    *out = l->value;
        // Shares best with the cell loop, so a platform replaces the ground found before only when
        // it is nearer along the segment.
        for (auto* l = dynamicNodes.Head(); l; l = CMList<ConvexDynamicNode*>::NodeOf(l->next))
            if (l->value->IntersectSegment(start, delta, best))
                *out = l->value;
        return;
    }
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        if (n->IntersectSegment(start, delta, best))
            *out = n;
}

void ConvexGraph::RemoveNode(ConvexNode* node) {
    if (!HasNode(node))
        return;  // another graph's node (or none): not ours to free
    // The cells go; lookups scan the node list until the grid is rebuilt
    // (a positive count over empty cells would find no static node at all).
    nodeStore.ClearCells();
    gridEntryCount = 0;
    nodeStore.list.Remove(CSListLink<ConvexNode>::ToLink(node));
    // By now the node is out of the list, so this pass covers the edges that other nodes have
    // towards it. Its own edges are deleted by its destructor.
    DeleteEdgesTo(node);
    ConvexGraphForgetArea(this, node);
    delete node;
}

// Compares only the low 16 bits, so flags kept above them, if passed in the mask, cannot produce a
// match. The first match in list order is returned.
ConvexNode* ConvexGraph::FindNodeByZones(uint32_t mask) const {
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        if (n->zones & mask & 0xFFFF)
            return n;
    return nullptr;
}

ConvexNode* ConvexGraph::FindNodeBySaveIndex(int32_t index) const {
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        if (n->saveIndex == index)
            return n;
    return nullptr;
}

void ConvexGraph::UnblockPlainEdges() {
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        for (ConvexEdge* e = n->edges.Head(); e; e = e->Next())
            if (e->kind == kConvexEdgePlain)
                e->flags &= ~kConvexEdgePermBlock;
}

void ConvexGraph::DeleteEdgesTo(const ConvexNode* node) {
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        ConvexGraphDeleteEdgesWhere(n,
                                    [node](const ConvexEdge* e) { return e->destination == node; });
}

void ConvexGraph::SaveAndDeleteAllEdges() {
    for (ConvexNode* n = FirstNode(); n; n = n->Next())
        n->SaveAndDeleteEdges();
}

// Tries each pair in both directions, since edges are one-way. LinkTo returns an existing plain
// edge, so linkFlags are added to those as well; pairs without a shared side are passed over.
void ConvexNodeList_LinkAll(const CMList<ConvexNode*>& a, const CMList<ConvexNode*>& b,
                            uint32_t linkFlags) {
    for (auto* la = a.Head(); la; la = CMList<ConvexNode*>::NodeOf(la->next))
        for (auto* lb = b.Head(); lb; lb = CMList<ConvexNode*>::NodeOf(lb->next)) {
            if (la->value == lb->value)
                continue;
            if (ConvexEdge* e = la->value->LinkTo(lb->value, 0.0f))
                e->flags |= linkFlags;
            if (ConvexEdge* e = lb->value->LinkTo(la->value, 0.0f))
                e->flags |= linkFlags;
        }
}

void ConvexGraphResetForTests() {
    // Once the pool is null, later frees do nothing, so nodes and names that came from it should
    // be gone before this is called.
    g_aiNavPool = nullptr;
    LinkKindsResetForTests();
    g_convexGraphClearanceStats[0] = 0;
    g_convexGraphClearanceStats[1] = 0;
    g_convexGraphGoing = nullptr;
}
