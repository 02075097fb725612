// A grid of pooled lists over a rectangle of the horizontal plane (x and z),
// for bucketing objects by position, and a pool buffer: one block of a
// MemoryManager kept with its pool and size so that it goes back with its
// exact size.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <cmath>
#include <cstdint>
#include <new>

// Source tag of the blocks the grid takes.
constexpr char kQoListTemplateTag[] = "davade\\qocore\\qolisttemplate";

// Truncation toward zero, clamped to the int32 range (NaN gives 0).
inline int32_t QoListGridTrunc(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

// Cells are CMList<T> headers taken from the node pool of CMList<T>.
template <class T>
class QoListGrid {
public:
    using Cell = CMList<T>;
    static constexpr uint32_t kMaxCells = 250000;
    static constexpr uint32_t kCappedSide = 500;

    QoListGrid() : QoListGrid(1, 1) {}
    // A zero count counts as 1.
    QoListGrid(uint32_t x, uint32_t z) : cellsX(x ? x : 1), cellsZ(z ? z : 1) {
        SetCellSizes(2.0f / float(cellsX), 2.0f / float(cellsZ));
        cells = NewCells(CellCount());
    }
    ~QoListGrid() {
        ClearCells();
        FreeCells(cells, CellCount());
    }
    QoListGrid(const QoListGrid&) = delete;
    QoListGrid& operator=(const QoListGrid&) = delete;

    uint32_t CellCount() const { return uint32_t(uint64_t(cellsX) * cellsZ); }

    // Fits at most n cells per side to the rectangle between the two corners
    // (x and z used; the minimum corner's four words are kept). The cells
    // stay, with their contents, when their number is unchanged; otherwise
    // they are made anew and empty (the caller clears them first).
    void Resize(uint32_t n, const QoVec4& minCorner, const QoVec& maxCorner) {
        uint32_t oldCount = CellCount();
        minX = minCorner.x;
        minY = minCorner.y;
        minZ = minCorner.z;
        minW = minCorner.w;
        float extentX = maxCorner.x - minCorner.x;
        float extentZ = maxCorner.z - minCorner.z;
        cellsX = cellsZ = n;
        SetCellSizes(extentX / float(n), extentZ / float(n));
        // Square cells along z, unless that needs more than n rows.
        cellsZ = uint32_t(QoListGridTrunc(extentZ / cellSizeX + 1.0f));
        if (n < cellsZ) {
            cellsZ = n;
            cellsX = uint32_t(QoListGridTrunc(extentX / cellSizeZ + 1.0f));
        }
        SetCellSizes(extentX / float(cellsX), extentZ / float(cellsZ));
        if (cellsX == 0 || cellsZ == 0) {
            cellsX = cellsZ = 1;
            SetCellSizes(extentX, extentZ);
        }
        if (uint64_t(cellsX) * cellsZ > kMaxCells) {
            cellsX = cellsZ = kCappedSide;
            SetCellSizes(extentX / float(kCappedSide), extentZ / float(kCappedSide));
        }
        uint32_t newCount = CellCount();
        if (newCount == oldCount && cells)
            return;
        FreeCells(cells, oldCount);
        cells = NewCells(newCount);
    }

    // The cell of a position: the row-major index of its truncated cell
    // coordinates, the last cell for anything at or past it (compared
    // unsigned, so negative indices land there too).
    int32_t CellIndex(const QoVec& p) const {
        uint32_t ix = uint32_t(QoListGridTrunc((p.x - minX) * invCellSizeX));
        uint32_t iz = uint32_t(QoListGridTrunc((p.z - minZ) * invCellSizeZ));
        uint32_t index = iz * cellsX + ix;
        uint32_t last = CellCount() - 1;
        return int32_t(index < last ? index : last);
    }
    int32_t CellIndexXZ(int32_t x, int32_t z) const {
        uint32_t index = uint32_t(x) + uint32_t(z) * cellsX;
        uint32_t last = CellCount() - 1;
        return int32_t(index < last ? index : last);
    }
    // x = index mod cellsX and z = index / cellsX; returns z.
    int32_t IndexToXZ(int32_t index, int32_t* x, int32_t* z) const {
        uint32_t i = uint32_t(index);
        *x = int32_t(i % cellsX);
        *z = int32_t(i / cellsX);
        return *z;
    }
    // The cell (x + dx, z + dz), or -1 when it lies off the grid.
    int32_t NeighbourIndex(int32_t x, int32_t z, int32_t dx, int32_t dz) const {
        int64_t nx = int64_t(x) + dx;
        int64_t nz = int64_t(z) + dz;
        if (nx < 0 || nz < 0 || nx >= int64_t(cellsX) || nz >= int64_t(cellsZ))
            return -1;
        return CellIndexXZ(int32_t(nx), int32_t(nz));
    }
    // The column of x and the row of z, held to the grid (a point beyond it
    // takes the edge cell on that side).
    int32_t ColumnOf(float x) const { return ClampedCell((x - minX) * invCellSizeX, cellsX); }
    int32_t RowOf(float z) const { return ClampedCell((z - minZ) * invCellSizeZ, cellsZ); }
    // Adds the value to every cell that the box's x and z span covers, parts
    // beyond the grid to its edge cells; returns how many cells took it.
    int32_t AddOverBox(const QoVec& min, const QoVec& max, const T& value) {
        const int32_t c0 = ColumnOf(min.x), c1 = ColumnOf(max.x);
        const int32_t r0 = RowOf(min.z), r1 = RowOf(max.z);
        int32_t added = 0;
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c) {
                Cell* cell = CellAt(CellIndexXZ(c, r));
                if (cell && cell->AddTail(value))
                    ++added;
            }
        return added;
    }
    // The cell list at an index; null for an index off the grid or when the
    // cells could not be had.
    Cell* CellAt(int32_t index) const {
        if (!cells || uint32_t(index) >= CellCount())
            return nullptr;
        return &cells[index];
    }
    void ClearCells() {
        if (!cells)
            return;
        for (uint32_t i = 0; i < CellCount(); ++i)
            cells[i].Clear();
    }

    CSListHeaderBase list;
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f, minW = 0.0f;
    uint32_t cellsX;
    uint32_t cellsZ;
    float cellSizeX;
    float invCellSizeX;
    float cellSizeZ;
    float invCellSizeZ;
    Cell* cells = nullptr;

private:
    static int32_t ClampedCell(float v, uint32_t count) {
        const int32_t i = QoListGridTrunc(v);
        return i < 0 ? 0 : (uint32_t(i) >= count ? int32_t(count) - 1 : i);
    }
    void SetCellSizes(float x, float z) {
        cellSizeX = x;
        invCellSizeX = 1.0f / x;
        cellSizeZ = z;
        invCellSizeZ = 1.0f / z;
    }

    static int64_t CellBytes(uint32_t count) { return int64_t(count) * int64_t(sizeof(Cell)); }
    static constexpr int32_t kCellAlignment = alignof(Cell) < 4 ? 4 : int32_t(alignof(Cell));

    // Empty cells from the node pool; null (with the pool's own report, or
    // none when there is no pool) when they cannot be had.
    static Cell* NewCells(uint32_t count) {
        MemoryManager* pool = Cell::GetNodePool();
        if (!pool || CellBytes(count) > INT32_MAX)
            return nullptr;
        void* block = pool->AllocMem(int32_t(CellBytes(count)), kCellAlignment, kQoListTemplateTag);
        if (!block)
            return nullptr;
        Cell* c = static_cast<Cell*>(block);
        for (uint32_t i = 0; i < count; ++i)
            new (&c[i]) Cell();
        return c;
    }
    static void FreeCells(Cell* c, uint32_t count) {
        MemoryManager* pool = Cell::GetNodePool();
        if (!c || !pool)
            return;
        for (uint32_t i = 0; i < count; ++i)
            c[i].~Cell();
        pool->FreeMem(c, int32_t(CellBytes(count)), false);
    }
};

// One block of a MemoryManager for `count` elements of kElementSize bytes.
template <int32_t kElementSize>
struct QoPoolBuffer {
    static_assert(kElementSize > 0);

    // max(8, count * size) bytes at alignment 4 (or a larger power of two
    // that the elements need); size := count * size. The block is also written
    // to *out. Null (and nothing recorded) when the count is negative, the
    // bytes do not fit in 32 bits or the pool is out of memory.
    void* Alloc(MemoryManager* from, void** out, int32_t count, int32_t alignment = 4) {
        int64_t bytes = int64_t(count) * kElementSize;
        void* block = nullptr;
        if (from && count >= 0 && bytes <= INT32_MAX)
            block = from->AllocMem(bytes < 8 ? 8 : int32_t(bytes), alignment < 4 ? 4 : alignment,
                                   nullptr);
        if (out)
            *out = block;
        if (!block)
            return nullptr;
        pool = from;
        data = block;
        size = int32_t(bytes);
        owned = 1;
        return block;
    }
    // Gives the block back with its size when the buffer owns it.
    void Release() {
        if (owned)
            ReleaseAlways();
    }
    void ReleaseAlways() {
        if (pool && data)
            pool->FreeMem(data, size, false);
        data = nullptr;
    }

    MemoryManager* pool = nullptr;
    void* data = nullptr;
    int32_t size = 0;
    int32_t owned = 0;
};
