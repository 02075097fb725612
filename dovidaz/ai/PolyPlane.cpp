/*
 * Answers two-dimensional questions about three-dimensional polygons by dropping one world axis
 * and working with the other two. Two file-wide variables carry the context between calls: the
 * plane (axes, sign case, handedness) and the callback table through which a polygon is walked.
 * The side, collinearity, crossing and corner tests read the plane, so it has to be chosen for the
 * polygon at hand first. Poly_Normal reads the callback table and the handedness instead, and its
 * result can feed PolyPlane_Choose. Poly_CleanRing does both in that order and puts the caller's
 * state back before returning.
 */
#include "dovidaz/ai/PolyPlane.h"

#include "dovidaz/ai/ConvexGraph.h"

#include <cmath>

namespace {

constexpr float kPolyPlaneEpsilon = 1.0f / 8388608.0f;  // 2^-23

struct PolyPlaneState {
    QoVec normal;
    int32_t u;
    int32_t v;
    int32_t signCase;
    int32_t handedness;
};

// Equals what PolyPlane_Choose yields for (0, 1, 0): z as u, x as v, case 1. The two must stay in
// step.
constexpr PolyPlaneState kPolyPlaneUp = {{0.0f, 1.0f, 0.0f}, 2, 0, 1, 0};
constinit PolyPlaneState g_polyPlane = kPolyPlaneUp;
constinit const PolyCallbacks* g_polyCallbacks = &PolyCallbacks_NodeVertices;

// Node vertex arrays: a vertex is the address of its point.
int32_t PolyPlaneNodeCount(const void* polygon) {
    return static_cast<const ConvexNode*>(polygon)->vertexCount;
}
const void* PolyPlaneNodeNext(const void* polygon, const void* vertex, bool wrap) {
    const auto* node = static_cast<const ConvexNode*>(polygon);
    if (node->vertexCount <= 0)
        return nullptr;
    if (!vertex)
        return node->vertices;
    const VuVec* next = static_cast<const VuVec*>(vertex) + 1;
    if (next < node->vertices + node->vertexCount)
        return next;
    return wrap ? node->vertices : nullptr;
}
const void* PolyPlaneNodePrevious(const void* polygon, const void* vertex, bool wrap) {
    const auto* node = static_cast<const ConvexNode*>(polygon);
    // Unlike the next callback, a null vertex does not start a walk here; it yields null even with
    // wrap.
    if (node->vertexCount <= 0 || !vertex)
        return nullptr;
    const VuVec* at = static_cast<const VuVec*>(vertex);
    // The position in the ring is worked out from the address alone, so the vertex must point into
    // this node's own array.
    if (at > node->vertices)
        return at - 1;
    return wrap ? node->vertices + node->vertexCount - 1 : nullptr;
}
const VuVec* PolyPlaneNodePosition(const void*, const void* vertex) {
    return static_cast<const VuVec*>(vertex);
}

// Point lists: a vertex is the list node.
using PolyPlaneList = CMList<VuVec*>;
int32_t PolyPlaneListCount(const void* polygon) {
    return static_cast<const PolyPlaneList*>(polygon)->GetCount();
}
const void* PolyPlaneListNext(const void* polygon, const void* vertex, bool wrap) {
    const auto* list = static_cast<const PolyPlaneList*>(polygon);
    if (!vertex)
        return list->Head();
    // The handle may come straight from Head(), a node address read back here as its link base, so
    // the link must sit at the start of the node.
    const CSListLinkBase* next = static_cast<const CSListLinkBase*>(vertex)->next;
    return next ? next : (wrap ? list->Head() : nullptr);
}
const void* PolyPlaneListPrevious(const void* polygon, const void* vertex, bool wrap) {
    const auto* list = static_cast<const PolyPlaneList*>(polygon);
    if (!vertex)
        return nullptr;
    const CSListLinkBase* prev = static_cast<const CSListLinkBase*>(vertex)->prev;
    return prev ? prev : (wrap ? list->Tail() : nullptr);
}
const VuVec* PolyPlaneListPosition(const void*, const void* vertex) {
    return static_cast<const PolyPlaneList::Node*>(static_cast<const CSListLinkBase*>(vertex))
        ->value;
}

// The plane angle of the direction from c to p, in degrees.
float PolyPlaneAngle(const QoVec& c, const QoVec& p) { return Poly_PlaneAngle(c, p) * 57.29578f; }

}  // namespace

// The entries are positional. Next and previous have the same signature, so swapping them would
// still compile and walk polygons backwards.
const PolyCallbacks PolyCallbacks_NodeVertices = {PolyPlaneNodeCount, PolyPlaneNodeNext,
                                                  PolyPlaneNodePrevious, PolyPlaneNodePosition};
const PolyCallbacks PolyCallbacks_PointList = {PolyPlaneListCount, PolyPlaneListNext,
                                               PolyPlaneListPrevious, PolyPlaneListPosition};

void Poly_SetCallbacks(const PolyCallbacks* callbacks) {
    // Only the pointer is kept, so the table must outlive its use. Null selects the default, which
    // lets the walkers call through the pointer unchecked.
    g_polyCallbacks = callbacks ? callbacks : &PolyCallbacks_NodeVertices;
}

const PolyCallbacks* Poly_GetCallbacks() { return g_polyCallbacks; }

// Handedness is left as it was. The axis pairs are cyclic, so u cross v points along the positive
// dominant axis, and only a normal facing the other way needs the flip of cases 3 to 5.
void PolyPlane_Choose(const QoVec& n) {
    g_polyPlane.normal = n;
    const float ax = QoFabs(n.x), ay = QoFabs(n.y), az = QoFabs(n.z);
    // The x axis must win outright. A tie of x and y above z goes to y, other ties for the largest
    // go to z, and a zero normal ends as (x, y) with case 5.
    if (ay < ax && az < ax) {
        g_polyPlane.u = 1;
        g_polyPlane.v = 2;
        g_polyPlane.signCase = n.x <= 0.0f ? 3 : 0;
    } else if (ay >= ax && az < ay) {
        g_polyPlane.u = 2;
        g_polyPlane.v = 0;
        g_polyPlane.signCase = n.y <= 0.0f ? 4 : 1;
    } else {
        g_polyPlane.u = 0;
        g_polyPlane.v = 1;
        g_polyPlane.signCase = n.z <= 0.0f ? 5 : 2;
    }
}

void PolyPlane_ChooseUp() { PolyPlane_Choose(QoVec{0.0f, 1.0f, 0.0f}); }
int32_t PolyPlane_GetSignCase() { return g_polyPlane.signCase; }
void PolyPlane_GetAxes(int32_t* u, int32_t* v) {
    *u = g_polyPlane.u;
    *v = g_polyPlane.v;
}
void PolyPlane_SetHandedness(int32_t handedness) { g_polyPlane.handedness = handedness; }
int32_t PolyPlane_GetHandedness() { return g_polyPlane.handedness; }

float PolyPlane_Side(const QoVec& a, const QoVec& b, const QoVec& p) {
    const int32_t u = g_polyPlane.u, v = g_polyPlane.v;
    // With the up plane, a = (0, 0, 0), b = (0, 0, 1) and p = (1, 0, 0) give 1 * 1 - 0 * 0 = 1:
    // positive, as the turn a, b, p runs counter-clockwise seen from the normal's tip.
    float side = (PolyPlane_Coord(b, u) - PolyPlane_Coord(a, u)) *
                     (PolyPlane_Coord(p, v) - PolyPlane_Coord(a, v)) -
                 (PolyPlane_Coord(p, u) - PolyPlane_Coord(a, u)) *
                     (PolyPlane_Coord(b, v) - PolyPlane_Coord(a, v));
    if (g_polyPlane.handedness == 1)
        side = -side;
    // Independent of the handedness flip above: with both in force they cancel.
    if (g_polyPlane.signCase >= 3)
        side = -side;
    return side;
}

float Poly_PlaneAngle(const QoVec& a, const QoVec& b) {
    // Neither the sign case nor the handedness is applied, so the sense of the angle does not
    // follow the normal.
    const int32_t u = g_polyPlane.u, v = g_polyPlane.v;
    return std::atan2(PolyPlane_Coord(b, v) - PolyPlane_Coord(a, v),
                      PolyPlane_Coord(b, u) - PolyPlane_Coord(a, u));
}

bool PolyPlane_SideNonNegative(const QoVec& a, const QoVec& b, const QoVec& p) {
    return PolyPlane_Side(a, b, p) >= 0.0f;
}
bool PolyPlane_SideNearlyNonNegative(const QoVec& a, const QoVec& b, const QoVec& p) {
    return PolyPlane_Side(a, b, p) > -kPolyPlaneEpsilon;
}
bool PolyPlane_Collinear(const QoVec& a, const QoVec& b, const QoVec& p) {
    // The bound is on doubled area, not distance: a point 0.001 off a segment 2 long gives 0.002,
    // and a longer segment gives more.
    return QoFabs(PolyPlane_Side(a, b, p)) < kPolyPlaneEpsilon;
}
bool PolyPlane_SideWithin(const QoVec& a, const QoVec& b, const QoVec& p, float tolerance) {
    return QoFabs(PolyPlane_Side(a, b, p)) < tolerance;
}

bool Poly_IsCollinearBetween(const QoVec& a, const QoVec& b, const QoVec& p, float tolerance) {
    if (!PolyPlane_SideWithin(a, b, p, tolerance))
        return false;
    const float du = QoFabs(PolyPlane_Coord(b, g_polyPlane.u) - PolyPlane_Coord(a, g_polyPlane.u));
    const float dv = QoFabs(PolyPlane_Coord(b, g_polyPlane.v) - PolyPlane_Coord(a, g_polyPlane.v));
    // The longer extent is compared because the other may be almost nil. From (0, 0) to (1, 5) in
    // (u, v), v decides, and a point with v = 3 falls within 0 to 5.
    const int32_t axis = du >= dv ? g_polyPlane.u : g_polyPlane.v;
    const float lo = QoFMin(PolyPlane_Coord(a, axis), PolyPlane_Coord(b, axis));
    const float hi = QoFMax(PolyPlane_Coord(a, axis), PolyPlane_Coord(b, axis));
    const float x = PolyPlane_Coord(p, axis);
    return lo <= x && x <= hi;
}

bool Poly_SegmentsCross(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d) {
    // With near-zero sides gone, the sign comparisons below are clear-cut. Segments that merely
    // share an end therefore do not cross.
    if (PolyPlane_Collinear(a, b, c) || PolyPlane_Collinear(a, b, d) ||
        PolyPlane_Collinear(c, d, a) || PolyPlane_Collinear(c, d, b))
        return false;
    return PolyPlane_SideNonNegative(a, b, c) != PolyPlane_SideNonNegative(a, b, d) &&
           PolyPlane_SideNonNegative(c, d, a) != PolyPlane_SideNonNegative(c, d, b);
}

bool Poly_SegmentsTouch(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d) {
    // The end tests catch what the crossing test rejects: (0, 0)-(2, 0) and (1, 0)-(1, 3) meet at
    // an end of the second, so the first of them succeeds.
    return Poly_SegmentsCross(a, b, c, d) || Poly_IsCollinearBetween(a, b, c, kPolyPlaneEpsilon) ||
           Poly_IsCollinearBetween(a, b, d, kPolyPlaneEpsilon) ||
           Poly_IsCollinearBetween(c, d, a, kPolyPlaneEpsilon) ||
           Poly_IsCollinearBetween(c, d, b, kPolyPlaneEpsilon);
}

float PolyPlane_CornerCosine(const QoVec& a, const QoVec& b, const QoVec& c) {
    const float au = PolyPlane_Coord(a, g_polyPlane.u) - PolyPlane_Coord(b, g_polyPlane.u);
    const float av = PolyPlane_Coord(a, g_polyPlane.v) - PolyPlane_Coord(b, g_polyPlane.v);
    const float cu = PolyPlane_Coord(c, g_polyPlane.u) - PolyPlane_Coord(b, g_polyPlane.u);
    const float cv = PolyPlane_Coord(c, g_polyPlane.v) - PolyPlane_Coord(b, g_polyPlane.v);
    const float la = au * au + av * av;
    const float lc = cu * cu + cv * cv;
    // Written as a negated comparison so that NaN lengths also leave here, before the division.
    if (!(la > 0.0f) || !(lc > 0.0f))
        return 0.0f;
    return (au * cu + av * cv) / (std::sqrt(la) * std::sqrt(lc));
}

void Poly_TriCross(QoVec* out, const QoVec& p, const QoVec& q, const QoVec& r) {
    QoVec a, b;
    QoVecSub(&a, &q, &p);
    QoVecSub(&b, &r, &p);
    if (g_polyPlane.handedness == 1)
        QoVecCross(out, &b, &a);
    else
        QoVecCross(out, &a, &b);
}

VuVec* Poly_Normal(const void* polygon, VuVec* out) {
    const PolyCallbacks* cb = g_polyCallbacks;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    // The count ends the loop, since a wrapping walk never runs out by itself. A triangle adds the
    // same cross product three times, which normalising evens out; reflex corners subtract.
    const int32_t n = cb->count(polygon);
    const void* p = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n && p; ++i) {
        const void* q = cb->next(polygon, p, true);
        const void* r = cb->next(polygon, q, true);
        QoVec cross;
        Poly_TriCross(&cross, *cb->position(polygon, p), *cb->position(polygon, q),
                      *cb->position(polygon, r));
        QoVecAdd(&sum, &sum, &cross);
        p = q;
    }
    QoVecNorm(out, &sum);
    out->w = 1.0f;
    return out;
}

bool Poly_CleanRing(CMList<VuVec*>* ring) {
    if (!ring || ring->GetCount() <= 3)
        return false;
    const PolyCallbacks* previousCallbacks = g_polyCallbacks;
    const PolyPlaneState previousPlane = g_polyPlane;
    // Must come before Poly_Normal, which walks the ring through the current callbacks.
    g_polyCallbacks = &PolyCallbacks_PointList;

    QoVec c = {0.0f, 0.0f, 0.0f};
    for (auto* l = ring->Head(); l; l = CMList<VuVec*>::NodeOf(l->next))
        QoVecAdd(&c, &c, l->value);
    // The centre is the plain average of the vertices, not the centre of area.
    QoVecScale(&c, &c, 1.0f / float(ring->GetCount()));
    // The walk's plane faces the ring's own normal, so either winding keeps
    // its inside on the positive side.
    VuVec normal;
    // With handedness 1 this normal comes out negated, which moves the sign case by three; the two
    // flips in PolyPlane_Side then cancel and the inside stays positive.
    Poly_Normal(ring, &normal);
    const int32_t handedness = g_polyPlane.handedness;
    PolyPlane_Choose(normal);
    g_polyPlane.handedness = handedness;

    bool removed = false;
    auto* current = ring->Head();
    // One step is spent per pass, removal or not, so the walk is bounded by the starting count.
    // The count is read again each time so that three vertices remain.
    for (int32_t steps = ring->GetCount(); steps > 0 && ring->GetCount() > 3; --steps) {
        auto* prev = PolyRing_Prev(ring, current);
        float turn = PolyPlaneAngle(c, *current->value) - PolyPlaneAngle(c, *prev->value);
        turn = QoFabs(turn);
        // Angles jump at 180 degrees: 179 and -179 differ by 358, which folds to the true 2.
        if (turn > 180.0f)
            turn = 360.0f - turn;
        // Taken before any removal, as the current node's links are not to be read once it has
        // left the ring.
        auto* next = PolyRing_Next(ring, current);
        if (turn <= 0.001f) {
            // Two vertices in one direction: the nearer to the centre goes.
            removed = true;
            // On equal distances, as with coincident vertices, the current one goes.
            if (QoVecDistSqrOnly(prev->value, &c) < QoVecDistSqrOnly(current->value, &c)) {
                ring->Remove(prev);
                continue;  // the current vertex meets its new predecessor
            }
            ring->Remove(current);
        } else if (PolyPlane_Side(*prev->value, *current->value, c) < 0.0f) {
            // The edge from the predecessor runs backwards round the centre, so its end vertex is
            // dropped.
            removed = true;
            ring->Remove(current);
        }
        current = next;
    }
    // Restores the whole plane, normal and handedness included. The early return above happens
    // before anything is changed.
    g_polyPlane = previousPlane;
    g_polyCallbacks = previousCallbacks;
    return removed;
}

void PolyPlaneResetForTests() {
    g_polyPlane = kPolyPlaneUp;
    g_polyCallbacks = &PolyCallbacks_NodeVertices;
}
