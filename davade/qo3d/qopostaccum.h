// The motion-accumulation filter's weights, the sub-pixel jitter of its
// sub-frames and the frame end's step query (the filter's class is in
// qopostfilter.h).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class QoMotionAccumFilterGen;
struct QoRndrJitter;

constexpr int32_t kQoMotionAccumWeights = 256;
constexpr int32_t kQoMotionAccumPhase = 3;        // its pass marker
constexpr float kQoMotionAccumJitterUnit = 0.5f;  // pixels

// Samples per frame taken within 1 to kQoMotionAccumWeights.
int32_t QoMotionAccumClampSamples(int32_t samples);
// The blend weights of sub-frames 0 to n-1 (n the clamped samples): the
// curve ((i + 1) / n)^bias normalised, then divided by its running sum, so
// that blending sub-frame i with weight i gives the weighted mean of 0 to i;
// all divided by the jitter count when the period is longer than n.
// Returns n.
int32_t QoMotionAccumWeights(int32_t samples, float bias, int32_t jitter, int32_t period,
                             float out[kQoMotionAccumWeights]);

// The sub-frame's offset in pixels for a jitter count (2, 3, 4, 8 or 16; any
// other gives none) at the counter.
void QoMotionAccumJitterOffset(int32_t count, int32_t counter, float* x, float* y);
// The filter's projection offset for its current sub-frame (the jitter
// object's matrix: identity but its translation row, offset / screen size);
// null for a jitter count of 1 or less.
const QoMtx* QoMotionAccumJitterMatrix(const QoMotionAccumFilterGen* filter);
// The jitter matrix of the created and enabled filter, null otherwise; the
// view installation multiplies it into the projection.
const QoMtx* QoMotionAccumJitterQuery();
// The jitter object the filter's matrix is made in.
extern QoRndrJitter QoMotionAccumJitter;

// Set when a new captured frame begins; the step query clears it.
extern uint8_t QoMotionAccumStepPending;
// The frame end's query of the next frame's time step: with the filter made
// and a step pending, clears the flag and answers the filter's sub-step with
// its flag; otherwise 0 with the flag 1.
float QoMotionAccumStepQuery(int32_t* flagOut);

void QoMotionAccumResetForTests();
