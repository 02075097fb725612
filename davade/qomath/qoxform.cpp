/*
 * Moves vectors through row-major matrices, turns them by angles, rebuilds a matrix's axes around
 * a direction and reads Euler angles back out. Integer-angle and radian entry points differ only
 * in how they obtain a sine and cosine pair; both then share the same rotation helpers. The
 * look-at and point-at functions derive a unit direction from the translation in row 3, then hand
 * it to one of the axis rebuilds, which replace rows 0 to 2 and leave row 3 and column 3 alone.
 * Nothing is kept between calls.
 */
#include "davade/qomath/qoxform.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"

namespace {

// Cosine of 30 degrees: beyond it the old Y axis is too close to the new Z
// axis to build a cross product on.
constexpr float kCos30 = 0.8660254f;

// Sine and cosine of one angle, the common form in which both angle units reach the rotation
// helpers.
struct XformSinCos {
    float s;
    float c;
};
XformSinCos XformAngSinCos(int a) { return {QoSinAng(a), QoCosAng(a)}; }
// The cosine is taken as the sine a quarter turn further on.
XformSinCos XformRadSinCos(float r) { return {QoSinf(r), QoSinf(r + kQoHalfPi)}; }

QoVec XformRow(const QoMtx* m, int r) { return {m->m[r][0], m->m[r][1], m->m[r][2]}; }

void XformSetRow(QoMtx* m, int r, const QoVec& v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
}

QoVec Cross(const QoVec& a, const QoVec& b) {
    QoVec out;
    QoVecCross(&out, &a, &b);
    return out;
}

QoVec Unit(const QoVec& v) {
    QoVec out;
    QoVecNorm(&out, &v);
    return out;
}

// x row 0 + y row 1 + z row 2.
QoVec Rotate(const QoVec& v, const QoMtx* m) {
    const auto& r = m->m;
    return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0],
            v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
            v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]};
}

// (v . row 0, v . row 1, v . row 2).
QoVec RotateInv(const QoVec& v, const QoMtx* m) {
    const auto& r = m->m;
    return {v.x * r[0][0] + v.y * r[0][1] + v.z * r[0][2],
            v.x * r[1][0] + v.y * r[1][1] + v.z * r[1][2],
            v.x * r[2][0] + v.y * r[2][1] + v.z * r[2][2]};
}

// v scaled to the length sqrt(lenSq): zero when lenSq times |v|^2 is 0 or
// their quotient is not positive.
QoVec Rescale(const QoVec& v, float lenSq) {
    // With v = (3, 0, 0) and lenSq = 4, vv is 9, k is sqrt(4 / 9) = 0.667 and the result is (2, 0,
    // 0). The length v came with drops out.
    const float vv = QoVecMagSqr(&v);
    float k = 0.0f;
    if (lenSq * vv != 0.0f) {
        k = QoSqrt(lenSq / vv);
    }
    QoVec out;
    QoVecScale(&out, &v, k);
    return out;
}

// unit(row 3 - target) or unit(target - row 3).
QoVec DirectionFrom(const QoMtx* m, const QoVec* target, bool away) {
    // A target equal to row 3 gives a zero direction, and the axis rebuilds then turn rows 0 to 2
    // into zeros. Callers need a target away from the matrix's own position.
    const QoVec t = XformRow(m, 3);
    QoVec d;
    if (away) {
        QoVecSub(&d, &t, target);
    } else {
        QoVecSub(&d, target, &t);
    }
    return Unit(d);
}

// A positive angle turns Y towards Z; RotateY turns Z towards X and RotateZ turns X towards Y. At
// a quarter turn (s = 1, c = 0), (0, 1, 0) becomes (0, 0, 1).
void RotateX(QoVec* dst, const QoVec* v, XformSinCos t) {
    *dst = {v->x, t.c * v->y - t.s * v->z, t.c * v->z + t.s * v->y};
}
void RotateY(QoVec* dst, const QoVec* v, XformSinCos t) {
    *dst = {t.c * v->x + t.s * v->z, v->y, t.c * v->z - t.s * v->x};
}
void RotateZ(QoVec* dst, const QoVec* v, XformSinCos t) {
    *dst = {t.c * v->x - t.s * v->y, t.c * v->y + t.s * v->x, v->z};
}
// What RotateY makes of (0, 0, len): angle 0 points along +Z. SideFromAngleY is the same turn
// applied to (len, 0, 0).
void FromAngleY(QoVec* dst, float len, XformSinCos t) { *dst = {t.s * len, 0.0f, t.c * len}; }
void SideFromAngleY(QoVec* dst, float len, XformSinCos t) { *dst = {t.c * len, 0.0f, -t.s * len}; }
void Rotate2D(XformSinCos t, float x, float y, float* outX, float* outY) {
    const float rx = t.c * x - t.s * y;
    const float ry = t.s * x + t.c * y;
    *outX = rx;
    *outY = ry;
}

}  // namespace

// ---- Vectors through a matrix ---------------------------------------------

void QoVecMtxTransform(QoVec* dst, const QoVec* p, const QoMtx* m) {
    *dst = QoVecMtxTransform(*p, *m);
}

void QoVecMtxMul(QoVec* dst, const QoVec* p, const QoMtx* m) { *dst = QoVecMtxTransform(*p, *m); }

// Negates z on the way in and on the way out, so a matrix made for one handedness can be applied
// to points of the other.
void QoVecMtxTransformFlipZ(QoVec* dst, const QoVec* p, const QoMtx* m) {
    const QoVec r = QoVecMtxTransform({p->x, p->y, -p->z}, *m);
    *dst = {r.x, r.y, -r.z};
}

// Returns the reciprocal of w that scaled the point, so w = 4 returns 0.25. A w of 0 returns 0 and
// writes a zero vector, which lets the caller detect it.
float QoVecMtxTransformProj(QoVec* dst, const QoVec* p, const QoMtx* m) {
    const auto& r = m->m;
    const float w = p->x * r[0][3] + p->y * r[1][3] + p->z * r[2][3] + r[3][3];
    const float rw = w == 0.0f ? 0.0f : 1.0f / w;
    const QoVec t = QoVecMtxTransform(*p, *m);
    QoVecScale(dst, &t, rw);
    return rw;
}

void QoVecMtxRotateProj(QoVec* dst, const QoVec* v, const QoMtx* m) {
    const auto& r = m->m;
    // The direction counterpart of w: element (3, 3) and the translation take no part. An affine
    // matrix has zeros here, so m must have a projecting column 3 and v a nonzero w, because the
    // division below has no fallback.
    const float w = v->x * r[0][3] + v->y * r[1][3] + v->z * r[2][3];
    const QoVec t = Rotate(*v, m);
    *dst = {t.x / w, t.y / w, t.z / w};
}

void QoVecMtxRotate(QoVec* dst, const QoVec* v, const QoMtx* m) { *dst = Rotate(*v, m); }

// Multiplies by the transpose of the upper 3x3, which undoes QoVecMtxRotate only when the rows are
// unit length and perpendicular. With a uniform scale of 2, (1, 0, 0) goes out as (2, 0, 0) and
// comes back as (4, 0, 0).
void QoVecMtxRotateInv(QoVec* dst, const QoVec* v, const QoMtx* m) { *dst = RotateInv(*v, m); }

// The translation must come off before the turn, the reverse of the forward order. As with
// QoVecMtxRotateInv, this is the true inverse only for rows that are unit length and
// perpendicular.
void QoVecInvMtxTransform(QoVec* dst, const QoVec* p, const QoMtx* m) {
    const QoVec d = {p->x - m->m[3][0], p->y - m->m[3][1], p->z - m->m[3][2]};
    *dst = RotateInv(d, m);
}

void QoVecAddTrans(QoVec* dst, const QoVec* p, const QoMtx* m) {
    const QoVec t = XformRow(m, 3);
    QoVecAdd(dst, p, &t);
}

void QoVecSubTrans(QoVec* dst, const QoVec* p, const QoMtx* m) {
    const QoVec t = XformRow(m, 3);
    QoVecSub(dst, p, &t);
}

// Reads the diagonal alone, so it matches a full transform only for a matrix that scales without
// turning.
void QoVecMtxScaleDiag(QoVec* dst, const QoVec* v, const QoMtx* m) {
    *dst = {v->x * m->m[0][0], v->y * m->m[1][1], v->z * m->m[2][2]};
}

void QoVecMtxDivDiag(QoVec* dst, const QoVec* v, const QoMtx* m) {
    *dst = {v->x / m->m[0][0], v->y / m->m[1][1], v->z / m->m[2][2]};
}

// Replaces v by its own x times column 0 of the upper 3x3. The second argument is ignored; the Y
// and Z forms follow the same pattern.
void QoVecMtxColumnX(QoVec* v, const QoVec*, const QoMtx* m) {
    const float s = v->x;
    *v = {s * m->m[0][0], s * m->m[1][0], s * m->m[2][0]};
}

void QoVecMtxColumnY(QoVec* v, const QoVec*, const QoMtx* m) {
    const float s = v->y;
    *v = {s * m->m[0][1], s * m->m[1][1], s * m->m[2][1]};
}

void QoVecMtxColumnZ(QoVec* v, const QoVec*, const QoMtx* m) {
    const float s = v->z;
    *v = {s * m->m[0][2], s * m->m[1][2], s * m->m[2][2]};
}

// Multiplies by the transpose: each component is v dotted with one row, and w is v dotted with the
// translation.
void QoVecMtxDotRows(QoVec4* dst, const QoVec* v, const QoMtx* m) {
    const QoVec d = RotateInv(*v, m);
    const QoVec t = XformRow(m, 3);
    *dst = {d.x, d.y, d.z, QoVecDot(v, &t)};
}

void QoVecMtxTransform4(QoVec4* dst, const QoVec* p, const QoMtx* m) {
    const QoVec4 h = {p->x, p->y, p->z, 1.0f};
    QoVec4MtxTransform(dst, &h, m);
}

void QoVecMtxMul4(QoVec4* dst, const QoVec* p, const QoMtx* m) { QoVecMtxTransform4(dst, p, m); }

void QoVec4MtxTransform(QoVec4* dst, const QoVec4* h, const QoMtx* m) {
    const auto& r = m->m;
    // All four sums are collected before the write, so dst may be h.
    float out[4];
    for (int c = 0; c < 4; ++c) {
        out[c] = h->x * r[0][c] + h->y * r[1][c] + h->z * r[2][c] + h->w * r[3][c];
    }
    *dst = {out[0], out[1], out[2], out[3]};
}

void QoVec4MtxMul(QoVec4* dst, const QoVec4* h, const QoMtx* m) { QoVec4MtxTransform(dst, h, m); }

// Only x, y and z turn; w passes through unchanged and the translation is not applied, even when w
// is 1.
void QoVec4MtxRotate(QoVec4* dst, const QoVec4* h, const QoMtx* m) {
    const QoVec t = Rotate({h->x, h->y, h->z}, m);
    *dst = {t.x, t.y, t.z, h->w};
}

// ---- Vectors turned by an angle -------------------------------------------

void QoVecRotateX(QoVec* dst, const QoVec* v, int a) { RotateX(dst, v, XformAngSinCos(a)); }
void QoVecRotateY(QoVec* dst, const QoVec* v, int a) { RotateY(dst, v, XformAngSinCos(a)); }
void QoVecRotateZ(QoVec* dst, const QoVec* v, int a) { RotateZ(dst, v, XformAngSinCos(a)); }
void QoVecRotateXf(QoVec* dst, const QoVec* v, float r) { RotateX(dst, v, XformRadSinCos(r)); }
void QoVecRotateYf(QoVec* dst, const QoVec* v, float r) { RotateY(dst, v, XformRadSinCos(r)); }
void QoVecRotateZf(QoVec* dst, const QoVec* v, float r) { RotateZ(dst, v, XformRadSinCos(r)); }

void QoVecFromAngleY(QoVec* dst, float len, int a) { FromAngleY(dst, len, XformAngSinCos(a)); }
void QoVecSideFromAngleY(QoVec* dst, float len, int a) { SideFromAngleY(dst, len, XformAngSinCos(a)); }
void QoVecFromAngleYf(QoVec* dst, float len, float r) { FromAngleY(dst, len, XformRadSinCos(r)); }
void QoVecSideFromAngleYf(QoVec* dst, float len, float r) {
    SideFromAngleY(dst, len, XformRadSinCos(r));
}

void QoRotate2D(int a, float x, float y, float* outX, float* outY) {
    Rotate2D(XformAngSinCos(a), x, y, outX, outY);
}

void QoRotate2Df(float r, float x, float y, float* outX, float* outY) {
    Rotate2D(XformRadSinCos(r), x, y, outX, outY);
}

// ---- Axis rebuilds --------------------------------------------------------

void QoMtxSetXAxisOrtho(QoMtx* m, const QoVec* dir) {
    const QoVec x = *dir;
    const QoVec z = Unit(Cross(x, XformRow(m, 1)));
    XformSetRow(m, 0, x);
    XformSetRow(m, 2, z);
    XformSetRow(m, 1, Cross(z, x));
}

// Same scheme one axis on: the old row 2 is the helper, so dir must not be parallel to it, and row
// 0 is the unit one.
void QoMtxSetYAxisOrtho(QoMtx* m, const QoVec* dir) {
    const QoVec y = *dir;
    const QoVec x = Unit(Cross(y, XformRow(m, 2)));
    XformSetRow(m, 1, y);
    XformSetRow(m, 0, x);
    XformSetRow(m, 2, Cross(x, y));
}

// Points row 2 along dir while each row keeps its old length, so a scaled matrix stays scaled and
// the length of dir does not matter. The old rows are copied and measured first because the writes
// at the end replace them.
void QoMtxSetZAxis(QoMtx* m, const QoVec* dir) {
    const QoVec row0 = XformRow(m, 0);
    const QoVec row1 = XformRow(m, 1);
    const QoVec row2 = XformRow(m, 2);
    const float lx = QoVecMagSqr(&row0);
    const float ly = QoVecMagSqr(&row1);
    const float lz = QoVecMagSqr(&row2);
    const QoVec z = Rescale(*dir, lz);
    QoVec x;
    QoVec y;
    // Picks which old axis guides the rebuild. With an identity matrix and dir = (0, 1, 0) the dot
    // product is 1, so the old X axis is used: y becomes (0, 0, -1) and x stays (1, 0, 0).
    // Crossing with the old Y axis there would give zero.
    if (QoFabs(QoVecDot(&row1, &z)) > kCos30) {
        y = Rescale(Cross(z, row0), ly);
        x = Rescale(Cross(y, z), lx);
    } else {
        // The usual case: the old Y axis serves as the up hint and the new X axis is perpendicular
        // to it. Both branches keep the same handedness, with x cross y along z.
        x = Rescale(Cross(row1, z), lx);
        y = Rescale(Cross(z, x), ly);
    }
    XformSetRow(m, 0, x);
    XformSetRow(m, 1, y);
    XformSetRow(m, 2, z);
}

// Row 0 keeps its direction, and row 1 loses the part of it that lies along row 0. The old row 2
// is never read, so a mirrored matrix comes out right-handed. Rows 0 and 1 must not be zero, since
// their lengths are divisors.
void QoMtxOrthonormalise(QoMtx* m) {
    const QoVec row0 = XformRow(m, 0);
    const QoVec row1 = XformRow(m, 1);
    const float l0 = QoVecMag(&row0);
    const float l1 = QoVecMag(&row1);
    const QoVec x = {row0.x / l0, row0.y / l0, row0.z / l0};
    const QoVec u = {row1.x / l1, row1.y / l1, row1.z / l1};
    const QoVec z = Cross(x, u);
    XformSetRow(m, 0, x);
    XformSetRow(m, 2, z);
    XformSetRow(m, 1, Cross(z, x));
}

void QoMtxLookAtPoint(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, false);
    QoMtxSetZAxis(m, &d);
}

void QoMtxPointXAt(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, false);
    QoMtxSetXAxisOrtho(m, &d);
}

void QoMtxPointYAt(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, false);
    QoMtxSetYAxisOrtho(m, &d);
}

void QoMtxPointXAway(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, true);
    QoMtxSetXAxisOrtho(m, &d);
}

void QoMtxPointYAway(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, true);
    QoMtxSetYAxisOrtho(m, &d);
}

void QoMtxPointZAway(QoMtx* m, const QoVec* target) {
    const QoVec d = DirectionFrom(m, target, true);
    QoMtxSetZAxis(m, &d);
}

// ---- Euler angles ---------------------------------------------------------

// With X = row 0 and Z = row 2 of Rx Ry Rz: X = (cy cz, cy sz, -sy), so z
// comes from X's xy direction, and turning X back by -z leaves (cy, 0, -sy);
// turning Z back by -z leaves (cx sy, -sx, cx cy), and by y after that its
// z is cx.
void QoMtxToEulerXYZ(const QoMtx* m, int* outX, int* outY, int* outZ) {
    const QoVec x = XformRow(m, 0);
    const QoVec z = XformRow(m, 2);
    // Only ratios reach the arctangents, so a positive scale on row 0 or row 2 drops out of the
    // angles. Row 1 is not read.
    const int az = QoATan2Ang(x.y, x.x);
    // 0x4000 is a quarter turn, so this is the cosine of z.
    const float cz = QoSinAng(0x4000 - az);
    const float sz = QoSinAng(-az);  // the sine of -z
    const int ay = -QoATan2Ang(x.z, cz * x.x - sz * x.y);
    const float cy = QoSinAng(ay + 0x4000);
    const float sy = QoSinAng(ay);
    *outX = -QoATan2Ang(z.x * sz + z.y * cz, sy * (z.x * cz - z.y * sz) + z.z * cy);
    *outY = ay;
    *outZ = az;
}

// Follows the same steps as QoMtxToEulerXYZ in radians, with QoRotate2Df doing each turn back.
void QoMtxToEulerXYZf(const QoMtx* m, float* outX, float* outY, float* outZ) {
    const QoVec x = XformRow(m, 0);
    const QoVec z = XformRow(m, 2);
    const float rz = QoATan2(x.y, x.x);
    float xx;
    float xy;
    QoRotate2Df(-rz, x.x, x.y, &xx, &xy);
    const float ry = -QoATan2(x.z, xx);
    float zx;
    float zy;
    QoRotate2Df(-rz, z.x, z.y, &zx, &zy);
    float zxy;
    float zz;
    // Turning (cx sy, cx cy) by y gives 0 and cx, so zxy carries no information and goes unused;
    // zz is the cosine that pairs with zy = -sx.
    QoRotate2Df(ry, zx, z.z, &zxy, &zz);
    *outX = -QoATan2(zy, zz);
    *outY = ry;
    *outZ = rz;
}
