/*
 * Carries out the matrix operations of VuMtx, mostly by passing them to the engine's functions
 * with the arguments put in their order. The member functions go through the free functions, so
 * both give the same result. The 3x3 rotation setters, the orthonormalisation and the Z mirror do
 * work of their own on the elements.
 */
#include "dovidaz/Maths/vumtx.h"

#include <cmath>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"

namespace {

// Copies the nine rotation elements.
void Copy3x3(VuMtx* dst, const QoMtx& src) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            dst->m[r][c] = src.m[r][c];
        }
    }
}

}  // namespace

void VuMtx::Multiply(VuMtx* out, const VuMtx& other) const { VuMtxMul(this, &other, out); }

void VuMtx::MultiplyInPlace(const VuMtx& other) { VuMtxMul(this, &other, this); }

void VuMtx::SetRotXYZ(const int* angles) { VuMtxSetRotXYZ(angles, this); }

void VuMtxMul(const VuMtx* a, const VuMtx* b, VuMtx* out) {
    QoMtxMulD3DX(out, a, b);
    // Restores the affine column, whatever the full product left there.
    out->SetLastColumn();
}

void VuMtxMul3x3(const VuMtx* a, const VuMtx* b, VuMtx* out) { QoMtxMul3x3(out, a, b); }

void QoMtxTransposeCopy(VuMtx* dst, const VuMtx* src) { QoMtxTranspose(dst, src); }

void VuMtxTranspose3x3(const VuMtx* in, VuMtx* out) { QoMtxTranspose3x3(out, in); }

void VuMtxInvRotTrans(VuMtx* dst, const VuMtx* src) { QoMtxInvRotTrans(dst, src); }

void VuMtxSetRotXYZ(const int* angles, VuMtx* out) { QoMtxSetRotXYZ(out, angles); }

void VuMtxSetRotXYZ3x3(const int* angles, VuMtx* out) {
    // Built in a local matrix so that out keeps its translation and column 3.
    QoMtx r;
    QoMtxSetRotXYZ(&r, angles);
    Copy3x3(out, r);
}

void VuMtxSetRotY(VuMtx* out, int a) { QoMtxSetRotY(out, a); }

void VuMtxSetRotY3x3(VuMtx* out, int a) {
    QoMtx r;
    QoMtxSetRotY(&r, a);
    Copy3x3(out, r);
}

void VuMtxRotateX(VuMtx* m, int a) { QoMtxRotateX(m, a); }
void VuMtxRotateY(VuMtx* m, int a) { QoMtxRotateY(m, a); }
void VuMtxRotateZ(VuMtx* m, int a) { QoMtxRotateZ(m, a); }

void VuMtxOrthonormalise(VuMtx* m) {
    // The old row 2 is never read, so a mirrored input comes out as a proper rotation. Rows (2, 0,
    // 0) and (1, 3, 0) give the identity axes.
    QoVec x = {m->m[0][0], m->m[0][1], m->m[0][2]};
    const QoVec y = {m->m[1][0], m->m[1][1], m->m[1][2]};
    QoVecNorm(&x, &x);
    QoVec z;
    QoVecCross(&z, &x, &y);
    QoVecNorm(&z, &z);
    QoVec y2;
    // Needs no normalising, as z and x are already perpendicular unit vectors.
    QoVecCross(&y2, &z, &x);
    for (int r = 0; r < 3; ++r) {
        const QoVec& row = r == 0 ? x : (r == 1 ? y2 : z);
        m->m[r][0] = row.x;
        m->m[r][1] = row.y;
        m->m[r][2] = row.z;
    }
}

void VuMtxMirrorZ(VuMtx* m) {
    for (int i = 0; i < 4; ++i) {
        // The element on both the row and the column would be negated twice, so it is skipped.
        if (i != 2) {
            m->m[i][2] = -m->m[i][2];
            m->m[2][i] = -m->m[2][i];
        }
    }
}
