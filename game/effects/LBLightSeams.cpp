/*
 * Serves light look-ups from LBLight_Record, which a test fills, and notes each apply call in the
 * same record.
 */
#include "game/effects/LBLightSeams.h"

#include "davade/qocore/qoseams.h"

LBLightRecord LBLight_Record;

RtlLight* RtlLight_FindById(WorldInfo*, int32_t id) {
    QoSeamCall("RtlLight_FindById");
    // With the default count of 0 the null lights pointer is not read; of two lights with one id
    // the first is returned.
    for (int32_t i = 0; i < LBLight_Record.lightCount; ++i)
        if (LBLight_Record.lights[i].id == id)
            return &LBLight_Record.lights[i];
    return nullptr;
}

void RtlLight_Apply(WorldInfo*, RtlLight*, int32_t id) {
    QoSeamCall("RtlLight_Apply");
    ++LBLight_Record.applied;
    LBLight_Record.appliedId = id;
}

void LBLightSeamsResetForTests() { LBLight_Record = LBLightRecord{}; }
