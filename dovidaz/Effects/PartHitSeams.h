// The loose-part hit search before its own code exists. The call notes
// itself in the seam log (davade/qocore/qoseams.h) and in the record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct LoosePart;

// The first active loose part not owned by the attacker whose kind flags
// meet the mask, whose bounds meet the box and that lies within radius (plus
// its own) of one of the `count` points; null none. Stand-in: the record's
// answer (null at start).
LoosePart* Part_FindHit(GameObject* attacker, const QoVec* points, int32_t count, float radius,
                        const QoVec* boxMin, const QoVec* boxMax, uint32_t kindMask);

struct PartHitSeamRecord {
    int32_t searches;
    uint32_t lastMask;
    LoosePart* answer;
};
extern PartHitSeamRecord PartHit_SeamRecord;
void PartHitSeamsResetForTests();
