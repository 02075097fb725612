/*
 * Answers each hit search from the record, whatever the points, radius or box, and counts the
 * calls so a test can check them.
 */
#include "dovidaz/Effects/PartHitSeams.h"

#include "davade/qocore/qoseams.h"

PartHitSeamRecord PartHit_SeamRecord;

LoosePart* Part_FindHit(GameObject*, const QoVec*, int32_t, float, const QoVec*, const QoVec*,
                        uint32_t kindMask) {
    QoSeamCall("Part_FindHit");
    ++PartHit_SeamRecord.searches;
    PartHit_SeamRecord.lastMask = kindMask;
    return PartHit_SeamRecord.answer;
}

void PartHitSeamsResetForTests() { PartHit_SeamRecord = PartHitSeamRecord{}; }
