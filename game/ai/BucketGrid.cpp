/*
 * Lays a grid of square cells over an x-z rectangle and takes its cell block from a pool.
 * BucketGrid_axis turns each axis range into a first cell index and a count, and Init derives the
 * origin, far corner and block size from them. The pool is kept in the grid because
 * CellListGrid_Release has to hand the block back to it.
 */
#include "game/ai/BucketGrid.h"

#include "dovidaz/Memory/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The cell counts of one axis: ix = floor((lo - c) / c), n = int((hi + c) / c
// + 1 - ix) (truncated). False when either leaves the int32 range.
bool BucketGrid_axis(float lo, float hi, float c, int32_t* index, int32_t* count) {
    // With lo 0, hi 10 and c 4, i is floor(-4 / 4) = -1 and n is trunc(14 / 4 + 1 + 1) = 5, so the
    // cells run from -4 to 16.
    const double i = std::floor((static_cast<double>(lo) - c) / c);
    const double n = std::trunc((static_cast<double>(hi) + c) / c + 1.0 - i);
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (!std::isfinite(i) || !std::isfinite(n) || std::fabs(i) > kMax || n < 1.0 || n > kMax)
        return false;
    *index = static_cast<int32_t>(i);
    *count = static_cast<int32_t>(n);
    return true;
}

}  // namespace

template <typename Cell>
BucketGridOf<Cell>* BucketGridOf<Cell>::Init(BucketGridOf* grid, MemoryManager* pool,
                                             float cellSize, const QoVec& minCorner,
                                             const QoVec& maxCorner, uint8_t flag) {
    if (!grid)
        return nullptr;
    // Cleared before the checks, so CellListGrid_Release does nothing on a grid whose set-up
    // failed.
    grid->cells = nullptr;
    grid->cellCount = 0;
    // The negated comparisons also turn down NaN corners; infinite ones fail in BucketGrid_axis.
    if (!pool || !std::isfinite(cellSize) || cellSize <= 0.0f || !(maxCorner.x >= minCorner.x) ||
        !(maxCorner.z >= minCorner.z))
        return nullptr;
    const float c = cellSize;
    int32_t ix = 0, iz = 0, nx = 0, nz = 0;
    if (!BucketGrid_axis(minCorner.x, maxCorner.x, c, &ix, &nx) ||
        !BucketGrid_axis(minCorner.z, maxCorner.z, c, &iz, &nz))
        return nullptr;
    // Multiplied in 64 bits, since two int32 counts can overflow 32 before the limit is tested.
    const int64_t count = static_cast<int64_t>(nx) * nz + (flag == 0 ? 1 : 0);
    constexpr int64_t kMaxCells = std::numeric_limits<int32_t>::max() / sizeof(Cell);
    if (count > kMaxCells)
        return nullptr;
    grid->cellSize = c;
    grid->invCellSize = 1.0f / c;
    grid->flag = flag;
    grid->origin = QoVec{static_cast<float>(ix) * c, 1.0f, static_cast<float>(iz) * c};
    grid->nx = nx;
    grid->nz = nz;
    grid->farCorner = QoVec{grid->origin.x + c * static_cast<float>(nx), 1.0f,
                            grid->origin.z + c * static_cast<float>(nz)};
    const int32_t bytes = count > 0 ? static_cast<int32_t>(count * sizeof(Cell)) : 8;
    void* block = pool->AllocMem(bytes, 4);
    if (!block)
        return nullptr;
    std::memset(block, 0, static_cast<size_t>(bytes));
    grid->cells = static_cast<Cell*>(block);
    for (int64_t i = 0; i < count; ++i)
        new (&grid->cells[i]) Cell();
    grid->cellCount = static_cast<int32_t>(count);
    grid->pool = pool;
    return grid;
}

// The template's body is visible only here, so a new cell type needs its own instantiation line.
template struct BucketGridOf<BucketCell>;
template struct BucketGridOf<CSListHeaderBase>;

void CellListGrid_Release(CellListGrid* grid) {
    if (!grid || !grid->cells)
        return;
    const int64_t cells = static_cast<int64_t>(grid->nx) * grid->nz;
    for (int64_t i = 0; i < cells; ++i) {
        grid->cells[i].UnlinkAll();
        grid->cells[i].~CSListHeaderBase();
    }
    // Must equal the size Init asked for; cellCount includes the spare cell.
    const int32_t bytes =
        grid->cellCount > 0 ? static_cast<int32_t>(grid->cellCount * sizeof(CSListHeaderBase)) : 8;
    if (grid->pool)
        grid->pool->FreeMem(grid->cells, bytes);
    grid->cells = nullptr;
    grid->cellCount = 0;
}
