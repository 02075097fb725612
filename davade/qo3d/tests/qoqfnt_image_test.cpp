// Fonts built from BMP images written by the tests: glyph numbering, the
// row scanner, the fallbacks of the character map, the glyph texture, the
// font record and its arena, and damaged or overlong input.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A BMP file of w x h pixels: `bits` 4, 8, 24 or 32; `pixel(x, y)` gives a
// palette index or a 0xAARRGGBB colour for row y from the top.
template <typename Pixel>
std::vector<uint8_t> FontImageBmp(int32_t w, int32_t h, uint16_t bits,
                                  const std::vector<uint32_t>& palette, Pixel pixel) {
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    std::vector<uint8_t> b(54, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    put32(b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bits);
    const size_t entries = bits <= 8 ? size_t(1) << bits : 0;  // the whole palette
    for (size_t e = 0; e < entries; ++e)                       // blue, green, red, reserved
        for (int i : {0, 8, 16, 24})
            b.push_back(uint8_t((e < palette.size() ? palette[e] : 0u) >> i));
    put32(b, 10, uint32_t(b.size()));
    const size_t row = (size_t(w) * bits + 31) / 32 * 4;
    for (int32_t y = h - 1; y >= 0; --y) {  // bottom row first
        std::vector<uint8_t> r(row, 0);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = pixel(x, y);
            if (bits == 4)
                r[size_t(x) / 2] |= uint8_t((x & 1) ? p & 0xF : (p & 0xF) << 4);
            else if (bits == 8)
                r[size_t(x)] = uint8_t(p);
            else
                for (int i = 0; i < bits / 8; ++i)
                    r[size_t(x) * bits / 8 + size_t(i)] = uint8_t(p >> (8 * i));
        }
        b.insert(b.end(), r.begin(), r.end());
    }
    put32(b, 2, uint32_t(b.size()));
    return b;
}

// Ink columns of the test image (16 x 16, glyphs 8 high): band 0 holds
// glyphs at columns 1-3 and 6-7, band 1 at columns 0-1 and 3-6.
bool FontImageInk(int32_t x, int32_t y) {
    if (y < 8)
        return (x >= 1 && x <= 3) || x == 6 || x == 7;
    return x <= 1 || (x >= 3 && x <= 6);
}

class FontImage : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoFontResetForTests();
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, (folder.path() + "/").c_str());
        MakeMtlDevice(16, 16, 6);
        ASSERT_EQ(QoMtlInitEx(4), 1);
    }
    void TearDown() override {
        // The glyph textures the fonts made.
        for (int32_t handle = 1; handle <= 64; ++handle)
            if (QoTexTableEntry* e = QoTexTableEntryOf(handle))
                QoTexReleaseD3D(e->texture);
        QoFontResetForTests();
        QoFileResetForTests();
        QoSetWarningHook(nullptr);
        QoMtlShutdown();
        MtlTest::TearDown();
    }
    void Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The paletted test image: index 0 empty, 1 ink (white), 2 unused red.
    void WriteGlyphs(const char* name, uint16_t bits = 8) {
        Write(name,
              FontImageBmp(16, 16, bits, {0x00000000u, 0x00FFFFFFu, 0x00FF0000u},
                           [](int32_t x, int32_t y) { return FontImageInk(x, y) ? 1u : 0u; }));
    }
    QoQFnt* Build(const char* name, const std::vector<uint16_t>& chars, int32_t transparent = 0) {
        return QoQFntFromImageFile(name, 8, 6.0f, transparent, chars.data(), 0, -1, &cursor, end);
    }
    // Texel (x, y) of the font's glyph texture, as A8R8G8B8.
    static uint32_t Texel(const QoQFnt* font, int32_t x, int32_t y) {
        const QoTexTableEntry* e = QoTexTableEntryOf(font->material->textureHandle);
        int32_t pitch = 0;
        const auto* bits = static_cast<const uint8_t*>(QoTexLockSurface(e->texture, 0, &pitch));
        uint32_t v = 0;
        if (bits)
            std::memcpy(&v, bits + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
        QoTexUnlockSurface(e->texture, 0);
        return v;
    }

    ScratchFolder folder;
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
};

constexpr uint16_t kFontImageE = 201;  // capital E with acute accent

TEST_F(FontImage, GlyphsAreFoundInOrderAndNumberedByTheirClass) {
    WriteGlyphs("font.bmp");
    const uintptr_t start = cursor;
    QoQFnt* font = Build("font.bmp", {'A', 'B', ' ', '\'', kFontImageE, 0});
    ASSERT_NE(font, nullptr);
    EXPECT_GT(cursor, start);
    EXPECT_LE(cursor, end);
    // Letters take their own codes; the apostrophe and the accented capital
    // the counter's 1 and 2. The count is the largest letter + 1.
    EXPECT_EQ(font->glyphCount, 'B' + 1);
    const struct {
        int32_t glyph;
        float x, y, width;
    } rects[] = {{'A', 1, 0, 3}, {'B', 6, 0, 2}, {1, 0, 8, 2}, {2, 3, 8, 4}};
    for (const auto& r : rects) {
        EXPECT_EQ(font->glyphs[r.glyph].x, r.x) << r.glyph;
        EXPECT_EQ(font->glyphs[r.glyph].y, r.y) << r.glyph;
        EXPECT_EQ(font->glyphs[r.glyph].advance, r.width) << r.glyph;
    }
    EXPECT_EQ(font->glyphs['C'].advance, 0.0f);
    // The map: sorted, at least 123 entries, with the fallbacks.
    EXPECT_EQ(font->mapCount, 123);
    for (int32_t i = 1; i < font->mapCount; ++i)
        EXPECT_LE(font->map[i - 1].code, font->map[i].code);
    const struct {
        uint16_t code, glyph;
    } map[] = {{'A', 'A'},
               {'a', 'A'},
               {'b', 'B'},
               {'B', 'B'},
               {' ', ' '},
               {'\'', 1},
               {145, 1},
               {146, 1},
               {kFontImageE, 2},
               {233, 2},
               {'C', kQoQFntNoGlyph},
               {'c', kQoQFntNoGlyph}};
    for (const auto& m : map)
        EXPECT_EQ(QoQFntCharGlyph(font, m.code), m.glyph) << m.code;
    // The record's sizes and its tables after it in the arena.
    EXPECT_EQ(font->glyphHeight, 8.0f);
    EXPECT_EQ(font->ascent, 6.0f);
    EXPECT_EQ(font->spaceWidth, 2.0f);
    const auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    EXPECT_EQ(at(font) % 16, 0u);
    EXPECT_EQ(at(font->glyphs) % 16, 0u);
    EXPECT_EQ(at(font->map) % 16, 0u);
    EXPECT_GT(at(font->glyphs), at(font));
    EXPECT_GE(at(font->map), at(font->glyphs) + size_t(font->glyphCount) * 12);
    EXPECT_EQ(uintptr_t(font->dataSize), at(font->map) + size_t(font->mapCount) * 4 - at(font));
    // The draw block comes from the text material, after the tables.
    ASSERT_NE(font->draw, nullptr);
    EXPECT_GE(at(font->draw), at(font->map) + size_t(font->mapCount) * 4);
    EXPECT_EQ(font->scaleX, &font->draw->scaleX);
    EXPECT_EQ(*font->scaleY, 1.0f);
    ASSERT_NE(font->material, nullptr);
    EXPECT_EQ(QoTexWidth(font->material->textureHandle), 16);
    EXPECT_EQ(QoTexHeight(font->material->textureHandle), 16);
    // The transparent entry has alpha 0, the others at least 0x7F.
    EXPECT_EQ(Texel(font, 0, 0), 0x00000000u);
    EXPECT_EQ(Texel(font, 2, 3), 0x7FFFFFFFu);
    // Text measures with the glyphs found: "Ab" is 3 + 2 texels wide.
    QoQFntSetScale(font, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(font, "Ab"), QoQFntStrWidth(font, "AB"));
    EXPECT_FLOAT_EQ(QoQFntStrWidth(font, "Ab"), QoQFntStrWidth(font, "A") * 5.0f / 3.0f);
}

TEST_F(FontImage, FourBitAndTrueColourImagesScanByTheirOwnTest) {
    // 4-bit: the same glyphs from nibbles.
    WriteGlyphs("four.bmp", 4);
    QoQFnt* font = Build("four.bmp", {'A', 'B', '\'', 0});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs['B'].x, 6.0f);
    EXPECT_EQ(font->glyphs[1].advance, 2.0f);
    // 32-bit: alpha 0 is empty.
    Write("argb.bmp", FontImageBmp(16, 16, 32, {}, [](int32_t x, int32_t y) {
              return FontImageInk(x, y) ? 0xFF00FF00u : 0x0000FF00u;
          }));
    font = Build("argb.bmp", {'A', 'B', 0});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs['A'].x, 1.0f);
    EXPECT_EQ(font->glyphs['B'].advance, 2.0f);
    EXPECT_EQ(Texel(font, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(Texel(font, 0, 0), 0x0000FF00u);
    // 24-bit: no alpha, every pixel ink: a band is one glyph.
    Write("rgb.bmp", FontImageBmp(16, 16, 24, {}, [](int32_t, int32_t) { return 0x123456u; }));
    font = Build("rgb.bmp", {'A', 'B', 0});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs['A'].advance, 16.0f);
    EXPECT_EQ(font->glyphs['B'].y, 8.0f);
    EXPECT_EQ(Texel(font, 5, 5), 0xFF123456u);
}

TEST_F(FontImage, ATransparentIndexOutsideThePaletteMakesNothingTransparent) {
    WriteGlyphs("font.bmp");
    QoQFnt* font = Build("font.bmp", {'A', 'B', 0}, 300);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs['A'].x, 0.0f);
    EXPECT_EQ(font->glyphs['A'].advance, 16.0f);
    EXPECT_EQ(font->glyphs['B'].y, 8.0f);
    EXPECT_EQ(Texel(font, 0, 0) >> 24, 0x7Fu);
    font = Build("font.bmp", {'A', 0}, -1);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->glyphs['A'].advance, 16.0f);
}

TEST_F(FontImage, CounterNumbersJumpOverTheReservedCodes) {
    // 120 characters outside the letter class take 1 to 31, 34 to 36, 38 to
    // 43, 45, 47, 58 to 62, 64, 92, 94 to 96, then 123 on. More characters
    // than the image holds get empty glyphs (warned once).
    Write("wide.bmp", FontImageBmp(256, 8, 8, {0, 0xFFFFFF},
                                   [](int32_t x, int32_t) { return x % 2 ? 1u : 0u; }));
    std::vector<uint16_t> chars;
    for (uint16_t i = 0; i < 120; ++i)
        chars.push_back(uint16_t(0x400 + i));
    chars.push_back(0);
    static int s_warnings;
    s_warnings = 0;
    QoSetWarningHook([](const char*) { ++s_warnings; });
    QoQFnt* font = Build("wide.bmp", chars);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(s_warnings, 0);
    std::vector<uint16_t> expected;
    for (int32_t n = 1; n < 200 && expected.size() < 120; ++n) {
        const bool reserved = n == 32 || n == 33 || n == 37 || n == 44 || n == 46 ||
                              (n >= 48 && n <= 57) || n == 63 || (n >= 65 && n <= 91) || n == 93 ||
                              (n >= 97 && n <= 122);
        if (!reserved)
            expected.push_back(uint16_t(n));
    }
    for (size_t i = 0; i < 120; ++i)
        EXPECT_EQ(QoQFntCharGlyph(font, chars[i]), expected[i]) << i;
    EXPECT_EQ(font->glyphCount, expected.back() + 2);
    EXPECT_EQ(font->glyphs[expected[0]].x, 1.0f);
    EXPECT_EQ(font->glyphs[expected[1]].x, 3.0f);
    EXPECT_EQ(font->mapCount, 123);

    // 200 such characters in an image of 128 glyphs: the rest are empty.
    chars.clear();
    for (uint16_t i = 0; i < 200; ++i)
        chars.push_back(uint16_t(0x400 + i));
    chars.push_back(0);
    font = Build("wide.bmp", chars);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(s_warnings, 1);
    EXPECT_EQ(font->mapCount, 200);
    EXPECT_EQ(font->glyphs[QoQFntCharGlyph(font, 0x400 + 199)].advance, 0.0f);
}

TEST_F(FontImage, ListsBeyondTheTablesStopThereWithAWarning) {
    Write("wide.bmp", FontImageBmp(256, 8, 8, {0, 0xFFFFFF},
                                   [](int32_t x, int32_t) { return x % 2 ? 1u : 0u; }));
    static int s_warnings;
    s_warnings = 0;
    QoSetWarningHook([](const char*) { ++s_warnings; });
    // Counter numbers reach the glyph table's 750 before the map is full.
    std::vector<uint16_t> chars;
    for (uint16_t i = 0; i < 800; ++i)
        chars.push_back(uint16_t(0x1000 + i));
    chars.push_back(0);
    QoQFnt* font = Build("wide.bmp", chars);
    ASSERT_NE(font, nullptr);
    EXPECT_LE(font->glyphCount, 751);
    EXPECT_EQ(QoQFntCharGlyph(font, 0x1000 + 799), kQoQFntNoGlyph);
    EXPECT_NE(QoQFntCharGlyph(font, 0x1000), kQoQFntNoGlyph);
    const int afterGlyphs = s_warnings;
    EXPECT_GE(afterGlyphs, 1);
    // A letter repeated fills the map's 808 entries.
    chars.assign(900, uint16_t('A'));
    chars.push_back(0);
    font = Build("wide.bmp", chars);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->mapCount, 808);
    EXPECT_GT(s_warnings, afterGlyphs);
}

TEST_F(FontImage, FailuresLeaveTheArenaAndTheTextureTableAsTheyWere) {
    QoSetWarningsOff(1);
    const uintptr_t start = cursor;
    const std::vector<uint16_t> chars = {'A', 0};
    EXPECT_EQ(Build("missing.bmp", chars), nullptr);
    Write("bad.bmp", {'B', 'M', 0, 0});
    EXPECT_EQ(Build("bad.bmp", chars), nullptr);
    WriteGlyphs("font.bmp");
    EXPECT_EQ(QoQFntFromImageFile("font.bmp", 0, 6.0f, 0, chars.data(), 0, -1, &cursor, end),
              nullptr);
    // Arenas too small for the font, and for its draw block alone.
    const auto a16 = [](size_t n) { return uintptr_t((n + 15) & ~size_t(15)); };
    const uintptr_t tables =
        a16(sizeof(QoTexture)) + a16(sizeof(QoQFnt)) + a16(('A' + 1) * 12) + 123 * 4;
    ASSERT_EQ(cursor % 16, 0u);
    for (uintptr_t room : {uintptr_t(100), tables + 8}) {
        uintptr_t small = cursor + room;
        EXPECT_EQ(QoQFntFromImageFile("font.bmp", 8, 6.0f, 0, chars.data(), 0, -1, &cursor, small),
                  nullptr)
            << room;
    }
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(QoTexTableEntryOf(1), nullptr);
    QoSetWarningsOff(0);
}

}  // namespace
