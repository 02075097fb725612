// Continuous particle emitters, one-shot particle effects and visual-effect
// lookups as the game's characters, cut-scenes and level logic use them.
// Until the emitters run, each call is recorded: the seam log notes it by
// name and the last call's values are kept. A started emitter gets a fresh
// handle (0 and up) in its handle slot; stopping or releasing it sets the
// slot to -1.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct VuVec;
struct VuMtx;

// Starts a continuous emitter of the type at (x, y, z) into a slot that holds
// -1; a slot already holding an emitter is left alone.
void Particles_StartEmitter(int32_t* handle, int32_t type, float x, float y, float z);
void Particles_SetEmitterMtx(int32_t* handle, const VuMtx* matrix);
void Particles_SetEmitterMtx2(int32_t* handle, const VuMtx* matrix);
void Particles_SetEmitterPos(int32_t* handle, const VuVec* position);
void Particles_StopEmitter(int32_t* handle);
void Particles_ReleaseEmitter(int32_t* handle);
// Emits particles of a type once at a position, turned about Z and then Y by
// two 16-bit angles; count -1 takes the type's default. Nothing for a
// negative type.
void Particles_EmitRotated(int32_t type, const VuVec* position, int32_t count, float time,
                           uint16_t angleZ, uint16_t angleY, const void* extra);
// Starts a one-shot particle effect; a non-null handle receives its handle.
void Particles_StartEffect(int32_t* handle, int32_t type, const VuVec* position);
void Particles_StartEffectScaled(int32_t* handle, int32_t type, const VuVec* position, float scale);
// Starts a one-shot effect that moves off at a velocity (a ripple takes its
// mover's); nothing for type -1.
void Particles_StartEffectMoving(int32_t type, const QoVec* position, const QoVec* velocity);
// Starts a one-shot particle effect shaped by two direction vectors (null:
// zero); a non-null handle receives its handle.
void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             const QoVec* directionA, const QoVec* directionB);
// Spawns `count` pieces of the debris part type at a position. Recorded as
// "Parts_SpawnDebris" (the type is the part).
void Parts_SpawnDebris(int32_t part, const QoVec* position, int32_t count);
// The visual effect of a name among the effect services' effects (case
// ignored); -1 when there is none.
int32_t Vfx_FindByName(const char* name);

struct EmitterCallRecord {
    int32_t calls;  // of every kind
    int32_t nextHandle;
    int32_t type;
    int32_t handle;
    float position[3];
    float scale;
    float velocity[3];  // of the last moving effect
    QoVec directions[2];
};
extern EmitterCallRecord Emitter_LastCall;
void EmitterCallsResetForTests();
