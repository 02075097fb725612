// The graph made from a level's tile map (NavMesh::Build): its settings and
// the build record.
//
// The build merges tiles of equal class and smooth ground into rectangles,
// one node each, joins neighbouring rectangles by plain edges where the
// ground continues within a step, by jump links where it rises further and
// by gap-jump links across narrow pits, and finalises the graph.
#pragma once

#include "dovidaz/ai/PolyEars.h"

#include <cstdint>

class ConvexNode;
class TileMapGeom;

// The navigation bounds in x and z: tiles whose centre lies outside are left
// out of the graph. The game sets them right before it asks for a rebuild;
// until then (and after TileNavResetForTests) they hold every point.
void NavMesh_SetBounds(float minX, float minZ, float maxX, float maxZ);

// Tile classes of the build record.
enum : int32_t {
    kTileNavWalkable = 0,        // before merging
    kTileNavExcluded = 1,        // outside the bounds, or so classified
    kTileNavNoNode = 2,          // classified as having no node
    kTileNavReachedOnly = 3,     // a node that other rectangles lead into
    kTileNavMerged = 4,          // walkable and merged
    kTileNavMarkedReached = -1,  // class 3 already in a rectangle (between the passes)
};

// One rectangle of merged tiles and its node (null when none could be had).
struct NavMeshRect {
    ConvexNode* node;
    int16_t column;
    int16_t row;
    int16_t width;
    int16_t height;
};

// The build record: a tile grid (classes, four edge-mask bits per tile, the
// block under test) and the rectangles made so far. Its arrays come from the
// AI navigation pool.
struct NavMeshBuilder {
    // Arrays for columns x rows tiles: every class 0, every mask 0, no
    // rectangle. False (nothing held) for a count that is not positive, a
    // record too large for the pool's blocks, or without memory.
    bool Init(int32_t columns, int32_t rows);
    // Gives every array back.
    void Free();

    // The tile's four bits in its half byte (an even index the low half, an
    // odd one the high half); the other half is kept. Nothing outside.
    void SetEdgeMask(int32_t index, uint8_t mask);
    // 0 outside.
    uint8_t GetEdgeMask(int32_t index) const;
    // The rectangle that holds the tile, or null.
    const NavMeshRect* FindRect(int32_t column, int32_t row) const;
    // A rectangle appended and its tiles remembered as its own; false
    // without memory.
    bool AddRect(const NavMeshRect& rect);

    TerrainGrid grid;  // columns, rows, classes, edge masks, block under test
    int32_t tileCount = 0;
    int32_t maskBytes = 0;
    NavMeshRect* rects = nullptr;
    int32_t rectCount = 0;
    int32_t rectCapacity = 0;
    // The rectangle index of each tile, -1 none: the rectangle a tile lies
    // in, found without walking the list.
    int32_t* tileRect = nullptr;
};

// The bounds back to their start values.
void TileNavResetForTests();
