// Quaternions: arithmetic, conversions to and from rotation matrices and
// Euler angles, and the interpolators (linear, spherical, four-key splines).
//
// A quaternion is (x, y, z, w) with the vector part first: a turn by angle t
// about the unit axis n is (n sin(t/2), cos(t/2)); q and -q are the same
// turn. Products follow the matrix order: QoQuatMul(dst, a, b) is a followed
// by b, as QoMtxMul(dst, a, b) is. Conversions match qomtx.h, so a
// quaternion and its matrix turn points alike. Nothing here tests its input
// beyond what a comment states.
#pragma once

#include "davade/qomath/qotypes.h"

using QoQuat = QoVec4;

// ---- Arithmetic -----------------------------------------------------------

void QoQuatAdd(QoQuat* dst, const QoQuat* a, const QoQuat* b);
void QoQuatSub(QoQuat* dst, const QoQuat* a, const QoQuat* b);
void QoQuatNeg(QoQuat* dst, const QoQuat* q);
float QoQuatDot(const QoQuat* a, const QoQuat* b);
float QoQuatMagSqr(const QoQuat* q);
void QoQuatMul(QoQuat* dst, const QoQuat* a, const QoQuat* b);  // a, then b
// (-x, -y, -z, w) / |q|^2; the zero quaternion divides by zero.
void QoQuatInverse(QoQuat* dst, const QoQuat* q);
// q / |q|; a zero quaternion is copied unchanged.
void QoQuatNormalise(QoQuat* dst, const QoQuat* q);
// Negates b when a . b < 0, so that blends from a to b take the short way.
void QoQuatAlign(const QoQuat* a, QoQuat* b);

// ---- Interpolation --------------------------------------------------------

// a + (b - a) t: t = 0 gives a (unlike QoVecLerp).
void QoQuatLerp(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t);
// As QoQuatLerp, but from -a when a . b < 0. Not normalised.
void QoQuatLerpShortest(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t);
void QoQuatBlend(QoQuat* dst, const QoQuat* a, const QoQuat* b, float wa, float wb);
// Spherical interpolation on the shorter arc through the 16-bit sine;
// nearly equal quaternions blend linearly. Not renormalised.
void QoQuatSlerp(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t);
// Spherical interpolation through polynomial arccosine and sine; above a
// cosine of 0.85 a normalised linear blend.
void QoQuatSlerpFast(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t);
// The same for quaternions on 16-byte boundaries; its linear path
// normalises without a zero test.
void QoQuatSlerpFastAligned(QoQuat* dst, const QoQuat* a, const QoQuat* b, float t);
// The cubic through four keys, from q1 (t = 0) to q2 (t = 1), component by
// component and not normalised. q1, q2 and q3 are first aligned in place,
// each to the one before it.
void QoQuatSplineLagrange(QoQuat* dst, const QoQuat* q0, QoQuat* q1, QoQuat* q2, QoQuat* q3,
                          float t);
void QoQuatSplineCatmullRom(QoQuat* dst, const QoQuat* q0, QoQuat* q1, QoQuat* q2, QoQuat* q3,
                            float t);
// Their scalar kernels: the cubic through (-1, p0), (0, p1), (1, p2),
// (2, p3), and the Catmull-Rom segment from p1 to p2.
float QoCubicLagrange(float p0, float p1, float p2, float p3, float t);
float QoCatmullRom(float p0, float p1, float p2, float p3, float t);

// ---- Conversions ----------------------------------------------------------

// The unit quaternion of m's rotation part (zero for a zero 3x3 part).
void QoMtxToQuat(const QoMtx* m, QoQuat* q);
// The rotation matrix of q, translation zero; a quaternion of length L
// gives the rotation scaled by L^2. The quaternion comes first.
void QoQuatToMtx(const QoQuat* q, QoMtx* m);
// The quaternion of QoMtxSetRotXYZ(x, y, z), and back.
void QoQuatFromEulerXYZ(QoQuat* q, int x, int y, int z);
void QoQuatToEulerXYZ(int* outX, int* outY, int* outZ, const QoQuat* q);
