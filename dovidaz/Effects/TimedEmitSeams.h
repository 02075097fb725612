// Timed particle emission, as the game's character effect tables use it.
// Until the particle system runs it, each call is noted in the seam log and
// its values are kept.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Emits particles of the type for `duration` seconds at the target, placed by
// the matrix (null: the identity).
void Particles_EmitTimed(int32_t type, const QoVec* target, const QoMtx* matrix, float duration);

struct TimedEmitRecord {
    int32_t calls;
    int32_t type;
    const QoVec* target;
    QoMtx matrix;
    float duration;
};
extern TimedEmitRecord TimedEmit_LastCall;
void TimedEmitSeamsResetForTests();
