/*
 * Checks a pool allocator with three sources of memory: buckets of equal-sized freed blocks, an
 * address-ordered free list that merges neighbours, and a linear region whose cursor moves up past
 * new blocks. A freed block goes to the bucket of its rounded size, or to the free list if it is
 * above 1024 bytes or the caller asks for that; Defrag moves the buckets into the free list. The
 * caller passes the size again when freeing. Most tests give the fixture's manager a region first,
 * then compare block offsets from the arena base with the manager's lists.
 */
#include "dovidaz/Memory/MemoryManager.h"

#include "davade/pc/qoreport.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A manager can be a constant-initialised global.
constinit MemoryManager g_staticManager("StaticManager");

// The warning hook is a plain function pointer without user data, so the captured lines go to a
// global that SetUp empties for each test.
std::vector<std::string> g_warnings;
void CaptureWarning(const char* line) { g_warnings.push_back(line); }

uintptr_t A(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A manager over a region cut from a 4 MiB arena aligned to 1 MiB, so that
// region offsets give known address alignments.
class Pool : public ::testing::Test {
protected:
    static constexpr uintptr_t kArenaBytes = 4 << 20;

    void SetUp() override {
        arena = static_cast<uint8_t*>(std::aligned_alloc(0x100000, kArenaBytes));
        base = A(arena);
        g_warnings.clear();
        QoSetWarningHook(CaptureWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        std::free(arena);
    }

    // The region [base + offset, base + offset + size).
    void Carve(uintptr_t offset, uint32_t size) {
        arenaCursor = base + offset;
        ASSERT_TRUE(mm.CarveRegion(&arenaCursor, nullptr, size));
    }

    void* At(uintptr_t offset) const { return reinterpret_cast<void*>(base + offset); }
    uintptr_t Off(const void* p) const { return A(p) - base; }

    // Moves the region's cursor to an offset from the arena base.
    void MoveCursor(uintptr_t offset) {
        // LockGetTop takes the lock and UnlockSetTop releases it, so the two must come in pairs.
        // The values read are not used, and the bytes jumped over enter no list.
        uintptr_t top, end;
        mm.LockGetTop(&top, &end);
        mm.UnlockSetTop(base + offset);
    }

    // Lists the bucket from its head, so the order shows too: the last block freed comes first
    // until the bucket is sorted. The links lie inside the free blocks, so writing to a freed
    // block would break this walk.
    std::vector<uintptr_t> Bucket(int i) const {
        std::vector<uintptr_t> offsets;
        for (void* b = mm.bucketHeads[i]; b; b = mm.BucketNext(b))
            offsets.push_back(Off(b));
        return offsets;
    }

    std::vector<std::pair<uintptr_t, uint32_t>> FreeList() const {
        std::vector<std::pair<uintptr_t, uint32_t>> blocks;
        for (void* b = mm.freeListHead; b; b = mm.FreeBlockNext(b))
            blocks.emplace_back(Off(b), mm.FreeBlockSize(b));
        return blocks;
    }

    using Blocks = std::vector<std::pair<uintptr_t, uint32_t>>;

    uint8_t* arena = nullptr;
    uintptr_t base = 0;
    uintptr_t arenaCursor = 0;
    MemoryManager mm{"TestPool"};
};

TEST(MemoryManagerLife, ConstructedEmptyThenInitialisedByARegion) {
    EXPECT_EQ(g_staticManager.name, std::string("StaticManager"));
    EXPECT_EQ(g_staticManager.lockIndex, 0);

    uintptr_t region[64];
    uintptr_t cursor = A(region), end = A(region) + sizeof region;
    int32_t before = MemoryManager::ManagerList().count;
    {
        MemoryManager m("Temp");
        EXPECT_EQ(m.initialised, 0);
        EXPECT_EQ(m.failureReport, 1);
        EXPECT_EQ(m.flags, MemoryManager::kFlagZeroFill);
        EXPECT_EQ(m.lockIndex, 0);
        EXPECT_EQ(m.lockOwner.valid, 0);
        EXPECT_STREQ(m.dumpFolder, ".");
        EXPECT_STREQ(m.dumpPrefix, "");
        EXPECT_FALSE(m.InManagerList());
        EXPECT_EQ(m.cursorWord, nullptr);

        QoSetWarningHook(CaptureWarning);
        EXPECT_EQ(m.AllocMem(16, 4), nullptr);  // no region yet
        QoSetWarningHook(nullptr);

        m.SetRegion(&cursor, &end);
        EXPECT_EQ(m.initialised, 1);
        EXPECT_GT(m.lockIndex, 0);
        EXPECT_TRUE(m.InManagerList());
        EXPECT_EQ(MemoryManager::ManagerList().count, before + 1);
        EXPECT_EQ(m.regionStart, A(region));
        EXPECT_EQ(m.bufferRemaining, int32_t(sizeof region));
        void* p = m.AllocMem(16, 4);
        EXPECT_EQ(p, region);
        EXPECT_EQ(cursor, A(region) + 16);  // the shared cursor word moved
        m.SetRegion(&cursor, &end);         // again: still listed once
        EXPECT_EQ(MemoryManager::ManagerList().count, before + 1);
    }
    EXPECT_EQ(MemoryManager::ManagerList().count, before);
}

TEST_F(Pool, CarveRegionRoundsTheArenaCursorAndAdvancesIt) {
    arenaCursor = base + 2;
    uintptr_t arenaEnd = base + 0x1000;
    // The start 2 rounds up to 4 and the end is 4 + 1000 = 1004, so the rounding costs bytes of
    // the arena, not of the region.
    ASSERT_TRUE(mm.CarveRegion(&arenaCursor, &arenaEnd, 1000));
    EXPECT_EQ(mm.ownCursor, base + 4);
    EXPECT_EQ(mm.ownEnd, base + 1004);
    EXPECT_EQ(mm.regionStart, base + 4);
    EXPECT_EQ(arenaCursor, base + 1004);
    EXPECT_EQ(mm.cursorWord, &mm.ownCursor);

    // An arena too small: nothing is taken and the region is empty.
    MemoryManager other("Other");
    EXPECT_FALSE(other.CarveRegion(&arenaCursor, &arenaEnd, 0x1000));
    EXPECT_EQ(arenaCursor, base + 1004);
    EXPECT_EQ(other.AllocMem(4, 4), nullptr);

    // Reset drops every block of a carved region.
    void* p = mm.AllocMem(100, 4);
    mm.FreeMem(mm.AllocMem(40, 4), 40);
    // Reset puts the cursor back to the region start and empties the lists, so the address of p is
    // handed out again; pointers from before the call are dead.
    mm.Reset();
    EXPECT_EQ(mm.ownCursor, base + 4);
    EXPECT_EQ(mm.poolBlockCount, 0);
    EXPECT_EQ(mm.AllocMem(100, 4), p);
}

TEST_F(Pool, SizesRoundUpToMultiplesOfFourAndAtLeastEight) {
    Carve(0, 0x10000);
    const struct {
        int32_t size;
        uint32_t rounded;
    } cases[] = {{0, 8}, {1, 8},  {3, 8},       {4, 8},      {5, 8},
                 {8, 8}, {9, 12}, {1024, 1024}, {1025, 1028}};
    // The blocks follow each other in the linear region, so an offset is the sum of the rounded
    // sizes before it, and a wrong rounding shows at the next case.
    uintptr_t expected = 0;
    for (const auto& c : cases) {
        void* p = mm.AllocMem(c.size, 4);
        EXPECT_EQ(Off(p), expected) << c.size;
        expected += c.rounded;
    }
    EXPECT_EQ(mm.ownCursor, base + expected);
}

TEST_F(Pool, SmallFreesFileAsEightBytesAndNullIsIgnored) {
    Carve(0, 0x1000);
    void* a = mm.AllocMem(8, 4);
    void* b = mm.AllocMem(8, 4);
    // The sizes differ from the 8 bytes asked for, but 5 and 3 also round to 8, and 8 / 4 - 1 = 1
    // is the bucket. Bucket 0 therefore stays empty. A freed block is put at the head, so b comes
    // before a.
    mm.FreeMem(a, 5);
    mm.FreeMem(b, 3);
    mm.FreeMem(nullptr, 100);
    EXPECT_EQ(Bucket(1), (std::vector<uintptr_t>{Off(b), Off(a)}));
    EXPECT_EQ(mm.bucketCounts[1], 2u);
    EXPECT_EQ(mm.bucketSorted[1], 0);
    EXPECT_EQ(mm.bucketHeads[0], nullptr);
    EXPECT_EQ(mm.poolBlockCount, 2);
    EXPECT_EQ(mm.AllocMem(8, 4), b);  // from the bucket head
    EXPECT_EQ(mm.bucketCounts[1], 1u);
}

TEST_F(Pool, TinyBlocksGoBackWithTheSizeTheyTook) {
    // A block asked with 4 bytes or less is freed with that size and filed
    // as 8 bytes: reissued and cleared, it must not reach its neighbour.
    Carve(0, 0x1000);
    for (int32_t size : {0, 1, 3, 4}) {
        SCOPED_TRACE(size);
        void* p = mm.AllocMem(size, 4);
        auto* next = static_cast<uint8_t*>(mm.AllocMem(8, 4));
        std::memset(next, 0x5A, 8);
        mm.FreeMem(p, size);
        EXPECT_EQ(mm.bucketHeads[0], nullptr);
        EXPECT_EQ(mm.AllocMem(8, 4), p);
        EXPECT_TRUE(std::all_of(next, next + 8, [](uint8_t b) { return b == 0x5A; }));
    }
}

TEST_F(Pool, BlocksAboveOneKibibyteNeverTouchTheBuckets) {
    Carve(0, 0x4000);
    void* kib = mm.AllocMem(1024, 4);
    mm.FreeMem(kib, 1024);
    EXPECT_EQ(mm.bucketCounts[255], 1u);
    // 1025 rounds to 1028, whose index 1028 / 4 - 1 = 256 is one past the last bucket, so this
    // block comes from the region and goes back to the free list.
    void* big = mm.AllocMem(1025, 4);
    EXPECT_NE(big, kib);
    EXPECT_EQ(mm.bucketCounts[255], 1u);
    mm.FreeMem(big, 1025);
    EXPECT_EQ(FreeList(), (Blocks{{Off(big), 1028}}));
    EXPECT_EQ(mm.bucketCounts[255], 1u);

    // A small block sent to the free list on purpose stays out of its bucket:
    // cut from the front of the free block, it merges back into it.
    void* small = mm.AllocMem(12, 4);
    EXPECT_EQ(small, big);
    mm.FreeMem(small, 12, true);
    EXPECT_EQ(mm.bucketCounts[2], 0u);
    EXPECT_EQ(FreeList(), (Blocks{{Off(big), 1028}}));
}

TEST_F(Pool, FreeListBlocksMergeWithBothNeighbours) {
    Carve(0, 0x1000);
    void* p[6];
    for (auto& b : p)
        b = mm.AllocMem(16, 4);
    mm.FreeMem(p[0], 16, true);
    mm.FreeMem(p[2], 16, true);
    EXPECT_EQ(FreeList(), (Blocks{{0, 16}, {32, 16}}));
    mm.FreeMem(p[1], 16, true);  // joins all three
    EXPECT_EQ(FreeList(), (Blocks{{0, 48}}));
    mm.FreeMem(p[5], 16, true);
    mm.FreeMem(p[4], 16, true);  // ends where p[5] begins: absorbs it
    EXPECT_EQ(FreeList(), (Blocks{{0, 48}, {64, 32}}));
    EXPECT_EQ(mm.freeListCount, 2);
    // Closes the gap: 48 + 16 + 32 = 96. The merged block now touches the cursor, but the region
    // does not take it back; it stays in the free list.
    mm.FreeMem(p[3], 16, true);
    EXPECT_EQ(FreeList(), (Blocks{{0, 96}}));
    EXPECT_EQ(mm.freeListCount, 1);
}

TEST_F(Pool, FreeListServesExactFitsAndSplitsButSkipsNearFits) {
    Carve(0, 0x1000);
    void* a = mm.AllocMem(20, 4);  // 0..20
    void* g1 = mm.AllocMem(8, 4);  // 20..28
    void* b = mm.AllocMem(40, 4);  // 28..68
    void* g2 = mm.AllocMem(8, 4);  // 68..76
    void* c = mm.AllocMem(24, 4);  // 76..100
    void* g3 = mm.AllocMem(8, 4);  // 100..108
    (void)g1, (void)g2, (void)g3;
    // The 8-byte blocks between the three stay in use, so these frees cannot merge. A split must
    // leave nothing or at least 8 bytes, the smallest block the lists hold.
    mm.FreeMem(a, 20, true);
    mm.FreeMem(b, 40, true);
    mm.FreeMem(c, 24, true);
    // 16 bytes: the 20-byte block is too close a fit (it would leave 4), the
    // 40-byte block splits and keeps its rear in place.
    EXPECT_EQ(mm.AllocMem(16, 4), b);
    EXPECT_EQ(FreeList(), (Blocks{{0, 20}, {44, 24}, {76, 24}}));
    // 24 bytes: the first exact fit.
    EXPECT_EQ(Off(mm.AllocMem(24, 4)), 44u);
    EXPECT_EQ(FreeList(), (Blocks{{0, 20}, {76, 24}}));
    EXPECT_EQ(mm.freeListCount, 2);
}

TEST_F(Pool, ConsolidatesTwoHundredFiftySixTwelveByteBlocksWhenTheRegionRunsOut) {
    // 3072 bytes for the small blocks and 2000 to use up: taking 1996 leaves 4, so the 1028 bytes
    // asked for later can only come from the merged bucket.
    constexpr uint32_t kRegion = 256 * 12 + 2000;
    Carve(0, kRegion);
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(mm.AllocMem(12, 4));
    EXPECT_EQ(Off(blocks[255]), 255u * 12);
    // Exhaust the region: 4 bytes stay, and the last byte is never handed out.
    uint32_t rest = uint32_t(mm.ownEnd - mm.ownCursor);
    ASSERT_NE(mm.AllocMem(int32_t(rest - 4), 4), nullptr);
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(5));
    for (void* b : blocks)
        mm.FreeMem(b, 12);
    EXPECT_EQ(mm.bucketCounts[2], 256u);
    mm.SetTracking(true);

    void* big = mm.AllocMem(1025, 4);
    EXPECT_EQ(Off(big), 0u);
    EXPECT_EQ(mm.bucketCounts[2], 0u);
    EXPECT_EQ(mm.bucketHeads[2], nullptr);
    EXPECT_EQ(mm.poolBlockCount, 0);
    // The 256 blocks of 12 bytes became one run of 3072; its first 1028 bytes are handed out and
    // 2044 stay.
    EXPECT_EQ(FreeList(), (Blocks{{1028, 256 * 12 - 1028}}));
    // SetTracking(true) had switched this flag on; the consolidating allocation leaves it off.
    EXPECT_EQ(mm.flags & MemoryManager::kFlagVerify, 0);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(Pool, LinearRegionNeverHandsOutItsLastByte) {
    Carve(0, 1024);
    // A block must end below the region's end, not at it, so 1024 bytes fail and 1020 fit.
    EXPECT_EQ(mm.AllocMem(1024, 4), nullptr);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("TestPool AllocMem() failed!"), std::string::npos);
    // The failed call records the largest free chunk it found. The untouched linear region does
    // not count, hence 0.
    EXPECT_EQ(mm.largestFreeChunk, 0);
    EXPECT_EQ(mm.AllocMem(1020, 4), At(0));

    // With the failure report off nothing is said.
    mm.failureReport = 0;
    EXPECT_EQ(mm.AllocMem(8, 4), nullptr);
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(Pool, AlignedLinearBlocksNeverLeaveGapsBelowEightBytes) {
    const struct {
        uintptr_t cursor;
        int32_t alignment;
        uintptr_t block;  // offset of the block; the gap below it goes to the free list
    } cases[] = {
        {12, 16, 32},  // a gap of 4 would be too small: 20 instead
        {4, 16, 16},   // gap 12
        {0, 16, 0},    // no gap
        {4, 8, 16},    // a gap of 4 becomes 12
        {24, 32, 32},  // gap 8
        {6, 4, 8},     // the cursor itself is first rounded up to 4
    };
    for (const auto& c : cases) {
        MemoryManager m("Aligned");
        uintptr_t cursor = base + c.cursor, end = base + 0x1000;
        m.SetRegion(&cursor, &end);
        void* p = m.AllocMem(16, c.alignment);
        EXPECT_EQ(A(p) - base, c.block) << c.cursor << " " << c.alignment;
        // The manager first rounds the cursor up to 4, and the bytes skipped by that enter no
        // list: cursor 6 becomes 8 and no gap is recorded.
        uintptr_t rounded = (c.cursor + 3) & ~uintptr_t(3);
        if (c.block > rounded) {
            ASSERT_NE(m.freeListHead, nullptr);
            EXPECT_EQ(A(m.freeListHead) - base, rounded);
            EXPECT_EQ(m.FreeBlockSize(m.freeListHead), c.block - rounded);
        } else {
            EXPECT_EQ(m.freeListHead, nullptr);
        }
        EXPECT_EQ(cursor, base + c.block + 16);
    }
}

TEST_F(Pool, UnalignedFreeBlockServesAlignedRequestsFromInside) {
    Carve(0, 0x1000);
    // A free block at offset 8 of 40 bytes ends on a 16-byte boundary: the
    // request comes from its tail and its front stays in the list.
    mm.AllocMem(8, 4);
    void* b = mm.AllocMem(40, 4);
    void* guard = mm.AllocMem(64, 4);
    mm.FreeMem(b, 40, true);
    EXPECT_EQ(Off(mm.AllocMem(16, 16)), 32u);
    EXPECT_EQ(FreeList(), (Blocks{{8, 24}}));

    // A 48-byte block at offset 68 whose tail is not aligned: the request is
    // cut from the first aligned place 8 or more bytes in, and both ends stay.
    (void)guard;
    MemoryManager m("Inside");
    // The first 8 bytes push c to 0x104. Its tail, 0x134 - 16 = 0x124, is unaligned, and the first
    // multiple of 16 at or above 0x104 + 8 is 0x110. That leaves 12 bytes in front and 0x134 -
    // 0x120 = 20 behind.
    uintptr_t cursor = base + 0xFC, end = base + 0x1000;
    m.SetRegion(&cursor, &end);
    m.AllocMem(8, 4);
    void* c = m.AllocMem(48, 4);  // 0x104..0x134
    m.AllocMem(64, 4);
    m.FreeMem(c, 48, true);
    void* p = m.AllocMem(16, 16);
    EXPECT_EQ(A(p) - base, 0x110u);
    ASSERT_NE(m.freeListHead, nullptr);
    EXPECT_EQ(A(m.freeListHead) - base, 0x104u);
    EXPECT_EQ(m.FreeBlockSize(m.freeListHead), 12u);
    void* rear = m.FreeBlockNext(m.freeListHead);
    ASSERT_NE(rear, nullptr);
    EXPECT_EQ(A(rear) - base, 0x120u);
    EXPECT_EQ(m.FreeBlockSize(rear), 20u);
    EXPECT_EQ(m.freeListCount, 2);
}

TEST_F(Pool, BucketTakesTheFirstAlignedBlockFromAnywhereInItsList) {
    Carve(4, 0x1000);
    void* b[4];
    for (auto& p : b)
        p = mm.AllocMem(12, 4);  // offsets 4, 16, 28, 40
    // Only b[1] at 16 is aligned, and this order puts it third in the list, so AllocMem has to
    // walk past two blocks and link 28 to 40 as it takes it out.
    for (int i : {3, 1, 2, 0})
        mm.FreeMem(b[i], 12);
    EXPECT_EQ(Bucket(2), (std::vector<uintptr_t>{4, 28, 16, 40}));
    EXPECT_EQ(mm.AllocMem(12, 16), b[1]);
    EXPECT_EQ(Bucket(2), (std::vector<uintptr_t>{4, 28, 40}));
    EXPECT_EQ(mm.bucketCounts[2], 3u);
    // No aligned block left: the request goes to the linear region.
    EXPECT_EQ(Off(mm.AllocMem(12, 16)), 64u);
    // The cursor stood at 52, so the block at 64 leaves a gap of 12 bytes. The gap goes to the
    // free list and not to the 12-byte bucket, so the count holds.
    EXPECT_EQ(mm.bucketCounts[2], 3u);
}

TEST_F(Pool, SortBucketKeepsABlockLyingOnAMebibyteBoundary) {
    Carve(0x40, 0x300000);
    // Offset 0x100000 has its low 20 address bits clear, and the block at 0xFFFF0 ends exactly
    // there. The cursor jumps back and forth between these places, which works because no two of
    // the 16-byte blocks overlap.
    const uintptr_t offsets[] = {0x40, 0x8000, 0xFFFF0, 0x20000, 0x100000, 0x9000, 0x50, 0x7FF00};
    std::vector<void*> blocks;
    for (uintptr_t o : offsets) {
        MoveCursor(o);
        blocks.push_back(mm.AllocMem(16, 4));
        ASSERT_EQ(Off(blocks.back()), o);
    }
    for (void* b : blocks)
        mm.FreeMem(b, 16);
    // SortBucket relinks the list, so it is called with the lock held. Bucket 3 is the one for 16
    // bytes, 16 / 4 - 1.
    mm.Lock();
    mm.SortBucket(3);
    mm.Unlock();
    std::vector<uintptr_t> expected(std::begin(offsets), std::end(offsets));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Bucket(3), expected);
    EXPECT_EQ(mm.bucketCounts[3], 8u);
    EXPECT_EQ(mm.bucketSorted[3], 1);

    // An empty bucket only gets its flag set; a sorted bucket is left alone.
    mm.bucketSorted[7] = 0;
    mm.Lock();
    mm.SortBucket(7);
    mm.SortBucket(3);
    mm.Unlock();
    EXPECT_EQ(mm.bucketSorted[7], 1);
    EXPECT_EQ(Bucket(3), expected);
}

TEST_F(Pool, DefragMergesEveryBucketBlockIntoTheFreeList) {
    Carve(0, 0x100000);
    std::mt19937 random(11);
    std::vector<std::pair<void*, int32_t>> blocks;
    uintptr_t top = 0;
    for (int i = 0; i < 600; ++i) {
        int32_t size = 8 + int32_t(random() % 1017);
        blocks.emplace_back(mm.AllocMem(size, 4), size);
        // The blocks come one after another from the region, so the end of the last one is the end
        // of them all. Sizes run from 8 to 8 + 1016 = 1024, so each one fits a bucket.
        top = Off(blocks.back().first) + ((size + 3) & ~3);
    }
    std::shuffle(blocks.begin(), blocks.end(), random);
    for (size_t i = 0; i < blocks.size(); ++i)
        mm.FreeMem(blocks[i].first, blocks[i].second, i % 10 == 0);
    EXPECT_GT(mm.poolBlockCount, 500);
    mm.Defrag();
    EXPECT_EQ(mm.poolBlockCount, 0);
    for (int i = 0; i < MemoryManager::kBucketCount; ++i) {
        EXPECT_EQ(mm.bucketHeads[i], nullptr);
        EXPECT_EQ(mm.bucketCounts[i], 0u);
        EXPECT_EQ(mm.bucketSorted[i], 1);
    }
    // A single run from 0 to top shows that no block was lost, counted twice or left unmerged.
    EXPECT_EQ(FreeList(), (Blocks{{0, uint32_t(top)}}));
}

TEST_F(Pool, NestedLocksKeepTheFirstNonZeroTagUntilFullyLeft) {
    Carve(0, 0x1000);
    // Tag 0 claims nothing, so 5 becomes the tag and 7 is ignored. The tag and the owner record
    // are cleared only when the depth is back at 0, so Lock and Unlock calls must balance.
    mm.Lock(0);
    mm.Lock(5);
    mm.Lock(7);
    EXPECT_EQ(mm.lockTag, 5);
    EXPECT_EQ(mm.lockDepth, 3);
    EXPECT_EQ(mm.lockOwner.valid, 1);
    EXPECT_EQ(mm.lockOwner.id, plat::os::currentThreadId());
    mm.Unlock();
    mm.Unlock();
    EXPECT_EQ(mm.lockTag, 5);
    EXPECT_EQ(mm.lockDepth, 1);
    mm.Unlock();
    EXPECT_EQ(mm.lockDepth, 0);
    EXPECT_EQ(mm.lockTag, 0);
    EXPECT_EQ(mm.lockOwner.valid, 0);
    EXPECT_EQ(mm.lockOwner.id, 0u);

    // While one thread holds the lock, another thread's allocation waits.
    mm.Lock(3);
    std::atomic<bool> done{false};
    std::thread other([&] {
        mm.FreeMem(mm.AllocMem(32, 4), 32);
        done = true;
    });
    // The sleep only gives the thread time to reach the lock. If it starts late, done is still
    // false, so a slow machine cannot make this check fail.
    plat::os::sleepMs(5);
    EXPECT_FALSE(done.load());
    // Has to come before the join, or each thread would wait for the other.
    mm.Unlock();
    other.join();
    EXPECT_TRUE(done.load());
}

TEST_F(Pool, LockGetTopHandsTheRegionTopToALoader) {
    Carve(0, 0x1000);
    mm.AllocMem(100, 4);
    uintptr_t top = 0, end = 0;
    // The caller can fill the memory above top while it holds the lock. UnlockSetTop then claims
    // what was used: 100 + 200 = 300 is where the next block starts.
    mm.LockGetTop(&top, &end, nullptr, 9);
    EXPECT_EQ(top, base + 100);
    EXPECT_EQ(end, base + 0x1000);
    EXPECT_EQ(mm.cursorAtLock, base + 100);
    EXPECT_EQ(mm.lockTag, 9);
    mm.UnlockSetTop(top + 200);
    EXPECT_EQ(mm.lockDepth, 0);
    EXPECT_EQ(Off(mm.AllocMem(4, 4)), 300u);
}

TEST_F(Pool, NewBlocksAreZeroFilledWhileTheFlagIsSet) {
    Carve(0, 0x1000);
    auto* p = static_cast<uint8_t*>(mm.AllocMem(64, 4));
    std::memset(p, 0xAB, 64);
    mm.FreeMem(p, 64);
    auto* q = static_cast<uint8_t*>(mm.AllocMem(64, 4));
    ASSERT_EQ(q, p);
    EXPECT_TRUE(std::all_of(q, q + 64, [](uint8_t b) { return b == 0; }));

    mm.flags &= uint8_t(~MemoryManager::kFlagZeroFill);
    std::memset(q, 0xCD, 64);
    mm.FreeMem(q, 64);
    auto* r = static_cast<uint8_t*>(mm.AllocMem(64, 4));
    ASSERT_EQ(r, q);
    // The first word is left out because the bucket's link overwrote it while the block was free.
    EXPECT_TRUE(std::all_of(r + 4, r + 64, [](uint8_t b) { return b == 0xCD; }));
}

TEST_F(Pool, ZeroFillClearsExactlyTheRoundedBlockAtEverySize) {
    // Blocks of every clearing width, new from the region and again from a
    // bucket, between dirty neighbours that must keep their bytes.
    Carve(0, 0x10000);
    for (int32_t size :
         {1, 4, 5, 8, 12, 16, 20, 28, 32, 36, 60, 64, 68, 100, 124, 128, 132, 1024, 1500}) {
        SCOPED_TRACE(size);
        const uint32_t r = std::max(8u, (uint32_t(size) + 3) / 4 * 4);
        auto* before = static_cast<uint8_t*>(mm.AllocMem(8, 4));
        // Blocks from earlier turns stay in use, so before and p come side by side from the
        // region. The 2048 bytes cover the largest case with its guard, 8 + 1500 + 64 = 1572, and
        // the part past before is not handed out yet.
        std::memset(before, 0x11, 2048);  // the block and the untouched region after it
        auto* p = static_cast<uint8_t*>(mm.AllocMem(size, 4));
        ASSERT_EQ(p, before + 8);
        EXPECT_TRUE(std::all_of(p, p + r, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(before, before + 8, [](uint8_t b) { return b == 0x11; }));
        EXPECT_TRUE(std::all_of(p + r, p + r + 64, [](uint8_t b) { return b == 0x11; }));
        std::memset(p, 0xAB, r);
        mm.FreeMem(p, size);
        auto* q = static_cast<uint8_t*>(mm.AllocMem(size, 4));
        ASSERT_EQ(q, p);
        EXPECT_TRUE(std::all_of(q, q + r, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(before, before + 8, [](uint8_t b) { return b == 0x11; }));
        EXPECT_TRUE(std::all_of(q + r, q + r + 64, [](uint8_t b) { return b == 0x11; }));
    }
}

TEST_F(Pool, ReallocKeepsContentsAndSixteenByteAlignment) {
    // The region starts at 4, so the 16-byte alignment has to come from ReallocMem and not from
    // the region's start.
    Carve(4, 0x1000);
    auto* p = static_cast<char*>(mm.ReallocMem(nullptr, 10));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(A(p) % 16, 0u);
    std::memcpy(p, "abcdefghi", 10);
    auto* q = static_cast<char*>(mm.ReallocMem(p, 100));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(A(q) % 16, 0u);
    EXPECT_STREQ(q, "abcdefghi");
    // The header is part of the block, so the old one is filed under 10 + kReallocHeader bytes,
    // rounded up to 4.
    EXPECT_EQ(mm.bucketCounts[(10 + MemoryManager::kReallocHeader + 3) / 4 - 1], 1u);  // old block
    auto* r = static_cast<char*>(mm.ReallocMem(q, 4));
    EXPECT_EQ(std::memcmp(r, "abcd", 4), 0);
    // A size the pool cannot serve fails and keeps the block.
    EXPECT_EQ(mm.ReallocMem(r, 0x10000), nullptr);
    EXPECT_EQ(mm.ReallocMem(r, -1), nullptr);
    EXPECT_EQ(std::memcmp(r, "abcd", 4), 0);
    int32_t pooled = mm.poolBlockCount;
    // Size 0 frees the block and returns null, so null alone does not tell a failure from a
    // release; the count shows that the block went to a bucket.
    EXPECT_EQ(mm.ReallocMem(r, 0), nullptr);
    EXPECT_EQ(mm.poolBlockCount, pooled + 1);
    EXPECT_EQ(mm.ReallocMem(nullptr, 0), nullptr);
}

TEST_F(Pool, ContextsStackSixteenDeepAndPopMarksTheirRecords) {
    Carve(0, 0x1000);
    for (int i = 0; i < MemoryManager::kMaxContexts; ++i)
        EXPECT_EQ(mm.PushContext("ctx"), i);
    EXPECT_EQ(mm.PushContext("late"), MemoryManager::kMaxContexts);
    EXPECT_EQ(mm.contextCount, MemoryManager::kMaxContexts);
    while (mm.contextCount > 0)
        mm.PopContext(false, false);
    mm.PopContext(false, false);  // nothing open: nothing happens
    EXPECT_EQ(mm.contextCount, 0);

    MemoryManager::Tracked outer{}, inner{}, unlabelled{};
    // The low 28 bits hold the size and the top 4 the context index. PopContext sets the index to
    // 15 in records of the closed context that have a label: 200 | 1 << 28 becomes 200 | 15 << 28,
    // while outer belongs to context 0 and unlabelled has no label.
    outer.sizeContext = 100 | (0u << 28);
    outer.label = "outer";
    inner.sizeContext = 200 | (1u << 28);
    inner.label = "inner";
    unlabelled.sizeContext = 300 | (1u << 28);
    for (auto* r : {&outer, &inner, &unlabelled})
        mm.trackedAllocations.InsertAfter(r, nullptr);
    EXPECT_EQ(mm.PushContext("Perm"), 0);
    EXPECT_EQ(mm.PushContext("Area(-1)"), 1);
    mm.PopContext(true, true);
    EXPECT_EQ(mm.contextCount, 1);
    EXPECT_EQ(inner.sizeContext, 200u | (15u << 28));
    EXPECT_EQ(outer.sizeContext, 100u);
    EXPECT_EQ(unlabelled.sizeContext, 300u | (1u << 28));
    // The records are locals of this test, so the list is emptied before they go out of scope.
    mm.trackedAllocations = CSListHeaderBase();
}

TEST_F(Pool, SetTrackingNamesTheDumpSwitches) {
    Carve(0, 0x1000);
    mm.dumpCsv = 1;
    // The argument picks verification, not tracking: false still turns tracking on, and clears
    // dumpCsv as well.
    mm.SetTracking(false);
    EXPECT_EQ(mm.flags & (MemoryManager::kFlagTracking | MemoryManager::kFlagVerify),
              MemoryManager::kFlagTracking);
    EXPECT_EQ(mm.dumpCsv, 0);
    EXPECT_STREQ(mm.menuNames[0], "framework.memory.TestPool.PrintInfo->TTY");
    EXPECT_STREQ(mm.menuNames[1], "framework.memory.TestPool.PrintInfo->TXT");
    EXPECT_STREQ(mm.menuNames[2], "framework.memory.TestPool.PrintInfo->CSV");
    mm.SetTracking(true);
    EXPECT_NE(mm.flags & MemoryManager::kFlagVerify, 0);

    mm.SetDumpFolder("dumps");
    mm.SetDumpPrefix("run1_");
    mm.SetDumpFolder(nullptr);
    EXPECT_STREQ(mm.dumpFolder, "dumps");
    EXPECT_STREQ(mm.dumpPrefix, "run1_");
}

TEST_F(Pool, BlocksFromOutsideTheRegionAreRefused) {
    Carve(0x1000, 0x1000);
    mm.FreeMem(At(0), 16);
    EXPECT_EQ(mm.poolBlockCount, 0);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("outside the region"), std::string::npos);
}

TEST_F(Pool, TwoThreadsShareOneManager) {
    Carve(0, 0x200000);
    // Each thread fills its blocks with its own mark. A new block that is not zero, or a mark that
    // changed before the free, shows that both threads held the same bytes or that clearing went
    // wrong.
    auto work = [this](uint32_t seed, uint8_t mark) {
        std::mt19937 random(seed);
        std::vector<std::pair<uint8_t*, int32_t>> live;
        bool ok = true;
        for (int i = 0; i < 20000; ++i) {
            // At most 64 blocks are live per thread. With none live the step must allocate, since
            // random() % live.size() would divide by zero.
            if (live.size() < 64 && (live.empty() || random() % 2)) {
                int32_t size = 8 + int32_t(random() % 600);
                auto* p = static_cast<uint8_t*>(mm.AllocMem(size, random() % 4 ? 4 : 16));
                if (!p)
                    return false;
                ok = ok && std::all_of(p, p + size, [](uint8_t b) { return b == 0; });
                std::memset(p, mark, size_t(size));
                live.emplace_back(p, size);
            } else {
                size_t k = random() % live.size();
                auto [p, size] = live[k];
                ok = ok && std::all_of(p, p + size, [mark](uint8_t b) { return b == mark; });
                mm.FreeMem(p, size, random() % 8 == 0);
                live[k] = live.back();
                live.pop_back();
            }
            // Defrag empties the buckets while the other thread may be allocating, so it has to
            // take the lock itself.
            if (i % 5000 == 4999)
                mm.Defrag();
        }
        for (auto [p, size] : live)
            mm.FreeMem(p, size);
        return ok;
    };
    bool okA = false, okB = false;
    std::thread a([&] { okA = work(1, 0xA1); });
    std::thread b([&] { okB = work(2, 0xB2); });
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    // Runs after both joins, when no block is in use, so the whole stretch from 0 to the cursor
    // has to merge into one.
    mm.Defrag();
    EXPECT_EQ(mm.poolBlockCount, 0);
    // Every block and every alignment gap came back and merged into one.
    EXPECT_EQ(FreeList(), (Blocks{{0, uint32_t(mm.ownCursor - base)}}));
    EXPECT_EQ(mm.freeListCount, 1);
}

}  // namespace
