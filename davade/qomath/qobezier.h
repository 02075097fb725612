// Cubic Bezier curves, bicubic Bezier patches and quadratic triangular
// Bezier patches.
//
// A scalar cubic is four floats p0..p3. A patch is 16 control points in four
// rows of four, P[j][i] at index 4j + i: u runs along a row (i), v across
// the rows (j). Corner functions write four results, for (u, v) = (0, 0),
// (0, 1), (1, 0) and (1, 1) in that order. A triangular patch is six points
// Q0..Q5 with barycentric weights (a, b, c): Q0, Q3 and Q5 are its corners,
// Q1 lies on edge Q0-Q3, Q2 on Q0-Q5 and Q4 on Q3-Q5.
#pragma once

#include "davade/qomath/qotypes.h"

// The cubic's value at t, through its power-basis coefficients.
float QoBezEval(const float* p, float t);
// De Casteljau subdivision at t: left = (p0, p01, p012, P(t)) and right =
// (P(t), p123, p23, p3).
void QoBezSplit(const float* p, float t, float* left, float* right);

void QoBezPatchEval(QoVec* dst, const QoVec* patch, float u, float v);
// The partial derivative of order du in u and dv in v, each 0..3; other
// orders give (0, 0, 0).
void QoBezPatchEvalDeriv(QoVec* dst, const QoVec* patch, float u, float v, int du, int dv);

// Derivatives at the four corners.
void QoBezPatchCornerDu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuuu(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDvvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuuv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuuvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);
void QoBezPatchCornerDuuvvv(const QoVec* patch, QoVec* out0, QoVec* out1, QoVec* out2, QoVec* out3);

// Q0 a^2 + 2 Q1 a b + 2 Q2 a c + Q3 b^2 + 2 Q4 b c + Q5 c^2.
void QoBezTriEval(QoVec* dst, const QoVec* q, float a, float b, float c);
// The same at (a, 1 - a - c, c): Q5's weight comes first, Q0's second.
void QoBezTriEval2(QoVec* dst, const QoVec* q, float c, float a);
// The constant second derivative along an edge: 2 Q0 - 4 Q1 + 2 Q3 (AB),
// 2 Q0 - 4 Q2 + 2 Q5 (AC), 2 Q3 - 4 Q4 + 2 Q5 (BC).
void QoBezTriEdgeCurvatureAB(QoVec* dst, const QoVec* q);
void QoBezTriEdgeCurvatureAC(QoVec* dst, const QoVec* q);
void QoBezTriEdgeCurvatureBC(QoVec* dst, const QoVec* q);
