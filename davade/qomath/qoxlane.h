// X-lane constants: four-float vectors whose x holds the value and whose y,
// z and w are 0, for vector arithmetic that works on the x lane.
#pragma once

#include "davade/qomath/qotypes.h"

// The largest finite float, the float epsilon 2^-23, 0.0001 and 9.999999e-9
// (bits 0x322BCC76, one step below the float nearest to 1e-8).
extern const QoVec4 QoXLaneFloatMax;
extern const QoVec4 QoXLaneFloatEpsilon;
extern const QoVec4 QoXLaneSmall;
extern const QoVec4 QoXLaneTiny;

// The irradiance sampler's 0.5, 1/3 and 1/51.
extern const QoVec4 QoXLaneIrradianceHalf;
extern const QoVec4 QoXLaneIrradianceThird;
extern const QoVec4 QoXLaneIrradiance51st;
