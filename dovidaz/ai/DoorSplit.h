// Splitting convex polygons (point-list rings) by planes for the door cuts.
//
// A ring (PolyRing) lists pointers to its points in order; it owns none of
// them. The points a split makes go into a shared point store, which owns
// them: they are taken from the AI navigation pool by PolyPointStore_Add and
// given back only by PolyPointStore_Free (never DeleteAll or Clear a store
// that holds points: the first would free pool blocks with delete, the
// second would leak them). A ring list (PolyRingList) owns its rings, which
// are made with new and go with DeleteAll; the positive and negative lists
// of the split functions only refer to rings owned by the output list.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

// A ring of points and a list of rings.
using PolyRing = CMList<VuVec*>;
using PolyRingList = CMList<PolyRing*>;
using PolyPointStore = CMList<VuVec*>;

// A new point (w = 1) at the store's tail; null when the pool or the list
// has no memory.
VuVec* PolyPointStore_Add(PolyPointStore* store, const QoVec& point);
// Every point given back to the pool; the store is left empty.
void PolyPointStore_Free(PolyPointStore* store);

// Splits a convex ring by the plane through `point` with `normal` (a vertex
// v lies on the positive side when N·(v − P) > 0). Unsplit (no vertex on one
// of the two sides; vertices on the plane belong to either), a copy of the
// ring goes to the output and to the list of its side (negative when it has
// no vertex above the plane); split, the two parts do, each with the
// crossing points (added to the store; a vertex on the plane is a crossing
// of its own and shared by both parts). The positive and negative lists may
// be null. The ring itself is left as it was and stays the caller's.
void Poly_SplitByPlane(PolyRing* polygon, PolyRingList* output, const VuVec& point,
                       const VuVec& normal, PolyPointStore* store, PolyRingList* positive,
                       PolyRingList* negative);
// Empties the positive list (when given), then replaces every ring of the
// list by its parts, in order.
void PolyList_SplitByPlane(PolyRingList* list, const VuVec& point, const VuVec& normal,
                           PolyPointStore* store, PolyRingList* positive, PolyRingList* negative);
// Every crossing of the plane with the ring's sides goes into the store;
// when exactly two sides cross, both points are inserted into the ring
// between the ends of their sides. A side with an end on the plane crosses
// at that end, which is neither stored nor inserted again.
void Poly_InsertPlaneCrossings(PolyRing* ring, const VuVec& point, const VuVec& normal,
                               PolyPointStore* store);
void PolyList_InsertPlaneCrossings(PolyRingList* list, const VuVec& point, const VuVec& normal,
                                   PolyPointStore* store);
