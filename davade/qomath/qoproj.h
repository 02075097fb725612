// Camera matrices: look-at views, perspective and orthographic projections,
// the read-backs of their parameters, and the rotation between two
// directions.
//
// A point goes through view then projection as (x, y, z, 1) * V * P. The
// plain projections map depth to 0..1 from near to far; those ending in GL
// map it to -1..1. In the comments l, r, b, t are the extents at the near
// plane (or of the box for orthographic matrices) and n, f the near and far
// distances. Elements not named are 0.
//
// Nothing here checks its input beyond what is stated: equal near and far
// distances, a zero aspect or zero extents give non-finite elements.
#pragma once

#include "davade/qomath/qotypes.h"

// ---- Views ----------------------------------------------------------------

// F = unit(target - eye), R = unit(up x F), U = unit(F x R). The view matrix
// has R, U, F as its columns 0, 1, 2 and row 3 (-R.eye, -U.eye, -F.eye, 1).
void QoMtxLookAt(QoMtx* m, const QoVec* eye, const QoVec* target, const QoVec* up);
// The camera's own placement: rows R, U, F and eye.
void QoMtxLookAtInv(QoMtx* m, const QoVec* eye, const QoVec* target, const QoVec* up);

// ---- Projections ----------------------------------------------------------

// By vertical field of view in degrees. The half angle is taken as a 16-bit
// angle (truncated), so 90 degrees gives a tangent of exactly 1.
void QoMtxSetPerspectiveFov(QoMtx* m, float fovDeg, float aspect, float n, float f);
void QoMtxSetPerspectiveFovGL(QoMtx* m, float fovDeg, float aspect, float n, float f);
// By the width and height of the view at the near plane.
void QoMtxSetPerspective(QoMtx* m, float w, float h, float n, float f);
void QoMtxSetPerspectiveOffCentre(QoMtx* m, float l, float r, float b, float t, float n, float f);
void QoMtxSetPerspectiveOffCentreGL(QoMtx* m, float l, float r, float b, float t, float n, float f);
void QoMtxSetOrthoOffCentre(QoMtx* m, float l, float r, float b, float t, float n, float f);
void QoMtxSetOrthoOffCentreGL(QoMtx* m, float l, float r, float b, float t, float n, float f);

// Vertical field of view in radians; depth n maps to d0 and f to d1 after the
// divide by w; x is scaled by fx * sx / 2 and y by sy / 2 on top of the
// cotangent of the half angle. Every element is written; returns m.
QoMtx* QoMtxSetPerspectiveScaled(QoMtx* m, float fov, float fx, float n, float f, float d0,
                                 float d1, float sx, float sy);

// ---- Read-backs -----------------------------------------------------------

// Field of view (degrees), aspect, near and far of a field-of-view matrix.
void QoMtxProjDecompose(const QoMtx* m, float* fovDeg, float* aspect, float* n, float* f);
void QoMtxProjDecomposeGL(const QoMtx* m, float* fovDeg, float* aspect, float* n, float* f);
// Extents of a perspective matrix. Any output may be null and is skipped.
// The plain form takes each quotient as 0 when its numerator times its
// denominator is 0; the GL form divides without tests.
void QoMtxProjExtents(const QoMtx* m, float* l, float* r, float* b, float* t, float* n, float* f);
void QoMtxProjExtentsGL(const QoMtx* m, float* l, float* r, float* b, float* t, float* n, float* f);
// Extents of an orthographic matrix; null outputs are skipped.
void QoMtxOrthoExtents(const QoMtx* m, float* l, float* r, float* b, float* t, float* n, float* f);

// ---- Rotation between directions ------------------------------------------

// The rotation that turns unit direction a onto unit direction b, about
// a x b. Opposite directions have no axis and give the identity.
void QoMtxSetRotBetween(QoMtx* m, const QoVec* a, const QoVec* b);
