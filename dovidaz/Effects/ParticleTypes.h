// Particle-type records and the services of the type table: lookup by name,
// priorities and cycle lengths, the busy flags, the run-state setters, the
// fix-up of derived counts, removal, the refresh of derived types, and
// one-frame emission (declared in dovidaz/Effects/ParticleRuntime.h).
#pragma once

#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Maths/vumtx.h"

#include <cstdint>

struct ParticleTimeValue {
    float time;
    float value;
};

struct ParticleColourEntry {
    float time;
    uint8_t colour[4];  // red, green, blue, spare
};

struct ParticleTypeSound {
    int32_t id;
    int32_t mode;
    int32_t value;
};

constexpr int32_t kParticleTypeNameSize = 16;  // at most 15 characters and a zero
constexpr int32_t kParticleEnvelopeSize = 8;

struct ParticleType {
    char name[kParticleTypeNameSize];  // empty: not in the table
    int8_t group;
    uint8_t byteA;
    uint8_t busy;
    uint8_t textureSet;
    int16_t maxLive;
    int16_t rate;  // particles per second
    float startPhase;
    float onTime;
    float randomOnTime;
    float offTime;
    float randomOffTime;
    uint8_t shape;
    uint8_t special;
    uint8_t kind;
    uint8_t state;  // 1 normal, 0 emitters off, 2 emitters forced on
    float valueA;
    float cutOnRadius;
    float cutOffRadius;
    float drawCutOffRadius;
    float soundCutOffRadius;
    float cameraCutOffRadius;
    float emitterVelocity;
    float emitterVariation[3];
    float randomStart[3];
    float startVelocity[3];
    float shapeVectors[12];
    float gravity;
    float life;
    int16_t valueB;
    int8_t valueC;
    float valueD;
    float valueE;
    uint32_t valueF;
    float jitter[4];  // x frequency, x amplitude, y frequency, y amplitude
    ParticleColourEntry colours[kParticleEnvelopeSize];
    ParticleTimeValue alpha[kParticleEnvelopeSize];
    float valueG;
    float valueH;
    float minSize;
    float maxSize;
    ParticleTimeValue width[kParticleEnvelopeSize];
    ParticleTimeValue height[kParticleEnvelopeSize];
    float minRotation;
    float maxRotation;
    ParticleTimeValue rotation[kParticleEnvelopeSize];
    ParticleTimeValue envelopeA[kParticleEnvelopeSize];
    ParticleTimeValue envelopeB[kParticleEnvelopeSize];
    float textureRect[4];
    void* bakedTable;
    float lastUsed;
    ParticleTimeValue hitRadius[kParticleEnvelopeSize];
    int8_t hitPointCount;
    uint8_t drawLayer;
    uint8_t hitMask;
    uint8_t ignoreRange;
    float rateDivisor;
    float valueK;  // size of the camera box of the camera-box mode
    float valueL;
    float valueM;
    float pulseOffsetScale;
    float pulseRadiusScale;
    float pulseDuration;
    ParticleTimeValue pulse[3][kParticleEnvelopeSize];
    int16_t ownedEmitters[8];
    ParticleTypeSound sounds[4];
    int8_t ghostCount;
    uint8_t starPoints;
    uint8_t orientFlag;
    uint8_t valueS;
    float ghostSeparation;
    float growInTime;
    float starInnerRatio;
    float variantScale;
    int32_t variantBase;  // the type this one derives from, 0 for none
    float drag;
};

// The flag byte the particle-type editor sets on a new type.
constexpr int32_t kParticleTypeStateOffset = 47;

// The index (1 up) of the first type whose name equals name without regard
// to case; -1 for a null or empty name or none.
int32_t Particles_FindType(const char* name);
// The record of an entry, null outside the table, for entry 0's absence or
// an empty entry.
ParticleType* Particles_GetType(int32_t index);
// Removes one type: its free-running batches are handed to the expiry lists,
// the placed emitters that use it are stopped (and freed, unless it is a
// variant), its emitters that follow no switch are stopped; when one of its
// emitters follows a switch the type stays. Otherwise the entry is cleared
// and the counts fall. Indices 0 and below, beyond the table or of empty
// entries do nothing.
void Particles_RemoveType(int32_t index);
// The emission priority by kind (2: 40000, 3: 30000, 0: 20000, 7: 10000,
// others 0); 0 for an invalid index or an empty entry.
int32_t Particles_GetTypePriority(int32_t index);
// The emitter priority by kind (2: 50000, 3: 40000, 7: 20000, others 30000).
uint16_t Particles_EmitterPriorityOfKind(int32_t kind);
// On time + random on time + off time + random off time; 0 for an invalid
// index or an empty entry.
float Particles_GetCycleLength(int32_t index);
void Particles_LockType(int32_t index);
void Particles_UnlockType(int32_t index);
// The run-state setters (index -1 ignored): emitters off, forced on, normal.
void Particles_SetTypeStateOff(int32_t index);
void Particles_SetTypeStateOn(int32_t index);
void Particles_SetTypeStateNormal(int32_t index);
// Recomputes maxLive from the cycle, life, rate and ghosts, and resizes the
// running emitters that placed emitters started with this type.
void Particles_FixUpType(ParticleType* type);
// The slots an emitter of the type needs (the maxLive rule).
int32_t Particles_MaxLiveOf(const ParticleType* type);
// Returns the baked table of every type from index 1 to the pool.
void Particles_ReleaseBakedTables();
// The index of a record in the table, or -1.
int32_t Particles_TypeIndexOf(const ParticleType* type);
// The built-in type "null" of entry 0, before its texture values are biased.
void Particles_FillNullType(ParticleType* type);
// Copies the type into every other type of the table derived from it, each
// keeping its name, baked table, last use, variant words and its own
// emitter handles, then scaled again by its variant scale (a tinted
// variant takes the base's colours again), fixed up and, when it holds a
// baked table, baked again. Nothing for entry 0 or an empty entry.
void Particles_RefreshType(int32_t index);

// Empties the table.
void ParticleTypesResetForTests();
