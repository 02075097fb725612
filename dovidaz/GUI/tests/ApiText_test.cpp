// Screen text and wrapped text: anchors and limits, colour codes and runs,
// tags and icons, glyph fallbacks, line counts, breaks and squeezing,
// in-place wrapping; measured with a small font of known advances (pens as
// given in screen mode 4, where a line runs downwards: its height is
// negative).
#include "dovidaz/GUI/ApiText.h"
#include "davade/pc/qolanguage.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ApiTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApiTextResetForTests();
        QoFontResetForTests();
        QoPrimResetForTests();
        QoPrimSetScreenMode(4);
        language = QoGetLanguage();
        QoSetLanguage(2);
        // Glyph g of code g; advances: "A" 5, every other 3. The box U+25A1
        // is glyph 127, the icon U+0531 glyph 126.
        glyphs.assign(128, {0.0f, 0.0f, 3.0f});
        glyphs['A'].advance = 5.0f;
        for (uint16_t c = 32; c < 126; ++c)
            map.push_back({c, c});
        map.push_back({0x0531, 126});
        map.push_back({0x25A1, 127});
        draw = QoQFntDrawBlock{};
        font = QoQFnt{};
        font.glyphCount = 128;
        font.mapCount = int32_t(map.size());
        font.glyphHeight = 16;
        font.ascent = 12;
        font.spaceWidth = 3;
        font.scaleX = &draw.scaleX;
        font.scaleY = &draw.scaleY;
        font.glyphs = glyphs.data();
        font.map = map.data();
        font.draw = &draw;
        ApiText_SetMainFont(&font);
    }
    void TearDown() override {
        ApiTextResetForTests();
        QoFontResetForTests();
        QoPrimResetForTests();
        QoSetLanguage(language);
    }
    void Print(const char* text, float x, int32_t flags, uint8_t r, uint8_t g, uint8_t b,
               int32_t maxChars = -1, uint8_t cursor = 0) {
        ApiText_PrintEx(text, x, 0.0f, 0.0f, 1.0f, 1.0f, 0, flags, r, g, b, 128, maxChars, cursor);
    }
    // Lines a wrapped print of the text takes (its box height / line height).
    int32_t Lines(const char* text, float wrap, int32_t flags, int32_t maxLines = 0) {
        ApiTextBox box{};
        ApiText_PrintWrapped(text, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0, flags, 255, 255, 255, wrap,
                             maxLines, &box, 1, 128, 0);
        return int32_t(box.height / 8.0f + 0.5f);
    }

    std::vector<QoQFntGlyph> glyphs;
    std::vector<QoQFntMapEntry> map;
    QoQFntDrawBlock draw{};
    QoQFnt font{};
    int32_t language = 2;
};

constexpr uint32_t kWhite = 0x807F7F7Fu;  // halved white, alpha 128
constexpr uint32_t kRed = 0x80000080u;    // colour 1, alpha 128

TEST_F(ApiTextTest, AnAnchorPastTwoDrawsNothingAndMeasuresNothing) {
    Print("AB", 2.0f, 0, 255, 255, 255);
    EXPECT_FLOAT_EQ(ApiText_LastWidth, 8.0f);
    EXPECT_FLOAT_EQ(ApiText_LastHeight, -8.0f);  // y halved: 16 x 0.5, downwards
    Print("AB", 2.001f, 0, 255, 255, 255);
    EXPECT_FLOAT_EQ(ApiText_LastWidth, 0.0f);
    // Counting a menu's entries draws and measures nothing either; no font
    // at all the same.
    ApiText_Counting = true;
    Print("AB", 0.0f, 0, 255, 255, 255);
    EXPECT_FLOAT_EQ(ApiText_LastWidth, 0.0f);
    ApiText_Counting = false;
    ApiText_SetMainFont(nullptr);
    Print("AB", 0.0f, 0, 255, 255, 255);
    EXPECT_FLOAT_EQ(ApiText_LastWidth, 0.0f);
}

TEST_F(ApiTextTest, ColourCodesSplitRunsAndTheLimitCountsACodeAsOneCharacter) {
    // "A" white, "B" red, "C" white: centred, the text (11 wide) starts at
    // -5.5 and the last run "C" after A and B, at 2.5.
    Print("A~1B~~C", 0.0f, 0, 255, 255, 255);
    EXPECT_EQ(draw.colour, kWhite);
    EXPECT_FLOAT_EQ(draw.x, 2.5f);
    // Two characters: "A" and the code; only "A" is drawn.
    Print("A~1B~~C", 0.0f, 0, 255, 255, 255, 2);
    EXPECT_EQ(draw.colour, kWhite);
    EXPECT_FLOAT_EQ(draw.x, -5.5f);
    // Three and a cursor: "B_" in red after "A".
    Print("A~1B~~C", 0.0f, 0, 255, 255, 255, 3, '_');
    EXPECT_EQ(draw.colour, kRed);
    EXPECT_FLOAT_EQ(draw.x, -0.5f);
    // Nothing at all for a limit of 0.
    draw.x = 99.0f;
    Print("A", 0.0f, 0, 255, 255, 255, 0);
    EXPECT_FLOAT_EQ(draw.x, 99.0f);
    // A black call ignores every code.
    Print("A~1B", 0.0f, 0, 0, 0, 0);
    EXPECT_EQ(draw.colour, 0x80000000u);
    // Unhalved, a code's colour is doubled, full red held at 255.
    ApiText_HalfColour = false;
    Print("~1B", 0.0f, 0, 255, 255, 255);
    EXPECT_EQ(draw.colour, 0x800000FFu);
}

TEST_F(ApiTextTest, FlagsAnchorTheTextsEdges) {
    struct Case {
        int32_t flags;
        float x;  // the pen of a 5-wide "A" printed at 1
    } cases[] = {{0, -1.5f}, {2, 1.0f}, {8, -4.0f}, {10, 1.0f}, {6, 1.0f}, {12, -4.0f}};
    for (const Case& c : cases) {
        Print("A", 1.0f, c.flags, 255, 255, 255);
        EXPECT_FLOAT_EQ(draw.x, c.x) << c.flags;
    }
}

TEST_F(ApiTextTest, TagsIconsAndCJKPunctuation) {
    char out[kApiTextTagBytes];
    ApiText_ExpandTags("[[logo]] [[LOGO]]", out);
    EXPECT_STREQ(out, "\xD5\x80 \xD5\x80");
    // U+3000 becomes a space; a space follows U+3002 and U+FF01.
    ApiText_ExpandTags(
        "a\xE3\x80\x80"
        "b\xE3\x80\x82"
        "c\xEF\xBC\x81",
        out);
    EXPECT_STREQ(out, "a b\xE3\x80\x82 c\xEF\xBC\x81 ");
    // The hook rewrites the name first.
    ApiText_SetTagHook([](char* name) {
        if (std::strcmp(name, "brand") == 0)
            std::strcpy(name, "logo");
    });
    ApiText_ExpandTags("[[brand]]!", out);
    EXPECT_STREQ(out, "\xD5\x80!");
    // A long text stops at 480 bytes, never past the buffer.
    const std::string big(2000, 'x');
    EXPECT_EQ(ApiText_ExpandTags(big.c_str(), out), kApiTextTagBytes - 1);
    EXPECT_EQ(std::strlen(out), size_t(kApiTextTagBytes - 1));
    // A name longer than 15 characters is cut, the rest of the tag skipped.
    ApiText_ExpandTags("[[abcdefghijklmnopqrstuvwxyz]]z", out);
    EXPECT_EQ(out[std::strlen(out) - 1], 'z');
    EXPECT_EQ(ApiText_CountChars("a~1bc\xD5\x80"), 5);  // the code counts as one
}

TEST_F(ApiTextTest, ButtonIconTextsFollowTheTable) {
    struct Case {
        int32_t input;
        const char* text;
    } cases[] = {
        {0, "~0\xD4\xB1~~"},
        {6, "~0\xD4\xBD~~"},
        {11, "~0\xD4\xB7~~"},
        {128, "~0\xD4\xBC~~"},
        {256, "\xD5\x81"},
        {259, "\xD5\x84"},
        {8, ""},
        {9, ""},
        {12, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        char text[16] = "junk";
        ApiText_ButtonIconText(c.input, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.input;
    }
}

TEST_F(ApiTextTest, GlyphsSkipCodesAndFallBackToTheBoxThenTheQuestionMark) {
    uint16_t g[16];
    EXPECT_EQ(ApiText_ToGlyphs("a~1b\xC2\xAC\xE2\x82\xAC~", g, 16), 4);
    EXPECT_EQ(g[0], 'a');
    EXPECT_EQ(g[1], 'b');
    EXPECT_EQ(g[2], ' ');  // U+00AC
    EXPECT_EQ(g[3], 127);  // the euro sign: the box
    EXPECT_EQ(g[4], 0);
    map.pop_back();  // no box
    font.mapCount = int32_t(map.size());
    ApiText_ToGlyphs("\xE2\x82\xAC", g, 16);
    EXPECT_EQ(g[0], '?');
}

TEST_F(ApiTextTest, IconsOfAMixedScaleLineKeepTheMeasuredWidth) {
    // "AB" and an icon at (1.0, 0.5), mode 0: icons at 0.75, the plain
    // characters narrowed so that the line keeps its width.
    char text[16];
    std::snprintf(text, sizeof text, "AB%s", "\xD4\xB1");
    ApiText_PrintEx(text, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0, 2, 255, 255, 255, 128, -1, 0);
    EXPECT_FLOAT_EQ(ApiText_LastWidth, 11.0f);
    // The icon run is last, at the pen after the narrowed "AB": 11 - 0.75 x 3.
    EXPECT_FLOAT_EQ(draw.x, 11.0f - 2.25f);
}

// ---------------------------------------------------------------------------
// Wrapped text

// 23 characters, 69 wide at scale 1.
constexpr char kWrapText[] = "aaa bbb ccc ddd eee fff";

TEST_F(ApiTextTest, TheLineCountFollowsTheWidthTheCapAndTheEscapes) {
    EXPECT_EQ(Lines(kWrapText, 69.0f / 2.0f, 0), 3);  // L - 1 = 2, 23 not above 0.9 x 34.5
    EXPECT_EQ(Lines(kWrapText, 69.0f / 1.9f, 0), 3);  // L - 1 = 1, 34.5 above 0.9 x 36.3
    EXPECT_EQ(Lines(kWrapText, 200.0f, 0), 1);
    EXPECT_EQ(Lines(kWrapText, 10.0f, 0, 2), 2);  // capped: balanced, then squeezed
    EXPECT_FLOAT_EQ(ApiText_LastWrapWidth, 10.0f);
    EXPECT_EQ(Lines("one\\ntwo", 1000.0f, 0), 2);
    // Past 15 lines the rest is dropped.
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "x\\n";
    EXPECT_EQ(Lines(many.c_str(), 1000.0f, 0), 15);
    // A wrap width of 0 is 1.5; a missing font leaves the box alone.
    ApiTextBox box{1, 2, 3, 4};
    ApiText_SetMainFont(nullptr);
    ApiText_PrintWrapped(kWrapText, 0, 0, 0, 1, 1, 0, 0, 255, 255, 255, 0.0f, 0, &box, 1, 128, 0);
    EXPECT_FLOAT_EQ(box.height, 4.0f);
}

TEST_F(ApiTextTest, LeftAlignedTextFillsLinesGreedily) {
    // Each line takes words while it stays narrower than 33: "aaa bbb ccc"
    // is exactly 33, so two words a line.
    ApiTextBox box{};
    ApiText_PrintWrapped(kWrapText, 0, 0, 0, 1, 1, 0, 2, 255, 255, 255, 33.0f, 0, &box, 1, 128, 0);
    EXPECT_FLOAT_EQ(box.height, 24.0f);  // three lines of 8
    EXPECT_FLOAT_EQ(box.width, 21.0f);   // "aaa bbb"
    EXPECT_FLOAT_EQ(ApiText_LastWrapWidth, 21.0f);
    // The scale settings are back after the print.
    EXPECT_FLOAT_EQ(ApiText_ScaleX, 1.0f);
    EXPECT_FALSE(ApiText_Continuation);
}

TEST_F(ApiTextTest, BreaksKeepCodesWholeAndPunctuationOnItsWord) {
    // No break character in reach: a position on a code's character moves
    // back onto its "~", the second "~" of "~~" onto the first.
    std::string coded = std::string(20, 'a') + "~1bbbb";
    EXPECT_EQ(ApiText_NextBreak(coded.c_str(), 1), 20);
    std::string doubled = std::string(19, 'a') + "~~bbbb";
    EXPECT_EQ(ApiText_NextBreak(doubled.c_str(), 0), 19);
    // A space before "!", ":", ";" or "?" is no break.
    EXPECT_EQ(ApiText_NextBreak("mot !", 0), 5);
    EXPECT_EQ(ApiText_NearestBreak("mot ! ou", 3), 5);
    EXPECT_EQ(ApiText_NextBreak("a,1 b", 0), 3);  // "," before a digit is none
    EXPECT_EQ(ApiText_NextBreak("ab-cd", 0), 2);
    EXPECT_EQ(ApiText_NextSpace("ab\\ncd ef", 0), 2);
}

TEST_F(ApiTextTest, JapaneseBreaksStayWithinTenCharactersOfTheShare) {
    QoSetLanguage(0);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "\xE3\x81\x82";  // U+3042, three bytes
    for (int32_t at : {30, 60, 90}) {
        const int32_t b = ApiText_NearestBreak(text.c_str(), at);
        EXPECT_LE(std::abs(b - at), 30) << at;
        EXPECT_EQ(b % 3, 0) << at;  // on a lead byte
    }
}

TEST_F(ApiTextTest, WrapInPlaceWritesNewlines) {
    QoQFntSetScale(&font, 1.0f, 1.0f);  // measured at the main font's own scale
    char text[] = "aaa bbb ccc ddd";
    EXPECT_EQ(ApiText_WrapInPlace(text, 0.0f), -1);
    EXPECT_EQ(ApiText_WrapInPlace(text, 25.0f), 2);  // "aaa bbb" is 21, "aaa bbb ccc" 33
    EXPECT_STREQ(text, "aaa bbb\nccc ddd");
    char wide[] = "aaaaaaaaaa b";
    EXPECT_EQ(ApiText_WrapInPlace(wide, 10.0f), 2);  // a single word too wide
    EXPECT_STREQ(wide, "aaaaaaaaaa\nb");
}

}  // namespace
