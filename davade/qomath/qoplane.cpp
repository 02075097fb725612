/*
 * Planes are built, measured against and crossed here, and points are classified against triangles
 * and boxes. Geometry that could run along x, y or z is written once with coordinate indices: the
 * triangle tests share PointInTri and the line lookups share LinePointAt, and the public functions
 * only choose the indices. The crossing functions reduce to QoPlaneDist or the same dot product,
 * so their results count as lengths only while the plane's normal is a unit vector. Nothing is
 * kept between calls.
 */
#include "davade/qomath/qoplane.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"

namespace {

// Index 0 is x and 1 is y; every other index reads z.
float Coord(const QoVec& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

void SetCoord(QoVec* v, int i, float f) {
    if (i == 0) {
        v->x = f;
    } else if (i == 1) {
        v->y = f;
    } else {
        v->z = f;
    }
}

QoVec Normal(const QoVec4* plane) { return {plane->x, plane->y, plane->z}; }

// e.u * w.v - e.v * w.u for the 2-D vectors (eu, ev) and (wu, wv).
float Cross2(float eu, float ev, float wu, float wv) { return eu * wv - ev * wu; }

// Whether a cross product has the sign a winding needs: <= 0 for clockwise,
// >= 0 for counter-clockwise (NaN has neither).
bool OnInside(float cross, bool ccw) { return ccw ? cross >= 0.0f : cross <= 0.0f; }

// The point-in-triangle test on coordinates u and v of each point.
int PointInTri(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c, int u, int v,
               bool ccw) {
    // From here on the test is purely two-dimensional; the third coordinate of each point has no
    // effect.
    const float pu = Coord(*p, u), pv = Coord(*p, v);
    const float au = Coord(*a, u), av = Coord(*a, v);
    const float bu = Coord(*b, u), bv = Coord(*b, v);
    const float cu = Coord(*c, u), cv = Coord(*c, v);
    // Each edge is crossed with the vector from its end corner to p, and p must be on the inner
    // side of all three. For counter-clockwise corners (0,0), (1,0), (0,1) and p = (0.25, 0.25)
    // the products are 0.25, 0.5 and 0.25, so p is inside.
    if (!OnInside(Cross2(bu - au, bv - av, pu - bu, pv - bv), ccw) ||
        !OnInside(Cross2(cu - bu, cv - bv, pu - cu, pv - cv), ccw) ||
        !OnInside(Cross2(au - cu, av - cv, pu - au, pv - av), ccw)) {
        return 0;
    }
    // An edge of zero length has a cross product of 0, which passes for either winding, so
    // coinciding corners need this separate rejection. They are compared after projection: corners
    // that differ only in the dropped coordinate count as one.
    const bool ab = au == bu && av == bv;
    const bool bc = bu == cu && bv == cv;
    const bool ca = cu == au && cv == av;
    return ab || bc || ca ? 0 : 1;
}

// The point of the line p0 + s * dir whose coordinate k is *value (or 0).
void LinePointAt(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value, int k) {
    const float v = value != nullptr ? *value : 0.0f;
    const float d = v - Coord(*p0, k);
    const float dk = Coord(*dir, k);
    // The result is gathered in r so that out may be the same vector as p0 or dir.
    QoVec r;
    for (int i = 0; i < 3; ++i) {
        // Coordinate k takes v directly and carries no rounding. With p0 = (1,2,3), dir = (2,0,4),
        // k = 0 and v = 5, d is 4 and dk is 2, giving (5,2,11).
        SetCoord(&r, i, i == k ? v : Coord(*p0, i) + Coord(*dir, i) * d / dk);
    }
    *out = r;
}

}  // namespace

void QoPlaneFromTri(QoVec4* plane, const QoVec* a, const QoVec* b, const QoVec* c) {
    QoVec ab;
    QoVec ac;
    QoVec n;
    QoVecSub(&ab, b, a);
    QoVecSub(&ac, c, a);
    // The order of the corners decides which way the normal points: swapping b and c flips the
    // plane.
    QoVecCross(&n, &ab, &ac);
    QoVecNorm(&n, &n);
    *plane = {n.x, n.y, n.z, -QoVecDot(&n, a)};
}

void QoPlaneFromPointNormal(QoVec4* plane, const QoVec* p, const QoVec* n) {
    *plane = {n->x, n->y, n->z, -QoVecDot(n, p)};
}

float QoPlaneDist(const QoVec4* plane, const QoVec* p) {
    const QoVec n = Normal(plane);
    return QoVecDot(&n, p) + plane->w;
}

float QoPlaneSegmentDist(const QoVec4* plane, const QoVec* a, const QoVec* b) {
    const float da = QoPlaneDist(plane, a);
    const float db = QoPlaneDist(plane, b);
    if (da < 0.0f && db < 0.0f) {
        // Both distances are negative, so the larger is the nearer one and the sign is kept: -3
        // and -1 give -1.
        return QoFMax(da, db);
    }
    if (da > 0.0f && db > 0.0f) {
        return QoFMin(da, db);
    }
    return 0.0f;
}

int QoPlaneSegmentIntersect(const QoVec4* plane, const QoVec* a, const QoVec* b, QoVec* out) {
    const float da = QoPlaneDist(plane, a);
    const float db = QoPlaneDist(plane, b);
    if (QoSign(da) == QoSign(db)) {
        return 0;
    }
    // The signs differ here, so db - da is not 0. With da = 2 and db = -6, s is 0.25, a quarter of
    // the way from a to b.
    const float s = -da / (db - da);
    QoVec ab;
    QoVecSub(&ab, b, a);
    QoVecAddScaled(out, a, &ab, s);
    return 1;
}

float QoRayPlaneIntersect(const QoVec4* plane, const QoVec* origin, QoVec* dir, QoVec* out) {
    // This must come first: t is a length along dir only once dir has unit length, and the caller
    // sees the changed dir.
    QoVecNorm(dir, dir);
    const QoVec n = Normal(plane);
    const float d = plane->w;
    // The point -d * n lies on the plane, so num is the signed distance from origin to the plane
    // along n. A plane behind the origin gives a negative t, which is returned like any other.
    const float num =
        (-d * n.x - origin->x) * n.x + (-d * n.y - origin->y) * n.y + (-d * n.z - origin->z) * n.z;
    const float t = num / QoVecDot(&n, dir);
    QoVecAddScaled(out, origin, dir, t);
    return t;
}

int QoPlanePlaneIntersect(const QoVec4* plane1, const QoVec4* plane2, QoVec* point, QoVec* dir) {
    const QoVec nv = Normal(plane1);
    const QoVec mv = Normal(plane2);
    const float g = plane1->w;
    const float h = plane2->w;
    QoVec d;
    QoVecCross(&d, &nv, &mv);
    QoVecNorm(&d, &d);
    // The coordinate along the largest direction component is set to 0. That component is, up to
    // sign, the determinant of the remaining 2x2 system before scaling, so this choice keeps the
    // divisor as far from 0 as possible.
    const float ax = QoFabs(d.x), ay = QoFabs(d.y), az = QoFabs(d.z);
    int zeroed;
    int ia;
    int ib;
    if (ax <= az && ay <= az) {
        zeroed = 2, ia = 0, ib = 1;
    } else if (ax <= ay && ay >= az) {
        zeroed = 1, ia = 0, ib = 2;
    } else {
        zeroed = 0, ia = 1, ib = 2;
    }
    const float na = Coord(nv, ia), nb = Coord(nv, ib);
    const float ma = Coord(mv, ia), mb = Coord(mv, ib);
    float a;
    float b;
    // Solves na*a + nb*b = -g and ma*a + mb*b = -h by elimination, dividing by na when ma is too
    // small to divide by. The planes x = 2 and y = 3 have ma = 0 and give b = 3, a = 2, so the
    // point is (2,3,0).
    if (QoFabs(ma) < 0.0001f) {
        b = (ma * g / na - h) / (mb - ma * nb / na);
        a = (-g - b * nb) / na;
    } else {
        b = (h * na / ma - g) / (nb - mb * na / ma);
        a = (-h - b * mb) / ma;
    }
    QoVec p;
    SetCoord(&p, zeroed, 0.0f);
    SetCoord(&p, ia, a);
    SetCoord(&p, ib, b);
    *point = p;
    *dir = d;
    return 0;
}

int QoPointInTriXY(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    return PointInTri(p, a, b, c, 0, 1, false);
}

int QoPointInTriXYCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    return PointInTri(p, a, b, c, 0, 1, true);
}

int QoPointInTriXZ(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    return PointInTri(p, a, b, c, 0, 2, false);
}

int QoPointInTriXZCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    return PointInTri(p, a, b, c, 0, 2, true);
}

int QoPointInTriZY(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    // Taking y before z would flip the sign of each cross product and so exchange the two
    // windings.
    return PointInTri(p, a, b, c, 2, 1, false);
}

int QoPointInTriZYCCW(const QoVec* p, const QoVec* a, const QoVec* b, const QoVec* c) {
    return PointInTri(p, a, b, c, 2, 1, true);
}

int QoVecBoxOutcode(const QoVec* p, const QoVec* boxMax, const QoVec* boxMin) {
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const float v = Coord(*p, i);
        // The upper bound is tested first, so an axis sets at most one bit even where boxMax
        // equals boxMin. For a box from 0 to 10 on each axis, (10, 5, -1) gives 1 | 32 = 33.
        if (Coord(*boxMax, i) <= v) {
            code |= 1 << i;
        } else if (v <= Coord(*boxMin, i)) {
            code |= 8 << i;
        }
    }
    return code;
}

void QoLinePointAtX(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value) {
    LinePointAt(out, p0, dir, value, 0);
}

void QoLinePointAtY(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value) {
    LinePointAt(out, p0, dir, value, 1);
}

void QoLinePointAtZ(QoVec* out, const QoVec* p0, const QoVec* dir, const float* value) {
    LinePointAt(out, p0, dir, value, 2);
}
