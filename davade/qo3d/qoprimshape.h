// Ready-made shapes on the immediate-mode batches: each shape is one or two
// complete batches on prim slot 0 (begun, written, ended).
//
// Integer 2-D positions are in 1/16 of a virtual-screen unit; float 2-D
// positions in virtual-screen units. Colours are engine colour words. A null
// material takes the default 2-D or 3-D prim material; a null matrix means
// identity.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoMtx;
struct QoVec;
struct QoRenderMesh;

// The vertex record of the vertex-array shapes (the normal is not read).
struct QoPrimVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};

// An integer depth to z: one part in 16,777,214.
constexpr float kQoPrimDepthScale = 5.960465188081798e-8f;

// Screen-space shapes.
void QoPrimTexRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                   QoMaterial* material);
void QoPrimTexRectUV(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                     float ub, float vb, uint32_t colour, QoMaterial* material);
void QoPrimTexRectF(float x, float y, float z, float width, float height, uint32_t colour,
                    QoMaterial* material);
// The third argument is not used.
void QoPrimTexRectUVF(float x, float y, float unused, float width, float height, float ua, float va,
                      float ub, float vb, uint32_t colour, QoMaterial* material);
void QoPrimTexRectUVFZ(float x, float y, float z, float width, float height, float ua, float va,
                       float ub, float vb, uint32_t colour, QoMaterial* material);
// Corners top-left, top-right, bottom-left, bottom-right with colours 1 to 4.
void QoPrimQuadColours(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                       float ub, float vb, uint32_t colour1, uint32_t colour2, uint32_t colour3,
                       uint32_t colour4, QoMaterial* material);
void QoPrimTexQuadColours(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour1,
                          uint32_t colour2, uint32_t colour3, uint32_t colour4,
                          QoMaterial* material);
void QoPrimLine2dF(float x1, float y1, float x2, float y2, uint32_t colour, QoMaterial* material);
// Always format 5 and the default 2-D material.
void QoPrimRectOutlineF(float x, float y, float width, float height, uint32_t colour);
// points: count pairs of floats (1/16 units); consecutive pairs are segments.
void QoPrimLines2d(const float* points, QoMaterial* material, int32_t count);

// World-space shapes (no shadow).
void QoPrimLine3d(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t colour);
QoRenderMesh* QoPrimLine3dUV(float x1, float y1, float z1, float x2, float y2, float z2,
                             uint32_t colour);
// verts: two consecutive records. Returns 1.
int32_t QoPrimLine3dVerts(const QoPrimVertex* verts, QoMaterial* material, const QoMtx* matrix);
// points: count triples of floats.
void QoPrimPolyline3d(const float* points, int32_t count, uint32_t colour, int32_t closed);
void QoPrimBoxWire3d(const QoVec* minCorner, const QoVec* maxCorner, const QoMtx* matrix,
                     uint32_t colour);
void QoPrimBoxSolid3d(const QoVec* minCorner, const QoVec* maxCorner, const QoMtx* matrix,
                      uint32_t colour, QoMaterial* material);
void QoPrimAxes3d(const QoMtx* matrix, float length, QoMaterial* material);
// Nothing is drawn for fewer than three vertices. Returns 1.
int32_t QoPrimStrip3d(const QoPrimVertex* verts, int32_t count, QoMaterial* material,
                      const QoMtx* matrix);
int32_t QoPrimDrawStrip3d(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                          QoMaterial* material);
// The strip placed by a matrix (QoPrimDrawStrip3d).
int32_t QoPrimStripMtx(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                       QoMaterial* material);
// 8 latitude bands of 32 longitudes; heights scaled by verticalScale.
void QoPrimSphereWire3d(const QoVec* centre, float radius, uint32_t colour, float verticalScale);

// The corner numbering of the boxes and the solid box's faces and edges.
extern const uint8_t kQoPrimBoxFaceIndices[36];
extern const uint8_t kQoPrimBoxEdgeIndices[24];
// Corner i of the box (min, max): 0 (min x, min y, min z), 1 (min x, max y),
// 2 (max x, max y), 3 (max x, min y), 4 to 7 the same at max z.
void QoPrimBoxCorner(QoVec* out, const QoVec* minCorner, const QoVec* maxCorner, int32_t i);
