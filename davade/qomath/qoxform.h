// Vectors through matrices, vectors turned by an angle, axis rebuilds and
// Euler angles read back out of a matrix.
//
// Conventions as in qomtx.h: row vectors, rows 0 to 2 the axes, row 3 the
// translation, left-handed rotations. "Row r" means its first three
// elements and m3 the 3x3 part. Angles are 16-bit turns in an int; the
// functions ending in f take radians. Every function reads its inputs before
// it writes, so a destination may be one of the sources.
#pragma once

#include "davade/qomath/qotypes.h"

// ---- Vectors through a matrix ---------------------------------------------

// (x, y, z, 1) * m = x row 0 + y row 1 + z row 2 + row 3, summed in that
// order. The by-value form is the one the others are built on.
inline QoVec QoVecMtxTransform(const QoVec& p, const QoMtx& m) {
    const auto& r = m.m;
    return {p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0],
            p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1],
            p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2]};
}
void QoVecMtxTransform(QoVec* dst, const QoVec* p, const QoMtx* m);
void QoVecMtxMul(QoVec* dst, const QoVec* p, const QoMtx* m);  // the same
// (x, y, -z, 1) * m with the result's z negated.
void QoVecMtxTransformFlipZ(QoVec* dst, const QoVec* p, const QoMtx* m);
// (x, y, z, 1) * m divided by its w; returns 1 / w, and 0 (with a zero
// result) when w is exactly 0.
float QoVecMtxTransformProj(QoVec* dst, const QoVec* p, const QoMtx* m);
// v * m3 divided by x m[0][3] + y m[1][3] + z m[2][3]; no zero test.
void QoVecMtxRotateProj(QoVec* dst, const QoVec* v, const QoMtx* m);
// v * m3, and v * m3 transposed (the inverse rotation for an orthonormal m3).
void QoVecMtxRotate(QoVec* dst, const QoVec* v, const QoMtx* m);
void QoVecMtxRotateInv(QoVec* dst, const QoVec* v, const QoMtx* m);
// (p - row 3) * m3 transposed: undoes a rotation plus translation.
void QoVecInvMtxTransform(QoVec* dst, const QoVec* p, const QoMtx* m);
// p + row 3, p - row 3.
void QoVecAddTrans(QoVec* dst, const QoVec* p, const QoMtx* m);
void QoVecSubTrans(QoVec* dst, const QoVec* p, const QoMtx* m);
// (x m[0][0], y m[1][1], z m[2][2]), or divided by them (no zero test).
void QoVecMtxScaleDiag(QoVec* dst, const QoVec* v, const QoMtx* m);
void QoVecMtxDivDiag(QoVec* dst, const QoVec* v, const QoMtx* m);
// v becomes one of its components times a column of m3: v.x (m[0][0],
// m[1][0], m[2][0]), v.y times column 1, v.z times column 2. The second
// argument is not read.
void QoVecMtxColumnX(QoVec* v, const QoVec* ignored, const QoMtx* m);
void QoVecMtxColumnY(QoVec* v, const QoVec* ignored, const QoMtx* m);
void QoVecMtxColumnZ(QoVec* v, const QoVec* ignored, const QoMtx* m);
// (v . row 0, v . row 1, v . row 2, v . row 3).
void QoVecMtxDotRows(QoVec4* dst, const QoVec* v, const QoMtx* m);
// All four components of (x, y, z, 1) * m.
void QoVecMtxTransform4(QoVec4* dst, const QoVec* p, const QoMtx* m);
void QoVecMtxMul4(QoVec4* dst, const QoVec* p, const QoMtx* m);  // the same
// h * m, all four components.
void QoVec4MtxTransform(QoVec4* dst, const QoVec4* h, const QoMtx* m);
void QoVec4MtxMul(QoVec4* dst, const QoVec4* h, const QoMtx* m);  // the same
// (x, y, z) * m3 in x, y, z; w copied.
void QoVec4MtxRotate(QoVec4* dst, const QoVec4* h, const QoMtx* m);

// ---- Vectors turned by an angle -------------------------------------------

// With s, c the sine and cosine of the angle:
//   X: (x, c y - s z, c z + s y)   Y: (c x + s z, y, c z - s x)
//   Z: (c x - s y, c y + s x, z)
void QoVecRotateX(QoVec* dst, const QoVec* v, int a);
void QoVecRotateY(QoVec* dst, const QoVec* v, int a);
void QoVecRotateZ(QoVec* dst, const QoVec* v, int a);
void QoVecRotateXf(QoVec* dst, const QoVec* v, float r);
void QoVecRotateYf(QoVec* dst, const QoVec* v, float r);
void QoVecRotateZf(QoVec* dst, const QoVec* v, float r);
// (s len, 0, c len): the Z axis of QoMtxSetRotY(a), scaled; and
// (c len, 0, -s len): its X axis, scaled.
void QoVecFromAngleY(QoVec* dst, float len, int a);
void QoVecSideFromAngleY(QoVec* dst, float len, int a);
void QoVecFromAngleYf(QoVec* dst, float len, float r);
void QoVecSideFromAngleYf(QoVec* dst, float len, float r);
// outX = c x - s y, outY = s x + c y.
void QoRotate2D(int a, float x, float y, float* outX, float* outY);
void QoRotate2Df(float r, float x, float y, float* outX, float* outY);

// ---- Axis rebuilds (row 3 untouched) --------------------------------------

// Row 0 = dir; row 2 = unit(row 0 x row 1); row 1 = row 2 x row 0.
void QoMtxSetXAxisOrtho(QoMtx* m, const QoVec* dir);
// Row 1 = dir; row 0 = unit(row 1 x row 2); row 2 = row 0 x row 1.
void QoMtxSetYAxisOrtho(QoMtx* m, const QoVec* dir);
// Points row 2 along dir and rebuilds rows 0 and 1 square to it, each row
// keeping its length. A zero direction gives zero rows.
void QoMtxSetZAxis(QoMtx* m, const QoVec* dir);
// Unit row 0; row 2 = row 0 x unit(row 1); row 1 = row 2 x row 0. Rows 0
// and 1 must not be zero.
void QoMtxOrthonormalise(QoMtx* m);
// Turns an axis toward a target point (or away from it) as seen from row 3.
void QoMtxLookAtPoint(QoMtx* m, const QoVec* target);  // Z toward
void QoMtxPointXAt(QoMtx* m, const QoVec* target);
void QoMtxPointYAt(QoMtx* m, const QoVec* target);
void QoMtxPointXAway(QoMtx* m, const QoVec* target);
void QoMtxPointYAway(QoMtx* m, const QoVec* target);
void QoMtxPointZAway(QoMtx* m, const QoVec* target);

// ---- Euler angles ---------------------------------------------------------

// The angles that QoMtxSetRotXYZ turns back into m's rotation, as 16-bit
// angles (radians truncated toward zero) or as radians.
void QoMtxToEulerXYZ(const QoMtx* m, int* outX, int* outY, int* outZ);
void QoMtxToEulerXYZf(const QoMtx* m, float* outX, float* outY, float* outZ);
