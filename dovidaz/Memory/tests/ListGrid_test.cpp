// The engine's list grid over cells of a framework memory pool.
#include "davade/qocore/qolisttemplate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int g_listGridValues[4] = {0, 1, 2, 3};

// The pool set here is static to CMList<int*>, so the grids of a test take both cell arrays and
// nodes from it. Grids are locals of the test bodies and give their memory back before TearDown
// detaches the pool and the destructor frees the region.
class ListGrid : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        cursor = reinterpret_cast<uintptr_t>(region);
        // No arena end is passed, so the size itself has to stay inside the malloc block; the 16
        // spare bytes leave room for CarveRegion to round the cursor up.
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
        CMList<int*>::SetNodePool(&pool);
    }
    void TearDown() override { CMList<int*>::SetNodePool(nullptr); }
    ~ListGrid() override { std::free(region); }

    // The bucket number is the size in words, rounded up, less one: 528 bytes give 132 - 1 = 131,
    // and 8 bytes give 1. Sizes above 1024 have no bucket, so the result must stay below 256.
    static int Bucket(int64_t size) { return int((size + 3) / 4 - 1); }
    static QoVec4 Min(float x, float z) { return {x, 5.0f, z, 7.0f}; }
    static QoVec Max(float x, float z) { return {x, 0.0f, z}; }

    static constexpr uint32_t kRegion = 16 << 20;
    void* region = nullptr;
    uintptr_t cursor = 0;
    MemoryManager pool{"GridPool"};
};

using Grid = QoListGrid<int*>;
constexpr int64_t kCell = sizeof(CMList<int*>);

TEST_F(ListGrid, ConstructionTakesEmptyCellsFromTheNodePool) {
    Grid one;
    EXPECT_EQ(one.cellsX, 1u);
    EXPECT_EQ(one.cellsZ, 1u);
    EXPECT_EQ(one.cellSizeX, 2.0f);
    EXPECT_EQ(one.invCellSizeZ, 0.5f);
    ASSERT_NE(one.CellAt(0), nullptr);
    EXPECT_EQ(one.CellAt(0)->Count(), 0);
    EXPECT_EQ(one.list.count, 0);
    {
        Grid g(4, 2);
        EXPECT_EQ(g.cellSizeX, 0.5f);
        EXPECT_EQ(g.cellSizeZ, 1.0f);
        g.CellAt(7)->AddTail(&g_listGridValues[1]);
        EXPECT_EQ(g.CellAt(8), nullptr);
    }
    // The destructor emptied the cell and gave the array back with its size.
    EXPECT_EQ(pool.bucketCounts[Bucket(8 * kCell)], 1u);
    // One node came back too. Array and node need different rounded sizes here, or they would
    // share a bucket and both counts would be 2.
    EXPECT_EQ(pool.bucketCounts[Bucket(CMList<int*>::kNodeSize)], 1u);
}

// Resize puts n cells along the longer side and fits the shorter side to that cell size, with at
// most 500 cells either way. For n = 10 over 100 x 30 the step is 10; the depth holds 3 steps but
// gets 4 rows, so a row is 30 / 4 = 7.5 deep.
TEST_F(ListGrid, ResizeFitsCellsToTheRectangle) {
    const struct {
        uint32_t n;
        float maxX, maxZ;
        uint32_t cellsX, cellsZ;
        float sizeX, sizeZ;
    } cases[] = {
        {10, 100.0f, 30.0f, 10, 4, 10.0f, 7.5f},
        {10, 30.0f, 100.0f, 4, 10, 7.5f, 10.0f},  // more rows than n: columns are fitted
        {8, 64.0f, 0.0f, 8, 1, 8.0f, 0.0f},       // no depth: n x 1
        {1000, 1000.0f, 1000.0f, 500, 500, 2.0f, 2.0f},
        {600, 600.0f, 500.0f, 500, 500, 1.2f, 1.0f},
        {0, 10.0f, 20.0f, 1, 1, 10.0f, 20.0f},
    };
    for (const auto& c : cases) {
        Grid g;
        g.Resize(c.n, Min(0.0f, 0.0f), Max(c.maxX, c.maxZ));
        EXPECT_EQ(g.cellsX, c.cellsX) << c.n << " " << c.maxX << " " << c.maxZ;
        EXPECT_EQ(g.cellsZ, c.cellsZ) << c.n << " " << c.maxX << " " << c.maxZ;
        EXPECT_FLOAT_EQ(g.cellSizeX, c.sizeX);
        EXPECT_FLOAT_EQ(g.cellSizeZ, c.sizeZ);
        EXPECT_EQ(g.invCellSizeX, 1.0f / g.cellSizeX);
        ASSERT_NE(g.CellAt(int32_t(g.CellCount() - 1)), nullptr);
        // Every position maps to some cell, even with an infinite inverse.
        EXPECT_LT(uint32_t(g.CellIndex({3.0f, 0.0f, 0.0f})), g.CellCount());
    }
    Grid g;
    g.Resize(10, Min(-1.0f, 2.0f), Max(99.0f, 32.0f));
    EXPECT_EQ(g.minX, -1.0f);
    EXPECT_EQ(g.minY, 5.0f);
    EXPECT_EQ(g.minZ, 2.0f);
    EXPECT_EQ(g.minW, 7.0f);
}

TEST_F(ListGrid, ResizeKeepsCellsOfTheSameCountAndRemakesOthers) {
    Grid g;
    g.Resize(10, Min(0.0f, 0.0f), Max(100.0f, 30.0f));  // 10 x 4
    CMList<int*>* cells = g.cells;
    g.CellAt(5)->AddTail(&g_listGridValues[2]);
    // Width 200 gives a step of 20, and depth 60 again gives 4 rows. The count is still 40, so the
    // array and the lists in it stay, though cell 5 now covers x from 50 to 70 instead of 50 to
    // 60.
    g.Resize(10, Min(-50.0f, 0.0f), Max(150.0f, 60.0f));  // 10 x 4 again
    EXPECT_EQ(g.cells, cells);
    EXPECT_EQ(g.cellSizeX, 20.0f);
    EXPECT_EQ(g.CellAt(5)->Head()->value, &g_listGridValues[2]);

    g.ClearCells();
    g.Resize(4, Min(0.0f, 0.0f), Max(100.0f, 100.0f));  // 5 x 4: the fitted rows round up
    EXPECT_EQ(g.cellsX, 5u);
    EXPECT_EQ(g.cellsZ, 4u);
    EXPECT_EQ(g.CellAt(5)->Count(), 0);
    EXPECT_EQ(pool.bucketCounts[Bucket(40 * kCell)], 1u);  // the old array went back
}

// The index is row * 10 + column, and only the sum is checked, not each axis. At (-15, 16) the
// column -1.5 truncates to -1 in row 2, so 20 - 1 = 19 is accepted; at (150, 29) the sum 30 + 15 =
// 45 is too large and becomes 39.
TEST_F(ListGrid, CellIndexClampsOnlyThroughTheLastCell) {
    Grid g;
    g.Resize(10, Min(0.0f, 0.0f), Max(100.0f, 30.0f));  // 10 x 4 cells of 10 x 7.5
    const struct {
        float x, z;
        int32_t index;
    } cases[] = {
        {0.0f, 0.0f, 0},     {15.0f, 0.0f, 1},     {15.0f, 8.0f, 11},  {99.9f, 29.9f, 39},
        {150.0f, 29.0f, 39}, {500.0f, 500.0f, 39}, {-15.0f, 0.0f, 39},  // negative: the last cell
        {-15.0f, 16.0f, 19},  // left of the grid in row 2: the end of row 1
        {5.0f, -10.0f, 39},  {1e30f, 1e30f, 39},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.CellIndex({c.x, 0.0f, c.z}), c.index) << c.x << " " << c.z;

    EXPECT_EQ(g.CellIndexXZ(3, 2), 23);
    EXPECT_EQ(g.CellIndexXZ(12, 3), 39);
    EXPECT_EQ(g.CellIndexXZ(-1, 0), 39);
    int32_t x = -1, z = -1;
    EXPECT_EQ(g.IndexToXZ(23, &x, &z), 2);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(z, 2);
    EXPECT_EQ(g.NeighbourIndex(3, 2, 1, 1), 34);
    // Unlike CellIndexXZ, a step over an edge gives -1 rather than the last cell or a cell of the
    // next row. CellAt turns that -1 into null.
    EXPECT_EQ(g.NeighbourIndex(9, 2, 1, 0), -1);
    EXPECT_EQ(g.NeighbourIndex(0, 0, 0, -1), -1);
    EXPECT_EQ(g.NeighbourIndex(0, 3, 0, 1), -1);
    EXPECT_EQ(g.CellAt(-1), nullptr);
}

TEST_F(ListGrid, ColumnsRowsAndBoxesAreHeldToTheGrid) {
    Grid g;
    g.Resize(10, Min(0.0f, 0.0f), Max(100.0f, 30.0f));  // 10 x 4 cells of 10 x 7.5
    EXPECT_EQ(g.ColumnOf(-5.0f), 0);
    EXPECT_EQ(g.ColumnOf(9.99f), 0);
    EXPECT_EQ(g.ColumnOf(10.0f), 1);
    EXPECT_EQ(g.ColumnOf(100.0f), 9);  // the far edge is in the last column
    EXPECT_EQ(g.ColumnOf(1e30f), 9);
    EXPECT_EQ(g.RowOf(7.5f), 1);
    EXPECT_EQ(g.RowOf(-1e30f), 0);
    EXPECT_EQ(g.RowOf(500.0f), 3);

    // From beyond the left side to (15, 8): columns 0-1 of rows 0-1.
    EXPECT_EQ(g.AddOverBox({-40.0f, 0.0f, 2.0f}, {15.0f, 0.0f, 8.0f}, &g_listGridValues[1]), 4);
    // Wholly beyond the far corner: the last cell only.
    EXPECT_EQ(g.AddOverBox({200.0f, 0.0f, 90.0f}, {300.0f, 0.0f, 99.0f}, &g_listGridValues[2]), 1);
    for (int32_t i : {0, 1, 10, 11})
        EXPECT_EQ(g.CellAt(i)->Count(), 1) << i;
    EXPECT_EQ(g.CellAt(39)->Count(), 1);
    EXPECT_EQ(g.CellAt(39)->Head()->value, &g_listGridValues[2]);
    EXPECT_EQ(g.CellAt(2)->Count(), 0);
    EXPECT_EQ(g.CellAt(20)->Count(), 0);
    g.ClearCells();
}

TEST_F(ListGrid, PoolBufferReturnsItsBlockWithItsExactSize) {
    QoPoolBuffer<176> buffer;
    void* out = nullptr;
    void* block = buffer.Alloc(&pool, &out, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(out, block);
    EXPECT_EQ(buffer.size, 528);
    EXPECT_EQ(buffer.pool, &pool);
    buffer.Release();
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(pool.bucketCounts[Bucket(528)], 1u);

    QoPoolBuffer<208> empty;
    // Zero elements still take a block: the pool rounds size 0 up to 8 bytes, and a release with
    // the recorded 0 files it under 8 bytes too.
    void* block8 = empty.Alloc(&pool, &out, 0);
    EXPECT_EQ(empty.size, 0);
    EXPECT_EQ(pool.bucketCounts[Bucket(8)], 0u);
    empty.owned = 0;
    empty.Release();  // not owned: kept
    EXPECT_EQ(empty.data, block8);
    empty.ReleaseAlways();
    EXPECT_EQ(pool.bucketCounts[Bucket(8)], 1u);

    QoPoolBuffer<208> refused;
    out = &refused;
    EXPECT_EQ(refused.Alloc(&pool, &out, -1), nullptr);
    EXPECT_EQ(out, nullptr);
    // 0x7FFFFFFF * 208 does not fit in 32 bits, so the product has to be checked before it is
    // narrowed to a size.
    EXPECT_EQ(refused.Alloc(&pool, &out, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(refused.data, nullptr);
    refused.Release();
}

}  // namespace
