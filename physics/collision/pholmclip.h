// Convex polygon clipping and the clip buffer.
//
// A plane is four floats: a normal (not necessarily unit) and an offset d; a
// point p is inside when normal . p - d <= 0. PholmClipPolygon cuts a convex
// polygon down to the part inside every plane of a list. The clip buffer
// collects the level's triangles cut to a box, as polygons with their
// material and category, for projected effects: reset it, fill it with
// PholmBoxClipPlanes and PholmClipBuffer::AddTriangle (or have the world fill
// it for a box, PholmWorld::ClipTrianglesInBox), compute the normals and
// draw. The buffer is large (about 16 KB) and lives on its user's stack.
#pragma once

#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

class Geom;
class KdTerrain;
class TriangleGeom;

// Corners the clipper holds while it works: a 50-corner face cut by 32
// planes, with room to spare. Corners beyond it are dropped.
constexpr int kPholmClipWorkCorners = 96;

// Clips the convex polygon corners[0..cornerCount) against each plane in
// turn and writes what is left to out (at most outCapacity corners); returns
// the number written. A corner is kept when it is inside or on a plane, and
// a crossing is added where an edge's corners lie strictly on opposite sides
// of it. With tags, input corner i starts with the tag i << 24, a crossing
// of plane k takes the tag of its edge's first corner ORed with 1 << k, and
// the output tags are written beside the output corners. A polygon of two
// corners is clipped as the segment it is.
int PholmClipPolygon(int planeCount, int cornerCount, const PholmVec* corners,
                     const PholmVec* planes, PholmVec* out, uint32_t* tags, int outCapacity);

// The six planes of a box whose matrix holds its half-extent axes a0, a1, a2
// in rows 0 to 2 and its centre in row 3: the full box along a0 and a1, and
// along a2 only the half from the centre to the face at +a2.
void PholmBoxClipPlanes(const QoMtx& box, PholmVec planes[6]);

// The parameters s and t, each in [0, 1], of the closest points p1 + s d1
// and p2 + t d2 of two segments.
void PholmClosestSegmentParams(const PholmVec& p1, const PholmVec& d1, const PholmVec& p2,
                               const PholmVec& d2, float* s, float* t);

constexpr int kPholmClipMaxPolygons = 512;
// New polygons start only below this many corners used; a triangle cut by six
// planes can have nine, so three slots follow the 786 past the limit.
constexpr int kPholmClipStartLimit = 780;
constexpr int kPholmClipVertexSlots = 789;

// Answers true to drop a clipped polygon; given the triangle, the first three
// clipped corners and the filter data.
using PholmClipFilter = uint8_t (*)(const Geom* triangle, const PholmVec& c0, const PholmVec& c1,
                                    const PholmVec& c2, void* data);

struct PholmClipBuffer {
    PholmVec vertices[kPholmClipVertexSlots];  // corners, polygon after polygon
    PholmVec normals[kPholmClipMaxPolygons];   // from ComputeNormals
    uint8_t materials[kPholmClipMaxPolygons];
    uint16_t categories[kPholmClipMaxPolygons];
    int32_t cornerCounts[kPholmClipMaxPolygons];
    int32_t polygonCount;
    int32_t vertexCount;
    PholmClipFilter filter;
    void* filterData;

    // Zero polygons and corners, no filter; the arrays keep their contents.
    void Reset();
    // Clips the triangle (its corners, material and category) against the
    // six planes into the buffer. Nothing happens when the buffer is full
    // (512 polygons, or 780 corners used); a polygon with fewer than three
    // corners, or one the filter answers true for, is not kept.
    void AddTriangle(const TriangleGeom* triangle, const PholmVec planes[6]);
    // The same for the triangles of a terrain quad (the second only when the
    // quad has one), through the terrain's scale and matrix. Nothing for a
    // quad index outside the terrain.
    void AddTerrainQuad(int quad, const KdTerrain* terrain, const PholmVec planes[6]);
    // The unit normal of each polygon from its first three corners, w = 1.
    void ComputeNormals();
};
