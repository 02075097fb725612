// VuMtx, the framework's matrix: a QoMtx (row-major, row vectors on the
// left, rows 0 to 2 the axes, row 3 the translation, column 3 (0, 0, 0, 1)
// for affine matrices) with the framework's operations. Being a QoMtx, it
// goes wherever the engine's matrix functions take one.
//
// Products are affine: whatever column 3 of the inputs holds, the result's
// is (0, 0, 0, 1). Angles are 16-bit turns unless the name ends in Rad. An
// output may be one of the inputs.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Maths/vuvec.h"

#include <cmath>

struct VuMtx : QoMtx {
    void Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
             float m20, float m21, float m22, float m23, float m30, float m31, float m32,
             float m33) {
        *this = VuMtx{{{{m00, m01, m02, m03},
                        {m10, m11, m12, m13},
                        {m20, m21, m22, m23},
                        {m30, m31, m32, m33}}}};
    }
    // Identity rotation with row 3 = (v, 1).
    void MakeTranslation(const QoVec& v) {
        Set(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, v.x, v.y, v.z,
            1.0f);
    }
    // Diagonal (x, y, z, w), zero elsewhere.
    void MakeScale(const VuVec& v) {
        Set(v.x, 0.0f, 0.0f, 0.0f, 0.0f, v.y, 0.0f, 0.0f, 0.0f, 0.0f, v.z, 0.0f, 0.0f, 0.0f, 0.0f,
            v.w);
    }
    // The four diagonal elements; the others kept.
    void SetDiagonal(const VuVec& v) {
        m[0][0] = v.x;
        m[1][1] = v.y;
        m[2][2] = v.z;
        m[3][3] = v.w;
    }
    // Row 3 = (v, 1).
    void SetTranslation(const QoVec& v) {
        m[3][0] = v.x;
        m[3][1] = v.y;
        m[3][2] = v.z;
        m[3][3] = 1.0f;
    }
    void AddTranslation(const QoVec& v) {
        m[3][0] += v.x;
        m[3][1] += v.y;
        m[3][2] += v.z;
    }
    // Column 3 = (0, 0, 0, 1).
    void SetLastColumn() {
        m[0][3] = 0.0f;
        m[1][3] = 0.0f;
        m[2][3] = 0.0f;
        m[3][3] = 1.0f;
    }
    // Row i (0..3) in place, as a four-float vector.
    VuVec* GetRow(int i) { return reinterpret_cast<VuVec*>(m[i]); }
    const VuVec* GetRow(int i) const { return reinterpret_cast<const VuVec*>(m[i]); }
    VuVec* GetTranslation() { return GetRow(3); }
    const VuVec* GetTranslation() const { return GetRow(3); }
    // (m[0][i], m[1][i], m[2][i], 0).
    void GetColumn(int i, VuVec* out) const { out->Set(m[0][i], m[1][i], m[2][i], 0.0f); }

    // out = this * other; this = this * other (affine products).
    void Multiply(VuMtx* out, const VuMtx& other) const;
    void MultiplyInPlace(const VuMtx& other);
    // The rotation of VuMtxSetRotXYZ.
    void SetRotXYZ(const int* angles);
};

static_assert(sizeof(VuMtx) == 64);

// Sixteen floats from src to dst.
inline void VuMtxCopy(const VuMtx* src, VuMtx* dst) { *dst = *src; }

// out = a * b: the first three columns of every row from the full row
// products (a's column 3 times b's row 3 included), then column 3 set to
// (0, 0, 0, 1).
void VuMtxMul(const VuMtx* a, const VuMtx* b, VuMtx* out);
// The 3x3 parts multiplied; translation zero, column 3 (0, 0, 0, 1).
void VuMtxMul3x3(const VuMtx* a, const VuMtx* b, VuMtx* out);
// The full 4x4 transpose of src.
void QoMtxTransposeCopy(VuMtx* dst, const VuMtx* src);
// out's 3x3 part = in's transposed; translation zero, column 3 (0, 0, 0, 1).
void VuMtxTranspose3x3(const VuMtx* in, VuMtx* out);
// The inverse of a rotation plus translation: 3x3 transposed, row 3 =
// (-t . row 0, -t . row 1, -t . row 2, 1) with t src's translation.
void VuMtxInvRotTrans(VuMtx* dst, const VuMtx* src);

// Rx * Ry * Rz from angles[0..2], the same matrix as QoMtxSetRotXYZ; the
// 3x3 form writes only the nine rotation elements.
void VuMtxSetRotXYZ(const int* angles, VuMtx* out);
void VuMtxSetRotXYZ3x3(const int* angles, VuMtx* out);
// About Y: rows (c, 0, -s), (0, 1, 0), (s, 0, c). The first also sets row 3
// and column 3 to the identity's; the 3x3 form leaves them.
void VuMtxSetRotY(VuMtx* out, int a);
void VuMtxSetRotY3x3(VuMtx* out, int a);
// m = m * R(a) about X, Y or Z, on all four rows.
void VuMtxRotateX(VuMtx* m, int a);
void VuMtxRotateY(VuMtx* m, int a);
void VuMtxRotateZ(VuMtx* m, int a);
// The rotation about a unit axis through the quaternion (s axis, w) with s
// = sin(angle / 2) and w = sqrt(1 - s^2) >= 0: angles beyond -pi..pi turn
// the other way (3 pi / 2 gives the matrix of pi / 2). Inline: engine code
// builds rotations with it.
inline void VuMtxSetRotAxisRad(VuMtx* out, const QoVec* axis, float angle) {
    const float s = QoSinf(angle * 0.5f);
    const float ww = 1.0f - s * s;
    const float w = ww > 0.0f ? std::sqrt(ww) : 0.0f;
    const float qx = s * axis->x;
    const float qy = s * axis->y;
    const float qz = s * axis->z;
    const float xx = 2.0f * qx * qx;
    const float yy = 2.0f * qy * qy;
    const float zz = 2.0f * qz * qz;
    const float xy = 2.0f * qx * qy;
    const float xz = 2.0f * qx * qz;
    const float yz = 2.0f * qy * qz;
    const float xw = 2.0f * qx * w;
    const float yw = 2.0f * qy * w;
    const float zw = 2.0f * qz * w;
    out->Set(1.0f - (zz + yy), zw + xy, xz - yw, 0.0f,  //
             xy - zw, 1.0f - (zz + xx), xw + yz, 0.0f,  //
             xz + yw, yz - xw, 1.0f - (yy + xx), 0.0f,  //
             0.0f, 0.0f, 0.0f, 1.0f);
}
// Unit row 0; row 2 = unit(row 0 x row 1); row 1 = row 2 x row 0. A zero
// row 0 stays zero; column 3 is kept.
void VuMtxOrthonormalise(VuMtx* m);
// Conjugation by the Z mirror (between left- and right-handed frames):
// m[0][2], m[1][2], m[3][2], m[2][0], m[2][1] and m[2][3] negated.
void VuMtxMirrorZ(VuMtx* m);
