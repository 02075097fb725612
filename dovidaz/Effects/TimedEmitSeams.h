// Particle starts with two direction vectors and timed particle emission, as
// the game's character effect tables use them. Until the particle system runs
// them, each call is noted in the seam log and its values are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Starts a one-shot particle effect of the type at the position, shaped by
// two direction vectors; a non-null handle receives its handle.
void Particles_StartEffectAt(int32_t* handle, int32_t type, const QoVec* position,
                             const QoVec* directionA, const QoVec* directionB);
// Emits particles of the type for `duration` seconds at the target, placed by
// the matrix (null: the identity).
void Particles_EmitTimed(int32_t type, const QoVec* target, const QoMtx* matrix, float duration);
// The same with a matrix built from the identity turned about Z and then
// about Y by two 16-bit angles.
void Particles_EmitRotatedTimed(int32_t type, const QoVec* target, float duration, uint16_t angleZ,
                                uint16_t angleY);

struct TimedEmitRecord {
    int32_t calls;
    int32_t type;
    const QoVec* target;
    QoVec position;
    QoVec directions[2];
    QoMtx matrix;
    float duration;
    uint16_t angles[2];  // about Z, about Y
};
extern TimedEmitRecord TimedEmit_LastCall;
void TimedEmitSeamsResetForTests();
