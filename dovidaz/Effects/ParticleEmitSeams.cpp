/*
 * Each accepted call overwrites one global record and raises its count, a null vector being stored
 * as zeros, and the test reset sets the whole record back to zero.
 */
#include "dovidaz/Effects/ParticleEmitSeams.h"

#include "davade/qocore/qoseams.h"

ParticleEmitRecord ParticleEmit_Record = {};

void Particles_Emit(int32_t kind, const QoVec* at, const QoVec* velocity, float perSecond) {
    if (kind < 0)
        return;
    QoSeamCall("Particles_Emit");
    ++ParticleEmit_Record.calls;
    ParticleEmit_Record.kind = kind;
    ParticleEmit_Record.at = at ? *at : QoVec{};
    ParticleEmit_Record.velocity = velocity ? *velocity : QoVec{};
    ParticleEmit_Record.perSecond = perSecond;
}

void ParticleEmitSeamsResetForTests() { ParticleEmit_Record = {}; }
