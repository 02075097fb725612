// Static rigid bodies that gizmos place in the physics world by kind (a
// cauldron's body). Until the physics bodies of these kinds exist, a body is
// an id counted from 1, remembered with its kind and placement.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// A body of the kind at the placement: its id (1, 2, ...); -1 for a null
// placement or a negative kind.
int32_t RigidObject_CreateOfKind(const QoMtx* placement, int32_t kind);

// The bodies made so far and the last one's kind.
struct RigidObjectTally {
    int32_t made = 0;
    int32_t lastKind = -1;
    QoVec lastPosition = {};
};
extern RigidObjectTally RigidObject_Record;

void RigidObjectsResetForTests();
