// Three- and four-component vector arithmetic and a few scalar helpers.
//
// Free functions on pointers, destination first. Every operation reads all of
// its inputs before it writes, so the destination may be any of the sources.
#pragma once

#include "davade/qomath/qotypes.h"

// ---- QoVec ----------------------------------------------------------------

void QoVecAdd(QoVec* dst, const QoVec* a, const QoVec* b);
void QoVecSub(QoVec* dst, const QoVec* a, const QoVec* b);
void QoVecNeg(QoVec* dst, const QoVec* v);
void QoVecScale(QoVec* dst, const QoVec* v, float s);
void QoVecSMul(QoVec* dst, float s, const QoVec* v);
QoVec* QoVecScaleInPlace(QoVec* v, float s);
void QoVecDivScalar(QoVec* dst, const QoVec* v, float s);  // s == 0 gives zero
void QoVecAddScaled(QoVec* dst, const QoVec* a, const QoVec* b, float s);
QoVec* QoVecAccumScaled(QoVec* a, const QoVec* b, float s);
QoVec* QoVecAddInPlace(QoVec* a, const QoVec* b);
void QoVecCross(QoVec* dst, const QoVec* a, const QoVec* b);
void QoVecTriNormal(QoVec* dst, const QoVec* a, const QoVec* b, const QoVec* c);
void QoVecTriNormalUnit(QoVec* dst, const QoVec* a, const QoVec* b, const QoVec* c);
float QoVecDot(const QoVec* a, const QoVec* b);
float QoVecMagSqr(const QoVec* v);
float QoVecMag(const QoVec* v);
float QoVecXZMag(const QoVec* v);
float QoVecDistOnly(const QoVec* a, const QoVec* b);
float QoVecDistSqr(const QoVec* a, const QoVec* b, QoVec* diff);  // diff may be null
float QoVecDistSqrOnly(const QoVec* a, const QoVec* b);
float QoVecXZDistSqr(const QoVec* a, const QoVec* b, QoVec* diff);  // diff may be null
float QoVecDistXZ(const QoVec* a, const QoVec* b, QoVec* diff);     // diff may be null
QoVec* QoVecNorm(QoVec* dst, const QoVec* v);                       // zero stays zero
// Squared distance from p to its closest point on the segment a-b (clamped
// to the ends; a segment of zero length measures to a); the closest point
// goes to `closest` when given.
float QoPointSegDist(const QoVec* a, const QoVec* b, const QoVec* p, QoVec* closest = nullptr);
float QoVecNormMag(QoVec* dst, const QoVec* v);
float QoVecNormMagDiv(QoVec* dst, const QoVec* v);
void QoVecMax(QoVec* dst, const QoVec* a, const QoVec* b);
void QoVecMin(QoVec* dst, const QoVec* a, const QoVec* b);
void QoVecLerp(QoVec* dst, const QoVec* a, const QoVec* b, float t);           // t = 0 gives b
void QoVecLerpTo(QoVec* dst, const QoVec* a, const QoVec* b, const float* t);  // t = 0 gives a

// ---- QoVec4 ---------------------------------------------------------------

void QoVec4Add(QoVec4* dst, const QoVec4* a, const QoVec4* b);
void QoVec4Sub(QoVec4* dst, const QoVec4* a, const QoVec4* b);
void QoVec4Scale(QoVec4* dst, const QoVec4* v, float s);
void QoVec4AddScaled(QoVec4* dst, const QoVec4* a, const QoVec4* b, float s);
QoVec4* QoVec4AccumScaled(QoVec4* a, const QoVec4* b, float s);
float QoVec4Dot(const QoVec4* a, const QoVec4* b);
float QoVec4MagSqr(const QoVec4* v);
float QoVec4Mag(const QoVec4* v);
void QoVec4Max(QoVec4* dst, const QoVec4* a, const QoVec4* b);
void QoVec4Min(QoVec4* dst, const QoVec4* a, const QoVec4* b);
void QoVec4Lerp(QoVec4* dst, const QoVec4* a, const QoVec4* b, float t);
int QoVec4Within(const QoVec4* a, const QoVec4* b, float r);

// ---- Scalar helpers -------------------------------------------------------

float QoSign(float x);  // 1 for x >= 0, -1 for x < 0 and NaN
float QoNegAbs(float x);
float QoFMod(float a, float b);  // sign follows a

// 1 when |a - b| is below the tolerance (0.01 at start-up), else 0.
int QoFloatNear(float a, float b);
void QoSetFloatNearTolerance(float tol);

// a to the power b through a 32-entry ring of recent results; 0 for a == 0.
float QoPowCached(float a, float b);

// Puts the tolerance and the power cache back to their start-up state.
void QoVecResetForTests();

// Powers of two. Counting stops at 2^30: larger n give 2^30 and 30.
int QoNextPow2(int n);
int QoLog2Floor(int n);
int QoLog2Ceil(int n);
