/*
 * Checks the guarded blocks that QoMemAllocDebug builds around heap memory and the list that links
 * them, newest first. A block has a header guard before the user data, and a tail guard and a tag
 * after it. Requests served by the arena or the linear buffer get neither guards nor a place in
 * the list. The list, the serials, the heap total and the warning hook are process-wide, so the
 * exact serials and totals expected here count from the reset in SetUp.
 */
#include "davade/qocore/qomemdebug.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qoheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_memDebugWarnings;
// The hook is a plain function pointer, so the lines go into a global. Each is copied into a
// std::string, and the caller's buffer need not outlive the call.
void CaptureMemDebugWarning(const char* line) { g_memDebugWarnings.push_back(line); }

struct DebugBlocks : ::testing::Test {
    void SetUp() override {
        QoMemResetForTests();
        QoMemDebugResetForTests();
        g_memDebugWarnings.clear();
        QoSetWarningHook(CaptureMemDebugWarning);
    }
    // The blocks are freed first, while the heap some of them may have come from is still
    // installed; the reset comes after.
    void TearDown() override {
        QoMemFreeDebugBlocks();
        QoSetWarningHook(nullptr);
        QoMemResetForTests();
    }

    static QoMemDebugBlock* BlockOf(void* user) {
        // Steps back over the header, so it is valid just for guarded blocks, not for pointers
        // from the arena or the linear buffer.
        return reinterpret_cast<QoMemDebugBlock*>(static_cast<uint8_t*>(user) -
                                                  kQoMemDebugHeaderSize);
    }
    static std::vector<void*> List() {
        std::vector<void*> users;
        // Walks from the newest block to the oldest. b + 1 is the user pointer because the struct
        // fills the header space exactly.
        for (QoMemDebugBlock* b = QoMemDebugBlocksHead(); b; b = b->next)
            users.push_back(b + 1);
        return users;
    }
};

TEST_F(DebugBlocks, BlockHoldsHeaderUserDataTailAndTag) {
    void* user = QoMemAllocDebug(5, "mesh.cpp", 77);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(user) % 16, 0u);
    QoMemDebugBlock* b = BlockOf(user);
    EXPECT_EQ(b->value, 77);
    EXPECT_EQ(b->serial, 1u);
    EXPECT_EQ(b->size, 5u);
    EXPECT_EQ(std::memcmp(b->header, "MEMBLKHEADER", 12), 0);
    // The tail guard follows the user data without padding, so a write one byte past the end hits
    // it. Here it fills bytes 5 to 16 and the tag starts at 17.
    const char* tail = static_cast<const char*>(user) + 5;
    EXPECT_EQ(std::memcmp(tail, "MEMBLKTAIL01", 12), 0);
    EXPECT_STREQ(tail + 12, "mesh.cpp");
    EXPECT_EQ(std::string(static_cast<const char*>(user), 5), std::string(5, '\0'));
    // The total counts user bytes; header, tail and tag are left out.
    EXPECT_EQ(QoMemGetHeapTotal(), 5);
    EXPECT_EQ(QoMemGetHighWater(), reinterpret_cast<uintptr_t>(user) + 5);

    // A 0-byte block: the tail starts right after the header; a null tag is "".
    void* empty = QoMemAllocDebug(0, nullptr, 1);
    const char* emptyTail = static_cast<const char*>(empty);
    EXPECT_EQ(std::memcmp(emptyTail, "MEMBLKTAIL01", 12), 0);
    EXPECT_EQ(emptyTail[12], '\0');
    EXPECT_EQ(BlockOf(empty)->serial, 2u);
    EXPECT_EQ(List(), (std::vector<void*>{empty, user}));
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);
    EXPECT_EQ(QoMemWalkDebugBlocks(), nullptr);
}

TEST_F(DebugBlocks, CheckReportsTheNewestDamagedGuard) {
    auto* a = static_cast<uint8_t*>(QoMemAllocDebug(8, "a", 0));
    auto* b = static_cast<uint8_t*>(QoMemAllocDebug(8, "b", 0));
    auto* c = static_cast<uint8_t*>(QoMemAllocDebug(8, "c", 0));
    a[8] = 'x';  // one byte past the user data
    EXPECT_EQ(QoMemCheckDebugBlocks(), a + 8);
    // c is newer than a, so its damage is found first and hides a's. A damaged header is reported
    // by the block's address, a damaged tail by the address of the tail.
    c[-1] = 'x';  // the last byte of the header guard
    EXPECT_EQ(QoMemCheckDebugBlocks(), BlockOf(c));
    c[-1] = 'R';
    // This is the second byte of the tail, yet the result is b + 8: the start of the guard, not
    // the damaged byte.
    b[9] = 0;
    EXPECT_EQ(QoMemCheckDebugBlocks(), b + 8);
    b[9] = 'E';
    EXPECT_EQ(QoMemCheckDebugBlocks(), a + 8);
    a[8] = 'M';
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);
}

TEST_F(DebugBlocks, ReallocKeepsDataAndSerialAndBecomesNewest) {
    auto* a = static_cast<uint8_t*>(QoMemAllocDebug(4, "old", 1));
    void* b = QoMemAllocDebug(4, "b", 2);
    std::memcpy(a, "abcd", 4);
    // The block keeps serial 1 but takes the new tag, value and size, and moves to the front of
    // the list. The total grows by the difference, 40 - 4 = 36.
    auto* grown = static_cast<uint8_t*>(QoMemReallocDebug(a, 40, "new tag", 9));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::memcmp(grown, "abcd", 4), 0);
    QoMemDebugBlock* block = BlockOf(grown);
    EXPECT_EQ(block->serial, 1u);
    EXPECT_EQ(block->value, 9);
    EXPECT_EQ(block->size, 40u);
    EXPECT_EQ(std::memcmp(grown + 40, "MEMBLKTAIL01", 12), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(grown + 52), "new tag");
    EXPECT_EQ(List(), (std::vector<void*>{grown, b}));
    EXPECT_EQ(QoMemGetHeapTotal(), 4 + 4 + 36);
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);

    // Shrinking keeps the first 2 bytes and needs a tail guard at the new end. The total falls
    // from 44 to 6.
    auto* shrunk = static_cast<uint8_t*>(QoMemReallocDebug(grown, 2, "s", 3));
    EXPECT_EQ(std::memcmp(shrunk, "ab", 2), 0);
    EXPECT_EQ(QoMemGetHeapTotal(), 4 + 2);
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);

    // A null pointer allocates.
    void* fresh = QoMemReallocDebug(nullptr, 3, "f", 4);
    // The two allocations took serials 1 and 2 and the two reallocations took none, so the next is
    // 3.
    EXPECT_EQ(BlockOf(fresh)->serial, 3u);
    EXPECT_EQ(List().front(), fresh);
}

TEST_F(DebugBlocks, FailedReallocLeavesTheOldBlockListedInItsPlace) {
    void* a = QoMemAllocDebug(8, "a", 0);
    void* b = QoMemAllocDebug(8, "b", 0);
    void* c = QoMemAllocDebug(8, "c", 0);
    // A block that claims an engine heap cannot move while none is installed.
    BlockOf(b)->source = 1;
    EXPECT_EQ(QoMemReallocDebug(b, 64, "b", 0), nullptr);
    // b is still between its neighbours, not at the front where a successful call would have put
    // it.
    EXPECT_EQ(List(), (std::vector<void*>{c, b, a}));
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);
    // source tells which heap the block belongs to, so the true value has to be back before
    // TearDown frees the list.
    BlockOf(b)->source = 0;

    // A pointer that is not a guarded block is refused.
    alignas(16) uint8_t foreign[64] = {};
    // The pointer lies 48 bytes in, so there is array to read before it; those bytes are zero and
    // hold no guard.
    EXPECT_EQ(QoMemReallocDebug(foreign + 48, 8, "x", 0), nullptr);
    // Warnings are counted from SetUp, so 1 also means that the refused move of b above reported
    // nothing.
    EXPECT_EQ(g_memDebugWarnings.size(), 1u);
    EXPECT_EQ(List().size(), 3u);
}

TEST_F(DebugBlocks, ArenaAndLinearBufferServeWithoutGuards) {
    alignas(16) uint8_t arena[256];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = cursor + sizeof arena;
    QoMemSetStackArena(&cursor, &end);
    EXPECT_EQ(QoMemAllocDebug(16, "t", 0), arena);
    EXPECT_EQ(QoMemDebugBlocksHead(), nullptr);
    // The arena takes precedence, so it has to go before the linear buffer can serve.
    QoMemSetStackArena(nullptr, nullptr);

    QoMemLinearBuffer* buffer = QoMemLinearBufferCreate(64);
    ASSERT_NE(buffer, nullptr);
    QoMemSetLinearBuffer(buffer);
    uint8_t* base = reinterpret_cast<uint8_t*>(buffer);
    EXPECT_EQ(QoMemAllocDebug(20, "t", 0), base + 16);  // 32 bytes taken
    EXPECT_EQ(buffer->cursor, 48u);
    EXPECT_EQ(buffer->remaining, 32u);
    // A request for 32 fails the strict comparison with the 32 bytes left. 16 fits, and gets a new
    // piece at 48, behind the old one, instead of reusing the old place.
    EXPECT_EQ(QoMemReallocDebug(base + 16, 32, "t", 0), nullptr);  // needs all that is left
    EXPECT_EQ(QoMemReallocDebug(base + 16, 16, "t", 0), base + 48);
    EXPECT_EQ(QoMemDebugBlocksHead(), nullptr);
    QoMemSetLinearBuffer(nullptr);
    QoMemFree(buffer);
}

TEST_F(DebugBlocks, FreeEmptiesTheList) {
    // The sizes are 0, 10, 20 and 30, so an empty block is among those freed.
    for (int i = 0; i < 4; ++i)
        QoMemAllocDebug(size_t(i) * 10, "x", i);
    EXPECT_EQ(List().size(), 4u);
    EXPECT_EQ(QoMemFreeDebugBlocks(), nullptr);
    EXPECT_EQ(QoMemDebugBlocksHead(), nullptr);
    EXPECT_EQ(QoMemCheckDebugBlocks(), nullptr);
}

}  // namespace

namespace {

TEST_F(DebugBlocks, FreeUnlinksOneBlockAndTakesItsSizeOff) {
    void* a = QoMemAllocDebug(10, "a", 0);
    void* b = QoMemAllocDebug(20, "b", 0);
    void* c = QoMemAllocDebug(30, "c", 0);
    // b is the middle of three, so its neighbours have to be linked to each other. The total goes
    // from 60 to 40.
    QoMemDebugFree(b);
    EXPECT_EQ(List(), (std::vector<void*>{c, a}));
    EXPECT_EQ(QoMemGetHeapTotal(), 40);
    QoMemDebugFree(nullptr);
    EXPECT_TRUE(g_memDebugWarnings.empty());

    // A pointer that is no listed guarded block is left alone.
    uint8_t notGuarded[64] = {};
    // The supposed header falls exactly on the start of the array, so the guard is looked for
    // inside it and found missing.
    QoMemDebugFree(notGuarded + kQoMemDebugHeaderSize);
    EXPECT_EQ(g_memDebugWarnings.size(), 1u);
    EXPECT_EQ(List(), (std::vector<void*>{c, a}));

    // Blocks of the engine heap go back to it.
    alignas(16) static uint8_t region[1024];
    QoMemHeap* heap = QoMemHeapCreate(region, sizeof region, 0);
    QoMemSetHeap(heap);
    void* h = QoMemAllocDebug(8, "h", 0);
    ASSERT_NE(h, nullptr);
    // Header, data, tail and tag make up one heap block. a and c were made before this heap was
    // installed and do not count in it.
    EXPECT_EQ(heap->blocksInUse, 1);
    QoMemDebugFree(h);
    EXPECT_EQ(heap->blocksInUse, 0);
    EXPECT_EQ(List(), (std::vector<void*>{c, a}));
}

}  // namespace
