/*
 * Tests the block heap that runs inside a region given by the caller, and the memory-usage report
 * written from a tree of sections. HeapTest builds a fresh heap over a 4096-byte region and checks
 * payload addresses, block headers, footers and counters after allocations and frees.
 * MemReportTest sets up the global section tree over an arena, moves a cursor to imitate memory
 * use, and compares the written text with lines built from the same nodes.
 */
#include "davade/qofile/qoheap.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The region is aligned to 16 so that the heap can start at its first byte; otherwise the start
// would be rounded up and the offsets in the tests would shift.
struct HeapTest : ::testing::Test {
    alignas(16) uint8_t region[4096] = {};
    QoMemHeap* heap = nullptr;

    void SetUp() override {
        QoMemResetForTests();
        heap = QoMemHeapCreate(region, sizeof region, 0);
        ASSERT_NE(heap, nullptr);
    }
    void TearDown() override { QoMemResetForTests(); }

    // A block is a 12-byte header, the payload and a 4-byte footer. Header and footer together
    // make the 16 bytes between two neighbouring payloads.
    const QoMemHeapBlock* Header(void* payload) {
        return reinterpret_cast<const QoMemHeapBlock*>(static_cast<uint8_t*>(payload) - 12);
    }
    uint32_t Offset(void* p) { return uint32_t(static_cast<uint8_t*>(p) - region); }
};

TEST_F(HeapTest, FirstFitBlocksFollowEachOtherWithSixteenBytesBetween) {
    EXPECT_EQ(heap->start, region);
    // The free count begins at the size of the whole region, with the bookkeeping in front of the
    // first block included.
    EXPECT_EQ(heap->bytesFree, sizeof region);
    EXPECT_EQ(QoMemHeapFreeCount(heap), 2);  // the sentinel and one free block

    // 100 bytes are rounded up to 112, which is 7 * 16, and the requested alignment of 4 is raised
    // to 16.
    void* a = QoMemHeapAllocAligned(heap, 100, 4, 0);  // payloads are multiples of 16
    void* b = QoMemHeapAllocAligned(heap, 16, 16, 0);
    // A request for nothing still gets a block of its own, with a payload of 16 bytes in the count
    // below.
    void* c = QoMemHeapAllocAligned(heap, 0, 16, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Offset(a), kQoMemHeapFirstBlock + 12);
    EXPECT_EQ(Offset(b), Offset(a) + 112 + 16);
    EXPECT_EQ(Offset(c), Offset(b) + 16 + 16);
    for (void* p : {a, b, c})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    // The in-use flag shares a word with the payload size. The size leaves out header and footer.
    EXPECT_EQ(Header(a)->size, kQoMemHeapInUse | 112);
    uint32_t footer;
    // The footer sits right behind the payload and holds the offset of its own block's header from
    // the start of the region.
    std::memcpy(&footer, static_cast<uint8_t*>(a) + 112, 4);
    EXPECT_EQ(footer, Offset(a) - 12);

    EXPECT_EQ(heap->blocksInUse, 3);
    // Payloads of 112, 16 and 16 bytes plus 16 bytes of overhead for each of the three blocks: 192
    // in total.
    EXPECT_EQ(heap->bytesInUse, 112u + 16 + 16 + 16 + 16 + 16);
    EXPECT_EQ(heap->bytesFree, sizeof region - heap->bytesInUse);
    EXPECT_EQ(heap->peakInUse, heap->bytesInUse);

    // A payload aligned to 256 leaves a free block in front of it.
    void* d = QoMemHeapAllocAligned(heap, 32, 256, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 256, 0u);
    // The sentinel, the block left in front of d, and the rest behind it.
    EXPECT_EQ(QoMemHeapFreeCount(heap), 3);
    EXPECT_EQ(QoMemHeapAllocAligned(heap, sizeof region, 16, 0), nullptr);  // nothing holds it
}

TEST_F(HeapTest, FreeingFirstThirdSecondLeavesOneBlockOverAllThree) {
    void* blocks[3];
    for (void*& p : blocks)
        p = QoMemHeapAllocAligned(heap, 64, 16, 0);
    void* guard = QoMemHeapAllocAligned(heap, 16, 16, 0);  // keeps the rest apart
    ASSERT_TRUE(blocks[0] && blocks[1] && blocks[2] && guard);
    // Three blocks of 64 + 16 and the guard of 16 + 16 make 272 bytes, the highest use this test
    // reaches before the frees.
    uint32_t peak = heap->bytesInUse;

    QoMemHeapFree(heap, blocks[0]);
    QoMemHeapFree(heap, blocks[2]);
    // The sentinel, the first block, the third block and the rest. The second block still
    // separates its neighbours, so nothing could be joined yet.
    EXPECT_EQ(QoMemHeapFreeCount(heap), 4);
    QoMemHeapFree(heap, blocks[1]);
    EXPECT_EQ(QoMemHeapFreeCount(heap), 3);  // sentinel, the joined block, the rest
    // Joining turns the two inner footer and header pairs into payload: 3 * 64 + 2 * 16 = 224. The
    // flag is gone from the size word, so it can be compared directly.
    EXPECT_EQ(Header(blocks[0])->size, 3u * 64 + 32);
    uint32_t footer;
    // The joined block ends where the third one did, so the footer there now has to lead back to
    // the header of the first.
    std::memcpy(&footer, static_cast<uint8_t*>(blocks[0]) + 3 * 64 + 32, 4);
    EXPECT_EQ(footer, Offset(blocks[0]) - 12);
    EXPECT_EQ(heap->blocksInUse, 1);
    // Just the guard is left: 16 bytes of payload and 16 of overhead. The peak does not go down
    // with it.
    EXPECT_EQ(heap->bytesInUse, 32u);
    EXPECT_EQ(heap->peakInUse, peak);

    // The joined block serves a request as large as the three together.
    EXPECT_EQ(QoMemHeapAllocAligned(heap, 3 * 64 + 32, 16, 0), blocks[0]);

    // Freeing the guard joins it with the free rest behind it.
    QoMemHeapFree(heap, guard);
    // The joined block was handed out again just above, so what remains free is the sentinel and
    // the rest, now including the guard.
    EXPECT_EQ(QoMemHeapFreeCount(heap), 2);
}

TEST_F(HeapTest, FreesOutsideTheBlocksChangeNothing) {
    void* a = QoMemHeapAllocAligned(heap, 32, 16, 0);
    ASSERT_NE(a, nullptr);
    // A copy of the counters, taken while one block is in use, to compare with after the frees.
    const QoMemHeap before = *heap;
    uint8_t outside[32];
    QoSetWarningsOff(1);
    // In order: memory outside the region, the region's first byte, which is no payload, an
    // address beyond its end, and one 4 bytes into a live payload.
    for (void* p : {static_cast<void*>(outside), static_cast<void*>(region),
                    static_cast<void*>(region + sizeof region + 16),
                    static_cast<void*>(static_cast<uint8_t*>(a) + 4)})
        QoMemHeapFree(heap, p);
    QoMemHeapFree(heap, nullptr);
    QoMemHeapFree(heap, a);
    QoMemHeapFree(heap, a);  // not in use any more
    QoSetWarningsOff(0);
    EXPECT_EQ(before.blocksInUse, 1);
    // One of the frees above counted, the first of a. If a refused one had counted as well, the
    // number would have gone below zero.
    EXPECT_EQ(heap->blocksInUse, 0);
    EXPECT_EQ(QoMemHeapFreeCount(heap), 2);
}

TEST_F(HeapTest, EngineFreesGoToTheInstalledHeap) {
    void* a = QoMemHeapAllocAligned(heap, 48, 16, 0);
    // From here on QoMemAlloc and QoMemFree work on this heap. Block a was taken from the heap
    // directly and b through the engine call, and both go back the same way.
    QoMemSetHeap(heap);
    void* b = QoMemAlloc(40);  // the heap path, cleared
    ASSERT_NE(b, nullptr);
    EXPECT_GE(b, static_cast<void*>(region));
    EXPECT_LT(b, static_cast<void*>(region + sizeof region));
    EXPECT_EQ(heap->blocksInUse, 2);
    QoMemFree(a);
    QoMemFree(b);
    EXPECT_EQ(heap->blocksInUse, 0);
    EXPECT_EQ(QoMemHeapFreeCount(heap), 2);
}

TEST(HeapCreate, RegionsThatHoldNoBlockAreRefused) {
    alignas(16) static uint8_t small[112];
    QoSetWarningsOff(1);
    // 80 bytes are too few for the bookkeeping and one block. The refused sizes need not match the
    // buffer, since no heap is set up.
    EXPECT_EQ(QoMemHeapCreate(small, 80, 0), nullptr);
    EXPECT_EQ(QoMemHeapCreate(nullptr, 4096, 0), nullptr);
    EXPECT_EQ(QoMemHeapCreate(small, 0x80000000u, 0), nullptr);
    QoSetWarningsOff(0);
    // The region still ends at small + 112, so rounding the start up to small + 16 leaves 96
    // bytes, which is enough for one payload of 16.
    QoMemHeap* heap = QoMemHeapCreate(small + 1, 111, 0);  // start rounded up to 16
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->start, small + 16);
    EXPECT_NE(QoMemHeapAllocAligned(heap, 16, 16, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Memory-usage report

struct MemReportTest : FileLayerTest {
    alignas(16) uint8_t arena[4096] = {};
    uintptr_t cursor = 0, end = 0, base = 0, size = 0;

    void SetUp() override {
        FileLayerTest::SetUp();
        QoMemResetForTests();
        // Base stays at the start of the arena while cursor moves on, so their difference is the
        // memory used so far.
        base = cursor = reinterpret_cast<uintptr_t>(arena);
        end = cursor + sizeof arena;
        size = sizeof arena;
        // The tree is given the addresses of these members, not their values. A test can therefore
        // act as an allocator by adding to cursor, and the members have to live as long as the
        // tree uses them.
        QoMemSectionInit(&g_qoMemTree, &cursor, &end, &base, &size);
        QoMemSectionSetCursor(&cursor);
        g_qoMemTree.enabled = 1;
    }
    void TearDown() override {
        QoMemResetForTests();
        FileLayerTest::TearDown();
    }

    // A (flagged) holding B, then C two kilobytes after A's end with D inside.
    void BuildTree() {
        // The flag is set just while A begins. It shows in the watch dump, where A is led by "+"
        // and the unflagged C by "-".
        g_qoMemTree.nodeFlag = 1;
        QoMemSectionBegin(&g_qoMemTree, "A", nullptr);
        g_qoMemTree.nodeFlag = 0;
        QoMemSectionBegin(&g_qoMemTree, "B", nullptr);
        cursor += 96;
        // Ends close the innermost open section first: this one closes B, the next one A.
        QoMemSectionEndDefault();
        QoMemSectionEndDefault();
        cursor += 2048;
        QoMemSectionBegin(&g_qoMemTree, "C", nullptr);
        QoMemSectionBegin(&g_qoMemTree, "D", nullptr);
        QoMemSectionEndDefault();
        QoMemSectionEndDefault();
    }

    static std::string Line(const char* lead, const QoMemTreeNode* n, double gapKb = -1) {
        char text[512];
        // A negative gap stands for none; a gap of 0 would still take the longer form. Both forms
        // fill 20 characters after the size, blanks in one and 18 characters of text plus 2 blanks
        // in the other, so the address columns line up.
        if (gapKb < 0)
            std::snprintf(text, sizeof text, "%s%-48s [%7.1fk]%-20s [0x%08lx -> 0x%08lx]\r\n", lead,
                          n->name, n->size / 1024.0, " ", (unsigned long)n->start,
                          (unsigned long)n->end);
        else
            std::snprintf(text, sizeof text,
                          "%s%-48s [%7.1fk]    Unac{%7.1fk}%-2s [0x%08lx -> 0x%08lx]\r\n", lead,
                          n->name, n->size / 1024.0, gapKb, " ", (unsigned long)n->start,
                          (unsigned long)n->end);
        return text;
    }
};

TEST_F(MemReportTest, ChildrenAreIndentedAndGapsReportedUnaccounted) {
    BuildTree();
    QoMemTreeNode* a = g_qoMemTree.root;
    QoMemTreeNode* b = a->firstChild;
    QoMemTreeNode* c = a->nextSibling;
    QoMemTreeNode* d = c->firstChild;
    ASSERT_TRUE(b && c && d);
    // Set by hand so that the gap prints as 2.0k, whatever lies between the two sections. The
    // expected line for D uses the changed start as well.
    c->start = a->end + 2048;  // exactly two kilobytes unaccounted

    char out[2048] = {};
    // The last byte is kept out of the file and stays zero, so the buffer can be read as a string.
    int32_t file = QoMemFileOpen(out, sizeof out - 1, 1);
    ASSERT_NE(file, 0);
    // With no parent node the report starts at the root. A first child's gap is measured from its
    // parent's start, a later sibling's from the end of the one before it, and the first root
    // section's from base.
    QoMemReportWrite(&g_qoMemTree, nullptr, file, 0);
    QoMemFileClose(file);
    // B starts after its own node, not at A's start: that gap is unaccounted.
    std::string expected = Line("      ", a, double(a->start - base) / 1024.0) +
                           Line("            ", b, double(b->start - a->start) / 1024.0) +
                           Line("      ", c, 2.0) +
                           Line("            ", d, double(d->start - c->start) / 1024.0);
    EXPECT_EQ(std::string(out), expected);
    // Spelled out once in full, so that the format does not rest on the Line helper alone.
    EXPECT_NE(std::string(out).find("    Unac{    2.0k}   [0x"), std::string::npos);

    // A child that starts where expected takes the plain form.
    file = QoMemFileOpen(out, sizeof out - 1, 1);
    // The next report is a single line, shorter than the four before it, so without clearing their
    // tail would remain in the buffer.
    std::memset(out, 0, sizeof out);
    b->start = a->start;
    // Given a node, the report writes its children and not the node itself. Level 1 indents them
    // by 12 spaces, level 0 by 6.
    QoMemReportWrite(&g_qoMemTree, a, file, 1);
    QoMemFileClose(file);
    EXPECT_EQ(std::string(out), Line("            ", b));
}

TEST_F(MemReportTest, WatchDumpWritesTheWholeTreeUnderMemWatch) {
    BuildTree();
    // The dump does not create this folder; it fails without it, as the end of the test shows.
    mk("MemWatch");
    char name[256];
    QoMemWatchFileName("level one", name, sizeof name);
    std::string text = name;
    ASSERT_EQ(text.rfind("MemWatch\\", 0), 0u);
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(text.find(':'), std::string::npos);
    char hash[16];
    // The label goes into the file name as a hash in hex, so its space never gets there.
    std::snprintf(hash, sizeof hash, "_%X.txt", uint32_t(QoStrHash("level one")));
    EXPECT_EQ(text.substr(text.size() - std::strlen(hash)), hash);
    EXPECT_EQ(text.size(), std::strlen("MemWatch\\Mmm_dd_yyyy_hh_mm_ss") + std::strlen(hash));

    ASSERT_EQ(QoMemWatchDump(&g_qoMemTree, "level one"), 1);
    QoMemTreeNode* a = g_qoMemTree.root;
    QoMemTreeNode* c = a->nextSibling;
    double used = double(cursor - base);
    // Only the top-level sections are subtracted. B and D lie inside A and C and would otherwise
    // be counted twice.
    double unac = used - a->size - c->size;
    char head[128];
    // The sizes are in megabytes, so 4096 bytes print as 0.00M.
    std::snprintf(head, sizeof head, "level one\r\nSize %1.2fM Free %1.2fM Unac %1.1fM\r\n\r\n",
                  4096 / 1048576.0, (4096 - used) / 1048576.0, unac / 1048576.0);
    std::string expected =
        std::string(head) + Line("+", a, double(a->start - base) / 1024.0) +
        Line("      ", a->firstChild, double(a->firstChild->start - a->start) / 1024.0) +
        Line("-", c, double(c->start - a->end) / 1024.0) +
        Line("      ", c->firstChild, double(c->firstChild->start - c->start) / 1024.0);
    std::string file = text.substr(std::strlen("MemWatch\\"));
    // The file is found on disk under its name in upper case, while the folder keeps the spelling
    // it was made with.
    for (char& ch : file)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(disk("MemWatch/" + file), expected);

    // Without the folder nothing can be written.
    std::system(("rm -rf '" + root + "MemWatch'").c_str());
    EXPECT_EQ(QoMemWatchDump(&g_qoMemTree, "level one"), 0);
}

}  // namespace
