// Matrix set-ups, rows, products, transposes, inverses and rotations.
//
// Matrices are row-major and used with row vectors: p' = (x, y, z, 1) * M, so
// a product A * B applies A first. Rotations are left-handed: a positive angle
// about X turns Y toward Z, about Y turns Z toward X, about Z turns X toward Y.
// Angles come as 16-bit turns (int) or, for the functions ending in f, as
// radians. "Row r" below means its first three elements. Unless a comment
// says otherwise a destination may be one of the sources.
#pragma once

#include "davade/qomath/qotypes.h"

// ---- Set-ups: translation zero and column 3 (0, 0, 0, 1) unless stated ----

void QoMtxSetIdentity(QoMtx* m);
void QoMtxAssign(QoMtx* dst, const QoMtx* src);
void QoMtxSetZero(QoMtx* m);  // all sixteen elements
void QoMtxSetTrans(QoMtx* m, const QoVec* v);
void QoMtxSetTransNeg(QoMtx* m, const QoVec* v);
void QoMtxSetScale(QoMtx* m, const QoVec* v);
void QoMtxSetRotX(QoMtx* m, int a);
void QoMtxSetRotY(QoMtx* m, int a);
void QoMtxSetRotZ(QoMtx* m, int a);
void QoMtxSetRotXf(QoMtx* m, float r);
void QoMtxSetRotYf(QoMtx* m, float r);
void QoMtxSetRotZf(QoMtx* m, float r);
// Rotation about a unit axis through the half-angle quaternion.
void QoMtxSetRotAxis(QoMtx* m, int a, const QoVec* axis);
void QoMtxSetRotAxisf(QoMtx* m, float r, const QoVec* axis);
// Euler angles (x, y, z): Rx * Ry * Rz, and Ry * Rx * Rz.
void QoMtxSetRotXYZ(QoMtx* m, const int* angles);
void QoMtxSetRotXYZf(QoMtx* m, const QoVec* angles);
void QoMtxSetRotYXZ(QoMtx* m, const int* angles);
void QoMtxSetRotYXZf(QoMtx* m, const QoVec* angles);
void QoMtxSetRotXY(QoMtx* m, const int* angles);  // two angles, z = 0
// The cross-product matrix of v: p * m = p x v.
void QoMtxSkew(QoMtx* m, const QoVec* v);

// ---- Rows and elements ----------------------------------------------------

void QoMtxGetXAxis(const QoMtx* m, QoVec* out);
void QoMtxGetYAxis(const QoMtx* m, QoVec* out);
void QoMtxGetZAxis(const QoMtx* m, QoVec* out);
void QoMtxGetTrans(const QoMtx* m, QoVec* out);
void QoMtxGetYAxisScaled(QoVec* dst, float s, const QoMtx* m);
void QoMtxGetZAxisScaled(QoVec* dst, float s, const QoMtx* m);
void QoMtxGetScale(QoVec* out, const QoMtx* m);  // lengths of rows 0..2
QoMtx* QoMtxAddTrans(QoMtx* m, const QoVec* v);
void QoMtxSubTrans(QoMtx* m, const QoVec* v);
void QoMtxPreTranslate(QoMtx* m, const QoVec* v);  // T(v) * m
void QoMtxPreTranslateNeg(QoMtx* m, const QoVec* v);
void QoMtxMoveAlongX(QoMtx* m, float s);
void QoMtxRow0AddRow1Scaled(QoMtx* m, float s);
void QoMtxPreScale(QoMtx* m, const QoVec* v);   // S(v) * m
void QoMtxScaleAxes(QoMtx* m, const QoVec* v);  // the same as QoMtxPreScale
void QoMtxPostScale(QoMtx* m, const QoVec* v);  // m * S(v), column 3 untouched
void QoMtxScale3x3(QoMtx* m, float s);
void QoMtxScale3x4(QoMtx* m, float s);
void QoMtxAdd3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b);
void QoMtxSub3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b);
float QoMtxDet3x3(const QoMtx* m);
int QoMtxCompare(const QoMtx* a, const QoMtx* b);  // -1, 0 or 1 at the first difference
float QoMtxDistSqr(const QoMtx* a, const QoMtx* b);

// ---- Products, transposes and inverses ------------------------------------

// Copies the 16 floats of src into dst (source first).
inline void QoMtxCopy(const QoMtx* src, QoMtx* dst) { *dst = *src; }

void QoMtxMul(QoMtx* dst, const QoMtx* a, const QoMtx* b);      // affine a * b
void QoMtxMul3x3(QoMtx* dst, const QoMtx* a, const QoMtx* b);   // 3x3 parts only
void QoMtxMulD3DX(QoMtx* dst, const QoMtx* a, const QoMtx* b);  // full 4x4 a * b
void QoMtxMulFull(QoMtx* dst, const QoMtx* a, const QoMtx* b);  // full 4x4 a * b
// The first two or three rows of a * b (8 or 12 floats of dst).
void QoMtxMulRows2(QoMtx* dst, const QoMtx* a, const QoMtx* b);
void QoMtxMulRows3(QoMtx* dst, const QoMtx* a, const QoMtx* b);
void QoMtxTranspose(QoMtx* dst, const QoMtx* src);
void QoMtxTranspose3x3(QoMtx* dst, const QoMtx* src);
// 3x3 part transposed, row 3 copied; dst elements 3, 7 and 11 kept.
void QoMtxTranspose3x3Keep(QoMtx* dst, const QoMtx* src);
void QoMtxInvRotTrans(QoMtx* dst, const QoMtx* src);  // rotation plus translation
// Cofactor inverses of the 3x3 part; a zero determinant gives a zero 3x3 part.
void QoMtxInv3x3(QoMtx* dst, const QoMtx* src);
void QoMtxInvTranspose3x3(QoMtx* dst, const QoMtx* src);
// Affine inverse, unguarded: the caller passes an invertible matrix.
void QoMtxInvAffine(QoMtx* dst, const QoMtx* src);
// General inverse; a singular matrix leaves dst as it was.
void QoMtxInv(QoMtx* dst, const QoMtx* src);

// ---- Rotations of an existing matrix, in place ----------------------------

void QoMtxRotateX(QoMtx* m, int a);  // m * Rx(a), all four rows
void QoMtxRotateY(QoMtx* m, int a);
void QoMtxRotateZ(QoMtx* m, int a);
void QoMtxRotateXf(QoMtx* m, float r);
void QoMtxRotateYf(QoMtx* m, float r);
void QoMtxRotateZf(QoMtx* m, float r);
void QoMtxPreRotateX(QoMtx* m, int a);  // Rx(a) * m on the 3x3 part
void QoMtxPreRotateY(QoMtx* m, int a);
void QoMtxPreRotateZ(QoMtx* m, int a);
void QoMtxPreRotateXf(QoMtx* m, float r);
void QoMtxPreRotateYf(QoMtx* m, float r);
void QoMtxPreRotateZf(QoMtx* m, float r);
void QoMtxPreRotateY180(QoMtx* m);
