/*
 * Turns a grid of tiles with four corner heights each into triangles for collision queries. The
 * constructor or Init sets up the tile array, and UpdateExtents derives the half sizes and height
 * range that the corner, bounds and box code reads. A box query goes through CellRange, which maps
 * the world box to columns and rows; CollectInBox then builds triangles for those tiles, while
 * ListChildrenInBox only reports indices. Tile memory is borrowed or pool-owned, as ownsTiles
 * records. Writing heights through GetTile or SetTile does not refresh the range, so UpdateExtents
 * has to follow.
 */
#include "physics/collision/tilemapgeom.h"

#include "physics/collision/geomlist.h"
#include "physics/collision/pholmclip.h"
#include "physics/collision/trianglegeom.h"
#include "physics/pholmpool.h"

#include "davade/qomath/qorand.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kTilemapGrow = 0.005f;
// Edge heights no further apart than this count as level and get no wall.
constexpr float kTilemapStep = 1.1920929e-7f;

// The pool class follows from the tile count alone, so a block can be freed correctly only while
// columns and rows still hold the counts it was allocated with.
inline uint32_t tilemapClass(int tileCount) {
    return PholmPoolClassOf(size_t(tileCount) * sizeof(PholmTile));
}

// v clamped to [lo, hi] before it becomes an int (NaN gives lo).
inline int tilemapClamp(float v, int lo, int hi) {
    // The test is negated so that NaN, which fails every ordered comparison, takes the lower bound
    // too. The conversion at the end then sees only values between lo and hi; converting a float
    // outside the range of int is undefined.
    if (!(v > float(lo)))
        return lo;
    if (v >= float(hi))
        return hi;
    return int(v);
}

// The step wall between this tile's edge a-b and the neighbour's edge c-d
// (c under or over a, d under or over b).
void tilemapStepWall(const PholmVec& a, const PholmVec& b, const PholmVec& c, const PholmVec& d,
                     PholmGeomList* list) {
    const bool first = std::fabs(a.y - c.y) > kTilemapStep;
    const bool second = std::fabs(b.y - d.y) > kTilemapStep;
    if (!first && !second)
        return;  // level edges, the common case: no wall to shape
    const QoSimdVec va = PholmLoad(a), vb = PholmLoad(b), vc = PholmLoad(c), vd = PholmLoad(d);
    float u, v;
    PholmClosestSegmentParams(a, PholmStore(vb - va), c, PholmStore(vd - vc), &u, &v);
    PholmVec tip = b, base = c;  // the edges do not cross: (a, c, b) and (d, b, c)
    // The meeting point becomes a corner of both triangles. With a and b at heights 0 and 2 and c
    // and d both at 1, u is 0.5 and the wall splits into two triangles that touch at mid-edge.
    if (u > 0.0f && u < 1.0f) {
        tip = base = PholmStorePoint(va + (vb - va) * QoSimdVec(_mm_set1_ps(u)));
    }
    // Swapping which edge is higher reverses the winding, so with the corner order
    // AddTileTriangles passes, each one-sided triangle faces the lower tile.
    if (first)
        list->AddTriangle(a, c, tip, nullptr);
    if (second)
        list->AddTriangle(d, b, base, nullptr);
}

}  // namespace

bool PholmTileMapData::IsValid() const {
    // Both counts are int16, so the product is at most 32767 x 32767 = 1073676289 and fits an
    // int32. An empty grid passes without a tile list, but its cell sizes must still be positive.
    if (columns < 0 || rows < 0 || tileCount < 0 || int32_t(columns) * rows > tileCount)
        return false;
    if (columns && rows && !tiles)
        return false;
    return std::isfinite(cellX) && std::isfinite(cellZ) && cellX > 0.0f && cellZ > 0.0f;
}

TileMapGeom::TileMapGeom()
    : Geom(kPholmGeomTileMap),
      halfWidth(0.0f),
      halfDepth(0.0f),
      lowest(0.0f),
      highest(0.0f),
      cellX(0.0f),
      cellZ(0.0f),
      columns(0),
      rows(0),
      tiles(nullptr),
      ownsTiles(0) {
    SetFlags(kPholmGeomQueryable);
}

TileMapGeom::TileMapGeom(const PholmTileMapData* data) : TileMapGeom() {
    if (data->IsValid() && data->columns && data->rows) {
        cellX = data->cellX;
        cellZ = data->cellZ;
        columns = data->columns;
        rows = data->rows;
        const int n = columns * rows;
        // Without copy the shape works on the caller's array, which has to outlive it and which
        // SetTile then writes into. With copy, a failed allocation leaves tiles null and
        // UpdateExtents sets the counts back to 0.
        if (!data->copy) {
            tiles = const_cast<PholmTile*>(data->tiles);
        } else if ((tiles = static_cast<PholmTile*>(PholmPool_Alloc(tilemapClass(n))))) {
            std::memcpy(tiles, data->tiles, size_t(n) * sizeof(PholmTile));
            ownsTiles = 1;
        }
    }
    UpdateExtents();
}

TileMapGeom::~TileMapGeom() { FreeTiles(); }

// Has to run before columns and rows change, because the size class is worked out from them; Init
// keeps to that order. Clearing both fields makes a second call do nothing.
void TileMapGeom::FreeTiles() {
    if (ownsTiles && tiles)
        PholmPool_Free(tiles, tilemapClass(columns * rows));
    tiles = nullptr;
    ownsTiles = 0;
}

void TileMapGeom::Init(float width, float depth, int columnCount, int rowCount) {
    FreeTiles();
    columns = rows = 0;
    // Larger counts would not fit the int16 fields. Those fields stay 0 until the allocation
    // succeeds, so a refused size or a full pool leaves an empty grid.
    if (columnCount > 0 && rowCount > 0 && columnCount <= 0x7FFF && rowCount <= 0x7FFF) {
        const int n = columnCount * rowCount;
        tiles = static_cast<PholmTile*>(PholmPool_Alloc(tilemapClass(n)));
        if (tiles) {
            std::memset(tiles, 0, size_t(n) * sizeof(PholmTile));
            ownsTiles = 1;
            columns = int16_t(columnCount);
            rows = int16_t(rowCount);
            cellX = width / float(columnCount);
            cellZ = depth / float(rowCount);
        }
    }
    UpdateExtents();
}

void TileMapGeom::InitRandom(float width, float depth, int columnCount, int rowCount, float base,
                             float spread) {
    Init(width, depth, columnCount, rowCount);
    for (int i = 0, n = columns * rows; i < n; ++i) {
        const float level = base * QoRandFloat();
        for (float& h : tiles[i].h) {
            // Both numbers are drawn whichever branch is taken, so a tile uses nine: one for its
            // level and two per corner. With level 4 and spread -8, r1 = 0.75 gives -2 and the
            // corner becomes 0.
            const float r1 = QoRandFloat();
            const float r2 = QoRandFloat();
            h = spread * r1 + level < 0.0f ? 0.0f : level + spread * r2;
        }
    }
    // Init measured the range while the heights were still 0, so it is measured again.
    UpdateExtents();
}

void TileMapGeom::UpdateExtents() {
    if (!tiles) {
        columns = rows = 0;
        cellX = cellZ = 0.0f;
        lowest = highest = 0.0f;
        return;
    }
    halfWidth = cellX * 0.5f * float(columns);
    halfDepth = cellZ * 0.5f * float(rows);
    lowest = kPholmFloatMax;
    highest = -kPholmFloatMax;
    for (int i = 0, n = columns * rows; i < n; ++i)
        for (float h : tiles[i].h) {
            lowest = h < lowest ? h : lowest;
            highest = h > highest ? h : highest;
        }
}

void TileMapGeom::GetGridSize(int16_t* columnCount, int16_t* rowCount) const {
    *columnCount = columns;
    *rowCount = rows;
}

PholmTile* TileMapGeom::GetTile(int column, int row) {
    if (!tiles || column < 0 || column >= columns || row < 0 || row >= rows)
        return nullptr;
    return &tiles[GetTileIndex(column, row)];
}

void TileMapGeom::SetTile(int column, int row, const PholmTile& tile) {
    if (PholmTile* t = GetTile(column, row))
        *t = tile;
}

bool TileMapGeom::GetTileCorners(int column, int row, PholmVec* p0, PholmVec* p1, PholmVec* p2,
                                 PholmVec* p3) const {
    if (!tiles || column < 0 || column >= columns || row < 0 || row >= rows)
        return false;
    const float* h = tiles[GetTileIndex(column, row)].h;
    // Column 0 starts at minus the half width: with 4 columns of width 2, column 0 starts at -4
    // and column 3 at 2.
    const float x0 = float(column) * cellX - halfWidth, z0 = float(row) * cellZ - halfDepth;
    const float x1 = x0 + cellX, z1 = z0 + cellZ;
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const auto world = [&m](float x, float y, float z) {
        return PholmStorePoint(PholmTransform(m, QoSimdVec(_mm_setr_ps(x, y, z, 1.0f))));
    };
    *p0 = world(x0, h[0], z0);
    *p1 = world(x0, h[1], z1);
    *p2 = world(x1, h[2], z1);
    *p3 = world(x1, h[3], z0);
    return true;
}

void TileMapGeom::AddTileTriangles(int column, int row, PholmGeomList* list) const {
    PholmVec p0, p1, p2, p3;
    if (!GetTileCorners(column, row, &p0, &p1, &p2, &p3))
        return;
    list->AddTriangle(p0, p1, p2, nullptr);
    list->AddTriangle(p0, p2, p3, nullptr);
    // Neighbour corners reuse this tile's world x and z and add only the matrix's y offset to
    // their heights. That agrees with GetTileCorners as long as the matrix neither tilts the grid
    // nor scales its heights.
    const float lift = matrix->m[3][1];
    // A tile looks only towards the next column and row, so a shared edge is walled once, by the
    // tile with the lower index. The next column's h[1] and h[0] lie on this tile's P2 and P3.
    if (column + 1 < columns) {
        const float* next = tiles[GetTileIndex(column + 1, row)].h;
        const PholmVec s = {p2.x, lift + next[1], p2.z, 1.0f};
        const PholmVec r = {p3.x, lift + next[0], p3.z, 1.0f};
        tilemapStepWall(p2, p3, s, r, list);
    }
    if (row + 1 < rows) {
        const float* next = tiles[GetTileIndex(column, row + 1)].h;
        const PholmVec r = {p1.x, lift + next[0], p1.z, 1.0f};
        const PholmVec s = {p2.x, lift + next[3], p2.z, 1.0f};
        tilemapStepWall(p1, p2, r, s, list);
    }
}

void TileMapGeom::GetBounds(PholmVec* min, PholmVec* max) const {
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    // The height range matters only when a tilted matrix leans it into x or z, since y is opened
    // to the float limits below.
    const float cy = (lowest + highest) * 0.5f, ey = (highest - lowest) * 0.5f;
    const __m128 abs = QoSimdVec::AbsMask.v;
    const QoSimdVec ext = QoSimdVec(_mm_and_ps(m.r0.v, abs)) * QoSimdVec(_mm_set1_ps(halfWidth)) +
                          QoSimdVec(_mm_and_ps(m.r1.v, abs)) * QoSimdVec(_mm_set1_ps(ey)) +
                          QoSimdVec(_mm_and_ps(m.r2.v, abs)) * QoSimdVec(_mm_set1_ps(halfDepth));
    const QoSimdVec c = PholmTransform(m, QoSimdVec(_mm_setr_ps(0.0f, cy, 0.0f, 1.0f)));
    *min = PholmStorePoint(c - ext);
    *max = PholmStorePoint(c + ext);
    min->y = -kPholmFloatMax;
    max->y = kPholmFloatMax;
}

bool TileMapGeom::CellRange(const PholmVec& min, const PholmVec& max, float grow, int* c0, int* c1,
                            int* r0, int* r1) const {
    if (!tiles || !(cellX > 0.0f) || !(cellZ > 0.0f))
        return false;
    // Dot products with the matrix rows undo its rotation, which relies on rows of unit length.
    // Adding the half sizes then measures from the grid's corner, so the grid runs from 0 to twice
    // the half size.
    const QoSimdMtx m = PholmLoadMtx(*matrix);
    const QoSimdVec half = QoSimdVec(_mm_set1_ps(0.5f));
    const QoSimdVec c = (PholmLoad(min) + PholmLoad(max)) * half - m.r3;
    const QoSimdVec e = (PholmLoad(max) - PholmLoad(min)) * half;
    const QoSimdVec rx = m.r0, rz = m.r2;
    const float cx = PholmDot3(c, rx) + halfWidth, cz = PholmDot3(c, rz) + halfDepth;
    const float ex = PholmDot3(QoSimdVec(_mm_and_ps(rx.v, QoSimdVec::AbsMask.v)), e) + grow;
    const float ez = PholmDot3(QoSimdVec(_mm_and_ps(rz.v, QoSimdVec::AbsMask.v)), e) + grow;
    const float x0 = cx - ex, x1 = cx + ex, z0 = cz - ez, z1 = cz + ez;
    // A box that reaches no cell yields nothing (NaN included).
    if (!(x1 >= 0.0f && x0 <= 2.0f * halfWidth && z1 >= 0.0f && z0 <= 2.0f * halfDepth))
        return false;
    *c0 = tilemapClamp(std::floor(x0 / cellX), 0, columns);
    *r0 = tilemapClamp(std::floor(z0 / cellZ), 0, rows);
    *c1 = tilemapClamp(std::ceil(x1 / cellX) - 1.0f, 0, columns - 1);
    *r1 = tilemapClamp(std::ceil(z1 / cellZ) - 1.0f, 0, rows - 1);
    // The start may be clamped to one past the last cell, so a box that only touches the far edge
    // gives an empty range: with 4 columns of width 2, x0 = 8 gives c0 = 4 and c1 = 3. The ceil -
    // 1 keeps a box ending at x1 = 4 out of column 2.
    return *c0 <= *c1 && *r0 <= *r1;
}

void TileMapGeom::CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                               uint16_t) {
    int c0, c1, r0, r1;
    // With cells of width 1, a box from grid x 2.0 to 2.5 covers column 2 alone; grown to start at
    // 1.995 it also takes column 1, the tile that makes the step wall at x = 2.
    if (!CellRange(min, max, kTilemapGrow, &c0, &c1, &r0, &r1))
        return;
    // Triangles already in the list keep their fields; only those appended from here on are
    // labelled and numbered, step walls included.
    const int first = list->count;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            AddTileTriangles(c, r, list);
    for (int i = first; i < list->count; ++i) {
        auto* t = static_cast<TriangleGeom*>(list->items[i]);
        t->body = body;
        t->userByte = userByte;
        t->material = material;
        t->category = category;
        t->owner = this;
        t->userId = i - first;
    }
}

void TileMapGeom::ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                                    uint16_t) {
    int c0, c1, r0, r1;
    if (!CellRange(min, max, 0.0f, &c0, &c1, &r0, &r1))
        return;
    // In a 4 x 3 grid, tile (1, 2) has index 9 and reports 9 and 21. Step walls get no index, and
    // a refused Append ends the listing.
    const int n = columns * rows;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) {
            const int index = GetTileIndex(c, r);
            if (!list->Append(index) || !list->Append(index + n))
                return;
        }
}
