// What the character code asks of the particles: firing a one-off particle
// effect at a point (a particle effect of one on period), kept in
// CharEffectSeams_Record, and the phase of the characters' relighting.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;  // the game's character record, opaque here

// Fires an effect of the particle type at the point (fire and forget); 1
// when started, 0 for type -1 or a null point.
int32_t Particles_FireEffect(int32_t type, const QoVec* pos, float value);
// The lighting phase: the characters' frame relights the characters from
// index count x phase / 3 on (all of them for -1, the value at start).
extern int8_t Lighting_Phase;

// Emits a burst of count particles of the type at the point along the
// direction (null none); nothing for type -1, no point or a count of 0 or
// less. Particles are not emitted one by one yet: the burst is recorded.
void Particles_EmitBurst(int32_t type, const QoVec* point, int32_t count, const QoVec* direction);

struct CharEffectSeamsRecord {
    int32_t effects = 0;
    int32_t lastType = -1;
    QoVec lastPos = {};
    float lastValue = 0.0f;
    int32_t bursts = 0;
    int32_t burstType = -1;
    QoVec burstPoint = {};
    int32_t burstCount = 0;
    QoVec burstDirection = {};
};
extern CharEffectSeamsRecord CharEffectSeams_Record;
void CharEffectSeamsResetForTests();
