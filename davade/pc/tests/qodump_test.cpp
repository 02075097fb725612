// Font dumps and loads: a font written, dumped, loaded and read back equal;
// the listing's text; hostile font files refused with nothing changed; the
// header word and the file writer's close.
#include "davade/pc/qodump.h"

#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qofont.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Holds one small font whose tables are the fixture's own arrays, and a scratch folder for the
// files. font_ starts zeroed, so kerning and material are null and must come back null after a
// load.
class DumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoFontLoadedResetForTests();
        font_.format = 0x1234;
        font_.version = 2;
        font_.style = 3;
        // Wrong on purpose. The writer has to store the real size of the tables, 3 * 12 + 3 * 4 =
        // 48, and not copy this field.
        font_.dataSize = 999;
        font_.glyphCount = 3;
        font_.mapCount = 3;
        font_.glyphHeight = 16.0f;
        font_.ascent = 12.5f;
        font_.spaceWidth = 4.0f;
        font_.letterSpacing = 1.0f;
        font_.glyphs = glyphs_;
        font_.map = map_;
    }
    void TearDown() override { QoFontLoadedResetForTests(); }

    std::string Path(const std::string& name) const { return scratch_ / name; }
    // A file's bytes through the file layer ("<missing>" when it is not there).
    Bytes Read(const std::string& name) const {
        const int32_t handle = QoFileOpen(Path(name).c_str(), kQoFileModeRead);
        // A handle of 0 means the open failed. The marker keeps a missing file apart from an empty
        // one, which gives no bytes.
        if (!handle)
            return Bytes{'<', 'm', 'i', 's', 's', 'i', 'n', 'g', '>'};
        Bytes b(size_t(QoFileGetLength(handle)));
        EXPECT_EQ(QoFileRead(handle, b.data(), int32_t(b.size())), int32_t(b.size()));
        QoFileClose(handle);
        return b;
    }
    std::string Text(const std::string& name) const {
        const Bytes b = Read(name);
        return std::string(b.begin(), b.end());
    }
    void Put(const std::string& name, const Bytes& b) const {
        scratch_.Put(name, std::string(b.begin(), b.end()));
    }

    // The loaded font equals the written one (its data size: the tables).
    void ExpectSameFont(const QoQFnt* loaded) const {
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->format, font_.format);
        EXPECT_EQ(loaded->version, font_.version);
        EXPECT_EQ(loaded->style, font_.style);
        EXPECT_EQ(loaded->dataSize, 3 * 12 + 3 * 4);
        EXPECT_EQ(loaded->glyphCount, font_.glyphCount);
        EXPECT_EQ(loaded->mapCount, font_.mapCount);
        EXPECT_EQ(loaded->glyphHeight, font_.glyphHeight);
        EXPECT_EQ(loaded->ascent, font_.ascent);
        EXPECT_EQ(loaded->spaceWidth, font_.spaceWidth);
        EXPECT_EQ(loaded->letterSpacing, font_.letterSpacing);
        EXPECT_EQ(loaded->kerning, nullptr);
        EXPECT_EQ(loaded->material, nullptr);
        ASSERT_NE(loaded->glyphs, nullptr);
        ASSERT_NE(loaded->map, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(loaded->glyphs[i].x, glyphs_[i].x);
            EXPECT_EQ(loaded->glyphs[i].y, glyphs_[i].y);
            EXPECT_EQ(loaded->glyphs[i].advance, glyphs_[i].advance);
            EXPECT_EQ(loaded->map[i].code, map_[i].code);
            EXPECT_EQ(loaded->map[i].glyph, map_[i].glyph);
        }
        // Goes through the map as a text lookup would: 'A' is in its second entry, which names
        // glyph 1.
        EXPECT_EQ(QoQFntCharGlyph(loaded, 'A'), 1);
    }

    PcScratch scratch_;
    // The fractions and the negative value show how the listing converts floats: 1.9 is printed as
    // 001 and -3.7 as -003.
    QoQFntGlyph glyphs_[3] = {{1.9f, 2.0f, 5.5f}, {10.0f, 0.0f, 6.0f}, {-3.7f, 33.0f, 7.0f}};
    // 0x1C2 is 450 and does not fit in a byte; the listing prints the full number but just the low
    // byte, 0xC2, as the character.
    QoQFntMapEntry map_[3] = {{0x0A, 2}, {'A', 1}, {0x1C2, 0}};
    QoQFnt font_{};
    // Filled with 0xEE, so a field the loader leaves unset does not look like a valid zero.
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(2048, 0xEE);
};

TEST_F(DumpTest, AWrittenFontIsTheRecordImageWithItsTablesAtOffsets) {
    ASSERT_EQ(QoFontWrite(Path("f.qfn").c_str(), &font_), 1);
    const Bytes b = Read("f.qfn");
    // The record takes 76 bytes, followed by 36 bytes of glyphs and 12 of map: 124 in all.
    ASSERT_EQ(b.size(), 76u + 3 * 12 + 3 * 4);
    auto word = [&b](size_t at) {
        uint32_t v;
        std::memcpy(&v, &b[at], 4);
        return v;
    };
    EXPECT_EQ(word(0), 0x1234u);
    // Two 16-bit fields share this word, with the version in the low half and the style in the
    // high half: 0x00030002.
    EXPECT_EQ(word(4), 2u | 3u << 16);
    EXPECT_EQ(word(8), 48u);
    EXPECT_EQ(word(12), 3u);
    // The table pointers are stored as offsets from the start of the file: the glyphs directly
    // after the record, the map at 76 + 36 = 112.
    EXPECT_EQ(word(52), 76u);
    EXPECT_EQ(word(56), 76u + 36);
    // Fields with nothing to store, such as the absent kerning and material, must be 0 so that no
    // memory address reaches the file.
    for (size_t at : {32, 40, 44, 48, 60, 64, 68, 72})
        EXPECT_EQ(word(at), 0u) << at;
    EXPECT_EQ(word(76 + 36), 0x0Au | 2u << 16);

    // The ".qfn" reader takes it back whole.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena_.data());
    ExpectSameFont(QoQFntFromQfn(b.data(), uint32_t(b.size()), &cursor, cursor + arena_.size()));

    EXPECT_EQ(QoFontWrite(Path("f.qfn").c_str(), nullptr), 0);
    EXPECT_EQ(QoFontWrite(Path("no_such_folder/f.qfn").c_str(), &font_), 0);
    QoQFnt broken = font_;
    broken.glyphs = nullptr;
    // The tables are checked before the file is opened; otherwise an empty file would be left
    // behind.
    EXPECT_EQ(QoFontWrite(Path("g.qfn").c_str(), &broken), 0);
    EXPECT_EQ(Text("g.qfn"), "<missing>") << "nothing made for a font without tables";
}

TEST_F(DumpTest, TheDumpWritesTheRecordFileAndTheListing) {
    // The listing's title repeats the name exactly as passed, folder included, so the expected
    // text is built from it.
    const std::string name = Path("dump");
    ASSERT_EQ(QoFontDump(name.c_str(), &font_), 1);
    ASSERT_EQ(QoFontWrite(Path("f.qfn").c_str(), &font_), 1);
    EXPECT_EQ(Read("dump.qfn"), Read("f.qfn"));
    // Coordinates are cut towards zero, not rounded: 5.5 becomes 005. The control character 0x0A
    // is written as it is, which puts a real line break between the quotes.
    const std::string expected = "<HTML><BODY><font face = courier><H2>Font name: " + name +
                                 "</H2>\n"
                                 "<P>Internal char list: (3 entries)\n<P>\n"
                                 "000 ('\x01'): u=001 v=002 w=005<BR>\n"
                                 "001 ('\x01'): u=010 v=000 w=006<BR>\n"
                                 "002 ('\x01'): u=-003 v=033 w=007<BR>\n"
                                 "<P>Lookup table:\n<P>\n"
                                 "0010 ('\n'): char=002<BR>\n"
                                 "0065 ('A'): char=001<BR>\n"
                                 "0450 ('\xC2'): char=000<BR>\n"
                                 "<P></BODY></HTML>";
    EXPECT_EQ(Text("dump.htm"), expected);
}

TEST_F(DumpTest, AFontWithDataIsTheRecordFileThenTheWholeDataFile) {
    // A length that is no multiple of a usual block size, so a copy made in blocks must also
    // handle a short last one.
    Bytes data(2500);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 + 1);
    Put("data.bin", data);
    ASSERT_EQ(QoFontDumpWithData(Path("both").c_str(), &font_, Path("data.bin").c_str()), 1);
    ASSERT_EQ(QoFontWrite(Path("f.qfn").c_str(), &font_), 1);
    Bytes expected = Read("f.qfn");
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(Read("both.ufn"), expected);

    // Missing data fails the whole dump, and no file holding just the font part remains.
    EXPECT_EQ(QoFontDumpWithData(Path("none").c_str(), &font_, Path("missing.bin").c_str()), 0);
    EXPECT_EQ(Text("none.ufn"), "<missing>");

    // The loader reads the font part of it.
    ExpectSameFont(QoFontLoad(nullptr, 0, Path("both.ufn").c_str()));
}

TEST_F(DumpTest, FontsLoadAtTheRoundedCursorOrIntoTheirOwnBlock) {
    ASSERT_EQ(QoFontWrite(Path("f.qfn").c_str(), &font_), 1);
    const uintptr_t base = reinterpret_cast<uintptr_t>(arena_.data());
    // Starts one byte off on purpose: the block has to begin at the next multiple of 4, which is
    // offset 4 of the arena.
    uintptr_t cursor = base + 1;
    const uintptr_t end = base + arena_.size();
    QoQFnt* atCursor = QoFontLoad(&cursor, end, Path("f.qfn").c_str());
    ExpectSameFont(atCursor);
    ASSERT_NE(QoFontLoadedList, nullptr);
    EXPECT_EQ(QoFontLoadedList->block, arena_.data() + 4) << "rounded up to 4";
    EXPECT_EQ(QoFontLoadedList->font, atCursor);
    EXPECT_EQ(QoFontLoadedList->allocated, 0);
    EXPECT_GT(cursor, reinterpret_cast<uintptr_t>(atCursor));
    EXPECT_LE(cursor, end);

    // Without a cursor the loader allocates the block itself and marks the entry, which tells
    // unloading whether there is memory to free.
    QoQFnt* own = QoFontLoad(nullptr, 0, Path("f.qfn").c_str());
    ExpectSameFont(own);
    EXPECT_EQ(QoFontLoadedList->font, own) << "linked at the head";
    EXPECT_EQ(QoFontLoadedList->allocated, 1);
    EXPECT_EQ(QoFontLoadedList->next->font, atCursor);

    EXPECT_EQ(QoFontUnload(own), 1);
    EXPECT_EQ(QoFontLoadedList->font, atCursor);
    // The entry left the list with the first call, so a second unload finds nothing and returns 0.
    EXPECT_EQ(QoFontUnload(own), 0);
    EXPECT_EQ(QoFontUnload(atCursor), 1);
    EXPECT_EQ(QoFontLoadedList, nullptr);
}

TEST_F(DumpTest, HostileFontFilesAreRefusedWithNothingChanged) {
    ASSERT_EQ(QoFontWrite(Path("f.qfn").c_str(), &font_), 1);
    const Bytes good = Read("f.qfn");
    Bytes badMap = good;
    // The map starts at 76 + 36 = 112, and an entry's glyph index follows its two-byte code. With
    // three glyphs the valid indices are 0 to 2.
    badMap[76 + 36 + 2] = 9;  // a glyph index past the glyph count
    Bytes badCount = good;
    // The low bytes of the glyph count: 3 becomes 0xFFFF.
    badCount[12] = 0xFF;  // more glyphs than the file holds
    badCount[13] = 0xFF;
    Bytes badOffset = good;
    // The glyph offset becomes 0xFFF0, or 65520, in a file of 124 bytes.
    badOffset[52] = 0xF0;  // the glyph table past the end
    badOffset[53] = 0xFF;
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {{"short.qfn", Bytes(good.begin(), good.begin() + 50)},
                 {"empty.qfn", Bytes()},
                 {"map.qfn", badMap},
                 {"count.qfn", badCount},
                 {"offset.qfn", badOffset}};
    const uintptr_t base = reinterpret_cast<uintptr_t>(arena_.data());
    for (const auto& f : files) {
        Put(f.name, f.bytes);
        uintptr_t cursor = base;
        EXPECT_EQ(QoFontLoad(&cursor, base + arena_.size(), Path(f.name).c_str()), nullptr)
            << f.name;
        // A refused load must leave the cursor where it was, so the caller can use the same memory
        // for something else.
        EXPECT_EQ(cursor, base) << f.name;
        EXPECT_EQ(QoFontLoad(nullptr, 0, Path(f.name).c_str()), nullptr) << f.name;
    }
    // Missing, or more than the cursor's room (the file fits, the record not).
    uintptr_t cursor = base;
    EXPECT_EQ(QoFontLoad(&cursor, base + arena_.size(), Path("missing.qfn").c_str()), nullptr);
    // The file has 124 bytes, so the rooms are 100, 144 and 224. The first cannot hold the file;
    // the others can, but not the font record as well.
    for (uintptr_t room : {uintptr_t(100), good.size() + 20, good.size() + 100}) {
        EXPECT_EQ(QoFontLoad(&cursor, base + room, Path("f.qfn").c_str()), nullptr) << room;
        EXPECT_EQ(cursor, base);
    }
    EXPECT_EQ(QoFontLoad(&cursor, base, nullptr), nullptr);
    // None of the refused loads, from the arena or with an own block, may leave an entry in the
    // list.
    EXPECT_EQ(QoFontLoadedList, nullptr);
}

TEST_F(DumpTest, TheHeaderWordIsTheFirstWordOfTwelveBytes) {
    // The word is read in little-endian order, so the bytes 78 56 34 12 give 0x12345678.
    Put("twelve.bin", Bytes{0x78, 0x56, 0x34, 0x12, 1, 2, 3, 4, 5, 6, 7, 8});
    Put("more.bin", Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Put("eleven.bin", Bytes{0x78, 0x56, 0x34, 0x12, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(QoFileReadHeaderWord(Path("twelve.bin").c_str()), 0x12345678);
    EXPECT_EQ(QoFileReadHeaderWord(Path("more.bin").c_str()), 0x7FFFFFFF);
    // Eleven bytes contain a complete first word, but fewer than twelve is treated as no header at
    // all.
    EXPECT_EQ(QoFileReadHeaderWord(Path("eleven.bin").c_str()), -1);
    EXPECT_EQ(QoFileReadHeaderWord(Path("missing.bin").c_str()), -1);
    EXPECT_EQ(QoFileReadHeaderWord(nullptr), -1);
}

TEST_F(DumpTest, AFileWriterClosesOnceAndOnlyAHandleItOwns) {
    for (uint8_t owns : {uint8_t(1), uint8_t(0)}) {
        const int32_t handle = QoFileOpen(Path("w.bin").c_str(), kQoFileModeWrite);
        ASSERT_NE(handle, 0);
        QoFileWriter writer{handle, 1, owns};
        QoFileWriterClose(&writer);
        EXPECT_EQ(writer.open, 0);
        QoFileWriterClose(&writer);  // closed already: nothing
        // Writing through the raw handle shows whether the file is still open: 0 bytes after an
        // owner has closed it, 1 byte when the writer did not own the handle.
        const int32_t stillOpen = QoFileWrite(handle, "x", 1);
        EXPECT_EQ(stillOpen, owns ? 0 : 1) << int(owns);
        // The writer left this handle open, so the test closes it.
        if (!owns)
            QoFileClose(handle);
    }
    QoFileWriterClose(nullptr);
}

}  // namespace
