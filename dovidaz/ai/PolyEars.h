// The polygon library of the graph builders, over the current polygon
// callbacks and projection plane of PolyPlane.h: corner and diagonal tests,
// ear-clipping triangulation, point insertion on sides, segment
// intersection, and the block tests of a tile grid.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class ConvexGraph;
class TileMapGeom;

// Whether q lies in the polygon's corner at p (p⁻, p⁺ its neighbours).
bool Poly_InCorner(const QoVec& p, const QoVec& q, const QoVec& previous, const QoVec& next);
// Whether the segment a-b touches no side of the polygon that has neither
// vertex as an end. a and b are vertex handles of the current callbacks.
bool Poly_DiagonalClear(const void* polygon, const void* a, const void* b);
// False for fewer than 3 vertices, true for exactly 3; else both corner
// tests and the clear test.
bool Poly_IsDiagonal(const void* polygon, const void* a, const void* b);
// side(a, b, c) / (√3/4 · the largest squared side length in the plane).
float Poly_TriangleQuality(const QoVec& a, const QoVec& b, const QoVec& c);
// Ear clipping by best quality: every triangle appended to the list as its
// three vertex positions. False, with nothing appended, when the outline
// has fewer than 3 vertices or an ear cannot be found.
bool Poly_Triangulate(const void* polygon, CMList<const VuVec*>* triangles);
// True for fewer than 3 vertices or when two sides sharing no vertex touch.
bool Poly_IsSelfIntersecting(const void* polygon);
// Inserts the point into a point-list ring on the first side it lies on;
// true when inserted (false when it is a vertex already or on no side).
bool Poly_InsertPointOnSide(CMList<VuVec*>* ring, VuVec* point);
// 'e', 'v', '1', '?' or 0; see the builders' segment intersection.
char Poly_SegmentIntersect2D(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                             QoVec* p, QoVec* q);

// A tile grid under test by the tile-map build: classes and side bits of
// columns x rows tiles, stored row by row, and the block under test.
struct TerrainGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t* classes = nullptr;  // one per tile
    uint8_t* sides = nullptr;    // two tiles per byte, the lower nibble first
    int32_t blockColumn = 0;
    int32_t blockRow = 0;
    int32_t blockWidth = 0;
    int32_t blockHeight = 0;
};
enum : uint8_t {
    kTerrainSideNextColumn = 0x1,
    kTerrainSideNextRow = 0x2,
    kTerrainSidePreviousColumn = 0x4,
    kTerrainSidePreviousRow = 0x8,
};
uint8_t TerrainGrid_GetSides(const TerrainGrid* grid, int32_t column, int32_t row);
bool TerrainGrid_IsOpenBlock(const TerrainGrid* grid, int32_t value);
