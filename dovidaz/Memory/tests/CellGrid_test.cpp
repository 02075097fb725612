// The engine's cell grid of plain records over cells of a framework memory
// pool.
#include "davade/qocore/qocellgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct CellGridCell {
    int32_t value;
    float weight;
    const void* link;  // a pointer: the cells need their natural alignment
};

class CellGrid : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
    }
    ~CellGrid() override { std::free(region); }

    static int Bucket(int64_t size) { return int((size + 3) / 4 - 1); }
    static VuVec Corner(float x, float z) {
        VuVec v;
        v.Set(x, 5.0f, z, 7.0f);
        return v;
    }
    static VuVec At(float x, float z) {
        VuVec v;
        v.Set(x, 0.0f, z, 1.0f);
        return v;
    }

    static constexpr uint32_t kRegion = 1 << 20;
    void* region = nullptr;
    uintptr_t cursor = 0;
    MemoryManager pool{"CellGridPool"};
};

using CellGridOf = QoCellGrid<CellGridCell>;
constexpr int32_t kCellGridBytes = int32_t(sizeof(CellGridCell));

// A 4 x 3 grid of cells of size 2 from (0, 0) to (8, 6).
void CellGridMake(CellGridOf* g, MemoryManager* pool, bool clamp) {
    VuVec lo, hi;
    lo.Set(0.0f, 0.0f, 0.0f, 1.0f);
    hi.Set(8.0f, 0.0f, 6.0f, 1.0f);
    ASSERT_TRUE(g->Setup(pool, lo, hi, 2.0f, 4, 3, clamp));
}

TEST_F(CellGrid, SetupTakesZeroedCellsAndReleaseReturnsThemWithTheirSize) {
    // Dirty a block of the grid's size first, so that the zero fill shows.
    void* dirty = pool.AllocMem(12 * kCellGridBytes, 8);
    std::memset(dirty, 0xAB, 12 * kCellGridBytes);
    pool.FreeMem(dirty, 12 * kCellGridBytes);
    {
        CellGridOf g;
        ASSERT_TRUE(g.Setup(&pool, Corner(-1.0f, 2.0f), Corner(7.0f, 8.0f), 2.0f, 4, 3, false));
        EXPECT_EQ(g.minX, -1.0f);
        EXPECT_EQ(g.minY, 5.0f);
        EXPECT_EQ(g.minW, 7.0f);
        EXPECT_EQ(g.maxZ, 8.0f);
        EXPECT_EQ(g.cellSize, 2.0f);
        EXPECT_EQ(g.invCellSize, 0.5f);
        EXPECT_EQ(g.cellCount, 12);
        EXPECT_EQ(g.cellsX, 4);
        EXPECT_EQ(g.cellsZ, 3);
        EXPECT_EQ(g.clampToEdge, 0);
        EXPECT_EQ(g.cellBuffer.size, 12 * kCellGridBytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(g.cells) % alignof(CellGridCell), 0u);
        for (int32_t i = 0; i < g.cellCount; ++i) {
            EXPECT_EQ(g.cells[i].value, 0) << i;
            EXPECT_EQ(g.cells[i].link, nullptr) << i;
        }
        EXPECT_EQ(pool.bucketCounts[Bucket(12 * kCellGridBytes)], 0u);
    }
    // The destructor gave the array back to its size bucket.
    EXPECT_EQ(pool.bucketCounts[Bucket(12 * kCellGridBytes)], 1u);

    CellGridOf g;
    ASSERT_TRUE(g.Setup(&pool, Corner(0, 0), Corner(2, 2), 1.0f, 2, 2, true));
    // A second set-up gives the first array back before taking the new one.
    ASSERT_TRUE(g.Setup(&pool, Corner(0, 0), Corner(4, 2), 1.0f, 4, 2, true));
    EXPECT_EQ(pool.bucketCounts[Bucket(4 * kCellGridBytes)], 1u);
    g.Release();
    EXPECT_EQ(g.cells, nullptr);
    EXPECT_EQ(pool.bucketCounts[Bucket(8 * kCellGridBytes)], 1u);
    g.Release();  // nothing more to give back
    EXPECT_EQ(pool.bucketCounts[Bucket(8 * kCellGridBytes)], 1u);
}

TEST_F(CellGrid, RefusedSetupsLeaveAGridWithoutCells) {
    const struct {
        bool pool;
        float size;
        int32_t columns, rows;
    } cases[] = {
        {false, 1.0f, 2, 2},         {true, 0.0f, 2, 2},  {true, -1.0f, 2, 2},
        {true, 1.0f, 0, 2},          {true, 1.0f, 2, -1}, {true, 1.0f, 0x10000, 0x10000},
        {true, 1.0f, 0x7FFFFFFF, 1},  // 32-bit count, but too many bytes
    };
    for (const auto& c : cases) {
        CellGridOf g;
        EXPECT_FALSE(g.Setup(c.pool ? &pool : nullptr, Corner(0, 0), Corner(1, 1), c.size,
                             c.columns, c.rows, true))
            << c.size << " " << c.columns << " " << c.rows;
        EXPECT_EQ(g.cells, nullptr);
        EXPECT_EQ(g.cellCount, 0);
        EXPECT_EQ(g.CellIndex(0, 0), -1);
        EXPECT_EQ(g.CellAt(At(0.5f, 0.5f)), nullptr);
        float fx, fz;
        EXPECT_EQ(g.CellAndFraction(At(0.5f, 0.5f), &fx, &fz), nullptr);
        VuVec centre;
        g.CellCentre(nullptr, &centre);
        EXPECT_EQ(centre.w, 1.0f);
    }
}

TEST_F(CellGrid, PositionsMapToCells) {
    CellGridOf open, clamped;
    CellGridMake(&open, &pool, false);
    CellGridMake(&clamped, &pool, true);
    // (x, z): the column and row, then the cell index without and with clamping.
    const struct {
        float x, z;
        int32_t ix, iz, open, clamped;
    } cases[] = {
        {0.0f, 0.0f, 0, 0, 0, 0},
        {3.0f, 5.0f, 1, 2, 9, 9},
        {7.9f, 5.9f, 3, 2, 11, 11},
        {8.0f, 1.0f, 4, 0, 11, 3},                      // on the maximum edge: one column past it
        {-1.0f, 3.0f, 0, 1, 4, 4},                      // half a cell left: truncated toward zero
        {-3.0f, 3.0f, -1, 1, 11, 4},                    // one and a half cells left
        {3.0f, -3.0f, 1, -1, 11, 1},                    // in front
        {-1e30f, -1e30f, INT32_MIN, INT32_MIN, 11, 0},  // far outside each corner
        {1e30f, -1e30f, INT32_MAX, INT32_MIN, 11, 3},
        {-1e30f, 1e30f, INT32_MIN, INT32_MAX, 11, 8},
        {1e30f, 1e30f, INT32_MAX, INT32_MAX, 11, 11},
        {3.0f, 1e9f, 1, 500000000, 11, 9},
    };
    for (const auto& c : cases) {
        int32_t ix = -7, iz = -7;
        open.CellXZ(c.x, c.z, &ix, &iz);
        EXPECT_EQ(ix, c.ix) << c.x << " " << c.z;
        EXPECT_EQ(iz, c.iz) << c.x << " " << c.z;
        const float p[3] = {c.x, 9.0f, c.z};
        EXPECT_EQ(open.CellXZ(p, &ix, &iz), c.iz);
        EXPECT_EQ(ix, c.ix);
        EXPECT_EQ(open.IndexAt(At(c.x, c.z)), c.open) << c.x << " " << c.z;
        EXPECT_EQ(clamped.IndexAt(At(c.x, c.z)), c.clamped) << c.x << " " << c.z;
        const float xz[2] = {c.x, c.z};
        EXPECT_EQ(open.IndexAt2D(xz), c.open);
        EXPECT_EQ(clamped.IndexAt2D(xz), c.clamped);
        EXPECT_EQ(open.CellAt(At(c.x, c.z)), open.cells + c.open);
        EXPECT_EQ(clamped.CellAt(At(c.x, c.z)), clamped.cells + c.clamped);
    }
    // Indices given directly.
    EXPECT_EQ(clamped.CellIndex(-5, 1), 4);
    EXPECT_EQ(clamped.CellIndex(9, 9), 11);
    EXPECT_EQ(open.CellIndex(3, 2), 11);
    EXPECT_EQ(open.CellIndex(4, 0), 11);
    EXPECT_EQ(open.CellIndex(2, 1), 6);
}

TEST_F(CellGrid, CellsByIndexAndTheirCentres) {
    CellGridOf g;
    CellGridMake(&g, &pool, false);
    EXPECT_EQ(g.CellAtIndex(0), g.cells);
    EXPECT_EQ(g.CellAtIndex(11), g.cells + 11);
    EXPECT_EQ(g.CellAtIndex(12), nullptr);
    EXPECT_EQ(g.CellAtIndex(-1), nullptr);

    const struct {
        const CellGridCell* cell;
        float x, y, z, w;
    } cases[] = {
        {g.cells, 1.0f, 1.0f, 1.0f, 9.0f},  // w kept
        {g.cells + 6, 5.0f, 1.0f, 3.0f, 9.0f},  {g.cells + 11, 7.0f, 1.0f, 5.0f, 9.0f},
        {g.cells + 12, 0.0f, 0.0f, 0.0f, 1.0f},  // one past the array
        {g.cells - 1, 0.0f, 0.0f, 0.0f, 1.0f},  {nullptr, 0.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        VuVec out;
        out.Set(-1.0f, -1.0f, -1.0f, 9.0f);
        g.CellCentre(c.cell, &out);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(out.z, c.z);
        EXPECT_EQ(out.w, c.w);
    }
    // The centre of the cell under a position lies in that cell.
    VuVec centre;
    g.CellCentre(g.CellAt(At(6.5f, 2.2f)), &centre);
    EXPECT_EQ(g.CellAt(centre), g.CellAt(At(6.5f, 2.2f)));
}

TEST_F(CellGrid, ContainsIncludesBothBounds) {
    CellGridOf g;
    CellGridMake(&g, &pool, true);
    EXPECT_TRUE(g.Contains(At(8.0f, 6.0f)));
    EXPECT_TRUE(g.Contains(At(0.0f, 0.0f)));
    EXPECT_TRUE(g.Contains(At(4.0f, 3.0f)));
    EXPECT_FALSE(g.Contains(At(8.001f, 3.0f)));
    EXPECT_FALSE(g.Contains(At(4.0f, -0.001f)));
}

TEST_F(CellGrid, CellAndFractionGivesTheOffsetInsideTheCell) {
    CellGridOf g;
    CellGridMake(&g, &pool, false);
    float fx = 0.0f, fz = 0.0f;
    EXPECT_EQ(g.CellAndFraction(At(3.0f, 4.5f), &fx, &fz), g.cells + 9);
    EXPECT_FLOAT_EQ(fx, 0.5f);
    EXPECT_FLOAT_EQ(fz, 0.25f);
    // Just left of the origin: column 0 and a negative fraction.
    EXPECT_EQ(g.CellAndFraction(At(-0.5f, 1.0f), &fx, &fz), g.cells);
    EXPECT_FLOAT_EQ(fx, -0.25f);
    EXPECT_FLOAT_EQ(fz, 0.5f);
    // Far outside: the last cell, with finite offsets.
    EXPECT_EQ(g.CellAndFraction(At(-1e30f, 1.0f), &fx, &fz), g.cells + 11);
    EXPECT_TRUE(std::isfinite(fx));
}

}  // namespace
