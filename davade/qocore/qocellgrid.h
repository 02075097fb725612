// A grid of plain records over a rectangle of the horizontal plane (x and z):
// square cells, one Cell record per cell in one array taken from a
// MemoryManager pool, so that code finds the record under a position, the
// position of a record and where inside its cell a position lies.
//
// Cells are numbered row by row: index = column + cellsX * row, the column
// counted along x from minX and the row along z from minZ. A position's
// column and row are its offsets from the minimum corner times the inverse
// cell size, truncated toward zero. A clamping grid sends a position outside
// it to the nearest edge cell; a non-clamping grid sends it to the last cell.
#pragma once

#include "davade/qocore/qolistgrid.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <class Cell>
class QoCellGrid {
    static_assert(std::is_trivially_copyable_v<Cell> && std::is_trivially_destructible_v<Cell>,
                  "cells are plain records, zero-filled at set-up");

public:
    using Buffer = QoPoolBuffer<int32_t(sizeof(Cell))>;

    QoCellGrid() = default;
    ~QoCellGrid() { Release(); }
    QoCellGrid(const QoCellGrid&) = delete;
    QoCellGrid& operator=(const QoCellGrid&) = delete;

    // Takes columns x rows zero-filled cells from the pool for the rectangle
    // between the corners (all four words of each kept), with square cells of
    // the given size. A grid set up before gives its cells back first. False,
    // with no cells, for a null pool, a size that is not positive and finite,
    // a count below 1 or beyond 32 bits, or when the pool is out of memory.
    bool Setup(MemoryManager* pool, const VuVec& minCorner, const VuVec& maxCorner, float size,
               int32_t columns, int32_t rows, bool clamp) {
        Release();
        minX = minCorner.x;
        minY = minCorner.y;
        minZ = minCorner.z;
        minW = minCorner.w;
        maxX = maxCorner.x;
        maxY = maxCorner.y;
        maxZ = maxCorner.z;
        maxW = maxCorner.w;
        clampToEdge = clamp ? 1 : 0;
        cellSize = invCellSize = 0.0f;
        const int64_t count = int64_t(columns) * int64_t(rows);
        if (!pool || !(size > 0.0f && size < 3.4028235e38f) || columns < 1 || rows < 1 ||
            count > INT32_MAX)
            return false;
        void* block = nullptr;
        if (!cellBuffer.Alloc(pool, &block, int32_t(count), kCellAlignment))
            return false;
        std::memset(block, 0, size_t(count) * sizeof(Cell));
        cellSize = size;
        invCellSize = 1.0f / size;
        cellCount = int32_t(count);
        cellsX = columns;
        cellsZ = rows;
        cells = static_cast<Cell*>(block);
        return true;
    }
    // Gives the cells back to their pool with their exact size; the grid
    // then has none.
    void Release() {
        cellBuffer.Release();
        cells = nullptr;
        cellCount = cellsX = cellsZ = 0;
    }

    // The index of column ix, row iz; -1 for a grid without cells.
    int32_t CellIndex(int32_t ix, int32_t iz) const {
        if (cellCount <= 0)
            return -1;
        if (clampToEdge) {
            ix = ix < 0 ? 0 : (ix > cellsX - 1 ? cellsX - 1 : ix);
            iz = iz < 0 ? 0 : (iz > cellsZ - 1 ? cellsZ - 1 : iz);
            return ix + cellsX * iz;
        }
        if (ix >= 0 && ix < cellsX && iz >= 0 && iz < cellsZ)
            return ix + cellsX * iz;
        return cellCount - 1;
    }

    // The column and row of a position (unclamped: they may lie off the
    // grid). Offsets beyond the 32-bit range are held at its ends, which
    // picks the same cells.
    void CellXZ(float x, float z, int32_t* ix, int32_t* iz) const {
        *ix = QoListGridTrunc((x - minX) * invCellSize);
        *iz = QoListGridTrunc((z - minZ) * invCellSize);
    }
    void CellXZ(const VuVec& p, int32_t* ix, int32_t* iz) const { CellXZ(p.x, p.z, ix, iz); }
    // p points at x, y, z: returns the row.
    int32_t CellXZ(const float* p, int32_t* ix, int32_t* iz) const {
        CellXZ(p[0], p[2], ix, iz);
        return *iz;
    }

    // The cell of an index; null for an index off the array.
    Cell* CellAtIndex(int32_t index) const {
        if (!cells || index < 0 || index >= cellCount)
            return nullptr;
        return cells + index;
    }

    // minX <= x <= maxX and minZ <= z <= maxZ.
    bool Contains(const VuVec& p) const {
        return minX <= p.x && p.x <= maxX && minZ <= p.z && p.z <= maxZ;
    }

    // The index of the cell under a position (x and z used), and under a
    // plane position xz[0], xz[1].
    int32_t IndexAt(const VuVec& p) const {
        int32_t ix, iz;
        CellXZ(p, &ix, &iz);
        return CellIndex(ix, iz);
    }
    int32_t IndexAt2D(const float* xz) const {
        int32_t ix, iz;
        CellXZ(xz[0], xz[1], &ix, &iz);
        return CellIndex(ix, iz);
    }

    // The cell under a position; null for a grid without cells.
    Cell* CellAt(const VuVec& p) const { return CellAtIndex(IndexAt(p)); }

    // The cell under a position; fx and fz receive the position's offsets
    // inside its cell along x and z in cells (negative just left of or in
    // front of the origin, where the truncation goes toward zero).
    Cell* CellAndFraction(const VuVec& p, float* fx, float* fz) const {
        const float sx = (p.x - minX) * invCellSize;
        const float sz = (p.z - minZ) * invCellSize;
        const int32_t ix = QoListGridTrunc(sx);
        const int32_t iz = QoListGridTrunc(sz);
        *fx = sx - float(ix);
        *fz = sz - float(iz);
        return CellAtIndex(CellIndex(ix, iz));
    }

    // (centre x, 1.0, centre z) of the cell into out, whose w is kept; (0, 0,
    // 0, 1) when the pointer is not on a cell of the array.
    void CellCentre(const Cell* cell, VuVec* out) const {
        const uintptr_t at = reinterpret_cast<uintptr_t>(cell);
        const uintptr_t base = reinterpret_cast<uintptr_t>(cells);
        const uintptr_t n = (at - base) / sizeof(Cell);
        if (!cells || at < base || n >= uintptr_t(cellCount)) {
            out->Set(0.0f, 0.0f, 0.0f, 1.0f);
            return;
        }
        const int32_t i = int32_t(n);
        out->x = (float(i % cellsX) + 0.5f) * cellSize + minX;
        out->y = 1.0f;
        out->z = (float(i / cellsX) + 0.5f) * cellSize + minZ;
    }

    float minX = 0.0f, minY = 0.0f, minZ = 0.0f, minW = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f, maxW = 0.0f;
    float cellSize = 0.0f;
    float invCellSize = 0.0f;
    int32_t cellCount = 0;
    int32_t cellsX = 0;
    int32_t cellsZ = 0;
    Cell* cells = nullptr;
    uint8_t clampToEdge = 0;
    Buffer cellBuffer;

private:
    static constexpr int32_t kCellAlignment = int32_t(alignof(Cell));
};
