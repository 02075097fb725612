// The AI's spatial grids: a rectangle of square cells over the x-z plane,
// one record per cell. Two kinds share the set-up: the bucket grid, whose
// cells hold the first entry of a bucket, and the cell-list grid, whose
// cells are list headers. Both take their cell block from a pool.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class MemoryManager;

// A bucket grid cell: the first entry of its bucket (null: empty).
struct BucketCell {
    void* first;
};

template <typename Cell>
struct BucketGridOf {
    float cellSize = 0.0f;
    float invCellSize = 0.0f;  // 0 when cellSize is 0
    uint8_t flag = 0;          // 0: one spare cell past the nx x nz cells
    QoVec origin = {};         // (ix * cellSize, 1, iz * cellSize)
    QoVec farCorner = {};      // origin + cellSize * (nx, 0, nz), y 1
    int32_t nx = 0;
    int32_t nz = 0;
    int32_t cellCount = 0;
    Cell* cells = nullptr;
    MemoryManager* pool = nullptr;

    // Sets the grid up over [minCorner, maxCorner] with a margin of one cell
    // below and beyond, takes its cells (zeroed) from the pool and returns
    // the grid. Null, with the grid's cells left null, for a null grid or
    // pool, a cell size that is not a positive finite number, a maximum
    // below the minimum (x or z), more cells than one pool block can hold,
    // or a pool without room.
    static BucketGridOf* Init(BucketGridOf* grid, MemoryManager* pool, float cellSize,
                              const QoVec& minCorner, const QoVec& maxCorner, uint8_t flag);
};

using BucketGrid = BucketGridOf<BucketCell>;
using CellListGrid = BucketGridOf<CSListHeaderBase>;

// Destroys the list header of each of the grid's nx x nz cells and returns
// the block of headers to its pool (the grid keeps no cells). Nothing for a
// null grid or one without cells.
void CellListGrid_Release(CellListGrid* grid);
