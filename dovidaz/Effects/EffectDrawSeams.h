// Drawing one of the game's effects at a point, before the effect drawing
// exists: the call notes itself in the seam log and is recorded.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Draws the effect `effect` with the matrix at the position. Recorded:
// "Effects_DrawAt".
void Effects_DrawAt(int32_t effect, const QoMtx* matrix, const QoVec* position);

struct EffectDrawRecord {
    int32_t draws = 0;
    int32_t effect = -1;
    const QoMtx* matrix = nullptr;
    QoVec position = {};
};
extern EffectDrawRecord EffectDraw_Record;

void EffectDrawSeamsResetForTests();
