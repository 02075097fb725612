// Small vector and frame helpers shared by the light modules.
#pragma once

#include "davade/qo3d/qolight.h"
#include "davade/qomath/qotypes.h"

namespace qo_light {

// Shadows on and a shadow kind that renders passes.
inline bool Casts(const QoDynamicLight* light) {
    return QoLightSettings.shadowsEnabled && light->shadowKind != 0 && light->shadowKind != 3;
}

inline QoVec Add(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline QoVec Sub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline QoVec Scale(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline QoVec Cross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
QoVec Unit(const QoVec& v);  // zero stays zero

// Column c of a view matrix: 0 the right axis, 1 up, 2 forward.
inline QoVec Axis(const QoMtx& view, int c) { return {view.m[0][c], view.m[1][c], view.m[2][c]}; }

// (p, 1) through m.
QoVec4 Xform(const QoVec& p, const QoMtx& m);

// The up vector a light frame along dir takes: (0, 1, 0), or (0, 0, 1) when
// the unit direction's y exceeds 0.999 in size.
QoVec UpFor(const QoVec& dir);

// View matrix from eye along dir with the up vector (UpFor when null). A zero
// direction looks along +z.
void LookAlong(QoMtx* view, const QoVec& eye, const QoVec& dir, const QoVec* up);

// View matrix with the axes r, u, f as its columns and the eye at eye.
void FrameFromAxes(QoMtx* view, const QoVec& r, const QoVec& u, const QoVec& f, const QoVec& eye);

// Plane (n, d) normalised by the length of n; a zero n stays unchanged.
QoVec4 NormPlane(const QoVec4& p);

// Grows [mn, mx] by the box [bmin, bmax].
void GrowBounds(QoVec4* mn, QoVec4* mx, const QoVec& bmin, const QoVec& bmax);

// The eight corners of a box: bit 0 of the index picks x, bit 1 y, bit 2 z.
void BoxCorners(const QoVec& bmin, const QoVec& bmax, QoVec* out);

}  // namespace qo_light
