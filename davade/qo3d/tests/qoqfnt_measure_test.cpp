// Fonts in memory: character map look-ups, conversions, kerning, measuring
// with digit cells and the space setting, and the size settings.
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Glyphs 0..127 with advance = 1 + code % 7 ("0" 7, "1" 1, "9" 2, " " 5,
// "?" 1, "M" 1); the map holds every code but 'x'.
class FontMeasure : public ::testing::Test {
protected:
    // Flags, text stretch, space width, current font and screen mode are set through free
    // functions and outlive the fixture, so they are reset here as well as after the test;
    // otherwise one test's settings would change the widths of the next.
    void SetUp() override {
        QoFontResetForTests();
        QoPrimResetForTests();
        QoPrimSetScreenMode(4);  // inverse scales 1 and -1
        glyphs.resize(128);
        for (int i = 0; i < 128; ++i) {
            glyphs[i] = {float(i), 0, float(1 + i % 7)};
            // Map entries go in by rising character code and give each character the glyph of its
            // own number, so a glyph index can be read as a character below.
            if (i != 'x')
                map.push_back({uint16_t(i), uint16_t(i)});
        }
        draw = QoQFntDrawBlock{};
        draw.scaleX = draw.scaleY = 1.0f;
        font = QoQFnt{};
        font.glyphCount = 128;
        font.mapCount = int32_t(map.size());
        font.glyphHeight = 16;
        font.ascent = 12;
        font.spaceWidth = 5;
        // The font holds pointers to the draw block's scales, not copies, so a scale set through
        // the font shows up in draw.
        font.scaleX = &draw.scaleX;
        font.scaleY = &draw.scaleY;
        // The addresses are taken after both vectors are full; a later push_back could move the
        // storage and leave the font with dangling pointers.
        font.glyphs = glyphs.data();
        font.map = map.data();
        font.draw = &draw;
    }
    void TearDown() override {
        QoFontResetForTests();
        QoPrimResetForTests();
    }
    std::vector<QoQFntGlyph> glyphs;
    std::vector<QoQFntMapEntry> map;
    QoQFntDrawBlock draw;
    QoQFnt font;
};

TEST_F(FontMeasure, LookUpsAndConversions) {
    EXPECT_EQ(QoQFntCharGlyph(&font, 'A'), 'A');
    EXPECT_EQ(QoQFntCharGlyph(&font, 'x'), kQoQFntNoGlyph);
    EXPECT_EQ(QoQFntCharGlyph(&font, 0x4E00), kQoQFntNoGlyph) << "above the last entry";
    // With an entry count of 0 the table is not searched, so even a character it holds is not
    // found.
    EXPECT_EQ(QoQFntGlyphIndex(map.data(), 0, 'A'), kQoQFntNoGlyph);
    uint16_t out[8];
    // The literal is split because "\x80b" would be read as one longer hex escape. E4 B8 80 is the
    // UTF-8 form of 0x4E00, so six bytes give four characters; the closing 0 is written but not
    // counted.
    EXPECT_EQ(QoQFntStrToGlyphs(&font,
                                "ax\xE4\xB8\x80"
                                "b",
                                out, 8),
              4);
    const uint16_t expect[5] = {'a', '?', '?', 'b', 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i], expect[i]) << i;
    // Room for 3 means two glyphs and the terminator.
    EXPECT_EQ(QoQFntStrToGlyphs(&font, "abcdef", out, 3), 2) << "bounded by the output";
    EXPECT_EQ(out[2], 0);
    // The array is converted in place: character codes go in, glyph numbers come out. 63 is the
    // code of "?", used for both the unmapped 'x' and 0x4E00.
    uint16_t wide[] = {'a', 'x', 0x4E00, 0};
    QoQFntGlyphsFromWide(&font, wide);
    EXPECT_EQ(wide[0], 'a');
    EXPECT_EQ(wide[1], 63);
    EXPECT_EQ(wide[2], 63);
}

TEST_F(FontMeasure, WidthsWithDigitCellsSpacesAndKerning) {
    // "1" advance 1 + spacing 1 = 2; "9": 2 + 1 = 3.
    font.letterSpacing = 1.0f;
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "1"), 2.0f);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "9"), 3.0f);
    QoQFntSetFlags(kQoQFntFlagDigitCells);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "1"), QoQFntStrWidth(&font, "9")) << "cells of \"0\"";
    // "0" is code 48, so its advance is 1 + 48 % 7 = 7; every digit cell takes that plus the
    // spacing of 1.
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "1"), 1.0f + 7.0f);
    QoQFntSetFlags(0);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, " "), 6.0f) << "the font's own space";
    QoQFntSetSpaceWidth(10);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, " "), 11.0f) << "the setting, whatever the font";
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "x"), QoQFntStrWidth(&font, "?")) << "missing: \"?\"";
    const uint16_t g[] = {'1', ' ', kQoQFntNoGlyph, 0};
    // A no-glyph entry adds just the spacing of 1, while a missing character in a string is
    // measured as "?" and adds 1 + 1 = 2.
    EXPECT_FLOAT_EQ(QoQFntGlyphsWidth(&font, g), 2.0f + 11.0f + 1.0f);

    // The same pair is listed twice to fix which entry wins, and the pair is ordered: "VA" finds
    // nothing.
    const QoQFntKernPair pairs[] = {{'A', 'V', -2.0f}, {'A', 'V', -9.0f}};
    const QoQFntKerning kerning = {2, pairs};
    font.kerning = &kerning;
    EXPECT_EQ(QoQFntKern(&kerning, 'A', 'V'), -2.0f) << "the first pair";
    EXPECT_EQ(QoQFntKern(&kerning, 'V', 'A'), 0.0f);
    // 'A' and 'V' both advance 3, so "VA" is 2 * (3 + 1) = 8 and "AV" is 8 - 2 = 6.
    const float av = QoQFntStrWidth(&font, "AV"), va = QoQFntStrWidth(&font, "VA");
    EXPECT_FLOAT_EQ(av, va - 2.0f);
    const uint16_t gav[] = {'A', 'V', 0};
    EXPECT_FLOAT_EQ(QoQFntGlyphsWidth(&font, gav), av);

    QoQFntSetTextStretch(2.0f);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "VA"), 2.0f * va);
    QoQFntSetFlags(kQoQFntFlag3D);
    EXPECT_FLOAT_EQ(QoQFntStrWidth(&font, "VA"), va) << "3-D text is not stretched";
    EXPECT_EQ(QoQFntStrWidth(nullptr, "VA"), 0.0f) << "no font";
}

TEST_F(FontMeasure, ScalesSizesAndLimits) {
    // Without the 3-D flag the y scale is stored halved, 2 as 1, while x is kept; with the flag
    // pushed below, y stays 2.
    QoQFntSetScale(&font, 3.0f, 2.0f);
    EXPECT_EQ(draw.scaleX, 3.0f);
    EXPECT_EQ(draw.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(QoQFntLineHeight(&font), -16.0f) << "mode 4: inverse y scale -1";
    EXPECT_FLOAT_EQ(QoQFntAscent(&font), -12.0f);
    QoQFntPushFlags(kQoQFntFlag3D);
    QoQFntSetScale(&font, 3.0f, 2.0f);
    EXPECT_EQ(draw.scaleY, 2.0f);
    // The 3-D flag is still pushed here, so a y scale of 9 / 2 = 4.5 shows that this halving does
    // not depend on the flag, unlike the one in QoQFntSetScale.
    QoQFntSetSize(&font, 2.0f, 8.0f);  // e = 8 * 18 / 16 = 9; "M" advance 1
    EXPECT_FLOAT_EQ(draw.scaleX, 14.0f);
    EXPECT_FLOAT_EQ(draw.scaleY, 4.5f) << "always halved";
    QoQFntPopFlags();
    font.glyphHeight = 0;
    // The glyph height is the divisor of e, so a height of 0 has to be caught before the scales
    // are written.
    QoQFntSetSize(&font, 5.0f, 5.0f);
    EXPECT_FLOAT_EQ(draw.scaleX, 14.0f) << "a glyph height of 0 changes nothing";

    // A squeeze limit of 0.5 is raised to 1, while the stretch limit of 1.5 is kept.
    QoQFntSetFitLimits(0.5f, 1.5f);
    float squeeze = 0, stretch = 0;
    QoQFntGetFitLimits(&squeeze, &stretch);
    EXPECT_EQ(squeeze, 1.0f);
    EXPECT_EQ(stretch, 1.5f);
}

// The pen lands at the baseline given: converted by the screen mode and
// raised by y scale x ascent, or taken as given in mode 4.
TEST_F(FontMeasure, PlacingThePenAndTheSpaceSetting) {
    // Mode 1 divides by 16: 160 gives 10 and 320 gives 20, less the ascent of 12 at y scale 1. In
    // mode 3 an x of 1 lands at 640.
    struct Case {
        int32_t mode;
        float x, y, penX, penY;
    } cases[] = {{1, 160, 320, 10, 20 - 12}, {3, 1, 0, 640, 112 - 12}, {4, 7, 9, 7, 9}};
    for (const Case& c : cases) {
        QoPrimSetScreenMode(c.mode);
        QoQFntPlace(&font, c.x, c.y, 5);
        EXPECT_EQ(draw.x, c.penX) << c.mode;
        EXPECT_EQ(draw.y, c.penY) << c.mode;
        EXPECT_EQ(draw.z, 5.0f) << c.mode;
    }
    QoPrimSetScreenMode(1);
    QoQFntPlace(nullptr, 0, 0, 0);  // no current font: nothing
    // 7 is left over from the last case of the loop.
    EXPECT_EQ(draw.x, 7.0f);
    QoQFntSetCurrent(&font);
    *font.scaleY = 2.0f;
    // Null now stands for the current font. 16 / 16 = 1 and 32 / 16 = 2, and the y scale of 2
    // doubles the raise to 2 * 12 = 24.
    QoQFntSetPos2D(nullptr, 16, 32, 1);
    EXPECT_EQ(draw.x, 1.0f);
    EXPECT_EQ(draw.y, 2.0f - 24.0f);
    // QoQFntSet copies the font's space width into the setting; the 2-D
    // variants leave the flags as they were.
    QoQFntSetFlags(kQoQFntFlag3D);
    QoQFntSet2D(nullptr);
    EXPECT_EQ(QoQFntGetSpaceWidth(), 5.0f);
    // The y scale is halved from 4 to 2 as for 2-D text although the 3-D flag is set, and the flag
    // is still there afterwards.
    QoQFntSetScale2D(&font, 1.0f, 4.0f);
    EXPECT_EQ(*font.scaleY, 2.0f);
    EXPECT_EQ(QoQFntGetFlags(), kQoQFntFlag3D);
}

}  // namespace
