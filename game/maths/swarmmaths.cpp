/*
 * Supplies the geometry behind swarms: damping, places on zone polylines, path bounds, headings,
 * view frustums and debug lines. A place in a zone is one float, the edge index plus the fraction
 * along that edge; ZoneNearestParam makes it and the spline functions read it. SwarmSetDampFactors
 * fills the factors meant for DampToward, and a frustum's planes must be built before spans are
 * clipped against it. Plane normals point out, so a positive distance lies outside. Angles count
 * 65536 to the turn.
 */
#include "game/maths/swarmmaths.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qomath/qocurve.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoplane.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "game/creatures/critterzone.h"
#include "game/maths/gamegeom.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Lies below every real parameter, so the spline functions clamp it to 0 and answer the start of
// the zone.
constexpr float kSwarmNoParam = -10000.0f;
constexpr float kSwarmFarLimit = 500.0f;
// 65536 / 360, so 90 degrees gives 16384 (0x4000); the next constant is 65536 over two pi.
constexpr float kSwarmDegreesToAngle = 182.044449f;
constexpr float kSwarmRadiansToAngle = 10430.3779f;

// The upper bound matters as much as the lower: ZoneNearestParam keeps its per-edge results in
// fixed arrays of kCritterZoneMaxEdges.
bool SwarmZoneUsable(const CritterZone* z) {
    return z && z->points && z->pointCount >= 2 && z->pointCount - 1 <= kCritterZoneMaxEdges;
}

// v[i] /= by[i] for i < n, with a NaN where by[i] is not positive (a NaN
// fails every comparison, so such an edge never qualifies). The lanes divide
// as the scalar division does.
void SwarmDivideEdges(float* v, const float* by, int n) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 nan = _mm_set1_ps(std::numeric_limits<float>::quiet_NaN());
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 d = _mm_loadu_ps(by + i);
        const __m128 q = _mm_div_ps(_mm_loadu_ps(v + i), d);
        const __m128 ok = _mm_cmpgt_ps(d, zero);
        // Picks the quotient where the divisor is positive and NaN elsewhere, without a branch.
        // The scalar loop below finishes what is left of a count that is not a multiple of four:
        // for n = 6, entries 4 and 5.
        _mm_storeu_ps(v + i, _mm_or_ps(_mm_and_ps(ok, q), _mm_andnot_ps(ok, nan)));
    }
    for (; i < n; ++i)
        v[i] = by[i] > 0.0f ? v[i] / by[i] : std::numeric_limits<float>::quiet_NaN();
}

// x, y, z of v; w as given.
void SwarmSet(VuVec* out, float x, float y, float z, float w) { out->Set(x, y, z, w); }

}  // namespace

constinit float SwarmDamp[1 + kSwarmDampCount] = {};

// ---- Damping --------------------------------------------------------------

void DampToward(float* v, float target, float k) { *v = *v + (target - *v) * k; }

// A limit of 0 means no limit. The order decides conflicts: the minimum raises dt first, slow
// motion then caps it at 0.1, and the maximum comes last, so it wins over the minimum.
void SwarmSetDampFactors(float slowMotion, float dt, float maxDt, float minDt) {
    if (minDt != 0.0f && minDt > dt)
        dt = minDt;
    if (slowMotion < 1.0f && dt > 0.1f)
        dt = 0.1f;
    if (maxDt != 0.0f && maxDt < dt)
        dt = maxDt;
    SwarmDamp[0] = 0.0f;
    // Each damp time is a half-life, which makes the damping independent of the frame rate. A dt
    // equal to the time gives 0.5 and one twice as long gives 0.75, the same as two steps of 0.5.
    // Entry 0 stays 0 and so moves nothing.
    for (int i = 0; i < kSwarmDampCount; ++i)
        SwarmDamp[1 + i] = 1.0f - 1.0f / QoPowCached(2.0f, dt / kSwarmDampTimes[i]);
}

// ---- Zones ----------------------------------------------------------------

float ZoneNearestParam(const CritterZone* z, const VuVec* p) {
    if (!SwarmZoneUsable(z) || !z->edgeDirs || !z->edgeLengths || !z->edgeHalfWidths)
        return kSwarmNoParam;
    const int edges = z->pointCount - 1;
    float t[kCritterZoneMaxEdges];
    float s[kCritterZoneMaxEdges];
    // The numerators first, then the divisions, four lanes at a time.
    for (int i = 0; i < edges; ++i) {
        const VuVec& a = z->points[i];
        const VuVec& d = z->edgeDirs[i];
        const float dx = p->x - a.x;
        const float dy = p->y - a.y;
        const float dz = p->z - a.z;
        // t is the distance along the edge and s the distance from its line on the ground plane.
        // After the divisions t is a fraction of the edge's length and s a fraction of its half
        // width.
        t[i] = dx * d.x + dy * d.y + dz * d.z;
        s[i] = QoFabs(d.z * dx - d.x * dz);
    }
    SwarmDivideEdges(t, z->edgeLengths, edges);
    SwarmDivideEdges(s, z->edgeHalfWidths, edges);
    float best = 100.0f;
    int index = -1;
    float fraction = 0.0f;
    for (int i = 0; i < edges; ++i) {
        // Among the edges whose span covers the point, the one with the smallest sideways distance
        // relative to its width wins. The strict comparison keeps the earlier edge on a tie.
        if (t[i] >= 0.0f && t[i] <= 1.0f && s[i] < best) {
            index = i;
            fraction = t[i];
            best = s[i];
        }
    }
    for (int j = 0; j < edges; ++j) {
        const int before = j == 0 ? edges - 1 : j - 1;
        // On the outer side of a corner the point is past the end of one edge and before the start
        // of the next, say 1.2 and -0.1, so neither qualifies above. The corner point itself
        // stands in, as fraction 0 of edge j.
        if (t[before] > 1.0f && t[j] < 0.0f) {
            const float d = VuVecDistance(*p, z->points[j]);
            if (d < best) {
                index = j;
                fraction = 0.0f;
                best = d;
            }
        }
    }
    return index < 0 ? kSwarmNoParam : float(index) + fraction;
}

// Even-odd test: each edge that the point's line towards larger z crosses flips the answer. The
// last point is not joined to the first, so a closed outline must repeat its first point at the
// end.
int ZonePolygonContainsXZ(const VuVec* pts, int n, const VuVec* p) {
    if (!pts || n - 1 > kCritterZoneMaxEdges)
        return 0;
    int crossed = 0;
    for (int i = 0; i < n - 1; ++i) {
        const VuVec& a = pts[i];
        const VuVec& b = pts[i + 1];
        const float lo = QoFMin(a.x, b.x);
        const float hi = QoFMax(a.x, b.x);
        // The interval is open at its low end, so a corner shared by two edges counts once: with
        // edges over x 0 to 2 and 2 to 4, a point at x = 2 meets only the first. Edges of constant
        // x drop out here as well.
        if (!(p->x > lo && p->x <= hi))
            continue;
        const bool belowA = p->z <= a.z;
        const bool belowB = p->z <= b.z;
        if (belowA && belowB) {
            crossed ^= 1;
        } else if (belowA || belowB) {
            // Only one end lies beyond the point, so the edge's z at the point's x has to decide.
            const float edgeZ = a.z + (b.z - a.z) * QoSafeDiv(p->x - a.x, b.x - a.x);
            if (p->z <= edgeZ)
                crossed ^= 1;
        }
    }
    return crossed;
}

int ZoneContains(const CritterZone* z, const VuVec* p) {
    // The box test is the cheap way out before the walk over the edges.
    if (!z || !p->InsideBox(z->boxMin, z->boxMax))
        return 0;
    return ZonePolygonContainsXZ(z->points, z->pointCount, p);
}

// ---- Splines --------------------------------------------------------------

void VecLerp4(VuVec* out, const VuVec* a, const VuVec* b, float t) { QoVecLerpTo(out, a, b, &t); }

void CatmullRomSegment(VuVec* out, const VuVec* p0, const VuVec* p1, const VuVec* p2,
                       const VuVec* p3, float t, int linear) {
    // The straight form uses only the two middle points; p0 and p3 merely shape the curve.
    if (linear) {
        VecLerp4(out, p1, p2, t);
        return;
    }
    const QoVec ctrl[4] = {*p0, *p1, *p2, *p3};
    VfxCurvePoint(ctrl, t, out);
    out->w = 1.0f;
}

// The curve needs a point on either side of its edge, so the first and last edges are straight.
// With 4 edges, edges 1 and 2 are curved and read points 0 to 4 at most.
void SplineEvalAt(VuVec* out, const VuVec* points, float x, int edges, int linear) {
    if (!points || edges < 0) {
        out->x = out->y = out->z = 0.0f;
        return;
    }
    if (edges == 0) {
        out->x = points[0].x;
        out->y = points[0].y;
        out->z = points[0].z;
        return;
    }
    const int c = QoFtoI(x);
    const float f = x - float(c);
    if (c <= 0) {
        VecLerp4(out, &points[0], &points[1], x);
    } else if (c < edges - 1) {
        CatmullRomSegment(out, &points[c - 1], &points[c], &points[c + 1], &points[c + 2], f,
                          linear);
    } else {
        // The sum equals x - (edges - 1), the position measured from the start of the last edge.
        // With 4 edges, 3.25 gives 0.25, and 4.1 gives 1.1, beyond the last point.
        VecLerp4(out, &points[edges - 1], &points[edges], f + float(c - edges + 1));
    }
}

int ZoneSplinePos(const CritterZone* z, float x, VuVec* out, int linear) {
    if (!z || !z->points)
        return 0;
    const int edges = z->pointCount - 1;
    if (x < 0.0f)
        x = 0.0f;
    // An x equal to the edge count passes unchanged and gives the last point.
    if (x > float(edges))
        x = float(edges) - 0.00001f;
    SplineEvalAt(out, z->points, x, edges, linear);
    return 1;
}

int ZoneSplineFrame(const CritterZone* z, float x, QoMtx* out, int linear) {
    if (!z || !z->points)
        return 0;
    const int edges = z->pointCount - 1;
    if (x < 0.0f)
        x = 0.0f;
    // The rows as four-float vectors, so that the words not written keep
    // their values.
    VuVec rows[4];
    static_assert(sizeof(rows) == sizeof(QoMtx));
    // The caller's matrix is read before it is written, so it must already hold values.
    std::memcpy(rows, out->m, sizeof(rows));
    SplineEvalAt(&rows[3], z->points, x, edges, linear);
    // The direction is taken from samples 0.1 of an edge either side of x. At the start of the
    // zone the one behind has a negative x, which SplineEvalAt carries on along the first edge.
    VuVec ahead, behind;
    SplineEvalAt(&ahead, z->points, x + 0.1f, edges, linear);
    SplineEvalAt(&behind, z->points, x - 0.1f, edges, linear);
    QoVec tangent;
    QoVecSub(&tangent, &ahead, &behind);
    QoVecNorm(&rows[0], &tangent);
    rows[0].w = 1.0f;
    // Row 1 is the world's up whatever the slope; row 0 is the direction of travel, row 2 the side
    // and row 3 the position.
    SwarmSet(&rows[1], 0.0f, 1.0f, 0.0f, 1.0f);
    QoVecCross(&rows[2], &rows[0], &rows[1]);
    std::memcpy(out->m, rows, sizeof(rows));
    return 1;
}

int ZoneNearestSplinePos(const CritterZone* z, const VuVec* p, VuVec* out, int linear) {
    return ZoneSplinePos(z, ZoneNearestParam(z, p), out, linear);
}

int ZoneNearestSplineFrame(const CritterZone* z, const VuVec* p, QoMtx* out, int linear) {
    return ZoneSplineFrame(z, ZoneNearestParam(z, p), out, linear);
}

// ---- Point paths ----------------------------------------------------------

void PathPointW(const PointPath* p, int i, VuVec* out, int n) {
    // Both the caller's n and the path's own count limit the index. A point that is not there
    // reads as the origin with w = 1, whereas a real one has w = 0.
    if (!p || !p->points || i < 0 || i >= n || i >= p->count) {
        SwarmSet(out, 0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const QoVec* v = PointPathAt(p, i);
    SwarmSet(out, v->x, v->y, v->z, 0.0f);
}

void PathBounds(const PointPath* p, VuVec* min, VuVec* max) {
    if (!p || !p->points || p->count < 1) {
        SwarmSet(min, 0.0f, 0.0f, 0.0f, 1.0f);
        *max = *min;
        return;
    }
    // Starting from the first point rather than from zero keeps the origin out of the box unless
    // the path reaches it.
    min->SetFromVec3(*PointPathAt(p, 0));
    *max = *min;
    for (int i = 1; i < p->count; ++i) {
        const QoVec* v = PointPathAt(p, i);
        QoVecMin(min, min, v);
        QoVecMax(max, max, v);
    }
}

// ---- Scalars and headings -------------------------------------------------

float CotAngle16(int a) {
    const float s = VuSinAng(a);
    // Stands in for the infinite cotangent at 0 and at half a turn.
    if (s == 0.0f)
        return 10000.0f;
    return QoCosAng(a) / s;
}

void BuildHeadingTable(VuVec* table) {
    for (int k = 0; k < kHeadingTableSize; ++k) {
        QoMtx m;
        // The extra half turn makes each entry the reverse of the z axis for heading 256 * k.
        QoMtxSetRotY(&m, 0x8000 + 256 * k);
        SwarmSet(&table[k], m.m[2][0], m.m[2][1], m.m[2][2], 0.0f);
    }
}

const VuVec* HeadingTableEntry(const VuVec* table, int a) {
    // The mask wraps any angle into one turn, and the shift drops the low byte without rounding:
    // 0x40FF gives entry 64 and -1 gives 255. The table must therefore hold 256 entries.
    return &table[(static_cast<uint32_t>(a) & 0xFFFFu) >> 8];
}

void PointOnSegmentAtHeight(const VuVec* a, const VuVec* b, float y, VuVec* out) {
    // A level segment (or one so nearly level that the ratio overflows) has
    // no one point at a height: it answers a.
    const float dy = b->y - a->y;
    // The ratio is not limited to the segment: from heights 2 to 6, a y of 3 gives 0.25, while a y
    // of 8 gives 1.5, past b.
    float k = dy != 0.0f ? (y - a->y) / dy : 0.0f;
    if (!std::isfinite(k))
        k = 0.0f;
    SwarmSet(out, a->x + (b->x - a->x) * k, a->y + (b->y - a->y) * k, a->z + (b->z - a->z) * k,
             0.0f);
}

void HorizontalPerpendicular(const VuVec* v, VuVec* out) {
    const QoVec up = {0.0f, 1.0f, 0.0f};
    QoVec side;
    // The cross product with up is (-z, 0, x), so v's height drops out: (1, 0, 0) gives (0, 0, 1).
    QoVecCross(&side, v, &up);
    QoVecNorm(out, &side);
    out->w = 1.0f;
}

// ---- View frustums --------------------------------------------------------

void BuildFrustumCorners(const QoCamera* c, SwarmFrustum* f, float extraDegrees) {
    const int a =
        QoFtoI(extraDegrees * kSwarmDegreesToAngle) + QoFtoI(c->fov * 0.5f * kSwarmRadiansToAngle);
    // Sine over the sine a quarter turn on is the tangent, so hy is half the view's height at
    // distance 1. The aspect is height over width: 0.5 makes hx twice hy.
    const float hy = VuSinAng(a) / VuSinAng(a + 0x4000);
    const float hx = hy / c->aspect;
    const float farDistance = QoFMin(c->farclip, kSwarmFarLimit);
    const float r = farDistance / 1.0f;  // over the near distance
    const float ring[4][2] = {{-hx, -hy}, {-hx, hy}, {hx, hy}, {hx, -hy}};
    for (int i = 0; i < 4; ++i) {
        // The near ring lies at distance 1 and the far ring repeats it in the same order, scaled
        // by r, so corner i + 4 is straight behind corner i. A farclip of 2000 is cut to 500.
        SwarmSet(&f->corners[i], ring[i][0], ring[i][1], 1.0f, 1.0f);
        SwarmSet(&f->corners[4 + i], ring[i][0] * r, ring[i][1] * r, r, 0.0f);
    }
}

void BuildFrustumPlanes(const QoCamera* c, SwarmFrustum* f) {
    BuildFrustumCorners(c, f, 0.0f);
    // The corners are moved from camera to world space in place, so the planes made from them are
    // in world space too. There is no far plane.
    for (VuVec& corner : f->corners)
        QoVecMtxTransform(&corner, &corner, &c->mtx);
    // Three corners per plane, ordered so that every normal points out.
    static constexpr int kPlaneCorners[5][3] = {
        {0, 5, 1},  // left
        {2, 7, 3},  // right
        {0, 1, 2},  // near
        {3, 4, 0},  // bottom
        {1, 6, 2},  // top
    };
    const VuVec* k = f->corners;
    for (int i = 0; i < 5; ++i)
        QoPlaneFromTri(&f->planes[i], &k[kPlaneCorners[i][0]], &k[kPlaneCorners[i][1]],
                       &k[kPlaneCorners[i][2]]);
}

void BuildViewFrustum(int view, const QoCamera* c) {
    // The unsigned comparison turns negative view numbers away as well.
    if (static_cast<unsigned>(view) < static_cast<unsigned>(kSwarmViewCount))
        BuildFrustumPlanes(c, &SwarmFrustumTable[view]);
}

// The span is a vertical piece, from s->y up to s->w, slid along x. The caller's tMin and tMax are
// the starting range and are only narrowed.
int FrustumClipSpanX(const SwarmFrustum* f, const VuVec* s, float* tMin, float* tMax) {
    const QoVec low = {s->x, s->y, s->z};
    const QoVec high = {s->x, s->w, s->z};
    for (const QoVec4& plane : f->planes) {
        const float nx = plane.x;
        if (nx == 0.0f)
            continue;
        const float oLow = -QoPlaneDist(&plane, &low) / nx;
        const float oHigh = -QoPlaneDist(&plane, &high) / nx;
        // A plane facing -x sets a lower limit, the others an upper one. The looser of the two
        // ends counts, so the span is kept while either end may be inside: limits of 3 and 5 raise
        // tMin to 3.
        if (nx < 0.0f)
            *tMin = QoFMax(*tMin, QoFMin(oLow, oHigh));
        else
            *tMax = QoFMin(*tMax, QoFMax(oLow, oHigh));
    }
    return *tMin <= *tMax ? 1 : 0;
}

int FrustumClipColumn(const SwarmFrustum* f, const VuVec* s, const QoVec* dir, float* tMin,
                      float* tMax) {
    const QoVec ends[2] = {{s->x, s->y, s->z}, {s->x, s->w, s->z}};
    // Each end of the column narrows its own copy of the range, and the two are joined afterwards:
    // 2 to 4 and 3 to 7 give 2 to 7.
    float lo[2] = {*tMin, *tMin};
    float hi[2] = {*tMax, *tMax};
    for (const QoVec4& plane : f->planes) {
        const float e = plane.x * dir->x + plane.y * dir->y + plane.z * dir->z;
        // The direction runs parallel to this plane, so no distance along it changes the side.
        if (e == 0.0f)
            continue;
        for (int k = 0; k < 2; ++k) {
            const float h = -QoPlaneDist(&plane, &ends[k]) / e;
            if (e < 0.0f)
                lo[k] = QoFMax(lo[k], h);
            else
                hi[k] = QoFMin(hi[k], h);
        }
    }
    *tMin = QoFMin(lo[0], lo[1]);
    *tMax = QoFMax(hi[0], hi[1]);
    return *tMax >= *tMin ? 1 : 0;
}

// ---- Debug drawing --------------------------------------------------------

namespace {

// The widest line drawn, in pixels (and lines).
constexpr int32_t kSwarmMathsWidestLine = 16;

// The size of a screen pixel at the point's depth before the camera; 0 when
// the point is not in front of it or the camera has no lens.
float SwarmMaths_pixelAt(const QoCamera* camera, const QoVec* p) {
    const float* eye = camera->mtx.m[3];
    const float* ahead = camera->mtx.m[2];
    const float depth =
        (p->x - eye[0]) * ahead[0] + (p->y - eye[1]) * ahead[1] + (p->z - eye[2]) * ahead[2];
    // Written as negated comparisons so that a NaN is refused too.
    if (!(depth > 0.0f) || !(camera->fov > 0.0f) || QoScreenHeight <= 0)
        return 0.0f;
    // The height seen at this depth, shared among the screen's lines: at depth 10, with a
    // half-angle tangent of 0.5 and 1000 lines, a pixel measures 0.01.
    return 2.0f * depth * std::tan(camera->fov * 0.5f) / float(QoScreenHeight);
}

}  // namespace

void DrawLine3(const QoVec* a, const QoVec* b, uint32_t colour, float width) {
    const QoCamera* camera = QoCameraCurrent;
    if (width > float(kSwarmMathsWidestLine))
        width = float(kSwarmMathsWidestLine);
    // Wide lines are made of parallel thin ones, with a fractional width rounded up: 2.5 takes 3
    // lines.
    const int32_t lines = width > 1.0f ? int32_t(std::ceil(width)) : 1;
    const float pa = lines > 1 && camera ? SwarmMaths_pixelAt(camera, a) : 0.0f;
    const float pb = lines > 1 && camera ? SwarmMaths_pixelAt(camera, b) : 0.0f;
    // Across the line and the view ray to its middle.
    QoVec side = {};
    if (pa > 0.0f && pb > 0.0f) {
        const float* eye = camera->mtx.m[3];
        const QoVec along = {b->x - a->x, b->y - a->y, b->z - a->z};
        const QoVec view = {(a->x + b->x) * 0.5f - eye[0], (a->y + b->y) * 0.5f - eye[1],
                            (a->z + b->z) * 0.5f - eye[2]};
        side = {along.y * view.z - along.z * view.y, along.z * view.x - along.x * view.z,
                along.x * view.y - along.y * view.x};
        const float length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
        // The length is near zero when the line points at the eye; side then stays zero and one
        // thin line is drawn.
        const float scale = length > 1e-12f ? 1.0f / length : 0.0f;
        side = {side.x * scale, side.y * scale, side.z * scale};
    }
    // Past this return both pixel sizes are positive, which needs more than one line, so lines - 1
    // below is not zero.
    if (side.x == 0.0f && side.y == 0.0f && side.z == 0.0f) {
        QoPrimLine3dUV(a->x, a->y, a->z, b->x, b->y, b->z, colour);
        return;
    }
    const float span = width - 1.0f;
    for (int32_t i = 0; i < lines; ++i) {
        // Spreads the lines evenly about the middle: a width of 3 gives -1, 0 and 1 pixels. Each
        // end is scaled by its own pixel size, which keeps the width even on screen as the line
        // recedes.
        const float o = -0.5f * span + span * float(i) / float(lines - 1);
        const float oa = o * pa, ob = o * pb;
        QoPrimLine3dUV(a->x + side.x * oa, a->y + side.y * oa, a->z + side.z * oa,
                       b->x + side.x * ob, b->y + side.y * ob, b->z + side.z * ob, colour);
    }
}

void DrawDebugArrow(const QoMtx* m, float size, uint32_t colour) {
    QoMtx scaled = *m;
    // Only the three axes are scaled; the position row keeps the arrow in place.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            scaled.m[r][c] *= size;
    // Points 0 and 1 are the shaft along z, 1 to 3 the triangular head and 4 to 5 a tick showing
    // up.
    static constexpr QoVec kArrowPoints[6] = {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f},
                                              {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
                                              {0.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f}};
    QoVec p[6];
    for (int i = 0; i < 6; ++i)
        QoVecMtxTransform(&p[i], &kArrowPoints[i], &scaled);
    DrawLine3(&p[0], &p[1], colour);
    DrawLine3(&p[1], &p[2], colour);
    DrawLine3(&p[2], &p[3], colour);
    DrawLine3(&p[3], &p[1], colour);
    DrawLine3(&p[4], &p[5], colour);
}

void DrawDebugArrowSmall(const QoMtx* m) { DrawDebugArrow(m, 0.25f, SwarmDebugColour); }

// With the factors at 0, damping by them changes nothing until SwarmSetDampFactors runs again.
void SwarmMathsResetForTests() {
    for (float& k : SwarmDamp)
        k = 0.0f;
}
