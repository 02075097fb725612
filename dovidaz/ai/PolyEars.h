// The polygon library of the graph builders, over the current polygon
// callbacks and projection plane of PolyPlane.h: corner and diagonal tests,
// ear-clipping triangulation, point insertion on sides, segment
// intersection, and the block tests of a tile grid.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

class ConvexGraph;
class ConvexNode;
class CustomConvexNode;
class TileMapGeom;
struct PholmTile;

// Whether q lies in the polygon's corner at p (p⁻, p⁺ its neighbours).
bool AIGeom_InCone(const QoVec& p, const QoVec& q, const QoVec& previous, const QoVec& next);
// Whether the segment a-b touches no side of the polygon that has neither
// vertex as an end. a and b are vertex handles of the current callbacks.
bool AIGeom_DiagonalClear(const void* polygon, const void* a, const void* b);
// False for fewer than 3 vertices, true for exactly 3; else both corner
// tests and the clear test.
bool AIGeom_IsDiagonal(const void* polygon, const void* a, const void* b);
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
// The crossing of a-b and c-d in the plane: 'e' parallel (p = a, q = b),
// 'v' an end on the other's line, '1' crossing inside both, 0 outside, '?'
// otherwise; p on a-b at its parameter held to [0, 1], q on c-d at its own.
char Poly_SegmentIntersect2D(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                             QoVec* p, QoVec* q);

bool Poly_Xor(bool a, bool b);
// The signed fan area in the plane from the first vertex; 0 below 3 vertices.
float Poly_Area(const void* polygon);
// Centroid (w 1) of a point list and its normal from the first point's two
// neighbours (negated with handedness 1); false below 3 points.
bool Poly_ListPlane(const CMList<VuVec*>& points, VuVec* centroid, VuVec* normal);
// Centre and half extents of the polygon's box; zero without vertices.
void Poly_Bounds(const void* polygon, VuVec* centre, VuVec* halfExtents);
// Where origin + direction·t (t in [0, 1]) first meets the fan from the custom
// node's first vertex; false below 3 vertices or without a hit.
bool Poly_SegmentHitsOutline(const CustomConvexNode* node, const VuVec& origin,
                             const VuVec& direction, VuVec* out);
// The vertex average (w 1); the origin without vertices.
void Poly_Centroid(const void* polygon, VuVec* out);
// The largest distance of a vertex from the centroid.
float Poly_Radius(const void* polygon);
// Whether vertices lie on both sides of the plane through the point along n,
// moved by the offset along n.
bool Poly_StraddlesPlane(const void* polygon, const QoVec& point, const QoVec& n,
                         float offset = 0.0f);
// The plane distance from p to the line a-b, or the segment when clamped.
float Poly_PlaneDistanceToSegment(const QoVec& p, const QoVec& a, const QoVec& b, bool clamp);
// |a - b| <= tolerance on each axis.
bool Poly_WithinBox(const QoVec& a, const QoVec& b, const QoVec& tolerance);
// The distance along a-b between the projections of p and q, both held to
// the segment.
float Poly_ProjectedGap(const QoVec& a, const QoVec& b, const QoVec& p, const QoVec& q);
// 'v' with the touching end in *p when an end of one segment lies on the
// other, else '?' with the crossing of Poly_SegmentIntersect2D.
char Poly_SegmentTouchAtEnd(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                            QoVec* p);
// The segment against the polygon: 'V' through a vertex, 'E' touching or
// crossing a side, 'F' inside the face, 0 apart.
char Poly_ClassifySegment(const void* polygon, const QoVec& a, const QoVec& b);
// 101 with the shared piece p-q when c-d lies on a-b's line and overlaps it;
// 0 otherwise.
int32_t Poly_CollinearOverlap(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                              QoVec* p, QoVec* q);
// N·(a - b): the signed distance of a from the plane through b.
float Poly_PlaneDistance(const QoVec& n, const QoVec& a, const QoVec& b);
bool Poly_AbovePlane(const QoVec& n, const QoVec& a, const QoVec& b);
// Whether the segment's ends lie on different sides of the plane.
bool Poly_SegmentCrossesPlane(const QoVec& n, const QoVec& a0, const QoVec& a1, const QoVec& b);
// Where the segment a0-a1 meets the plane through b: false when it is
// parallel to the plane or meets it beyond its ends.
bool Poly_PlaneCrossing(const QoVec& n, const QoVec& a0, const QoVec& a1, const QoVec& b,
                        QoVec* out);
// The piece of a-b inside the polygon, from the ends inside and the side
// crossings; false with fewer than two such points.
bool Poly_ClipSegment(const void* polygon, const QoVec& a, const QoVec& b, QoVec* outA,
                      QoVec* outB);
// The segment's ends inserted into a point-list ring on the first side that
// lies on its line; true when any went in.
bool Poly_InsertSegmentOnSide(CMList<VuVec*>* ring, VuVec* a, VuVec* b);
// Either insertion over every node of the list, each outline set anew;
// the number of nodes changed.
int32_t PolyList_InsertPointOnSides(const CMList<ConvexNode*>& nodes, VuVec* point);
int32_t PolyList_InsertSegmentOnSides(const CMList<ConvexNode*>& nodes, VuVec* a, VuVec* b);
// The cut of the plane (point, n) through the polygon: the two extreme side
// crossings along n × the polygon's normal; false unless the polygon
// straddles the plane.
bool Poly_PlaneCut(const void* polygon, const QoVec& point, const QoVec& n, VuVec* outA,
                   VuVec* outB);
// The same, also crossing the polygon shifted by `shift` along
// normalise(m × (m × up)) (m the polygon's normal) and the joins of each
// vertex to its shifted copy.
bool Poly_PlaneCutShifted(const void* polygon, const QoVec& point, const QoVec& n, float shift,
                          VuVec* outA, VuVec* outB);
// The 3-D distance from p to the line origin + direction·t (held to t in
// [0, 1] when clamped); the closest point to *closest when given.
float Poly_DistanceToLine(const QoVec& p, const QoVec& origin, const QoVec& direction, bool clamp,
                          QoVec* closest);
// Whether p lies inside the convex point array clear of the margin, side
// normals normalise((r - q) × axis).
bool Poly_InsideConvexWithMargin(const VuVec* points, int32_t count, const QoVec& p,
                                 const QoVec& axis, float margin);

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
// The tile's four side bits; 0 outside the grid.
uint8_t TerrainGrid_GetSides(const TerrainGrid* grid, int32_t column, int32_t row);
// Whether every tile of the block under test has the class value and no
// side bit lies inside the block (bits on its outer sides do not count). A
// block of width or height 0 is open; one reaching outside the grid is not.
bool TerrainGrid_IsOpenBlock(const TerrainGrid* grid, int32_t value);
// column + row · columns.
int32_t TerrainGrid_TileIndex(const TerrainGrid* grid, int32_t column, int32_t row);
void TerrainGrid_TileColumnRow(const TerrainGrid* grid, int32_t index, int32_t* column,
                               int32_t* row);
// Whether the corner heights lie in one plane (within 2^-23).
bool TerrainTile_IsPlanar(const PholmTile& tile);
// Whether two tiles one step apart in x or z are both planar with equal
// slopes and meet at equal heights along their shared side.
bool TerrainTile_JoinsSmoothly(const TileMapGeom* map, int32_t column, int32_t row,
                               int32_t otherColumn, int32_t otherRow);
// The other tile's mean corner height less this one's; 0 unless they are
// neighbours one step apart in x or z.
float TerrainTile_HeightStep(const TileMapGeom* map, int32_t column, int32_t row,
                             int32_t otherColumn, int32_t otherRow);
