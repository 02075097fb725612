/*
 * Camera matrices are filled in and read back here for row vectors, with translation in row 3. The
 * public set-ups compute two depth terms and pass them to a shared filler, which clears the matrix
 * before writing the scales; LookAxes gives both look-at forms the same three axes. The read-backs
 * invert those formulas, so each fits only matrices with the layout and depth range it was derived
 * from. No state is kept between calls.
 */
#include "davade/qomath/qoproj.h"

#include <cmath>

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Maths/vumtx.h"

namespace {

constexpr float kDegToAng = 182.04445f;  // 65536 / 360

// Writes v through p unless p is null.
void Put(float* p, float v) {
    if (p != nullptr) {
        *p = v;
    }
}

// The three unit axes of a camera at eye looking at target.
struct CameraAxes {
    QoVec r;
    QoVec u;
    QoVec f;
};

// The order matters: r is made perpendicular to up and f, then u to f and r, so up itself need not
// be of unit length or at right angles to the view. An up parallel to the view direction gives a
// zero cross product and no usable r. With eye at the origin, target (0,0,1) and up (0,1,0), the
// axes come out as x, y and z.
CameraAxes LookAxes(const QoVec* eye, const QoVec* target, const QoVec* up) {
    CameraAxes a;
    QoVecSub(&a.f, target, eye);
    QoVecNorm(&a.f, &a.f);
    QoVecCross(&a.r, up, &a.f);
    QoVecNorm(&a.r, &a.r);
    QoVecCross(&a.u, &a.f, &a.r);
    QoVecNorm(&a.u, &a.u);
    return a;
}

// tan(fov / 2) with the half angle truncated to a 16-bit angle.
float FovTangent(float fovDeg) {
    const float h = fovDeg * 0.5f;
    // The product is formed in double and rounded to float once before it becomes an integer: 90
    // degrees gives 45 * 182.04445, which rounds to 8192, an eighth of a turn.
    const int a = QoFtoI(static_cast<float>(static_cast<double>(h) * kDegToAng));
    // Adding 0x4000, a quarter turn, turns the sine into the cosine.
    return QoSinAng(a) / QoSinAng(a + 0x4000);
}

// What the perspective set-ups share: x and y scales, the depth
// row and the w column; z2 and z3 are elements [2][2] and [3][2].
void SetPerspective(QoMtx* m, float sx, float sy, float z2, float z3) {
    *m = {};
    m->m[0][0] = sx;
    m->m[1][1] = sy;
    m->m[2][2] = z2;
    // Copies view z into w, so the later divide yields a depth of z2 + z3 / z. Element [3][3] has
    // to stay 0 for that.
    m->m[2][3] = 1.0f;
    m->m[3][2] = z3;
}

void SetFov(QoMtx* m, float fovDeg, float aspect, float z2, float z3) {
    const float t = FovTangent(fovDeg);
    SetPerspective(m, 1.0f / (t * aspect), 1.0f / t, z2, z3);
}

void SetOffCentre(QoMtx* m, float l, float r, float b, float t, float n, float z2, float z3) {
    // This call clears the whole matrix, so the two offset terms below must be written after it.
    SetPerspective(m, 2.0f * n / (r - l), 2.0f * n / (t - b), z2, z3);
    // The offsets sit in row 2 so that they grow with z and survive the divide by w as constants.
    // At z = n they bring x = l to -1 and x = r to 1.
    m->m[2][0] = (l + r) / (l - r);
    m->m[2][1] = (t + b) / (b - t);
}

void SetOrtho(QoMtx* m, float l, float r, float b, float t, float z2, float z3) {
    *m = {};
    m->m[0][0] = 2.0f / (r - l);
    m->m[1][1] = 2.0f / (t - b);
    m->m[2][2] = z2;
    m->m[3][0] = (l + r) / (l - r);
    m->m[3][1] = (t + b) / (b - t);
    m->m[3][2] = z3;
    // With w fixed at 1 there is no perspective divide, which is why the offsets belong in row 3
    // here.
    m->m[3][3] = 1.0f;
}

// Depth terms: 0..1 and -1..1.
float DepthScale(float n, float f) { return f / (f - n); }
// For n = 1 and f = 5 the terms are 1.25 and -1.25: depth is 1.25 - 1.25 / z, which is 0 at z = 1
// and 1 at z = 5.
float DepthOffset(float n, float f) { return -n * f / (f - n); }
// For n = 1 and f = 5 the GL terms are 1.5 and -2.5, giving -1 at z = 1 and 1 at z = 5.
float DepthScaleGL(float n, float f) { return (f + n) / (f - n); }
float DepthOffsetGL(float n, float f) { return -2.0f * n * f / (f - n); }

// Field of view in degrees and aspect from the x and y scales.
void DecomposeFovAspect(const QoMtx* m, float* fovDeg, float* aspect) {
    *aspect = m->m[1][1] / m->m[0][0];
    *fovDeg = QoATan2(1.0f / m->m[1][1], 1.0f) * 360.0f / kQoPi;
}

}  // namespace

void QoMtxLookAt(QoMtx* m, const QoVec* eye, const QoVec* target, const QoVec* up) {
    const CameraAxes a = LookAxes(eye, target, up);
    *m = {{{a.r.x, a.u.x, a.f.x, 0.0f},
           {a.r.y, a.u.y, a.f.y, 0.0f},
           {a.r.z, a.u.z, a.f.z, 0.0f},
           {-QoVecDot(&a.r, eye), -QoVecDot(&a.u, eye), -QoVecDot(&a.f, eye), 1.0f}}};
}

void QoMtxLookAtInv(QoMtx* m, const QoVec* eye, const QoVec* target, const QoVec* up) {
    // The axes are unit and mutually perpendicular, so the inverse of the rotation is its
    // transpose: they become rows here where QoMtxLookAt has columns.
    const CameraAxes a = LookAxes(eye, target, up);
    *m = {{{a.r.x, a.r.y, a.r.z, 0.0f},
           {a.u.x, a.u.y, a.u.z, 0.0f},
           {a.f.x, a.f.y, a.f.z, 0.0f},
           {eye->x, eye->y, eye->z, 1.0f}}};
}

void QoMtxSetPerspectiveFov(QoMtx* m, float fovDeg, float aspect, float n, float f) {
    SetFov(m, fovDeg, aspect, DepthScale(n, f), DepthOffset(n, f));
}

void QoMtxSetPerspectiveFovGL(QoMtx* m, float fovDeg, float aspect, float n, float f) {
    SetFov(m, fovDeg, aspect, DepthScaleGL(n, f), DepthOffsetGL(n, f));
}

void QoMtxSetPerspective(QoMtx* m, float w, float h, float n, float f) {
    SetPerspective(m, 2.0f * n / w, 2.0f * n / h, DepthScale(n, f), DepthOffset(n, f));
}

void QoMtxSetPerspectiveOffCentre(QoMtx* m, float l, float r, float b, float t, float n, float f) {
    SetOffCentre(m, l, r, b, t, n, DepthScale(n, f), DepthOffset(n, f));
}

void QoMtxSetPerspectiveOffCentreGL(QoMtx* m, float l, float r, float b, float t, float n,
                                    float f) {
    SetOffCentre(m, l, r, b, t, n, (n + f) / (f - n), DepthOffsetGL(n, f));
}

void QoMtxSetOrthoOffCentre(QoMtx* m, float l, float r, float b, float t, float n, float f) {
    // Depth is linear in z: n = 2 and f = 10 give 0.125 * z - 0.25, which is 0 at 2 and 1 at 10.
    SetOrtho(m, l, r, b, t, 1.0f / (f - n), -n / (f - n));
}

void QoMtxSetOrthoOffCentreGL(QoMtx* m, float l, float r, float b, float t, float n, float f) {
    SetOrtho(m, l, r, b, t, 2.0f / (f - n), (f + n) / (n - f));
}

QoMtx* QoMtxSetPerspectiveScaled(QoMtx* m, float fov, float fx, float n, float f, float d0,
                                 float d1, float sx, float sy) {
    const float h = fov * 0.5f;
    // The cotangent of the half angle, here in radians and without FovTangent's truncation to
    // whole angle units.
    const float c = QoSinf(h + kQoHalfPi) / QoSinf(h);
    const float q = f / (f - n);
    const float range = d1 - d0;
    // At z = n the q terms cancel and leave d0; at z = f they add up to range, giving d1. Passing
    // d0 = 1 and d1 = 0 therefore reverses the depth.
    SetPerspective(m, c * fx * (sx * 0.5f), c * (sy * 0.5f), d0 + range * q, -(range * n * q));
    return m;
}

void QoMtxProjDecompose(const QoMtx* m, float* fovDeg, float* aspect, float* n, float* f) {
    // Near is stored first because far is computed from *n, so neither pointer may be null. Terms
    // of 1.25 and -1.25 give n = 1, then f = 1.25 / 0.25 = 5.
    const float z2 = m->m[2][2];
    *n = -m->m[3][2] / z2;
    *f = z2 * *n / (z2 - 1.0f);
    // The field of view is twice the arctangent of 1 / m[1][1], hence 360 rather than 180 degrees
    // over pi.
    DecomposeFovAspect(m, fovDeg, aspect);
}

void QoMtxProjDecomposeGL(const QoMtx* m, float* fovDeg, float* aspect, float* n, float* f) {
    // Converts the GL depth terms to their 0..1 equivalents: 1.5 becomes 1.25 and -2.5 becomes
    // -1.25, after which the plain formulas apply.
    const float a = (m->m[2][2] + 1.0f) * 0.5f;
    *n = -(m->m[3][2] * 0.5f) / a;
    *f = a * *n / (a - 1.0f);
    DecomposeFovAspect(m, fovDeg, aspect);
}

void QoMtxProjExtents(const QoMtx* m, float* l, float* r, float* b, float* t, float* n, float* f) {
    const float z2 = m->m[2][2];
    // Needed even when n is null, since every other extent is derived from it.
    const float near = -QoSafeDiv(m->m[3][2], z2);
    // xs is half the width at the near plane; the offset in row 2 then moves the left and right
    // edges from -xs and xs.
    const float xs = QoSafeDiv(near, m->m[0][0]);
    const float ys = QoSafeDiv(near, m->m[1][1]);
    Put(n, near);
    Put(f, z2 * QoSafeDiv(near, z2 - 1.0f));
    Put(l, (-1.0f - m->m[2][0]) * xs);
    Put(r, (1.0f - m->m[2][0]) * xs);
    Put(b, (-1.0f - m->m[2][1]) * ys);
    Put(t, (1.0f - m->m[2][1]) * ys);
}

void QoMtxProjExtentsGL(const QoMtx* m, float* l, float* r, float* b, float* t, float* n,
                        float* f) {
    const float c = (m->m[2][2] + 1.0f) * 0.5f;
    const float near = -(m->m[3][2] * 0.5f / c);
    Put(n, near);
    Put(f, c * near / (c - 1.0f));
    Put(l, near * (-1.0f - m->m[2][0]) / m->m[0][0]);
    Put(r, near * (1.0f - m->m[2][0]) / m->m[0][0]);
    Put(b, near * (-m->m[2][1] - 1.0f) / m->m[1][1]);
    Put(t, near * (1.0f - m->m[2][1]) / m->m[1][1]);
}

void QoMtxOrthoExtents(const QoMtx* m, float* l, float* r, float* b, float* t, float* n, float* f) {
    Put(r, (1.0f - m->m[3][0]) / m->m[0][0]);
    Put(l, -(m->m[3][0] + 1.0f) / m->m[0][0]);
    Put(t, (1.0f - m->m[3][1]) / m->m[1][1]);
    Put(b, -(m->m[3][1] + 1.0f) / m->m[1][1]);
    // Near and far are the z values where depth is 0 and 1, the range QoMtxSetOrthoOffCentre
    // writes.
    Put(n, -m->m[3][2] / m->m[2][2]);
    Put(f, (1.0f - m->m[3][2]) / m->m[2][2]);
}

void QoMtxSetRotBetween(QoMtx* m, const QoVec* a, const QoVec* b) {
    QoVec c;
    QoVecCross(&c, a, b);
    // For unit a and b the length of the cross product is the sine of the angle between them;
    // other lengths would give a wrong angle.
    const float cc = QoVecMagSqr(&c);
    const float s = cc > 0.0f ? std::sqrt(cc) : 0.0f;
    float angle = QoASinf(s);
    // The arcsine reaches only a quarter turn, so a negative dot product selects the obtuse angle:
    // directions 120 degrees apart give 60 from the arcsine, then 180 - 60 = 120.
    if (QoVecDot(a, b) < 0.0f) {
        angle = kQoPi - angle;
    }
    // Parallel directions have no axis; skipping the division leaves c at zero instead of making
    // it NaN.
    if (s != 0.0f) {
        c = {c.x / s, c.y / s, c.z / s};
    }
    VuMtx r;
    VuMtxSetRotAxisRad(&r, &c, angle);
    *m = r;
}
