/*
 * Builds and combines the physics matrices, finds nearest points on segments, lines and an
 * ellipse, and tests boxes for overlap. The routines share no changing state, so they can be
 * called in any order. Matrices follow p' = p M, so in a product the left factor acts first. Both
 * line queries solve the same two equations: the vector joining the results is perpendicular to
 * both directions.
 */
#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qoangle.h"

#include <cmath>

namespace {

constexpr float kPholmMathsEpsilon = 1.1920929e-7f;
constexpr int kPholmMathsEllipseSteps = 32;

// The nearest point for a point on (or next to) the x axis of the ellipse
// with radii a (x) and b (z): the vertex, unless the point lies inside the
// ellipse close enough to the centre for an off-axis point to be nearer.
void pholmmathsEllipseOnAxis(float a, float b, float u, float* x, float* z) {
    // The vertex's centre of curvature. With a = 2 and b = 1 it is 1.5, so u = 0.75 gives x = 1, z
    // = 0.866. With a <= b it is not positive, so the test fails and a circle avoids dividing by
    // zero.
    const float reach = (a * a - b * b) / a;
    if (QoFabs(u) < reach) {
        *x = a * a * u / (a * a - b * b);
        *z = b * QoSqrt(1.0f - (*x / a) * (*x / a));
    } else {
        *x = u < 0.0f ? -a : a;
        *z = 0.0f;
    }
}

}  // namespace

void PholmMtxMul(QoMtx* out, const QoMtx* a, const QoMtx* b) {
    QoMtx t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                        a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
        }
        // Written outright instead of summed, so b's fourth column has no effect.
        t.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    *out = t;
}

void PholmMtxAdd(QoMtx* out, const QoMtx* a, const QoMtx* b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out->m[r][c] = a->m[r][c] + b->m[r][c];
}

// A quarter turn takes +Y to +Z.
void PholmMtxRotX(QoMtx* m, int angle) {
    const float s = QoSinAng(angle);
    const float c = QoCosAng(angle);
    const float rows[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m->m[r][k] = rows[r][k];
}

// A quarter turn takes +Z to +X and +X to -Z.
void PholmMtxRotY(QoMtx* m, int angle) {
    const float s = QoSinAng(angle);
    const float c = QoCosAng(angle);
    const float rows[3][3] = {{c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            m->m[r][k] = rows[r][k];
}

void PholmMtxRelative(QoMtx* out, const QoMtx& a, const QoMtx& b) {
    const QoSimdMtx ma = PholmLoadMtx(a), mb = PholmLoadMtx(b);
    // The transpose equals the inverse only while a's rows are unit and perpendicular; a uniform
    // scale of 2 in a makes the result 4 times too large.
    const QoSimdMtx t = PholmTransposeRotation(ma);
    const __m128 xyz = QoSimdVec::MaskXYZ.v;
    _mm_storeu_ps(out->m[0], _mm_and_ps(PholmRotate(t, mb.r0).v, xyz));
    _mm_storeu_ps(out->m[1], _mm_and_ps(PholmRotate(t, mb.r1).v, xyz));
    _mm_storeu_ps(out->m[2], _mm_and_ps(PholmRotate(t, mb.r2).v, xyz));
    _mm_storeu_ps(out->m[3], PholmRotate(t, mb.r3 - ma.r3).WithW1().v);
}

void PholmMtxOrthonormalise(QoMtx* m) {
    const QoSimdMtx rows = PholmLoadMtx(*m);
    // Row 0 keeps its direction, row 1 gives only its part perpendicular to row 0, and the old row
    // 2 is ignored, so a mirrored matrix comes out right-handed. Rows (2, 0, 0) and (1, 3, 0)
    // become the X and Y axes.
    const QoSimdVec x = PholmNormalize3(QoSimdVec(_mm_and_ps(rows.r0.v, QoSimdVec::MaskXYZ.v)));
    const QoSimdVec z = PholmNormalize3(PholmCross(x, rows.r1));
    const QoSimdVec y = PholmCross(z, x);
    _mm_storeu_ps(m->m[0], _mm_and_ps(x.v, QoSimdVec::MaskXYZ.v));
    _mm_storeu_ps(m->m[1], y.v);
    _mm_storeu_ps(m->m[2], z.v);
}

void PholmClosestPointOnSegment(const PholmVec& point, const PholmVec& a, const PholmVec& b,
                                PholmVec* out) {
    const QoSimdVec va = PholmLoad(a);
    const QoSimdVec ab = PholmLoad(b) - va;
    // With a equal to b this is 0 / 0, and the NaN passes through the clamp below. For a segment
    // from x = 0 to 4 and a point at x = 5, t is 20 / 16, clamped to 1.
    float t = PholmDot3(PholmLoad(point) - va, ab) / PholmLengthSq3(ab);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    PholmVec r = PholmStore(va + ab * QoSimdVec(_mm_set1_ps(t)));
    r.w = 0.0f;
    *out = r;
}

void PholmClosestPointsOnLines(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                               const PholmVec& e, PholmVec* outP, PholmVec* outQ) {
    const QoSimdVec vp = PholmLoad(p), vd = PholmLoad(d), vq = PholmLoad(q), ve = PholmLoad(e);
    const float de = PholmDot3(vd, ve);
    // The squared sine of the angle between the lines; the limit below is about 0.57 degrees.
    const float den = 1.0f - de * de;
    if (den <= 0.0001f) {
        *outP = p;
        *outQ = q;
        return;
    }
    const QoSimdVec r = vq - vp;
    const float re = PholmDot3(r, ve);
    const float rd = PholmDot3(r, vd);
    const float s = (de * -re + rd) / den;
    const float t = (-re + de * rd) / den;
    *outP = PholmStore(vp + vd * QoSimdVec(_mm_set1_ps(s)));
    *outQ = PholmStore(vq + ve * QoSimdVec(_mm_set1_ps(t)));
}

namespace {

bool pholmmathsSegmentParams(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                             const PholmVec& e, bool clamp, PholmVec* outP, PholmVec* outQ) {
    const QoSimdVec vp = PholmLoad(p), vd = PholmLoad(d), vq = PholmLoad(q), ve = PholmLoad(e);
    const float dd = PholmDot3(vd, vd);
    const float ee = PholmDot3(ve, ve);
    const float de = PholmDot3(vd, ve);
    const float den = dd * ee - de * de;
    // den is |d|^2 |e|^2 times the squared sine of the angle between them. The negated test also
    // turns away a NaN.
    if (!(den > 0.0f))
        return false;
    const QoSimdVec r = vq - vp;
    const float dr = PholmDot3(vd, r);
    const float er = PholmDot3(ve, r);
    float s = (ee * dr - de * er) / den;
    float t = (de * dr - dd * er) / den;
    if (clamp) {
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    *outP = PholmStore(vp + vd * QoSimdVec(_mm_set1_ps(s)));
    *outQ = PholmStore(vq + ve * QoSimdVec(_mm_set1_ps(t)));
    return true;
}

}  // namespace

bool PholmClosestPointsOnSegments(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                                  const PholmVec& e, PholmVec* outP, PholmVec* outQ) {
    return pholmmathsSegmentParams(p, d, q, e, true, outP, outQ);
}

bool PholmClosestPointsOnLinesGeneral(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                                      const PholmVec& e, PholmVec* outP, PholmVec* outQ) {
    return pholmmathsSegmentParams(p, d, q, e, false, outP, outQ);
}

void PholmClosestPointOnEllipse(float a, float b, const PholmVec& point, PholmVec* out,
                                PholmVec* normal) {
    // By symmetry the work is done in the first quadrant and the signs put
    // back at the end.
    const float u = QoFabs(point.x);
    const float v = QoFabs(point.z);
    float x;
    float z;
    if (v <= kPholmMathsEpsilon) {
        pholmmathsEllipseOnAxis(a, b, u, &x, &z);
    } else if (u <= kPholmMathsEpsilon) {
        // Radii and outputs are swapped together, so z plays the part of x.
        pholmmathsEllipseOnAxis(b, a, v, &z, &x);
    } else {
        // The nearest point is (a^2 u / (a^2 + t), b^2 v / (b^2 + t)) for the
        // root t of F(t) = (a u / (a^2 + t))^2 + (b v / (b^2 + t))^2 - 1.
        // F falls and is convex right of -min(a^2, b^2); Newton's method from
        // the lower bound below climbs to the root without passing it.
        const float aa = a * a, bb = b * b;
        // This start makes the larger of pa and pb equal to 1, so F is not negative and both
        // denominators are positive. For a = 2, b = 1 and the point (2, 1), t starts at 0, f is 1,
        // df is -2.5 and the first step goes to 0.4.
        float t = QoFMax(a * u - aa, b * v - bb);
        for (int i = 0; i < kPholmMathsEllipseSteps; ++i) {
            const float pa = a * u / (aa + t);
            const float pb = b * v / (bb + t);
            const float f = pa * pa + pb * pb - 1.0f;
            // Rounding can keep f above this tolerance; the step limit then ends the loop.
            if (QoFabs(f) < kPholmMathsEpsilon)
                break;
            const float df = -2.0f * (pa * pa / (aa + t) + pb * pb / (bb + t));
            t -= f / df;
        }
        x = aa * u / (aa + t);
        z = bb * v / (bb + t);
    }
    // A zero coordinate takes the positive side, which decides between two equally near points.
    x = point.x < 0.0f ? -x : x;
    z = point.z < 0.0f ? -z : z;
    *out = {x, 0.0f, z, 0.0f};
    // The ellipse's gradient without its common factor 2.
    const QoSimdVec n =
        PholmNormalize3(QoSimdVec(_mm_setr_ps(x / (a * a), 0.0f, z / (b * b), 0.0f)));
    *normal = PholmStore(n);
}

bool PholmBoxesOverlap(const PholmVec& minA, const PholmVec& maxA, const PholmVec& minB,
                       const PholmVec& maxB) {
    return !(minA.x > maxB.x || minA.y > maxB.y || minA.z > maxB.z || minB.x > maxA.x ||
             minB.y > maxA.y || minB.z > maxA.z);
}

PholmVec PholmVecUnit3(const PholmVec& v) {
    // Components near 1e-25 square to zero, so such a vector also gives zero, as does one with a
    // NaN.
    const float l = std::sqrt(PholmVecDot3(v, v));
    return l > 0.0f ? PholmVecScale3(v, 1.0f / l) : PholmPoint(0.0f, 0.0f, 0.0f);
}
