/*
 * Stores the latest effect request in one global record, overwriting its details while the call
 * count grows.
 */
#include "dovidaz/Effects/EmitterCalls.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Maths/vumtx.h"

constinit EmitterCallRecord Emitter_LastCall = {};

void Emitter_NoteCall(const char* seam, int32_t type, const QoVec* p) {
    QoSeamCall(seam);
    EmitterCallRecord& r = Emitter_LastCall;
    r.lastOp = seam;
    ++r.calls;
    r.type = type;
    r.handle = -1;
    r.position[0] = p ? p->x : 0.0f;
    r.position[1] = p ? p->y : 0.0f;
    r.position[2] = p ? p->z : 0.0f;
}

void Particles_StartEffectMoving(int32_t type, const QoVec* position, const QoVec* velocity) {
    // Type -1 leaves before the note, so neither the log nor the count sees it.
    if (type == -1)
        return;
    Emitter_NoteCall("Particles_StartEffectMoving", type, position);
    EmitterCallRecord& r = Emitter_LastCall;
    // Emitter_NoteCall leaves velocity untouched, so it keeps the last moving effect's value.
    r.velocity[0] = velocity ? velocity->x : 0.0f;
    r.velocity[1] = velocity ? velocity->y : 0.0f;
    r.velocity[2] = velocity ? velocity->z : 0.0f;
}

void EmitterCallsResetForTests() { Emitter_LastCall = EmitterCallRecord{}; }
