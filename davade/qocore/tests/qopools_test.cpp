/*
 * Checks the layout, free lists and refusals of several fixed-size pools and of a paged value
 * store. The block and node pools keep a header and their records in one piece of memory and
 * describe free records by byte offset from its start, with 0 meaning none. The tests therefore
 * compare offsets, follow links by hand and take records until nullptr comes back. The fixture
 * resets the heap and captures warnings anew for each test, so a warning count shows which
 * refusals are reported and which are silent.
 */
#include "davade/qocore/qopools.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qofile/qoheap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_poolsWarnings;
// Stores a copy of the text as a std::string, so the buffer behind line need not outlive the call.
void CapturePoolsWarning(const char* line) { g_poolsWarnings.push_back(line); }

struct Pools : ::testing::Test {
    void SetUp() override {
        QoMemResetForTests();
        g_poolsWarnings.clear();
        QoSetWarningHook(CapturePoolsWarning);
    }
    void TearDown() override { QoSetWarningHook(nullptr); }

    static bool AllBytes(const void* p, size_t n, uint8_t v) {
        for (size_t i = 0; i < n; ++i)
            if (static_cast<const uint8_t*>(p)[i] != v)
                return false;
        return true;
    }
    // Gives a record's byte offset in its pool, so expectations hold wherever the pool lies in
    // memory.
    static uintptr_t Off(const void* base, const void* p) {
        return reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(base);
    }
};

// The stride is the size, at least 4, rounded up to a multiple of mask + 1. The first record sits
// at the next such multiple after the 16-byte header. Size 20 with mask 31 gives stride 32, a
// first record at 32 and a total of 32 + 3 * 32 = 128. The minimum of 4 leaves room for the free
// link.
TEST_F(Pools, BlockPoolStridesAndLayout) {
    const struct {
        int32_t size, count;
        uint32_t mask;
        uint32_t stride, first, total;
    } cases[] = {
        {2, 5, 3, 4, 16, 36},      // records of at least 4 bytes
        {20, 3, 15, 32, 16, 112},  // stride rounded to 16
        {20, 3, 31, 32, 32, 128},  // the first record at the alignment
        {12, 0, 3, 12, 16, 16},    // no records
        {8, 70000, 3, 8, 16, 16},  // more records than the free count holds: empty
        {8, -1, 3, 8, 16, 16},
        {0x7FFFFFFF, 0xFFFF, 3, 0x80000000u, 16, 16},  // past 32 bits: empty
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QoBlockPoolSize(c.size, c.count, c.mask), c.total) << c.size << " " << c.count;
        // Rounds up to whole 8-byte words: 36 bytes take 36 / 8 + 1 = 5 words. The checks use
        // offsets from the block, so its own alignment does not affect them.
        std::vector<uint64_t> block(c.total / 8 + 1);
        QoBlockPoolInit(c.size, c.count, c.mask, block.data());
        auto* pool = reinterpret_cast<QoBlockPool*>(block.data());
        EXPECT_EQ(pool->stride, c.stride);
        EXPECT_EQ(pool->initialised, 1);
        // A total of 16 is the header alone, which is what a refused size or count leaves.
        if (c.count <= 0 || c.total == 16) {
            EXPECT_EQ(pool->capacity, 0);
            EXPECT_EQ(QoBlockPoolAlloc(pool), nullptr);
            continue;
        }
        EXPECT_EQ(pool->capacity, c.count);
        EXPECT_EQ(pool->freeCount, c.count);
        for (int32_t i = 0; i < c.count; ++i) {
            void* r = QoBlockPoolAlloc(pool);
            EXPECT_EQ(Off(pool, r), c.first + uint32_t(i) * c.stride);
        }
        EXPECT_EQ(QoBlockPoolAlloc(pool), nullptr);
        EXPECT_EQ(pool->freeCount, 0);
    }
    EXPECT_EQ(g_poolsWarnings.size(), 3u);  // the three refused pools
}

TEST_F(Pools, BlockPoolFillsTakenAndReturnedRecords) {
    alignas(16) uint8_t block[16 + 3 * 16];
    // Size 13 rounds up to stride 16, so the header and three records fill the block exactly.
    ASSERT_EQ(QoBlockPoolSize(13, 3, 15), sizeof block);
    QoBlockPoolInit(13, 3, 15, block);
    auto* pool = reinterpret_cast<QoBlockPool*>(block);
    void* a = QoBlockPoolAlloc(pool);
    void* b = QoBlockPoolAlloc(pool);
    EXPECT_TRUE(AllBytes(a, 16, 0xFF));
    EXPECT_EQ(pool->freeCount, 1);
    QoBlockPoolFree(pool, a);
    EXPECT_EQ(pool->freeCount, 2);
    // The first 4 bytes are left out because they now hold the link to the next free record.
    EXPECT_TRUE(AllBytes(static_cast<uint8_t*>(a) + 4, 12, 0xFE));
    uint32_t link;
    std::memcpy(&link, a, 4);
    // Here a is at 16 and b at 32, so the link is 48, the record that headed the free list before
    // a came back.
    EXPECT_EQ(link, Off(pool, b) + 16);    // the record after b, still free
    EXPECT_EQ(QoBlockPoolAlloc(pool), a);  // last returned, first taken
    EXPECT_NE(QoBlockPoolAlloc(pool), nullptr);
    EXPECT_EQ(QoBlockPoolAlloc(pool), nullptr);
    // A null return is ignored without a warning; the one counted at the end comes from the fourth
    // real return.
    QoBlockPoolFree(pool, nullptr);

    // Returning more records than the pool holds is refused.
    for (int i = 0; i < 3; ++i)
        QoBlockPoolFree(pool, block + 16 + 16 * i);
    EXPECT_EQ(pool->freeCount, 3);
    QoBlockPoolFree(pool, a);
    EXPECT_EQ(pool->freeCount, 3);
    EXPECT_EQ(g_poolsWarnings.size(), 1u);
}

TEST_F(Pools, PoolCreateChainsItsOwnBlock) {
    struct Case {
        int32_t size, count;
        uint32_t mask;
        uint32_t stride, first;
    };
    for (const Case& c : {Case{2, 3, 3, 4, 16}, Case{20, 2, 31, 32, 32}, Case{8, 1, 3, 8, 16}}) {
        // QoPoolCreate allocates the memory itself, where QoBlockPoolInit works in the caller's,
        // so each pool here is given back with QoMemFree.
        QoBlockPool* pool = QoPoolCreate(c.size, c.count, c.mask);
        ASSERT_NE(pool, nullptr) << c.size;
        EXPECT_EQ(pool->stride, c.stride);
        EXPECT_EQ(pool->capacity, c.count);
        EXPECT_EQ(pool->freeHead, c.first);
        // Each free item's first word leads to the next; the last ends it.
        uint32_t at = pool->freeHead;
        for (int32_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(at, c.first + uint32_t(i) * c.stride);
            // Replaces the offset with the link stored there; for size 2 and count 3 it goes 16,
            // 20, 24 and then 0.
            std::memcpy(&at, reinterpret_cast<uint8_t*>(pool) + at, 4);
        }
        EXPECT_EQ(at, 0u);
        QoMemFree(pool);
    }
    EXPECT_EQ(QoPoolCreate(8, 0, 3), nullptr);
    EXPECT_EQ(QoPoolCreate(8, -2, 3), nullptr);
    EXPECT_EQ(QoPoolCreate(8, 0x10000, 3), nullptr);
    EXPECT_EQ(QoPoolCreate(0x7FFFFFFF, 0xFFFF, 3), nullptr);  // past 32 bits
    EXPECT_EQ(QoPoolCreate(8, 4, 5), nullptr);                // not an alignment mask
    // Bad arguments are refused by the nullptr alone, whereas QoBlockPoolInit also warns.
    EXPECT_TRUE(g_poolsWarnings.empty());
}

TEST_F(Pools, DescriptorClonesComeFromAPoolOfSixtyFour) {
    // The descriptor pool is shared between tests and every slot is counted below, so it has to
    // start empty.
    QoDescriptorPoolResetForTests();
    uintptr_t cursor = 0;
    const QoAllocator arena = QoAllocatorArena(&cursor, 4096);
    QoAllocator* copy = QoDescriptorClone(&arena);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &arena);
    EXPECT_EQ(copy->mode, kQoAllocatorArena);
    EXPECT_EQ(copy->A.cursor, &cursor);
    EXPECT_EQ(copy->B.end, 4096u);
    EXPECT_EQ(QoDescriptorClone(nullptr), nullptr);
    std::vector<QoAllocator*> taken{copy};
    // Drains the pool. The failed clone that ends the loop gives the one warning; cloning null
    // above gives none.
    while (QoAllocator* more = QoDescriptorClone(&g_qoDefaultAllocator))
        taken.push_back(more);
    EXPECT_EQ(taken.size(), size_t(kQoDescriptorPoolSize));
    EXPECT_EQ(g_poolsWarnings.size(), 1u);
    // Freeing a slot makes it the next one taken; a foreign pointer changes nothing.
    QoBitmapFreeSlot(taken[5]);
    QoAllocator foreign = arena;
    QoBitmapFreeSlot(&foreign);
    QoBitmapFreeSlot(nullptr);
    EXPECT_EQ(QoDescriptorPoolUsed(), kQoDescriptorPoolSize - 1);
    // taken[5] is the only free slot at this point, so the clone has to land there.
    EXPECT_EQ(QoDescriptorClone(&arena), taken[5]);
    for (QoAllocator* t : taken)
        QoBitmapFreeSlot(t);
    EXPECT_EQ(QoDescriptorPoolUsed(), 0);
}

TEST_F(Pools, NodePoolChainsNodesThatKnowTheirPoolAndIndex) {
    // The pool copies the frame count as its stamp when it is created, so the global can return to
    // 0 before the checks.
    QoFrameCount = 1234;
    QoNodePool* pool = QoNodePoolCreate(3, 20);
    QoFrameCount = 0;
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->count, 3);
    EXPECT_EQ(pool->payloadSize, 20);
    // A node is a 16-byte header plus 20 bytes of payload. After the pool's own 32 bytes the nodes
    // start at 32, 68 and 104, and their payloads at 48, 84 and 120.
    EXPECT_EQ(pool->stride, 36);
    EXPECT_EQ(pool->stamp, 1234u);
    EXPECT_EQ(pool->zero[0] | pool->zero[1] | pool->zeroHalf, 0u);
    EXPECT_EQ(pool->freeHead, 32u);
    EXPECT_EQ(pool->freeTail, 32u + 2 * 36);

    std::vector<void*> taken;
    while (void* p = QoNodePoolTake(pool))
        taken.push_back(p);
    ASSERT_EQ(taken.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Off(pool, taken[i]), 32u + 36u * i + 16u);
        EXPECT_EQ(QoNodeOf(taken[i])->index, i);
        EXPECT_EQ(QoNodePoolOf(QoNodeOf(taken[i])), pool);
    }
    // With no free node left the tail is 0, so the next node given back has to start the list
    // again.
    EXPECT_EQ(pool->freeTail, 0u);

    // Given back at the tail, taken again in that order.
    QoNodePoolGive(pool, taken[2]);
    QoNodePoolGive(pool, taken[0]);
    // The order is first in, first out; the block pool does the opposite and hands out the last
    // returned record first.
    EXPECT_EQ(QoNodePoolTake(pool), taken[2]);
    EXPECT_EQ(QoNodePoolTake(pool), taken[0]);
    EXPECT_EQ(QoNodePoolTake(pool), nullptr);

    QoNodePoolGive(pool, nullptr);
    QoNodePoolGive(pool, static_cast<uint8_t*>(taken[1]) + 4);  // not a payload
    EXPECT_EQ(g_poolsWarnings.size(), 1u);
    // The refused pointer must not have put a node back, so the pool is still empty.
    EXPECT_EQ(QoNodePoolTake(pool), nullptr);
    QoMemFree(pool);

    EXPECT_EQ(QoNodePoolCreate(0, 8), nullptr);
    EXPECT_EQ(QoNodePoolCreate(0x10000, 8), nullptr);
    // The stride has to fit in 16 bits: 65520 + 16 = 65536 is one too many, while 65519 + 16 =
    // 65535 below still fits.
    EXPECT_EQ(QoNodePoolCreate(4, 0xFFFF - 15), nullptr);
    QoNodePool* widest = QoNodePoolCreate(1, 0xFFFF - 16);
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->stride, 0xFFFF);
    QoMemFree(widest);
}

TEST_F(Pools, PagedStoreFillsPagesFromItsAllocator) {
    constexpr size_t kArena = 40 * 4096;
    void* arena = std::aligned_alloc(16, kArena);
    // Starts 4 bytes past a 16-byte boundary, so the first page is aligned only if the allocation
    // rounds the cursor up.
    uintptr_t arenaCursor = reinterpret_cast<uintptr_t>(arena) + 4;
    QoAllocator bump = QoAllocatorArena(&arenaCursor, reinterpret_cast<uintptr_t>(arena) + kArena);

    uint8_t output[8] = {};
    uintptr_t out = reinterpret_cast<uintptr_t>(output);
    QoPagedStore store;
    // Filled with junk so that Init itself has to clear the count and the page pointers.
    std::memset(static_cast<void*>(&store), 0xCD, sizeof store);
    store.Init(&out, &bump);
    EXPECT_EQ(store.cursorStart, reinterpret_cast<uintptr_t>(output));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.pages[31], nullptr);
    // Bytes go to the address held in out, which moves on with each write; they do not enter the
    // pages that Push fills.
    store.WriteBytes("abc", 3);
    store.WriteBytes("de", 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(output), 5), "abcde");
    EXPECT_EQ(out, reinterpret_cast<uintptr_t>(output) + 5);

    // Push returns -1 on success and 0 on refusal. A page holds 1024 values, so 1025 pushes need a
    // second page, and index 1024 lands at pages[1][0] with the value 1024 * 3 = 3072.
    for (uint32_t i = 0; i < 1025; ++i)
        ASSERT_EQ(store.Push(i * 3), -1);
    EXPECT_NE(store.pages[1], nullptr);
    EXPECT_EQ(store.pages[2], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(store.pages[0]) % 16, 0u);
    EXPECT_EQ(store.Get(1024), 3072u);
    EXPECT_EQ(store.pages[1][0], 3072u);
    EXPECT_EQ(store.Get(1023), 3069u);
    EXPECT_EQ(store.Get(1025), 0u);  // past the count

    // 32 pages hold 32,768 values; the next one is refused.
    for (uint32_t i = 1025; i < QoPagedStore::kMaxValues; ++i)
        ASSERT_EQ(store.Push(i), -1);
    EXPECT_EQ(store.Push(7), 0);
    EXPECT_EQ(store.Count(), QoPagedStore::kMaxValues);
    EXPECT_EQ(store.Get(QoPagedStore::kMaxValues - 1), QoPagedStore::kMaxValues - 1);

    // An allocator that runs dry refuses the value that needs a new page.
    uintptr_t smallCursor = reinterpret_cast<uintptr_t>(arena);
    // The arena spans exactly 4096 bytes, the size of one page, and even that is expected to be
    // refused, so a page needs more room than its own size.
    QoAllocator tight = QoAllocatorArena(&smallCursor, reinterpret_cast<uintptr_t>(arena) + 4096);
    QoPagedStore dry;
    dry.Init(&out, &tight);
    EXPECT_EQ(dry.Push(1), 0);
    EXPECT_EQ(dry.Count(), 0u);
    EXPECT_EQ(g_poolsWarnings.size(), 2u);
    std::free(arena);
}

TEST_F(Pools, PagedStoreTakesPagesThroughCallbacks) {
    // Statics, because only a lambda without captures converts to a function pointer, and such a
    // lambda can still reach them. They keep their values if the test is repeated, hence the reset
    // of calls.
    static int calls = 0;
    static uint32_t seenSize = 0, seenAlignment = 0;
    alignas(16) static uint8_t page[4096];
    calls = 0;
    QoAllocator callbacks = QoAllocatorCallbacks(
        [](uint32_t size, uint32_t alignment) -> void* {
            calls++;
            seenSize = size;
            seenAlignment = alignment;
            return page;
        },
        nullptr);
    QoPagedStore store;
    store.Init(nullptr, &callbacks);
    store.Push(5);
    // Fits in the page taken by the first push, so the callback is not asked again.
    store.Push(6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenSize, 4096u);
    EXPECT_EQ(seenAlignment, 16u);
    EXPECT_EQ(store.Get(1), 6u);
}

}  // namespace
