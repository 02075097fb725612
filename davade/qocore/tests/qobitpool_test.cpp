/*
 * Tests fixed-size record pools that mark used records with one bit each, and a scratch stack
 * carved from one global buffer. The plain pool takes the lowest free record, the ring pool
 * searches on from where it last stopped, and the dynamic pool gets both bits and records from an
 * allocator in Init. Expected bytes, offsets and cursors are spelled out as numbers, so a change
 * of layout shows up here. The scratch tests share the buffer, its cursor and the warning hook,
 * which their fixture resets before and after each test.
 */
#include "davade/qocore/qobitpool.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoscratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct alignas(16) Vec16 {
    float v[4];
};

TEST(BitPool, LayoutKeepsBitsInFrontOfAlignedRecords) {
    using P16 = QoBitPool<int, 16>;
    // The bits take count / 8 + 1 bytes: 16 / 8 + 1 = 3, 48 / 8 + 1 = 7 and 512 / 8 + 1 = 65.
    EXPECT_EQ(sizeof(P16::used), 3u);
    EXPECT_EQ(sizeof(QoBitPool<int, 1>::used), 1u);
    EXPECT_EQ(sizeof(QoBitPool<int, 48>::used), 7u);
    EXPECT_EQ(sizeof(QoBitPool<int, 512>::used), 65u);
    EXPECT_EQ(offsetof(P16, records), 4u);  // bits padded to int alignment
    using V16 = QoBitPool<Vec16, 16>;
    EXPECT_EQ(offsetof(V16, records), 16u);  // next multiple of 16
    EXPECT_EQ(sizeof(QoRingBitPool<int, 16>::used), 2u);
    EXPECT_EQ(sizeof(QoRingBitPool<int, 200>::used), 25u);
}

TEST(BitPool, TakesTheLowestFreeRecord) {
    QoBitPool<int, 16> pool;
    EXPECT_EQ(pool.constructed, 1);
    int* r0 = pool.Alloc();
    int* r1 = pool.Alloc();
    int* r2 = pool.Alloc();
    EXPECT_EQ(pool.IndexOf(r2), 2);
    EXPECT_EQ(r0, pool.At(0));
    pool.Free(r1);
    EXPECT_FALSE(pool.IsUsed(1));
    EXPECT_EQ(pool.Alloc(), r1);
    pool.EnsureInit();  // never clears again
    EXPECT_TRUE(pool.IsUsed(0) && pool.IsUsed(1) && pool.IsUsed(2));
}

TEST(BitPool, FullPoolsReturnNullAndKeepTheirBits) {
    QoBitPool<int, 16> a;
    QoRingBitPool<int, 16> b;
    b.Init();
    QoBitPoolDyn<int> c(10);
    ASSERT_TRUE(c.Init(&g_qoDefaultAllocator));
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(a.Alloc(), nullptr);
        ASSERT_NE(b.Alloc(), nullptr);
        if (i < 10) {
            ASSERT_NE(c.Alloc(), nullptr);
        }
    }
    int next = b.next;
    uint8_t bits[3] = {a.used[0], a.used[1], a.used[2]};
    EXPECT_EQ(a.Alloc(), nullptr);
    EXPECT_EQ(b.Alloc(), nullptr);
    EXPECT_EQ(c.Alloc(), nullptr);
    // A failed search must not move next, or the following one would start elsewhere.
    EXPECT_EQ(b.next, next);
    EXPECT_EQ(std::memcmp(bits, a.used, 3), 0);
    EXPECT_EQ(c.used[0], 0xFF);
    EXPECT_EQ(c.used[1], 0x03);
    QoMemArenaFree(c.used, &g_qoDefaultAllocator);
    QoMemArenaFree(c.records, &g_qoDefaultAllocator);
}

TEST(BitPool, ForeignPointersAreIgnored) {
    QoBitPool<int, 16> pool;
    int* r = pool.Alloc();
    int outside = 0;
    pool.Free(&outside);
    // r is record 0, so this points one past the last record. It would be index 16, whose bit
    // falls in the spare byte used[2].
    pool.Free(r + 16);
    pool.SetUsed(16, false);
    pool.SetUsed(-1, false);
    EXPECT_TRUE(pool.IsUsed(0));
    EXPECT_EQ(pool.used[2], 0);
}

TEST(BitPool, StepFindsUsedRecordsEitherWay) {
    QoBitPool<int, 16> pool;
    for (int i : {2, 5, 9})
        pool.SetUsed(i, true);
    int* r5 = pool.At(5);
    EXPECT_EQ(pool.Step(r5, 1), pool.At(9));
    EXPECT_EQ(pool.Step(r5, 2), pool.End());
    EXPECT_EQ(pool.Step(r5, -1), pool.At(2));
    EXPECT_EQ(pool.Step(r5, -2), pool.End());
    EXPECT_EQ(pool.Step(r5, 0), pool.End());
    EXPECT_EQ(pool.Step(pool.At(0), -1), pool.End());
    // The starting record need not be in use: from 0 the third used one is 9, after 2 and 5.
    EXPECT_EQ(pool.Step(pool.At(0), 3), pool.At(9));
}

TEST(BitPool, ScansCrossWordBoundaries) {
    QoBitPool<int, 512> pool;
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(pool.Alloc(), pool.At(i));
    EXPECT_EQ(pool.Alloc(), nullptr);
    // 63 and 64 sit on either side of a 64-bit word boundary. The order of freeing does not
    // matter; allocation hands the records out again in ascending order.
    for (int i : {511, 300, 64, 63})
        pool.Free(pool.At(i));
    for (int i : {63, 64, 300, 511})
        EXPECT_EQ(pool.Alloc(), pool.At(i));

    // 13 bytes of bits: one whole 8-byte chunk, then a short one.
    QoBitPool<int, 100> odd;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(odd.Alloc(), odd.At(i));
    EXPECT_EQ(odd.Alloc(), nullptr);
    EXPECT_EQ(odd.used[7], 0xFF);
    EXPECT_EQ(odd.used[12], 0x0F);
    odd.Free(odd.At(70));
    odd.Free(odd.At(5));
    EXPECT_EQ(odd.used[0], 0xDF);
    // Record 70 is byte 8, bit 6 (8 * 8 + 6), so clearing it turns 0xFF into 0xBF.
    EXPECT_EQ(odd.used[8], 0xBF);
    EXPECT_EQ(odd.Alloc(), odd.At(5));
    EXPECT_EQ(odd.Alloc(), odd.At(70));
    EXPECT_EQ(odd.Step(odd.At(99), -1), odd.At(98));

    QoBitPool<int, 512> sparse;
    // Counted in 64-bit words these fall in words 0, 2 and 6, so a step from one to the next has
    // to cross empty words.
    for (int i : {1, 130, 400})
        sparse.SetUsed(i, true);
    EXPECT_EQ(sparse.Step(sparse.At(1), 1), sparse.At(130));
    EXPECT_EQ(sparse.Step(sparse.At(1), 2), sparse.At(400));
    EXPECT_EQ(sparse.Step(sparse.At(511), -1), sparse.At(400));
    EXPECT_EQ(sparse.Step(sparse.At(400), -2), sparse.At(1));
    EXPECT_EQ(sparse.Step(sparse.At(129), -1), sparse.At(1));
}

TEST(RingBitPool, SearchResumesAfterTheLastTaken) {
    QoRingBitPool<int, 16> pool;
    pool.Init();
    int* r0 = pool.Alloc();
    pool.Alloc();
    pool.Free(r0);
    // Record 0 was freed but lies behind next, so the search goes on to 2.
    EXPECT_EQ(pool.Alloc(), pool.At(2));
    for (int i = 3; i < 16; ++i)
        ASSERT_EQ(pool.Alloc(), pool.At(i));
    EXPECT_EQ(pool.next, 0);
    EXPECT_EQ(pool.Alloc(), r0);  // wraps to the lowest free record
    EXPECT_EQ(pool.next, 1);

    QoRingBitPool<int, 200> big;
    big.Init();
    big.next = 190;
    for (int i = 190; i < 200; ++i)
        big.SetUsed(i, true);
    EXPECT_EQ(big.Alloc(), big.At(0));
    big.next = 70;
    // Record 1 is free and lower, yet the search starts at 70, which is in the middle of a byte.
    EXPECT_EQ(big.Alloc(), big.At(70));
}

TEST(RingBitPool, ContainsOnlyItsRecords) {
    QoRingBitPool<int, 16> pool;
    pool.Init();
    EXPECT_TRUE(pool.Contains(pool.At(0)));
    EXPECT_TRUE(pool.Contains(pool.At(15)));
    EXPECT_FALSE(pool.Contains(pool.At(0) - 1));
    EXPECT_FALSE(pool.Contains(pool.At(0) + 16));
}

TEST(BitPoolDyn, TakesBitsAndRecordsFromTheAllocator) {
    alignas(16) static uint8_t arena[256];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena) + 4;
    QoAllocator record = QoAllocatorArena(&cursor, reinterpret_cast<uintptr_t>(arena) + 256);
    // The fill lets cleared bytes be told from untouched ones: used[2] must still read 0xEE below.
    std::memset(arena, 0xEE, sizeof arena);

    QoBitPoolDyn<int> pool(10);
    ASSERT_TRUE(pool.Init(&record));
    EXPECT_EQ(pool.used, arena + 16);
    EXPECT_EQ(pool.used[0], 0);
    EXPECT_EQ(pool.used[1], 0);  // 10 / 8 + 1 = 2 bytes
    EXPECT_EQ(pool.used[2], 0xEE);
    // The bits end at offset 18 and the records start at the next multiple of 16; ten 4-byte ints
    // then bring the cursor to 72.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(pool.records), arena + 32);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena) + 32 + 40);
    EXPECT_EQ(pool.End(), pool.records + 10);
    int* r = pool.Alloc();
    EXPECT_EQ(r, pool.At(0));
    pool.Free(r);
    EXPECT_FALSE(pool.IsUsed(0));

    QoBitPoolDyn<int> tooBig(1000);
    EXPECT_FALSE(tooBig.Init(&record));
    EXPECT_EQ(tooBig.Alloc(), nullptr);
    QoBitPoolDyn<int> empty;
    EXPECT_EQ(empty.Alloc(), nullptr);
}

// ---------------------------------------------------------------------------
// Scratch stack

std::vector<std::string> g_bitPoolWarnings;
void bitPoolCapture(const char* line) { g_bitPoolWarnings.push_back(line); }

struct Scratch : ::testing::Test {
    void SetUp() override {
        QoScratchReset();
        g_bitPoolWarnings.clear();
        QoSetWarningHook(bitPoolCapture);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoScratchReset();
    }
};

TEST_F(Scratch, PushKeepsThePreviousCursorBehindTheBlock) {
    uint8_t* base = g_qoScratchBuffer;
    g_qoScratchCursor = base + 2;  // an address ending in 2
    auto* block = static_cast<uint8_t*>(QoScratchPush(10));
    EXPECT_EQ(block, base + 4);
    uint32_t saved;
    // The block's 10 bytes are rounded up to 12, then one 4-byte word holds the previous cursor as
    // an offset from the buffer, here 2. That is the position the pop goes back to.
    std::memcpy(&saved, block + 12, 4);
    EXPECT_EQ(saved, 2u);
    EXPECT_EQ(g_qoScratchCursor, block + 16);
    QoScratchPop();
    EXPECT_EQ(g_qoScratchCursor, base + 2);
}

TEST_F(Scratch, NestedPushesUnwindByPops) {
    uint8_t* base = g_qoScratchBuffer;
    void* a = QoScratchPush(1);
    void* b = QoScratchPush8(3);
    void* c = QoScratchPush16(20);
    EXPECT_EQ(a, base);
    EXPECT_EQ(b, base + 8);
    EXPECT_EQ(c, base + 16);
    // Block c starts at 16, its 20 bytes end at 36 and its saved word ends at 40.
    EXPECT_EQ(g_qoScratchCursor, base + 16 + 20 + 4);
    QoScratchPop();
    EXPECT_EQ(g_qoScratchCursor, base + 16);
    QoScratchPop();
    EXPECT_EQ(g_qoScratchCursor, base + 8);
    QoScratchPop();
    EXPECT_EQ(g_qoScratchCursor, base);
    QoScratchPop();  // empty: nothing to pop
    EXPECT_EQ(g_qoScratchCursor, base);
    EXPECT_TRUE(g_bitPoolWarnings.empty());
}

TEST_F(Scratch, PushPastTheEndIsRefused) {
    uint8_t* base = g_qoScratchBuffer;
    void* whole = QoScratchPush(kQoScratchSize - 4);  // block and saved word fill it exactly
    EXPECT_EQ(whole, base);
    EXPECT_EQ(g_qoScratchCursor, base + kQoScratchSize);
    // Even an empty block needs 4 bytes for its saved word, and none are left.
    EXPECT_EQ(QoScratchPush(0), nullptr);
    EXPECT_EQ(g_qoScratchCursor, base + kQoScratchSize);
    QoScratchPop();
    EXPECT_EQ(QoScratchPush(kQoScratchSize - 3), nullptr);
    // Adding 4 to SIZE_MAX wraps to 3, which would look as if it fitted; the push must still be
    // refused.
    EXPECT_EQ(QoScratchPush(SIZE_MAX), nullptr);
    EXPECT_EQ(g_qoScratchCursor, base);
    EXPECT_EQ(g_bitPoolWarnings.size(), 3u);
}

}  // namespace
