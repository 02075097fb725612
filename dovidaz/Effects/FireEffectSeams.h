// Fire-and-forget particle effects as the game's character effects use them,
// before the effect system plays them: each call is noted in the seam log
// and the effects fired are recorded in order.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct ParticleFire {
    int32_t effect;  // -1: none
    QoVec position;
    float value;
};

// Fires the effect at the position; nothing for effect -1 (or below).
// Recorded: "Particles_FireEffect".
void Particles_FireEffect(const ParticleFire* fire);

constexpr int32_t kFireEffectRecordMax = 8;
struct FireEffectRecord {
    int32_t count;                             // effects fired
    ParticleFire fired[kFireEffectRecordMax];  // the first ones, in order
};
extern FireEffectRecord FireEffect_Record;

void FireEffectSeamsResetForTests();
