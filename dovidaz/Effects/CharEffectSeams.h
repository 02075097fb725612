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

struct CharEffectSeamsRecord {
    int32_t effects = 0;
    int32_t lastType = -1;
    QoVec lastPos = {};
    float lastValue = 0.0f;
};
extern CharEffectSeamsRecord CharEffectSeams_Record;
void CharEffectSeamsResetForTests();
