// Planes, segment and ray crossings, the line where two planes meet,
// point-in-triangle tests on the coordinate planes, box outcodes and points
// of a line at a given coordinate.
//
// A plane is a QoVec4 (nx, ny, nz, d) with n a unit normal: p lies on it when
// n.p + d = 0, and n.p + d is p's signed distance (positive on the side the
// normal points to).
#pragma once

#include "davade/qomath/qotypes.h"

// n = unit((b - a) x (c - a)), d = -n.a.
void QoPlaneFromTri(QoVec4* plane, const QoVec* a, const QoVec* b, const QoVec* c);
// (n, -n.p); n is copied as it is, not normalised.
void QoPlaneFromPointNormal(QoVec4* plane, const QoVec* p, const QoVec* n);
float QoPlaneDist(const QoVec4* plane, const QoVec* p);

// The distance of the segment a-b from the plane: the nearer end's distance
// when both ends lie strictly on one side, else 0.
float QoPlaneSegmentDist(const QoVec4* plane, const QoVec* a, const QoVec* b);
// 1 and the crossing point in out when the ends lie on different sides (a
// distance of 0 counts as the positive side); else 0 and out untouched.
int QoPlaneSegmentIntersect(const QoVec4* plane, const QoVec* a, const QoVec* b, QoVec* out);
// Normalises dir in place, then out = origin + dir * t where the ray meets
// the plane; returns t. A ray parallel to the plane divides by zero.
float QoRayPlaneIntersect(const QoVec4* plane, const QoVec* origin, QoVec* dir, QoVec* out);
// The line common to two planes: a unit direction and a point of it whose
// coordinate along the direction's largest component is 0. Returns 0.
// Parallel planes give a zero direction and non-finite coordinates.
int QoPlanePlaneIntersect(const QoVec4* plane1, const QoVec4* plane2, QoVec* point, QoVec* dir);

// 1 when p lies inside or on the edges of triangle A, B, C projected on a
// coordinate plane, for clockwise (no suffix) or counter-clockwise (CCW)
// winding; else 0. A triangle with two coinciding corners contains nothing.
// XZ takes x as the first coordinate and z as the second; ZY takes z, then y.
int QoPointInTriXY(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);
int QoPointInTriXYCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);
int QoPointInTriXZ(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);
int QoPointInTriXZCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);
int QoPointInTriZY(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);
int QoPointInTriZYCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c);

// Bits 1, 2, 4 when p is at or beyond boxMax in x, y, z; else 8, 16, 32 when
// at or below boxMin. 0 when p is strictly inside.
int QoVecBoxOutcode(const QoVec* p, const QoVec* boxMax, const QoVec* boxMin);

// The point of the line p0 + s * dir whose x (y, z) is *value, or 0 when
// value is null. The line must not be parallel to that coordinate plane.
void QoLinePointAtX(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value);
void QoLinePointAtY(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value);
void QoLinePointAtZ(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value);
