// The accumulation jitter: a list of sub-pixel sample offsets, one of which
// is current, turned into a matrix that shifts the projection by that
// offset, and the camera set-up that applies the motion-accumulation
// filter's jitter to a view's projection.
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

// The offset matrix of the object's current sample: identity but for its
// translation row (x / screen width, y / screen height, 0, 1). Null for no
// object, fewer than two samples or a screen of no size.
const QoMtx* QoRndrGetJitterMatrix(QoRndrJitter* jitter);

// The view installation's camera set-up: while the motion-accumulation
// filter is made and enabled with more than one jitter sample, `out` is the
// projection times its jitter matrix and the answer true; otherwise false and
// `out` untouched.
bool MotionAccumCameraSetUp(const QoMtx* projection, QoMtx* out);
