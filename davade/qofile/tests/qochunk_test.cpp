/*
 * Checks the chunk writer, the chunk reader and self-relative pointers against a 1024-byte memory
 * file whose raw bytes the tests inspect directly. A chunk is an id and a size word followed by
 * its contents; begin and end calls nest, and the size is known only at the end. Pointers go out
 * as zero words and are patched by QoChunkResolve, which therefore comes after the pointers and
 * targets have been written. The last test relocates a ready-made image whose table names the
 * fields that hold such distances.
 */
#include "davade/qofile/qochunk.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int g_chunkWarnings = 0;
void CountChunkWarning(const char*) { ++g_chunkWarnings; }

// Copying avoids an unaligned read at odd offsets. The bytes are taken in the machine's own order,
// so the expected values hold on a little-endian host.
int32_t Le32(const Bytes& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void SetLe32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Chunks written to and read from a memory file.
struct ChunkTest : ::testing::Test {
    // The 0xEE fill marks bytes that no write has reached.
    Bytes memory = Bytes(1024, 0xEE);
    int32_t handle = 0;

    void SetUp() override {
        QoFileResetForTests();
        QoChunkResetForTests();
        QoReportResetForTests();
        g_chunkWarnings = 0;
        QoSetWarningHook(CountChunkWarning);
        handle = QoMemFileOpen(memory.data(), int32_t(memory.size()), 1);
        ASSERT_NE(handle, 0);
    }
    void TearDown() override {
        QoChunkResetForTests();
        QoFileResetForTests();
        QoReportResetForTests();
    }
    void Payload(int n) {
        for (int i = 0; i < n; ++i)
            QoFileWriteByte(handle, uint8_t(0xA0 + i));
    }
};

TEST_F(ChunkTest, ChunksArePaddedToSixteenBytesWithTheirSizeStored) {
    // The 8-byte header and 5 payload bytes make 13, padded with zeros to 16, and the stored size
    // counts all of it. The last payload byte, 0xA4, sits at 12, and byte 16 has to stay
    // untouched. A flag of 1 stores the size negated; the write swap reverses the id alone.
    const struct {
        int32_t flag;
        int32_t swap;
        int32_t storedId;
        int32_t storedSize;
    } cases[] = {
        {0, 0, 0x11223344, 16},
        {1, 0, 0x11223344, -16},
        {0, 1, 0x44332211, 16},  // the id swapped, the size as stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag * 2 + c.swap);
        std::fill(memory.begin(), memory.end(), 0xEE);
        QoFileSeek(handle, 0, 0);
        QoFileSetSwapWrite(c.swap);
        ASSERT_TRUE(QoChunkBegin(handle, 0x11223344, c.flag));
        Payload(5);
        ASSERT_TRUE(QoChunkEnd(handle));
        // The swap setting takes no handle and would otherwise stay on for later writes.
        QoFileSetSwapWrite(0);
        EXPECT_EQ(QoFileTell(handle), 16);
        EXPECT_EQ(Le32(memory, 0), c.storedId);
        EXPECT_EQ(Le32(memory, 4), c.storedSize);
        EXPECT_EQ(memory[12], 0xA4);
        EXPECT_EQ(memory[13], 0);
        EXPECT_EQ(memory[15], 0);
        EXPECT_EQ(memory[16], 0xEE);

        QoFileSeek(handle, 0, 0);
        EXPECT_EQ(QoChunkReadBegin(handle), c.storedId);
        EXPECT_EQ(QoFileTell(handle), 8);
        // Moves to the end of the chunk although none of the payload was read; a negated size
        // leads to the same place.
        QoChunkReadEnd(handle);
        EXPECT_EQ(QoFileTell(handle), 16);
    }
    // A chunk already on 16 bytes gets no padding.
    QoFileSeek(handle, 0, 0);
    // 8 + 8 is already 16, so adding a full block of padding regardless would store 32.
    QoChunkBegin(handle, 7, 0);
    Payload(8);
    QoChunkEnd(handle);
    EXPECT_EQ(Le32(memory, 4), 16);
}

TEST_F(ChunkTest, PointersAreResolvedToTheDistanceOfTheirTarget) {
    ASSERT_TRUE(QoChunkFixupReset(4));
    QoFileSeek(handle, 40, 0);
    // Records position 40 under this key and writes nothing; the key is only compared, never
    // followed.
    EXPECT_TRUE(QoChunkWriteTarget(handle, 0xABCDEF0123ull));
    EXPECT_TRUE(QoChunkWriteTarget(handle, 0));  // not recorded
    QoFileSeek(handle, 100, 0);
    EXPECT_TRUE(QoChunkWritePointer(handle, 0xABCDEF0123ull));
    EXPECT_TRUE(QoChunkWritePointer(handle, 0));   // a zero word, not recorded
    EXPECT_TRUE(QoChunkWritePointer(handle, 99));  // no target: stays 0
    // Patches the word at 100 with 40 - 100 = -60, the distance from the word itself, and counts
    // only pointers whose target was found. The word for key 99 keeps 0, which reads back as null.
    EXPECT_EQ(QoChunkResolve(handle), 1);
    EXPECT_EQ(Le32(memory, 100), -60);
    EXPECT_EQ(Le32(memory, 104), 0);
    EXPECT_EQ(Le32(memory, 108), 0);
    EXPECT_EQ(QoFileTell(handle), int64_t(memory.size()));  // the end of the file
    EXPECT_EQ(QoRelPtr(memory.data() + 100), memory.data() + 40);
    EXPECT_EQ(QoRelPtr(memory.data() + 104), nullptr);

    // Full tables refuse and report; the pointer's word is written all the same.
    ASSERT_TRUE(QoChunkFixupReset(1));
    QoFileSeek(handle, 0, 0);
    // Each table has one place. The second pointer finds none, but its word still goes out, so
    // whatever follows keeps its position. Target 1 is then recorded at 8, which gives the word at
    // 0 a distance of 8.
    EXPECT_TRUE(QoChunkWritePointer(handle, 1));
    EXPECT_FALSE(QoChunkWritePointer(handle, 2));
    EXPECT_EQ(QoFileTell(handle), 8);
    EXPECT_TRUE(QoChunkWriteTarget(handle, 1));
    EXPECT_TRUE(QoChunkWriteTarget(handle, 1));  // found again: moved, not added
    EXPECT_FALSE(QoChunkWriteTarget(handle, 3));
    EXPECT_EQ(g_chunkWarnings, 2);
    EXPECT_EQ(QoChunkResolve(handle), 1);
    EXPECT_EQ(Le32(memory, 0), 8);
}

TEST_F(ChunkTest, NestedChunksWithPointersRoundTrip) {
    ASSERT_TRUE(QoChunkFixupReset(8));
    const uint64_t kNames = 0x1000, kValues = 0x2000;
    const int32_t kRoot = 0x544F4F52, kHead = 0x44414548, kName = 0x454D414E, kVals = 0x534C4156;
    // The chunks start at 0, 8, 24 and 40: contents of 8, 5 and 8 bytes each make an inner chunk
    // of 16. The root comes to 8 + 48 = 56 bytes and is padded to 64. The names begin at 32 and
    // the values at 48, so the pointer at 16 becomes 32, the one at 20 becomes 12 and the one at
    // 52 becomes -20.
    QoChunkBegin(handle, kRoot, 0);
    QoChunkBegin(handle, kHead, 0);
    QoChunkWritePointer(handle, kValues);  // forward
    QoChunkWritePointer(handle, kNames);
    QoChunkEnd(handle);
    QoChunkBegin(handle, kName, 1);
    QoChunkWriteTarget(handle, kNames);
    QoFileWrite(handle, "door", 5);
    QoChunkEnd(handle);
    QoChunkBegin(handle, kVals, 0);
    QoChunkWriteTarget(handle, kValues);
    QoFileWriteInt(handle, 1234);
    QoChunkWritePointer(handle, kNames);  // backward
    QoChunkEnd(handle);
    QoChunkEnd(handle);
    const int64_t end = QoFileTell(handle);
    EXPECT_EQ(end, 64);
    EXPECT_EQ(QoChunkResolve(handle), 3);

    QoFileSeek(handle, 0, 0);
    ASSERT_EQ(QoChunkReadBegin(handle), kRoot);
    std::vector<int32_t> ids;
    std::vector<int64_t> at;
    // The inner chunks end at 56, where the zero padding of the root reads as an id of 0 and ends
    // the loop.
    while (int32_t id = QoChunkReadBegin(handle)) {
        ids.push_back(id);
        at.push_back(QoFileTell(handle));
        QoChunkReadEnd(handle);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{kHead, kName, kVals}));
    QoChunkReadEnd(handle);
    EXPECT_EQ(QoFileTell(handle), end);
    EXPECT_EQ(Le32(memory, 4), 64);
    EXPECT_EQ(Le32(memory, 28), -16);  // the negative-size chunk

    uint8_t* head = memory.data() + at[0];
    // A distance counts from the address of the field that holds it, so the pointer has to be
    // followed in place; a copy of the word elsewhere would lead astray.
    auto* values = static_cast<uint8_t*>(QoRelPtr(head));
    EXPECT_EQ(values, memory.data() + at[2]);
    EXPECT_EQ(Le32(memory, size_t(values - memory.data())), 1234);
    EXPECT_STREQ(static_cast<const char*>(QoRelPtr(head + 4)), "door");
    EXPECT_STREQ(static_cast<const char*>(QoRelPtr(values + 4)), "door");
}

TEST_F(ChunkTest, TheStacksHaveAFixedDepth) {
    // Ids start at 1 because a read that returns 0 means no chunk was entered.
    for (int i = 0; i < kQoChunkMaxDepth; ++i)
        ASSERT_TRUE(QoChunkBegin(handle, i + 1, 0));
    EXPECT_FALSE(QoChunkBegin(handle, 99, 0));
    for (int i = 0; i < kQoChunkMaxDepth; ++i)
        ASSERT_TRUE(QoChunkEnd(handle));
    EXPECT_FALSE(QoChunkEnd(handle));
    // The innermost chunk is a bare header padded to 16, and each level around it adds 8 and pads
    // again: 16, 32, 48 and so on. This holds only if the refused begin wrote nothing.
    EXPECT_EQ(Le32(memory, 4), kQoChunkMaxDepth * 16);

    QoFileSeek(handle, 0, 0);
    for (int i = 0; i < kQoChunkMaxDepth; ++i)
        ASSERT_EQ(QoChunkReadBegin(handle), i + 1);
    EXPECT_EQ(QoChunkReadBegin(handle), 0);
    EXPECT_EQ(g_chunkWarnings, 3);  // each refusal is reported
    for (int i = 0; i < kQoChunkMaxDepth; ++i)
        QoChunkReadEnd(handle);
    EXPECT_EQ(QoFileTell(handle), kQoChunkMaxDepth * 16);
    QoChunkReadEnd(handle);  // nothing open: nothing moves
    EXPECT_EQ(QoFileTell(handle), kQoChunkMaxDepth * 16);
}

TEST_F(ChunkTest, HostileChunkSizesAreRefused) {
    // An outer chunk of 48 bytes holding one inner chunk whose size the cases set.
    const struct {
        const char* what;
        int32_t innerSize;
        int32_t innerId;
    } cases[] = {
        {"smaller than its header", 4, 5},
        {"zero", 0, 5},
        {"past its enclosing chunk", 48, 5},
        {"the most negative", INT32_MIN, 5},
        {"an id of zero", 16, 0},
    };
    // The inner header lies at 8, so a size of 48 would end at 56, beyond the outer 48. INT32_MIN
    // has no positive counterpart in 32 bits, so it cannot simply be negated like other negative
    // sizes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoChunkResetForTests();
        std::fill(memory.begin(), memory.end(), 0);
        SetLe32(memory, 0, 1);
        SetLe32(memory, 4, 48);
        SetLe32(memory, 8, c.innerId);
        SetLe32(memory, 12, c.innerSize);
        QoFileSeek(handle, 0, 0);
        ASSERT_EQ(QoChunkReadBegin(handle), 1);
        EXPECT_EQ(QoChunkReadBegin(handle), 0);
        // A refusal puts the file back at the inner header, and the outer chunk can still be
        // closed at its own end.
        EXPECT_EQ(QoFileTell(handle), 8);
        QoChunkReadEnd(handle);
        EXPECT_EQ(QoFileTell(handle), 48);
    }
    // At the top level the file bounds the chunk.
    QoChunkResetForTests();
    SetLe32(memory, 0, 1);
    SetLe32(memory, 4, int32_t(memory.size()) + 16);
    QoFileSeek(handle, 0, 0);
    EXPECT_EQ(QoChunkReadBegin(handle), 0);
    QoFileSeek(handle, -4, 2);
    EXPECT_EQ(QoChunkReadBegin(handle), 0);  // fewer than 8 bytes left
}

// A relocatable image: word 0 the table's offset, data, then {count, words}.
struct RelocImage {
    Bytes bytes = Bytes(64, 0);
    // Fields and table words alike hold the distance from themselves to what they name: the word
    // at 44 holds 8 - 44 = -36 and leads to the field at 8, whose 16 leads on to 24.
    RelocImage() {
        SetLe32(bytes, 0, 40);       // the table at 40
        SetLe32(bytes, 8, 24 - 8);   // field at 8 -> 24
        SetLe32(bytes, 12, 0);       // field at 12: null
        SetLe32(bytes, 16, 4 - 16);  // field at 16 -> 4 (backward)
        SetLe32(bytes, 40, 3);
        SetLe32(bytes, 44, 8 - 44);
        SetLe32(bytes, 48, 12 - 48);
        SetLe32(bytes, 52, 16 - 52);
    }
};

TEST(QoMemFileRelocate, ChecksEveryFieldAndLeavesDistances) {
    QoFileResetForTests();
    QoReportResetForTests();
    QoSetWarningHook(CountChunkWarning);
    RelocImage good;
    // Eight bytes in front shift every position, so offsets counted from the start of the memory
    // file would miss the table.
    Bytes framed(8, 0x55);  // the image starts at the memory file's cursor
    framed.insert(framed.end(), good.bytes.begin(), good.bytes.end());
    int32_t h = QoMemFileOpen(framed.data(), int32_t(framed.size()), 0);
    QoFileSeek(h, 8, 0);
    uint8_t* image = framed.data() + 8;
    // The result points just past the word that holds the table's offset.
    EXPECT_EQ(QoMemFileRelocate(h), image + 4);
    EXPECT_EQ(QoRelPtr(image + 8), image + 24);
    EXPECT_EQ(QoRelPtr(image + 12), nullptr);
    EXPECT_EQ(QoRelPtr(image + 16), image + 4);
    EXPECT_EQ(Le32(framed, 8 + 8), 16);  // unchanged
    QoFileClose(h);

    // The image is 64 bytes long. A table at 62 has its count cut off, and six words from 44 would
    // reach 68. A distance of -45 leads from 44 to -1, and 9 leads from 52 to 61, where a 4-byte
    // field would end at 65. The field at 8 would point to 65 and the one at 16 to -1.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } damage[] = {
        {"the table past the end", 0, 62},
        {"more words than fit", 40, 6},
        {"a word naming a field before the image", 44, -45},
        {"a word naming a field across the end", 52, 64 - 3 - 52},
        {"a field pointing past the end", 8, 64 - 8 + 1},
        {"a field pointing before the start", 16, -17},
    };
    for (const auto& d : damage) {
        SCOPED_TRACE(d.what);
        RelocImage bad;
        SetLe32(bad.bytes, d.at, d.value);
        h = QoMemFileOpen(bad.bytes.data(), int32_t(bad.bytes.size()), 0);
        EXPECT_EQ(QoMemFileRelocate(h), nullptr);
        QoFileClose(h);
    }
    EXPECT_EQ(QoMemFileRelocate(0), nullptr);
    QoFileResetForTests();
    QoReportResetForTests();
}

}  // namespace
