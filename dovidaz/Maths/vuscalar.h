// The framework's names for the engine's scalar helpers. Each is a reference
// to the one engine function, so both names call the same code.
#pragma once

#include "davade/qomath/qoangle.h"

inline constexpr auto& VuFabs = QoFabs;
inline constexpr auto& VuSafeDiv = QoSafeDiv;
inline constexpr auto& VuFloor = QoFloor;
inline constexpr auto& VuSqrt = QoSqrt;
inline constexpr auto& VuSinAng = QoSinAng;
inline constexpr auto& VuASin = QoASinAng;  // arcsine as a 16-bit angle
inline constexpr auto& VuATan2 = QoATan2;

// One float: the result of VuVec::Dot4, compared against thresholds by the
// plane tests.
struct VuScalar {
    float value;

    void Set(float v) { value = v; }
    float Get() const { return value; }
    void Negated(float* out) const { *out = -value; }
    bool Less(float other) const { return value < other; }
    // Truncated toward zero; beyond the 32-bit range it saturates, NaN gives 0.
    int ToInt(int* out) const { return *out = QoFtoI(value); }
    static void Zero(float* out) { *out = 0.0f; }
};
