/*
 * Counts draw requests and keeps the arguments of the last one; a null position is recorded as the
 * zero vector.
 */
#include "dovidaz/Effects/EffectDrawSeams.h"

#include "davade/qocore/qoseams.h"

constinit EffectDrawRecord EffectDraw_Record;

void Effects_DrawAt(int32_t effect, const QoMtx* matrix, const QoVec* position) {
    QoSeamCall("Effects_DrawAt");
    EffectDrawRecord& r = EffectDraw_Record;
    ++r.draws;
    r.effect = effect;
    // Only the pointer is kept, not the matrix behind it.
    r.matrix = matrix;
    r.position = position ? *position : QoVec{};
}

void EffectDrawSeamsResetForTests() { EffectDraw_Record = EffectDrawRecord{}; }
