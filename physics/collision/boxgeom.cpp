/*
 * A box shape given by three half sizes and placed by the matrix it points to. Most queries carry
 * their input into the box's own frame, where the faces lie at plus and minus the half sizes, and
 * carry the answer back to the world. The half sizes describe the full surface; a smaller inner
 * box plus a margin describes the same box for the support and contact feature code. SetHalfSizes
 * keeps the two in step, so sizes must be changed through it.
 */
#include "physics/collision/boxgeom.h"

#include "davade/qomath/qoangle.h"

namespace {

// Ray direction components smaller than this count as parallel to the faces.
constexpr float kPholmBoxParallel = 0.001f;
constexpr float kPholmBoxThinMargin = 0.0001f;
constexpr float kPholmBoxSegmentWiden = 0.01f;

// The twelve triangles of the box surface, outward winding, over the corners
// numbered x + 2 y + 4 z (bit set: the positive side).
constexpr int kPholmBoxTriangles[12][3] = {
    {1, 3, 7}, {1, 7, 5}, {0, 4, 6}, {0, 6, 2}, {2, 6, 7}, {2, 7, 3},
    {0, 1, 5}, {0, 5, 4}, {4, 5, 7}, {4, 7, 6}, {0, 2, 3}, {0, 3, 1},
};

}  // namespace

BoxGeom::BoxGeom(const PholmVec& half) : ConvexGeom(kPholmGeomBox) { SetHalfSizes(half); }

// The inner box plus its margin always adds up to the half sizes, and the margin sits in the
// fourth lane. A box whose smallest half size does not exceed the default margin takes a smaller
// one, which leaves 0.0001 of inner box: half size 0.02 under a default of 0.05 gives margin
// 0.0199.
void BoxGeom::SetHalfSizes(const PholmVec& half) {
    halfSizes[0] = half.x;
    halfSizes[1] = half.y;
    halfSizes[2] = half.z;
    halfSizes[3] = 0.0f;
    const float smallest = QoFMin(QoFMin(half.x, half.y), half.z);
    const float def = GetDefaultMargin();
    const float m = smallest > def ? def : smallest - kPholmBoxThinMargin;
    inner = {half.x - m, half.y - m, half.z - m, m};
}

void BoxGeom::GetHalfSizes(PholmVec* out) const {
    *out = {halfSizes[0], halfSizes[1], halfSizes[2], halfSizes[3]};
}

Geom* BoxGeom::Clone() const { return new BoxGeom(*this); }

// Returns a corner of the inner box in the box's own frame, without the margin. With inner sizes
// (0.5, 0.1, 0.9), direction (-1, 0, 2) gives (-0.5, 0.1, 0.9).
void BoxGeom::Support(const PholmVec& direction, PholmVec* point, int32_t*) const {
    // Sign select: lanes whose direction component is negative take the
    // negated inner value; zero counts as positive.
    const __m128 neg = _mm_cmplt_ps(PholmLoad(direction).v, _mm_setzero_ps());
    *point = PholmStore(
        QoSimdVec(_mm_xor_ps(PholmLoad(inner).v, _mm_and_ps(neg, QoSimdVec::SignMask.v))));
}

void BoxGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const __m128 abs = QoSimdVec::AbsMask.v;
    // Each world extent sums the absolute shares of the three box axes. A box of half sizes 1
    // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
    const QoSimdVec e = QoSimdVec(_mm_and_ps(m.r0.v, abs)) * QoSimdVec(_mm_set1_ps(halfSizes[0])) +
                        QoSimdVec(_mm_and_ps(m.r1.v, abs)) * QoSimdVec(_mm_set1_ps(halfSizes[1])) +
                        QoSimdVec(_mm_and_ps(m.r2.v, abs)) * QoSimdVec(_mm_set1_ps(halfSizes[2]));
    const QoSimdVec ext = QoSimdVec(_mm_and_ps(e.v, QoSimdVec::MaskXYZ.v));
    *min = PholmStore(m.r3 - ext);
    *max = PholmStore(m.r3 + ext);
}

// Clips the ray against the three pairs of faces in the box's frame. The distance already in hit
// is the limit: only a nearer hit is taken, and hit stays untouched on every false return.
bool BoxGeom::RayTest(const PholmRayQuery& query, PholmRayHit* hit) {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdMtx t = PholmTransposeRotation(m);
    const PholmVec s = PholmStore(PholmRotate(t, PholmLoad(query.start) - m.r3));
    const PholmVec d = PholmStore(PholmRotate(t, PholmLoad(query.direction)));
    const float sl[3] = {s.x, s.y, s.z};
    const float dl[3] = {d.x, d.y, d.z};
    // Starting far below zero lets a start inside the box show up as a negative entry.
    float tNear = -kPholmFloatMax;
    float tFar = hit->distance;
    int axis = 0;
    for (int i = 0; i < 3; ++i) {
        const float h = halfSizes[i];
        // Too flat to divide by: the ray either runs between these two faces all the way or misses
        // the box.
        if (QoFabs(dl[i]) < kPholmBoxParallel) {
            if (sl[i] < -h || sl[i] > h)
                return false;
            continue;
        }
        // Half size 1, start at -5 and direction +1 give entry 4 and exit 6. A negative direction
        // gives them the other way round, hence the swap.
        float t1 = (-h - sl[i]) / dl[i];
        float t2 = (h - sl[i]) / dl[i];
        if (t1 > t2) {
            const float x = t1;
            t1 = t2;
            t2 = x;
        }
        tFar = QoFMin(tFar, t2);
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
        }
        if (tFar < tNear)
            return false;
    }
    if (tFar < 0.0f)
        return false;
    if ((query.flags & kPholmQueryIgnoreInside) && tNear < 0.0f)
        return false;
    // A start inside the box hits at distance 0 when the query does not ignore it.
    if (tNear < 0.0f)
        tNear = 0.0f;
    // A hit exactly at the limit is refused, so of two equal hits the first stays.
    if (!(tNear < hit->distance))
        return false;
    hit->SetShape(this, tNear);
    if (query.flags & kPholmQueryWantNormal) {
        const QoSimdVec rows[3] = {m.r0, m.r1, m.r2};
        QoSimdVec n = rows[axis];
        // Turned against the ray, so the normal faces the side the ray comes from.
        if (PholmDot3(n, PholmLoad(query.direction)) > 0.0f)
            n = n.Negated();
        hit->normal = PholmStorePoint(n);
    }
    if (query.flags & kPholmQueryWantPoint)
        hit->point = PholmStore(PholmLoad(query.start) +
                                PholmLoad(query.direction) * QoSimdVec(_mm_set1_ps(tNear)));
    return true;
}

// Clamps the point to the box in its own frame and returns the squared distance. A point inside is
// its own closest point, at distance 0. For half sizes 1 at the origin, (3, 0, 2) gives (1, 0, 1)
// and 4 + 1 = 5.
float BoxGeom::ClosestPoint(const PholmVec& point, PholmVec* closest, float) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec p = PholmLoad(point);
    const QoSimdVec local = PholmRotate(PholmTransposeRotation(m), p - m.r3);
    const QoSimdVec h = QoSimdVec(_mm_setr_ps(halfSizes[0], halfSizes[1], halfSizes[2], 0.0f));
    const QoSimdVec clamped = QoSimdVec::Max(QoSimdVec::Min(local, h), h.Negated());
    const QoSimdVec world = PholmTransform(m, clamped);
    *closest = PholmStorePoint(world);
    return PholmLengthSq3(p - world);
}

float BoxGeom::GetVolume() const { return 8.0f * halfSizes[0] * halfSizes[1] * halfSizes[2]; }

void BoxGeom::ComputeMass(float mass, PholmMassProps* out) const {
    // A negative mass asks for density times volume.
    if (mass < 0.0f)
        mass = GetDensity() * GetVolume();
    const float hx = halfSizes[0], hy = halfSizes[1], hz = halfSizes[2];
    out->mass = mass;
    out->inertia = {{{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
    // The usual twelfth becomes a third because these are half sizes. Mass 3 with half sizes 1, 2,
    // 3 gives 4 + 9 = 13 about x.
    out->inertia.m[0][0] = mass / 3.0f * (hy * hy + hz * hz);
    out->inertia.m[1][1] = mass / 3.0f * (hx * hx + hz * hz);
    out->inertia.m[2][2] = mass / 3.0f * (hx * hx + hy * hy);
}

void BoxGeom::AccumulateSubmerged(float waterHeight, PholmVec* weightedCentroid,
                                  float* volume) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    PholmVec corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the number pick the side in x, y and z, as the triangle table
        // expects: corner 5 is +x, -y, +z.
        const QoSimdVec local = QoSimdVec(_mm_setr_ps(
            (i & 1) ? halfSizes[0] : -halfSizes[0], (i & 2) ? halfSizes[1] : -halfSizes[1],
            (i & 4) ? halfSizes[2] : -halfSizes[2], 1.0f));
        corners[i] = PholmStorePoint(PholmTransform(m, local));
    }
    // Adds to the caller's sums and does not clear them, so several shapes can share one total.
    for (const auto& tri : kPholmBoxTriangles)
        PholmSubmergedTriangle(corners[tri[0]], corners[tri[1]], corners[tri[2]], waterHeight,
                               weightedCentroid, volume);
}

// A point on a face counts as inside, with depth 0. The outputs are written only when the result
// is true.
bool BoxGeom::ContainsPoint(const PholmVec& point, PholmVec* normal, float* depth) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec q = PholmLoad(point) - m.r3;
    const QoSimdVec rows[3] = {m.r0, m.r1, m.r2};
    float l[3], p[3];
    for (int i = 0; i < 3; ++i) {
        l[i] = PholmDot3(q, rows[i]);
        p[i] = halfSizes[i] - QoFabs(l[i]);
        if (p[i] < 0.0f)
            return false;
    }
    // Picks the face nearest to the point; on a tie the later axis wins. Depths 0.5, 0.2 and 0.4
    // choose y.
    int k = 2;
    if (p[0] < p[1] && p[0] < p[2])
        k = 0;
    else if (p[1] <= p[0] && p[1] < p[2])
        k = 1;
    const QoSimdVec n = l[k] < 0.0f ? rows[k].Negated() : rows[k];
    *normal = PholmStorePoint(n);
    *depth = p[k];
    return true;
}

// Separating axes for a segment, held as midpoint and half extent in the box's frame: first the
// three box axes, then their cross products with the segment.
bool BoxGeom::OverlapsSegment(const PholmVec& a, const PholmVec& b) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdMtx t = PholmTransposeRotation(m);
    const QoSimdVec la = PholmRotate(t, PholmLoad(a) - m.r3);
    const QoSimdVec lb = PholmRotate(t, PholmLoad(b) - m.r3);
    const QoSimdVec half = QoSimdVec(_mm_set1_ps(0.5f));
    const PholmVec mid = PholmStore((la + lb) * half);
    const PholmVec ext = PholmStore(lb - (la + lb) * half);
    const float mv[3] = {mid.x, mid.y, mid.z};
    float e[3] = {QoFabs(ext.x), QoFabs(ext.y), QoFabs(ext.z)};
    const float* h = halfSizes;
    for (int i = 0; i < 3; ++i)
        if (QoFabs(mv[i]) > h[i] + e[i])
            return false;
    const float sx = ext.x, sy = ext.y, sz = ext.z;  // signed half extent
    // Widened only after the face tests. A segment along a box axis makes a cross product near
    // zero, where rounding could separate wrongly; the extra makes these tests lean towards
    // overlap.
    for (float& x : e)
        x += kPholmBoxSegmentWiden;
    if (QoFabs(mv[1] * sz - mv[2] * sy) > h[1] * e[2] + h[2] * e[1])
        return false;
    if (QoFabs(mv[2] * sx - mv[0] * sz) > h[0] * e[2] + h[2] * e[0])
        return false;
    if (QoFabs(mv[0] * sy - mv[1] * sx) > h[0] * e[1] + h[1] * e[0])
        return false;
    return true;
}

// Gives the face that looks most along the direction, pulled in by the margin, with its four
// corners and normal in world space. On equal components the earlier axis wins.
void BoxGeom::FillShapeRecord(const PholmVec& direction, int32_t*, PholmContactFeature* record) {
    record->shape = this;
    record->material = static_cast<uint8_t>(material);
    record->margin = GetMargin();
    record->flip = 0;
    record->featureId = 0;
    const float margin = record->margin;
    float g[3] = {halfSizes[0] - margin, halfSizes[1] - margin, halfSizes[2] - margin};
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const PholmVec d = PholmStore(PholmRotate(PholmTransposeRotation(m), PholmLoad(direction)));
    const float dl[3] = {d.x, d.y, d.z};
    int k = 0;
    if (QoFabs(dl[1]) > QoFabs(dl[0]) && QoFabs(dl[1]) >= QoFabs(dl[2]))
        k = 1;
    else if (QoFabs(dl[2]) > QoFabs(dl[0]) && QoFabs(dl[2]) > QoFabs(dl[1]))
        k = 2;
    float nrm[3] = {0.0f, 0.0f, 0.0f};
    nrm[k] = 1.0f;
    // Zero also takes the negative side, so a zero direction yields the -x face.
    if (!(dl[k] > 0.0f)) {
        g[k] = -g[k];
        nrm[k] = -1.0f;
        record->flip = 1;
    }
    // One bit per face, so that the two faces of a box pair stay apart in
    // the contact key, where the ids of both features are ORed together.
    record->featureId = static_cast<uint16_t>(1u << (2 * k + record->flip));
    // The other two axes follow k in cyclic order, and the signs walk round the rim, so
    // neighbouring vertices share an edge. Both faces of a pair use the same walk: seen from
    // outside it runs clockwise on the positive face and anticlockwise on the negative one.
    const int l = (k + 1) % 3, n = (k + 2) % 3;
    const float signs[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        float c[3];
        c[k] = g[k];
        c[l] = signs[i][0] * g[l];
        c[n] = signs[i][1] * g[n];
        record->vertices[i] =
            PholmStorePoint(PholmTransform(m, QoSimdVec(_mm_setr_ps(c[0], c[1], c[2], 1.0f))));
    }
    record->vertexCount = 4;
    record->faceNormal =
        PholmStorePoint(PholmRotate(m, QoSimdVec(_mm_setr_ps(nrm[0], nrm[1], nrm[2], 0.0f))));
}
