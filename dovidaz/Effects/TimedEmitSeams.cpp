/*
 * Notes each timed emission in one shared record that the next call overwrites; only the call
 * count accumulates, until the reset.
 */
#include "dovidaz/Effects/TimedEmitSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"

constinit TimedEmitRecord TimedEmit_LastCall = {};

void Particles_EmitTimed(int32_t type, const QoVec* target, const QoMtx* matrix, float duration) {
    QoSeamCall("Particles_EmitTimed");
    TimedEmitRecord& r = TimedEmit_LastCall;
    ++r.calls;
    r.type = type;
    // Keeps the pointer, not the vector's values.
    r.target = target;
    if (matrix)
        r.matrix = *matrix;
    else
        QoMtxSetIdentity(&r.matrix);
    r.duration = duration;
}

void TimedEmitSeamsResetForTests() { TimedEmit_LastCall = TimedEmitRecord{}; }
