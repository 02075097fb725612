/*
 * Evaluates cubic curves, bicubic patches and quadratic triangles from their Bezier control
 * points, and splits a cubic in two. A point inside a patch goes through Weights, once for u and
 * once for v, and then the double sum in QoBezPatchEvalDeriv. Corner derivatives need no weights:
 * Corners calls CornerDeriv for the four corners, which takes end differences along u and then
 * across v. No state is kept between calls.
 */
#include "davade/qomath/qobezier.h"

namespace {

// Rows of the cubic Bezier basis in the power form.
constexpr float kBasis[4][4] = {
    {-1.0f, 3.0f, -3.0f, 1.0f},
    {3.0f, -6.0f, 3.0f, 0.0f},
    {-3.0f, 3.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},
};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

QoVec Add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec Sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec Scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// The four weights of a cubic's derivative of the given order (0..3) at t;
// false for other orders.
bool Weights(int order, float t, float w[4]) {
    // The weights add up to 1 for order 0 and to 0 for orders 1 to 3, so shifting all control
    // points together leaves derivatives unchanged. At t = 0.5 order 1 gives -0.75, -0.75, 0.75,
    // 0.75.
    const float s = 1.0f - t;
    switch (order) {
        case 0:
            w[0] = s * s * s;
            w[1] = 3.0f * t * s * s;
            w[2] = 3.0f * t * t * s;
            w[3] = t * t * t;
            return true;
        case 1:
            w[0] = -3.0f * s * s;
            w[1] = 3.0f * s * (1.0f - 3.0f * t);
            w[2] = 6.0f * t - 9.0f * t * t;
            w[3] = 3.0f * t * t;
            return true;
        case 2:
            w[0] = 6.0f - 6.0f * t;
            w[1] = 18.0f * t - 12.0f;
            w[2] = 6.0f - 18.0f * t;
            w[3] = 6.0f * t;
            return true;
        case 3:
            w[0] = -6.0f;
            w[1] = 18.0f;
            w[2] = -18.0f;
            w[3] = 6.0f;
            return true;
        default:
            return false;
    }
}

// The k-th forward difference of four points at the start (atEnd false) or
// the backward difference at the end, without the derivative's factor.
QoVec EndDifference(const QoVec p[4], int k, bool atEnd) {
    switch (k) {
        case 0:
            return atEnd ? p[3] : p[0];
        case 1:
            return atEnd ? Sub(p[3], p[2]) : Sub(p[1], p[0]);
        case 2:
            return atEnd ? Add(Sub(p[1], Scale(p[2], 2.0f)), p[3])
                         : Add(Sub(p[0], Scale(p[1], 2.0f)), p[2]);
        // The third difference is the same at both ends, so atEnd is not read. Any k outside 0..2
        // lands here; callers keep k within 0..3, the range of kEndFactor.
        default:
            return Add(Sub(p[3], p[0]), Scale(Sub(p[1], p[2]), 3.0f));
    }
}

// The factor of a cubic's k-th derivative at an end: 1, 3, 6, 6.
constexpr float kEndFactor[4] = {1.0f, 3.0f, 6.0f, 6.0f};

// The derivative of order ku in u and kv in v at one corner.
QoVec CornerDeriv(const QoVec* patch, int ku, int kv, bool uEnd, bool vEnd) {
    // Each row shrinks to one point by its u difference, then those four points get the v
    // difference. For ku = 2 and kv = 1 the scale is 6 * 3 = 18.
    QoVec rows[4];
    for (int j = 0; j < 4; ++j) {
        rows[j] = EndDifference(patch + 4 * j, ku, uEnd);
    }
    return Scale(EndDifference(rows, kv, vEnd), kEndFactor[ku] * kEndFactor[kv]);
}

// The four corners (0, 0), (0, 1), (1, 0), (1, 1).
void Corners(const QoVec* patch, int ku, int kv, QoVec* out0, QoVec* out1, QoVec* out2,
             QoVec* out3) {
    // All four results exist before the first write, so an out pointer may point into patch.
    const QoVec c0 = CornerDeriv(patch, ku, kv, false, false);
    const QoVec c1 = CornerDeriv(patch, ku, kv, false, true);
    const QoVec c2 = CornerDeriv(patch, ku, kv, true, false);
    const QoVec c3 = CornerDeriv(patch, ku, kv, true, true);
    *out0 = c0;
    *out1 = c1;
    *out2 = c2;
    *out3 = c3;
}

// 2 a - 4 m + 2 b.
void EdgeCurvature(QoVec* dst, const QoVec& a, const QoVec& m, const QoVec& b) {
    *dst = Add(Sub(Scale(a, 2.0f), Scale(m, 4.0f)), Scale(b, 2.0f));
}

}  // namespace

float QoBezEval(const float* p, float t) {
    // c runs from the t cubed coefficient down to the constant. Points 0, 1, 2, 3 give c = (0, 0,
    // 3, 0), so the value is 3t.
    float c[4];
    for (int j = 0; j < 4; ++j) {
        c[j] =
            p[0] * kBasis[0][j] + p[1] * kBasis[1][j] + p[2] * kBasis[2][j] + p[3] * kBasis[3][j];
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    return c[0] * t3 + c[1] * t2 + c[2] * t + c[3];
}

void QoBezSplit(const float* p, float t, float* left, float* right) {
    // Everything needed from p is read before the first write, so left or right may be p itself.
    // With p = (0, 0, 0, 8) and t = 0.5, left is (0, 0, 0, 1) and right is (1, 2, 4, 8).
    const float p0 = p[0], p3 = p[3];
    const float p01 = Lerp(p[0], p[1], t);
    const float p12 = Lerp(p[1], p[2], t);
    const float p23 = Lerp(p[2], p[3], t);
    const float p012 = Lerp(p01, p12, t);
    const float p123 = Lerp(p12, p23, t);
    const float mid = Lerp(p012, p123, t);
    left[0] = p0;
    left[1] = p01;
    left[2] = p012;
    left[3] = mid;
    right[0] = mid;
    right[1] = p123;
    right[2] = p23;
    right[3] = p3;
}

void QoBezPatchEval(QoVec* dst, const QoVec* patch, float u, float v) {
    QoBezPatchEvalDeriv(dst, patch, u, v, 0, 0);
}

void QoBezPatchEvalDeriv(QoVec* dst, const QoVec* patch, float u, float v, int du, int dv) {
    float wu[4];
    float wv[4];
    // A rejected order leaves wu or wv unset, so the return must come before the sum.
    if (!Weights(du, u, wu) || !Weights(dv, v, wv)) {
        *dst = {0.0f, 0.0f, 0.0f};
        return;
    }
    QoVec sum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            sum = Add(sum, Scale(patch[4 * j + i], wv[j] * wu[i]));
        }
    }
    *dst = sum;
}

void QoBezPatchCornerDu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    // At (0, 0) this is 3 (patch[1] - patch[0]); at (1, 0), written to out2, it is 3 (patch[3] -
    // patch[2]).
    Corners(patch, 1, 0, out0, out1, out2, out3);
}

void QoBezPatchCornerDv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 0, 1, out0, out1, out2, out3);
}

void QoBezPatchCornerDuu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 2, 0, out0, out1, out2, out3);
}

void QoBezPatchCornerDvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 0, 2, out0, out1, out2, out3);
}

void QoBezPatchCornerDuuu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    // A cubic's third derivative is constant, so out0 equals out2 and out1 equals out3.
    Corners(patch, 3, 0, out0, out1, out2, out3);
}

void QoBezPatchCornerDvvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 0, 3, out0, out1, out2, out3);
}

void QoBezPatchCornerDuuv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 2, 1, out0, out1, out2, out3);
}

void QoBezPatchCornerDuvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 1, 2, out0, out1, out2, out3);
}

void QoBezPatchCornerDuuvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3) {
    Corners(patch, 2, 2, out0, out1, out2, out3);
}

void QoBezPatchCornerDuuvvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2,
                            QoVec* out3) {
    Corners(patch, 2, 3, out0, out1, out2, out3);
}

void QoBezTriEval(QoVec* dst, const QoVec* q, float a, float b, float c) {
    // The six weights add up to (a + b + c) squared, so a, b and c must sum to 1 for a true
    // weighted mean.
    QoVec sum = Scale(q[0], a * a);
    sum = Add(sum, Scale(q[1], 2.0f * a * b));
    sum = Add(sum, Scale(q[2], 2.0f * a * c));
    sum = Add(sum, Scale(q[3], b * b));
    sum = Add(sum, Scale(q[4], 2.0f * b * c));
    sum = Add(sum, Scale(q[5], c * c));
    *dst = sum;
}

void QoBezTriEval2(QoVec* dst, const QoVec* q, float c, float a) {
    QoBezTriEval(dst, q, a, 1.0f - a - c, c);
}

// Along an edge the patch is a quadratic curve, so its second derivative is constant; it is zero
// when the middle point is the midpoint of the corners.
void QoBezTriEdgeCurvatureAB(QoVec* dst, const QoVec* q) { EdgeCurvature(dst, q[0], q[1], q[3]); }
void QoBezTriEdgeCurvatureAC(QoVec* dst, const QoVec* q) { EdgeCurvature(dst, q[0], q[2], q[5]); }
void QoBezTriEdgeCurvatureBC(QoVec* dst, const QoVec* q) { EdgeCurvature(dst, q[3], q[4], q[5]); }
