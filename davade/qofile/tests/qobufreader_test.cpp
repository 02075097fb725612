/*
 * Checks big-endian loading by building images in memory, a length word followed by data, opening
 * them as memory files and comparing what the buffered reader decodes. Open() joins the steps: it
 * stores the bytes in the fixture, opens a handle on them and starts the fixture's one reader, so
 * tests that open several images close each handle before the next. The first tests cover plain
 * values, refills and the end of the data. The later ones add vertex layouts, object references,
 * records and vertex buffers, and finally records loaded by file name.
 */
#include "davade/qofile/qobufreader.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qobereader.h"
#include "davade/qofile/qoheap.h"
#include "qofile_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Swallows any reports, since these tests judge by results and not by warnings.
void IgnoreBufReaderWarning(const char*) {}

// Sends the most significant byte first whatever the byte order of the machine: 0x00000100 goes
// out as 00 00 01 00.
void PutBE32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void PutBE16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// A file image: the big-endian data length, then the data.
Bytes WithLength(const Bytes& data, uint32_t length) {
    // The length is passed apart from the data so that a test can claim more bytes than it stores.
    Bytes out;
    PutBE32(out, length);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A reader over a memory file holding bytes; closed with the fixture.
struct BufReaderTest : ::testing::Test {
    Bytes image;
    int32_t handle = 0;
    std::unique_ptr<QoBufReader> reader = std::make_unique<QoBufReader>();

    void SetUp() override {
        QoFileResetForTests();
        QoReportResetForTests();
        QoSetWarningHook(IgnoreBufReaderWarning);
    }
    void TearDown() override {
        // Detaches the heap even when a failed ASSERT has left a test early; that heap lies in a
        // local vector of the test, which is gone by now.
        QoMemSetHeap(nullptr);
        QoFileResetForTests();
        QoReportResetForTests();
    }
    QoBufReader* Open(Bytes bytes) {
        // The member keeps the bytes alive while the handle is in use. The next Open replaces
        // them, which is why the loops close the handle first.
        image = std::move(bytes);
        handle = QoMemFileOpen(image.data(), int32_t(image.size()), 0);
        return QoBufReaderInit(reader.get(), handle, this);
    }
};

TEST_F(BufReaderTest, TypedReadersTurnBigEndianValues) {
    Bytes data = {0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD, 0x01, 0x00, 0x80, 0x7F, 0xFF, 0x3F,
                  0x80, 0x00, 0x00, 0x09, 0x08, 0x00, 0x00, 0x01, 0x02, 0xFF, 0xFE, 0x00,
                  0x05, 0x77, 0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0xEE, 0xEE};
    // The stated length of 256 exceeds the 34 bytes present, so the end of the file is what stops
    // the last read.
    QoBufReader* r = Open(WithLength(data, 0x100));
    EXPECT_EQ(r->dataLeft, 0x100u);  // 00 00 01 00
    EXPECT_EQ(r->context, this);
    int32_t i = 0;
    QoBufReadIntBE(r, &i);
    EXPECT_EQ(i, 0x12345678);
    uint16_t us = 0;
    QoBufReadShortBE(r, &us);
    EXPECT_EQ(us, 0xABCD);
    uint8_t b = 9;
    // A bool is 1 for a byte that is positive when taken as signed: 0x7F gives 1, while 0x80
    // (-128) and 0xFF (-1) give 0 just as 0x00 does. A plain test for non-zero would fail two of
    // the five.
    for (uint8_t expected : {1, 0, 0, 1, 0}) {  // 0x01 0x00 0x80 0x7F 0xFF
        QoBufReadBool(r, &b);
        EXPECT_EQ(b, expected);
    }
    float f = 0;
    QoBufReadIntBE(r, &f);
    EXPECT_EQ(f, 1.0f);
    QoBufReadByte(r, &b);
    EXPECT_EQ(b, 9);
    QoBufPair pair;
    QoBufReadPair(r, &pair);  // 08, 00, then 00 01 02 FF
    EXPECT_EQ(pair.first, 8);
    EXPECT_EQ(pair.second, 0);
    EXPECT_EQ(pair.value, 0x000102FF);
    QoBufShortsByte sb;
    QoBufReadShortsByte(r, &sb);  // FE 00, 05 77, 11
    // The first member is signed: FE 00 is -512 here, not 65024.
    EXPECT_EQ(sb.first, int16_t(0xFE00));
    EXPECT_EQ(sb.second, 0x0577);
    EXPECT_EQ(sb.third, 0x11);
    QoBufSkipInt(r);  // 22 33 44 EE
    // 31 of the 34 bytes are used by now, so EE EE EE is left and the low byte of the result is
    // filled with 0.
    QoBufReadIntRecord(r, &i);
    EXPECT_EQ(i, int32_t(0xEEEEEE00));  // the data ends after one more byte: zeros follow
    EXPECT_EQ(r->unread, 0u);
}

TEST_F(BufReaderTest, LongReadsRefillTheBufferAndStopAtTheData) {
    Bytes data(20000);
    // 251 does not divide the buffer size, so bytes taken from the wrong refill show up: offset
    // 8192 holds 160, not 0.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i % 251);
    QoBufReader* r = Open(WithLength(data, uint32_t(data.size())));
    Bytes got(10000);
    QoFileBufRead(r, got.data(), 10000);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    // dataLeft drops when the buffer is filled, not when bytes are handed out. After 10000 bytes,
    // 16384 have come from the file, 6384 of them wait in the buffer, and the cursor stands at
    // 10000 - 8192 = 1808.
    EXPECT_EQ(r->unread, 6384u);  // two refills of 8192
    EXPECT_EQ(r->dataLeft, 20000u - 16384u);
    EXPECT_EQ(r->cursor, r->buffer + 1808);

    // A null destination moves on without copying. The 6384 waiting bytes go first, then 2616 of
    // the 3616 that the last refill brings, which leaves exactly the 1000 read next.
    QoFileBufRead(r, nullptr, 9000);  // skipped, through a third refill
    QoFileBufRead(r, got.data(), 1000);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 1000, data.begin() + 19000));
    // Past the data: zeros, with the counts at zero and the cursor in the buffer.
    std::fill(got.begin(), got.end(), 0xCC);
    QoBufReadBytes(r, got.data(), 100);
    EXPECT_EQ(got[0], 0);
    EXPECT_EQ(got[99], 0);
    EXPECT_EQ(r->unread, 0u);
    EXPECT_EQ(r->dataLeft, 0u);
    EXPECT_LE(r->cursor, r->buffer + kQoBufReaderBufferSize);
}

TEST_F(BufReaderTest, ALengthBeyondTheFileEndsAtTheFile) {
    QoBufReader* r = Open(WithLength({1, 2, 3}, 0xFFFFFFF0u));
    // The 0xCC fill tells zeros written by the reader from bytes it left alone. The read spans
    // several buffers, so the zeros have to continue after the refill that falls short.
    Bytes got(40000, 0xCC);
    QoFileBufRead(r, got.data(), uint32_t(got.size()));
    EXPECT_EQ(got[2], 3);
    EXPECT_EQ(got[3], 0);
    EXPECT_EQ(got.back(), 0);
    EXPECT_EQ(QoBufReaderAvailable(r), 0u);

    // No file at all (handle 0): the length reads as 0 and everything as zeros.
    QoBufReaderInit(r, 0, nullptr);
    EXPECT_EQ(r->dataLeft, 0u);
    uint32_t word = 7;
    QoBufReadIntBE(r, &word);
    EXPECT_EQ(word, 0u);
    // A reader of memory walks what its caller hands it, and no further.
    uint8_t bytes[3] = {0xAA, 0xBB, 0xCC};
    // Setting cursor and unread by hand points the reader at any memory. dataLeft is 0 after the
    // init above, so nothing is refilled once the three bytes are used.
    r->cursor = bytes;
    r->unread = 3;
    QoBufReadIntBE(r, &word);
    EXPECT_EQ(word, 0xAABBCC00u);
    EXPECT_EQ(r->cursor, bytes + 3);
}

TEST_F(BufReaderTest, VertexFormatsKeepOrLayOutTheirOffsets) {
    // An element with both a type and a non-zero offset marks the layout as stored. Without one,
    // the offsets are the running sum of the element sizes: types 3, 3, 9, 2 land at 0, 12, 24,
    // 28, so type 3 takes 12 bytes and type 9 takes 4. An element of type 0 adds nothing to the
    // sum and keeps the offset from its word, which is why the last element of the second case is
    // at 12.
    const struct {
        const char* what;
        std::vector<uint16_t> words;  // {type << 8 | offset}
        std::vector<uint8_t> offsets;
    } cases[] = {
        {"no offsets: laid out", {0x0300, 0x0300, 0x0900, 0x0200}, {0, 12, 24, 28}},
        {"an offset without a type is no layout", {0x0300, 0x0010, 0x0200}, {0, 0x10, 12}},
        {"a stored layout is kept", {0x0304, 0x0300, 0x0200}, {4, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes data;
        for (int i = 0; i < 16; ++i)
            PutBE16(data, i < int(c.words.size()) ? c.words[size_t(i)] : 0);
        QoBufReader* r = Open(WithLength(data, 32));
        QoVtxDecl layout;
        QoBufReadVertexFormat(r, &layout);
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(layout.elements[i].type, c.words[i] >> 8) << i;
            EXPECT_EQ(layout.elements[i].offset, c.offsets[i]) << i;
        }
        QoFileClose(handle);
    }
}

TEST_F(BufReaderTest, ObjectReferencesNameSlotsOfThePageTable) {
    void* page0[kQoBufReaderPageSlots] = {};
    void* page1[kQoBufReaderPageSlots] = {};
    int a = 0, b = 0, c = 0;
    page0[5] = &a;
    page1[1] = &b;
    page0[7] = &c;
    // The top two bits are a tag and the other 30 an index, split into page index / 1024 and slot
    // index % 1024. Result 0 is success, also for the null word, and 3 is a refusal. A resolved
    // tag 2 leaves 1 in the word, tags 1 and 3 leave the word that follows in the data, and a
    // refused reference leaves the word as it was read.
    const struct {
        uint32_t word;
        int32_t result;
        void* object;
        uint32_t after;  // the word afterwards
    } cases[] = {
        {0, 0, nullptr, 0},
        {0x80000005u, 0, &a, 1},                                 // tag 2: read before
        {0x00000005u, 3, nullptr, 5},                            // tag 0 with an index
        {0x80000401u, 0, &b, 1},                                 // 1025: page 1, slot 1
        {0x40000007u, 0, &c, 0x00C0FFEEu},                       // tag 1: the next word follows
        {0xC0000007u, 0, &c, 0x00C0FFEEu},                       // tag 3 alike
        {0x80000805u, 3, nullptr, 0x80000805u},                  // page 2 is not set
        {0x80000000u | (32u * 1024u), 3, nullptr, 0x80008000u},  // past the table
        {0xBFFFFFFFu, 3, nullptr, 0xBFFFFFFFu},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.word);
        Bytes data;
        PutBE32(data, t.word);
        PutBE32(data, 0x00C0FFEEu);
        QoBufReader* r = Open(WithLength(data, 8));
        r->objectPages[0] = page0;
        r->objectPages[1] = page1;
        // Starts out non-null, so the cases that expect nullptr prove that the call writes it.
        void* object = &a;
        uint32_t word = 0;
        EXPECT_EQ(QoReadObjectRef(r, &object, &word), t.result);
        EXPECT_EQ(object, t.object);
        EXPECT_EQ(word, t.after);
        QoFileClose(handle);
    }
}

TEST_F(BufReaderTest, VectorsAndRecords) {
    Bytes data;
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        PutBE32(data, std::bit_cast<uint32_t>(f));
    QoBufReader* r = Open(WithLength(data, uint32_t(data.size())));
    // The 24 bytes fill three floats of first, the raw bits of firstGroup, and x and y of second.
    QoBERecord record;
    QoReadBERecord(&record, r);
    EXPECT_EQ(record.first.z, 3.0f);
    EXPECT_EQ(record.firstGroup, std::bit_cast<uint32_t>(4.0f));
    EXPECT_EQ(record.second.y, 6.0f);
    EXPECT_EQ(record.second.z, 0.0f);  // past the data
}

// A vertex buffer record: flags, count, the layout words, then the vertices.
Bytes VertexRecord(uint32_t count, const std::vector<uint16_t>& words, const Bytes& vertices,
                   uint32_t flags = kQoVtxBufferSystem) {
    // The header takes 4 + 4 + 32 = 40 bytes. The stated length matches what is stored, so a count
    // that asks for more vertices runs past the data.
    Bytes data;
    PutBE32(data, flags);
    PutBE32(data, count);
    for (int i = 0; i < 16; ++i)
        PutBE16(data, i < int(words.size()) ? words[size_t(i)] : 0);
    data.insert(data.end(), vertices.begin(), vertices.end());
    return WithLength(data, uint32_t(data.size()));
}

TEST_F(BufReaderTest, VertexBuffersReadStraightOrConverted) {
    // Heap-backed, so that a temporary copy shows in the peak.
    std::vector<uint8_t> region(1 << 20);
    QoMemHeap* heap = QoMemHeapCreate(region.data(), uint32_t(region.size()), 0);
    ASSERT_NE(heap, nullptr);
    QoMemSetHeap(heap);

    Bytes vertices;  // 2 vertices: type 1 (4 bytes) then type 2 (8 bytes)
    for (uint8_t i = 0; i < 24; ++i)
        vertices.push_back(i);
    QoVertexBuffer vb;
    ASSERT_EQ(QoVertexBufferRead(&vb, Open(VertexRecord(2, {0x0100, 0x0200}, vertices))), 1);
    EXPECT_EQ(vb.flags, uint32_t(kQoVtxBufferSystem));
    EXPECT_EQ(vb.count, 2u);
    EXPECT_EQ(vb.buffer.stride, 12);
    ASSERT_EQ(vb.buffer.size, 24);
    EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), vb.buffer.memory));
    // A second block, even one already freed, would have left the peak above what is in use now.
    EXPECT_EQ(heap->peakInUse, heap->bytesInUse);  // no temporary copy
    QoVtxBufferFree(&vb.buffer);
    QoFileClose(handle);

    // The same vertices stored with the elements the other way round.
    Bytes swapped;
    // Each vertex becomes its bytes 4 to 11, then 0 to 3, to match the words below: type 1 at
    // offset 8, type 2 at 0.
    for (int v = 0; v < 2; ++v) {
        swapped.insert(swapped.end(), vertices.begin() + v * 12 + 4,
                       vertices.begin() + v * 12 + 12);
        swapped.insert(swapped.end(), vertices.begin() + v * 12, vertices.begin() + v * 12 + 4);
    }
    // The first buffer has been freed, so another of the same size lifts the peak only if a
    // temporary copy lies beside it.
    const uint32_t peak = heap->peakInUse;
    ASSERT_EQ(QoVertexBufferRead(&vb, Open(VertexRecord(2, {0x0108, 0x0200, 0x0A00}, swapped))), 1);
    EXPECT_EQ(vb.layout.elements[0].offset, 0);  // the engine's layout
    EXPECT_EQ(vb.layout.elements[1].offset, 4);
    EXPECT_EQ(vb.layout.elements[2].type, 0);  // a type the engine does not know
    ASSERT_EQ(vb.buffer.size, 24);
    EXPECT_TRUE(std::equal(vertices.begin(), vertices.end(), vb.buffer.memory));
    EXPECT_GT(heap->peakInUse, peak);
    QoVtxBufferFree(&vb.buffer);
    EXPECT_EQ(heap->blocksInUse, 0);
    QoFileClose(handle);
    QoMemSetHeap(nullptr);
}

TEST_F(BufReaderTest, VertexBuffersBeyondTheirDataAreRefused) {
    // Against the 24 bytes stored, three vertices of 12 bytes need 36. The huge count is there
    // because its product with the stride wraps in 32 bits and could pass for a small size. An
    // offset of 9 pushes the last byte of the 4-byte type 1 out of its 12-byte vertex.
    const struct {
        const char* what;
        uint32_t count;
        std::vector<uint16_t> words;
        uint32_t flags = kQoVtxBufferSystem;
    } cases[] = {
        {"more vertices than data", 3, {0x0100, 0x0200}},
        {"a count that overflows", 0xFFFFFFFFu, {0x0400, 0x0400, 0x0400}},
        {"an element past its vertex", 2, {0x0109, 0x0200}},
        {"a device buffer without a device", 2, {0x0100, 0x0200}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoVertexBuffer vb;
        EXPECT_EQ(
            QoVertexBufferRead(&vb, Open(VertexRecord(c.count, c.words, Bytes(24, 1), c.flags))),
            0);
        EXPECT_EQ(vb.buffer.memory, nullptr);
        EXPECT_EQ(vb.buffer.device, nullptr);
        QoFileClose(handle);
    }
}

struct WholeFileTest : FileLayerTest {};

TEST_F(WholeFileTest, RecordsLoadIntoTheirPlace) {
    Bytes data = {'r', 'e', 'c'};
    Bytes file = WithLength(data, 3);
    put("rec.bin", std::string(file.begin(), file.end()));
    // Zeroed because the three bytes loaded carry no terminator, which the string comparison
    // needs.
    char got[8] = {};
    EXPECT_EQ(QoFileReadRecordHandle(got, sizeof got, "rec.bin"), 3);
    EXPECT_STREQ(got, "rec");
    EXPECT_EQ(QoFileReadRecordHandle(got, 2, "rec.bin"), 0);  // does not fit
    EXPECT_EQ(QoFileReadRecordHandle(got, sizeof got, "none.bin"), 0);

    // Each byte holds its own index, so record[0] == 4 shows that the first four bytes are
    // dropped, and record[91] == 95 that the 92 after them are kept.
    std::string body(4 + 92, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char(i);
    put("r92.bin", body);
    put("short.bin", body.substr(0, 50));
    std::vector<uint8_t> arena(200, 0xEE);
    uintptr_t cursor = uintptr_t(arena.data());
    const uintptr_t end = uintptr_t(arena.data() + arena.size());
    auto* record = static_cast<uint8_t*>(QoFileLoadRecord92("r92.bin", &cursor, end));
    ASSERT_EQ(record, arena.data());
    EXPECT_EQ(record[0], 4);
    EXPECT_EQ(record[91], 95);
    // The cursor advances by the 92 bytes kept, not by the 96 of the file, and the failed loads
    // below leave it there.
    EXPECT_EQ(cursor, uintptr_t(arena.data() + 92));
    EXPECT_EQ(QoFileLoadRecord92("short.bin", &cursor, end), nullptr);
    EXPECT_EQ(QoFileLoadRecord400("r92.bin", &cursor, end), nullptr);
    // 95 bytes of room exceed the 92 that are kept but fall short of the 96 in the file.
    EXPECT_EQ(QoFileLoadRecord92("r92.bin", &cursor, cursor + 95), nullptr);  // no room
    EXPECT_EQ(cursor, uintptr_t(arena.data() + 92));
}

}  // namespace
