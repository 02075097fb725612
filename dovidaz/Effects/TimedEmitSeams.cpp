#include "dovidaz/Effects/TimedEmitSeams.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterCalls.h"

constinit TimedEmitRecord TimedEmit_LastCall = {};

namespace {
TimedEmitRecord& Note(const char* seam, int32_t type) {
    QoSeamCall(seam);
    TimedEmitRecord& r = TimedEmit_LastCall;
    ++r.calls;
    r.type = type;
    return r;
}
}  // namespace

void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             const QoVec* directionA, const QoVec* directionB) {
    if (handle)
        *handle = type >= 0 ? Emitter_LastCall.nextHandle++ : -1;
    TimedEmitRecord& r = Note("Particles_StartEffectAt", type);
    r.position = position ? *position : QoVec{};
    r.directions[0] = directionA ? *directionA : QoVec{};
    r.directions[1] = directionB ? *directionB : QoVec{};
}

void Particles_EmitTimed(int32_t type, const QoVec* target, const QoMtx* matrix, float duration) {
    TimedEmitRecord& r = Note("Particles_EmitTimed", type);
    r.target = target;
    if (matrix)
        r.matrix = *matrix;
    else
        QoMtxSetIdentity(&r.matrix);
    r.duration = duration;
}

void Particles_EmitRotatedTimed(int32_t type, const QoVec* target, float duration, uint16_t angleZ,
                                uint16_t angleY) {
    TimedEmitRecord& r = Note("Particles_EmitRotatedTimed", type);
    r.target = target;
    r.duration = duration;
    r.angles[0] = angleZ;
    r.angles[1] = angleY;
}

void TimedEmitSeamsResetForTests() { TimedEmit_LastCall = TimedEmitRecord{}; }
