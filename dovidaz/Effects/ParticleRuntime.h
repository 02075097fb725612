// The particle runtime: the spawners that write one particle at birth, the
// one-shot and continuous emission, the frame update with its expiry events,
// clocks and switches, the layer drawing with the per-type baked tables, and
// the hit tests of running effects.
//
// A particle is evaluated from its birth state: at clock c with age
// a = c - birth its position is start + velocity a + (0, gravity, 0) a^2.
// Everything runs on the main thread.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoParticle;
struct ParticleType;
struct ParticleEmitter;
struct VuVec;
struct VuMtx;

// ---- Spawners and special functions (one particle at birth clock t)

using ParticleSpawnerFn = QoParticle* (*)(ParticleEmitter* emitter, const ParticleType* type,
                                          float t);
using ParticleSpecialFn = void (*)(ParticleEmitter* emitter, const ParticleType* type,
                                   QoParticle* particle);

QoParticle* Particles_SpawnBox(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnBoxAlias(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnSphere(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnSpinner(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnEllipsoid(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnFloorBounce(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnWallBounce(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnBand(ParticleEmitter* emitter, const ParticleType* type, float t);
QoParticle* Particles_SpawnStar(ParticleEmitter* emitter, const ParticleType* type, float t);
void Particles_ModifySink(ParticleEmitter* emitter, const ParticleType* type, QoParticle* particle);

// The spawner of a shape (0 to 12; the box beyond) and the special function
// of a special value (1 to 6; null for 0 and beyond).
ParticleSpawnerFn Particles_SpawnerOfShape(int32_t shape);
ParticleSpecialFn Particles_SpecialOf(int32_t special);
// The slot of ring index k of an emitter (block k / 32, slot k mod 32; 12
// for a kind-7 type); null when the block is not held.
QoParticle* Particles_RingSlot(ParticleEmitter* emitter, const ParticleType* type, int32_t k);
// The random source of special 5 (the 15-bit generator) for tests.
void Particles_SetSinkSeed(uint32_t seed);

// ---- Emission

void Particles_Emit(int32_t type, const VuVec* position, const VuVec* velocity,
                    const VuVec* positionVelocity, int32_t count, float duration,
                    const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                    uint8_t priorityFlag);
void Particles_EmitAt(int32_t type, const VuVec* position, const VuVec* velocity, int32_t count,
                      float duration, const VuMtx* frame, const VuMtx* orientation);
void Particles_EmitTimed(int32_t type, const VuVec* position, const VuVec* velocity, int32_t n,
                         const VuMtx* frame, const VuMtx* orientation);
void Particles_EmitTimedPrio(int32_t type, const VuVec* position, const VuVec* velocity, int32_t n,
                             const VuMtx* frame, const VuMtx* orientation, uint16_t priority,
                             uint8_t priorityFlag);
void Particles_EmitRotated(int32_t type, const VuVec* position, int32_t count, float duration,
                           uint16_t angleZ, uint16_t angleY, const VuMtx* orientation);
void Particles_EmitRotatedTimed(int32_t type, const VuVec* position, int32_t n, uint16_t angleZ,
                                uint16_t angleY);
void Particles_EmitRotatedTimedMtx(int32_t type, const VuVec* position, int32_t n, uint16_t angleZ,
                                   uint16_t angleY, const VuMtx* orientation);
// The last one-shot request (of a type index 0 or above), as asked, whether
// or not it emitted: for inspection.
struct ParticleEmitRequest {
    int32_t calls;
    int32_t type;
    QoVec position;
    QoVec velocity;  // zero for none
    int32_t count;
    float duration;
    QoMtx frame;  // the identity for none
};
extern ParticleEmitRequest g_particlesLastEmit;
// Fills a just-started continuous emitter with the particles of the last
// seconds (the type's life for 0).
void Particles_PrefillEmitter(int32_t handle, float seconds);
void Particles_StartEmitterRotated(int32_t* handle, int32_t type, float x, float y, float z,
                                   int32_t angleZ, int32_t angleY);
void Particles_RecordHitPoint(const QoParticle* particle, float t, const ParticleType* type,
                              ParticleEmitter* emitter, int32_t fromOneShot);
// The effective rate divisor of a type for a count per second.
float Particles_RateDivisor(const ParticleType* type, float count);

// ---- The frame update

constexpr int32_t kParticleSwitches = 128;
// The effect switches: 0 off, 1 on, 2 fire once (then 3), 3 (then 0), 4 fire
// once (then 0).
extern uint8_t g_particleSwitches[kParticleSwitches];

void Particles_Update(int32_t paused);
void Particles_ProcessEvents(int32_t screen);
void Particles_UpdateEmitters();
void Particles_UpdateSwitches();
void Particles_CheckClockRebase();
void Particles_RebaseClock(int32_t screen);
void Particles_ReleaseStaleTable();
int32_t Particles_SolveQuadratic(float a, float b, float c, float* r1, float* r2);
// The draw clocks and the frame counter.
struct ParticleDrawClocks {
    float world;
    float screen;
    int32_t frame;
};
extern ParticleDrawClocks g_particleDrawClocks;
// The module's update-enabled flag (on at start).
void Particles_SetUpdateEnabled(uint8_t on);

// ---- Drawing

// Phase 3 of a view: the priority refresh and resort steps, then layers 0
// to 3.
void Particles_DrawView(uint8_t repeat);
void Particles_RenderLayer(int32_t layer);
void Particles_RenderLayer2();
void Particles_BakeTable(ParticleType* type);
// Takes the baked table back from the type drawn longest ago.
void Particles_StealOldestTable();
// The draw calls made so far (each QoParticleRenderChunks call counts).
extern int32_t g_particlesDrawCalls;

// ---- Hit tests

int32_t Particles_HitTestStream(int32_t emitter, const QoVec* point, float radius, float yScale,
                                int32_t mask);
int32_t Particles_HitTestPulse(int32_t emitter, const QoVec* point, float radius, float yScale,
                               int32_t mask);
int32_t Particles_FindStreamHit(const QoVec* point, float radius, float yScale, int32_t mask);
int32_t Particles_FindStreamHit(const QoVec* point, float radius);
int32_t Particles_FindStreamHitMask(const QoVec* point, float radius, int32_t mask);
int32_t Particles_FindStreamHitScaled(const QoVec* point, float radius, float yScale);
int32_t Particles_FindPulseHit(const QoVec* point, float radius, float yScale, int32_t mask);
int32_t Particles_FindPulseHit(const QoVec* point, float radius);
int32_t Particles_FindPulseHitMask(const QoVec* point, float radius, int32_t mask);
int32_t Particles_FindPulseHitScaled(const QoVec* point, float radius, float yScale);
int32_t Particles_FindAnyHit(const QoVec* point, float radius, float yScale, int32_t mask);
int32_t Particles_BuildHitLists(const QoVec* point, float radius);
int32_t Particles_ListEmittersOfType(int32_t type, QoVec* positions, int32_t* indices,
                                     int32_t capacity, int32_t skip, int32_t onlyWithBlocks);
int32_t Particles_GetAxisShapeInfo(int32_t emitter, QoVec* position, QoVec* axis, float* radius);
int32_t Particles_GetVolumeShapeInfo(int32_t emitter, QoVec* start, QoVec* end, float* startRadius,
                                     float* endRadius, QoVec* axis, float* length, float* speed);

// Back to the start state (switches on, clocks and counters 0).
void ParticleRuntimeResetForTests();
