#include "dovidaz/Effects/EmitterCalls.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/VfxServices.h"
#include "dovidaz/Maths/vumtx.h"

constinit EmitterCallRecord Emitter_LastCall = {};

namespace {
void Note(const char* seam, int32_t type, const int32_t* handle, float x, float y, float z) {
    QoSeamCall(seam);
    EmitterCallRecord& r = Emitter_LastCall;
    ++r.calls;
    r.type = type;
    r.handle = handle ? *handle : -1;
    r.position[0] = x;
    r.position[1] = y;
    r.position[2] = z;
}
void NoteAt(const char* seam, int32_t type, const int32_t* handle, const QoVec* p) {
    Note(seam, type, handle, p ? p->x : 0.0f, p ? p->y : 0.0f, p ? p->z : 0.0f);
}
void NoteMtx(const char* seam, const int32_t* handle, const QoMtx* m) {
    Note(seam, -1, handle, m ? m->m[3][0] : 0.0f, m ? m->m[3][1] : 0.0f, m ? m->m[3][2] : 0.0f);
}
}  // namespace

void Particles_StartEmitter(int32_t* handle, int32_t type, float x, float y, float z) {
    if (handle && *handle == -1 && type >= 0)
        *handle = Emitter_LastCall.nextHandle++;
    Note("Particles_StartEmitter", type, handle, x, y, z);
}

void Particles_SetEmitterMtx(int32_t* handle, const VuMtx* matrix) {
    NoteMtx("Particles_SetEmitterMtx", handle, matrix);
}

void Particles_SetEmitterMtx2(int32_t* handle, const VuMtx* matrix) {
    NoteMtx("Particles_SetEmitterMtx2", handle, matrix);
}

void Particles_SetEmitterPos(int32_t* handle, const VuVec* position) {
    NoteAt("Particles_SetEmitterPos", -1, handle, position);
}

void Particles_StopEmitter(int32_t* handle) {
    Note("Particles_StopEmitter", -1, handle, 0.0f, 0.0f, 0.0f);
    if (handle)
        *handle = -1;
}

void Particles_ReleaseEmitter(int32_t* handle) {
    Note("Particles_ReleaseEmitter", -1, handle, 0.0f, 0.0f, 0.0f);
    if (handle)
        *handle = -1;
}

void Particles_EmitRotated(int32_t type, const VuVec* position, int32_t, float, uint16_t, uint16_t,
                           const void*) {
    if (type < 0)
        return;
    NoteAt("Particles_EmitRotated", type, nullptr, position);
}

void Particles_StartEffect(int32_t* handle, int32_t type, const VuVec* position) {
    if (handle)
        *handle = type >= 0 ? Emitter_LastCall.nextHandle++ : -1;
    NoteAt("Particles_StartEffect", type, handle, position);
}

void Particles_StartEffectScaled(int32_t* handle, int32_t type, const VuVec* position,
                                 float scale) {
    if (handle)
        *handle = type >= 0 ? Emitter_LastCall.nextHandle++ : -1;
    NoteAt("Particles_StartEffectScaled", type, handle, position);
    Emitter_LastCall.scale = scale;
}

void Particles_StartEffectMoving(int32_t type, const QoVec* position, const QoVec* velocity) {
    if (type == -1)
        return;
    NoteAt("Particles_StartEffectMoving", type, nullptr, position);
    EmitterCallRecord& r = Emitter_LastCall;
    r.velocity[0] = velocity ? velocity->x : 0.0f;
    r.velocity[1] = velocity ? velocity->y : 0.0f;
    r.velocity[2] = velocity ? velocity->z : 0.0f;
}

void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             const QoVec* directionA, const QoVec* directionB) {
    if (handle)
        *handle = type >= 0 ? Emitter_LastCall.nextHandle++ : -1;
    NoteAt("Particles_StartEffectAt", type, handle, position);
    Emitter_LastCall.directions[0] = directionA ? *directionA : QoVec{};
    Emitter_LastCall.directions[1] = directionB ? *directionB : QoVec{};
}

void Parts_SpawnDebris(int32_t part, const QoVec* position, int32_t) {
    NoteAt("Parts_SpawnDebris", part, nullptr, position);
}

int32_t Vfx_FindByName(const char* name) { return VfxServicesGet()->FindEffect(name); }

void EmitterCallsResetForTests() { Emitter_LastCall = EmitterCallRecord{}; }
