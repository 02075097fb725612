// The accumulation jitter of the post-processing code: a list of sub-pixel
// sample offsets, one of which is current, turned into a matrix that shifts
// the projection by that offset. The view installation asks for it while the
// object exists and is enabled.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kQoJitterSamples = 16;

struct QoRndrJitter {
    uint8_t enable;
    int32_t sampleCount;                 // offsets in use (at most kQoJitterSamples)
    int32_t current;                     // the sample of this frame
    float offsets[kQoJitterSamples][2];  // in pixels of the current screen
    QoMtx matrix;                        // the last matrix handed out
};

// The jitter object, null while there is none.
extern QoRndrJitter* QoRndrJitterObject;

// The offset matrix of the object's current sample: identity but for its
// translation row (2 x / screen width, -2 y / screen height, 0, 1), which
// shifts clip-space x and y by that many pixels. Null for no object, fewer
// than two samples or a screen of no size.
const QoMtx* QoRndrGetJitterMatrix(QoRndrJitter* jitter);

void QoRndrJitterResetForTests();
