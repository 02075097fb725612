/*
 * Logs effect firings and keeps copies of the first ones in a global record.
 */
#include "dovidaz/Effects/FireEffects.h"

#include "davade/qocore/qoseams.h"

constinit FireEffectRecord Particles_FireEffectRecord = {};

void Particles_FireEffect(const EffectFire* fire) {
    if (!fire || fire->effect == -1)
        return;
    QoSeamCall("Particles_FireEffect");
    // calls doubles as the next free index until the history holds 8.
    if (Particles_FireEffectRecord.calls < kFireEffectHistory)
        Particles_FireEffectRecord.history[Particles_FireEffectRecord.calls] = *fire;
    ++Particles_FireEffectRecord.calls;
}

void FireEffectsResetForTests() { Particles_FireEffectRecord = FireEffectRecord{}; }
