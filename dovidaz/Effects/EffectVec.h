// Small vector helpers by value for the effects' geometry (beams, decals).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cmath>

inline QoVec EffectVec_Sub(const QoVec& a, const QoVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline QoVec EffectVec_Add(const QoVec& a, const QoVec& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline QoVec EffectVec_Scale(const QoVec& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline QoVec EffectVec_Mid(const QoVec& a, const QoVec& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}
inline float EffectVec_Dot(const QoVec& a, const QoVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline QoVec EffectVec_Cross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along a; zero stays zero.
inline QoVec EffectVec_Unit(const QoVec& a) {
    const float m = std::sqrt(EffectVec_Dot(a, a));
    return m > 0.0f ? EffectVec_Scale(a, 1.0f / m) : QoVec{0.0f, 0.0f, 0.0f};
}
