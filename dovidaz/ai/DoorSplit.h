// Splitting convex polygons (point-list rings) by planes for the door cuts.
// The crossing points a split makes go into a shared point store, which
// owns them; rings hold pointers into it.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

// A ring of points and a list of rings.
using PolyRing = CMList<VuVec*>;
using PolyRingList = CMList<PolyRing*>;
using PolyPointStore = CMList<VuVec*>;

void Poly_SplitByPlane(PolyRing* polygon, PolyRingList* output, const VuVec& point,
                       const VuVec& normal, PolyPointStore* store, PolyRingList* positive,
                       PolyRingList* negative);
void PolyList_SplitByPlane(PolyRingList* list, const VuVec& point, const VuVec& normal,
                           PolyPointStore* store, PolyRingList* positive, PolyRingList* negative);
void Poly_InsertPlaneCrossings(PolyRing* ring, const VuVec& point, const VuVec& normal,
                               PolyPointStore* store);
void PolyList_InsertPlaneCrossings(PolyRingList* list, const VuVec& point, const VuVec& normal,
                                   PolyPointStore* store);
