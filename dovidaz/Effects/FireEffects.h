// Fire-and-forget effects before the effects system plays them: each firing
// is recorded so that callers can be checked.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// A fire-and-forget effect: the effect, where, a velocity (ripples take the
// mover's velocity; zero for the others) and a value.
struct EffectFire {
    int32_t effect;  // -1: none
    QoVec position;
    QoVec velocity;
    float value;
};

// Fires the effect; nothing for a null request or effect -1. Recorded: the
// seam log notes "Particles_FireEffect"; the calls and the first firings in
// order are kept.
void Particles_FireEffect(const EffectFire* fire);

constexpr int32_t kFireEffectHistory = 8;
struct FireEffectRecord {
    int32_t calls;
    EffectFire history[kFireEffectHistory];  // the first firings
};
extern FireEffectRecord Particles_FireEffectRecord;

void FireEffectsResetForTests();
