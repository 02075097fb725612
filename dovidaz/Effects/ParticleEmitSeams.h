// Emitting particles of a kind at a point with a velocity, at a rate per
// second over the frame (nothing for a negative kind; a rate of -1 takes the
// kind's own rate). Recorded until the
// particle system takes them: the seam log notes "Particles_Emit", the calls
// and the last arguments.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

void Particles_Emit(int32_t kind, const QoVec* at, const QoVec* velocity, float perSecond);

// The hazard particles of mud sensed nearby.
constexpr int32_t kParticlesHazard = 1;

struct ParticleEmitRecord {
    int32_t calls;
    int32_t kind;
    QoVec at;
    QoVec velocity;  // zero for none
    float perSecond;
};
extern ParticleEmitRecord ParticleEmit_Record;

void ParticleEmitSeamsResetForTests();
