// TileMapGeom (kind 13): a rectangular grid of rectangular tiles, each with
// four corner heights, centred on its matrix's origin in x and z. The level
// builder makes one for a user-built level's terrain and writes its heights;
// the AI graph builder reads the grid through the accessors; bodies collide
// with it through the triangles it gathers in a box: each tile's two surface
// triangles, and the step walls that close the vertical gaps where
// neighbouring tiles' shared edges differ in height.
//
// Tile (c, r) spans x from c x cell x - half width and z from r x cell z -
// half depth, one cell further each; its corners are P0 = (x0, h0, z0), P1 =
// (x0, h1, z0 + cell z), P2 = (x0 + cell x, h2, z0 + cell z), P3 = (x0 + cell
// x, h3, z0), and it is stored at index c + r x columns.
#pragma once

#include "physics/collision/geom.h"

#include <cstdint>

struct PholmTile {
    float h[4];
};
static_assert(sizeof(PholmTile) == 16);

// The tile-map record of the scene data, with the length of its tile list.
struct PholmTileMapData {
    const PholmTile* tiles;
    float cellX;
    float cellZ;
    int16_t columns;
    int16_t rows;
    uint8_t copy;  // the shape takes a copy of the tiles of its own
    int32_t tileCount;

    // Counts not negative, columns x rows tiles inside the tile list, cell
    // sizes above 0 and finite.
    bool IsValid() const;
};

class TileMapGeom : public Geom {
public:
    // Kind 13, flags 2, no tiles.
    TileMapGeom();
    // Cell sizes, counts and tiles from the record (a copy of the tiles when
    // it asks for one), then the extents; a record that IsValid refuses
    // gives a shape without tiles.
    explicit TileMapGeom(const PholmTileMapData* data);
    TileMapGeom(const TileMapGeom&) = delete;
    // Frees the tiles when it owns them.
    ~TileMapGeom() override;

    // A grid of its own of columns x rows tiles, all heights 0, over width x
    // depth; no tiles when a count is not positive or the pool has no room.
    void Init(float width, float depth, int columnCount, int rowCount);
    // Init, then random corner heights: per tile a level base x r, per corner
    // 0 when spread x r1 + level < 0, else level + spread x r2 (r, r1, r2
    // from QoRandFloat).
    void InitRandom(float width, float depth, int columnCount, int rowCount, float base,
                    float spread);
    // Half sizes and the height range from the tiles; without tiles the
    // counts, cell sizes and height range become 0.
    void UpdateExtents();

    void GetGridSize(int16_t* columnCount, int16_t* rowCount) const;
    int GetTileIndex(int column, int row) const { return column + row * columns; }
    // The tile record, or null outside the grid.
    PholmTile* GetTile(int column, int row);
    // Nothing outside the grid.
    void SetTile(int column, int row, const PholmTile& tile);
    // The corners P0 to P3 in world space (w = 1); false outside the grid.
    bool GetTileCorners(int column, int row, PholmVec* p0, PholmVec* p1, PholmVec* p2,
                        PholmVec* p3) const;
    // Appends the tile's two triangles and its step walls towards the next
    // column and the next row.
    void AddTileTriangles(int column, int row, PholmGeomList* list) const;

    void DebugDraw() override {}
    Geom* Clone() const override { return nullptr; }
    // Through the matrix in x and z, unbounded in y.
    void GetBounds(PholmVec* min, PholmVec* max) const override;
    Geom* GetChild(int) override { return nullptr; }
    // The triangles of the tiles the box (grown by 0.005 in x and z) reaches,
    // with the shape's entity, user byte, material and category, owner the
    // tile map and user ids counting from 0 in each call. The mask is not
    // used.
    void CollectInBox(const PholmVec& min, const PholmVec& max, PholmGeomList* list,
                      uint16_t mask) override;
    // Each tile's index and its index plus columns x rows; the mask is not
    // used.
    void ListChildrenInBox(const PholmVec& min, const PholmVec& max, PholmIndexList* list,
                           uint16_t mask) override;

    float halfWidth;
    float halfDepth;
    float lowest;
    float highest;
    float cellX;
    float cellZ;
    int16_t columns;
    int16_t rows;
    PholmTile* tiles;
    uint8_t ownsTiles;

private:
    // The columns and rows a world box reaches, its local x and z grown by
    // `grow`; false when it reaches no cell.
    bool CellRange(const PholmVec& min, const PholmVec& max, float grow, int* c0, int* c1, int* r0,
                   int* r1) const;
    void FreeTiles();
};
