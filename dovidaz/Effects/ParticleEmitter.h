// The particle emitter record: a running instance of a particle type at a
// place, with its blocks of particle slots, its placement and emission
// matrices, its on/off cycle, its priority and the state of the type's
// linked sounds. The pool of emitters is carved at start-up
// (dovidaz/Effects/ParticleSystem.h); game code holds an emitter by its
// handle (its pool index, -1 none) through the operations of
// dovidaz/Effects/EmitterCalls.h.
#pragma once

#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct ParticleType;
struct ParticleEmitter;
struct QoScene;

struct ParticleHitPoint {
    float position[3];
    float velocity[3];
    float startTime;  // -1: free
};

struct ParticleEmitter {
    FRAMEWORK_CLASS_ALLOCATION(ParticleEmitter, g_frameworkPool)

    VuMtx worldMatrix;      // placementMatrix with position as its translation
    VuMtx placementMatrix;  // rotation only; the translation lives in position
    VuMtx emissionFrame;    // rotation of the frame new particles start in
    VuMtx orientMatrix;     // own orientation while hasOrient is set
    void* blocks[32] = {};
    int16_t blockCount = 0;
    int16_t type = 0;  // type index; 0 marks a free record
    uint8_t runFlag = 0;
    uint8_t busy = 0;
    int16_t slotsInUse = 0;
    int16_t blockCursor = 0;
    int16_t cursor = 0;
    int16_t blocksWanted = 0;
    uint16_t slotsWanted = 0;
    QoVec position = {0.0f, 0.0f, 0.0f};
    QoVec emitOffset = {0.0f, 0.0f, 0.0f};
    VuVec baseVelocity = {};  // added to every new particle
    QoVec driftVelocity = {0.0f, 0.0f, 0.0f};
    ParticleSpawnerFn spawner = nullptr;
    ParticleSpecialFn special = nullptr;
    ParticleEmitter* next = nullptr;
    ParticleEmitter* prev = nullptr;
    int16_t shapeAngleY = 0;
    int16_t shapeAngleZ = 0;
    int32_t userValue = 0;
    int16_t paused = 0;
    uint8_t visibilityMask = 7;
    float lastEmit = 0.0f;
    float nextSwitch = 0.0f;
    float onEnd = 0.0f;
    ParticleHitPoint hitPoints[8] = {};
    int16_t hitCursor = 0;
    int16_t hitHold = 0;
    float nextHitTime = 0.0f;
    int32_t switchMode = 0;
    int32_t switchIndex = -1;
    float switchValue = 0.0f;
    int16_t planeMode = 0;
    int16_t planeAngle = 0;
    float planeHeight = 0.0f;
    float bounce = 0.9f;
    int16_t soundState[4] = {9999, 9999, 9999, 9999};
    int16_t areaId = 0;
    uint16_t zoneIndex = 0xFFFF;
    uint8_t runState = 1;
    uint8_t hasSounds = 0;
    uint8_t inLayerList = 0;
    uint8_t drawFlag = 0;
    uint8_t distancePriority = 0;
    uint8_t autoStop = 0;
    uint8_t hasOrient = 0;
    QoScene* zoneScene = nullptr;
    float boundsRadius = 0.0f;  // 0: the bounds are to be worked out again
    QoVec boundsMin = {0.0f, 0.0f, 0.0f};
    QoVec boundsMax = {0.0f, 0.0f, 0.0f};
    float cameraDistance = 999999.0f;
    float startClock = 0.0f;
    float lastSpawnTime = 0.0f;
    uint16_t priority = 0;  // draw order
    int16_t ownIndex = -1;
    int32_t userKey = 0;
    // What a visual effect's emitter start carries besides (colour index, -1
    // none; scale; reversed play).
    int32_t colour = -1;
    float scale = 1.0f;
    uint8_t reverse = 0;

    // Identity matrices, type 0 (free).
    ParticleEmitter();
};

// The conservative box of everything an emitter of the type can emit during
// the particles' life L:
//  - worldMatrix = placementMatrix with position as its translation;
//  - extent = |startVelocity| x (onTime + randomOnTime) + emitterVariation x
//    L + randomStart per axis, with emitterVariation.y + |emitterVelocity|
//    in place of emitterVariation.y;
//  - the extent turned by emissionFrame, made non-negative, enlarged by
//    maxSize x 0.0001 and then by 0.2;
//  - boundsMax = extent, boundsMin = -extent, then gravity g x L^2 raises
//    the top (g > 0) or lowers the bottom (g < 0);
//  - boundsRadius = the largest of the maximum corner and -boundsMin.y.
void Particles_ComputeBounds(const ParticleType* type, ParticleEmitter* emitter);

// The emitter of a handle while it is in use; null for -1, a handle outside
// the pool or a free record.
ParticleEmitter* Particles_GetEmitter(int32_t handle);
// The clock an emitter of the type runs on (the screen clock for draw layers
// 4 and 5).
float Particles_EmitterClock(const ParticleType* type);
