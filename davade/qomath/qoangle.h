// Scalar helpers and trigonometry, on radians and on 16-bit angles.
//
// A 16-bit angle counts 1/65536 of a turn: 0x4000 is a right angle, 0x8000 a
// half turn. Functions take it in an int and use only its low 16 bits, so any
// integer is a valid angle. Inputs and results are single precision; the
// sines and arcsines are fixed polynomial or rational approximations whose
// coefficients and folds are part of their results (a quarter turn gives
// exactly 1.0, a half turn exactly 0.0). Each step whose value is rounded to
// single precision is stored as a float; the sums and products between those
// steps are formed in double precision and rounded once where they end.
//
// The hottest helpers are inline below; the rest live in qoangle.cpp.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Angle and float constants, checked against their bit patterns.
inline constexpr float kQoAngToRad = 9.58738019e-05f;  // 2*pi / 65536
inline constexpr float kQoRadToAng = 10430.3779f;      // 65536 / (2*pi)
inline constexpr float kQoASinToAng = 10430.4004f;     // makes asin(1) exactly 0x4000
inline constexpr float kQoPi = 3.14159274f;
inline constexpr float kQoHalfPi = 1.57079637f;
inline constexpr float kQoThirdPi = 1.04719758f;
inline constexpr float kQoQuarterPi = 0.785398185f;
inline constexpr float kQoSixthPi = 0.52359879f;
inline constexpr float kQoInvPi = 0.318309873f;
inline constexpr float kQoInvSqrt2 = 0.707106769f;
inline constexpr float kQoSqrt3 = 1.73205078f;
inline constexpr float kQoSqrt3Minus1 = 0.732050776f;
inline constexpr float kQoMinNormal = 1.17549435e-38f;

static_assert(std::bit_cast<uint32_t>(kQoAngToRad) == 0x38C90FDBu);
static_assert(std::bit_cast<uint32_t>(kQoRadToAng) == 0x4622F983u);
static_assert(std::bit_cast<uint32_t>(kQoASinToAng) == 0x4622F99Au);
static_assert(std::bit_cast<uint32_t>(kQoPi) == 0x40490FDBu);
static_assert(std::bit_cast<uint32_t>(kQoHalfPi) == 0x3FC90FDBu);
static_assert(std::bit_cast<uint32_t>(kQoThirdPi) == 0x3F860A92u);
static_assert(std::bit_cast<uint32_t>(kQoQuarterPi) == 0x3F490FDBu);
static_assert(std::bit_cast<uint32_t>(kQoSixthPi) == 0x3F060A92u);
static_assert(std::bit_cast<uint32_t>(kQoInvPi) == 0x3EA2F983u);
static_assert(std::bit_cast<uint32_t>(kQoInvSqrt2) == 0x3F3504F3u);
static_assert(std::bit_cast<uint32_t>(kQoSqrt3) == 0x3FDDB3D7u);
static_assert(std::bit_cast<uint32_t>(kQoSqrt3Minus1) == 0x3F3B67AEu);
static_assert(std::bit_cast<uint32_t>(kQoMinNormal) == 0x00800000u);

// ---- Float helpers --------------------------------------------------------

// b when a >= 0 (-0.0 included), else c; an unordered a gives c.
inline float QoFSel(float a, float b, float c) { return a >= 0.0f ? b : c; }

// Negative values negated; -0.0 and NaN come back as they are.
inline float QoFabs(float x) { return x < 0.0f ? -x : x; }

// a when strictly greater (or smaller), else b: ties and NaN give b.
inline float QoFMax(float a, float b) { return a > b ? a : b; }
inline float QoFMin(float a, float b) { return a < b ? a : b; }

// a / b, or 0 when the float product a * b is 0 (which covers b == 0 and
// products that underflow).
inline float QoSafeDiv(float a, float b) {
    const float p = a * b;
    return p == 0.0f ? 0.0f : a / b;
}

// 5000 when b <= 0.01, else QoSafeDiv(a, b).
float QoSafeDivCapped(float a, float b);

// A 16-bit angle held in a float folded into [-32768, 32768) by whole turns
// of 65536 (half a turn gives -32768); 0 for a value that is not finite.
float QoAngleFoldFloat(float a);

// x truncated toward zero to a 32-bit integer. Values beyond the 32-bit range
// saturate to INT32_MIN / INT32_MAX and NaN gives 0, so every float converts.
inline int QoFtoI(float x) {
    if (x < 2147483648.0f && x >= -2147483648.0f) {
        return static_cast<int>(x);
    }
    if (x != x) {
        return 0;
    }
    return x > 0.0f ? INT32_MAX : INT32_MIN;
}

// Largest integer value not above x, smallest not below, x truncated toward
// zero, all as floats. Values of 2^31 and beyond are integers already and come
// back unchanged (as does NaN).
float QoFloor(float x);
float QoCeil(float x);
float QoTrunc(float x);

// Square root and its reciprocal for x > 0, else 0.
inline float QoSqrt(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }
inline float QoRSqrt(float x) { return x > 0.0f ? 1.0f / std::sqrt(x) : 0.0f; }

// 1.0 for x > 0, -1.0 for x < 0, 0.0 for zero and NaN.
inline float QoFSign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// ---- Trigonometry on radians ----------------------------------------------

float QoSinf(float x);                                  // 24-bit fold, Taylor terms
float QoCosf(float x);                                  // QoSinf(x + pi/2)
void QoSinCosf(float x, float* sinOut, float* cosOut);  // shared reduction by pi
float QoTanf(float x);                                  // sin / cos through QoSafeDiv
float QoASinf(float x);                                 // -pi/2..pi/2, saturating
float QoACosf(float x);                                 // 0..pi, saturating
float QoATan(float x);                                  // -pi/2..pi/2
float QoATan2(float y, float x);                        // angle of (x, y), -pi..pi

// ---- Trigonometry on 16-bit angles ----------------------------------------

inline constexpr float kQoSinAngC3 = -0.166666567f;
inline constexpr float kQoSinAngC5 = 0.0083330255f;
inline constexpr float kQoSinAngC7 = -0.000198074136f;
inline constexpr float kQoSinAngC9 = 2.60188699e-06f;
static_assert(std::bit_cast<uint32_t>(kQoSinAngC3) == 0xBE2AAAA4u);
static_assert(std::bit_cast<uint32_t>(kQoSinAngC5) == 0x3C08873Eu);
static_assert(std::bit_cast<uint32_t>(kQoSinAngC7) == 0xB94FB21Fu);
static_assert(std::bit_cast<uint32_t>(kQoSinAngC9) == 0x362E9C14u);

namespace qo_detail {

// Folds a count v of a turn of 4 * quarter units so that the wanted sine is
// the one at (result - quarter): the quarter waves 0..1 map to 1..2, 1..3 to
// 2..0 and 3..4 to 0..1.
constexpr uint32_t FoldQuarterWaves(uint32_t v, uint32_t quarter) {
    const uint32_t threeQuarters = 3u * quarter;
    if (v > threeQuarters) {
        return v - threeQuarters;
    }
    if (v > quarter) {
        return threeQuarters - v;
    }
    return v + quarter;
}

// y + c3 y^3 + c5 y^5 + c7 y^7 + c9 y^9, added in that order in double
// precision; callers round the sum once.
constexpr double OddSeries9(double y, float c3, float c5, float c7, float c9) {
    const double y2 = y * y;
    const double y3 = y2 * y;
    const double y5 = y3 * y2;
    const double y7 = y5 * y2;
    const double y9 = y7 * y2;
    return y + c3 * y3 + c5 * y5 + c7 * y7 + c9 * y9;
}

}  // namespace qo_detail

// Sine of a 16-bit angle: fold the quarter waves onto one, then an odd
// degree-9 polynomial in y = t - pi/2. Exactly 0, 1, 0, -1 at the four
// right angles. A constant expression, so fixed directions can be worked out
// at compile time.
constexpr float QoSinAng(int a) {
    const uint32_t u = qo_detail::FoldQuarterWaves(static_cast<uint32_t>(a) & 0xFFFFu, 0x4000u);
    const float t = static_cast<float>(u) * kQoAngToRad;
    const float y = t - kQoHalfPi;
    return static_cast<float>(
        qo_detail::OddSeries9(y, kQoSinAngC3, kQoSinAngC5, kQoSinAngC7, kQoSinAngC9));
}

// QoSinAng(a + 0x4000), the sum wrapping like the angle does.
constexpr float QoCosAng(int a) {
    return QoSinAng(static_cast<int>(static_cast<uint32_t>(a) + 0x4000u));
}

// A count of angle units (radians x kQoRadToAng, turns x 65536) truncated
// toward zero to a 16-bit angle. The count goes through 64 bits, so a large
// one wraps like the angle rather than overflowing; beyond 9e18 (and NaN) it
// gives 0.
inline int QoAngFromUnits(float units) {
    if (!(units < 9.0e18f && units > -9.0e18f))
        return 0;
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(units)) & 0xFFFFu);
}

// sin / cos, unguarded: a right angle divides by exactly zero (infinity).
float QoTanAng(int a);

// Arcsine as a signed angle count, -0x4000..0x4000 (1.0 gives exactly 0x4000).
int QoASinAng(float x);

// 0x4000 - QoASinAng(x) as a 16-bit angle: 0 for 1, 0x8000 for -1.
int QoACosAng(float x);

// QoATan2(y, x) * 10430.3779 truncated toward zero, -32767..32767
// ((1, 0) gives 16383, one short of a right angle).
int QoATan2Ang(float y, float x);

// (a - b) on 16 bits, read as signed: -0x8000..0x7FFF, a half turn -0x8000.
inline int QoAngleDiff(int a, int b) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

// The bearing turned by `turn` one way (A: bearing + turn) and the other
// way (B: bearing - turn), wrapped to 16 bits (0..0xFFFF).
int QoAngleTurnA(int bearing, int turn);
int QoAngleTurnB(int bearing, int turn);
