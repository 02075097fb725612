// The AI grids' set-up and release, and the AI entry list's clear.
#include "game/ai/BucketGrid.h"
#include "game/ai/AIEntryList.h"

#include "davade/qocore/qocritsect.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Each test runs Init, Release or Clear on a grid or entry list that takes its memory from one
// small pool, then checks the public fields. The fixture mallocs a region and carves it into the
// pool before each test. Because the pool has no other users, a returned block shows up again on
// the next request of the same size, and two tests rely on that to prove a release.
class AIGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
    }
    ~AIGridTest() override { std::free(region); }

    // One mebibyte, small enough that the largest grid in RefusedSetUpsGiveNull cannot fit. SetUp
    // carves 16 bytes less than this, leaving slack if the carve has to move its start forward.
    static constexpr uint32_t kRegion = 1 << 20;
    void* region = nullptr;
    uintptr_t cursor = 0;
    MemoryManager pool{"AIGrid"};
};

TEST_F(AIGridTest, SetUpFollowsTheCellRule) {
    struct Case {
        float c;
        QoVec lo, hi;
        uint8_t flag;
        int32_t ix, iz, nx, nz, cells;
    };
    // The z axis follows the same rule. In the first row floor((0 - 2) / 2) = -1 and int((4 + 2) /
    // 2 + 1 + 1) = 5, so 8 * 5 = 40 cells, plus the spare one gives 41.
    const Case cases[] = {
        // floor((0 - 2) / 2) = -1; int((10 + 2) / 2 + 1 + 1) = 8; +1 spare cell with flag 0.
        {2.0f, {0, 0, 0}, {10, 0, 4}, 0, -1, -1, 8, 5, 41},
        {2.0f, {0, 0, 0}, {10, 0, 4}, 1, -1, -1, 8, 5, 40},
        // Negative corners and a fraction: floor(-3.5 - 1) = -5, int(2.5 + 1 + 5) = 8.
        {1.0f, {-3.5f, 0, -1}, {1.5f, 0, 0}, 1, -5, -2, 8, 4, 32},
        // A point: three cells each way.
        {1.0f, {0, 0, 0}, {0, 0, 0}, 0, -1, -1, 3, 3, 10},
    };
    for (const Case& k : cases) {
        BucketGrid grid;
        ASSERT_EQ(BucketGrid::Init(&grid, &pool, k.c, k.lo, k.hi, k.flag), &grid) << k.c;
        EXPECT_FLOAT_EQ(grid.invCellSize, 1.0f / k.c);
        EXPECT_EQ(grid.nx, k.nx);
        EXPECT_EQ(grid.nz, k.nz);
        EXPECT_EQ(grid.cellCount, k.cells);
        EXPECT_FLOAT_EQ(grid.origin.x, k.ix * k.c);
        EXPECT_FLOAT_EQ(grid.origin.y, 1.0f);
        EXPECT_FLOAT_EQ(grid.origin.z, k.iz * k.c);
        // The far corner comes from the cell counts, not from the box. In the first row it is -2 +
        // 2 * 8 = 14 for a box that ends at 10, so the grid reaches past the box on both sides.
        EXPECT_FLOAT_EQ(grid.farCorner.x, grid.origin.x + k.c * k.nx);
        EXPECT_FLOAT_EQ(grid.farCorner.z, grid.origin.z + k.c * k.nz);
        for (int32_t i = 0; i < grid.cellCount; ++i)
            EXPECT_EQ(grid.cells[i].first, nullptr);
    }
}

TEST_F(AIGridTest, RefusedSetUpsGiveNull) {
    const QoVec lo{0, 0, 0}, hi{10, 0, 10};
    BucketGrid grid;
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 1.0f, hi, lo, 0), nullptr);  // max below min
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 1.0f, lo, QoVec{10, 0, -1}, 0), nullptr);
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 0.0f, lo, hi, 0), nullptr);
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, -1.0f, lo, hi, 0), nullptr);
    // NaN compares false with everything, so a test written as "size <= 0" would let it through;
    // the check has to refuse it as well.
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, NAN, lo, hi, 0), nullptr);
    EXPECT_EQ(BucketGrid::Init(&grid, nullptr, 1.0f, lo, hi, 0), nullptr);
    EXPECT_EQ(BucketGrid::Init(nullptr, &pool, 1.0f, lo, hi, 0), nullptr);
    // Too many cells: beyond one pool block, and beyond 32 bits per axis.
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 0.001f, lo, QoVec{1e6f, 0, 1e6f}, 0), nullptr);
    // 10 / 1e-30 is about 1e31, which a float can hold but an int32_t cannot. Converting it is
    // undefined behaviour, so the refusal must come before the cast.
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 1e-30f, lo, hi, 0), nullptr);
    // More than the pool holds.
    EXPECT_EQ(BucketGrid::Init(&grid, &pool, 1.0f, lo, QoVec{2000, 0, 2000}, 0), nullptr);
    // The same grid went through the refusals above, and none may leave a block pointer behind, or
    // a later release would act on it.
    EXPECT_EQ(grid.cells, nullptr);
}

TEST_F(AIGridTest, CellListGridReleaseEmptiesEveryCellAndReturnsTheBlock) {
    CellListGrid grid;
    ASSERT_NE(CellListGrid::Init(&grid, &pool, 4.0f, QoVec{0, 0, 0}, QoVec{8, 0, 8}, 1), nullptr);
    CSListLinkBase a, b;
    // One link goes in the first cell and one in the last, so a release loop that starts late or
    // stops early leaves a link attached.
    grid.cells[0].InsertAfter(&a, nullptr);
    grid.cells[grid.cellCount - 1].InsertAfter(&b, nullptr);
    // Saved now because the release sets grid.cells to null.
    void* block = grid.cells;
    CellListGrid_Release(&grid);
    EXPECT_EQ(grid.cells, nullptr);
    // The links live on the stack and outlast the block, so they must not keep pointing at list
    // neighbours after the release.
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    // The block is the pool's again: the same set-up gets it back.
    ASSERT_NE(CellListGrid::Init(&grid, &pool, 4.0f, QoVec{0, 0, 0}, QoVec{8, 0, 8}, 1), nullptr);
    EXPECT_EQ(static_cast<void*>(grid.cells), block);
    CellListGrid_Release(&grid);
    CellListGrid_Release(&grid);  // nothing the second time
    CellListGrid_Release(nullptr);
}

TEST_F(AIGridTest, EntryListClearReturnsChainsAndFreesEntries) {
    AIBlockPool blocks;
    blocks.lock = QoCritSectCreate("AIBlocks");
    // These blocks are on the stack, so Clear may only relink them into the pool's free list, not
    // free their memory.
    AIPoolBlock chain[3];
    chain[0].next = &chain[1];
    chain[1].next = &chain[2];
    chain[2].next = nullptr;
    blocks.usedCount = 3;

    AIEntryList list;
    list.memory = &pool;
    AIEntryMember members[2];
    for (int32_t i = 0; i < 2; ++i) {
        // Entries come from the list's own memory pool because Clear hands them back to it; a
        // stack entry would not do here.
        auto* entry = new (pool.AllocMem(sizeof(AIEntry), 8)) AIEntry();
        entry->pool = &blocks;
        // The second entry has no chain, which covers the null case beside a chain of three.
        entry->blocks = i == 0 ? &chain[0] : nullptr;
        entry->members.InsertAfter(&members[i], nullptr);
        list.entries.InsertAfter(entry, nullptr);
    }
    void* entries[2] = {list.entries.Head(), list.entries.Tail()};
    AIEntryList::Clear(&list);
    EXPECT_EQ(list.entries.GetCount(), 0);
    EXPECT_EQ(list.entries.Head(), nullptr);
    EXPECT_EQ(blocks.freeCount, 3);
    EXPECT_EQ(blocks.usedCount, 0);
    EXPECT_NE(blocks.ownerThread, 0u);
    EXPECT_EQ(members[0].next, nullptr);
    // Every block is on the free list.
    int32_t free = 0;
    // Walking the list catches a broken link that freeCount alone would not show.
    for (AIPoolBlock* b = blocks.freeList; b; b = b->next)
        ++free;
    EXPECT_EQ(free, 3);
    // The entries went back with their exact size.
    void* again = pool.AllocMem(sizeof(AIEntry), 8);
    // Either address will do, so the test does not depend on the order in which the entries are
    // released.
    EXPECT_TRUE(again == entries[0] || again == entries[1]);
    AIEntryList::Clear(nullptr);
    QoCritSectDestroy(blocks.lock);
}

}  // namespace
