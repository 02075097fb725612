/*
 * Quaternions are combined, interpolated and converted here, with no state between calls. As q and
 * -q are the same turn, the slerps, the shortest lerp and the splines first test the sign of a dot
 * product and negate one side where needed; plain lerp and blend leave that to the caller.
 * SlerpFast serves both fast variants, and Spline serves both four-key curves with a scalar kernel
 * passed in. The slerps and the Euler read-back treat dot products and components as cosines and
 * sines, so they expect unit quaternions.
 */
#include "davade/qomath/qoquat.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "davade/qomath/qoangle.h"

namespace {

// Below this gap from 1 the cosine of two quaternions counts as 1.
constexpr float kSlerpNear = 0.00001f;
// Above this cosine the fast slerp blends linearly.
constexpr float kSlerpFastLinear = 0.85f;

// The arccosine approximation of the fast slerp.
constexpr float kACosG2 = 0.22340366f;
constexpr float kACosG0 = 2.2184808f;
constexpr float kACosH1 = 2.4418843f;
constexpr float kACosD1 = 0.63912874f;
// cos(s) of the squared argument s: sin(p) = C((p - pi/2)^2).
constexpr float kCos0 = 0.99999994f;
constexpr float kCos1 = -0.49999905f;
constexpr float kCos2 = 0.041663583f;
constexpr float kCos3 = -0.0013853709f;
constexpr float kQuatCos4 = 0.000023154014f;

// These checks pin the exact bits of the constants: an edit to a decimal that rounds to another
// float stops the build.
static_assert(std::bit_cast<uint32_t>(kSlerpNear) == 0x3727C5ACu);
static_assert(std::bit_cast<uint32_t>(kACosG2) == 0x3E64C3EEu);
static_assert(std::bit_cast<uint32_t>(kACosG0) == 0x400DFB97u);
static_assert(std::bit_cast<uint32_t>(kACosH1) == 0x401C47D5u);
static_assert(std::bit_cast<uint32_t>(kACosD1) == 0x3F239DF1u);
static_assert(std::bit_cast<uint32_t>(kCos0) == 0x3F7FFFFFu);
static_assert(std::bit_cast<uint32_t>(kCos1) == 0xBEFFFFE0u);
static_assert(std::bit_cast<uint32_t>(kCos2) == 0x3D2AA76Fu);
static_assert(std::bit_cast<uint32_t>(kCos3) == 0xBAB59555u);
static_assert(std::bit_cast<uint32_t>(kQuatCos4) == 0x37C23ADEu);

QoQuat Neg(const QoQuat& q) { return {-q.x, -q.y, -q.z, -q.w}; }

// a k0 + b k1, component by component.
QoQuat Blend(const QoQuat& a, const QoQuat& b, float k0, float k1) {
    return {a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1};
}

QoQuat QuatLerp(const QoQuat& a, const QoQuat& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
            a.w + (b.w - a.w) * t};
}

// The argument is the wanted angle minus pi/2, and the result is the sine of the wanted angle.
// Passing the angle itself would give its cosine. For angles from 0 to pi/2, u stays between -pi/2
// and 0.
float SinPoly(float u) {
    const float s = u * u;
    return kCos0 + s * (kCos1 + s * (kCos2 + s * (kCos3 + s * kQuatCos4)));
}

// The fast slerp. The linear path is normalised by QoQuatNormalise, or
// (aligned) by the reciprocal root of the square without a zero test.
void SlerpFast(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t, bool aligned) {
    float d = QoQuatDot(a, b);
    // Works on a copy, so the caller's b keeps its sign.
    QoQuat bb = *b;
    if (d < 0.0f) {
        bb = Neg(bb);
        d = -d;
    }
    // Besides being cheaper, the linear path keeps the code below away from small angles: with d
    // at most 0.85, 1 - dd is at least 0.2775 and the reciprocal root stays small.
    if (d > kSlerpFastLinear) {
        const QoQuat l = QuatLerp(*a, bb, t);
        if (aligned) {
            const float r = 1.0f / std::sqrt(QoQuatMagSqr(&l));
            *dst = {l.x * r, l.y * r, l.z * r, l.w * r};
        } else {
            QoQuatNormalise(dst, &l);
        }
        return;
    }
    const float dd = d * d;
    const float g = kACosG2 * dd + kACosG0;
    const float h = kACosH1 * d;
    // Approximates the arccosine of d. At d = 0 the two roots cancel and leave pi/2; for d up to
    // 0.85, g - h stays positive, so the first root is defined.
    const float theta = QoSqrt(g - h) - QoSqrt(g + h) + kQoHalfPi + kACosD1 * d;
    const float r = 1.0f / std::sqrt(1.0f - dd);
    // The slerp weights sin((1 - t) * theta) / sin(theta) and sin(t * theta) / sin(theta), where r
    // stands for 1 / sin(theta). Perpendicular quaternions at t = 0.5 get about 0.707 each.
    const float k0 = r * SinPoly((1.0f - t) * theta - kQoHalfPi);
    const float k1 = r * SinPoly(t * theta - kQoHalfPi);
    *dst = Blend(bb, *a, k1, k0);
}

// Negates every component of b when a . b < 0.
void AlignTo(const QoQuat* a, QoQuat* b) {
    if (QoQuatDot(a, b) < 0.0f) {
        *b = Neg(*b);
    }
}

using Kernel = float (*)(float, float, float, float, float);

void Spline(QoQuat* dst, const QoQuat* q0, QoQuat* q1, QoQuat* q2, QoQuat* q3, float t, Kernel k) {
    // The order matters, because each key is compared with its predecessor after that one may have
    // been flipped. If q1 opposes q0 while q2 agrees with q1, q1 is negated and then q2 as well.
    // The flips remain in the caller's keys, and q0 is never changed.
    AlignTo(q0, q1);
    AlignTo(q1, q2);
    AlignTo(q2, q3);
    *dst = {k(q0->x, q1->x, q2->x, q3->x, t), k(q0->y, q1->y, q2->y, q3->y, t),
            k(q0->z, q1->z, q2->z, q3->z, t), k(q0->w, q1->w, q2->w, q3->w, t)};
}

}  // namespace

// ---- Arithmetic -----------------------------------------------------------

void QoQuatAdd(QoQuat* dst, const QoQuat* a, const QoQuat* b) {
    *dst = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}

void QoQuatSub(QoQuat* dst, const QoQuat* a, const QoQuat* b) {
    *dst = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}

void QoQuatNeg(QoQuat* dst, const QoQuat* q) { *dst = Neg(*q); }

float QoQuatDot(const QoQuat* a, const QoQuat* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float QoQuatMagSqr(const QoQuat* q) { return QoQuatDot(q, q); }

// In Hamilton's notation this is the product b * a, which is what makes a the first turn. All four
// components are computed before the store, so dst may be a or b.
void QoQuatMul(QoQuat* dst, const QoQuat* a, const QoQuat* b) {
    *dst = {a->x * b->w - a->y * b->z + a->z * b->y + a->w * b->x,
            a->x * b->z + a->y * b->w - a->z * b->x + a->w * b->y,
            -a->x * b->y + a->y * b->x + a->z * b->w + a->w * b->z,
            -a->x * b->x - a->y * b->y - a->z * b->z + a->w * b->w};
}

// For a unit quaternion m is 1 and this is just the conjugate.
void QoQuatInverse(QoQuat* dst, const QoQuat* q) {
    const float m = QoQuatMagSqr(q);
    *dst = {-q->x / m, -q->y / m, -q->z / m, q->w / m};
}

void QoQuatNormalise(QoQuat* dst, const QoQuat* q) {
    const float m = QoQuatMagSqr(q);
    // Written as a negated test so that a NaN square also takes the copying path.
    if (!(m > 0.0f)) {
        *dst = *q;
        return;
    }
    const float len = std::sqrt(m);
    *dst = {q->x / len, q->y / len, q->z / len, q->w / len};
}

void QoQuatAlign(const QoQuat* a, QoQuat* b) { AlignTo(a, b); }

// ---- Interpolation --------------------------------------------------------

void QoQuatLerp(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t) { *dst = QuatLerp(*a, *b, t); }

// Negates a where the slerps negate b, so t = 1 gives b itself and t = 0 gives -a, the same turn
// as a.
void QoQuatLerpShortest(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t) {
    if (QoQuatDot(a, b) < 0.0f) {
        // -a + (b - (-a)) t
        const QoQuat na = Neg(*a);
        *dst = {na.x + (a->x + b->x) * t, na.y + (a->y + b->y) * t, na.z + (a->z + b->z) * t,
                na.w + (a->w + b->w) * t};
        return;
    }
    *dst = QuatLerp(*a, *b, t);
}

// The weights need not add up to 1, and the signs of a and b are not aligned.
void QoQuatBlend(QoQuat* dst, const QoQuat* a, const QoQuat* b, float wa, float wb) {
    *dst = Blend(*a, *b, wa, wb);
}

void QoQuatSlerp(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t) {
    float d = QoQuatDot(a, b);
    QoQuat bb = *b;
    if (d < 0.0f) {
        bb = Neg(bb);
        d = -d;
    }
    float k0 = 1.0f - t;
    float k1 = t;
    // For nearly equal quaternions the sine of the arc is close to 0, so the weights 1 - t and t
    // set above are kept. A d rounded to slightly above 1 also lands there and never reaches the
    // arcsine.
    if (1.0f - d > kSlerpNear) {
        // The arc as a 16-bit angle: the arccosine of d.
        const int theta = static_cast<int16_t>(0x4000 - QoASinAng(d));
        const float sTheta = QoSinAng(theta);
        const float fTheta = static_cast<float>(theta);
        // The partial arcs become whole angle units before the sine is taken. For d = 0, theta is
        // 0x4000; t = 0.25 gives arcs of 12288 and 4096 units and weights of about 0.924 and
        // 0.383.
        const float s0 = QoSinAng(QoFtoI((1.0f - t) * fTheta));
        const float s1 = QoSinAng(QoFtoI(t * fTheta));
        k0 = QoSafeDiv(s0, sTheta);
        k1 = QoSafeDiv(s1, sTheta);
    }
    *dst = Blend(*a, bb, k0, k1);
}

void QoQuatSlerpFast(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t) {
    SlerpFast(dst, a, b, t, false);
}

void QoQuatSlerpFastAligned(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t) {
    SlerpFast(dst, a, b, t, true);
}

void QoQuatSplineLagrange(QoQuat* dst, const QoQuat* q0, QoQuat* q1, QoQuat* q2, QoQuat* q3,
                          float t) {
    Spline(dst, q0, q1, q2, q3, t, QoCubicLagrange);
}

void QoQuatSplineCatmullRom(QoQuat* dst, const QoQuat* q0, QoQuat* q1, QoQuat* q2, QoQuat* q3,
                            float t) {
    Spline(dst, q0, q1, q2, q3, t, QoCatmullRom);
}

// The coefficients come from solving for a cubic through all four values: at t = 1 the terms in
// p0, p1 and p3 cancel and p2 remains. Neighbouring segments meet in value, but in general not in
// slope.
float QoCubicLagrange(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float c1 = -p0 / 3.0f - p1 / 2.0f + p2 - p3 / 6.0f;
    const float c2 = p0 / 2.0f - p1 + p2 / 2.0f;
    const float c3 = -p0 / 6.0f + p1 / 2.0f - p2 / 2.0f + p3 / 6.0f;
    return p1 + t * c1 + t2 * c2 + t3 * c3;
}

// The slope is (p2 - p0) / 2 at p1 and (p3 - p1) / 2 at p2, so consecutive segments join without a
// kink. Values 0, 0, 1, 1 give 0.5 at t = 0.5.
float QoCatmullRom(float p0, float p1, float p2, float p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c3 = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
    return p1 + t * (p2 - p0) / 2.0f + t2 * c2 + t3 * c3;
}

// ---- Conversions ----------------------------------------------------------

void QoMtxToQuat(const QoMtx* m, QoQuat* q) {
    const auto& e = m->m;
    const float trace = e[0][0] + e[1][1] + e[2][2];
    if (trace > 0.0f) {
        // For a rotation matrix trace + 1 is 4w^2, so s is 2w. A quarter turn about z has trace 1,
        // s = 1.414 and r = 0.354, giving z = w = 0.707.
        const float s = std::sqrt(trace + 1.0f);
        const float r = 0.5f / s;
        *q = {(e[1][2] - e[2][1]) * r, (e[2][0] - e[0][2]) * r, (e[0][1] - e[1][0]) * r, s * 0.5f};
        return;
    }
    // A zero rotation part has no rotation: the zero quaternion (the
    // branch below would give (0.5, 0, 0, 0) for it).
    bool zero = true;
    for (int r = 0; r < 3; ++r) {
        zero = zero && e[r][0] == 0.0f && e[r][1] == 0.0f && e[r][2] == 0.0f;
    }
    if (zero) {
        *q = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // The largest diagonal element (the lower index on ties) and the two
    // that follow it cyclically.
    int i = e[1][1] > e[0][0] ? 1 : 0;
    if (e[2][2] > e[i][i]) {
        i = 2;
    }
    // The cyclic order keeps the sign of w right: for i = 0 its numerator is e[1][2] - e[2][1],
    // the same difference the first branch uses for x.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // s is twice the size of component i, the largest of x, y and z, so the divisions below avoid
    // a small w. A half turn about x has diagonal 1, -1, -1, so s is 2, x is 1 and the rest are 0.
    const float s = QoSqrt(e[i][i] - (e[j][j] + e[k][k]) + 1.0f);
    const float r = s == 0.0f ? 0.0f : 0.5f / s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (e[j][i] + e[i][j]) * r;
    v[k] = (e[k][i] + e[i][k]) * r;
    *q = {v[0], v[1], v[2], (e[j][k] - e[k][j]) * r};
}

void QoQuatToMtx(const QoQuat* q, QoMtx* m) {
    const float x = q->x;
    const float y = q->y;
    const float z = q->z;
    const float w = q->w;
    const float xx = x * x;
    const float yy = y * y;
    const float zz = z * z;
    // The diagonal uses all four squares rather than 1 minus a sum, so that for a non-unit
    // quaternion it scales by the same factor as the other elements.
    const float ww = w * w;
    *m = {{{xx - yy - zz + ww, 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f},
           {2.0f * (x * y - z * w), -xx + yy - zz + ww, 2.0f * (y * z + x * w), 0.0f},
           {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), -xx - yy + zz + ww, 0.0f},
           {0.0f, 0.0f, 0.0f, 1.0f}}};
}

void QoQuatFromEulerXYZ(QoQuat* q, int x, int y, int z) {
    float sx;
    float cx;
    float sy;
    float cy;
    float sz;
    float cz;
    // Angles are halved as integers, so an odd one loses half a unit toward zero; 0x4000 becomes
    // 0x2000, 45 degrees. The components below are the x, y and z turns multiplied out in that
    // order, as QoQuatMul would combine them.
    QoSinCosf(static_cast<float>(x / 2) * kQoAngToRad, &sx, &cx);
    QoSinCosf(static_cast<float>(y / 2) * kQoAngToRad, &sy, &cy);
    QoSinCosf(static_cast<float>(z / 2) * kQoAngToRad, &sz, &cz);
    *q = {sx * cy * cz - cx * sy * sz, sx * cy * sz + cx * sy * cz, cx * cy * sz - sx * sy * cz,
          cx * cy * cz + sx * sy * sz};
}

void QoQuatToEulerXYZ(int* outX, int* outY, int* outZ, const QoQuat* q) {
    const float x = q->x;
    const float y = q->y;
    const float z = q->z;
    const float w = q->w;
    // This is the negated element [0][2] of the matrix QoQuatToMtx builds, the sine of the y
    // angle; the two arctangents below use its elements [1][2], [2][2] and [0][1], [0][0].
    float e = -2.0f * (x * z - y * w);
    // Rounding can push the sine just past 1, outside the arcsine's domain. At exactly 1 or -1 the
    // arguments of both arctangents vanish, and x and z are no longer determined separately.
    e = e > 1.0f ? 1.0f : (e < -1.0f ? -1.0f : e);
    *outY = QoASinAng(e);
    *outX = QoATan2Ang(2.0f * (y * z + x * w), z * z + w * w - x * x - y * y);
    *outZ = QoATan2Ang(2.0f * (z * w + x * y), x * x + w * w - y * y - z * z);
}
