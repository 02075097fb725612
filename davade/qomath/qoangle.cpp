/*
 * Computes rounding, sine, arcsine and arctangent functions on radians and on 16-bit angles. The
 * trigonometric code folds its argument into a short interval, evaluates a fixed polynomial or
 * ratio there, then undoes the fold with an offset and a sign. The radian arcsine and arccosine
 * share one kernel, whose flag tells them which offset is still due, while the two-argument
 * arctangents build on QoATan. No state is kept between calls. The points where a value is rounded
 * to float are part of the results, so regrouping a sum can change the last bits.
 */
#include "davade/qomath/qoangle.h"

namespace {

// 24-bit fixed-point angle of QoSinf: 2^24 units per turn.
constexpr float kRadTo24 = 2670176.75f;
constexpr float k24ToRad = 3.74507039e-07f;
static_assert(std::bit_cast<uint32_t>(kRadTo24) == 0x4A22F983u);
static_assert(std::bit_cast<uint32_t>(k24ToRad) == 0x34C90FDBu);

// Taylor terms of QoSinf.
constexpr float kTaylorS3 = -0.166666672f;
constexpr float kTaylorS5 = 0.00833333377f;
constexpr float kTaylorS7 = -0.000198412701f;
constexpr float kTaylorS9 = 2.75573188e-06f;
static_assert(std::bit_cast<uint32_t>(kTaylorS3) == 0xBE2AAAABu);
static_assert(std::bit_cast<uint32_t>(kTaylorS5) == 0x3C088889u);
static_assert(std::bit_cast<uint32_t>(kTaylorS7) == 0xB9500D01u);
static_assert(std::bit_cast<uint32_t>(kTaylorS9) == 0x3638EF1Du);

// Series of QoSinCosf: 1/3!, 1/5!, 1/7!, 1/9!, 1/11! and 1/4!, 1/6!, 1/8!, 1/10!.
constexpr float kSin3 = 0.166666672f;
constexpr float kSin5 = 0.00833333377f;
constexpr float kSin7 = 0.000198412701f;
constexpr float kSin9 = 2.75573188e-06f;
constexpr float kSin11 = 2.50521079e-08f;
constexpr float kCos4 = 0.0416666679f;
constexpr float kCos6 = 0.00138888892f;
constexpr float kCos8 = 2.48015876e-05f;
constexpr float kCos10 = 0.0000002755732f;
static_assert(std::bit_cast<uint32_t>(kSin3) == 0x3E2AAAABu);
static_assert(std::bit_cast<uint32_t>(kSin5) == 0x3C088889u);
static_assert(std::bit_cast<uint32_t>(kSin7) == 0x39500D01u);
static_assert(std::bit_cast<uint32_t>(kSin9) == 0x3638EF1Du);
static_assert(std::bit_cast<uint32_t>(kSin11) == 0x32D7322Bu);
static_assert(std::bit_cast<uint32_t>(kCos4) == 0x3D2AAAABu);
static_assert(std::bit_cast<uint32_t>(kCos6) == 0x3AB60B61u);
static_assert(std::bit_cast<uint32_t>(kCos8) == 0x37D00D01u);
static_assert(std::bit_cast<uint32_t>(kCos10) == 0x3493F27Eu);

// Rational arcsine kernel: P(z) = z(z(z(z(P4 - P5 z) - P3) + P2) - P1),
// Q(z) = z(z(z(z(z - Q4) + Q3) - Q2) + Q1) - Q0.
constexpr float kAsP5 = 0.696745753f;
constexpr float kAsP4 = 10.1525221f;
constexpr float kAsP3 = 39.6888618f;
constexpr float kAsP2 = 57.2082291f;
constexpr float kAsP1 = 27.368494f;
constexpr float kAsQ4 = 23.8238583f;
constexpr float kAsQ3 = 150.952713f;
constexpr float kAsQ2 = 381.863037f;
constexpr float kAsQ1 = 417.144318f;
constexpr float kAsQ0 = 164.210968f;
static_assert(std::bit_cast<uint32_t>(kAsP5) == 0x3F325DEEu);
static_assert(std::bit_cast<uint32_t>(kAsP4) == 0x412270BBu);
static_assert(std::bit_cast<uint32_t>(kAsP3) == 0x421EC165u);
static_assert(std::bit_cast<uint32_t>(kAsP2) == 0x4264D53Au);
static_assert(std::bit_cast<uint32_t>(kAsP1) == 0x41DAF2ADu);
static_assert(std::bit_cast<uint32_t>(kAsQ4) == 0x41BE9743u);
static_assert(std::bit_cast<uint32_t>(kAsQ3) == 0x4316F3E5u);
static_assert(std::bit_cast<uint32_t>(kAsQ2) == 0x43BEEE78u);
static_assert(std::bit_cast<uint32_t>(kAsQ1) == 0x43D09279u);
static_assert(std::bit_cast<uint32_t>(kAsQ0) == 0x43243602u);

// Arctangent (degree 3 over degree 4 in g = f^2).
constexpr float kAtP3 = 0.837583005f;
constexpr float kAtP2 = -8.49462414f;
constexpr float kAtP1 = 20.5058556f;
constexpr float kAtP0 = 13.6887693f;
constexpr float kAtQ3 = 15.0240011f;
constexpr float kAtQ2 = 59.5784378f;
constexpr float kAtQ1 = 86.1573486f;
constexpr float kAtQ0 = 41.0663071f;
static_assert(std::bit_cast<uint32_t>(kAtP3) == 0x3F566BD7u);
static_assert(std::bit_cast<uint32_t>(kAtP2) == 0xC107E9FBu);
static_assert(std::bit_cast<uint32_t>(kAtP1) == 0x41A40BFEu);
static_assert(std::bit_cast<uint32_t>(kAtP0) == 0x415B0533u);
static_assert(std::bit_cast<uint32_t>(kAtQ3) == 0x4170624Fu);
static_assert(std::bit_cast<uint32_t>(kAtQ2) == 0x426E5052u);
static_assert(std::bit_cast<uint32_t>(kAtQ1) == 0x42AC5090u);
static_assert(std::bit_cast<uint32_t>(kAtQ0) == 0x422443E6u);

// Arcsine series of QoASinAng: pi/4 three units below the nearest float, and
// 1/6, 3/40, 5/112, 35/1152.
constexpr float kAsAngQuarterPi = 0.785398006f;
constexpr float kAsAng3 = 0.166666999f;
constexpr float kAsAng5 = 0.075000003f;
constexpr float kAsAng7 = 0.0446428992f;
constexpr float kAsAng9 = 0.0303818993f;
static_assert(std::bit_cast<uint32_t>(kAsAngQuarterPi) == 0x3F490FD8u);
static_assert(std::bit_cast<uint32_t>(kAsAng3) == 0x3E2AAAC1u);
static_assert(std::bit_cast<uint32_t>(kAsAng5) == 0x3D99999Au);
static_assert(std::bit_cast<uint32_t>(kAsAng7) == 0x3D36DB79u);
static_assert(std::bit_cast<uint32_t>(kAsAng9) == 0x3CF8E376u);

constexpr float kDivCapLimit = 0.01f;
static_assert(std::bit_cast<uint32_t>(kDivCapLimit) == 0x3C23D70Au);

// Truncation toward zero of a double to a 32-bit integer, saturating like
// QoFtoI (NaN gives 0).
int TruncToInt(double p) {
    // Values between -2147483649 and -2147483648 still truncate to INT32_MIN, so the lower bound
    // sits one unit further out and is itself excluded. Outside these bounds the cast would be
    // undefined.
    if (p < 2147483648.0 && p > -2147483649.0) {
        return static_cast<int>(p);
    }
    if (p != p) {
        return 0;
    }
    return p > 0.0 ? INT32_MAX : INT32_MIN;
}

// -1, 0 or 1.
float SignOf(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }

// The arcsine kernel shared by QoASinf and QoACosf: y and whether |x| >= 0.5.
float ASinKernel(float x, bool* upper) {
    // For |x| below 0.5 the result is asin(|x|). From 0.5 up it is asin(|x|) - pi/2, by asin(a) =
    // pi/2 - 2 asin(sqrt((1 - a) / 2)), which keeps z within 0..0.25 in both cases and leaves the
    // offset to the caller. |x| = 0.5 gives z = 0.25, w = -1 and y of about -1.0472.
    float ax = QoFabs(x);
    // Beyond +-1 the kernel reduces to w = 0; holding |x| at 1 keeps the
    // polynomials finite for huge inputs, where they would overflow to inf/inf.
    if (ax > 1.0f) {
        ax = 1.0f;
    }
    const float t = ax - 0.5f;
    float z;
    float w;
    *upper = t >= 0.0f;
    if (*upper) {
        z = static_cast<float>(0.5 * (1.0 - static_cast<double>(ax)));
        const float r = z > 0.0f ? std::sqrt(z) : 0.0f;
        w = -2.0f * r;
    } else {
        z = static_cast<float>(static_cast<double>(ax) * ax);
        w = ax;
    }
    const double d = z;
    const float p =
        static_cast<float>(d * (d * (d * (d * (kAsP4 - kAsP5 * d) - kAsP3) + kAsP2) - kAsP1));
    const float q =
        static_cast<float>(d * (d * (d * (d * (d - kAsQ4) + kAsQ3) - kAsQ2) + kAsQ1) - kAsQ0);
    const float r = QoSafeDiv(p, q);
    return static_cast<float>(w + static_cast<double>(w) * r);
}

}  // namespace

// The test is signed, so a negative b gives 5000 as well. The figure replaces the quotient and
// does not limit it: 100 / 0.0125 still gives about 8000.
float QoSafeDivCapped(float a, float b) { return b <= kDivCapLimit ? 5000.0f : QoSafeDiv(a, b); }

float QoAngleFoldFloat(float a) {
    if (!std::isfinite(a))
        return 0.0f;
    // Shifting by half a turn makes the fold a plain remainder. fmod keeps the sign of its first
    // argument, so a negative remainder needs a turn added: -40000 becomes -7232, then 58304, then
    // 25536.
    float r = std::fmod(a + 32768.0f, 65536.0f);
    if (r < 0.0f)
        r += 65536.0f;
    return r - 32768.0f;
}

float QoFloor(float x) {
    if (!(QoFabs(x) < 2147483648.0f)) {
        return x;
    }
    // QoFtoI truncates toward zero, which is too high for negative fractions: -2.5 gives f = -2
    // and d = -0.5, so 1 is taken off.
    const float f = static_cast<float>(QoFtoI(x));
    const float d = x - f;
    return d < 0.0f ? f - 1.0f : f;
}

float QoCeil(float x) {
    if (!(QoFabs(x) < 2147483648.0f)) {
        return x;
    }
    // Here truncation falls short only above zero: 2.5 gives f = 2 and d = -0.5, so 1 is added,
    // while -2.5 stays at -2.
    const float f = static_cast<float>(QoFtoI(x));
    const float d = f - x;
    return d < 0.0f ? f + 1.0f : f;
}

float QoTrunc(float x) {
    if (!(QoFabs(x) < 2147483648.0f)) {
        return x;
    }
    return static_cast<float>(QoFtoI(x));
}

float QoSinf(float x) {
    // The 24-bit count is the low 24 bits of the truncated product; it is
    // taken through 64 bits so that large arguments keep their true low bits
    // (beyond 2^63 the product is a multiple of 2^24 and the count is 0).
    const double p = static_cast<double>(x) * static_cast<double>(kRadTo24);
    uint32_t k = 0;
    // Casting a double outside the 64-bit range is undefined, hence the guard. NaN fails it too,
    // and k = 0 yields a sine of 0. A negative count wraps in two's complement: -1 becomes
    // 0xFFFFFF, one unit short of a full turn.
    if (p < 9223372036854775808.0 && p > -9223372036854775808.0) {
        k = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(p)) & 0xFFFFFFu);
    }
    // The fold leaves y within a quarter turn of zero. For 3/8 of a turn, 0x600000, u is 0x600000
    // again, so y is pi/4 and the sine about 0.7071.
    const uint32_t u = qo_detail::FoldQuarterWaves(k, 0x400000u);
    const float t = static_cast<float>(u) * k24ToRad;
    const float y = t - kQoHalfPi;
    return static_cast<float>(qo_detail::OddSeries9(y, kTaylorS3, kTaylorS5, kTaylorS7, kTaylorS9));
}

float QoCosf(float x) { return QoSinf(x + kQoHalfPi); }

void QoSinCosf(float x, float* sinOut, float* cosOut) {
    const float ax = std::fabs(x);
    // s = -1 for x < 0, else 1 (-0.0 included), built without a branch.
    const uint32_t negBit = static_cast<uint32_t>(x < 0.0f) << 31;
    const float s = std::bit_cast<float>(0x3F800000u | negBit);
    const float c1 = ax + kQoHalfPi;

    // n, the nearest multiple of pi, and odd = trunc(n / 2) - n / 2: -0.5
    // when n is odd, else 0. Multiples beyond the 32-bit range are whole
    // (and even) floats already.
    const float nearest = static_cast<float>(static_cast<double>(ax) * kQoInvPi + 0.5);
    float n = nearest;
    float odd = 0.0f;
    // The comparison is false for NaN and infinity too, so the cast sees only values an int can
    // hold, and both results become NaN for such input.
    if (nearest < 2147483648.0f) {
        const int ni = static_cast<int>(nearest);
        n = static_cast<float>(ni);
        odd = -0.5f * static_cast<float>(ni & 1);
    }

    const double npi = static_cast<double>(n) * kQoPi;
    const float u = static_cast<float>(ax - npi);
    const float w = static_cast<float>((c1 - npi) - kQoHalfPi);
    const float u2 = u * u;
    const float w2 = w * w;

    const double du2 = u2;
    const float p = static_cast<float>(
        du2 * (-kSin3 + du2 * (kSin5 + du2 * (-kSin7 + du2 * (kSin9 - du2 * kSin11)))));
    // An odd n flips both signs: odd = -0.5 turns s into -s here and 1 into -1 for the cosine. For
    // x = -4, s is -1 and n is 1, so u is about 0.8584, the sign +1 and the sine about 0.7568.
    const float sinSign = s + 4.0f * s * odd;
    *sinOut = static_cast<float>((u + static_cast<double>(u) * p) * sinSign);

    const double dw2 = w2;
    // These are the cosine terms from w^4 on, divided by w^2. The -0.5 in the next step supplies
    // the w^2 / 2 term, and the leading 1 is added last.
    const double q = dw2 * (kCos4 + dw2 * (-kCos6 + dw2 * (kCos8 - dw2 * kCos10)));
    const float tail = static_cast<float>(dw2 * (q - 0.5));
    const float cosAbs = 1.0f + tail;
    *cosOut = cosAbs * (1.0f + 4.0f * odd);
}

float QoTanf(float x) {
    float s;
    float c;
    QoSinCosf(x, &s, &c);
    return QoSafeDiv(s, c);
}

float QoASinf(float x) {
    bool upper;
    float y = ASinKernel(x, &upper);
    if (upper) {
        y = y + kQoHalfPi;
    }
    return x < 0.0f ? -y : y;
}

float QoACosf(float x) {
    bool upper;
    const float y = ASinKernel(x, &upper);
    // 2k and 2m are the offsets still due: pi and 0 in the upper half, pi/2 for both signs in the
    // lower. For -0.5, y is about -1.0472 and the result pi - 1.0472 = 2.0944.
    const float k = upper ? kQoHalfPi : kQoQuarterPi;
    const float m = upper ? 0.0f : kQoQuarterPi;
    return x < 0.0f ? 2.0f * k + y : 2.0f * m - y;
}

float QoATan(float x) {
    const float ax = QoFabs(x);
    // From |x| = 1 up the work is done on 1/|x|, since atan(a) = pi/2 - atan(1/a). This keeps f
    // within 0..1, and an infinite x gives f = 0.
    const bool inverted = ax - 1.0f >= 0.0f;
    float f = ax;
    if (inverted) {
        f = ax == 0.0f ? 0.0f : 1.0f / ax;
    }
    // f at or above 2 - sqrt(3) is reduced by (sqrt(3) f - 1) / (sqrt(3) + f).
    const float g0 = static_cast<float>((static_cast<double>(f) - 2.0) + kQoSqrt3);
    const bool reduced = g0 >= 0.0f;
    if (reduced) {
        const float num = static_cast<float>((static_cast<double>(kQoSqrt3Minus1) * f - 1.0) + f);
        const float den = kQoSqrt3 + f;
        f = QoSafeDiv(num, den);
    }
    const float g = f * f;
    const double d = g;
    const float p = static_cast<float>(d * (d * (d * (kAtP2 - kAtP3 * d) - kAtP1) - kAtP0));
    const float q = static_cast<float>(d * (d * (d * (d + kAtQ3) + kAtQ2) + kAtQ1) + kAtQ0);
    float y = static_cast<float>(f + static_cast<double>(f) * QoSafeDiv(p, q));
    // The sign change must come before the offset: a value both inverted and reduced needs pi/2 -
    // (pi/6 + y) = pi/3 - y. For x = 1, f is reduced to about 0.268, y becomes -0.2618 and the
    // result 0.7854.
    if (inverted) {
        y = -y;
    }
    if (reduced) {
        y = y + (inverted ? kQoThirdPi : kQoSixthPi);
    } else if (inverted) {
        y = y + kQoHalfPi;
    }
    return x < 0.0f ? -y : y;
}

float QoATan2(float y, float x) {
    // This test comes first so that (0, 0) gives 0; the next one would give pi/2 for it.
    if (y == 0.0f) {
        return x >= 0.0f ? 0.0f : kQoPi;
    }
    if (QoFabs(x) - kQoMinNormal < 0.0f) {
        return y >= 0.0f ? kQoHalfPi : -kQoHalfPi;
    }
    const float a = QoATan(QoSafeDiv(y, x));
    if (x >= 0.0f) {
        return a;
    }
    // QoATan covers only the right half plane, so for x < 0 the angle is moved by pi according to
    // the sign of y: (-1, -1) gives pi/4 - pi.
    return y >= 0.0f ? a + kQoPi : a - kQoPi;
}

// The cosine is exactly 0 at 0x4000 and 0xC000, which gives +infinity and -infinity, whereas
// QoTanf returns 0 for a zero cosine.
float QoTanAng(int a) { return QoSinAng(a) / QoCosAng(a); }

int QoASinAng(float x) {
    const float ax = QoFabs(x);
    const float oneMinus = static_cast<float>(1.0 - static_cast<double>(x) * x);
    const float c = oneMinus > 0.0f ? std::sqrt(oneMinus) : 0.0f;
    // The series runs on the smaller of |x| and sqrt(1 - x^2), which is at most about 0.7071.
    // Beyond +-1, c is 0 and the result holds at a quarter turn.
    const float m = ax > c ? c : ax;
    const float sA = SignOf(ax - kQoInvSqrt2);
    const float sx = SignOf(x);
    const float t = m * sx * sA;
    // Below 1/sqrt(2), b is 0 and t is -x, so v is asin(x). Above it, b is 2 with the sign of x
    // and the series is taken off pi/2. For x = 0.5, v is about 0.52359, which scales to 5461.2
    // and truncates to 5461.
    const float b = sx + sx * sA;
    const double series = qo_detail::OddSeries9(t, kAsAng3, kAsAng5, kAsAng7, kAsAng9);
    const double v = b * static_cast<double>(kAsAngQuarterPi) - series;
    return TruncToInt(v * kQoASinToAng);
}

int QoACosAng(float x) { return (0x4000 - QoASinAng(x)) & 0xFFFF; }

int QoATan2Ang(float y, float x) {
    // The product is exact in double, so it truncates as the true value does.
    return TruncToInt(static_cast<double>(QoATan2(y, x)) * kQoRadToAng);
}

int QoAngleTurnA(int bearing, int turn) {
    // The sum is formed unsigned because signed overflow is undefined. Wrapping keeps the low 16
    // bits right for any input: 0xFFF0 turned by 0x20 gives 0x10.
    return static_cast<int>((static_cast<uint32_t>(bearing) + static_cast<uint32_t>(turn)) &
                            0xFFFFu);
}

int QoAngleTurnB(int bearing, int turn) {
    return static_cast<int>((static_cast<uint32_t>(bearing) - static_cast<uint32_t>(turn)) &
                            0xFFFFu);
}
