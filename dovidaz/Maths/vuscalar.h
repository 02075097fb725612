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
