// The "font" block kind: the ".qfn" it writes reads back through the
// engine's font reader with its glyphs and characters, the ".tex" beside it
// is a DDS of the cell grid, and bad lines give their reasons.
#include "tools/content/Content.h"

#include "davade/qo3d/qofont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parsing stops the chain: if it fails, nothing is built and `error` holds the parser's reason,
// otherwise the builder's. The blocks are local, so callers see only the finished files.
bool FontsBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("fonts.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(ContentFont, AFontBlockWritesAQfnAndItsGlyphTexture) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        FontsBuild("begin font buttons\n  path stuff/text/buttons_PC\n  cell 16\n"
                   "  ascii\n  icons 1329 1348\nend\n",
                   &files, &error))
        << error.Text();
    const std::vector<uint8_t>& qfn = files.files.at("stuff/text/buttons_PC.qfn");
    const std::vector<uint8_t>& tex = files.files.at("stuff/text/buttons_PC.tex");
    // The size must be known here, because the next line forms `begin() + 4`, which is invalid on
    // a shorter vector.
    ASSERT_GE(tex.size(), 4u);
    EXPECT_EQ(std::string(tex.begin(), tex.begin() + 4), "DDS ");
    std::vector<uint8_t> arena(1 << 16);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    // The limit is worked out from `cursor` before the call, so it is the arena's end even if the
    // reader moves `cursor`.
    QoQFnt* font = QoQFntFromQfn(qfn.data(), uint32_t(qfn.size()), &cursor, cursor + arena.size());
    ASSERT_NE(font, nullptr);
    // Glyph indices 0 to 126 stand for the codes themselves, and icons 1329 to 1348 inclusive add
    // 1348 - 1329 + 1 = 20.
    EXPECT_EQ(font->glyphCount, 127 + 20);
    // Only the printable codes 32 to 126 are mapped, which makes 95, plus the 20 icons.
    EXPECT_EQ(font->mapCount, 95 + 20);
    EXPECT_FLOAT_EQ(font->glyphHeight, 16.0f);
    EXPECT_EQ(QoQFntCharGlyph(font, 'A'), 'A');
    // 0x0531 is 1329, the first icon; 0x0544 is 1348, the last; 0x0545 is one past the range and
    // must have no glyph.
    EXPECT_EQ(QoQFntCharGlyph(font, 0x0531), 127);  // after the printable ones
    EXPECT_EQ(QoQFntCharGlyph(font, 0x0544), 127 + 19);
    EXPECT_EQ(QoQFntCharGlyph(font, 0x0545), kQoQFntNoGlyph);
    EXPECT_FLOAT_EQ(font->glyphs['A'].advance, float(kQoQFntBuiltinAdvance * 2));
    EXPECT_FLOAT_EQ(font->glyphs[127].advance, 16.0f);  // an icon fills its cell
}

TEST(ContentFont, BadFontBlocksGiveTheirReasons) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"begin font f\n  ascii\n  cell 12\nend\n", "a font cell is 8, 16, 32 or 64 texels"},
        {"begin font f\n  cell 8\nend\n", "font \"f\" has no characters"},
        {"begin font f\n  icons 1329 1400\nend\n", "icons run over at most 26 codes"},
        {"begin font f\n  ascii\n  path ../x\nend\n", "a font path is a relative path"},
    };
    for (const auto& c : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(FontsBuild(c.text, &files, &error)) << c.text;
        // A substring search, so the error text may also carry the place of the bad line.
        EXPECT_NE(error.Text().find(c.reason), std::string::npos) << error.Text();
    }
}

}  // namespace
