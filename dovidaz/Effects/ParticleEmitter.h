// The particle emitter record, as far as the effect scripts and the culling
// bounds use it: a running instance of a particle type at a place, with its
// placement and emission matrices and the box its particles can reach.
#pragma once

#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

struct ParticleType;

struct ParticleEmitter {
    FRAMEWORK_CLASS_ALLOCATION(ParticleEmitter, g_frameworkPool)

    VuMtx worldMatrix;      // placementMatrix with position as its translation
    VuMtx placementMatrix;  // rotation only; the translation lives in position
    VuMtx emissionFrame;    // rotation of the frame new particles start in
    int16_t type = 0;       // type index
    QoVec position = {0.0f, 0.0f, 0.0f};
    VuVec baseVelocity = {};  // added to every new particle
    uint16_t priority = 0;    // draw order
    int32_t colour = -1;      // colour index, -1 none
    float scale = 1.0f;
    uint8_t reverse = 0;
    float boundsRadius = 0.0f;  // 0: the bounds are to be worked out again
    QoVec boundsMin = {0.0f, 0.0f, 0.0f};
    QoVec boundsMax = {0.0f, 0.0f, 0.0f};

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
void Particles_EmitterBounds(const ParticleType* type, ParticleEmitter* emitter);
