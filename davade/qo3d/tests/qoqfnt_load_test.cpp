// Reading fonts from the ".qfn", "fnt" and "ft2" forms: the tables come
// through, and damaged or hostile bytes give null with the cursor unchanged.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The form-neutral source from which each writer below builds its file. The map must be sorted by
// code and name only glyphs that exist; the damage tests break exactly these two rules. Kerning
// pairs reach the file only in the "ft2" form.
struct QfntLdFontSrc {
    std::vector<QoQFntGlyph> glyphs;
    std::vector<QoQFntMapEntry> map;
    std::vector<QoQFntKernPair> kerns;
};

// Three glyphs ('A' 0, 'B' 1, '?' 2) with advances 5, 6, 7.
QfntLdFontSrc QfntLdSmallFont() {
    // The map is in code order: '?' is 63, 'A' 65, 'B' 66. Swapping its last two entries is
    // therefore enough to make it unsorted.
    return {{{0, 0, 5}, {5, 0, 6}, {11, 0, 7}}, {{'?', 2}, {'A', 0}, {'B', 1}}, {{0, 1, -1.5f}}};
}

// Overwrites in place, or first grows the buffer with zero bytes so that the four bytes at `at`
// exist. Callers use both: they lay out a file, then come back to patch offsets into it.
void QfntLdPutLE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 4)
        b.resize(at + 4);
    // Copied in the host's byte order, so the file is little-endian only on a little-endian host.
    std::memcpy(&b[at], &v, 4);
}
// Moves the float's bit pattern through an integer, so nothing is rounded or converted.
void QfntLdPutLEF(std::vector<uint8_t>& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    QfntLdPutLE(b, at, v);
}
// Appends the low `bytes` bytes of v, highest first: 0x1234 with 2 bytes gives 12 34, with 4 bytes
// 00 00 12 34. Higher bits are dropped.
void QfntLdPushBE(std::vector<uint8_t>& b, uint32_t v, int bytes = 4) {
    for (int i = bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void QfntLdPushBEF(std::vector<uint8_t>& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    QfntLdPushBE(b, v);
}

// The 76-byte record image at `at`; table fields left 0.
void QfntLdPutRecord(std::vector<uint8_t>& b, size_t at, const QfntLdFontSrc& s) {
    // Writing the last word first grows the buffer to the record's full 76 bytes, so the fields
    // not set below are zero and the tables that follow start right after the record.
    QfntLdPutLE(b, at + 72, 0);
    QfntLdPutLE(b, at, 0x1234);
    QfntLdPutLE(b, at + 4, 3u << 16 | 2u);  // version 2, style 3
    QfntLdPutLE(b, at + 12, uint32_t(s.glyphs.size()));
    QfntLdPutLE(b, at + 16, uint32_t(s.map.size()));
    // The floats are glyph height, ascent, space width and, after a gap left at zero, letter
    // spacing; TablesComeThroughAndLookUpsWork checks these same values.
    QfntLdPutLEF(b, at + 20, 16);
    QfntLdPutLEF(b, at + 24, 12);
    QfntLdPutLEF(b, at + 28, 4);
    QfntLdPutLEF(b, at + 36, 1);
}
// Appends the glyphs and then the map, returning the glyph offset and passing the map offset
// through mapAt. The structs are copied as raw memory, so a glyph must occupy 12 bytes and a map
// entry 4. Neither table may be empty, because &b[g] has to name an existing byte.
size_t QfntLdPutTables(std::vector<uint8_t>& b, const QfntLdFontSrc& s, size_t* mapAt) {
    const size_t g = b.size();
    b.resize(g + s.glyphs.size() * 12);
    std::memcpy(&b[g], s.glyphs.data(), s.glyphs.size() * 12);
    *mapAt = b.size();
    b.resize(*mapAt + s.map.size() * 4);
    std::memcpy(&b[*mapAt], s.map.data(), s.map.size() * 4);
    return g;
}

// Here the table slots hold plain offsets from the start of the file. With the small font the
// glyphs are at 76, the map at 112, and the file ends at 124.
std::vector<uint8_t> QfntLdWriteQfn(const QfntLdFontSrc& s) {
    std::vector<uint8_t> b;
    QfntLdPutRecord(b, 0, s);
    size_t m = 0;
    const size_t g = QfntLdPutTables(b, s, &m);
    QfntLdPutLE(b, 52, uint32_t(g));
    QfntLdPutLE(b, 56, uint32_t(m));
    return b;
}

// Header words, the record at 16, tables, texture bytes, relocation table
// naming the record's two table slots.
std::vector<uint8_t> QfntLdWriteFnt(const QfntLdFontSrc& s) {
    // Room for four header words. The first three are patched below once the positions are known;
    // the fourth stays zero.
    std::vector<uint8_t> b(16, 0);
    QfntLdPutRecord(b, 16, s);
    size_t m = 0;
    const size_t g = QfntLdPutTables(b, s, &m);
    // Offsets in this form count from the slot that holds them. For the small font the glyph slot
    // is at 68 and the glyphs at 92, so it stores 24; the map slot at 72 stores 56 to reach 128.
    QfntLdPutLE(b, 16 + 52, uint32_t(g - (16 + 52)));
    QfntLdPutLE(b, 16 + 56, uint32_t(m - (16 + 56)));
    const size_t tex = b.size();
    const std::vector<uint8_t> dds = dds_test::ArgbDds(2, 2);
    b.insert(b.end(), dds.begin(), dds.end());
    const size_t reloc = b.size();
    // Word 0 counts from the start of the file, unlike the next two, which count from their own
    // positions: word 1 stores 12, and 4 + 12 is the record at 16.
    QfntLdPutLE(b, 0, uint32_t(reloc));
    QfntLdPutLE(b, 4, 16 - 4);
    QfntLdPutLE(b, 8, uint32_t(tex - 8));
    // The entry count comes first, then one self-relative offset per slot. The slots lie before
    // the table, so the offsets are negative and wrap as unsigned values; a reader adding them in
    // 32 bits gets back to 68 and 72.
    QfntLdPutLE(b, reloc, 2);
    QfntLdPutLE(b, reloc + 4, uint32_t(16 + 52 - (reloc + 4)));
    QfntLdPutLE(b, reloc + 8, uint32_t(16 + 56 - (reloc + 8)));
    return b;
}

// Everything up to the texture is big-endian and there are no offsets: a reader finds each table
// by walking the ones before it, using the counts. No version is stored, which is why the tests
// expect version 1 here and 2 from the other forms.
std::vector<uint8_t> QfntLdWriteFt2(const QfntLdFontSrc& s) {
    std::vector<uint8_t> b = {'F', 'T', '2', 0};
    QfntLdPushBE(b, 0x1234);
    QfntLdPushBE(b, 3, 2);
    QfntLdPushBE(b, 0, 2);
    for (float f : {16.0f, 12.0f, 4.0f, 1.0f})
        QfntLdPushBEF(b, f);
    // The three counts sit at bytes 28, 32 and 36. The hostile test patches the kerning count by
    // that position, so a field added before this point would move its target.
    QfntLdPushBE(b, uint32_t(s.glyphs.size()));
    QfntLdPushBE(b, uint32_t(s.map.size()));
    QfntLdPushBE(b, uint32_t(s.kerns.size()));
    // Written field by field, since a raw copy of the structs would keep the host's byte order.
    for (const auto& g : s.glyphs)
        for (float f : {g.x, g.y, g.advance})
            QfntLdPushBEF(b, f);
    for (const auto& m : s.map) {
        QfntLdPushBE(b, m.code, 2);
        QfntLdPushBE(b, m.glyph, 2);
    }
    for (const auto& k : s.kerns) {
        QfntLdPushBE(b, uint16_t(k.first), 2);
        QfntLdPushBE(b, uint16_t(k.second), 2);
        QfntLdPushBEF(b, k.amount);
    }
    const std::vector<uint8_t> dds = dds_test::ArgbDds(2, 2);
    // The size prefix lets the reader notice a texture that has been cut short.
    QfntLdPushBE(b, uint32_t(dds.size()));
    b.insert(b.end(), dds.begin(), dds.end());
    return b;
}

enum class QfntLdForm { Qfn, Fnt, Ft2 };

// For Qfn, tex and texSize are left untouched, because that form keeps its texture in a separate
// file.
QoQFnt* QfntLdRead(QfntLdForm form, const std::vector<uint8_t>& file, uintptr_t* cursor,
                   uintptr_t end, const uint8_t** tex = nullptr, uint32_t* texSize = nullptr) {
    switch (form) {
        case QfntLdForm::Qfn:
            return QoQFntFromQfn(file.data(), uint32_t(file.size()), cursor, end);
        case QfntLdForm::Fnt:
            return QoQFntFromImage(file.data(), uint32_t(file.size()), cursor, end, tex, texSize);
        case QfntLdForm::Ft2:
            return QoQFntFromFt2(file.data(), uint32_t(file.size()), cursor, end, tex, texSize);
    }
    return nullptr;
}

std::vector<uint8_t> QfntLdWrite(QfntLdForm form, const QfntLdFontSrc& s) {
    return form == QfntLdForm::Qfn   ? QfntLdWriteQfn(s)
           : form == QfntLdForm::Fnt ? QfntLdWriteFnt(s)
                                     : QfntLdWriteFt2(s);
}

// Each test gets a new fixture, so the cursor starts at the aligned base of a zeroed arena.
// Warnings are off because these tests provoke failures on purpose.
class FontLoad : public ::testing::TestWithParam<QfntLdForm> {
protected:
    void SetUp() override { QoSetWarningsOff(1); }
    void TearDown() override { QoSetWarningsOff(0); }
    alignas(16) uint8_t arena[1024] = {};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = reinterpret_cast<uintptr_t>(arena) + sizeof arena;
};

TEST_P(FontLoad, TablesComeThroughAndLookUpsWork) {
    const std::vector<uint8_t> file = QfntLdWrite(GetParam(), QfntLdSmallFont());
    const uint8_t* tex = nullptr;
    uint32_t texSize = 0;
    QoQFnt* font = QfntLdRead(GetParam(), file, &cursor, end, &tex, &texSize);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(cursor, reinterpret_cast<uintptr_t>(arena));
    EXPECT_LE(cursor, end);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(font->draw) % 16, 0u);
    // The scale pointer must lead into this font's own draw block in the arena.
    EXPECT_EQ(font->scaleX, &font->draw->scaleX);
    EXPECT_EQ(font->format, 0x1234u);
    EXPECT_EQ(font->style, 3);
    EXPECT_EQ(font->version, GetParam() == QfntLdForm::Ft2 ? 1 : 2);
    EXPECT_EQ(font->glyphHeight, 16.0f);
    EXPECT_EQ(font->ascent, 12.0f);
    EXPECT_EQ(font->spaceWidth, 4.0f);
    EXPECT_EQ(font->letterSpacing, 1.0f);
    EXPECT_EQ(QoQFntCharGlyph(font, 'B'), 1);
    EXPECT_EQ(QoQFntCharGlyph(font, 'C'), kQoQFntNoGlyph);
    EXPECT_EQ(font->glyphs[2].advance, 7.0f);
    // The remaining checks concern the embedded texture and the kerning, which a ".qfn" file does
    // not have.
    if (GetParam() == QfntLdForm::Qfn)
        return;
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(std::memcmp(tex, "DDS ", 4), 0);
    // A 128-byte DDS header and 2 x 2 pixels of 4 bytes.
    EXPECT_GE(texSize, 128u + 16u);
    if (GetParam() == QfntLdForm::Ft2) {
        ASSERT_NE(font->kerning, nullptr);
        EXPECT_EQ(QoQFntKern(font->kerning, 0, 1), -1.5f);
        // 36 bytes of glyphs, 12 of map and 16 for the kerning table with its single 8-byte pair:
        // 64.
        EXPECT_EQ(font->dataSize, 3 * 12 + 3 * 4 + 8 + 8);
    } else {
        EXPECT_EQ(font->kerning, nullptr);
    }
}

// Every truncation, an unsorted map and a glyph index past the count give
// null with the cursor where it was; so does an arena too small for the font.
TEST_P(FontLoad, DamagedFilesAndSmallArenasFail) {
    const uintptr_t start = cursor;
    const std::vector<uint8_t> good = QfntLdWrite(GetParam(), QfntLdSmallFont());
    // n starts at 0, so the empty file is tried as well.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        const QoQFnt* font = QfntLdRead(GetParam(), cut, &cursor, end);
        // A "fnt" image cut inside its trailing texture bytes may stay readable.
        if (font) {
            // An "ft2" file must never survive a cut, since its texture comes last and its length
            // is stored. The cursor is then put back so that the next cut starts from the same
            // place.
            EXPECT_NE(GetParam(), QfntLdForm::Ft2) << n;
            cursor = start;
            continue;
        }
        EXPECT_EQ(cursor, start) << n;
    }
    QfntLdFontSrc unsorted = QfntLdSmallFont();
    std::swap(unsorted.map[1], unsorted.map[2]);
    QfntLdFontSrc badGlyph = QfntLdSmallFont();
    // There are 3 glyphs, so 3 is the first index out of range.
    badGlyph.map[2].glyph = 3;
    for (const QfntLdFontSrc& s : {unsorted, badGlyph}) {
        EXPECT_EQ(QfntLdRead(GetParam(), QfntLdWrite(GetParam(), s), &cursor, end), nullptr);
        EXPECT_EQ(cursor, start);
    }
    // 180 is more than the 124 bytes of the whole ".qfn" file, yet too little: the font built in
    // the arena takes more room than its file image.
    for (uintptr_t room : {uintptr_t(0), uintptr_t(64), uintptr_t(180)}) {
        EXPECT_EQ(QfntLdRead(GetParam(), good, &cursor, start + room), nullptr) << room;
        EXPECT_EQ(cursor, start);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FontLoad,
                         ::testing::Values(QfntLdForm::Qfn, QfntLdForm::Fnt, QfntLdForm::Ft2));

// Hostile counts and offsets: a huge glyph count, table offsets past the end,
// a relocation entry naming a slot outside the image, a kerning count larger
// than the file.
TEST(FontLoadHostile, OffsetsAndCountsAreCheckedAgainstTheFile) {
    QoSetWarningsOff(1);
    alignas(16) uint8_t arena[4096];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = cursor + sizeof arena;
    std::vector<uint8_t> qfn = QfntLdWriteQfn(QfntLdSmallFont());
    // The glyph count. Times 12 it overflows 32 bits and leaves 0xFFFFFFF4, or -12 if signed,
    // which a careless size check would let through.
    QfntLdPutLE(qfn, 12, 0x7FFFFFFF);
    EXPECT_EQ(QoQFntFromQfn(qfn.data(), uint32_t(qfn.size()), &cursor, end), nullptr);
    qfn = QfntLdWriteQfn(QfntLdSmallFont());
    // The map offset: far past the end as an unsigned number, -16 as a signed one. Either reading
    // must fail.
    QfntLdPutLE(qfn, 56, 0xFFFFFFF0u);
    EXPECT_EQ(QoQFntFromQfn(qfn.data(), uint32_t(qfn.size()), &cursor, end), nullptr);
    std::vector<uint8_t> fnt = QfntLdWriteFnt(QfntLdSmallFont());
    // Three bytes of word 0 are enough for a file this small.
    const uint32_t reloc = uint32_t(fnt[0] | fnt[1] << 8 | fnt[2] << 16);
    QfntLdPutLE(fnt, reloc + 4, 0x40000000u);
    EXPECT_EQ(QoQFntFromImage(fnt.data(), uint32_t(fnt.size()), &cursor, end, nullptr, nullptr),
              nullptr);
    fnt = QfntLdWriteFnt(QfntLdSmallFont());
    // The relocation count: four bytes for each entry would wrap to -4 in 32 bits.
    QfntLdPutLE(fnt, reloc, 0xFFFFFFFFu);
    EXPECT_EQ(QoQFntFromImage(fnt.data(), uint32_t(fnt.size()), &cursor, end, nullptr, nullptr),
              nullptr);
    fnt = QfntLdWriteFnt(QfntLdSmallFont());
    // The self-relative offset of the record, now pointing far outside the image.
    QfntLdPutLE(fnt, 4, 0x80000000u);
    EXPECT_EQ(QoQFntFromImage(fnt.data(), uint32_t(fnt.size()), &cursor, end, nullptr, nullptr),
              nullptr);
    std::vector<uint8_t> ft2 = QfntLdWriteFt2(QfntLdSmallFont());
    ft2[36] = 0x00;
    ft2[37] = 0x00;
    ft2[38] = 0x10;  // 4096 kerning pairs in a file of a few hundred bytes
    EXPECT_EQ(QoQFntFromFt2(ft2.data(), uint32_t(ft2.size()), &cursor, end, nullptr, nullptr),
              nullptr);
    // The calls above share one cursor, so a single check at the end shows that none of them moved
    // it.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(arena));
    QoSetWarningsOff(0);
}

// The file names: "ft2" is taken before "fnt", ".qfn" only through
// QoQFntLoad with its ".tex" texture; a missing file, a damaged texture, no
// material or a file larger than the arena give null with the cursor
// unchanged.
class FontLoadFiles : public mtl_test::MtlTest {
protected:
    std::string root;
    // mkdtemp writes the chosen name into tmpl, so that has to be an array. The device root is set
    // after QoFileInitEx, and with its trailing slash, so that bare file names resolve inside the
    // scratch folder.
    void SetUp() override {
        MtlTest::SetUp();
        QoSetWarningsOff(1);
        char tmpl[] = "/tmp/qoqfntXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        MakeDevice(16, 16);
        ASSERT_EQ(QoMtlInitEx(8), 1);
    }
    void TearDown() override {
        QoTexDDSResetForTests();
        QoMtlShutdown();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
        QoSetWarningsOff(0);
        MtlTest::TearDown();
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a test loads it.
    void putBytes(const std::string& rel, const std::vector<uint8_t>& b) {
        std::ofstream(root + rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // -1 stands for a font without a material.
    static int32_t TextureOf(const QoQFnt* font) {
        return font->material ? font->material->textureHandle : -1;
    }
};

TEST_F(FontLoadFiles, FormsAreFoundByName) {
    alignas(32) static uint8_t arena[4096];
    // Starting 3 bytes off alignment makes the loader align for itself, and a failed load must
    // restore this odd address, not a rounded one.
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena) + 3;
    const uintptr_t end = reinterpret_cast<uintptr_t>(arena) + sizeof arena;
    uintptr_t cursor = start;
    EXPECT_EQ(QoQFntLoad("font2", nullptr, &cursor, end), nullptr);
    putBytes("font2.qfn", QfntLdWriteQfn(QfntLdSmallFont()));
    EXPECT_EQ(QoQFntLoad("font2", nullptr, &cursor, end), nullptr);  // no texture file
    EXPECT_EQ(cursor, start);
    // The texture is 8 wide while the embedded ones are 2, so the width tells which texture a font
    // received.
    putBytes("glyphs.tex", dds_test::ArgbDds(8, 4));
    QoQFnt* font = QoQFntLoad("font2", "glyphs", &cursor, end);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->version, 2);
    EXPECT_EQ(QoTexWidth(TextureOf(font)), 8);
    EXPECT_EQ(QoMtlBlendMode(font->material), 1);
    EXPECT_EQ(QoQFntLoadFile("font2", &cursor, end), nullptr);  // no "ft2" or "fnt"
    putBytes("font2.fnt", QfntLdWriteFnt(QfntLdSmallFont()));
    // Rewinding reuses the arena, so the earlier font must not be used after this.
    cursor = start;
    font = QoQFntLoadFile("font2", &cursor, end);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kerning, nullptr);
    EXPECT_EQ(QoTexWidth(TextureOf(font)), 2);
    std::vector<uint8_t> ft2 = QfntLdWriteFt2(QfntLdSmallFont());
    putBytes("font2.ft2", ft2);
    cursor = start;
    // All three forms now exist under this name; version 1 and the kerning table show that "ft2"
    // won.
    font = QoQFntLoad("font2", nullptr, &cursor, end);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->version, 1);
    EXPECT_NE(font->kerning, nullptr);
    EXPECT_EQ(QoTexWidth(TextureOf(font)), 2);
    // The file has 244 bytes, so 40 and 120 cannot hold even that. 300 could, but not the finished
    // font, so the load fails at a later stage and must still restore the cursor.
    for (uintptr_t room : {uintptr_t(40), uintptr_t(120), uintptr_t(300)}) {
        cursor = start;
        EXPECT_EQ(QoQFntLoad("font2", nullptr, &cursor, start + room), nullptr) << room;
        EXPECT_EQ(cursor, start);
    }
}

// A damaged glyph texture, or no room for the material (the texture then
// released), fail the load.
TEST_F(FontLoadFiles, TextureAndMaterialFailuresFailTheLoad) {
    alignas(32) static uint8_t arena[4096];
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = start + sizeof arena;
    uintptr_t cursor = start;
    std::vector<uint8_t> ft2 = QfntLdWriteFt2(QfntLdSmallFont());
    // Counted back from the end: 16 pixel bytes and the 128-byte header, then 16 into the header.
    // 9 x 2 pixels would take 72 bytes where 16 are present.
    ft2[ft2.size() - 16 - 128 + 16] = 9;  // the texture's width: 9 x 2 needs more bytes
    putBytes("font3.ft2", ft2);
    EXPECT_EQ(QoQFntLoadFile("font3", &cursor, end), nullptr);
    EXPECT_EQ(cursor, start);
    putBytes("font3.ft2", QfntLdWriteFt2(QfntLdSmallFont()));
    // Uses up the materials; QoMtlCreate returns null once there is no room, which ends the loop.
    while (QoMtlCreate(-1, 0)) {
    }
    EXPECT_EQ(QoQFntLoadFile("font3", &cursor, end), nullptr);
    EXPECT_EQ(cursor, start);
    // Handles start at 1. An entry still present would be the texture of the failed load, leaked.
    for (int32_t h = 1; h <= kQoTexTableSize; ++h)
        EXPECT_EQ(QoTexTableEntryOf(h), nullptr) << h;
}

// A load off the main thread reads the font and its glyph texture but
// leaves the material system alone; the material is made when the font is
// bound, for that texture, and a bind that finds no room gives the texture
// back.
TEST_F(FontLoadFiles, AnUnboundLoadMakesNoMaterialUntilTheFontIsBound) {
    alignas(32) static uint8_t arena[4096];
    const uintptr_t start = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = start + sizeof arena;
    putBytes("font4.ft2", QfntLdWriteFt2(QfntLdSmallFont()));
    // The pass with room must run first: it releases its material at the end, so the second pass
    // again starts from a count of 0 before it fills the system.
    for (const bool room : {true, false}) {
        uintptr_t cursor = start;
        QoQFnt* font = QoQFntLoadUnbound("font4", nullptr, &cursor, end);
        ASSERT_NE(font, nullptr) << room;
        EXPECT_GT(cursor, start);
        EXPECT_EQ(QoMtlCount(), 0) << room;
        EXPECT_EQ(font->material, nullptr);
        // Until the bind, the font itself holds the texture handle. It is kept here because a
        // failed bind clears the slot, and the handle is needed afterwards to look up the released
        // entry.
        const int32_t texture = font->textures[0];
        EXPECT_EQ(QoTexWidth(texture), 2);
        if (!room)
            while (QoMtlCreate(-1, 0)) {
            }
        EXPECT_EQ(QoQFntBindMaterial(font), room);
        if (room) {
            EXPECT_EQ(QoMtlCount(), 1);
            EXPECT_EQ(TextureOf(font), texture);
            EXPECT_TRUE(QoQFntBindMaterial(font));  // bound once
            EXPECT_EQ(QoMtlCount(), 1);
            // Releasing the textures gives back the material too, as the count shows.
            QoFontReleaseTextures(font);
            EXPECT_EQ(QoMtlCount(), 0);
        } else {
            EXPECT_EQ(font->material, nullptr);
            EXPECT_EQ(font->textures[0], 0);
            EXPECT_EQ(QoTexTableEntryOf(texture), nullptr);
        }
    }
    EXPECT_FALSE(QoQFntBindMaterial(nullptr));
}

}  // namespace
