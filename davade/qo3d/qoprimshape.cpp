/*
 * Turns shape parameters into vertices for immediate-mode prim batches, on the screen and in the
 * world. A shape opens a batch with its vertex count, writes the vertices and closes the batch
 * with the matching end call; when the begin call fails, that batch gets no vertices and no end
 * call. Vertices are written as colour, then texture coordinates where there are any, then
 * position. Integer screen coordinates are sixteenths of a unit and are scaled before they reach a
 * batch. The box shapes share one corner numbering, which the index tables rely on, and the
 * spheres are drawn as bands of line cells.
 */
#include "davade/qo3d/qoprimshape.h"

#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qotypes.h"

#include <algorithm>
#include <cmath>

// Six faces of two triangles each, over the corner numbers of QoPrimBoxCorner. The first six
// indices, 0 1 2 and 2 3 0, split the minimum z face along its 0-2 diagonal. The faces at maximum
// x, maximum z, minimum x, maximum y and minimum y follow. A change to the corner numbering needs
// a matching change here.
const uint8_t kQoPrimBoxFaceIndices[36] = {0, 1, 2, 2, 3, 0, 3, 2, 6, 6, 7, 3, 7, 6, 5, 5, 4, 7,
                                           4, 5, 1, 1, 0, 4, 1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4};
// Twelve edges as index pairs: the ring at minimum z, the ring at maximum z, then the four edges
// that join corner i to corner i + 4.
const uint8_t kQoPrimBoxEdgeIndices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                           6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};

namespace {

// Scale of the integer screen coordinates: 24 becomes 1.5.
constexpr float kPrimShapeSixteenth = 0.0625f;
constexpr uint32_t kPrimShapeWhite = 0xFFFFFFFFu;

// One 2-D vertex on slot 0: colour, texture coordinates, then the position.
void PrimShapeVtx2d(float x, float y, float z, uint32_t colour, float u, float v) {
    QoPrimVtxColour(0, colour);
    QoPrimVtxUV(0, u, v);
    QoPrimVtxPos2D(0, x, y, z);
}

void PrimShapeVtx3d(float x, float y, float z, uint32_t colour) {
    QoPrimVtxColour(0, colour);
    QoPrimVtxPos(0, x, y, z);
}

// A rect list takes two opposite corners per rect, so two vertices are enough. With x 10, y 20, w
// 30 and h 5 they are (10, 20) and (40, 25). The first corner carries ua, va and the second ub,
// vb.
void PrimShapeRect(float x, float y, float z, float w, float h, float ua, float va, float ub,
                   float vb, uint32_t colour, QoMaterial* material) {
    if (!QoPrim2dBegin(kQoPrimTypeRectList, 0x25, material, 2, 0))
        return;
    PrimShapeVtx2d(x, y, z, colour, ua, va);
    PrimShapeVtx2d(x + w, y + h, z, colour, ub, vb);
    QoPrim2dEnd(0);
}

// Multiplies the point as a row vector, with the translation in row 3 of the matrix. The fourth
// column is not read, so there is no perspective divide. `out` must not be the same object as `p`
// when a matrix is given, because x is written before y and z are worked out from p.x.
void PrimShapePoint(QoVec* out, const QoVec& p, const QoMtx* m) {
    if (!m) {
        *out = p;
        return;
    }
    out->x = p.x * m->m[0][0] + p.y * m->m[1][0] + p.z * m->m[2][0] + m->m[3][0];
    out->y = p.x * m->m[0][1] + p.y * m->m[1][1] + p.z * m->m[2][1] + m->m[3][1];
    out->z = p.x * m->m[0][2] + p.y * m->m[1][2] + p.z * m->m[2][2] + m->m[3][2];
}

void PrimShapeVertexRecord(const QoPrimVertex& v) {
    QoPrimVtxColour(0, v.colour);
    QoPrimVtxUV(0, v.u, v.v);
    QoPrimVtxPos(0, v.x, v.y, v.z);
}

}  // namespace

// Position and size are scaled separately and added later: x 8 with width 24 covers 0.5 to 2. The
// whole texture, 0 to 1 both ways, is stretched over the rect.
void QoPrimTexRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                   QoMaterial* material) {
    PrimShapeRect(float(x) * kPrimShapeSixteenth, float(y) * kPrimShapeSixteenth, 0.0f,
                  float(width) * kPrimShapeSixteenth, float(height) * kPrimShapeSixteenth, 0, 0, 1,
                  1, colour, material);
}

void QoPrimTexRectUV(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                     float ub, float vb, uint32_t colour, QoMaterial* material) {
    PrimShapeRect(float(x) * kPrimShapeSixteenth, float(y) * kPrimShapeSixteenth, 0.0f,
                  float(width) * kPrimShapeSixteenth, float(height) * kPrimShapeSixteenth, ua, va,
                  ub, vb, colour, material);
}

void QoPrimTexRectF(float x, float y, float z, float width, float height, uint32_t colour,
                    QoMaterial* material) {
    PrimShapeRect(x, y, z, width, height, 0, 0, 1, 1, colour, material);
}

// The third float has no name and z is fixed at 0. QoPrimTexRectUVFZ is the variant that takes a
// depth.
void QoPrimTexRectUVF(float x, float y, float, float width, float height, float ua, float va,
                      float ub, float vb, uint32_t colour, QoMaterial* material) {
    PrimShapeRect(x, y, 0.0f, width, height, ua, va, ub, vb, colour, material);
}

void QoPrimTexRectUVFZ(float x, float y, float z, float width, float height, float ua, float va,
                       float ub, float vb, uint32_t colour, QoMaterial* material) {
    PrimShapeRect(x, y, z, width, height, ua, va, ub, vb, colour, material);
}

// The colours follow the strip, not the outline: (x, y), (x + width, y), (x, y + height), then (x
// + width, y + height). Going round the outline instead would fold the two triangles over each
// other.
void QoPrimQuadColours(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                       float ub, float vb, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                       uint32_t colour4, QoMaterial* material) {
    if (!QoPrim2dBegin(kQoPrimTypeTriStrip, 0x25, material, 4, 0))
        return;
    const float x0 = float(x) * kPrimShapeSixteenth, y0 = float(y) * kPrimShapeSixteenth;
    // The far edges are added as integers and then scaled, so quads that meet at one integer
    // coordinate get the same float edge.
    const float x1 = float(x + width) * kPrimShapeSixteenth;
    const float y1 = float(y + height) * kPrimShapeSixteenth;
    PrimShapeVtx2d(x0, y0, 0, colour1, ua, va);
    PrimShapeVtx2d(x1, y0, 0, colour2, ub, va);
    PrimShapeVtx2d(x0, y1, 0, colour3, ua, vb);
    PrimShapeVtx2d(x1, y1, 0, colour4, ub, vb);
    QoPrim2dEnd(0);
}

void QoPrimTexQuadColours(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour1,
                          uint32_t colour2, uint32_t colour3, uint32_t colour4,
                          QoMaterial* material) {
    QoPrimQuadColours(x, y, width, height, 0, 0, 1, 1, colour1, colour2, colour3, colour4,
                      material);
}

// The texture runs along the line from (0, 0) at the first end to (1, 1) at the second.
void QoPrimLine2dF(float x1, float y1, float x2, float y2, uint32_t colour, QoMaterial* material) {
    if (!QoPrim2dBegin(kQoPrimTypeLineList, 0x25, material, 2, 0))
        return;
    PrimShapeVtx2d(x1, y1, 0, colour, 0, 0);
    PrimShapeVtx2d(x2, y2, 0, colour, 1, 1);
    QoPrim2dEnd(0);
}

void QoPrimRectOutlineF(float x, float y, float width, float height, uint32_t colour) {
    if (!QoPrim2dBegin(kQoPrimTypeLineStrip, 5, nullptr, 5, 0))
        return;
    // Four corners take five vertices, as the strip has to come back to the first corner to draw
    // the last side.
    const float xs[5] = {x, x + width, x + width, x, x};
    const float ys[5] = {y, y, y + height, y + height, y};
    for (int i = 0; i < 5; ++i) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxPos2D(0, xs[i], ys[i], 0);
    }
    QoPrim2dEnd(0);
}

// `count` is the number of points, two for each line, and `points` holds an x, y pair for each.
// The values are floats but still in sixteenths, so 16.0 lands at 1.0. The lines are white.
void QoPrimLines2d(const float* points, QoMaterial* material, int32_t count) {
    if (!points || count <= 0)
        return;
    if (!QoPrim2dBegin(kQoPrimTypeLineList, 0x25, material, uint32_t(count), 0))
        return;
    for (int32_t i = 0; i < count; ++i)
        PrimShapeVtx2d(points[2 * i] * kPrimShapeSixteenth, points[2 * i + 1] * kPrimShapeSixteenth,
                       0, kPrimShapeWhite, 0, 0);
    QoPrim2dEnd(0);
}

// ---------------------------------------------------------------------------
// World space

namespace {

// Gives back the result of QoPrim3dEnd, or null when the batch did not open. QoPrimLine3d drops
// that result and QoPrimLine3dUV hands it to its caller.
QoRenderMesh* PrimShapeLine3d(float x1, float y1, float z1, float x2, float y2, float z2,
                              uint32_t colour, bool uv) {
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, nullptr, 2, 0, 0, nullptr))
        return nullptr;
    QoPrimVtxColour(0, colour);
    if (uv)
        QoPrimVtxUV(0, 0, 0);
    QoPrimVtxPos(0, x1, y1, z1);
    QoPrimVtxColour(0, colour);
    if (uv)
        QoPrimVtxUV(0, 1, 1);
    QoPrimVtxPos(0, x2, y2, z2);
    return QoPrim3dEnd(0);
}

}  // namespace

void QoPrimLine3d(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour) {
    PrimShapeLine3d(x1, y1, z1, x2, y2, z2, colour, false);
}

QoRenderMesh* QoPrimLine3dUV(float x1, float y1, float z1, float x2, float y2, float z2,
                             uint32_t colour) {
    return PrimShapeLine3d(x1, y1, z1, x2, y2, z2, colour, true);
}

// Reads exactly two records. The result is 1 on every path, including null vertices and a batch
// that did not open, so it does not tell whether a line was drawn.
int32_t QoPrimLine3dVerts(const QoPrimVertex* verts, QoMaterial* material, const QoMtx* matrix) {
    if (!verts)
        return 1;
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 0x25, material, matrix, 2, 0, 0, nullptr))
        return 1;
    PrimShapeVertexRecord(verts[0]);
    PrimShapeVertexRecord(verts[1]);
    QoPrim3dEnd(0);
    return 1;
}

void QoPrimPolyline3d(const float* points, int32_t count, uint32_t colour, int32_t closed) {
    if (!points || count <= 0)
        return;
    // One vertex more than the points is reserved, which leaves room for the closing one. With
    // three points, an open line writes 3 of the 4 and a closed line writes all 4, ending on the
    // first point again.
    if (!QoPrim3dBegin(kQoPrimTypeLineStrip, 5, nullptr, nullptr, uint32_t(count) + 1, 0, 0,
                       nullptr))
        return;
    for (int32_t i = 0; i < count; ++i)
        PrimShapeVtx3d(points[3 * i], points[3 * i + 1], points[3 * i + 2], colour);
    if (closed)
        PrimShapeVtx3d(points[0], points[1], points[2], colour);
    QoPrim3dEnd(0);
}

// Numbers the corners 0 to 7. The low two bits walk round one face in the order (min, min), (min,
// max), (max, max), (max, min) for x and y, and 4 or more selects maximum z. Corner 6 has low bits
// 2, so it lies at the maximum of x, y and z.
void QoPrimBoxCorner(QoVec* out, const QoVec* mn, const QoVec* mx, int32_t i) {
    const int32_t face = i & 3;
    out->x = face >= 2 ? mx->x : mn->x;
    out->y = face == 1 || face == 2 ? mx->y : mn->y;
    out->z = i >= 4 ? mx->z : mn->z;
}

void QoPrimBoxWire3d(const QoVec* minCorner, const QoVec* maxCorner, const QoMtx* matrix,
                     uint32_t colour) {
    if (!minCorner || !maxCorner)
        return;
    QoVec c[8];
    for (int32_t i = 0; i < 8; ++i)
        QoPrimBoxCorner(&c[i], minCorner, maxCorner, i);
    // One unbroken strip covers nine of the twelve edges: the ring at minimum z, the edge from 0
    // to 4, and the ring at maximum z.
    static const uint8_t kStrip[10] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4};
    if (QoPrim3dBegin(kQoPrimTypeLineStrip, 5, nullptr, matrix, 10, 0, 0, nullptr)) {
        for (uint8_t i : kStrip)
            PrimShapeVtx3d(c[i].x, c[i].y, c[i].z, colour);
        QoPrim3dEnd(0);
    }
    // The three remaining edges, which join the two rings at corners 1, 2 and 3. They share no
    // corner, so they need a line list of their own.
    static const uint8_t kList[6] = {1, 5, 2, 6, 3, 7};
    if (QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, matrix, 6, 0, 0, nullptr)) {
        for (uint8_t i : kList)
            PrimShapeVtx3d(c[i].x, c[i].y, c[i].z, colour);
        QoPrim3dEnd(0);
    }
}

void QoPrimBoxSolid3d(const QoVec* minCorner, const QoVec* maxCorner, const QoMtx* matrix,
                      uint32_t colour, QoMaterial* material) {
    if (!minCorner || !maxCorner)
        return;
    QoVec c[8];
    for (int32_t i = 0; i < 8; ++i) {
        QoVec corner;
        QoPrimBoxCorner(&corner, minCorner, maxCorner, i);
        // The corners are transformed here, and both batches below get a null matrix. Handing them
        // the matrix as well would apply it twice. QoPrimBoxWire3d does the reverse and leaves its
        // corners untransformed for the batch.
        PrimShapePoint(&c[i], corner, matrix);
    }
    if (QoPrim3dBegin(kQoPrimTypeTriList, 5, material, nullptr, 36, 0, 0, nullptr)) {
        for (uint8_t i : kQoPrimBoxFaceIndices)
            PrimShapeVtx3d(c[i].x, c[i].y, c[i].z, colour);
        QoPrim3dEnd(0);
    }
    // The edges are white whatever `colour` is, and use the same material as the faces. This batch
    // is opened even when the one for the faces failed.
    if (QoPrim3dBegin(kQoPrimTypeLineList, 5, material, nullptr, 24, 0, 0, nullptr)) {
        for (uint8_t i : kQoPrimBoxEdgeIndices)
            PrimShapeVtx3d(c[i].x, c[i].y, c[i].z, kPrimShapeWhite);
        QoPrim3dEnd(0);
    }
}

namespace {

// The axes with every colour's alpha set to `alpha`.
void PrimShapeAxes(const QoMtx* matrix, float length, QoMaterial* material, uint32_t alpha) {
    // Alpha fills the top byte and each axis fills one of the three bytes below it. An alpha of
    // 0x80 makes the x axis 0x800000FF. The shift binds tighter than the bitwise or, so no
    // brackets are needed.
    const uint32_t kColours[3] = {0x000000FFu | alpha << 24, 0x0000FF00u | alpha << 24,
                                  0x00FF0000u | alpha << 24};
    const float l = length, head = 0.8f * length, side = 0.1f * length;
    if (QoPrim3dBegin(kQoPrimTypeLineList, 5, material, matrix, 6, 0, 0, nullptr)) {
        for (int32_t a = 0; a < 3; ++a) {
            PrimShapeVtx3d(0, 0, 0, kColours[a]);
            PrimShapeVtx3d(a == 0 ? l : 0, a == 1 ? l : 0, a == 2 ? l : 0, kColours[a]);
        }
        QoPrim3dEnd(0);
    }
    // Arrow heads through 0.8 L: the x head opens along y, the y and z heads along x.
    for (int32_t a = 0; a < 3; ++a) {
        // Each head is a strip of its own, so no line runs from one head to the next. A batch that
        // does not open costs that head alone.
        if (!QoPrim3dBegin(kQoPrimTypeLineStrip, 5, material, matrix, 3, 0, 0, nullptr))
            continue;
        const int32_t s = a == 0 ? 1 : 0;
        // The strip goes side, tip, side. For the x axis with length 10 the points are (8, 1, 0),
        // (10, 0, 0) and (8, -1, 0).
        for (int32_t k = 0; k < 3; ++k) {
            float p[3] = {0, 0, 0};
            p[a] = k == 1 ? l : head;
            if (k != 1)
                p[s] = k == 0 ? side : -side;
            PrimShapeVtx3d(p[0], p[1], p[2], kColours[a]);
        }
        QoPrim3dEnd(0);
    }
}

}  // namespace

void QoPrimAxes3d(const QoMtx* matrix, float length, QoMaterial* material) {
    PrimShapeAxes(matrix, length, material, 0xFF);
}

int32_t QoPrimStrip3d(const QoPrimVertex* verts, int32_t count, QoMaterial* material,
                      const QoMtx* matrix) {
    // A strip of n vertices makes n - 2 triangles, so fewer than 3 draw nothing. The result is 1
    // in that case too.
    if (!verts || count < 3)
        return 1;
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, 0x25, material, matrix, uint32_t(count), 0, 0, nullptr))
        return 1;
    for (int32_t i = 0; i < count; ++i)
        PrimShapeVertexRecord(verts[i]);
    QoPrim3dEnd(0);
    return 1;
}

// Takes the matrix before the material, the reverse of QoPrimStrip3d. QoPrimStripMtx and
// QoPrimDrawVerts use this order as well.
int32_t QoPrimDrawStrip3d(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                          QoMaterial* material) {
    return QoPrimStrip3d(verts, count, material, matrix);
}

int32_t QoPrimStripMtx(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                       QoMaterial* material) {
    return QoPrimDrawStrip3d(verts, count, matrix, material);
}

int32_t QoPrimDrawVerts(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                        QoMaterial* material) {
    return QoPrimStrip3d(verts, count, material, matrix);
}

namespace {

// A cell of a line sphere: a meridian piece from `top` to `low` and a
// parallel piece from `low` to `next`.
struct PrimShapeCell {
    QoVec top, low, next;
};

// Cell j of band i of the wire sphere: bands of 22.5 degrees from the north
// pole, cells of 11.25 degrees, heights scaled by s.
PrimShapeCell PrimShapeWireCell(const QoVec& c, float radius, float s, int32_t i, int32_t j) {
    // The steps fit the loops of the callers: 8 bands of 22.5 degrees make the 180 from pole to
    // pole, and 32 cells of 11.25 degrees make the full 360. Changing a step means changing those
    // loops and the vertex count reserved for a band.
    constexpr float kBand = 22.5f * 3.14159265358979f / 180.0f;
    constexpr float kLong = 11.25f * 3.14159265358979f / 180.0f;
    const float t0 = float(i) * kBand, t1 = float(i + 1) * kBand;
    // The angle is measured from the pole on the y axis, so sine gives the radius of a ring and
    // cosine its height. In band 0 the upper ring has radius 0 and all its cells start at the
    // pole; band 3 ends at the equator. The scale s touches the heights alone, so 0.5 flattens the
    // sphere to half its height.
    const float r0 = radius * std::sin(t0), r1 = radius * std::sin(t1);
    const float h0 = s * radius * std::cos(t0), h1 = s * radius * std::cos(t1);
    const float p0 = float(j) * kLong, p1 = float(j + 1) * kLong;
    const float c0 = std::cos(p0), s0 = std::sin(p0), c1 = std::cos(p1), s1 = std::sin(p1);
    return {{c.x + r0 * c0, c.y + h0, c.z + r0 * s0},
            {c.x + r1 * c0, c.y + h1, c.z + r1 * s0},
            {c.x + r1 * c1, c.y + h1, c.z + r1 * s1}};
}

// The cell's two pieces into an open line list.
void PrimShapeCellLines(const PrimShapeCell& cell, uint32_t colour) {
    // `low` is written twice because a line list shares no vertices between lines. That makes four
    // vertices a cell, the factor 4 in the counts the callers reserve.
    PrimShapeVtx3d(cell.top.x, cell.top.y, cell.top.z, colour);
    PrimShapeVtx3d(cell.low.x, cell.low.y, cell.low.z, colour);
    PrimShapeVtx3d(cell.low.x, cell.low.y, cell.low.z, colour);
    PrimShapeVtx3d(cell.next.x, cell.next.y, cell.next.z, colour);
}

// One band of the latitude-longitude sphere from 16-bit angles: for each of
// `longs` cells a meridian piece from latitude a0 to a1 and a parallel piece
// at a1, as one line list.
void PrimShapeSphereBand(const QoVec& c, float radius, int32_t a0, int32_t a1, int32_t longs,
                         int32_t longStep, uint32_t colour, const QoMtx* matrix) {
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, matrix, uint32_t(longs) * 4, 0, 0, nullptr))
        return;
    const float r0 = radius * QoSinAng(a0), r1 = radius * QoSinAng(a1);
    const float h0 = radius * QoCosAng(a0), h1 = radius * QoCosAng(a1);
    for (int32_t j = 0; j < longs; ++j) {
        const int32_t p0 = j * longStep;
        // The last cell ends at the full turn even when the step does not divide it. With a step
        // of 0x3000 there are 6 cells, and the last runs from 0xF000 to 0x10000 instead of on to
        // 0x12000.
        const int32_t p1 = j + 1 == longs ? 0x10000 : p0 + longStep;
        const float c0 = QoCosAng(p0), s0 = QoSinAng(p0), c1 = QoCosAng(p1), s1 = QoSinAng(p1);
        PrimShapeCellLines({{c.x + r0 * c0, c.y + h0, c.z + r0 * s0},
                            {c.x + r1 * c0, c.y + h1, c.z + r1 * s0},
                            {c.x + r1 * c1, c.y + h1, c.z + r1 * s1}},
                           colour);
    }
    QoPrim3dEnd(0);
}

void PrimShapeSphere(const QoVec& centre, float radius, uint16_t latStep, uint16_t longStep,
                     uint32_t colour, const QoMtx* matrix) {
    // A zero step would leave no usable cell size. The negated comparison turns away NaN along
    // with zero and negative radii, and isfinite turns away infinity.
    if (latStep == 0 || longStep == 0 || !(radius > 0.0f) || !std::isfinite(radius))
        return;
    // Half a turn pole to pole, a full turn around; at most 256 steps each,
    // the last one ending exactly at the pole and the start meridian.
    constexpr int32_t kMaxSteps = 256;
    // Small steps are raised to 128 for latitude and 256 for longitude, which is what holds each
    // count to 256. A band then needs at most 256 * 4 = 1024 vertices.
    const int32_t lat = std::max<int32_t>(latStep, 0x8000 / kMaxSteps);
    const int32_t lon = std::max<int32_t>(longStep, 0x10000 / kMaxSteps);
    // Rounds up so that a shorter last band covers the rest. A latitude step of 0x3000 gives 3
    // bands, ending at 0x3000, 0x6000 and 0x8000.
    const int32_t bands = std::max<int32_t>(1, (0x8000 + lat - 1) / lat);
    const int32_t longs = std::max<int32_t>(1, (0x10000 + lon - 1) / lon);
    for (int32_t i = 0; i < bands; ++i) {
        const int32_t a1 = i + 1 == bands ? 0x8000 : (i + 1) * lat;
        PrimShapeSphereBand(centre, radius, i * lat, a1, longs, lon, colour, matrix);
    }
}

}  // namespace

// Each line is a batch of its own: 8 * 32 cells with two lines each make 512 calls of
// QoPrimLine3d. QoPrimSphereWire3dMtx draws the same cells in 8 batches and also takes a matrix.
void QoPrimSphereWire3d(const QoVec* centre, float radius, uint32_t colour, float verticalScale) {
    if (!centre)
        return;
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 32; ++j) {
            const PrimShapeCell k = PrimShapeWireCell(*centre, radius, verticalScale, i, j);
            QoPrimLine3d(k.top.x, k.top.y, k.top.z, k.low.x, k.low.y, k.low.z, colour);
            QoPrimLine3d(k.low.x, k.low.y, k.low.z, k.next.x, k.next.y, k.next.z, colour);
        }
}

void QoPrimSphereWire3dMtx(const QoVec* centre, float radius, uint32_t colour, float verticalScale,
                           const QoMtx* matrix) {
    if (!centre)
        return;
    for (int32_t i = 0; i < 8; ++i) {
        // One batch holds one band, 32 cells of 4 vertices. If it does not open, the remaining
        // bands are dropped, while the bands already closed stay.
        if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, matrix, 32 * 4, 0, 0, nullptr))
            return;
        for (int32_t j = 0; j < 32; ++j)
            PrimShapeCellLines(PrimShapeWireCell(*centre, radius, verticalScale, i, j), colour);
        QoPrim3dEnd(0);
    }
}

void QoPrimSphere3d(const QoVec* centre, float radius, uint16_t latStep, uint16_t longStep,
                    uint32_t colour) {
    if (centre)
        PrimShapeSphere(*centre, radius, latStep, longStep, colour, nullptr);
}

void QoPrimSphere3dMtx(const QoMtx* matrix, float radius, uint16_t latStep, uint16_t longStep,
                       uint32_t colour) {
    // The sphere is built round the origin, so its place comes from the matrix.
    PrimShapeSphere(QoVec{0, 0, 0}, radius, latStep, longStep, colour, matrix);
}

// ---------------------------------------------------------------------------
// Further screen shapes

namespace {

float PrimShapeUnits(int32_t v) { return float(v) * kPrimShapeSixteenth; }

// Takes two opposite corners instead of a corner and a size, so y0 may be greater than y1, as in
// QoPrimFullScreenQuad. The colours are in strip order: (x0, y0), (x1, y0), (x0, y1), (x1, y1).
void PrimShapeQuad2d(float x0, float y0, float x1, float y1, float z, float ua, float va, float ub,
                     float vb, const uint32_t colours[4], QoMaterial* material) {
    if (!QoPrim2dBegin(kQoPrimTypeTriStrip, 0x25, material, 4, 0))
        return;
    PrimShapeVtx2d(x0, y0, z, colours[0], ua, va);
    PrimShapeVtx2d(x1, y0, z, colours[1], ub, va);
    PrimShapeVtx2d(x0, y1, z, colours[2], ua, vb);
    PrimShapeVtx2d(x1, y1, z, colours[3], ub, vb);
    QoPrim2dEnd(0);
}

// Integer points with their optional texture coordinates, white.
void PrimShapePoints2d(int32_t type, const int32_t* points, const float* uvs, int32_t count,
                       QoMaterial* material) {
    // The callers have already checked `points` and cut `count` to what one batch holds. Null
    // `uvs` puts (0, 0) on every vertex.
    if (!QoPrim2dBegin(type, 0x25, material, uint32_t(count), 0))
        return;
    for (int32_t i = 0; i < count; ++i)
        PrimShapeVtx2d(PrimShapeUnits(points[2 * i]), PrimShapeUnits(points[2 * i + 1]), 0,
                       kPrimShapeWhite, uvs ? uvs[2 * i] : 0.0f, uvs ? uvs[2 * i + 1] : 0.0f);
    QoPrim2dEnd(0);
}

// The most vertices one batch of a format can hold (its buffer, less the
// spare vertex a reserved batch takes).
int32_t PrimShapeBatchCap(int32_t format) {
    // A stride of 0 gives a capacity of 0 instead of a division by zero. As an example, a buffer
    // of 2400 bytes with a stride of 24 would hold 100 vertices, so the capacity would be 99.
    const uint16_t stride = QoPrimVtxDescs[format].stride;
    return stride ? int32_t(kQoPrimBufferBytes / stride) - 1 : 0;
}

}  // namespace

void QoPrimLine2d(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                  QoMaterial* material) {
    QoPrimLine2dF(PrimShapeUnits(x1), PrimShapeUnits(y1), PrimShapeUnits(x2), PrimShapeUnits(y2),
                  colour, material);
}

// Each end brings its own depth, colour and texture coordinates, and the positions are used as
// they are, without the sixteenth scale.
void QoPrimLine2dVerts(const QoPrimVertex2d* verts, QoMaterial* material) {
    if (!verts)
        return;
    if (!QoPrim2dBegin(kQoPrimTypeLineList, 0x25, material, 2, 0))
        return;
    for (int i = 0; i < 2; ++i)
        PrimShapeVtx2d(verts[i].x, verts[i].y, verts[i].z, verts[i].colour, verts[i].u, verts[i].v);
    QoPrim2dEnd(0);
}

void QoPrimRectOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                       QoMaterial* material) {
    if (!QoPrim2dBegin(kQoPrimTypeLineStrip, 0x25, material, 5, 0))
        return;
    const float x0 = PrimShapeUnits(x), y0 = PrimShapeUnits(y);
    const float x1 = PrimShapeUnits(x + width), y1 = PrimShapeUnits(y + height);
    const float xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    // The texture coordinates go round with the corners and return to (0, 0) on the fifth vertex,
    // which closes the outline.
    const float us[5] = {0, 1, 1, 0, 0}, vs[5] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i)
        PrimShapeVtx2d(xs[i], ys[i], 0, colour, us[i], vs[i]);
    QoPrim2dEnd(0);
}

void QoPrimLines2dUV(const int32_t* points, const float* uvs, int32_t count, QoMaterial* material) {
    if (!points || count < 2)
        return;
    // Drops an odd last point, which would be a line with one end: 7 points become 6. The capacity
    // is made even for the same reason, so a cut list still ends on a whole line.
    count &= ~1;
    const int32_t cap = PrimShapeBatchCap(0x25) & ~1;
    PrimShapePoints2d(kQoPrimTypeLineList, points, uvs, count < cap ? count : cap, material);
}

void QoPrimStrip2dUV(const int32_t* points, const float* uvs, int32_t count, QoMaterial* material) {
    if (!points || count < 3)
        return;
    // Not rounded, unlike the capacity for lines, since a strip may end after any vertex from the
    // third on. A strip that is too long loses its last triangles.
    const int32_t cap = PrimShapeBatchCap(0x25);
    PrimShapePoints2d(kQoPrimTypeTriStrip, points, uvs, count < cap ? count : cap, material);
}

void QoPrimQuadColoursDepth(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                            float ub, float vb, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, int32_t depth,
                            QoMaterial* material) {
    const uint32_t colours[4] = {colour1, colour2, colour3, colour4};
    // The depth has its own scale, kQoPrimDepthScale, and not the sixteenth used for x and y.
    PrimShapeQuad2d(PrimShapeUnits(x), PrimShapeUnits(y), PrimShapeUnits(x + width),
                    PrimShapeUnits(y + height), float(depth) * kQoPrimDepthScale, ua, va, ub, vb,
                    colours, material);
}

void QoPrimTexRectUVDepth(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                          float ub, float vb, uint32_t colour, int32_t depth,
                          QoMaterial* material) {
    // Width and height are scaled by themselves because PrimShapeRect adds them to the position.
    PrimShapeRect(PrimShapeUnits(x), PrimShapeUnits(y), float(depth) * kQoPrimDepthScale,
                  PrimShapeUnits(width), PrimShapeUnits(height), ua, va, ub, vb, colour, material);
}

void QoPrimTexRectUVDepthDefault(int32_t x, int32_t y, int32_t width, int32_t height, float ua,
                                 float va, float ub, float vb, uint32_t colour, int32_t depth) {
    QoPrimTexRectUVDepth(x, y, width, height, ua, va, ub, vb, colour, depth, nullptr);
}

void QoPrimUnitQuad(float x, float y, float width, float height, uint32_t colour,
                    QoMaterial* material) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    // The coordinate system is in force for this one quad. PrimShapeQuad2d returns normally even
    // when its batch does not open, so the pop below still matches the push. Position and size go
    // in without the sixteenth scale.
    QoPrimPushCoordSys(2, 0);
    PrimShapeQuad2d(x, y, x + width, y + height, 0, 0, 0, 1, 1, colours, material);
    QoPrimPopCoordSys(0);
}

void QoPrimFullScreenQuad(uint32_t colour, QoMaterial* material) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    QoPrimPushCoordSys(1, 0);
    // The corners run from (-1, 1) to (1, -1), so y falls while v rises: v is 0 at y 1 and 1 at y
    // -1.
    PrimShapeQuad2d(-1, 1, 1, -1, 0, 0, 0, 1, 1, colours, material);
    QoPrimPopCoordSys(0);
}

// ---------------------------------------------------------------------------
// Further world shapes

namespace {

void PrimShapeTri3d(int32_t type, uint32_t count, const QoVec* a, const QoVec* b, const QoVec* c,
                    uint32_t colour, QoMaterial* material, const QoMtx* matrix) {
    if (!a || !b || !c)
        return;
    if (!QoPrim3dBegin(type, 5, material, matrix, count, 0, 0, nullptr))
        return;
    // The first point is repeated in the fourth place. A count of 3 gives the plain triangle and a
    // count of 4 the closed outline, so `count` must not exceed 4.
    const QoVec* p[4] = {a, b, c, a};
    for (uint32_t i = 0; i < count; ++i)
        PrimShapeVtx3d(p[i]->x, p[i]->y, p[i]->z, colour);
    QoPrim3dEnd(0);
}

}  // namespace

void QoPrimTri3d(const QoVec* a, const QoVec* b, const QoVec* c, uint32_t colour,
                 QoMaterial* material, const QoMtx* matrix) {
    PrimShapeTri3d(kQoPrimTypeTriList, 3, a, b, c, colour, material, matrix);
}

void QoPrimTriWire3d(const QoVec* a, const QoVec* b, const QoVec* c, uint32_t colour,
                     QoMaterial* material, const QoMtx* matrix) {
    PrimShapeTri3d(kQoPrimTypeLineStrip, 4, a, b, c, colour, material, matrix);
}

void QoPrimTris3d(const QoPrimVertex* verts, int32_t count, QoMaterial* material,
                  const QoMtx* matrix) {
    if (!verts || count < 3)
        return;
    const int32_t cap = PrimShapeBatchCap(0x25);
    // Cuts to the batch capacity first and then down to whole triangles: 8 vertices become 6, and
    // a capacity of 100 would allow 99.
    count = (count < cap ? count : cap) / 3 * 3;
    if (!QoPrim3dBegin(kQoPrimTypeTriList, 0x25, material, matrix, uint32_t(count), 0, 0, nullptr))
        return;
    for (int32_t i = 0; i < count; ++i)
        PrimShapeVertexRecord(verts[i]);
    QoPrim3dEnd(0);
}

// The quad spans -1 to 1 in x and y at z 0, so the matrix gives it its size, place and direction.
void QoPrimQuad3d(const QoMtx* matrix, uint32_t colour, QoMaterial* material) {
    if (!QoPrim3dBegin(kQoPrimTypeTriStrip, 0x25, material, matrix, 4, 0, 0, nullptr))
        return;
    const float xs[4] = {-1, 1, -1, 1}, ys[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        QoPrimVtxColour(0, colour);
        // The low bit of i is u and the next bit is v. Vertex 2 gets (0, 1) and sits at (-1, -1),
        // so v rises as y falls.
        QoPrimVtxUV(0, float(i & 1), float(i >> 1));
        QoPrimVtxPos(0, xs[i], ys[i], 0);
    }
    QoPrim3dEnd(0);
}

void QoPrimCross3d(const QoVec* at, float d) {
    if (!at)
        return;
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, nullptr, 6, 0, 0, nullptr))
        return;
    for (int a = 0; a < 3; ++a)
        for (int end = -1; end <= 1; end += 2) {
            // Starts from the centre each time and moves along one axis. For a centre of (1, 2, 3)
            // and d 0.5, the first line runs from (0.5, 2, 3) to (1.5, 2, 3), so each arm pair is
            // 2 * d long.
            float p[3] = {at->x, at->y, at->z};
            p[a] += float(end) * d;
            PrimShapeVtx3d(p[0], p[1], p[2], kPrimShapeWhite);
        }
    QoPrim3dEnd(0);
}

void QoPrimAxes3dAt(const QoVec* at, const QoMtx* matrix, float length, QoMaterial* material) {
    if (!at)
        return;
    // Works on a copy, so the caller's matrix stays as it was. Its rotation and scale are kept and
    // its translation row is replaced by `at`.
    QoMtx m = matrix ? *matrix : QoMtxIdentityRecord;
    m.m[3][0] = at->x;
    m.m[3][1] = at->y;
    m.m[3][2] = at->z;
    m.m[3][3] = 1.0f;
    PrimShapeAxes(&m, length, material, 0xFF);
}

void QoPrimAxes3dAlpha(const QoMtx* matrix, float length, QoMaterial* material, uint8_t alpha) {
    PrimShapeAxes(matrix, length, material, alpha);
}

void QoPrimGrid3d(const QoVec* centre, int32_t lines, float spacing, uint32_t colour) {
    if (!centre || lines <= 0 || !(spacing > 0.0f))
        return;
    // Keeps the batch to 256 * 4 = 1024 vertices. The spacing is unchanged, so a grid that is cut
    // covers less ground.
    lines = lines > 256 ? 256 : lines;
    if (!QoPrim3dBegin(kQoPrimTypeLineList, 5, nullptr, nullptr, uint32_t(lines) * 4, 0, 0,
                       nullptr))
        return;
    // Centres the grid: 5 lines with a spacing of 2 give a half width of 4 and offsets -4, -2, 0,
    // 2 and 4. With an even number no line passes through the centre; 4 lines lie at -3, -1, 1 and
    // 3. A single line has a half width of 0, so its ends coincide.
    const float half = float(lines - 1) * spacing * 0.5f;
    const float y = centre->y;
    for (int32_t i = 0; i < lines; ++i) {
        const float o = float(i) * spacing - half;
        // Along x at z = o, then along z at x = o.
        PrimShapeVtx3d(centre->x - half, y, centre->z + o, colour);
        PrimShapeVtx3d(centre->x + half, y, centre->z + o, colour);
        PrimShapeVtx3d(centre->x + o, y, centre->z - half, colour);
        PrimShapeVtx3d(centre->x + o, y, centre->z + half, colour);
    }
    QoPrim3dEnd(0);
}
