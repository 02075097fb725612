// Setting a flying part down at a new place: a hand, a locator, a point.
#pragma once

#include "davade/qomath/qotypes.h"

struct FlyingPart;

// The part is placed at the source matrix (its axes and place), or at the
// position with its own axes when the matrix is null, and starts from there
// afresh: its start point is the new place, its step's contact forgotten.
// False (the part untouched) without a part or a source, or for a place
// that is not finite.
bool Part_SeatOnSource(FlyingPart* part, const QoMtx* source, const QoVec* position);
