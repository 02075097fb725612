/*
 * Exercises the block allocator that grows down from the arena's end word, on a framework pool
 * started afresh for each test. The pool is given the address of arena.end, so a test sees the
 * allocator's effect by comparing that word with top0, the value saved right after start-up.
 * Records come from the pool and are counted through its buckets, and warnings arrive through a
 * hook that appends to a global list.
 */
#include "dovidaz/Memory/TopBlock.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Global because the hook is a plain function with no fixture pointer. It outlives each test, so
// SetUp empties it.
std::vector<std::string> g_topBlockWarnings;
void CaptureTopBlockWarning(const char* line) { g_topBlockWarnings.push_back(line); }

// The framework pool started over an arena whose end word is the top word.
class TopBlocks : public ::testing::Test {
protected:
    void StartUp(uint32_t arenaSize) {
        ASSERT_TRUE(FrameworkArenaTake(&arena, arenaSize));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x10000, 0, nullptr));
        // Checks that the allocator works on this very word and not on a copy, which lets the
        // tests read arena.end as the current top.
        ASSERT_EQ(TopBlock_GetTopWord(), &arena.end);
        top0 = arena.end;
    }
    void SetUp() override {
        g_topBlockWarnings.clear();
        QoSetWarningHook(CaptureTopBlockWarning);
        QoRandResetForTests();
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        FrameworkMemoryResetForTests();
        // Freed last, after the reset, because the pool was started over this memory.
        std::free(reinterpret_cast<void*>(arena.base));
    }

    uintptr_t Addr(void** handle) const { return reinterpret_cast<uintptr_t>(*handle); }
    // 40-byte records go to their bucket when released.
    uint32_t FreeRecords() const { return pool.bucketCounts[(sizeof(TopBlockRecord) + 3) / 4 - 1]; }

    FrameworkArena arena{};
    MemoryManager pool{kFrameworkPoolName};
    uintptr_t top0 = 0;
};

TEST_F(TopBlocks, BlocksComeFromBelowTheTopClearedAndAligned) {
    StartUp(0x20000);
    // Dirties the memory first, so that the zeros found below prove clearing.
    std::memset(reinterpret_cast<void*>(top0 - 64), 0xAB, 64);
    void** h = TopBlock_Alloc(10, 8);  // 16 bytes right below an 8-aligned top
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Addr(h), top0 - 16);
    EXPECT_EQ(arena.end, top0 - 16);
    // Covers all 16 bytes, so the 6 bytes of padding after the requested 10 must be cleared too.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<uint8_t*>(*h)[i], 0);
    // The handle is the address of the record's block field; stepping back by that field's offset
    // gives the record.
    auto* record = reinterpret_cast<TopBlockRecord*>(reinterpret_cast<uint8_t*>(h) -
                                                     offsetof(TopBlockRecord, block));
    EXPECT_EQ(record->start, *h);
    EXPECT_EQ(record->previousTop, top0);
    EXPECT_EQ(record->live, 1);
    EXPECT_EQ(record->size, 16u);
    EXPECT_EQ(record->alignment, 8u);

    void** odd = TopBlock_Alloc(5, 32);  // 32 bytes at a multiple of 32
    EXPECT_EQ(Addr(odd) % 32, 0u);
    EXPECT_LE(Addr(odd) + 32, top0 - 16);
    TopBlock_Release(odd);
    TopBlock_Release(h);
    EXPECT_EQ(arena.end, top0);
    EXPECT_EQ(TopBlock_List().count, 0);
}

TEST_F(TopBlocks, MemoryGoesBackOnlyFromTheNewestEnd) {
    StartUp(0x20000);
    void** older = TopBlock_Alloc(100, 4);
    void** newer = TopBlock_Alloc(200, 4);
    uintptr_t top2 = arena.end;
    // The newer block still lies below this one, so the top can't move yet and both records stay
    // listed.
    TopBlock_Release(older);
    EXPECT_EQ(arena.end, top2);
    EXPECT_EQ(TopBlock_List().count, 2);
    TopBlock_Release(newer);
    EXPECT_EQ(arena.end, top0);
    EXPECT_EQ(TopBlock_List().count, 0);
    EXPECT_EQ(FreeRecords(), 2u);

    // A handle given twice is ignored the second time.
    TopBlock_Release(newer);
    EXPECT_EQ(g_topBlockWarnings.size(), 1u);
}

TEST_F(TopBlocks, AnEmptyBlockHoldsARecordButNoMemory) {
    StartUp(0x20000);
    void** below = TopBlock_Alloc(64, 4);
    void** empty = TopBlock_Alloc(0, 4);
    EXPECT_EQ(Addr(empty), Addr(below));  // at the same address as the block below
    EXPECT_EQ(arena.end, top0 - 64);
    EXPECT_EQ(TopBlock_List().count, 2);
    // Releasing the empty block gives back only itself: the block below is
    // still held.
    TopBlock_Release(empty);
    EXPECT_EQ(TopBlock_List().count, 1);
    EXPECT_EQ(arena.end, top0 - 64);
    TopBlock_Release(below);
    EXPECT_EQ(arena.end, top0);
}

TEST_F(TopBlocks, BlocksNeverReachBelowTheArenaCursor) {
    StartUp(0x20000);
    uintptr_t room = arena.end - arena.cursor;
    // One word more than the gap between cursor and top must fail and leave the top alone.
    EXPECT_EQ(TopBlock_Alloc(uint32_t(room) + 4, 4), nullptr);
    EXPECT_EQ(arena.end, top0);
    void** all = TopBlock_Alloc(uint32_t(room), 4);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(Addr(all), arena.cursor);
    TopBlock_Release(all);
    // The one warning is from the oversized request. It is counted before the reset, ahead of the
    // second failing request.
    EXPECT_EQ(g_topBlockWarnings.size(), 1u);

    TopBlock_ResetForTests();
    EXPECT_EQ(TopBlock_Alloc(4, 4), nullptr);  // no top word
}

TEST_F(TopBlocks, SelfTestLeavesTheArenaAsItFoundIt) {
    // 8 MiB, against the 128 KiB of the other tests.
    StartUp(0x800000);
    EXPECT_EQ(TopBlock_SelfTest(), 0);
    EXPECT_EQ(arena.end, top0);
    EXPECT_EQ(TopBlock_List().count, 0);
    EXPECT_TRUE(g_topBlockWarnings.empty());
    // The top and the list say nothing about records, so the bucket count checks that they went
    // back to the pool.
    EXPECT_EQ(FreeRecords(), 7u);
}

}  // namespace
