/*
 * Implements pointer-based vector arithmetic for three and four components, plus sign, remainder,
 * power-of-two and cached power helpers. Small operations feed the larger ones: distances subtract
 * and then take a dot product with itself, while the in-place and accumulate forms pass their
 * first argument as both source and destination. That works because results are built in full
 * before the destination is written. The vector functions keep nothing between calls; the
 * near-compare tolerance and the power ring are the only state, held in plain globals without
 * locking, so threads sharing them need outside synchronisation.
 */
#include "davade/qomath/qovec.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "davade/qomath/qoangle.h"

namespace {

// Tolerance of QoFloatNear.
constexpr float kFloatNearDefault = 0.01f;
float g_floatNearTol = kFloatNearDefault;

// The power cache: a ring of (a, b, a^b). Empty entries hold NaN keys, which
// never compare equal to anything.
struct PowEntry {
    float a;
    float b;
    float result;
};
// The lookup walks all of these slots on a miss, so a larger ring makes each miss dearer. The
// initialiser of g_powCache lists one entry per slot and must grow with this number, or the added
// slots start with zero keys instead of NaN.
constexpr int kPowCacheSize = 32;
constexpr PowEntry kPowEmpty = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
PowEntry g_powCache[kPowCacheSize] = {
    kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty,
    kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty,
    kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty,
    kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty, kPowEmpty};
// Slot the next miss overwrites, 0..31. Entries leave in the order they were stored; a hit does
// not renew an entry.
int g_powNext = 0;

// 2^30 is the largest power of two an int can hold.
constexpr int kPow2Limit = 1 << 30;

}  // namespace

void QoVecAdd(QoVec* dst, const QoVec* a, const QoVec* b) {
    *dst = {a->x + b->x, a->y + b->y, a->z + b->z};
}

void QoVecSub(QoVec* dst, const QoVec* a, const QoVec* b) {
    *dst = {a->x - b->x, a->y - b->y, a->z - b->z};
}

void QoVecNeg(QoVec* dst, const QoVec* v) { *dst = {-v->x, -v->y, -v->z}; }

void QoVecScale(QoVec* dst, const QoVec* v, float s) { *dst = {v->x * s, v->y * s, v->z * s}; }

void QoVecSMul(QoVec* dst, float s, const QoVec* v) { QoVecScale(dst, v, s); }

QoVec* QoVecScaleInPlace(QoVec* v, float s) {
    QoVecScale(v, v, s);
    return v;
}

// The zero test also catches -0. Other divisors go through the reciprocal, so results can differ
// in the last bit from dividing each component.
void QoVecDivScalar(QoVec* dst, const QoVec* v, float s) {
    if (s == 0.0f) {
        *dst = {0.0f, 0.0f, 0.0f};
        return;
    }
    QoVecScale(dst, v, 1.0f / s);
}

void QoVecAddScaled(QoVec* dst, const QoVec* a, const QoVec* b, float s) {
    *dst = {a->x + b->x * s, a->y + b->y * s, a->z + b->z * s};
}

QoVec* QoVecAccumScaled(QoVec* a, const QoVec* b, float s) {
    QoVecAddScaled(a, a, b, s);
    return a;
}

QoVec* QoVecAddInPlace(QoVec* a, const QoVec* b) {
    QoVecAdd(a, a, b);
    return a;
}

void QoVecCross(QoVec* dst, const QoVec* a, const QoVec* b) {
    *dst = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

// (b - a) x (c - a), with a length of twice the triangle's area. For a = (0, 0, 0), b = (1, 0, 0),
// c = (0, 1, 0) it gives (0, 0, 1); QoVecTriNormalUnit gives (0, 0, -1) for the same corners.
void QoVecTriNormal(QoVec* dst, const QoVec* a, const QoVec* b, const QoVec* c) {
    QoVec ab;
    QoVec ac;
    QoVecSub(&ab, b, a);
    QoVecSub(&ac, c, a);
    QoVecCross(dst, &ab, &ac);
}

void QoVecTriNormalUnit(QoVec* dst, const QoVec* a, const QoVec* b, const QoVec* c) {
    // (c - a) x (b - a): the same triangle walked the other way round.
    QoVecTriNormal(dst, a, c, b);
    // A triangle without area has a zero cross product, which stays zero here.
    QoVecNorm(dst, dst);
}

float QoVecDot(const QoVec* a, const QoVec* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float QoVecMagSqr(const QoVec* v) { return QoVecDot(v, v); }

float QoVecMag(const QoVec* v) { return std::sqrt(QoVecMagSqr(v)); }

float QoVecXZMag(const QoVec* v) { return QoSqrt(v->x * v->x + v->z * v->z); }

float QoVecDistOnly(const QoVec* a, const QoVec* b) { return QoSqrt(QoVecDistSqrOnly(a, b)); }

// The difference is a - b, pointing from b to a. It is formed in a local first, so diff may be
// null or may be one of the inputs.
float QoVecDistSqr(const QoVec* a, const QoVec* b, QoVec* diff) {
    QoVec d;
    QoVecSub(&d, a, b);
    if (diff != nullptr) {
        *diff = d;
    }
    return QoVecMagSqr(&d);
}

float QoVecDistSqrOnly(const QoVec* a, const QoVec* b) { return QoVecDistSqr(a, b, nullptr); }

float QoVecXZDistSqr(const QoVec* a, const QoVec* b, QoVec* diff) {
    const float dx = a->x - b->x;
    const float dz = a->z - b->z;
    if (diff != nullptr) {
        *diff = {dx, 0.0f, dz};
    }
    return dx * dx + dz * dz;
}

float QoVecDistXZ(const QoVec* a, const QoVec* b, QoVec* diff) {
    const float d = QoVecXZDistSqr(a, b, diff);
    // The comparison is false for 0 and for NaN, so both come back as 0.
    return d > 0.0f ? std::sqrt(d) : 0.0f;
}

// Works relative to a. For a = (0, 0, 0), b = (10, 0, 0), p = (13, 4, 0), t is 130 / 100 = 1.3,
// clamped to 1; the closest point is b and the result 3 * 3 + 4 * 4 = 25.
float QoPointSegDist(const QoVec* a, const QoVec* b, const QoVec* p, QoVec* closest) {
    const float dx = b->x - a->x, dy = b->y - a->y, dz = b->z - a->z;
    const float px = p->x - a->x, py = p->y - a->y, pz = p->z - a->z;
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    float t = 0.0f;
    // Two equal ends would divide by zero; t then stays 0, which selects a.
    if (lengthSq > 0.0f) {
        t = (px * dx + py * dy + pz * dz) / lengthSq;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    if (closest)
        *closest = {a->x + dx * t, a->y + dy * t, a->z + dz * t};
    // Uses only locals, so the result holds even when closest is p or an end of the segment.
    const float ex = px - dx * t, ey = py - dy * t, ez = pz - dz * t;
    return ex * ex + ey * ey + ez * ez;
}

QoVec* QoVecNorm(QoVec* dst, const QoVec* v) {
    const float ms = QoVecMagSqr(v);
    // Components so small that their squares underflow, such as 1e-30, count as zero length and
    // give a zero vector.
    const float r = ms > 0.0f ? 1.0f / std::sqrt(ms) : 0.0f;
    QoVecScale(dst, v, r);
    return dst;
}

float QoVecNormMag(QoVec* dst, const QoVec* v) {
    const float len = QoSqrt(QoVecMagSqr(v));
    const float r = len > 0.0f ? 1.0f / len : 0.0f;
    QoVecScale(dst, v, r);
    return len;
}

// Divides each component by the length where QoVecNormMag multiplies by a reciprocal, so the two
// can differ in the last bits.
float QoVecNormMagDiv(QoVec* dst, const QoVec* v) {
    const float len = std::sqrt(QoVecMagSqr(v));
    if (len == 0.0f) {
        *dst = {0.0f, 0.0f, 0.0f};
        return len;
    }
    *dst = {v->x / len, v->y / len, v->z / len};
    return len;
}

// When a comparison involves NaN it is false and b's component is taken, so swapping a and b can
// change the result.
void QoVecMax(QoVec* dst, const QoVec* a, const QoVec* b) {
    *dst = {b->x < a->x ? a->x : b->x, b->y < a->y ? a->y : b->y, b->z < a->z ? a->z : b->z};
}

void QoVecMin(QoVec* dst, const QoVec* a, const QoVec* b) {
    *dst = {b->x > a->x ? a->x : b->x, b->y > a->y ? a->y : b->y, b->z > a->z ? a->z : b->z};
}

// The weight t belongs to a. With a.x = 10, b.x = 20 and t = 0.25 this gives 17.5, where
// QoVecLerpTo gives 12.5.
void QoVecLerp(QoVec* dst, const QoVec* a, const QoVec* b, float t) {
    *dst = {b->x + (a->x - b->x) * t, b->y + (a->y - b->y) * t, b->z + (a->z - b->z) * t};
}

void QoVecLerpTo(QoVec* dst, const QoVec* a, const QoVec* b, const float* t) {
    const float s = *t;
    *dst = {a->x + (b->x - a->x) * s, a->y + (b->y - a->y) * s, a->z + (b->z - a->z) * s};
}

void QoVec4Add(QoVec4* dst, const QoVec4* a, const QoVec4* b) {
    *dst = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}

void QoVec4Sub(QoVec4* dst, const QoVec4* a, const QoVec4* b) {
    *dst = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}

void QoVec4Scale(QoVec4* dst, const QoVec4* v, float s) {
    *dst = {v->x * s, v->y * s, v->z * s, v->w * s};
}

void QoVec4AddScaled(QoVec4* dst, const QoVec4* a, const QoVec4* b, float s) {
    *dst = {a->x + b->x * s, a->y + b->y * s, a->z + b->z * s, a->w + b->w * s};
}

QoVec4* QoVec4AccumScaled(QoVec4* a, const QoVec4* b, float s) {
    QoVec4AddScaled(a, a, b, s);
    return a;
}

float QoVec4Dot(const QoVec4* a, const QoVec4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float QoVec4MagSqr(const QoVec4* v) { return QoVec4Dot(v, v); }

float QoVec4Mag(const QoVec4* v) { return QoSqrt(QoVec4MagSqr(v)); }

void QoVec4Max(QoVec4* dst, const QoVec4* a, const QoVec4* b) {
    *dst = {b->x < a->x ? a->x : b->x, b->y < a->y ? a->y : b->y, b->z < a->z ? a->z : b->z,
            b->w < a->w ? a->w : b->w};
}

void QoVec4Min(QoVec4* dst, const QoVec4* a, const QoVec4* b) {
    *dst = {b->x > a->x ? a->x : b->x, b->y > a->y ? a->y : b->y, b->z > a->z ? a->z : b->z,
            b->w > a->w ? a->w : b->w};
}

void QoVec4Lerp(QoVec4* dst, const QoVec4* a, const QoVec4* b, float t) {
    *dst = {b->x + (a->x - b->x) * t, b->y + (a->y - b->y) * t, b->z + (a->z - b->z) * t,
            b->w + (a->w - b->w) * t};
}

// The boundary is included: a distance of exactly r returns 1.
int QoVec4Within(const QoVec4* a, const QoVec4* b, float r) {
    QoVec4 d;
    QoVec4Sub(&d, a, b);
    return QoVec4Mag(&d) > r ? 0 : 1;
}

float QoSign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

float QoNegAbs(float x) { return -std::fabs(x); }

float QoFMod(float a, float b) {
    // The quotient truncated toward zero. Quotients beyond the 32-bit range
    // are whole numbers already and are kept as they are; an infinite or
    // undefined quotient (b = 0) counts as 0, so a comes back.
    float n = QoTrunc(a / b);
    if (!std::isfinite(n)) {
        n = 0.0f;
    }
    // QoFMod(-7, 3): the quotient -2.33 truncates to -2, and -7 + 6 = -1.
    return a - b * n;
}

// The comparison is strict, so with a tolerance of 0 even equal values are not near.
int QoFloatNear(float a, float b) { return QoFabs(a - b) < g_floatNearTol ? 1 : 0; }

void QoSetFloatNearTolerance(float tol) { g_floatNearTol = tol; }

// A negative a gives NaN, even for a whole b, since the power is taken through the logarithm. Zero
// is answered first, so 0 to the power 0 is 0 here, while any other finite a to the power 0 gives
// 1.
float QoPowCached(float a, float b) {
    if (a == 0.0f) {
        return 0.0f;
    }
    for (const PowEntry& e : g_powCache) {
        // Keys must match exactly; a NaN argument never hits, so each such call uses up a slot.
        if (e.a == a && e.b == b) {
            return e.result;
        }
    }
    const float exponent = b * std::log(a);
    const float result = std::exp(exponent);
    g_powCache[g_powNext] = {a, b, result};
    g_powNext = (g_powNext + 1) % kPowCacheSize;
    return result;
}

void QoVecResetForTests() {
    for (PowEntry& e : g_powCache) {
        e = kPowEmpty;
    }
    g_powNext = 0;
    g_floatNearTol = kFloatNearDefault;
}

int QoNextPow2(int n) {
    if (n <= 1) {
        return 1;
    }
    // Without this cap, bit_ceil would give 2^31, which does not fit an int.
    if (n > kPow2Limit) {
        return kPow2Limit;
    }
    // A power of two maps to itself: 5 gives 8, 8 gives 8.
    return static_cast<int>(std::bit_ceil(static_cast<uint32_t>(n)));
}

int QoLog2Floor(int n) {
    if (n <= 1) {
        return 0;
    }
    // 9 is 1001 in binary, four bits wide, so the result is 3. The largest int gives 30 without a
    // cap.
    return std::bit_width(static_cast<uint32_t>(n)) - 1;
}

int QoLog2Ceil(int n) {
    if (n <= 1) {
        return 0;
    }
    if (n > kPow2Limit) {
        return 30;
    }
    // Subtracting 1 keeps exact powers in place: 8 looks at 7, three bits, and gives 3; 9 looks at
    // 8, four bits, and gives 4.
    return std::bit_width(static_cast<uint32_t>(n - 1));
}
