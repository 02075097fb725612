// Continuous particle emitters and particle effects as game code uses them:
// started, moved, set up and stopped through a handle (the emitter's pool
// index, -1 none). Every operation given -1 does nothing. The record of the
// last call (Emitter_LastCall) keeps what was asked, for inspection.
//
// One-shot emission and visual-effect lookups are recorded until the
// emission code exists.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleVariants.h"

#include <cstdint>

struct VuVec;
struct VuMtx;
struct QoScene;
struct ParticleEmitter;

// ---- The pool

// A free emitter index, or -1 when all are in use.
int32_t Particles_AllocEmitter();
// Starts an emitter of the type at (x, y, z) into a handle that holds -1;
// afterwards the handle holds the emitter, or still -1 when nothing started
// (a handle holding an emitter, type 0 or -1, an index beyond the table, an
// empty entry, a full pool).
void Particles_StartEmitter(int32_t* handle, int32_t type, float x, float y, float z);
// Kills the emitter's particles at once and frees it; the handle becomes -1.
void Particles_StopEmitter(int32_t* handle);
// Frees the emitter and lets its live particles finish where they are.
void Particles_ReleaseEmitter(int32_t* handle);
void Particles_ReleaseByOwnIndex(ParticleEmitter* emitter);
// Stops every emitter in use whose autoStop is set (placed emitters clear it).
void Particles_StopAutoEmitters();
// Stops every emitter in use whose type draws in layer 4 or 5.
void Particles_StopScreenEmitters();
void Particles_LinkEmitter(ParticleEmitter* emitter);
void Particles_UnlinkEmitter(ParticleEmitter* emitter);
// The world and screen clocks, the previous-frame clocks and the event
// count to 0.
void Particles_ResetClocks();
// The number of emitters in use.
int32_t Particles_EmittersInUse();

// ---- Setters of a running emitter

// Moves the emitter; a type with drag moves its live particles back by the
// drag's share of the movement.
void Particles_SetEmitterPos(int32_t handle, float x, float y, float z);
void Particles_SetEmitterPos(int32_t* handle, const VuVec* position);
// The placement matrix (its translation becomes the position); the second
// form leaves the position alone.
void Particles_SetEmitterMtx(int32_t* handle, const VuMtx* matrix);
void Particles_SetEmitterMtxOnly(int32_t* handle, const VuMtx* matrix);
// The emission frame (translation dropped).
void Particles_SetEmitterMtx2(int32_t* handle, const VuMtx* matrix);
void Particles_SetPlacementAngles(int32_t handle, int32_t angleZ, int32_t angleY);
void Particles_SetEmissionAngles(int32_t handle, int32_t angleZ, int32_t angleY, int32_t angleX);
void Particles_SetOrientation(int32_t handle, int32_t flag, int32_t angleX, int32_t angleY);
void Particles_SetBaseVelocity(int32_t handle, float x, float y, float z);
void Particles_SetDriftVelocity(int32_t handle, float x, float y, float z);
void Particles_SetPlane(int32_t handle, int32_t mode, int32_t angle, float height, float bounce);
void Particles_SetSwitch(int32_t handle, int32_t mode, int32_t index, float value);
void Particles_SetEmitterAreaId(int32_t handle, int32_t area);
void Particles_SetPriority(int32_t handle, int32_t value, int32_t distanceFlag);
void Particles_SetDrawFlag(int32_t handle, int32_t value);
void Particles_SetEmitterVisibilityMask(int32_t handle, int32_t mask);
void Particles_SetUserKey(int32_t handle, int32_t key);
void Particles_SetRunStateOff(int32_t handle);
void Particles_SetRunStateOn(int32_t handle);
void Particles_SetRunStateNormal(int32_t handle);
// The zone of the scene that contains the emitter (none without a scene).
void Particles_SetZone(int32_t handle, QoScene* scene);
// Sets the on/off cycle from the clock and a phase.
void Particles_InitTiming(ParticleEmitter* emitter, float phase);
void Particles_InitTiming(int32_t handle, float phase);
int32_t Particles_GetBlockCount(int32_t handle);
ParticleEmitter* Particles_FindEmitterBySwitch(int32_t switchIndex);

// ---- Effects: an emitter whose cycle starts now, with its type's linked
// sounds played when the nearest camera hears them. A null handle starts a
// one-shot effect that releases itself after one on period.

void Particles_StartEffect(int32_t* handle, int32_t type, const QoVec* position,
                           const QoVec* drift = nullptr, const QoVec* base = nullptr,
                           int32_t userValue = 0);
void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             int32_t userValue);
// With the type's variant for the scale; nothing when there is none.
void Particles_StartEffectScaled(int32_t* handle, int32_t type, const QoVec* position,
                                 const QoVec* drift, const QoVec* base, int32_t userValue,
                                 float scale);
void Particles_StartEffectScaled(int32_t* handle, int32_t type, const VuVec* position, float scale);
void Particles_StartEffectKeyed(int32_t* handle, int32_t type, const QoVec* position,
                                int32_t userValue, int32_t key);

// ---- Recorded until emission exists

// Starts a one-shot effect that moves off at a velocity (a ripple takes its
// mover's); nothing for type -1.
void Particles_StartEffectMoving(int32_t type, const QoVec* position, const QoVec* velocity);
// The visual effect of a name (VfxLibrary.h).
int32_t Vfx_FindByName(const char* name);

// The last call of the emitter operations and counts by kind.
struct EmitterCallRecord {
    int32_t calls;  // of every kind
    int32_t starts;
    int32_t stops;
    int32_t releases;
    int32_t positionMoves;  // Particles_SetEmitterPos
    int32_t matrixMoves;    // Particles_SetEmitterMtx
    int32_t frameMoves;     // Particles_SetEmitterMtx2
    int32_t effects;        // effect starts of every form
    int32_t scaled;
    const char* lastOp;  // the name of the last call
    int32_t type;
    int32_t handle;
    float position[3];
    float scale;
    float velocity[3];  // of the last moving effect
    QoVec directions[2];
};
extern EmitterCallRecord Emitter_LastCall;
// Notes a call in the call log (davade/qocore/qoseams.h) and in
// Emitter_LastCall: its name, type and point.
void Emitter_NoteCall(const char* name, int32_t type, const QoVec* position);
void EmitterCallsResetForTests();
