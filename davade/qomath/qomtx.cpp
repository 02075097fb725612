/*
 * Builds, edits, multiplies and inverts 4x4 matrices on top of a few private helpers. An angle
 * first becomes a SinCos pair, so the 16-bit and radian entry points share one formula per
 * rotation. Affine products go through MulAffine, which takes column 3 as (0, 0, 0, 1), and full
 * ones through MulRows, which reads it. The cofactor inverses share Inverse3, while QoMtxInv
 * eliminates over all sixteen elements. No state is kept between calls.
 */
#include "davade/qomath/qomtx.h"

#include <cmath>
#include <cstring>

#include "davade/qomath/qoangle.h"
#include "platform/gfx/x.h"

namespace {

constexpr QoMtx kIdentity = {{{1.0f, 0.0f, 0.0f, 0.0f},
                              {0.0f, 1.0f, 0.0f, 0.0f},
                              {0.0f, 0.0f, 1.0f, 0.0f},
                              {0.0f, 0.0f, 0.0f, 1.0f}}};
constexpr QoMtx kZero = {};

// Sine and cosine of a 16-bit angle and of a radian angle.
struct SinCos {
    float s;
    float c;
};
SinCos AngSinCos(int a) { return {QoSinAng(a), QoCosAng(a)}; }
SinCos RadSinCos(float r) { return {QoSinf(r), QoCosf(r)}; }

// Leaves m[r][3] alone. The values arrive by copy, so they may be computed from the row being
// replaced.
void SetRow(QoMtx* m, int r, float x, float y, float z) {
    m->m[r][0] = x;
    m->m[r][1] = y;
    m->m[r][2] = z;
}

QoVec Row(const QoMtx* m, int r) { return {m->m[r][0], m->m[r][1], m->m[r][2]}; }

// Elementary rotations; rows 0..2 as in the left-handed convention.
void SetRotX(QoMtx* m, SinCos t) {
    *m = kIdentity;
    SetRow(m, 1, 0.0f, t.c, t.s);
    SetRow(m, 2, 0.0f, -t.s, t.c);
}

void SetRotY(QoMtx* m, SinCos t) {
    *m = kIdentity;
    // The minus sign sits in row 0, unlike for X and Z, because the cyclic order is Z, X: a
    // quarter turn sends Z to X and X to -Z.
    SetRow(m, 0, t.c, 0.0f, -t.s);
    SetRow(m, 2, t.s, 0.0f, t.c);
}

void SetRotZ(QoMtx* m, SinCos t) {
    *m = kIdentity;
    SetRow(m, 0, t.c, t.s, 0.0f);
    SetRow(m, 1, -t.s, t.c, 0.0f);
}

// The rotation matrix of the quaternion (axis * sin h, cos h).
void SetRotAxis(QoMtx* m, SinCos h, const QoVec* axis) {
    // The axis must have unit length, or the quaternion does not and the result is no rotation.
    // For the axis (0, 0, 1) and a quarter turn, qz and qw are both about 0.7071, so row 0 comes
    // out as (0, 1, 0), the same as from SetRotZ.
    const float qx = axis->x * h.s;
    const float qy = axis->y * h.s;
    const float qz = axis->z * h.s;
    const float qw = h.c;
    *m = kIdentity;
    SetRow(m, 0, 1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy + qw * qz),
           2.0f * (qx * qz - qw * qy));
    SetRow(m, 1, 2.0f * (qx * qy - qw * qz), 1.0f - 2.0f * (qx * qx + qz * qz),
           2.0f * (qy * qz + qw * qx));
    SetRow(m, 2, 2.0f * (qx * qz + qw * qy), 2.0f * (qy * qz - qw * qx),
           1.0f - 2.0f * (qx * qx + qy * qy));
}

// Rx * Ry * Rz.
void SetRotXYZ(QoMtx* m, SinCos x, SinCos y, SinCos z) {
    *m = kIdentity;
    // The product is multiplied out by hand. Row 0 has no x terms because Rx, applied first,
    // leaves the X axis where it is; in SetRotYXZ row 1 lacks y terms likewise.
    SetRow(m, 0, y.c * z.c, y.c * z.s, -y.s);
    SetRow(m, 1, x.s * y.s * z.c - x.c * z.s, x.c * z.c + x.s * y.s * z.s, x.s * y.c);
    SetRow(m, 2, x.c * y.s * z.c + x.s * z.s, x.c * y.s * z.s - x.s * z.c, x.c * y.c);
}

// Ry * Rx * Rz.
void SetRotYXZ(QoMtx* m, SinCos x, SinCos y, SinCos z) {
    *m = kIdentity;
    SetRow(m, 0, y.c * z.c - x.s * y.s * z.s, y.c * z.s + x.s * y.s * z.c, -x.c * y.s);
    SetRow(m, 1, -x.c * z.s, x.c * z.c, x.s);
    SetRow(m, 2, y.s * z.c + x.s * y.c * z.s, y.s * z.s - x.s * y.c * z.c, x.c * y.c);
}

// Euler set-ups from three 16-bit angles or a vector of radians.
using EulerSetter = void (*)(QoMtx*, SinCos, SinCos, SinCos);

void SetEulerAng(QoMtx* m, const int* angles, EulerSetter set) {
    set(m, AngSinCos(angles[0]), AngSinCos(angles[1]), AngSinCos(angles[2]));
}

void SetEulerRad(QoMtx* m, const QoVec* angles, EulerSetter set) {
    set(m, RadSinCos(angles->x), RadSinCos(angles->y), RadSinCos(angles->z));
}

// m * R, turning columns i and j of every row: (mi, mj) <- (c mi - s mj, c mj + s mi).
void PostRotate(QoMtx* m, int i, int j, SinCos t) {
    // All four rows are visited, so the translation turns too and the whole frame swings about the
    // origin. The order of i and j matters: swapping them would reverse the turn.
    for (auto& row : m->m) {
        // Both old values are saved, since the second formula needs row[i] after it has been
        // overwritten.
        const float a = row[i];
        const float b = row[j];
        row[i] = t.c * a - t.s * b;
        row[j] = t.c * b + t.s * a;
    }
}

// R * m on the 3x3 part, turning rows i and j: (ri, rj) <- (c ri + s rj, c rj - s ri).
void PreRotate(QoMtx* m, int i, int j, SinCos t) {
    // With i and j among 0..2, row 3 is not touched: the matrix turns about its own origin and
    // keeps its position.
    for (int k = 0; k < 3; ++k) {
        const float a = m->m[i][k];
        const float b = m->m[j][k];
        m->m[i][k] = t.c * a + t.s * b;
        m->m[j][k] = t.c * b - t.s * a;
    }
}

// The first `rows` rows of the full product a * b, which the render
// device's helper forms (aside, so dst may be a or b).
void MulRows(QoMtx* dst, const QoMtx* a, const QoMtx* b, int rows) {
    static_assert(sizeof(QoMtx) == sizeof(plat::gfx::Matrix));
    plat::gfx::Matrix x;
    plat::gfx::Matrix y;
    std::memcpy(&x, a, sizeof(x));
    std::memcpy(&y, b, sizeof(y));
    plat::gfx::x::matrixMultiply(&x, &x, &y);
    // All sixteen elements were computed, but rows = 2 copies only 32 bytes and leaves rows 2 and
    // 3 of dst as they were.
    std::memcpy(dst->m, x.m, sizeof(float) * 4 * static_cast<size_t>(rows));
}

// The affine product a * b into out, which is neither a nor b: the 3x3 part
// is a3 * b3, row 3 is a.row3 * b3 + b.row3 (zero when keepTrans is false)
// and column 3 is (0, 0, 0, 1).
void MulAffine(QoMtx* __restrict out, const QoMtx* __restrict a, const QoMtx* __restrict b,
               bool keepTrans) {
    // Whole rows are formed (column 3 included, so they vectorise) and
    // column 3 is then set.
    for (int r = 0; r < 4; ++r) {
        // Column 3 of a is not read. Every row, the translation of a included, is first turned as
        // a direction; the translation of b is added to row 3 afterwards.
        for (int c = 0; c < 4; ++c) {
            out->m[r][c] =
                a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c];
        }
    }
    if (keepTrans) {
        for (int c = 0; c < 4; ++c) {
            out->m[3][c] = out->m[3][c] + b->m[3][c];
        }
    } else {
        out->m[3][0] = 0.0f;
        out->m[3][1] = 0.0f;
        out->m[3][2] = 0.0f;
    }
    out->m[0][3] = 0.0f;
    out->m[1][3] = 0.0f;
    out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
}

// Runs a product straight into dst, or through a temporary when dst is one
// of the sources.
template <typename Product>
void MulInto(QoMtx* dst, const QoMtx* a, const QoMtx* b, Product product) {
    // MulAffine writes out while it still reads its sources, and its parameters are __restrict, so
    // a shared matrix is diverted here. Only identical pointers are detected, not partly
    // overlapping matrices.
    if (dst == a || dst == b) {
        QoMtx tmp;
        product(&tmp, a, b);
        *dst = tmp;
        return;
    }
    product(dst, a, b);
}

// Cofactor matrix of the 3x3 part, cof[r][c], and the determinant.
float Cofactors(const QoMtx* s, float cof[3][3]) {
    // The alternating signs are folded into the order of the factors, as in cof[0][1], so the
    // determinant is a plain sum along row 0.
    const auto& m = s->m;
    cof[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    cof[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    cof[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    cof[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    cof[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    cof[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    cof[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    cof[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    cof[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    return m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
}

// The 3x3 inverse (transposed cofactors over the determinant) into inv, or
// its transpose; zero when the determinant is exactly 0 and `guard` is set.
void Inverse3(float inv[3][3], const QoMtx* src, bool transposed, bool guard) {
    float cof[3][3];
    const float det = Cofactors(src, cof);
    // Only an exact zero is caught; a nearly singular matrix still gives very large elements.
    // Without guard, a zero determinant makes the reciprocal infinite. For a scale of (2, 4, 5)
    // the determinant is 40 and cof[0][0] is 20, so inv[0][0] becomes 20 / 40 = 0.5.
    const float rdet = guard && det == 0.0f ? 0.0f : 1.0f / det;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            inv[r][c] = (transposed ? cof[r][c] : cof[c][r]) * rdet;
        }
    }
}

// Since inv is a separate array, dst may be the matrix it came from. The identity clears the
// translation, which QoMtxInvAffine then fills in.
void StoreInverse3(QoMtx* dst, const float inv[3][3]) {
    *dst = kIdentity;
    for (int r = 0; r < 3; ++r) {
        SetRow(dst, r, inv[r][0], inv[r][1], inv[r][2]);
    }
}

}  // namespace

// ---- Set-ups --------------------------------------------------------------

void QoMtxSetIdentity(QoMtx* m) { *m = kIdentity; }

void QoMtxAssign(QoMtx* dst, const QoMtx* src) { std::memmove(dst, src, sizeof(QoMtx)); }

void QoMtxSetZero(QoMtx* m) { *m = kZero; }

void QoMtxSetTrans(QoMtx* m, const QoVec* v) {
    // Read before m is overwritten, so v may lie inside m.
    const QoVec t = *v;
    *m = kIdentity;
    SetRow(m, 3, t.x, t.y, t.z);
}

void QoMtxSetTransNeg(QoMtx* m, const QoVec* v) {
    const QoVec t = *v;
    *m = kIdentity;
    SetRow(m, 3, -t.x, -t.y, -t.z);
}

void QoMtxSetScale(QoMtx* m, const QoVec* v) {
    const QoVec s = *v;
    *m = kIdentity;
    m->m[0][0] = s.x;
    m->m[1][1] = s.y;
    m->m[2][2] = s.z;
}

void QoMtxSetRotX(QoMtx* m, int a) { SetRotX(m, AngSinCos(a)); }
void QoMtxSetRotY(QoMtx* m, int a) { SetRotY(m, AngSinCos(a)); }
void QoMtxSetRotZ(QoMtx* m, int a) { SetRotZ(m, AngSinCos(a)); }
void QoMtxSetRotXf(QoMtx* m, float r) { SetRotX(m, RadSinCos(r)); }
void QoMtxSetRotYf(QoMtx* m, float r) { SetRotY(m, RadSinCos(r)); }
void QoMtxSetRotZf(QoMtx* m, float r) { SetRotZ(m, RadSinCos(r)); }

// An odd angle loses half a unit: 3 becomes 1 and -3 becomes -2.
void QoMtxSetRotAxis(QoMtx* m, int a, const QoVec* axis) {
    // Halved by an arithmetic shift, rounding toward minus infinity.
    SetRotAxis(m, AngSinCos(a >> 1), axis);
}

void QoMtxSetRotAxisf(QoMtx* m, float r, const QoVec* axis) {
    SetRotAxis(m, RadSinCos(r * 0.5f), axis);
}

void QoMtxSetRotXYZ(QoMtx* m, const int* angles) { SetEulerAng(m, angles, SetRotXYZ); }
void QoMtxSetRotXYZf(QoMtx* m, const QoVec* angles) { SetEulerRad(m, angles, SetRotXYZ); }
void QoMtxSetRotYXZ(QoMtx* m, const int* angles) { SetEulerAng(m, angles, SetRotYXZ); }
void QoMtxSetRotYXZf(QoMtx* m, const QoVec* angles) { SetEulerRad(m, angles, SetRotYXZ); }

// Only angles[0] and angles[1] are read, so an array of two is enough; the XYZ formula is reused
// with z at angle 0.
void QoMtxSetRotXY(QoMtx* m, const int* angles) {
    const SinCos x = AngSinCos(angles[0]);
    const SinCos y = AngSinCos(angles[1]);
    SetRotXYZ(m, x, y, AngSinCos(0));
}

void QoMtxSkew(QoMtx* m, const QoVec* v) {
    const QoVec s = *v;
    *m = kIdentity;
    // For p = (1, 0, 0) and v = (0, 0, 1) the product is this row, (0, -1, 0), which is p x v.
    SetRow(m, 0, 0.0f, -s.z, s.y);
    SetRow(m, 1, s.z, 0.0f, -s.x);
    SetRow(m, 2, -s.y, s.x, 0.0f);
}

// ---- Rows and elements ----------------------------------------------------

void QoMtxGetXAxis(const QoMtx* m, QoVec* out) { *out = Row(m, 0); }
void QoMtxGetYAxis(const QoMtx* m, QoVec* out) { *out = Row(m, 1); }
void QoMtxGetZAxis(const QoMtx* m, QoVec* out) { *out = Row(m, 2); }
void QoMtxGetTrans(const QoMtx* m, QoVec* out) { *out = Row(m, 3); }

void QoMtxGetYAxisScaled(QoVec* dst, float s, const QoMtx* m) {
    *dst = {m->m[1][0] * s, m->m[1][1] * s, m->m[1][2] * s};
}

void QoMtxGetZAxisScaled(QoVec* dst, float s, const QoMtx* m) {
    *dst = {m->m[2][0] * s, m->m[2][1] * s, m->m[2][2] * s};
}

void QoMtxGetScale(QoVec* out, const QoMtx* m) {
    float len[3];
    // Signs are lost: a row scaled by -2 has length 2. The sign of QoMtxDet3x3 tells whether the
    // matrix mirrors.
    for (int r = 0; r < 3; ++r) {
        const auto& row = m->m[r];
        len[r] = QoSqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    }
    *out = {len[0], len[1], len[2]};
}

QoMtx* QoMtxAddTrans(QoMtx* m, const QoVec* v) {
    SetRow(m, 3, m->m[3][0] + v->x, m->m[3][1] + v->y, m->m[3][2] + v->z);
    return m;
}

void QoMtxSubTrans(QoMtx* m, const QoVec* v) {
    SetRow(m, 3, m->m[3][0] - v->x, m->m[3][1] - v->y, m->m[3][2] - v->z);
}

void QoMtxPreTranslate(QoMtx* m, const QoVec* v) {
    const QoVec t = *v;
    for (int c = 0; c < 3; ++c) {
        // The offset runs along the matrix's own axes, so it passes through rows 0 to 2 first.
        // With a scale of 2, a translation of (1, 0, 0) and v = (3, 0, 0), x becomes 1 + 3 * 2 =
        // 7; QoMtxAddTrans would give 4.
        m->m[3][c] = m->m[3][c] + (t.x * m->m[0][c] + t.y * m->m[1][c] + t.z * m->m[2][c]);
    }
}

void QoMtxPreTranslateNeg(QoMtx* m, const QoVec* v) {
    const QoVec t = *v;
    for (int c = 0; c < 3; ++c) {
        m->m[3][c] = m->m[3][c] - (t.x * m->m[0][c] + t.y * m->m[1][c] + t.z * m->m[2][c]);
    }
}

void QoMtxMoveAlongX(QoMtx* m, float s) {
    for (int c = 0; c < 3; ++c) {
        m->m[3][c] = m->m[3][c] + m->m[0][c] * s;
    }
}

void QoMtxRow0AddRow1Scaled(QoMtx* m, float s) {
    for (int c = 0; c < 3; ++c) {
        m->m[0][c] = m->m[0][c] + m->m[1][c] * s;
    }
}

void QoMtxPreScale(QoMtx* m, const QoVec* v) {
    const float s[3] = {v->x, v->y, v->z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m->m[r][c] = m->m[r][c] * s[r];
        }
    }
}

void QoMtxScaleAxes(QoMtx* m, const QoVec* v) { QoMtxPreScale(m, v); }

void QoMtxPostScale(QoMtx* m, const QoVec* v) {
    const float s[3] = {v->x, v->y, v->z};
    // Row 3 is included, so the translation is scaled as well, which QoMtxPreScale does not do:
    // with v = (2, 1, 1), a translation of (5, 0, 0) becomes (10, 0, 0).
    for (auto& row : m->m) {
        for (int c = 0; c < 3; ++c) {
            row[c] = row[c] * s[c];
        }
    }
}

void QoMtxScale3x3(QoMtx* m, float s) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m->m[r][c] = m->m[r][c] * s;
        }
    }
}

void QoMtxScale3x4(QoMtx* m, float s) {
    for (auto& row : m->m) {
        for (int c = 0; c < 3; ++c) {
            row[c] = row[c] * s;
        }
    }
}

void QoMtxAdd3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b) {
    QoMtx out = kIdentity;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = a->m[r][c] + b->m[r][c];
        }
    }
    *dst = out;
}

void QoMtxSub3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b) {
    QoMtx out = kIdentity;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = a->m[r][c] - b->m[r][c];
        }
    }
    *dst = out;
}

float QoMtxDet3x3(const QoMtx* m) {
    float cof[3][3];
    return Cofactors(m, cof);
}

int QoMtxCompare(const QoMtx* a, const QoMtx* b) {
    const float* pa = &a->m[0][0];
    const float* pb = &b->m[0][0];
    for (int i = 0; i < 16; ++i) {
        // Elements are compared as floats, so 0.0 equals -0.0. A NaN on either side counts as a
        // difference and yields 1, whichever matrix comes first.
        if (pa[i] != pb[i]) {
            return pa[i] < pb[i] ? -1 : 1;
        }
    }
    return 0;
}

float QoMtxDistSqr(const QoMtx* a, const QoMtx* b) {
    const float* pa = &a->m[0][0];
    const float* pb = &b->m[0][0];
    // No root is taken: the identity against a translation of (3, 4, 0) gives 9 + 16 = 25.
    float sum = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float d = pa[i] - pb[i];
        sum = sum + d * d;
    }
    return sum;
}

// ---- Products, transposes and inverses ------------------------------------

void QoMtxMul(QoMtx* dst, const QoMtx* a, const QoMtx* b) {
    MulInto(dst, a, b,
            [](QoMtx* out, const QoMtx* x, const QoMtx* y) { MulAffine(out, x, y, true); });
}

void QoMtxMul3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b) {
    MulInto(dst, a, b,
            [](QoMtx* out, const QoMtx* x, const QoMtx* y) { MulAffine(out, x, y, false); });
}

void QoMtxMulD3DX(QoMtx* dst, const QoMtx* a, const QoMtx* b) { MulRows(dst, a, b, 4); }

void QoMtxMulFull(QoMtx* dst, const QoMtx* a, const QoMtx* b) { MulRows(dst, a, b, 4); }

void QoMtxMulRows2(QoMtx* dst, const QoMtx* a, const QoMtx* b) { MulRows(dst, a, b, 2); }

void QoMtxMulRows3(QoMtx* dst, const QoMtx* a, const QoMtx* b) { MulRows(dst, a, b, 3); }

void QoMtxTranspose(QoMtx* dst, const QoMtx* src) {
    QoMtx out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = src->m[c][r];
        }
    }
    *dst = out;
}

void QoMtxTranspose3x3(QoMtx* dst, const QoMtx* src) {
    QoMtx out = kIdentity;
    for (int r = 0; r < 3; ++r) {
        SetRow(&out, r, src->m[0][r], src->m[1][r], src->m[2][r]);
    }
    *dst = out;
}

void QoMtxTranspose3x3Keep(QoMtx* dst, const QoMtx* src) {
    float t[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            t[r][c] = src->m[c][r];
        }
    }
    // Everything needed from src is held locally before the first write to dst, so the two may be
    // the same matrix.
    const float row3[4] = {src->m[3][0], src->m[3][1], src->m[3][2], src->m[3][3]};
    for (int r = 0; r < 3; ++r) {
        SetRow(dst, r, t[r][0], t[r][1], t[r][2]);
    }
    std::memcpy(dst->m[3], row3, sizeof(row3));
}

void QoMtxInvRotTrans(QoMtx* dst, const QoMtx* src) {
    const QoVec t = Row(src, 3);
    QoMtx out = kIdentity;
    for (int r = 0; r < 3; ++r) {
        SetRow(&out, r, src->m[0][r], src->m[1][r], src->m[2][r]);
    }
    // Correct only when rows 0 to 2 are perpendicular unit vectors, whose transpose is their
    // inverse. For a quarter turn about Z with t = (5, 0, 0), the dot products with the rows are
    // 0, -5 and 0, so row 3 becomes (0, 5, 0).
    for (int c = 0; c < 3; ++c) {
        const auto& row = src->m[c];
        out.m[3][c] = -(t.x * row[0] + t.y * row[1] + t.z * row[2]);
    }
    *dst = out;
}

void QoMtxInv3x3(QoMtx* dst, const QoMtx* src) {
    float inv[3][3];
    Inverse3(inv, src, false, true);
    StoreInverse3(dst, inv);
}

void QoMtxInvTranspose3x3(QoMtx* dst, const QoMtx* src) {
    float inv[3][3];
    Inverse3(inv, src, true, true);
    StoreInverse3(dst, inv);
}

void QoMtxInvAffine(QoMtx* dst, const QoMtx* src) {
    // Saved first because StoreInverse3 resets row 3, which would lose it when dst is src.
    const QoVec t = Row(src, 3);
    float inv[3][3];
    Inverse3(inv, src, false, false);
    StoreInverse3(dst, inv);
    for (int c = 0; c < 3; ++c) {
        dst->m[3][c] = -(t.x * inv[0][c] + t.y * inv[1][c] + t.z * inv[2][c]);
    }
}

// The work happens in l and dst is written only at the end, which keeps it intact on the early
// return and lets it be src.
void QoMtxInv(QoMtx* dst, const QoMtx* src) {
    // Gauss-Jordan elimination in place on a copy, choosing as pivot the row
    // whose candidate is largest relative to the rest of that row.
    float l[4][4];
    std::memcpy(l, src->m, sizeof(l));
    int pivot[4];
    for (int i = 0; i < 4; ++i) {
        float best = 0.0f;
        int bestRow = i;
        for (int j = i; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = i; k < 4; ++k) {
                sum = sum + QoFabs(l[j][k]);
            }
            const float lead = QoFabs(l[j][i]);
            // The score is the lead's share of the remaining row, so a row is not preferred just
            // for large numbers: (1, 0, 0, 0) scores 1 and beats (100, 300, 0, 0) with 0.25.
            // Testing the product first avoids dividing by a zero sum.
            const float q = lead * sum == 0.0f ? 0.0f : lead / sum;
            if (q > best) {
                best = q;
                bestRow = j;
            }
        }
        if (best == 0.0f) {
            return;  // singular (or not a number): dst untouched
        }
        pivot[i] = bestRow;
        if (bestRow != i) {
            // Whole rows are swapped, because the columns already processed hold the part of the
            // inverse built so far.
            for (int k = 0; k < 4; ++k) {
                const float tmp = l[i][k];
                l[i][k] = l[bestRow][k];
                l[bestRow][k] = tmp;
            }
        }
        const float f = l[i][i];
        for (int k = 0; k < 4; ++k) {
            if (k == i) {
                continue;
            }
            // The pivot row is divided by -f and its multiples are added to the other rows while
            // column i still holds its old values. Column i is therefore skipped here and divided
            // only after this loop.
            const float h = -l[i][k] / f;
            l[i][k] = h;
            for (int r = 0; r < 4; ++r) {
                if (r != i) {
                    l[r][k] = l[r][k] + l[r][i] * h;
                }
            }
        }
        for (int r = 0; r < 4; ++r) {
            l[r][i] = l[r][i] / f;
        }
        l[i][i] = 1.0f / f;
    }
    // Swapping rows of a matrix swaps the matching columns of its inverse, so the recorded swaps
    // are undone on columns, last one first.
    for (int j = 3; j >= 0; --j) {
        if (pivot[j] != j) {
            for (int r = 0; r < 4; ++r) {
                const float tmp = l[r][j];
                l[r][j] = l[r][pivot[j]];
                l[r][pivot[j]] = tmp;
            }
        }
    }
    std::memcpy(dst->m, l, sizeof(l));
}

// ---- Rotations of an existing matrix --------------------------------------

void QoMtxRotateX(QoMtx* m, int a) { PostRotate(m, 1, 2, AngSinCos(a)); }
// The pair is (2, 0), not (0, 2), so that a positive angle turns Z toward X.
void QoMtxRotateY(QoMtx* m, int a) { PostRotate(m, 2, 0, AngSinCos(a)); }
void QoMtxRotateZ(QoMtx* m, int a) { PostRotate(m, 0, 1, AngSinCos(a)); }
void QoMtxRotateXf(QoMtx* m, float r) { PostRotate(m, 1, 2, RadSinCos(r)); }
void QoMtxRotateYf(QoMtx* m, float r) { PostRotate(m, 2, 0, RadSinCos(r)); }
void QoMtxRotateZf(QoMtx* m, float r) { PostRotate(m, 0, 1, RadSinCos(r)); }
void QoMtxPreRotateX(QoMtx* m, int a) { PreRotate(m, 1, 2, AngSinCos(a)); }
void QoMtxPreRotateY(QoMtx* m, int a) { PreRotate(m, 2, 0, AngSinCos(a)); }
void QoMtxPreRotateZ(QoMtx* m, int a) { PreRotate(m, 0, 1, AngSinCos(a)); }
void QoMtxPreRotateXf(QoMtx* m, float r) { PreRotate(m, 1, 2, RadSinCos(r)); }
void QoMtxPreRotateYf(QoMtx* m, float r) { PreRotate(m, 2, 0, RadSinCos(r)); }
void QoMtxPreRotateZf(QoMtx* m, float r) { PreRotate(m, 0, 1, RadSinCos(r)); }

void QoMtxPreRotateY180(QoMtx* m) {
    // Only rows 0 and 2 are visited: half a turn about Y negates the X and Z axes and keeps Y and
    // the translation. No sine is needed, so nothing is rounded.
    for (int r = 0; r < 3; r += 2) {
        SetRow(m, r, -m->m[r][0], -m->m[r][1], -m->m[r][2]);
    }
}
