// Length-prefixed buffer writes, curve files in both layouts, and the
// character dump of the current text table.
#include "davade/qofile/qofilehelpers.h"

#include "davade/qocore/qotexttable.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qocurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds the text table and the curve state to what the fixture resets. The base SetUp runs first
// because it creates the scratch folder, and the base TearDown runs last.
struct FileHelpersTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoTextResetForTests();
        QoKeyCurveResetForTests();
    }
    // Tests point the text table at rows and strings of their own, which are gone by now, so the
    // table has to be reset before another test can read it.
    void TearDown() override {
        QoTextResetForTests();
        FileLayerTest::TearDown();
    }

    // Zeroing the record first gives its padding a known value, so whole records can be compared
    // with memcmp. The nonzero timeOffset sits among the fields the older layout doesn't carry, so
    // losing it in a round trip would show.
    static QoKeyCurve Curve() {
        QoKeyCurve c{};
        QoKeyCurveInit(&c);
        QoKeyCurveInsert(&c, 0.25f, 0.5f);
        c.timeOffset = 0.125f;
        return c;
    }
    static std::string Bytes(const void* p, size_t n) {
        return std::string(static_cast<const char*>(p), n);
    }
    // Builds the bytes by shifting, so 1 gives 01 00 00 00 whatever the byte order of the host.
    static std::string LE32(uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        return std::string(b, 4);
    }
    // Reads a curve from the file, leaving `after` with the bytes that follow.
    int32_t ReadCurve(const char* name, QoKeyCurve* c, std::string* after = nullptr) {
        // Uses EXPECT, since an ASSERT returns without a value and can't stand in a function that
        // returns one.
        const int32_t h = QoFileOpen(name, kQoFileModeRead);
        EXPECT_NE(h, 0);
        const int32_t r = QoCurveFileRead(c, h);
        // Goes on from where the curve reader stopped, so the bytes show exactly how much it took.
        if (after) {
            char buf[64];
            const int32_t n = QoFileRead(h, buf, sizeof buf);
            *after = std::string(buf, size_t(n > 0 ? n : 0));
        }
        QoFileClose(h);
        return r;
    }
    // The dump file as 16-bit units, byte-order mark included.
    std::u16string Dump(const char* name) {
        const std::string bytes = disk(name);
        std::u16string out;
        // Puts the low byte first: FF FE becomes 0xFEFF. The casts to uint8_t keep a byte such as
        // 0xE9 from turning negative and spoiling the high half.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        return out;
    }
    // Makes one 16-bit unit of each char, which is right for ASCII text only.
    static std::u16string Wide(const char* text) {
        return std::u16string(text, text + strlen(text));
    }
};

TEST_F(FileHelpersTest, ByteBufferWritesABigEndianLengthFirst) {
    const uint8_t data[3] = {'a', 'b', 'c'};
    int32_t h = QoFileOpen("buf.bin", kQoFileModeWrite);
    ASSERT_NE(h, 0);
    const QoByteBuffer buffer{data, data + 3};
    // Four bytes of length and three of data make 7. The end pointer is one past the last byte.
    EXPECT_EQ(QoByteBufferWrite(&buffer, h), 7);
    const QoByteBuffer empty{data, data};
    // An empty buffer is valid and still writes its length, so a reader finds a record with 0
    // bytes.
    EXPECT_EQ(QoByteBufferWrite(&empty, h), 4);
    // Refused: nothing is written.
    const QoByteBuffer backwards{data + 2, data};
    EXPECT_EQ(QoByteBufferWrite(&backwards, h), 0);
    // Never read: its end is made as a number, not by pointer arithmetic
    // past the array.
    const QoByteBuffer huge{data, reinterpret_cast<const uint8_t*>(
                                      reinterpret_cast<uintptr_t>(data) + (uint64_t(1) << 32))};
    // The length is 2 to the power of 32, which would be 0 once cut to the four bytes of the
    // prefix, so it is refused rather than written as empty.
    EXPECT_EQ(QoByteBufferWrite(&huge, h), 0);
    EXPECT_EQ(QoByteBufferWrite(nullptr, h), 0);
    QoFileClose(h);
    // The length 11 is passed explicitly because the text contains zero bytes. It is 7 + 4, so the
    // three refused writes added nothing.
    EXPECT_EQ(disk("BUF.BIN"), std::string("\0\0\0\3abc\0\0\0\0", 11));
}

TEST_F(FileHelpersTest, CurveFilesOfBothVersionsReadBack) {
    const QoKeyCurve c = Curve();
    ASSERT_EQ(QoCurveFileWrite2(&c, "two.crv"), 1);
    const std::string two = disk("TWO.CRV");
    // Four bytes of version and the 92 bytes of the record as it lies in memory.
    ASSERT_EQ(two.size(), 96u);
    EXPECT_EQ(two.substr(0, 4), LE32(2));
    EXPECT_EQ(two.substr(4), Bytes(&c, sizeof c));
    // A version 2 read takes exactly 96 bytes.
    put("TWO.CRV", two + "tail");
    QoKeyCurve back{};
    std::string after;
    // The reader must not run past its own record, so that data following it in the same file
    // stays readable.
    ASSERT_EQ(ReadCurve("two.crv", &back, &after), 1);
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
    EXPECT_EQ(after, "tail");

    ASSERT_EQ(QoCurveFileWrite(&c, "one.crv"), 1);
    const std::string one = disk("ONE.CRV");
    // 4 + 92 + 400: version 1 adds the curve resampled to kQoCurveFileSamples floats after the
    // same record.
    ASSERT_EQ(one.size(), 496u);
    EXPECT_EQ(one.substr(0, 4), LE32(1));
    EXPECT_EQ(one.substr(4, 92), Bytes(&c, sizeof c));
    float samples[kQoCurveFileSamples];
    QoKeyCurveResample(&c, samples, kQoCurveFileSamples);
    EXPECT_EQ(one.substr(96), Bytes(samples, sizeof samples));

    EXPECT_EQ(QoCurveFileWrite(nullptr, "x.crv"), 0);
    EXPECT_EQ(QoCurveFileWrite2(&c, nullptr), 0);
    // Opening for writing makes no folders, and the writer reports that as 0.
    EXPECT_EQ(QoCurveFileWrite2(&c, "missing/folder/x.crv"), 0);
}

TEST_F(FileHelpersTest, AnOlderLayoutIsConverted) {
    // 85 words make 340 bytes. Type and count are bytes 0 and 1 of word 16, the keys start at word
    // 17, the values at word 49 and the four scales and ranges at word 81. The filler of 1000 plus
    // the index makes a read from a wrong word easy to spot.
    float block[85];
    for (int i = 0; i < 85; ++i)
        block[i] = 1000.0f + float(i);  // words nobody reads
    const float keys[3] = {0.0f, 0.4f, 1.0f};
    const float values[3] = {0.2f, 0.9f, 0.1f};
    for (int i = 0; i < 8; ++i) {
        // There is room for 32 keys, from word 17 to 48, but the curve holds 8. The unused ones
        // get 7 and 8, and the checks below expect those to be carried over too.
        block[17 + i] = i < 3 ? keys[i] : 7.0f;
        block[49 + i] = i < 3 ? values[i] : 8.0f;
    }
    for (int i = 0; i < 4; ++i)
        block[81 + i] = 2.0f + float(i);
    uint8_t* word16 = reinterpret_cast<uint8_t*>(&block[16]);
    word16[0] = kQoKeyCurveSmooth;
    word16[1] = 3;
    const std::string file = LE32(1) + Bytes(block, sizeof block);
    put("old.crv", file);
    QoKeyCurve c{};
    ASSERT_EQ(ReadCurve("old.crv", &c), 1);
    EXPECT_EQ(c.type, kQoKeyCurveSmooth);
    EXPECT_EQ(c.count, 3);
    // Both padding bytes must be cleared, or two equal curves could differ when compared as
    // memory.
    EXPECT_EQ(c.pad[0] | c.pad[1], 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.keys[i], block[17 + i]) << i;
        EXPECT_EQ(c.values[i], block[49 + i]) << i;
    }
    EXPECT_EQ(c.timeScale, 2.0f);
    EXPECT_EQ(c.valueScale, 3.0f);
    EXPECT_EQ(c.timeRange, 4.0f);
    EXPECT_EQ(c.valueRange, 5.0f);
    EXPECT_EQ(c.timeOffset, 0.0f);  // past the older block
    EXPECT_EQ(c.reserved, 0.0f);

    // Records that are refused, short files and handle 0 leave the curve alone.
    const QoKeyCurve kept = Curve();
    // Each case starts from a fresh copy of a good curve and compares the whole record afterwards,
    // so a reader that filled in part of it before refusing would be caught.
    auto refused = [&](const std::string& bytes, const char* why) {
        put("bad.crv", bytes);
        QoKeyCurve d = kept;
        EXPECT_EQ(ReadCurve("bad.crv", &d), 0) << why;
        EXPECT_EQ(std::memcmp(&d, &kept, sizeof d), 0) << why;
    };
    std::string nine = file;
    // The count is at 4 + 16 * 4 + 1 = 69: version, sixteen words, then the second byte of word
    // 16. Nine is one more than the eight keys a curve can hold.
    nine[4 + 16 * 4 + 1] = 9;
    refused(nine, "count 9");
    std::string one = file;
    // A curve needs at least two keys.
    one[4 + 16 * 4 + 1] = 1;
    refused(one, "count 1");
    float flat[85];
    std::memcpy(flat, block, sizeof flat);
    // Word 18 is the second key. At 0.0 it equals the first, so equal keys are refused as well as
    // falling ones.
    flat[18] = 0.0f;
    refused(LE32(0) + Bytes(flat, sizeof flat), "keys not increasing");
    // A complete older file has 4 + 340 = 344 bytes, so 300 end within the block.
    refused(file.substr(0, 300), "older block cut short");
    refused(LE32(2) + Bytes(&kept, 50), "record cut short");
    // The conversion to a string stops at the first zero byte, so the file holds a single byte
    // where the version needs four.
    refused("\2\0", "version cut short");
    QoKeyCurve v2 = kept;
    v2.count = 1;
    refused(LE32(2) + Bytes(&v2, sizeof v2), "a version 2 record with one key");
    QoKeyCurve d = kept;
    EXPECT_EQ(QoCurveFileRead(&d, 0), 0);
}

TEST_F(FileHelpersTest, CharDumpListsTheTablesCharactersInOrder) {
    QoTextSetWide(1);
    // 'B' occurs twice and counts once. By code the rest are A, B, b, U+00E9 and U+4E2D, the five
    // expected below, whatever row they come from.
    const std::u16string a = u"BAB\u00e9", b = u"b\u4e2d\ufffd";
    QoTextEntry rows[3] = {};
    rows[0].text = a.c_str();
    rows[1].text = nullptr;  // skipped
    rows[2].text = b.c_str();
    QoTextTable* t = QoTextGetTable(QoTextGetCurrentSlot());
    t->entries = rows;
    t->count = 3;
    // The 16 extra bytes are a guard: they must still hold 0xAA after the call.
    std::vector<uint8_t> bitmap(kQoCharDumpBitmapBytes + 16, 0xAA);
    ASSERT_EQ(QoTextTableCharDump("dump.bin", bitmap.data(), 1), 1);
    // U+FFFD lies past the bitmap's last bit and is not counted.
    EXPECT_EQ(Dump("DUMP.BIN"),
              u"\ufeffABb\u00e9\u4e2d" + Wide(" [5 unique chars] ") + Wide(" [no missing chars]"));
    EXPECT_EQ(bitmap[kQoCharDumpBitmapBytes], 0xAA) << "nothing past the bitmap";
    // 'A' is 65, so byte 8 holds bit 1 for it and bit 2 for 'B', which gives 2 | 4 = 6. The bitmap
    // still holds the result after the call.
    EXPECT_EQ(bitmap['A' / 8], (1 << ('A' % 8)) | (1 << ('B' % 8)));

    // 8-bit tables hold UTF-8.
    QoTextSetWide(0);
    const char narrow[] = "z\xc3\xa9z";
    rows[0].text = narrow;
    t->count = 1;
    // The bitmap still has the bits of the first dump, so the call has to clear it first;
    // otherwise A and B would turn up again. The 0 as last argument leaves out the note on missing
    // characters.
    ASSERT_EQ(QoTextTableCharDump("dump.bin", bitmap.data(), 0), 1);
    // The output is in 16-bit units for 8-bit tables too: the two bytes C3 A9 become the one unit
    // U+00E9.
    EXPECT_EQ(Dump("DUMP.BIN"), u"\ufeffz\u00e9" + Wide(" [2 unique chars] "));
    EXPECT_EQ(QoTextTableCharDump(nullptr, bitmap.data(), 0), 0);
    EXPECT_EQ(QoTextTableCharDump("dump.bin", nullptr, 0), 0);
}

TEST_F(FileHelpersTest, CharDumpOfTooManyCharactersKeepsTheFirst512) {
    QoTextSetWide(1);
    std::u16string text;
    // Goes down from 0x357 to 0x100, 600 characters in falling order, so the rising order in the
    // dump can't come from the text itself.
    for (char16_t c = 0x100 + 599; c >= 0x100; --c)
        text += c;
    QoTextEntry row{};
    row.text = text.c_str();
    QoTextTable* t = QoTextGetTable(QoTextGetCurrentSlot());
    t->entries = &row;
    t->count = 1;
    std::vector<uint8_t> bitmap(kQoCharDumpBitmapBytes);
    ASSERT_EQ(QoTextTableCharDump("many.bin", bitmap.data(), 0), 1);
    std::u16string expected = u"\ufeff";
    // The 512 kept are the lowest codes, 0x100 to 0x2FF, though they stand at the end of the text:
    // the cut is made in code order.
    for (char16_t c = 0x100; c < 0x100 + 512; ++c)
        expected += c;
    expected += Wide(" [over 512 unique chars - too many!]");
    EXPECT_EQ(Dump("MANY.BIN"), expected);
    // Exactly 512 is not too many.
    text.resize(512);
    // The pointer is taken anew because changing the string may invalidate the old one. What is
    // left are the first 512 of the text, 0x357 down to 0x158.
    row.text = text.c_str();
    ASSERT_EQ(QoTextTableCharDump("many.bin", bitmap.data(), 0), 1);
    // Skips the byte-order mark and the 512 characters, 513 units in all, to get to the note.
    EXPECT_EQ(Dump("MANY.BIN").substr(513), Wide(" [512 unique chars] "));
}

}  // namespace
