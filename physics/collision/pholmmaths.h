// The physics library's vector and its maths helpers.
//
// The physics shares the engine's maths (qomath): its matrix layout and
// row-vector convention (p' = p M, rows 0 to 2 the axes, row 3 the
// translation), its 16-bit angles and its scalar helpers (QoFSel, QoFabs,
// QoFMax, QoFMin, QoSafeDiv, QoCeil, QoSqrt, QoCosf, QoASinf, QoACosf, QoFSign,
// QoCosAng, QoASinAng, QoACosAng). What the physics adds is here: its 4-float
// vector on a 16-byte boundary, loaded into and stored from the engine's SIMD
// vector for arithmetic, the few matrix operations whose physics versions
// differ from the engine's, and the closest-point helpers.
//
// Points carry w = 1 where a transform reads it, directions w = 0; the
// transforms below ignore the input's w.
#pragma once

#include "davade/qomath/qosimd.h"
#include "davade/qomath/qotypes.h"

struct alignas(16) PholmVec {
    float x, y, z, w;
};
static_assert(sizeof(PholmVec) == 16 && alignof(PholmVec) == 16);

constexpr float kPholmFloatMax = 3.4028235e38f;

// ---- Loads, stores and small vector operations ---------------------------

inline QoSimdVec PholmLoad(const PholmVec& v) { return QoSimdVec(_mm_load_ps(&v.x)); }
inline PholmVec PholmStore(const QoSimdVec& v) {
    PholmVec out;
    _mm_store_ps(&out.x, v.v);
    return out;
}
// x, y, z of v and w = 1.
inline PholmVec PholmStorePoint(const QoSimdVec& v) { return PholmStore(v.WithW1()); }

inline PholmVec PholmVecSet(float x, float y, float z, float w) { return {x, y, z, w}; }
inline PholmVec PholmVecZero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
inline PholmVec PholmQuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
// Exact equality of x, y and z.
inline bool PholmVecEqual3(const PholmVec& a, const PholmVec& b) {
    return PholmLoad(a).Equal3(PholmLoad(b));
}
// Component-wise absolute value and reciprocal, all four lanes.
inline PholmVec PholmVecAbs(const PholmVec& v) {
    return PholmStore(QoSimdVec(_mm_and_ps(PholmLoad(v).v, QoSimdVec::AbsMask.v)));
}
inline PholmVec PholmVecRecip(const PholmVec& v) {
    return PholmStore(QoSimdVec::OneVec() / PholmLoad(v));
}

// x y z dot product and squared length as floats.
inline float PholmDot3(const QoSimdVec& a, const QoSimdVec& b) {
    return QoSimdVec::Dot3(a, b).GetX();
}
inline float PholmLengthSq3(const QoSimdVec& v) { return v.LengthSq3().GetX(); }

// a x b in x, y, z; w = 0.
inline QoSimdVec PholmCross(const QoSimdVec& a, const QoSimdVec& b) {
    const __m128 a1 = _mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 b1 = _mm_shuffle_ps(b.v, b.v, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 c = _mm_sub_ps(_mm_mul_ps(a.v, b1), _mm_mul_ps(a1, b.v));
    return QoSimdVec(
        _mm_and_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1)), QoSimdVec::MaskXYZ.v));
}

// v / |v| over x, y, z (w scaled along); a zero vector gives zero.
inline QoSimdVec PholmNormalize3(const QoSimdVec& v) {
    const QoSimdVec len = QoSimdVec(_mm_sqrt_ps(v.LengthSq3().SplatX().v));
    return QoSimdVec::SafeDiv(v, len);
}

// ---- Scalar operations on x, y and z --------------------------------------
// For code that works a vector at a time; the results carry w = 1.

inline PholmVec PholmPoint(float x, float y, float z) { return {x, y, z, 1.0f}; }
inline PholmVec PholmVecAdd3(const PholmVec& a, const PholmVec& b) {
    return PholmPoint(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline PholmVec PholmVecSub3(const PholmVec& a, const PholmVec& b) {
    return PholmPoint(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline PholmVec PholmVecScale3(const PholmVec& a, float s) {
    return PholmPoint(a.x * s, a.y * s, a.z * s);
}
inline float PholmVecDot3(const PholmVec& a, const PholmVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline PholmVec PholmVecCross3(const PholmVec& a, const PholmVec& b) {
    return PholmPoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// v / |v|; a zero vector stays zero.
PholmVec PholmVecUnit3(const PholmVec& v);

// ---- Matrices -------------------------------------------------------------

// A matrix's rows in SIMD registers.
inline QoSimdMtx PholmLoadMtx(const QoMtx& m) {
    QoSimdMtx r;
    r.r0 = QoSimdVec(_mm_loadu_ps(m.m[0]));
    r.r1 = QoSimdVec(_mm_loadu_ps(m.m[1]));
    r.r2 = QoSimdVec(_mm_loadu_ps(m.m[2]));
    r.r3 = QoSimdVec(_mm_loadu_ps(m.m[3]));
    return r;
}
// The 3x3 part transposed (rows become columns); row 3 zero.
inline QoSimdMtx PholmTransposeRotation(const QoSimdMtx& m) {
    QoSimdMtx t;
    __m128 r0 = m.r0.v, r1 = m.r1.v, r2 = m.r2.v, r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    t.r0 = QoSimdVec(_mm_and_ps(r0, QoSimdVec::MaskXYZ.v));
    t.r1 = QoSimdVec(_mm_and_ps(r1, QoSimdVec::MaskXYZ.v));
    t.r2 = QoSimdVec(_mm_and_ps(r2, QoSimdVec::MaskXYZ.v));
    t.r3 = QoSimdVec::Zero();
    return t;
}
// x row 0 + y row 1 + z row 2 (+ row 3 for a point), in the engine's order.
inline QoSimdVec PholmRotate(const QoSimdMtx& m, const QoSimdVec& v) {
    return v.SplatX() * m.r0 + v.SplatY() * m.r1 + v.SplatZ() * m.r2;
}
inline QoSimdVec PholmTransform(const QoSimdMtx& m, const QoSimdVec& p) {
    return PholmRotate(m, p) + m.r3;
}
// (v . row 0, v . row 1, v . row 2, 0): v turned into the matrix's frame.
inline PholmVec PholmRotateIntoFrame(const PholmVec& v, const QoMtx& m) {
    const QoSimdMtx t = PholmTransposeRotation(PholmLoadMtx(m));
    return PholmStore(PholmRotate(t, PholmLoad(v)));
}

// Affine product a b through a temporary (out may be a or b): every element
// of the first three columns sums all four products, so the fourth column of
// a counts; the fourth column of the result is (0, 0, 0, 1).
void PholmMtxMul(QoMtx* out, const QoMtx* a, const QoMtx* b);
// B's placement in A's frame: b times the rigid inverse of a (rotation rows
// transposed, translation -t R transposed), so that B's local coordinates
// times out give A's local coordinates. The fourth column of out is
// (0, 0, 0, 1).
void PholmMtxRelative(QoMtx* out, const QoMtx& a, const QoMtx& b);
// Element-wise sum of all sixteen floats.
void PholmMtxAdd(QoMtx* out, const QoMtx* a, const QoMtx* b);
// Rotations from a 16-bit angle written into the 3x3 part only; row 3 and the
// fourth column are kept.
void PholmMtxRotX(QoMtx* m, int angle);
void PholmMtxRotY(QoMtx* m, int angle);
// Row 0 normalised, row 2 = unit(row 0 x row 1), row 1 = row 2 x row 0; the
// fourth column of rows 0 to 2 becomes 0 and row 3 is kept.
void PholmMtxOrthonormalise(QoMtx* m);

// Row r (0 to 2) of a matrix as a direction (w = 0).
inline PholmVec PholmMtxRow(const QoMtx& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], 0.0f};
}
// v turned by the matrix's rotation (x row 0 + y row 1 + z row 2), turned
// into the matrix's axes (the dot products with rows 0 to 2), and a point
// placed by the matrix (turned, then row 3 added); w = 1.
inline PholmVec PholmMtxTurn(const PholmVec& v, const QoMtx& m) {
    return PholmPoint(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                      v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                      v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}
inline PholmVec PholmMtxUnturn(const PholmVec& v, const QoMtx& m) {
    return PholmPoint(v.x * m.m[0][0] + v.y * m.m[0][1] + v.z * m.m[0][2],
                      v.x * m.m[1][0] + v.y * m.m[1][1] + v.z * m.m[1][2],
                      v.x * m.m[2][0] + v.y * m.m[2][1] + v.z * m.m[2][2]);
}
inline PholmVec PholmMtxPlace(const PholmVec& p, const QoMtx& m) {
    const PholmVec t = PholmMtxTurn(p, m);
    return PholmPoint(t.x + m.m[3][0], t.y + m.m[3][1], t.z + m.m[3][2]);
}
// The translation row as a point.
inline PholmVec PholmMtxOrigin(const QoMtx& m) {
    return PholmPoint(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// ---- Closest points -------------------------------------------------------

// The point of segment a-b nearest `point` (parameter clamped to [0, 1]),
// w = 0. The segment must not be degenerate.
void PholmClosestPointOnSegment(const PholmVec& point, const PholmVec& a, const PholmVec& b,
                                PholmVec* out);
// Lines p + s d and q + t e with unit directions; parallel lines
// (1 - (d.e)^2 <= 0.0001) give p and q.
void PholmClosestPointsOnLines(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                               const PholmVec& e, PholmVec* outP, PholmVec* outQ);
// Segments p + s d and q + t e, s and t each clamped to [0, 1] on its own;
// false (nothing written) when the directions are parallel or degenerate.
bool PholmClosestPointsOnSegments(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                                  const PholmVec& e, PholmVec* outP, PholmVec* outQ);
// The same without clamping.
bool PholmClosestPointsOnLinesGeneral(const PholmVec& p, const PholmVec& d, const PholmVec& q,
                                      const PholmVec& e, PholmVec* outP, PholmVec* outQ);
// The point of the ellipse x^2/a^2 + z^2/b^2 = 1 (x-z plane) nearest a point
// of that plane, and the ellipse's outward unit normal there (y and w 0).
void PholmClosestPointOnEllipse(float a, float b, const PholmVec& point, PholmVec* out,
                                PholmVec* normal);
// The slab test of the ray start + t dir, t in [0, limit], against the box
// [lo, hi] (three floats each): the parameter at which the ray enters the box
// (0 when it starts inside), or kPholmFloatMax when it misses. A direction
// component below 0.00001 in magnitude counts as parallel to its slab.
inline float PholmRayBoxSlab(const float start[3], const float dir[3], const float lo[3],
                             const float hi[3], float limit) {
    float enter = 0.0f, leave = limit;
    for (int a = 0; a < 3; ++a) {
        if (dir[a] < 0.00001f && dir[a] > -0.00001f) {
            if (start[a] < lo[a] || start[a] > hi[a])
                return kPholmFloatMax;
            continue;
        }
        const float inv = 1.0f / dir[a];
        float t0 = (lo[a] - start[a]) * inv, t1 = (hi[a] - start[a]) * inv;
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (t0 > enter)
            enter = t0;
        if (t1 < leave)
            leave = t1;
        if (!(enter <= leave))
            return kPholmFloatMax;
    }
    return enter;
}
// Boxes given by their corners overlap; touching counts.
bool PholmBoxesOverlap(const PholmVec& minA, const PholmVec& maxA, const PholmVec& minB,
                       const PholmVec& maxB);
