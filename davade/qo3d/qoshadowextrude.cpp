/*
 * Builds the sides of shadow volumes as world-space triangles in one global array. The shape and
 * ring calls reduce a shape to a closed loop of points for ShadowExtrudeLoop, while the face call
 * walks its own loops. Both routes reserve room with ShadowExtrudeBegin before ShadowExtrudeEdge
 * writes. Vertices, batches and counts pile up from call to call until QoShadowExtrudeClear.
 */
#include "davade/qo3d/qoshadowextrude.h"

#include "davade/qomath/qodirfan.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"

#include <cmath>

constinit QoVec QoShadowVolumeVerts[kQoShadowVolumeVertices] = {};
constinit int32_t QoShadowVolumeVertexCount = 0;
constinit QoShadowBatch QoShadowBatches[kQoShadowBatchMax] = {};
constinit int32_t QoShadowBatchCount = 0;
constinit int32_t QoShadowTriangleCount = 0;
constinit int32_t QoShadowOutlinesDropped = 0;
constinit float QoShadowExtrudeLength = 1.0f;

namespace {

constexpr float kShadowExtrudeCapsuleDiag = 0.707f;

QoVec ShadowExtrudeAdd(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec ShadowExtrudeSub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec ShadowExtrudeMul(const QoVec& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float ShadowExtrudeDot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

QoVec ShadowExtrudeUnit(const QoVec& v) {
    QoVec out;
    QoVecNorm(&out, &v);
    return out;
}

// The world centre and the three world axis vectors of a shape.
struct ShadowExtrudeFrame {
    QoVec s;
    QoVec a;
    QoVec b;
    QoVec c;
};

// Each axis is the difference of two transformed points, so any offset the matrix adds cancels
// out. With a pure move of 10 along x, centre x 5 and axis x 1 give 16 - 15 = 1.
ShadowExtrudeFrame ShadowExtrudeFrameOf(const QoShadowShape& shape, const QoMtx& m) {
    ShadowExtrudeFrame f;
    f.s = QoVecMtxTransform(shape.centre, m);
    f.a = ShadowExtrudeSub(QoVecMtxTransform(ShadowExtrudeAdd(shape.centre, shape.a), m), f.s);
    f.b = ShadowExtrudeSub(QoVecMtxTransform(ShadowExtrudeAdd(shape.centre, shape.b), m), f.s);
    f.c = ShadowExtrudeSub(QoVecMtxTransform(ShadowExtrudeAdd(shape.centre, shape.c), m), f.s);
    return f;
}

// Room for an outline of the given number of edges: its batch is recorded
// (while the list has room) and true returned, or the outline is counted as
// dropped.
bool ShadowExtrudeBegin(int32_t edges, int32_t kind) {
    if (edges <= 0)
        return false;
    // The whole outline is checked before anything is written, in 64 bits so a huge edge count
    // cannot wrap. With 29,970 vertices held, five edges just fit and six are dropped.
    if (int64_t(QoShadowVolumeVertexCount) + int64_t(edges) * 6 > kQoShadowVolumeVertices) {
        ++QoShadowOutlinesDropped;
        return false;
    }
    // The batch start is the count before any edge is added, so the caller must append exactly the
    // promised edges next.
    if (QoShadowBatchCount < kQoShadowBatchMax)
        QoShadowBatches[QoShadowBatchCount++] = {QoShadowVolumeVertexCount, kind};
    QoShadowTriangleCount += edges * 2;
    return true;
}

// Has no bounds check and relies on ShadowExtrudeBegin. The first vertex of each six is the
// outline point itself, so every sixth vertex from a batch's start traces the unextruded loop.
void ShadowExtrudeEdge(const QoVec& p, const QoVec& h, const QoVec& e) {
    QoVec* v = QoShadowVolumeVerts + QoShadowVolumeVertexCount;
    const QoVec pe = ShadowExtrudeAdd(p, e);
    const QoVec he = ShadowExtrudeAdd(h, e);
    v[0] = p;
    v[1] = pe;
    v[2] = he;
    v[3] = p;
    v[4] = he;
    v[5] = h;
    QoShadowVolumeVertexCount += 6;
}

// A closed outline: each point to the next, the last to the first.
void ShadowExtrudeLoop(const QoVec* points, int32_t count, int32_t kind, const QoVec& dir) {
    if (!ShadowExtrudeBegin(count, kind))
        return;
    const QoVec e = ShadowExtrudeMul(dir, QoShadowExtrudeLength);
    for (int32_t i = 0; i < count; ++i)
        ShadowExtrudeEdge(points[i], points[(i + 1) % count], e);
}

}  // namespace

void QoShadowExtrudeClear() {
    // Only the counts go back to zero; old positions stay in the array until overwritten, and the
    // extrusion length is kept.
    QoShadowVolumeVertexCount = 0;
    QoShadowBatchCount = 0;
    QoShadowTriangleCount = 0;
    QoShadowOutlinesDropped = 0;
}

void QoShadowExtrudeShape(const QoShadowShape* shape, const QoMtx* matrix, const QoVec* dir) {
    const ShadowExtrudeFrame f = ShadowExtrudeFrameOf(*shape, *matrix);
    QoVec n;
    QoVecCross(&n, &f.a, dir);
    n = ShadowExtrudeUnit(n);
    // n is perpendicular to both the a axis and the direction, so it points sideways across the
    // silhouette. d is the half width there of the ellipse spanned by b and c: with n = (0,1,0), b
    // = (0,2,0) and c = (0,0,1), d is 2.
    const float nb = ShadowExtrudeDot(n, f.b);
    const float nc = ShadowExtrudeDot(n, f.c);
    const float d = std::sqrt(nb * nb + nc * nc);
    const QoVec v = ShadowExtrudeMul(n, d);
    const QoVec sa = ShadowExtrudeAdd(f.s, f.a);  // s + a
    const QoVec sm = ShadowExtrudeSub(f.s, f.a);  // s - a
    if (!(shape->flags & kQoShadowShapeCapsule)) {
        const QoVec box[4] = {ShadowExtrudeAdd(sa, v), ShadowExtrudeAdd(sm, v), ShadowExtrudeSub(sm, v),
                              ShadowExtrudeSub(sa, v)};
        ShadowExtrudeLoop(box, 4, kQoShadowBatchBox, *dir);
        return;
    }
    const QoVec ah = ShadowExtrudeUnit(f.a);
    // Each end is half an octagon of radius d. A diagonal point moves 0.707 d along both n and the
    // axis, so for d = 2 it lies 1.414 each way, about 2 from the end centre.
    const float cd = kShadowExtrudeCapsuleDiag * d;
    const QoVec da = ShadowExtrudeMul(ah, d);
    const QoVec nMinusA = ShadowExtrudeMul(ShadowExtrudeSub(n, ah), cd);
    const QoVec nPlusA = ShadowExtrudeMul(ShadowExtrudeAdd(n, ah), cd);
    const QoVec capsule[10] = {
        ShadowExtrudeAdd(sa, v),       ShadowExtrudeAdd(sm, v),      ShadowExtrudeAdd(sm, nMinusA),
        ShadowExtrudeSub(sm, da),      ShadowExtrudeSub(sm, nPlusA), ShadowExtrudeSub(sm, v),
        ShadowExtrudeSub(sa, v),       ShadowExtrudeSub(sa, nMinusA), ShadowExtrudeAdd(sa, da),
        ShadowExtrudeAdd(sa, nPlusA),
    };
    ShadowExtrudeLoop(capsule, 10, kQoShadowBatchCapsule, *dir);
}

void QoShadowExtrudeRing(const QoShadowShape* shape, const QoMtx* matrix, const QoVec* dir) {
    const ShadowExtrudeFrame f = ShadowExtrudeFrameOf(*shape, *matrix);
    const QoVec ah = ShadowExtrudeUnit(f.a);
    const QoVec bh = ShadowExtrudeUnit(f.b);
    const QoVec ch = ShadowExtrudeUnit(f.c);
    QoVec ring[8];
    for (int i = 0; i < 8; ++i) {
        const QoVec& t = QoDirFanRing[i];
        QoVec p = f.s;
        // Scales each axis by how far the ring direction points along it, which puts the point on
        // the ellipsoid of the three axes when they are perpendicular.
        p = ShadowExtrudeAdd(p, ShadowExtrudeMul(f.a, ShadowExtrudeDot(t, ah)));
        p = ShadowExtrudeAdd(p, ShadowExtrudeMul(f.b, ShadowExtrudeDot(t, bh)));
        p = ShadowExtrudeAdd(p, ShadowExtrudeMul(f.c, ShadowExtrudeDot(t, ch)));
        ring[i] = p;
    }
    ShadowExtrudeLoop(ring, 8, kQoShadowBatchRing, *dir);
}

void QoShadowExtrudeFaces(const QoMtx* matrix, const QoShadowFace* faces, const QoVec* vertices,
                          const QoVec* dir) {
    const QoVec e = ShadowExtrudeMul(*dir, QoShadowExtrudeLength);
    // The vertex pointer must advance by this face's count before the face pointer moves. Skipped
    // and dropped faces also pass through this step, which keeps the two arrays aligned.
    for (; faces->count > 0; vertices += faces->count, ++faces) {
        QoVec n;
        QoVecMtxRotate(&n, &faces->normal, matrix);
        if (ShadowExtrudeDot(n, *dir) > 0.0f)
            continue;
        const int32_t count = faces->count;
        // The kind is the vertex count, so a four-sided face records the same kind as a box
        // outline.
        if (!ShadowExtrudeBegin(count, count))
            continue;
        QoVec first = QoVecMtxTransform(vertices[0], *matrix);
        QoVec p = first;
        for (int32_t i = 0; i < count; ++i) {
            const QoVec h = i + 1 < count ? QoVecMtxTransform(vertices[i + 1], *matrix) : first;
            ShadowExtrudeEdge(p, h, e);
            p = h;
        }
    }
}

void QoShadowExtrudeResetForTests() {
    QoShadowExtrudeClear();
    QoShadowExtrudeLength = 1.0f;
}
