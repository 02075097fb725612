/*
 * Logs accepted effects and copies their requests into a global record.
 */
#include "dovidaz/Effects/FireEffectSeams.h"

#include "davade/qocore/qoseams.h"

constinit FireEffectRecord FireEffect_Record = {};

void Particles_FireEffect(const ParticleFire* fire) {
    if (!fire || fire->effect < 0)
        return;
    QoSeamCall("Particles_FireEffect");
    FireEffectRecord& r = FireEffect_Record;
    // A ninth effect raises count to 9 but is not stored.
    if (r.count < kFireEffectRecordMax)
        r.fired[r.count] = *fire;
    ++r.count;
}

void FireEffectSeamsResetForTests() { FireEffect_Record = FireEffectRecord{}; }
