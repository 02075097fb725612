/*
 * Counts bodies in one global tally; a refused call leaves the tally, and so the next id,
 * unchanged.
 */
#include "dovidaz/GUI/RigidObjects.h"

RigidObjectTally RigidObject_Record;

int32_t RigidObject_CreateOfKind(const QoMtx* placement, int32_t kind) {
    if (!placement || kind < 0)
        return -1;
    RigidObjectTally& r = RigidObject_Record;
    r.lastKind = kind;
    // Row 3 of the matrix holds the translation.
    r.lastPosition = {placement->m[3][0], placement->m[3][1], placement->m[3][2]};
    return ++r.made;
}

void RigidObjectsResetForTests() { RigidObject_Record = RigidObjectTally{}; }
