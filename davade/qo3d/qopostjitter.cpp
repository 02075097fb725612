/*
 * Turns the current sub-pixel sample into a translation matrix and multiplies it onto a
 * projection.
 */
#include "davade/qo3d/qopostjitter.h"

#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostaccum.h"
#include "davade/qomath/qomtx.h"

const QoMtx* QoRndrGetJitterMatrix(QoRndrJitter* j) {
    if (!j || j->sampleCount < 2 || QoScreenWidth <= 0 || QoScreenHeight <= 0)
        return nullptr;
    // Keeps the index inside the stored offsets: with four samples, current 6 reads sample 2, and
    // a negative current reads sample 0.
    const int32_t count = j->sampleCount < kQoJitterSamples ? j->sampleCount : kQoJitterSamples;
    const int32_t i = j->current >= 0 ? j->current % count : 0;
    j->matrix = QoMtx{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    j->matrix.m[3][0] = j->offsets[i][0] / float(QoScreenWidth);
    j->matrix.m[3][1] = j->offsets[i][1] / float(QoScreenHeight);
    // Points into the object, so the next call overwrites it.
    return &j->matrix;
}

bool MotionAccumCameraSetUp(const QoMtx* projection, QoMtx* out) {
    const QoMtx* jitter = QoMotionAccumJitterQuery();
    if (!jitter || !projection || !out)
        return false;
    QoMtxMulD3DX(out, projection, jitter);
    return true;
}
