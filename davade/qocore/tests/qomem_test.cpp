/*
 * Checks where a QoMemAlloc request is served from and how the memory-usage tree follows a moving
 * cursor. A request tries the installed stack arena first, then the linear buffer, and reaches the
 * heap when neither is installed. The installed sources and g_qoMemTree are process-wide state, so
 * the fixture resets before and after a test, and a source is uninstalled before its storage is
 * freed. Allocator records are a separate route: they carry their own cursor or callbacks into the
 * call. The section tests place tree nodes inside the very arena they measure.
 */
#include "davade/qocore/qomem.h"
#include "davade/qofile/qoheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct MemTest : ::testing::Test {
    void SetUp() override { QoMemResetForTests(); }
    void TearDown() override { QoMemResetForTests(); }

    // Aligned to 16 so that at(n) has the alignment of n itself: at(8) is 8 past a boundary and
    // at(16) is on one. The addresses expected below rest on this.
    alignas(16) uint8_t arena[512] = {};
    uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(arena) + offset; }
};

TEST_F(MemTest, StackArenaRoundsThenFitsExactlyToTheEnd) {
    // The cursor rounds up from 8 to 16, which leaves 200 - 16 = 184 bytes. A request for 184 ends
    // exactly at 200 and is served; 185 would end at 201 and gets null.
    for (size_t extra : {0u, 1u}) {
        uintptr_t cursor = at(8);  // 8 bytes below a 16-byte boundary
        uintptr_t end = at(200);
        QoMemSetStackArena(&cursor, &end);
        ASSERT_EQ(QoMemGetStackArena()->cursor, &cursor);
        void* block = QoMemAlloc(200 - 16 + extra);
        if (extra == 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block), at(16));
            EXPECT_EQ(cursor, end);
        } else {
            EXPECT_EQ(block, nullptr);
            EXPECT_EQ(cursor, at(16));  // the rounding stays
        }
    }
}

TEST_F(MemTest, StackArenaRoundedPastItsEndHasNoRoom) {
    uintptr_t cursor = at(4);
    uintptr_t end = at(12);  // rounding carries the cursor to 16, past the end
    QoMemSetStackArena(&cursor, &end);
    // With the cursor past the end, the room taken as an unsigned difference, 12 - 16, would wrap
    // to a huge value. A small and a large request both have to fail, which rules out such a wrap.
    EXPECT_EQ(QoMemAlloc(1), nullptr);
    EXPECT_EQ(QoMemAlloc(1000), nullptr);
    EXPECT_EQ(cursor, at(16));
}

TEST_F(MemTest, StackArenaWithoutEndNeverRefusesAndUninstalls) {
    uintptr_t cursor = at(0);
    // A null end means no upper limit, so the caller vouches for the room behind the cursor.
    QoMemSetStackArena(&cursor, nullptr);
    EXPECT_EQ(QoMemAlloc(100), arena);
    EXPECT_EQ(cursor, at(100));
    // A null cursor uninstalls the arena. The next request then comes from the heap, and that
    // block has to be freed.
    QoMemSetStackArena(nullptr, nullptr);
    EXPECT_EQ(QoMemGetStackArena(), nullptr);
    void* heap = QoMemAlloc(8);
    EXPECT_NE(heap, nullptr);
    QoMemFree(heap);
}

TEST_F(MemTest, LinearBufferNeedCoversRounding) {
    QoMemLinearBuffer* buffer = QoMemLinearBufferCreate(64);
    ASSERT_NE(buffer, nullptr);
    // size and remaining count only the bytes behind the 16-byte header. The cursor is an offset
    // from the buffer's own address, so it starts at 16.
    EXPECT_EQ(buffer->size, 64u);
    EXPECT_EQ(buffer->remaining, 64u);
    EXPECT_EQ(buffer->cursor, 16u);
    EXPECT_EQ(QoMemSetLinearBuffer(buffer), nullptr);

    void* block = QoMemAlloc(33);  // need 48
    EXPECT_EQ(block, reinterpret_cast<uint8_t*>(buffer) + 16);
    EXPECT_EQ(buffer->remaining, 16u);
    // The comparison is strict, so the buffer's last 16 bytes are never handed out. The refusal
    // takes nothing from remaining.
    EXPECT_EQ(QoMemAlloc(1), nullptr);  // need 16 is not below 16
    EXPECT_EQ(buffer->remaining, 16u);

    // Init rewinds the buffer to its state after creation, which gives up the 48-byte block still
    // held in it.
    QoMemLinearBufferInit(buffer);
    EXPECT_EQ(buffer->remaining, 64u);
    EXPECT_EQ(buffer->cursor, 16u);
    QoMemLinearBufferInit(nullptr);

    // Setting a buffer returns the one it replaces. It is uninstalled before the free, or later
    // requests would be carved from released memory.
    EXPECT_EQ(QoMemSetLinearBuffer(nullptr), buffer);
    QoMemFree(buffer);
}

TEST_F(MemTest, LinearBufferCreateBypassesTheInstalledBufferAndArenaComesFirst) {
    QoMemLinearBuffer* outer = QoMemLinearBufferCreate(256);
    ASSERT_NE(outer, nullptr);
    QoMemSetLinearBuffer(outer);
    QoMemLinearBuffer* inner = QoMemLinearBufferCreate(128);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->remaining, 256u);  // not taken from the installed buffer
    // Getting outer back shows that creating inner did not install inner.
    EXPECT_EQ(QoMemSetLinearBuffer(outer), outer);

    uintptr_t cursor = at(0), end = at(512);
    QoMemSetStackArena(&cursor, &end);
    // With both sources installed the arena serves the request and the buffer's count does not
    // move.
    EXPECT_EQ(QoMemAlloc(32), arena);
    EXPECT_EQ(outer->remaining, 256u);

    QoMemSetStackArena(nullptr, nullptr);
    QoMemSetLinearBuffer(nullptr);
    QoMemFree(inner);
    QoMemFree(outer);
}

TEST_F(MemTest, HeapPathBlocksAreClearedAndRaiseTheHighWater) {
    // Dirty a block first so that a reused one would show it.
    void* dirty = std::malloc(1000);
    std::memset(dirty, 0xAB, 1000);
    std::free(dirty);
    // The reset left no arena, linear buffer or engine heap installed, so this request falls
    // through to the last source.
    auto* block = static_cast<uint8_t*>(QoMemAlloc(1000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(block[i], 0) << i;
    // The high water is an address, not a byte count: it has to lie at or above the end of this
    // block.
    EXPECT_GE(QoMemGetHighWater(), reinterpret_cast<uintptr_t>(block) + 1000);
    block = static_cast<uint8_t*>(QoMemRealloc(block, 2000));
    ASSERT_NE(block, nullptr);
    QoMemFree(block);
}

TEST_F(MemTest, HeapIsInstalledAndSwapped) {
    // The address is only stored and handed back, never dereferenced. An allocation while it is
    // installed could read through it, so the test makes none and puts null back.
    auto* fake = reinterpret_cast<QoMemHeap*>(0x1000);
    EXPECT_EQ(QoMemSetHeap(fake), nullptr);
    EXPECT_EQ(QoMemGetHeap(), fake);
    EXPECT_EQ(QoMemSetHeap(nullptr), fake);
}

TEST_F(MemTest, Set16AndCopy16WorkInWholeSixteens) {
    uint8_t a[48], b[48];
    std::memset(a, 1, sizeof a);
    // The count is in units of 16 bytes: 2 covers bytes 0 to 31 and leaves byte 32 alone. The copy
    // below takes 1 unit, so byte 15 is the last one written.
    QoMemSet16(a, 7, 2);
    EXPECT_EQ(a[31], 7);
    EXPECT_EQ(a[32], 1);
    std::memset(b, 0, sizeof b);
    QoMemCopy16(b, a, 1);
    EXPECT_EQ(b[15], 7);
    EXPECT_EQ(b[16], 0);
}

// ---------------------------------------------------------------------------
// Allocator records

TEST_F(MemTest, ArenaRecordRefusesABlockEndingAtTheEnd) {
    uintptr_t cursor = at(1);
    QoAllocator record = QoAllocatorArena(&cursor, at(64));
    // Unlike the installed stack arena, which may be filled up to its end, a record needs the
    // block to end below it. The cursor rounds from 1 to 16, so 48 bytes reach 64 and are refused,
    // while 47 bytes end at 63 and fit.
    EXPECT_EQ(QoMemArenaAlloc(&record, 48, 16), nullptr);  // 16 + 48 ends at 64
    EXPECT_EQ(cursor, at(16));                             // the rounding stays
    EXPECT_EQ(QoMemArenaAlloc(&record, 47, 16), arena + 16);
    EXPECT_EQ(cursor, at(63));
    // Even an empty block needs the rounded cursor to be below the end.
    EXPECT_EQ(QoMemArenaAlloc16(&record, 0), nullptr);  // rounded to 64: no room
    // Alignment 1 leaves the size to decide. Added to an address in 32 bits, 2^32 - 1 would wrap
    // to just below the cursor and seem to fit.
    EXPECT_EQ(QoMemArenaAlloc(&record, 0xFFFFFFFFu, 1), nullptr);

    // A record without a cursor word has nothing to carve from and refuses, even though it has an
    // end.
    QoAllocator none = QoAllocatorArena(nullptr, at(64));
    EXPECT_EQ(QoMemArenaAlloc(&none, 4, 4), nullptr);
    QoMemArenaFree(arena, &record);  // arena memory is not freed block by block
    QoMemArenaFree(nullptr, &record);
}

// The callbacks take no context argument, so the stubs leave what they received in globals. These
// keep their values between tests, which is why g_freed is cleared before use.
uint32_t g_allocSize, g_allocAlign;
void* g_freed;
alignas(16) uint8_t g_callbackBlock[64];
void* recordAlloc(uint32_t size, uint32_t alignment) {
    g_allocSize = size;
    g_allocAlign = alignment;
    return g_callbackBlock;
}
void recordFree(void* block) { g_freed = block; }

TEST_F(MemTest, CallbackRecordCallsItsCallbacks) {
    QoAllocator record = QoAllocatorCallbacks(recordAlloc, recordFree);
    g_freed = nullptr;
    // The size is passed on unrounded, 40 and not 48, and QoMemArenaAlloc16 supplies the
    // alignment.
    EXPECT_EQ(QoMemArenaAlloc16(&record, 40), g_callbackBlock);
    EXPECT_EQ(g_allocSize, 40u);
    EXPECT_EQ(g_allocAlign, 16u);
    QoMemArenaFree(nullptr, &record);
    EXPECT_EQ(g_freed, nullptr);
    QoMemArenaFree(g_callbackBlock, &record);
    EXPECT_EQ(g_freed, g_callbackBlock);
}

TEST_F(MemTest, DefaultRecordServesAlignedBlocksFromTheCHeap) {
    EXPECT_EQ(g_qoDefaultAllocator.mode, kQoAllocatorCallbacks);
    // 64 and 256 exceed what malloc commonly guarantees, so a plain malloc result would not be
    // enough for them.
    for (uint32_t alignment : {4u, 16u, 64u, 256u}) {
        void* block = QoMemArenaAlloc(&g_qoDefaultAllocator, 100, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        QoMemArenaFree(block, &g_qoDefaultAllocator);
    }
}

// ---------------------------------------------------------------------------
// Memory-usage tree

struct TreeTest : MemTest {
    // The tree gets the addresses of these words, not their values. Tests can therefore move
    // cursor to imitate an allocation, or lower end, and the tree sees it at the next call.
    uintptr_t cursor = 0, end = 0, base = 0, size = 0;
    void SetUp() override {
        MemTest::SetUp();
        base = cursor = at(0);
        end = at(sizeof arena);
        size = sizeof arena;
        QoMemSectionInit(&g_qoMemTree, &cursor, &end, &base, &size);
        QoMemSectionSetCursor(&cursor);
        g_qoMemTree.enabled = 1;
    }
};

TEST_F(TreeTest, InertUnlessEnabledAndNotDisabled) {
    // The two passes cover the two reasons separately: first not enabled, then enabled but also
    // disabled. An inert Begin carves no node, and the matching End finds nothing to close.
    for (int enabled : {0, 1}) {
        g_qoMemTree.enabled = uint8_t(enabled);
        g_qoMemTree.disabled = enabled;
        EXPECT_EQ(QoMemSectionBegin(&g_qoMemTree, "x", nullptr), nullptr);
        QoMemSectionEndDefault();
        EXPECT_EQ(cursor, at(0));
        EXPECT_EQ(g_qoMemTree.depth, 0);
        EXPECT_EQ(g_qoMemTree.root, nullptr);
    }
}

TEST_F(TreeTest, NameKeepsItsLast32Characters) {
    // 40 - 32 = 8 characters are cut from the front, so the stored name begins with the 8.
    std::string name = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40
    QoMemTreeNode* node = QoMemSectionBegin(&g_qoMemTree, name.c_str(), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->name, name.substr(8).c_str());
    EXPECT_EQ(cursor, node->start);
    // The node and its name are carved from the measured arena and the section starts right behind
    // them, so a section's size leaves out its own node. The 33 below is the 32 kept characters
    // and the terminator.
    EXPECT_EQ(node->start, reinterpret_cast<uintptr_t>(node) + QoMemSectionNodeSize(name.c_str()));
    EXPECT_EQ(QoMemSectionNodeSize(name.c_str()), sizeof(QoMemTreeNode) + 33);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % alignof(QoMemTreeNode), 0u);
}

TEST_F(TreeTest, SectionsNestAndCloseInOrder) {
    QoMemTreeNode* a = QoMemSectionBegin(&g_qoMemTree, "A", nullptr);
    // A null cursor argument and the address of cursor work on the same word here, so the two
    // forms can be mixed.
    QoMemTreeNode* b = QoMemSectionBegin(&g_qoMemTree, "B", &cursor);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(g_qoMemTree.depth, 2);
    cursor += 100;  // B's own allocation
    // End closes the innermost open section. B started at the cursor, which has moved by 100
    // since, so its size is 100; A is still open, which a size of -1 marks.
    QoMemSectionEnd(&g_qoMemTree, nullptr);
    EXPECT_EQ(b->size, 100);
    EXPECT_EQ(a->size, -1);
    QoMemSectionEndDefault();
    // Nothing is open now, so C goes beside A at the top level, and the root stays the first
    // section made.
    QoMemTreeNode* c = QoMemSectionBegin(&g_qoMemTree, "C", nullptr);
    ASSERT_NE(c, nullptr);

    EXPECT_EQ(g_qoMemTree.root, a);
    EXPECT_EQ(a->firstChild, b);
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(a->nextSibling, c);
    EXPECT_EQ(c->parent, nullptr);
    // A covers B and B's node (carved at the cursor rounded up to the node's alignment).
    EXPECT_EQ(a->end, b->end);
    // Nothing was allocated between the two End calls, so A ends where B does. Its size holds the
    // padding before B's node, the node with its name, and B's 100 bytes.
    EXPECT_EQ(a->size, int32_t(b->end - a->start));
    EXPECT_GE(reinterpret_cast<uintptr_t>(b), a->start);
    EXPECT_LT(reinterpret_cast<uintptr_t>(b), a->start + alignof(QoMemTreeNode));
    EXPECT_EQ(b->start, reinterpret_cast<uintptr_t>(b) + QoMemSectionNodeSize("B"));
    EXPECT_EQ(g_qoMemTree.current, c);
    EXPECT_EQ(g_qoMemTree.depth, 1);
    EXPECT_EQ(a->flags, kQoMemNodeFlag);
    EXPECT_EQ(b->serial + 1, c->serial);

    // A sibling after a closed child shares its parent.
    QoMemTreeNode* d = QoMemSectionBegin(&g_qoMemTree, "D", nullptr);
    QoMemSectionEndDefault();
    QoMemTreeNode* e = QoMemSectionBegin(&g_qoMemTree, "E", nullptr);
    EXPECT_EQ(c->firstChild, d);
    EXPECT_EQ(d->nextSibling, e);
    EXPECT_EQ(e->parent, c);
}

TEST_F(TreeTest, SerialWrapsAfter254) {
    g_qoMemTree.cursorWord = nullptr;  // no arena end to check
    // 256 nodes share 32768 bytes, 128 each, which must hold the struct, the two bytes of the name
    // and the rounding. With the end check off, the array itself has to be large enough.
    alignas(16) static uint8_t big[256 * 128];
    uintptr_t c = reinterpret_cast<uintptr_t>(big);
    for (int i = 0; i < 256; ++i) {
        QoMemTreeNode* n = QoMemSectionBegin(&g_qoMemTree, "n", &c);
        ASSERT_NE(n, nullptr);
        // Serials run from 0 to 254: i = 254 still gets 254 and i = 255 gets 0 again, so 255 is
        // not handed out.
        EXPECT_EQ(n->serial, i % 255);
        QoMemSectionEnd(&g_qoMemTree, &c);
    }
}

TEST_F(TreeTest, NodeThatWouldPassTheArenaEndIsNotMade) {
    // The arena shrinks to 64 bytes after Init, too few for the struct plus 21 bytes of name.
    // Begin returns null with cursor and depth unchanged.
    end = at(64);
    EXPECT_EQ(QoMemSectionBegin(&g_qoMemTree, "too big for the rest", nullptr), nullptr);
    EXPECT_EQ(cursor, at(0));
    EXPECT_EQ(g_qoMemTree.depth, 0);
    QoMemSectionEndDefault();  // an unmatched end harms nothing
    EXPECT_EQ(g_qoMemTree.root, nullptr);
}

TEST_F(TreeTest, SumCountsTopLevelSizesAndExpandedChildren) {
    QoMemTreeNode* a = QoMemSectionBegin(&g_qoMemTree, "A", nullptr);
    QoMemSectionBegin(&g_qoMemTree, "B", nullptr);
    cursor += 10;
    QoMemSectionEndDefault();
    QoMemSectionEndDefault();
    QoMemTreeNode* c = QoMemSectionBegin(&g_qoMemTree, "C", nullptr);
    cursor += 20;
    QoMemSectionEndDefault();

    int32_t totalA = 0, count = 0, totalB = 0;
    QoMemSectionSum(a, &totalA, &count, 0, &totalB);
    EXPECT_EQ(count, 2);  // A and C; B hidden while A is collapsed
    EXPECT_EQ(totalA, a->size + c->size);
    EXPECT_EQ(totalB, totalA);

    // A's size already covers B's node and its 10 bytes, because B was opened inside A. Adding B
    // would count them twice, so expanding A raises the row count and leaves the totals alone.
    a->flags |= kQoMemNodeExpanded;
    totalA = count = totalB = 0;
    QoMemSectionSum(a, &totalA, &count, 0, &totalB);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(totalA, a->size + c->size);  // children do not add to the totals
}

}  // namespace
