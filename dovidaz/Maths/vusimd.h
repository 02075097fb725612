// The framework's lane constants: the first eight of the engine's set, under
// the framework's own names.
#pragma once

#include "davade/qomath/qosimd.h"

namespace VuSimd {

inline constexpr const QoSimdVec& MaskX = QoSimdVec::MaskX;
inline constexpr const QoSimdVec& MaskY = QoSimdVec::MaskY;
inline constexpr const QoSimdVec& MaskZ = QoSimdVec::MaskZ;
inline constexpr const QoSimdVec& MaskW = QoSimdVec::MaskW;
inline constexpr const QoSimdVec& UnitW = QoSimdVec::UnitW;
inline constexpr const QoSimdVec& UnitZ = QoSimdVec::UnitZ;
inline constexpr const QoSimdVec& UnitY = QoSimdVec::UnitY;
inline constexpr const QoSimdVec& UnitX = QoSimdVec::UnitX;

}  // namespace VuSimd
