/*
 * Cuts convex polygons by planes and gathers triangles cut to a box in a fixed-size buffer.
 * PholmClipPolygon runs one plane at a time, passing the shrinking polygon back and forth between
 * two work arrays. PholmClipBuffer writes each clipped triangle straight behind the corners it
 * already holds and advances its counts only if the polygon is kept. ComputeNormals relies on
 * those corner counts to find where each polygon begins, so it runs after the filling.
 */
#include "physics/collision/pholmclip.h"

#include "physics/collision/geom.h"
#include "physics/collision/kdterrain.h"
#include "physics/collision/trianglegeom.h"

#include <cstring>

namespace {

// Compared with squared lengths, so a segment counts as a point up to a length of 0.01.
constexpr float kPholmClipSegmentShort = 0.0001f;

inline float pholmclipClamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// One plane of the clipper: from (in, inTags, n) to out; returns the count.
int pholmclipPlane(const PholmVec& plane, uint32_t bit, const PholmVec* in, const uint32_t* inTags,
                   int n, PholmVec* out, uint32_t* outTags) {
    const QoSimdVec normal = QoSimdVec(_mm_and_ps(PholmLoad(plane).v, QoSimdVec::MaskXYZ.v));
    // The signs of g and h and the ratio g / (g - h) do not depend on the normal's length, so a
    // plane need not be normalised as long as d is scaled with it.
    const float d = plane.w;
    // A segment has one edge: its way back is the same edge and is not
    // crossed a second time.
    const int edges = n == 2 ? 1 : n;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        const QoSimdVec ci = PholmLoad(in[i]);
        const float g = PholmDot3(normal, ci) - d;
        if (g <= 0.0f && k < kPholmClipWorkCorners) {
            out[k] = in[i];
            outTags[k++] = inTags[i];
        }
        if (i >= edges)
            continue;
        const QoSimdVec cj = PholmLoad(in[j]);
        const float h = PholmDot3(normal, cj) - d;
        // Strictly opposite sides: a corner on the plane is kept as it is
        // and not added again as a crossing.
        if (((g < 0.0f && h > 0.0f) || (g > 0.0f && h < 0.0f)) && k < kPholmClipWorkCorners) {
            // With g = -1 and h = 3 the crossing lies at -1 / -4 = 0.25 of the way from corner i
            // to corner j. The strict test above keeps g - h away from zero.
            out[k] = PholmStore(ci + (cj - ci) * QoSimdVec(_mm_set1_ps(g / (g - h))));
            outTags[k++] = inTags[i] | bit;
        }
    }
    return k;
}

}  // namespace

int PholmClipPolygon(int planeCount, int cornerCount, const PholmVec* corners,
                     const PholmVec* planes, PholmVec* out, uint32_t* tags, int outCapacity) {
    PholmVec work[2][kPholmClipWorkCorners];
    uint32_t workTags[2][kPholmClipWorkCorners];
    // Input corners past the work capacity are ignored and a negative count is treated as an empty
    // polygon.
    int n = cornerCount < kPholmClipWorkCorners ? cornerCount : kPholmClipWorkCorners;
    if (n < 0)
        n = 0;
    for (int i = 0; i < n; ++i) {
        work[0][i] = corners[i];
        workTags[0][i] = uint32_t(i) << 24;
    }
    int from = 0;
    for (int p = 0; p < planeCount && n > 0; ++p) {
        // The shift wraps at 32, so plane 32 shares bit 0 with plane 0. A crossing of plane 2 on
        // an edge that starts at input corner 3 is tagged 0x03000004.
        n = pholmclipPlane(planes[p], 1u << (p & 31), work[from], workTags[from], n, work[from ^ 1],
                           workTags[from ^ 1]);
        from ^= 1;
    }
    // The capacity limits only the copy: clipping has already run in full, so the leading corners
    // of the finished polygon are written.
    if (n > outCapacity)
        n = outCapacity > 0 ? outCapacity : 0;
    for (int i = 0; i < n; ++i) {
        out[i] = work[from][i];
        if (tags)
            tags[i] = workTags[from][i];
    }
    return n;
}

void PholmBoxClipPlanes(const QoMtx& box, PholmVec planes[6]) {
    const QoSimdMtx m = PholmLoadMtx(box);
    const QoSimdVec a0 = QoSimdVec(_mm_and_ps(m.r0.v, QoSimdVec::MaskXYZ.v));
    const QoSimdVec a1 = QoSimdVec(_mm_and_ps(m.r1.v, QoSimdVec::MaskXYZ.v));
    const QoSimdVec a2 = QoSimdVec(_mm_and_ps(m.r2.v, QoSimdVec::MaskXYZ.v));
    const QoSimdVec c = m.r3;
    const float a0c = PholmDot3(a0, c), a1c = PholmDot3(a1, c), a2c = PholmDot3(a2, c);
    const float s0 = PholmLengthSq3(a0), s1 = PholmLengthSq3(a1), s2 = PholmLengthSq3(a2);
    const auto plane = [](const QoSimdVec& n, float d) {
        PholmVec p = PholmStore(n);
        p.w = d;
        return p;
    };
    // A face lies at a . c + |a|^2. With a0 = (2, 0, 0) and centre x = 5 this is 2x <= 14, so x <=
    // 7; planes[2] gives -2x <= -6, so x >= 3. The position in this array also decides the tag bit
    // of a crossing.
    planes[0] = plane(a0, a0c + s0);
    planes[1] = plane(a1, a1c + s1);
    planes[2] = plane(a0.Negated(), s0 - a0c);
    planes[3] = plane(a1.Negated(), s1 - a1c);
    planes[4] = plane(a2.Negated(), -a2c);
    planes[5] = plane(a2, a2c + s2);
}

void PholmClosestSegmentParams(const PholmVec& p1, const PholmVec& d1, const PholmVec& p2,
                               const PholmVec& d2, float* s, float* t) {
    const QoSimdVec u = PholmLoad(d1), v = PholmLoad(d2);
    const QoSimdVec r = PholmLoad(p1) - PholmLoad(p2);
    const float a = PholmDot3(u, u), e = PholmDot3(v, v), f = PholmDot3(v, r);
    if (a <= kPholmClipSegmentShort && e <= kPholmClipSegmentShort) {
        *s = *t = 0.0f;
        return;
    }
    if (a <= kPholmClipSegmentShort) {
        *s = 0.0f;
        *t = pholmclipClamp01(f / e);
        return;
    }
    const float c = PholmDot3(u, r);
    if (e <= kPholmClipSegmentShort) {
        *t = 0.0f;
        *s = pholmclipClamp01(-c / a);
        return;
    }
    const float b = PholmDot3(u, v);
    const float denom = a * e - b * b;
    // Parallel segments have a zero denominator; s = 0 is then taken and t follows from it.
    float sv = denom != 0.0f ? pholmclipClamp01((b * f - c * e) / denom) : 0.0f;
    float tv = (b * sv + f) / e;
    // When t leaves its range it is fixed at that end, and s must be solved again for the fixed
    // point. From (0, 0, 0) along (1, 0, 0) and from (0.5, 1, 0) along (0, 1, 0), t comes out as
    // -1, becomes 0, and s is 0.5.
    if (tv < 0.0f) {
        tv = 0.0f;
        sv = pholmclipClamp01(-c / a);
    } else if (tv > 1.0f) {
        tv = 1.0f;
        sv = pholmclipClamp01((b - c) / a);
    }
    *s = sv;
    *t = tv;
}

// Must run before the first triangle, as the struct gives its members no starting values, and
// before a filter is set, as it clears the filter.
void PholmClipBuffer::Reset() {
    polygonCount = 0;
    vertexCount = 0;
    filter = nullptr;
    filterData = nullptr;
}

void PholmClipBuffer::AddTriangle(const TriangleGeom* triangle, const PholmVec planes[6]) {
    if (polygonCount >= kPholmClipMaxPolygons || vertexCount >= kPholmClipStartLimit)
        return;
    const PholmVec corners[3] = {triangle->a, triangle->b, triangle->c};
    // Written in place past the used corners; if the polygon is rejected below, the next one
    // overwrites it. A start at 779 corners plus nine ends at 788, within the 789 slots.
    PholmVec* at = &vertices[vertexCount];
    const int n =
        PholmClipPolygon(6, 3, corners, planes, at, nullptr, kPholmClipVertexSlots - vertexCount);
    if (n < 3)
        return;
    if (filter && filter(triangle, at[0], at[1], at[2], filterData))
        return;
    cornerCounts[polygonCount] = n;
    materials[polygonCount] = static_cast<uint8_t>(triangle->material);
    categories[polygonCount] = triangle->category;
    ++polygonCount;
    vertexCount += n;
}

void PholmClipBuffer::AddTerrainQuad(int quad, const KdTerrain* terrain, const PholmVec planes[6]) {
    if (quad < 0 || quad >= terrain->quadCount)
        return;
    // One local triangle serves both halves, so a filter must not keep the pointer it is given.
    TriangleGeom triangle;
    for (int which = 0; which < 2 && terrain->MakeTriangle(quad, which, &triangle); ++which)
        AddTriangle(&triangle, planes);
}

void PholmClipBuffer::ComputeNormals() {
    int first = 0;
    for (int i = 0; i < polygonCount; ++i) {
        const QoSimdVec c0 = PholmLoad(vertices[first]);
        const QoSimdVec n =
            PholmCross(PholmLoad(vertices[first + 1]) - c0, PholmLoad(vertices[first + 2]) - c0);
        normals[i] = PholmStorePoint(PholmNormalize3(n));
        first += cornerCounts[i];
    }
}
