/*
 * Reports the call by name to QoSeamCall and answers null: no part.
 */
#include "dovidaz/Effects/ATStandIns.h"

#include "davade/qocore/qoseams.h"

LoosePart* Part_FindHit(GameObject*, const QoVec*, int32_t, float, const QoVec*, const QoVec*,
                        uint32_t) {
    QoSeamCall("Part_FindHit");
    return nullptr;
}
