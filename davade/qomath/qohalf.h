// The engine's 16-bit half floats and packed normals.
//
// A half is bit 15 the sign, bits 10-14 an exponent E biased by 15 and bits
// 0-9 a mantissa M: (-1)^sign * 2^(E - 15) * (1 + M / 1024) for every E from
// 0 to 31, except that the all-zero pattern is zero. There are no denormals,
// infinities or NaNs: the smallest magnitude is 2^-15, the largest 131008.
// Conversion from float truncates the mantissa and clamps the exponent.
#pragma once

#include <bit>
#include <cstdint>

#include "davade/qomath/qotypes.h"

// Float to half: the exponent clamped to 0..31 and the mantissa truncated to
// its top 10 bits. Zero gives 0x0000, negative zero 0x8000.
inline uint16_t QoFloatToHalf(float f) {
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    int e = static_cast<int>((bits >> 23) & 0xFFu) - 112;
    e = e < 0 ? 0 : (e > 31 ? 31 : e);
    return static_cast<uint16_t>(((bits >> 16) & 0x8000u) | (static_cast<uint32_t>(e) << 10) |
                                 ((bits & 0x7FFFFFu) >> 13));
}

// The float bit pattern of a half (its low 16 bits), without a branch: only
// the pattern 0 reads as 0.0. Exponent and mantissa move up together and the
// bias difference 112 is added to the exponent, which cannot carry into the
// sign.
inline uint32_t QoHalfToFloatBits(uint32_t h) {
    h &= 0xFFFFu;
    const uint32_t bits = ((h & 0x8000u) << 16) | (((h & 0x7FFFu) << 13) + (112u << 23));
    const uint32_t keep = 0u - static_cast<uint32_t>(h != 0);
    return bits & keep;
}

inline float QoHalfToFloatReg(uint32_t h) { return std::bit_cast<float>(QoHalfToFloatBits(h)); }

inline float QoHalfToFloat(uint16_t h) { return QoHalfToFloatReg(h); }

// The colour word 0xAARRGGBB of a unit normal: R, G, B = trunc((n + 1) *
// 127.5) of x, y, z and A = trunc(alpha * 255), added up without masking, so
// the normal must lie in -1..1 and alpha in 0..1.
uint32_t QoNormalToColour(const QoVec* n, float alpha);
