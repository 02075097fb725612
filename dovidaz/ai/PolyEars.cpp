/*
 * Plane geometry on polygon outlines, from ear clipping and crossing tests to cuts by planes and
 * the insertion of points on sides, plus the making of convex nodes from terrain tiles. Polygons
 * mostly come as untyped pointers whose vertices are read through the table from
 * Poly_GetCallbacks, so the table that fits the polygon must be installed before a call. The 2-D
 * tests use the projection axes from PolyPlane_GetAxes, which must suit the polygon's plane.
 * Poly_Triangulate swaps the table for its working ring and puts it back, while the node-list
 * insertions install the node table and leave it.
 */
#include "dovidaz/ai/PolyEars.h"

#include "dovidaz/Maths/vugeom.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Outlines.h"
#include "dovidaz/ai/PolyPlane.h"
#include "physics/collision/tilemapgeom.h"

#include <cmath>

namespace {

// An absolute tolerance, used on areas as well as on heights, so it does not grow with the size of
// the coordinates.
constexpr float kPolyEarsEpsilon = 1.0f / 8388608.0f;  // 2^-23
constexpr float kPolyEarsApart = 0.0001f;              // per-axis distance of distinct points

using PolyEarsRing = CMList<VuVec*>;

// Whether a and b differ by more than kPolyEarsApart on some axis.
bool PolyEarsApart(const QoVec& a, const QoVec& b) {
    return !Poly_WithinBox(a, b, QoVec{kPolyEarsApart, kPolyEarsApart, kPolyEarsApart});
}

}  // namespace

// Tells whether the line from corner p towards q starts out inside the polygon, judging by the two
// sides that meet at p alone. The outline must wind so that a convex corner gives a PolyPlane_Side
// of zero or more.
bool AIGeom_InCone(const QoVec& p, const QoVec& q, const QoVec& previous, const QoVec& next) {
    // At a convex or straight corner q must lie strictly between the two sides, so a diagonal
    // running along a side is refused.
    if (PolyPlane_Side(p, next, previous) >= 0.0f)
        return PolyPlane_Side(p, q, previous) > 0.0f && PolyPlane_Side(q, p, next) > 0.0f;
    // At a reflex corner the outside is the narrow wedge. One negative result is enough to show
    // that q misses it, and q on the wedge's border is refused.
    return PolyPlane_Side(p, q, next) < 0.0f || PolyPlane_Side(q, p, previous) < 0.0f;
}

// Walks once round the outline and fails at the first side that a-b touches. The count bounds the
// walk, because the table's next wraps round and would not end by itself.
bool AIGeom_DiagonalClear(const void* polygon, const void* a, const void* b) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const VuVec& pa = *cb->position(polygon, a);
    const VuVec& pb = *cb->position(polygon, b);
    const int32_t n = cb->count(polygon);
    const void* p = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n && p; ++i) {
        const void* q = cb->next(polygon, p, true);
        // Sides that begin or end at a or b meet the diagonal there in any case and would count as
        // touching. They are left to the cone tests, so this result alone does not make a-b a
        // diagonal.
        if (p != a && p != b && q != a && q != b &&
            Poly_SegmentsTouch(pa, pb, *cb->position(polygon, p), *cb->position(polygon, q)))
            return false;
        p = q;
    }
    return true;
}

bool AIGeom_IsDiagonal(const void* polygon, const void* a, const void* b) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = cb->count(polygon);
    if (n < 3)
        return false;
    // No test is made with three vertices: the answer is true whichever a and b are passed.
    if (n == 3)
        return true;
    const VuVec& pa = *cb->position(polygon, a);
    const VuVec& pb = *cb->position(polygon, b);
    const VuVec& aPrev = *cb->position(polygon, cb->previous(polygon, a, true));
    const VuVec& aNext = *cb->position(polygon, cb->next(polygon, a, true));
    const VuVec& bPrev = *cb->position(polygon, cb->previous(polygon, b, true));
    const VuVec& bNext = *cb->position(polygon, cb->next(polygon, b, true));
    // Both ends need their cone test, since the sides at a and at b are the ones the walk skips.
    // The walk comes last because it visits the whole outline.
    return AIGeom_InCone(pa, pb, aPrev, aNext) && AIGeom_InCone(pb, pa, bPrev, bNext) &&
           AIGeom_DiagonalClear(polygon, a, b);
}

// Rates a triangle by its signed area against its longest projected side, so the size cancels out
// and slivers come near 0. A triangle wound the other way gets a negative value.
float Poly_TriangleQuality(const QoVec& a, const QoVec& b, const QoVec& c) {
    int32_t u, v;
    PolyPlane_GetAxes(&u, &v);
    const QoVec* corners[3] = {&a, &b, &c};
    float longest = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        const QoVec& p = *corners[i];
        const QoVec& q = *corners[(i + 1) % 3];
        const float du = PolyPlane_Coord(q, u) - PolyPlane_Coord(p, u);
        const float dv = PolyPlane_Coord(q, v) - PolyPlane_Coord(p, v);
        longest = QoFMax(longest, du * du + dv * dv);
    }
    // Corners that project to one point get 0 instead of a division by zero. The negated
    // comparison also catches NaN.
    if (!(longest > 0.0f))
        return 0.0f;
    // An equilateral triangle with side 1 has a PolyPlane_Side of about 0.866 and rates 0.866 /
    // 0.433 = 2. A right triangle with legs of 1 has 1 and a squared longest side of 2, which
    // gives about 1.15.
    return PolyPlane_Side(a, b, c) / (0.4330127f * longest);
}

// Cuts off the best-shaped ear until three vertices remain, and appends three pointers per
// triangle. An outline of 5 vertices gives two ears and the rest, so 9 entries. The entries point
// at the polygon's own positions, which must outlive the list. On failure the list is as it was
// before the call.
bool Poly_Triangulate(const void* polygon, CMList<const VuVec*>* triangles) {
    const PolyCallbacks* outer = Poly_GetCallbacks();
    if (!polygon || !triangles)
        return false;
    const int32_t n = outer->count(polygon);
    if (n < 3)
        return false;
    PolyEarsRing work;
    const void* v = outer->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n && v; ++i, v = outer->next(polygon, v, true)) {
        // The ring type holds non-const pointers, hence the cast. The positions are not written to
        // here.
        if (!work.AddTail(const_cast<VuVec*>(outer->position(polygon, v))))
            return false;
    }
    if (work.GetCount() < 3)
        return false;
    // From here on the diagonal tests read the working ring, whose vertices are list nodes. The
    // early returns all lie above this line, so each path past it reaches the restore at the end.
    Poly_SetCallbacks(&PolyCallbacks_PointList);
    // Marks where the caller's own entries end, null for an empty list. The rollback removes
    // entries from the tail until it meets this one again.
    auto* const oldTail = triangles->Tail();
    bool ok = true;
    while (ok && work.GetCount() > 3) {
        PolyEarsRing::Node* best = nullptr;
        float bestQuality = 0.0f;
        PolyEarsRing::Node* a = work.Head();
        // Tries each vertex b as an ear tip between its neighbours a and c. Each cut changes the
        // neighbours, so the ratings are worked out anew for the next one.
        for (int32_t i = 0; i < work.GetCount(); ++i) {
            PolyEarsRing::Node* b = PolyRing_Next(&work, a);
            PolyEarsRing::Node* c = PolyRing_Next(&work, b);
            if (AIGeom_IsDiagonal(&work, a, c)) {
                const float q = Poly_TriangleQuality(*a->value, *b->value, *c->value);
                // Starting from 0 with >= refuses triangles of reversed winding but still accepts
                // flat ones, so vertices on a straight side can be cut away. Among equal ratings
                // the last one wins.
                if (q >= bestQuality) {
                    bestQuality = q;
                    best = b;
                }
            }
            a = b;
        }
        // No ear left that may go: the outline is dropped, never looped on.
        if (!best) {
            ok = false;
            break;
        }
        // Both neighbours must be fetched before the tip is removed, since they are found through
        // its links. The head has no previous node, so the ring closes at the tail.
        PolyEarsRing::Node* before = best->prev ? PolyEarsRing::NodeOf(best->prev) : work.Tail();
        PolyEarsRing::Node* after = PolyRing_Next(&work, best);
        ok = triangles->AddTail(before->value) && triangles->AddTail(best->value) &&
             triangles->AddTail(after->value);
        work.Remove(best);
    }
    // The last three vertices go out in ring order without a rating.
    if (ok && work.GetCount() == 3) {
        PolyEarsRing::Node* a = work.Head();
        ok = triangles->AddTail(a->value) && triangles->AddTail(PolyRing_Next(&work, a)->value) &&
             triangles->AddTail(work.Tail()->value);
    }
    if (!ok) {
        // Nothing of a failed outline stays in the output.
        while (triangles->Tail() != oldTail)
            triangles->Remove(triangles->Tail());
    }
    Poly_SetCallbacks(outer);
    return ok;
}

// Puts the point into the first side it lies on, strictly between the side's ends. The ring stores
// the pointer itself, so the point must live as long as the ring uses it. False means that the
// ring is unchanged.
bool Poly_InsertPointOnSide(CMList<VuVec*>* ring, VuVec* point) {
    if (!ring || !point || !ring->Head())
        return false;
    for (auto* q = ring->Head(); q; q = PolyEarsRing::NodeOf(q->next)) {
        // This compares addresses, not positions. It keeps one point from entering the ring twice.
        if (q->value == point)
            return false;
    }
    for (auto* q = ring->Head(); q; q = PolyEarsRing::NodeOf(q->next)) {
        const VuVec& from = *q->value;
        const VuVec& to = *PolyRing_Next(ring, q)->value;
        // The collinear test works on the projected plane, while the distance to the ends is taken
        // per axis in 3-D. A point at a corner is passed over, as it would make a side without
        // length.
        if (!PolyPlane_Collinear(from, to, *point) || !PolyEarsApart(*point, from) ||
            !PolyEarsApart(*point, to))
            continue;
        QoVec side, rel;
        QoVecSub(&side, &to, &from);
        QoVecSub(&rel, point, &from);
        const float length = QoVecDot(&side, &side);
        if (!(length > 0.0f))
            continue;
        // Being on the line is not enough, so the position along the side decides. With a side
        // from (0,0,0) to (4,0,0) and the point at (1,0,0), t is 4 / 16 = 0.25 and the point goes
        // in after the first end.
        const float t = QoVecDot(&rel, &side) / length;
        if (t < 0.0f || t > 1.0f)
            continue;
        return ring->AddAfter(point, q) != nullptr;
    }
    return false;
}

// Compares each pair of sides that share no corner, and a mere touch counts as an intersection.
// The cost grows with the square of the vertex count.
bool Poly_IsSelfIntersecting(const void* polygon) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    // An outline without area counts as intersecting, so callers need no separate check for it.
    if (n < 3)
        return true;
    const void* p = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n; ++i) {
        const void* pEnd = cb->next(polygon, p, true);
        const void* q = cb->next(polygon, pEnd, true);
        // Sides i + 2 .. n - 1, less the one ending at p.
        for (int32_t j = i + 2; j < n; ++j) {
            const void* qEnd = cb->next(polygon, q, true);
            // With 5 vertices and i = 0, j runs over sides 2, 3 and 4. Side 4 ends at p and is
            // skipped here. A triangle has no pair left and gives false.
            if (qEnd != p &&
                Poly_SegmentsTouch(*cb->position(polygon, p), *cb->position(polygon, pEnd),
                                   *cb->position(polygon, q), *cb->position(polygon, qEnd)))
                return true;
            q = qEnd;
        }
        p = pEnd;
    }
    return false;
}

// Solves for the crossing of the lines a-b and c-d in the projected plane, with s along a-b and t
// along c-d. For a = (0,0), b = (2,0), c = (1,-1), d = (1,1) the denominator is -4 and both
// numerators are -2, so s = t = 0.5, the code is '1' and p is (1,0).
char Poly_SegmentIntersect2D(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                             QoVec* p, QoVec* q) {
    int32_t u, v;
    PolyPlane_GetAxes(&u, &v);
    const float au = PolyPlane_Coord(a, u), av = PolyPlane_Coord(a, v);
    const float bu = PolyPlane_Coord(b, u), bv = PolyPlane_Coord(b, v);
    const float cu = PolyPlane_Coord(c, u), cv = PolyPlane_Coord(c, v);
    const float du = PolyPlane_Coord(d, u), dv = PolyPlane_Coord(d, v);
    const float denominator = au * (dv - cv) + bu * (cv - dv) + du * (bv - av) + cu * (av - bv);
    // For parallel lines p and q are just the ends of the first segment, not a crossing. This also
    // covers segments without length.
    if (QoFabs(denominator) < kPolyEarsEpsilon) {
        *p = a;
        *q = b;
        return 'e';
    }
    const float sNumerator = au * (dv - cv) + cu * (av - dv) + du * (cv - av);
    const float tNumerator = -(au * (cv - bv) + bu * (av - cv) + cu * (bv - av));
    const float s = sNumerator / denominator;
    const float t = tNumerator / denominator;
    QoVec ab, cd;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&cd, &d, &c);
    // p is held within a-b, but q is not held within c-d. When the segments miss each other the
    // two can therefore differ.
    QoVecAddScaled(p, &a, &ab, Geo_Clamp01(s));
    QoVecAddScaled(q, &c, &cd, t);
    // This test comes before the range tests, so 'v' says that one parameter is at an end and
    // leaves the other one open.
    if (QoFabs(sNumerator) < kPolyEarsEpsilon || sNumerator == denominator ||
        QoFabs(tNumerator) < kPolyEarsEpsilon || tNumerator == denominator)
        return 'v';
    if (s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f)
        return '1';
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f)
        return 0;
    // Parameters that are NaN fail all the comparisons above and end here.
    return '?';
}

// ---------------------------------------------------------------------------
// Tile grids

namespace {

bool PolyEarsInGrid(const TerrainGrid* grid, int32_t column, int32_t row) {
    return grid && column >= 0 && row >= 0 && column < grid->columns && row < grid->rows;
}

const PholmTile* PolyEarsTile(const TileMapGeom* map, int32_t column, int32_t row) {
    if (!map || !map->tiles || column < 0 || row < 0 || column >= map->columns || row >= map->rows)
        return nullptr;
    return &map->tiles[map->GetTileIndex(column, row)];
}

// Neighbouring floats from 1 upwards are at least 2^-23 apart. With the strict comparison, values
// of that size must be equal to pass.
bool PolyEarsNear(float a, float b) { return QoFabs(a - b) < kPolyEarsEpsilon; }

// The corners of tile a and of its neighbour b = a + (dc, dr) along their
// shared side, in matching order; false unless b is one step away in x or z.
// Corners: 0 (x, z), 1 (x, z + 1), 2 (x + 1, z + 1), 3 (x + 1, z).
bool PolyEarsSharedSide(int32_t dc, int32_t dr, int32_t* a0, int32_t* a1, int32_t* b0,
                        int32_t* b1) {
    // Each row holds dc, dr, a0, a1, b0, b1. For the neighbour at (1, 0), corners 3 and 2 of a lie
    // on corners 0 and 1 of b.
    static const int32_t kSides[4][6] = {
        {1, 0, 3, 2, 0, 1}, {-1, 0, 0, 1, 3, 2}, {0, 1, 1, 2, 0, 3}, {0, -1, 0, 3, 1, 2}};
    for (const auto& s : kSides) {
        if (s[0] == dc && s[1] == dr) {
            *a0 = s[2], *a1 = s[3], *b0 = s[4], *b1 = s[5];
            return true;
        }
    }
    return false;
}

}  // namespace

uint8_t TerrainGrid_GetSides(const TerrainGrid* grid, int32_t column, int32_t row) {
    if (!PolyEarsInGrid(grid, column, row) || !grid->sides)
        return 0;
    const int32_t index = TerrainGrid_TileIndex(grid, column, row);
    // Two tiles share one byte, the even index in the low half and the odd one in the high half.
    // Tile 5 is the high half of byte 2, so a byte of 0xA3 gives 0xA for it and 3 for tile 4.
    const uint8_t pair = grid->sides[index / 2];
    return (index & 1) ? uint8_t(pair >> 4) : uint8_t(pair & 0xF);
}

// Checks the block stored in the grid's block fields, so those must be set before the call. It is
// open when each tile has the given class and no marked side runs through its inside.
bool TerrainGrid_IsOpenBlock(const TerrainGrid* grid, int32_t value) {
    if (!grid)
        return false;
    const int32_t c0 = grid->blockColumn, r0 = grid->blockRow;
    const int32_t w = grid->blockWidth, h = grid->blockHeight;
    // An empty block holds nothing that could close it, so it counts as open.
    if (w <= 0 || h <= 0)
        return true;
    // For a rectangle it is enough that two opposite corner tiles lie in the grid. This must come
    // before the loop, which indexes the classes without a check.
    if (!grid->classes || !PolyEarsInGrid(grid, c0, r0) ||
        !PolyEarsInGrid(grid, c0 + w - 1, r0 + h - 1))
        return false;
    for (int32_t r = r0; r < r0 + h; ++r) {
        for (int32_t c = c0; c < c0 + w; ++c) {
            if (grid->classes[TerrainGrid_TileIndex(grid, c, r)] != value)
                return false;
            // Marks on the block's rim separate it from its surroundings and do not divide it, so
            // they are masked out on the border tiles. Whatever bit is left lies between two tiles
            // of the block.
            uint8_t inner = TerrainGrid_GetSides(grid, c, r);
            if (c == c0)
                inner &= uint8_t(~kTerrainSidePreviousColumn);
            if (c == c0 + w - 1)
                inner &= uint8_t(~kTerrainSideNextColumn);
            if (r == r0)
                inner &= uint8_t(~kTerrainSidePreviousRow);
            if (r == r0 + h - 1)
                inner &= uint8_t(~kTerrainSideNextRow);
            if (inner)
                return false;
        }
    }
    return true;
}

int32_t TerrainGrid_TileIndex(const TerrainGrid* grid, int32_t column, int32_t row) {
    return column + row * grid->columns;
}

void TerrainGrid_TileColumnRow(const TerrainGrid* grid, int32_t index, int32_t* column,
                               int32_t* row) {
    // Undoes TerrainGrid_TileIndex: with 8 columns, index 19 is column 3 in row 2. A column count
    // of zero or less is taken as 1 to avoid dividing by zero.
    const int32_t columns = grid->columns > 0 ? grid->columns : 1;
    *column = index % columns;
    *row = index / columns;
}

bool TerrainTile_IsPlanar(const PholmTile& tile) {
    const float* h = tile.h;
    // The tile is flat when opposite sides rise by the same amount. Heights 0, 1, 3, 2 pass, as
    // both sides along z rise by 1 and both along x by 2.
    return PolyEarsNear(h[1] - h[0], h[2] - h[3]) && PolyEarsNear(h[2] - h[1], h[3] - h[0]);
}

bool TerrainTile_JoinsSmoothly(const TileMapGeom* map, int32_t column, int32_t row,
                               int32_t otherColumn, int32_t otherRow) {
    const PholmTile* a = PolyEarsTile(map, column, row);
    const PholmTile* b = PolyEarsTile(map, otherColumn, otherRow);
    int32_t a0, a1, b0, b1;
    if (!a || !b || !PolyEarsSharedSide(otherColumn - column, otherRow - row, &a0, &a1, &b0, &b1))
        return false;
    // This must hold before the slopes are compared: in a planar tile one side per direction
    // speaks for the whole tile.
    if (!TerrainTile_IsPlanar(*a) || !TerrainTile_IsPlanar(*b))
        return false;
    // Slopes along x (corner 3 less 0) and along z (corner 1 less 0).
    if (!PolyEarsNear(a->h[3] - a->h[0], b->h[3] - b->h[0]) ||
        !PolyEarsNear(a->h[1] - a->h[0], b->h[1] - b->h[0]))
        return false;
    // Equal slopes still allow a step between the tiles, so the heights at both shared corners
    // must agree too.
    return PolyEarsNear(a->h[a0], b->h[b0]) && PolyEarsNear(a->h[a1], b->h[b1]);
}

// Gives the mean height of the other tile less that of the first, positive when the other lies
// higher. Tiles that are missing or do not share a side give 0, the same as level ones.
float TerrainTile_HeightStep(const TileMapGeom* map, int32_t column, int32_t row,
                             int32_t otherColumn, int32_t otherRow) {
    const PholmTile* a = PolyEarsTile(map, column, row);
    const PholmTile* b = PolyEarsTile(map, otherColumn, otherRow);
    int32_t a0, a1, b0, b1;
    if (!a || !b || !PolyEarsSharedSide(otherColumn - column, otherRow - row, &a0, &a1, &b0, &b1))
        return 0.0f;
    const float meanA = 0.25f * (a->h[0] + a->h[1] + a->h[2] + a->h[3]);
    const float meanB = 0.25f * (b->h[0] + b->h[1] + b->h[2] + b->h[3]);
    return meanB - meanA;
}

// Covers a rectangle of tiles with flat four-cornered nodes by splitting it into quarters until a
// part is open for class 0. The grid's block fields serve as the argument to
// TerrainGrid_IsOpenBlock and are overwritten by each nested call, so later steps use the
// parameters instead.
void ConvexGraph::AddTerrainBlock(TerrainGrid* grid, const TileMapGeom* map, int32_t column,
                                  int32_t row, int32_t width, int32_t height) {
    if (!grid || !map || column < 0 || row < 0)
        return;
    // Cuts the block at the grid's far edge: column 6 with width 4 in a grid of 8 columns keeps
    // width 2. A start beyond the edge gives zero or less and leaves below.
    width = width < grid->columns - column ? width : grid->columns - column;
    height = height < grid->rows - row ? height : grid->rows - row;
    // An empty block (a half of a one-tile-wide block) makes nothing.
    if (width <= 0 || height <= 0)
        return;
    grid->blockColumn = column;
    grid->blockRow = row;
    grid->blockWidth = width;
    grid->blockHeight = height;
    // The size check ends the recursion at a single tile, which goes on to the node step.
    if (!TerrainGrid_IsOpenBlock(grid, 0) && (width > 1 || height > 1)) {
        // The rounding remainder goes to the far halves, so the parts cover the block without
        // overlap. A 5 by 3 block splits into 2 by 1, 3 by 1, 2 by 2 and 3 by 2.
        const int32_t hw = width / 2, hh = height / 2;
        AddTerrainBlock(grid, map, column, row, hw, hh);
        AddTerrainBlock(grid, map, column + hw, row, width - hw, hh);
        AddTerrainBlock(grid, map, column, row + hh, hw, height - hh);
        AddTerrainBlock(grid, map, column + hw, row + hh, width - hw, height - hh);
        return;
    }
    // Starts higher than the terrain so that the first tile replaces it. The node lies level at
    // the lowest corner height found in the block.
    float y = 3.4028235e38f;
    for (int32_t r = row; r < row + height; ++r)
        for (int32_t c = column; c < column + width; ++c)
            if (const PholmTile* tile = PolyEarsTile(map, c, r))
                for (float h : tile->h)
                    y = QoFMin(y, h);
    PholmVec p[4], unused;
    // Each outer corner is taken from the tile at that corner of the block, in the corner order 0,
    // 1, 2, 3, which goes once round the rectangle.
    const int32_t lastColumn = column + width - 1, lastRow = row + height - 1;
    // A grid larger than its map has no corners there: no node.
    if (!map->GetTileCorners(column, row, &p[0], &unused, &unused, &unused) ||
        !map->GetTileCorners(column, lastRow, &unused, &p[1], &unused, &unused) ||
        !map->GetTileCorners(lastColumn, lastRow, &unused, &unused, &p[2], &unused) ||
        !map->GetTileCorners(lastColumn, row, &unused, &unused, &unused, &p[3]))
        return;
    VuVec outline[4];
    for (int32_t i = 0; i < 4; ++i)
        outline[i].Set(p[i].x, y, p[i].z, 1.0f);
    ConvexNode* node = new ConvexNode(this);
    if (!node)
        return;
    // A node that does not take the outline is deleted here and never reaches the graph.
    if (!node->SetVerticesFromArray(outline, 4)) {
        delete node;
        return;
    }
    AppendNode(node);
}

// ---------------------------------------------------------------------------
// Further helpers

namespace {

int32_t PolyEarsU() {
    int32_t u, v;
    PolyPlane_GetAxes(&u, &v);
    return u;
}
int32_t PolyEarsV() {
    int32_t u, v;
    PolyPlane_GetAxes(&u, &v);
    return v;
}

// The parameter of p's projection on a-b in 3-D; 0 for a segment without
// length.
float PolyEarsParam(const QoVec& a, const QoVec& b, const QoVec& p) {
    QoVec ab, ap;
    QoVecSub(&ab, &b, &a);
    QoVecSub(&ap, &p, &a);
    const float length = QoVecDot(&ab, &ab);
    // The result is not clamped: below 0 lies before a, above 1 beyond b. Callers clamp it where
    // they need to.
    return length > 0.0f ? QoVecDot(&ap, &ab) / length : 0.0f;
}

// Collects points and keeps the two extreme ones along a direction.
struct PolyEarsExtremes {
    // Must be set before the first Add, as it has no initial value. It need not have unit length,
    // since the keys are only compared with each other.
    QoVec direction;
    QoVec low, high;
    float lowKey = 0.0f, highKey = 0.0f;
    int32_t count = 0;

    void Add(const QoVec& p) {
        const float key = QoVecDot(&p, &direction);
        // The first point becomes both extremes whatever its key, so one single point gives low
        // equal to high. On equal keys the earlier point stays.
        if (count == 0 || key < lowKey)
            low = p, lowKey = key;
        if (count == 0 || key > highKey)
            high = p, highKey = key;
        // Counts the points added, not distinct ones: a corner reported by both its sides counts
        // twice.
        ++count;
    }
};

// The crossing of the side p-q with the plane (point, n) when the side's
// parameter lies in [0, 1].
void PolyEarsPlaneCross(const QoVec& p, const QoVec& q, const QoVec& point, const QoVec& n,
                        PolyEarsExtremes* out) {
    const float dp = Poly_PlaneDistance(n, p, point);
    const float dq = Poly_PlaneDistance(n, q, point);
    // Both ends are equally far from the plane, so there is no single crossing. A side lying in
    // the plane adds both its ends, any other parallel side adds nothing.
    if (dp == dq) {
        if (dp == 0.0f)
            out->Add(p), out->Add(q);
        return;
    }
    QoVec at;
    if (Poly_PlaneCrossing(n, p, q, point, &at))
        out->Add(at);
}

// Whether the point lies in the polygon in the plane (crossing count; a
// point on a side counts as inside).
bool PolyEarsContains(const void* polygon, const QoVec& p) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    if (n < 3)
        return false;
    const int32_t u = PolyEarsU(), v = PolyEarsV();
    const float pu = PolyPlane_Coord(p, u), pv = PolyPlane_Coord(p, v);
    bool inside = false;
    const void* q = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n; ++i) {
        const void* r = cb->next(polygon, q, true);
        const VuVec& a = *cb->position(polygon, q);
        const VuVec& b = *cb->position(polygon, r);
        // Points on the outline are settled first, because the crossing count could go either way
        // for them.
        if (Poly_IsCollinearBetween(a, b, p, kPolyEarsEpsilon))
            return true;
        const float av = PolyPlane_Coord(a, v), bv = PolyPlane_Coord(b, v);
        // One strict and one non-strict bound make a vertex at the height of p count once for the
        // two sides passing through it. Sides level with the ray are left out, so bv - av below is
        // not zero.
        if ((av > pv) != (bv > pv)) {
            const float au = PolyPlane_Coord(a, u), bu = PolyPlane_Coord(b, u);
            // Counts crossings to the right of p. In a square from 0 to 2 with p at (1,1), the
            // sides at 0 and 2 both span the height but just the one at 2 lies to the right, so p
            // is inside.
            if (pu < au + (pv - av) * (bu - au) / (bv - av))
                inside = !inside;
        }
        q = r;
    }
    return inside;
}

}  // namespace

bool Poly_Xor(bool a, bool b) { return a != b; }

// Sums a fan of triangles from the first vertex. The sign follows the winding, and in a concave
// outline the triangles turned the other way subtract what the others cover too much. The area is
// that of the projection, not of a tilted polygon itself.
float Poly_Area(const void* polygon) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    if (n < 3)
        return 0.0f;
    const void* first = cb->next(polygon, nullptr, true);
    const void* p = cb->next(polygon, first, true);
    float area = 0.0f;
    for (int32_t i = 1; i + 1 < n; ++i) {
        const void* q = cb->next(polygon, p, true);
        area += PolyPlane_Side(*cb->position(polygon, first), *cb->position(polygon, p),
                               *cb->position(polygon, q));
        p = q;
    }
    return 0.5f * area;
}

// Returns false and leaves both outputs alone for fewer than three points.
bool Poly_ListPlane(const CMList<VuVec*>& points, VuVec* centroid, VuVec* normal) {
    const int32_t n = points.GetCount();
    if (n < 3)
        return false;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    for (auto* l = points.Head(); l; l = CMList<VuVec*>::NodeOf(l->next))
        QoVecAdd(&sum, &sum, l->value);
    // This is the mean of the points, not the centre of the area, so points set close together
    // pull it towards them.
    centroid->Set(sum.x / float(n), sum.y / float(n), sum.z / float(n), 1.0f);
    // The normal comes from the corner at the first point alone. The points must share a plane,
    // that corner must not be straight, and a reflex corner there turns the normal round.
    const VuVec& first = *points.Head()->value;
    const VuVec& next = *CMList<VuVec*>::NodeOf(points.Head()->next)->value;
    const VuVec& last = *points.Tail()->value;
    QoVec cross;
    Poly_TriCross(&cross, first, next, last);  // swapped factors with handedness 1
    QoVecNorm(normal, &cross);
    normal->w = 1.0f;
    return true;
}

// The centre and half sizes of the axis-aligned box: x from 2 to 6 gives centre 4 and half size 2.
// An empty polygon gives zeros for both.
void Poly_Bounds(const void* polygon, VuVec* centre, VuVec* halfExtents) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    centre->Set(0.0f, 0.0f, 0.0f, 1.0f);
    halfExtents->Set(0.0f, 0.0f, 0.0f, 0.0f);
    if (n <= 0)
        return;
    const void* p = cb->next(polygon, nullptr, true);
    QoVec lo = *cb->position(polygon, p), hi = lo;
    for (int32_t i = 1; i < n; ++i) {
        p = cb->next(polygon, p, true);
        const VuVec& at = *cb->position(polygon, p);
        lo = {QoFMin(lo.x, at.x), QoFMin(lo.y, at.y), QoFMin(lo.z, at.z)};
        hi = {QoFMax(hi.x, at.x), QoFMax(hi.y, at.y), QoFMax(hi.z, at.z)};
    }
    centre->Set(0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z), 1.0f);
    halfExtents->Set(0.5f * (hi.x - lo.x), 0.5f * (hi.y - lo.y), 0.5f * (hi.z - lo.z), 0.0f);
}

bool Poly_SegmentHitsOutline(const CustomConvexNode* node, const VuVec& origin,
                             const VuVec& direction, VuVec* out) {
    if (!node || node->VertexCount() < 3)
        return false;
    const CustomConvexNodeVertex* first = node->vertices.Head();
    // Splits the outline into triangles that share the first vertex, n - 2 of them for n vertices.
    // A convex outline is assumed, as the fan of a concave one also covers ground outside it.
    for (const CustomConvexNodeVertex* b = first->Next(); b && b->Next(); b = b->Next()) {
        // The fan routine takes its apex last.
        const VuVec triangle[3] = {b->position, b->Next()->position, first->position};
        // The search ends at the first triangle hit in list order, and out belongs to that one.
        if (ConvexNode::IntersectSegmentFan(triangle, 3, origin, direction, out))
            return true;
    }
    return false;
}

void Poly_Centroid(const void* polygon, VuVec* out) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    QoVec sum = {0.0f, 0.0f, 0.0f};
    const void* p = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        p = cb->next(polygon, p, true);
        QoVecAdd(&sum, &sum, cb->position(polygon, p));
    }
    // An empty polygon gives the origin instead of a division by zero.
    const float scale = n > 0 ? 1.0f / float(n) : 0.0f;
    out->Set(sum.x * scale, sum.y * scale, sum.z * scale, 1.0f);
}

// The distance from the vertex mean to the farthest vertex, not the smallest enclosing circle.
// Squared distances are compared so that one root at the end is enough.
float Poly_Radius(const void* polygon) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    VuVec centre;
    Poly_Centroid(polygon, &centre);
    float largest = 0.0f;
    const void* p = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        p = cb->next(polygon, p, true);
        largest = QoFMax(largest, QoVecDistSqrOnly(cb->position(polygon, p), &centre));
    }
    return std::sqrt(largest);
}

// True when vertices lie strictly on both sides of the plane, moved along n by offset. A polygon
// that merely touches the plane does not count. With n not of unit length, offset is measured in
// multiples of that length.
bool Poly_StraddlesPlane(const void* polygon, const QoVec& point, const QoVec& n, float offset) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t count = polygon ? cb->count(polygon) : 0;
    bool above = false, below = false;
    const void* p = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        p = cb->next(polygon, p, true);
        const float d = Poly_PlaneDistance(n, *cb->position(polygon, p), point) - offset;
        above = above || d > 0.0f;
        below = below || d < 0.0f;
    }
    return above && below;
}

// Measures in the projected plane, ignoring the third axis. For a = (0,0), b = (4,0) and p =
// (7,4), t is 28 / 16 = 1.75. Clamped to 1 the distance is 5, unclamped it is 4, the distance to
// the endless line.
float Poly_PlaneDistanceToSegment(const QoVec& p, const QoVec& a, const QoVec& b, bool clamp) {
    const int32_t u = PolyEarsU(), v = PolyEarsV();
    const float abu = PolyPlane_Coord(b, u) - PolyPlane_Coord(a, u);
    const float abv = PolyPlane_Coord(b, v) - PolyPlane_Coord(a, v);
    const float apu = PolyPlane_Coord(p, u) - PolyPlane_Coord(a, u);
    const float apv = PolyPlane_Coord(p, v) - PolyPlane_Coord(a, v);
    const float length = abu * abu + abv * abv;
    float t = length > 0.0f ? (apu * abu + apv * abv) / length : 0.0f;
    if (clamp)
        t = Geo_Clamp01(t);
    const float du = apu - t * abu, dv = apv - t * abv;
    return std::sqrt(du * du + dv * dv);
}

bool Poly_WithinBox(const QoVec& a, const QoVec& b, const QoVec& tolerance) {
    return QoFabs(a.x - b.x) <= tolerance.x && QoFabs(a.y - b.y) <= tolerance.y &&
           QoFabs(a.z - b.z) <= tolerance.z;
}

// The length of a-b between the projections of p and q. Parameters of 0.2 and 1.3 on a length of
// 10 become 0.2 and 1 and give 8, and two points beyond the same end give 0.
float Poly_ProjectedGap(const QoVec& a, const QoVec& b, const QoVec& p, const QoVec& q) {
    QoVec ab;
    QoVecSub(&ab, &b, &a);
    const float gap = Geo_Clamp01(PolyEarsParam(a, b, p)) - Geo_Clamp01(PolyEarsParam(a, b, q));
    return QoFabs(gap) * QoVecMag(&ab);
}

char Poly_SegmentTouchAtEnd(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                            QoVec* p) {
    // Each row tests one end against the other segment: c and d on a-b, then a and b on c-d. The
    // first hit wins.
    const QoVec* ends[4][3] = {{&c, &a, &b}, {&d, &a, &b}, {&a, &c, &d}, {&b, &c, &d}};
    for (const auto& e : ends) {
        if (Poly_IsCollinearBetween(*e[1], *e[2], *e[0], kPolyEarsEpsilon)) {
            *p = *e[0];
            return 'v';
        }
    }
    QoVec q;
    // Just the point is kept and the code is dropped, so '?' does not tell whether the segments
    // cross.
    Poly_SegmentIntersect2D(a, b, c, d, p, &q);
    return '?';
}

char Poly_ClassifySegment(const void* polygon, const QoVec& a, const QoVec& b) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    bool side = false;
    const void* q = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n; ++i) {
        const void* r = cb->next(polygon, q, true);
        const VuVec& from = *cb->position(polygon, q);
        // A vertex on the segment outranks a touched side, so it returns at once. The side result
        // has to wait until all vertices have been looked at.
        if (Poly_IsCollinearBetween(a, b, from, kPolyEarsEpsilon))
            return 'V';
        side = side || Poly_SegmentsTouch(a, b, from, *cb->position(polygon, r));
        q = r;
    }
    if (side)
        return 'E';
    // No side is touched at this point, so the segment is wholly inside or wholly outside and
    // testing one end is enough.
    return n >= 3 && PolyEarsContains(polygon, a) ? 'F' : 0;
}

int32_t Poly_CollinearOverlap(const QoVec& a, const QoVec& b, const QoVec& c, const QoVec& d,
                              QoVec* p, QoVec* q) {
    if (!PolyPlane_Collinear(a, b, c) || !PolyPlane_Collinear(a, b, d))
        return 0;
    float t0 = PolyEarsParam(a, b, c), t1 = PolyEarsParam(a, b, d);
    // Sorting makes p the end nearer to a, whichever way c-d runs. With a at 0, b at 10, c at 14
    // and d at 6, the parameters 1.4 and 0.6 are swapped and clamped, giving 6 and 10.
    if (t0 > t1) {
        const float swap = t0;
        t0 = t1, t1 = swap;
    }
    // Segments that meet in one point pass this test and give p equal to q.
    if (t1 < 0.0f || t0 > 1.0f)
        return 0;
    QoVec ab;
    QoVecSub(&ab, &b, &a);
    QoVecAddScaled(p, &a, &ab, Geo_Clamp01(t0));
    QoVecAddScaled(q, &a, &ab, Geo_Clamp01(t1));
    return 101;
}

// The signed distance of a from the plane through b, positive on the side n points to. It is a
// true distance for a unit n, otherwise it is scaled by the length of n.
float Poly_PlaneDistance(const QoVec& n, const QoVec& a, const QoVec& b) {
    QoVec ab;
    QoVecSub(&ab, &a, &b);
    return QoVecDot(&n, &ab);
}

bool Poly_AbovePlane(const QoVec& n, const QoVec& a, const QoVec& b) {
    return Poly_PlaneDistance(n, a, b) > 0.0f;
}

// A point in the plane counts as not above it. A segment from the plane upwards therefore crosses,
// one from the plane downwards does not.
bool Poly_SegmentCrossesPlane(const QoVec& n, const QoVec& a0, const QoVec& a1, const QoVec& b) {
    return Poly_AbovePlane(n, a0, b) != Poly_AbovePlane(n, a1, b);
}

bool Poly_PlaneCrossing(const QoVec& n, const QoVec& a0, const QoVec& a1, const QoVec& b,
                        QoVec* out) {
    const float d0 = Poly_PlaneDistance(n, a0, b);
    const float d1 = Poly_PlaneDistance(n, a1, b);
    // This covers a segment parallel to the plane, including one lying in it, and keeps the
    // division below from a zero divisor.
    if (d0 == d1)
        return false;
    // Distances of 3 and -1 give 3 / 4 = 0.75. The length of n cancels out, so it need not be a
    // unit vector.
    const float t = d0 / (d0 - d1);
    if (t < 0.0f || t > 1.0f)
        return false;
    QoVec along;
    QoVecSub(&along, &a1, &a0);
    QoVecAddScaled(out, &a0, &along, t);
    return true;
}

// Gathers the ends that lie inside and the crossings with the sides, then returns the two
// outermost along a-b. The result is one piece in the direction from a to b, whatever the outline
// does in between.
bool Poly_ClipSegment(const void* polygon, const QoVec& a, const QoVec& b, QoVec* outA,
                      QoVec* outB) {
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t n = polygon ? cb->count(polygon) : 0;
    const bool aInside = PolyEarsContains(polygon, a);
    const bool bInside = PolyEarsContains(polygon, b);
    if (aInside && bInside) {
        *outA = a;
        *outB = b;
        return true;
    }
    PolyEarsExtremes found;
    QoVecSub(&found.direction, &b, &a);
    if (aInside)
        found.Add(a);
    if (bInside)
        found.Add(b);
    const void* q = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < n; ++i) {
        const void* r = cb->next(polygon, q, true);
        QoVec p, unused;
        const VuVec& from = *cb->position(polygon, q);
        const VuVec& to = *cb->position(polygon, r);
        // p is already held within a-b, so its distance to the side settles whether both segments
        // share it. Sides parallel to a-b give 'e' and add nothing; the sides next to them supply
        // the corners.
        const char code = Poly_SegmentIntersect2D(a, b, from, to, &p, &unused);
        // 'v' also stands for an end on the other's line beyond the other
        // segment: only a point on the side itself counts.
        if ((code == 'v' || code == '1') &&
            Poly_PlaneDistanceToSegment(p, from, to, true) < kPolyEarsApart)
            found.Add(p);
        q = r;
    }
    if (found.count < 2)
        return false;
    *outA = found.low;
    *outB = found.high;
    return true;
}

// Finds the first side that runs along a-b and inserts those ends of the segment that fall inside
// it. The ring stores the pointers themselves, so a and b must outlive their use there.
bool Poly_InsertSegmentOnSide(CMList<VuVec*>* ring, VuVec* a, VuVec* b) {
    if (!ring || !a || !b || !ring->Head())
        return false;
    QoVec ab;
    QoVecSub(&ab, b, a);
    const float length = QoVecMag(&ab);
    if (!(length > 0.001f))
        return false;
    for (auto* node = ring->Head(); node; node = PolyEarsRing::NodeOf(node->next)) {
        const VuVec& q = *node->value;
        const VuVec& r = *PolyRing_Next(ring, node)->value;
        // The distances of both side ends from the endless line through a and b are added up, so a
        // tilted side fails as well as a shifted one.
        if (Poly_DistanceToLine(q, *a, ab, false, nullptr) +
                Poly_DistanceToLine(r, *a, ab, false, nullptr) >
            0.001f)
            continue;
        // The side and the segment must share more than a touch.
        const float t0 = Geo_Clamp01(PolyEarsParam(*a, *b, q));
        const float t1 = Geo_Clamp01(PolyEarsParam(*a, *b, r));
        // Side ends at parameters 0.2 and 1.4 on a segment of length 10 are clamped to 0.2 and 1
        // and overlap by 8.
        const float overlap = QoFabs(t1 - t0) * length;
        QoVec qr;
        QoVecSub(&qr, &r, &q);
        const float side = QoVecMag(&qr);
        // The second bound scales with the shorter of the two, so long segments need more than the
        // fixed minimum.
        if (!(overlap > 0.001f) || !(overlap > 0.01f * QoFMin(length, side)))
            continue;
        VuVec* points[2] = {a, b};
        // Now the roles are turned round: a and b are measured along the side. The swap below puts
        // them in the side's own direction, which keeps the ring in order after insertion.
        float params[2] = {PolyEarsParam(q, r, *a), PolyEarsParam(q, r, *b)};
        if (params[1] < params[0]) {
            points[0] = b, points[1] = a;
            const float swap = params[0];
            params[0] = params[1], params[1] = swap;
        }
        bool inserted = false;
        PolyEarsRing::Node* after = node;
        for (int32_t i = 0; i < 2; ++i) {
            // Ends at or beyond a corner of the side add nothing, as they would fold the outline
            // or double a vertex.
            if (params[i] <= 0.0f || params[i] >= 1.0f || !PolyEarsApart(*points[i], q) ||
                !PolyEarsApart(*points[i], r))
                continue;
            if (PolyEarsRing::Node* added = ring->AddAfter(points[i], after)) {
                // The second point must follow the first, not the side's start, or the two would
                // end up reversed.
                after = added;
                inserted = true;
            }
        }
        // The search stops at this side even when nothing went in, for instance when the segment
        // covers the whole side.
        return inserted;
    }
    return false;
}

namespace {

// Runs the insertion over each node's outline and sets the outline anew
// where it grew.
template <class Insert>
int32_t PolyEarsOverNodes(const CMList<ConvexNode*>& nodes, Insert insert) {
    Poly_SetCallbacks(&PolyCallbacks_NodeVertices);
    int32_t changed = 0;
    for (auto* l = nodes.Head(); l; l = CMList<ConvexNode*>::NodeOf(l->next)) {
        ConvexNode* node = l->value;
        if (!node)
            continue;
        PolyEarsRing ring;
        node->GetVertexList(&ring);
        // A node counts as changed when the ring grew and the node also accepted the new outline.
        // Otherwise the loop just goes on to the next one.
        if (insert(&ring) && node->SetVertices(ring))
            ++changed;
    }
    return changed;
}

}  // namespace

// The loop does not stop at the first hit, so a point on a side shared by two nodes is offered to
// both.
int32_t PolyList_InsertPointOnSides(const CMList<ConvexNode*>& nodes, VuVec* point) {
    return PolyEarsOverNodes(
        nodes, [point](PolyEarsRing* ring) { return Poly_InsertPointOnSide(ring, point); });
}

int32_t PolyList_InsertSegmentOnSides(const CMList<ConvexNode*>& nodes, VuVec* a, VuVec* b) {
    return PolyEarsOverNodes(
        nodes, [a, b](PolyEarsRing* ring) { return Poly_InsertSegmentOnSide(ring, a, b); });
}

namespace {

// Finds the two ends of the line along which a plane cuts the polygon, optionally widened by a
// copy of the polygon moved by shift.
bool PolyEarsPlaneCut(const void* polygon, const QoVec& point, const QoVec& n, float shift,
                      bool shifted, VuVec* outA, VuVec* outB) {
    // The test is made on the unmoved polygon, so a plane that meets just the moved copy gives
    // false.
    if (!Poly_StraddlesPlane(polygon, point, n))
        return false;
    const PolyCallbacks* cb = Poly_GetCallbacks();
    const int32_t count = cb->count(polygon);
    VuVec normal;
    Poly_Normal(polygon, &normal);
    PolyEarsExtremes found;
    // The cut lies in both planes and so runs along the cross product of their normals. The
    // extremes along it are the ends of the cut, and outA is the one with the lower key.
    QoVecCross(&found.direction, &n, &normal);
    QoVec offset = {0.0f, 0.0f, 0.0f};
    if (shifted) {
        const QoVec up = {0.0f, 1.0f, 0.0f};
        QoVec across, away;
        // Crossing with the normal twice turns the up vector into the polygon's own plane,
        // pointing down the slope. A positive shift moves the copy downhill and a negative one
        // uphill.
        QoVecCross(&across, &normal, &up);
        QoVecCross(&away, &normal, &across);
        QoVecNorm(&away, &away);
        QoVecScale(&offset, &away, shift);
    }
    const void* p = cb->next(polygon, nullptr, true);
    for (int32_t i = 0; i < count; ++i) {
        const void* q = cb->next(polygon, p, true);
        const VuVec& from = *cb->position(polygon, p);
        const VuVec& to = *cb->position(polygon, q);
        PolyEarsPlaneCross(from, to, point, n, &found);
        // The moved sides and the links from each corner to its moved copy are cut too, so the
        // result spans the original, the copy and the strip between them.
        if (shifted) {
            QoVec from2, to2;
            QoVecAdd(&from2, &from, &offset);
            QoVecAdd(&to2, &to, &offset);
            PolyEarsPlaneCross(from2, to2, point, n, &found);
            PolyEarsPlaneCross(from, from2, point, n, &found);
        }
        p = q;
    }
    if (found.count == 0)
        return false;
    outA->Set(found.low.x, found.low.y, found.low.z, 1.0f);
    outB->Set(found.high.x, found.high.y, found.high.z, 1.0f);
    return true;
}

}  // namespace

bool Poly_PlaneCut(const void* polygon, const QoVec& point, const QoVec& n, VuVec* outA,
                   VuVec* outB) {
    return PolyEarsPlaneCut(polygon, point, n, 0.0f, false, outA, outB);
}

bool Poly_PlaneCutShifted(const void* polygon, const QoVec& point, const QoVec& n, float shift,
                          VuVec* outA, VuVec* outB) {
    return PolyEarsPlaneCut(polygon, point, n, shift, true, outA, outB);
}

// The direction need not have unit length. With clamp the closest point stays between origin and
// origin + direction, without it the line is endless.
float Poly_DistanceToLine(const QoVec& p, const QoVec& origin, const QoVec& direction, bool clamp,
                          QoVec* closest) {
    QoVec rel, at;
    QoVecSub(&rel, &p, &origin);
    const float length = QoVecDot(&direction, &direction);
    // Without a direction the closest point is the origin itself.
    float t = length > 0.0f ? QoVecDot(&rel, &direction) / length : 0.0f;
    if (clamp)
        t = Geo_Clamp01(t);
    QoVecAddScaled(&at, &origin, &direction, t);
    if (closest)
        *closest = at;
    return std::sqrt(QoVecDistSqrOnly(&p, &at));
}

// True when p lies inside a convex outline and farther than margin from its sides. The points must
// wind so that side cross axis points outwards.
bool Poly_InsideConvexWithMargin(const VuVec* points, int32_t count, const QoVec& p,
                                 const QoVec& axis, float margin) {
    if (!points || count < 3)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const VuVec& q = points[i];
        const VuVec& r = points[(i + 1) % count];
        QoVec qr, qp, n;
        QoVecSub(&qr, &r, &q);
        QoVecSub(&qp, &p, &q);
        QoVecCross(&n, &qr, &axis);
        QoVecNorm(&n, &n);
        const float d = QoVecDot(&n, &qp);
        // Here p is outside this side by more than the margin, which rules it out whatever the
        // other sides say.
        if (d > margin)
            return false;
        const float along = QoVecDot(&qp, &qr);
        // Rejects a point close to the side's line, but just along the stretch of the side itself.
        // The product along is 0 at q and the squared side length at r, so a side of length 4 runs
        // from 0 to 16.
        if (d >= -margin && along >= -margin && along < margin + QoVecDot(&qr, &qr))
            return false;
    }
    return true;
}
