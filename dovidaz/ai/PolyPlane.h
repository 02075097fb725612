// The projection plane of the polygon code and the current polygon's
// callbacks.
//
// Polygons of the navigation code are walked through a set of callbacks
// (vertex count, first or next vertex, previous vertex, vertex position)
// switched between representations: node vertex arrays (a vertex is the
// address of its point) and pooled point lists (a vertex is the list node).
// The side tests work in a projection plane chosen from a normal: two of the
// world axes, with a sign case and a handedness word that flip the side.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

// The current polygon representation. `polygon` is what the callbacks are
// handed (a ConvexNode for node arrays, a CMList<VuVec*> for point lists);
// a vertex handle of null stands for none.
struct PolyCallbacks {
    int32_t (*count)(const void* polygon);
    // The first vertex for a null vertex, else the next one; past the last
    // vertex the first when `wrap` is set, else null.
    const void* (*next)(const void* polygon, const void* vertex, bool wrap);
    // The previous vertex; before the first the last when `wrap` is set.
    const void* (*previous)(const void* polygon, const void* vertex, bool wrap);
    const VuVec* (*position)(const void* polygon, const void* vertex);
};

extern const PolyCallbacks PolyCallbacks_NodeVertices;
extern const PolyCallbacks PolyCallbacks_PointList;

void Poly_SetCallbacks(const PolyCallbacks* callbacks);
const PolyCallbacks* Poly_GetCallbacks();

// Stores the normal and picks its dominant axis: x gives the plane (y, z)
// and case 0 (3 when n.x <= 0), y gives (z, x) and case 1 (4 when
// n.y <= 0), z gives (x, y) and case 2 (5 when n.z <= 0).
void PolyPlane_Choose(const QoVec& normal);
// The plane from the up vector.
void PolyPlane_ChooseUp();
int32_t PolyPlane_GetSignCase();
void PolyPlane_GetAxes(int32_t* u, int32_t* v);
// 1 flips every side test; 0 for graph work.
void PolyPlane_SetHandedness(int32_t handedness);
int32_t PolyPlane_GetHandedness();

// The point's coordinate on axis 0 (x), 1 (y) or 2 (z).
inline float PolyPlane_Coord(const QoVec& p, int32_t axis) {
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}
// The plane angle (radians) of the direction from a to b.
float Poly_PlaneAngle(const QoVec& a, const QoVec& b);

// The next and previous vertex of a point-list ring, wrapping round.
inline CMList<VuVec*>::Node* PolyRing_Next(const CMList<VuVec*>* ring, CMList<VuVec*>::Node* node) {
    return node->next ? CMList<VuVec*>::NodeOf(node->next) : ring->Head();
}
inline CMList<VuVec*>::Node* PolyRing_Prev(const CMList<VuVec*>* ring, CMList<VuVec*>::Node* node) {
    return node->prev ? CMList<VuVec*>::NodeOf(node->prev) : ring->Tail();
}

// The signed doubled area of (a, b, p) in the plane: (b.u - a.u)(p.v - a.v)
// - (p.u - a.u)(b.v - a.v), negated with handedness 1 and again for the sign
// cases 3 to 5.
float PolyPlane_Side(const QoVec& a, const QoVec& b, const QoVec& p);
bool PolyPlane_SideNonNegative(const QoVec& a, const QoVec& b, const QoVec& p);
// side > -2^-23.
bool PolyPlane_SideNearlyNonNegative(const QoVec& a, const QoVec& b, const QoVec& p);
// |side| < 2^-23.
bool PolyPlane_Collinear(const QoVec& a, const QoVec& b, const QoVec& p);
// |side| < tolerance.
bool PolyPlane_SideWithin(const QoVec& a, const QoVec& b, const QoVec& p, float tolerance);

// |side(a, b, p)| < tolerance and p between a and b (ends included) along
// the plane axis on which a and b differ most.
bool Poly_IsCollinearBetween(const QoVec& a, const QoVec& b, const QoVec& p, float tolerance);
// False when any end is collinear with the other segment (|side| < 2^-23);
// else whether c, d lie on different sides of a-b and a, b on different
// sides of c-d (side >= 0 counts as one side).
bool Poly_SegmentsCross(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d);
// Poly_SegmentsCross, or an end of one segment lying on the other.
bool Poly_SegmentsTouch(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d);
// The cosine of the angle at b between a - b and c - b, lengths in the
// plane; 0 when a length is not positive.
float PolyPlane_CornerCosine(const QoVec& a, const QoVec& b, const QoVec& c);

// (q - p) × (r - p); the factors swapped with handedness 1.
void Poly_TriCross(QoVec* out, const QoVec& p, const QoVec& q, const QoVec& r);
// The sum of Poly_TriCross over consecutive vertex triples of the polygon,
// normalised, w = 1.
VuVec* Poly_Normal(const void* polygon, VuVec* out);
// Drops vertices of a point-list ring that share their direction from the
// centroid with their predecessor (the one nearer the centroid goes) or lie
// on the inner side of the line from their predecessor to the centroid.
// Rings of three vertices or fewer are left alone. True when any went.
bool Poly_CleanRing(CMList<VuVec*>* ring);

// Node callbacks, up plane, handedness 0.
void PolyPlaneResetForTests();
