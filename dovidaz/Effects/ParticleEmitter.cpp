#include "dovidaz/Effects/ParticleEmitter.h"

#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/ParticleTypes.h"

#include <cmath>

ParticleEmitter::ParticleEmitter() {
    QoMtxSetIdentity(&worldMatrix);
    QoMtxSetIdentity(&placementMatrix);
    QoMtxSetIdentity(&emissionFrame);
}

void Particles_EmitterBounds(const ParticleType* type, ParticleEmitter* emitter) {
    if (!type || !emitter)
        return;
    emitter->worldMatrix = emitter->placementMatrix;
    emitter->worldMatrix.SetTranslation(emitter->position);

    const float on = type->onTime + type->randomOnTime;
    const float life = type->life;
    const float* sv = type->startVelocity;
    const float* v = type->emitterVariation;
    const float* rs = type->randomStart;
    const QoVec extent = {
        std::fabs(sv[0]) * on + v[0] * life + rs[0],
        std::fabs(sv[1]) * on + (v[1] + std::fabs(type->emitterVelocity)) * life + rs[1],
        v[2] * life + std::fabs(sv[2]) * on + rs[2],
    };
    QoVec turned;
    QoVecMtxRotate(&turned, &extent, &emitter->emissionFrame);
    const float grow = type->maxSize * 0.0001f;
    QoVec max = {
        std::fabs(turned.x) + grow + 0.2f,
        std::fabs(turned.y) + grow + 0.2f,
        std::fabs(turned.z) + grow + 0.2f,
    };
    QoVec min = {-max.x, -max.y, -max.z};
    const float fall = type->gravity * life * life;
    if (type->gravity > 0.0f)
        max.y += fall;
    else if (type->gravity < 0.0f)
        min.y += fall;
    float radius = max.x;
    if (max.y > radius)
        radius = max.y;
    if (max.z > radius)
        radius = max.z;
    if (-min.y > radius)
        radius = -min.y;
    emitter->boundsMin = min;
    emitter->boundsMax = max;
    emitter->boundsRadius = radius;
}
