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
// A coloured, textured vertex list drawn as a strip placed by the matrix (a
// quad: its four corners in strip order). Returns 1.
int32_t QoPrimDrawVerts(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                        QoMaterial* material);
// 8 latitude bands of 32 longitudes; heights scaled by verticalScale.
void QoPrimSphereWire3d(const QoVec* centre, float radius, uint32_t colour, float verticalScale);

// ---------------------------------------------------------------------------
// Further shapes (no caller in the game yet).

// A prepared 2-D vertex: position in virtual-screen units, colour, texture
// coordinates.
struct QoPrimVertex2d {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Integer line (1/16 units): first end u, v = 0, 0, second end 1, 1.
void QoPrimLine2d(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                  QoMaterial* material);
// A line between two consecutive prepared vertices; nothing for null.
void QoPrimLine2dVerts(const QoPrimVertex2d* verts, QoMaterial* material);
// Integer outline, a line strip of 5 around the rectangle from its top left,
// each corner with its texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
void QoPrimRectOutline(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                       QoMaterial* material);
// points: count pairs of integers (1/16 units); uvs: count pairs of floats or
// null (then 0, 0). White. The line list draws nothing below 2 points and
// an odd last point is dropped; the strip draws nothing below 3.
void QoPrimLines2dUV(const int32_t* points, const float* uvs, int32_t count, QoMaterial* material);
void QoPrimStrip2dUV(const int32_t* points, const float* uvs, int32_t count, QoMaterial* material);
// As QoPrimQuadColours at z = depth x kQoPrimDepthScale.
void QoPrimQuadColoursDepth(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                            float ub, float vb, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3, uint32_t colour4, int32_t depth,
                            QoMaterial* material);
// As QoPrimTexRectUV at z = depth x kQoPrimDepthScale; the second entry
// always takes the default 2-D material.
void QoPrimTexRectUVDepth(int32_t x, int32_t y, int32_t width, int32_t height, float ua, float va,
                          float ub, float vb, uint32_t colour, int32_t depth, QoMaterial* material);
void QoPrimTexRectUVDepthDefault(int32_t x, int32_t y, int32_t width, int32_t height, float ua,
                                 float va, float ub, float vb, uint32_t colour, int32_t depth);
// A quad in unit-square coordinates (0 to 1 across the screen; coordinate
// mode 2 pushed for it and popped), texture coordinates 0 to 1.
void QoPrimUnitQuad(float x, float y, float width, float height, uint32_t colour,
                    QoMaterial* material);
// The clip-space square from -1 to 1 in coordinate mode 1 (pushed and
// popped), top left (-1, 1) with 0, 0 to bottom right (1, -1) with 1, 1.
void QoPrimFullScreenQuad(uint32_t colour, QoMaterial* material);

// One triangle (list of 3, format 5) or its outline (closed line strip of 4).
void QoPrimTri3d(const QoVec* a, const QoVec* b, const QoVec* c, uint32_t colour,
                 QoMaterial* material, const QoMtx* matrix);
void QoPrimTriWire3d(const QoVec* a, const QoVec* b, const QoVec* c, uint32_t colour,
                     QoMaterial* material, const QoMtx* matrix);
// A triangle list of count vertices (format 0x25); nothing below 3, and
// whole triangles only.
void QoPrimTris3d(const QoPrimVertex* verts, int32_t count, QoMaterial* material,
                  const QoMtx* matrix);
// The square from (-1, -1, 0) to (1, 1, 0) in the matrix's frame, a strip of
// 4 (format 0x25) with texture coordinates 0 to 1.
void QoPrimQuad3d(const QoMtx* matrix, uint32_t colour, QoMaterial* material);
// Three white lines of half-length d through the point along x, y and z.
void QoPrimCross3d(const QoVec* at, float d);
// QoPrimAxes3d with its origin moved to the point (and the matrix's axes).
void QoPrimAxes3dAt(const QoVec* at, const QoMtx* matrix, float length, QoMaterial* material);
// QoPrimAxes3d with every colour's alpha replaced by alpha (0 to 255).
void QoPrimAxes3dAlpha(const QoMtx* matrix, float length, QoMaterial* material, uint8_t alpha);
// Lines parallel to x and to z in the plane y = centre y, `lines` of each
// (1 to 256) spaced `spacing` apart and centred on the point; one line list.
// Nothing for a spacing of 0 or below or no lines.
void QoPrimGrid3d(const QoVec* centre, int32_t lines, float spacing, uint32_t colour);
// The eight corners of a frustum in its own frame (+z forward, y up): the
// near rectangle (-w, -h), (-w, h), (w, h), (w, -h) at z = near, then the far
// one; h = z tan(fov / 2) with fov the full vertical angle in degrees and
// w = h / aspect (aspect = height over width). False, nothing written, for a
// fov outside (0, 180), an aspect of 0 or below, a near below 0 or
// near not below far.
bool QoPrimFrustumCorners(float fovDegrees, float aspect, float nearDist, float farDist,
                          QoVec out[8]);
// Its twelve edges as a line list of 24 (format 5) with the matrix.
void QoPrimFrustum3d(float fovDegrees, float aspect, float nearDist, float farDist,
                     const QoMtx* matrix, uint32_t colour);
// A latitude-longitude line sphere: bands every latStep and meridians every
// longStep (16-bit angles: 65536 a full turn; at most 256 of each, so steps
// below 128 and 256 are raised to them). One line list per band of a
// meridian and a parallel piece per cell. Nothing for a step of 0 or a
// radius of 0 or below. The transformed entry draws around the matrix's
// origin with the matrix carried by the batches.
void QoPrimSphere3d(const QoVec* centre, float radius, uint16_t latStep, uint16_t longStep,
                    uint32_t colour);
void QoPrimSphere3dMtx(const QoMtx* matrix, float radius, uint16_t latStep, uint16_t longStep,
                       uint32_t colour);
// QoPrimSphereWire3d's lines in the matrix's frame, as one line-list batch
// per band carrying the matrix (the centre is in that frame).
void QoPrimSphereWire3dMtx(const QoVec* centre, float radius, uint32_t colour, float verticalScale,
                           const QoMtx* matrix);

// An eight-sided tube of the radius around the polyline points[0..count-1]
// smoothed by the curve code's point sampling: subdivisions samples per
// segment (1 to 256), at most 256 samples in all. One triangle list of
// format 0x2d with outward normals, u around (k / 8), v along (0 to 1).
// Nothing for fewer than 2 points, more than 256, a radius of 0 or below or
// a path without length.
void QoPrimTube3d(const QoVec* points, int32_t count, float radius, int32_t subdivisions,
                  uint32_t colour, QoMaterial* material, const QoMtx* matrix);
// The same, only when its bounding box (the samples grown by the radius)
// can be seen by the current camera; it is then also entered into each
// shadow pass of the current view whose light frustum reaches the box.
// Returns 1 when drawn.
int32_t QoPrimTube3dVisible(const QoVec* points, int32_t count, float radius, int32_t subdivisions,
                            uint32_t colour, QoMaterial* material, const QoMtx* matrix);

// The boost of the view gradient: by the angle between a view direction and
// `direction` (world, need not be unit), in degrees: no boost from `outer`
// on, `outerAmount` at it rising to `innerAmount` at `inner` and within, the
// rise shaped by t^exponent with t going 0 to 1 from outer to inner.
struct QoPrimGradientBoost {
    float direction[3];
    float inner, outer;
    float innerAmount, outerAmount;
    float exponent;
};
// A full-screen grid of a x b points (2 to 256 each) in coordinate mode 1,
// every vertex grey 128 with the alpha of its view direction through the
// current camera: the elevation (degrees above the horizontal) ramps alpha
// from alphaLow at elevLow to alphaHigh at elevHigh (clamped outside), plus
// the boost when given; the sum x 128, clamped to 0..255. Texture
// coordinates follow the grid, (i / (a - 1), 0.9 j / (b - 1)), offset by
// half a texel of the material's texture. QoPrimViewGradient draws a strip
// per row; QoPrimViewGradientGrid one triangle list.
void QoPrimViewGradient(int32_t a, int32_t b, float alphaLow, float alphaHigh, float elevLow,
                        float elevHigh, const QoPrimGradientBoost* boost, QoMaterial* material);
void QoPrimViewGradientGrid(int32_t a, int32_t b, float alphaLow, float alphaHigh, float elevLow,
                            float elevHigh, const QoPrimGradientBoost* boost, QoMaterial* material);
// The alpha (0 to 255) the gradient gives the view direction (world).
int32_t QoPrimViewGradientAlpha(const float direction[3], float alphaLow, float alphaHigh,
                                float elevLow, float elevHigh, const QoPrimGradientBoost* boost);

// The corner numbering of the boxes and the solid box's faces and edges.
extern const uint8_t kQoPrimBoxFaceIndices[36];
extern const uint8_t kQoPrimBoxEdgeIndices[24];
// Corner i of the box (min, max): 0 (min x, min y, min z), 1 (min x, max y),
// 2 (max x, max y), 3 (max x, min y), 4 to 7 the same at max z.
void QoPrimBoxCorner(QoVec* out, const QoVec* minCorner, const QoVec* maxCorner, int32_t i);
