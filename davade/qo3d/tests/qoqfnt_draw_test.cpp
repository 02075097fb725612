// Drawing text: one rectangle per visible glyph at the pen, digit cells,
// 3-D triangles, the aligned printf, and prints through the current font;
// read back from the screen list and the format's buffer.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomesh.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kQfntDrawFormat = 37;

class FontDraw : public mtl_test::MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        QoFontResetForTests();
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
        GiveBuffer(1 << 16);
        ASSERT_EQ(QoMtlInitEx(4), 1);
        QoPrimInit();
        QoPrimSlots[0].coordStack[0] = 1;  // virtual pixels straight through
        QoPrimSetScreenMode(4);            // pens as given
        material = QoMtlCreate(-1, 0);
        ASSERT_NE(material, nullptr);
        material->textureHandle = 3;
        // Glyph g sits at (g, 100); advances: "A" 5, "0" 6, "1" 2, others 3.
        glyphs.resize(128);
        for (int i = 0; i < 128; ++i)
            glyphs[i] = {float(i), 100, i == 'A' ? 5.0f : i == '0' ? 6.0f : i == '1' ? 2.0f : 3.0f};
        for (int i = 32; i < 128; ++i)
            map.push_back({uint16_t(i), uint16_t(i)});
        draw = QoQFntDrawBlock{};
        draw.colour = 0xFF102030u;
        draw.scaleX = draw.scaleY = 1.0f;
        font = QoQFnt{};
        font.glyphCount = 128;
        font.mapCount = int32_t(map.size());
        font.glyphHeight = 16;
        font.ascent = 12;
        font.spaceWidth = 4;
        font.letterSpacing = 1;
        font.scaleX = &draw.scaleX;
        font.scaleY = &draw.scaleY;
        font.glyphs = glyphs.data();
        font.map = map.data();
        font.material = material;
        font.draw = &draw;
    }
    void TearDown() override {
        QoFontResetForTests();
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
        QoMtlShutdown();
        MtlTest::TearDown();
    }
    // The vertices of the screen list's draws, in order.
    std::vector<const float*> Vertices2d() const {
        std::vector<const float*> out;
        const QoDrawList& list = QoRndrScreenList()->list;
        for (int32_t i = 0; i < list.count; ++i) {
            const QoDrawCmd& c = list.current[i];
            if (c.code != kQoCmdDrawMesh && c.code != kQoCmdDrawMeshFaded)
                continue;
            const auto* r = static_cast<const QoRenderMesh*>(c.data);
            const uint8_t* v = QoPrimBuffers[kQfntDrawFormat].base + r->streams[0].baseOffset;
            for (int32_t k = 0; k < r->vertexCount; ++k)
                out.push_back(
                    reinterpret_cast<const float*>(v + size_t(k) * QoPrimVtxDescs[kQfntDrawFormat].stride));
        }
        return out;
    }
    // The vertices of a draw record in the format's buffer.
    static std::vector<const float*> VerticesOf(const QoDrawCmd& c) {
        std::vector<const float*> out;
        const auto* r = static_cast<const QoRenderMesh*>(c.data);
        const uint8_t* v = QoPrimBuffers[kQfntDrawFormat].base + r->streams[0].baseOffset;
        for (int32_t k = 0; k < r->vertexCount; ++k)
            out.push_back(reinterpret_cast<const float*>(v + size_t(k) * QoPrimVtxDescs[kQfntDrawFormat].stride));
        return out;
    }
    // One line's draw: its first vertex's x and y, the x of its last
    // vertex, and its vertex count.
    struct LineSeen {
        float x0, y0, x1;
        size_t vertices;
    };
    std::vector<LineSeen> Lines() const {
        std::vector<LineSeen> out;
        const QoDrawList& list = QoRndrScreenList()->list;
        for (int32_t i = 0; i < list.count; ++i) {
            const QoDrawCmd& c = list.current[i];
            if (c.code != kQoCmdDrawMesh && c.code != kQoCmdDrawMeshFaded)
                continue;
            const std::vector<const float*> v = VerticesOf(c);
            float right = v[0][0];
            for (const float* p : v)
                right = p[0] > right ? p[0] : right;
            out.push_back({v[0][0], v[0][1], right, v.size()});
        }
        return out;
    }
    QoMaterial* material = nullptr;
    std::vector<QoQFntGlyph> glyphs;
    std::vector<QoQFntMapEntry> map;
    QoQFntDrawBlock draw;
    QoQFnt font;
};

// "A 1" with digit cells at pen (10, 20): "A" spans 10..15; the space emits
// nothing and advances 1 + 4; "1" is drawn right-aligned in the cell of "0".
TEST_F(FontDraw, GlyphsAtThePenWithDigitCells) {
    const uint16_t text[] = {'A', ' ', '1', 0};
    draw.x = 10, draw.y = 20;
    QoQFntDrawGlyphs(&font, text, kQoQFntFlagDigitCells);
    const std::vector<const float*> v = Vertices2d();
    ASSERT_EQ(v.size(), 12u);  // two rectangles, each two triangles
    const uint16_t uv = QoPrimVtxDescs[kQfntDrawFormat].uv / 4;
    struct Corner {
        int i;
        float x, y, u, vv;
    } corners[] = {{0, 10, 20, 'A', 100}, {2, 15, 36, 'A' + 5, 116}, {6, 25, 20, '1', 100}, {8, 27, 36, '1' + 2, 116}};
    for (const Corner& c : corners) {
        EXPECT_EQ(v[c.i][0], c.x) << c.i;
        EXPECT_EQ(v[c.i][1], c.y) << c.i;
        EXPECT_EQ(v[c.i][uv], c.u) << c.i;
        EXPECT_EQ(v[c.i][uv + 1], c.vv) << c.i;
    }
    // Nothing for an empty string, no font, or only spaces.
    const uint16_t spaces[] = {' ', ' ', 0}, empty[] = {0};
    QoQFntDrawGlyphs(&font, empty, 0);
    QoQFntDrawGlyphs(nullptr, text, 0);
    QoQFntDrawGlyphs(&font, spaces, 0);
    EXPECT_EQ(Vertices2d().size(), 12u);
}

// Alignment 64 with a measured width of 7.9 moves x left by 3; 32 by 7;
// 16 not at all. The baseline is y in screen mode 4.
TEST_F(FontDraw, PrintfAlignsOnTheTruncatedWidth) {
    *font.scaleX = 7.9f / 6.0f;  // "A": (1 + 5) x scale
    struct Case {
        int32_t alignment;
        float x;
    } cases[] = {{64, 97}, {32, 93}, {16, 100}, {5, 100}};
    for (const Case& c : cases) {
        QoQFntPrintf(&font, 100, 50, c.alignment, "%c", 'A');
        EXPECT_EQ(draw.x, c.x) << c.alignment;
        EXPECT_EQ(draw.y, 50.0f) << c.alignment;
    }
    EXPECT_EQ(QoQFntGetFlags(), 0u);
    EXPECT_EQ(Vertices2d().size(), 4u * 6u);
}

// Without a hook a print draws through the current font in its colour.
TEST_F(FontDraw, PrintDrawsThroughTheCurrentFont) {
    QoFontPrint("A");
    EXPECT_TRUE(Vertices2d().empty());  // no current font
    QoQFntSetCurrent(&font);
    QoQFntSetPos(nullptr, 30, 40, 0);
    QoFontSetColour(0xFF405060u);
    QoFontPrint("AA");
    const std::vector<const float*> v = Vertices2d();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0][0], 30.0f);
    EXPECT_EQ(v[6][0], 36.0f);
    EXPECT_EQ(draw.colour, 0xFF405060u);
}

// 3-D text: two triangles a glyph in the material's list, y up from the
// baseline cell bottom, texture coordinates over the texture's real size, the
// y scale not halved.
TEST_F(FontDraw, ThreeDTextUsesTheWorldAndTheTextureSize) {
    static QoTexture texture;
    texture = QoTexture{};
    texture.width = 128;
    texture.height = 64;
    material->textureHandle = QoTexTableAdd(&texture, nullptr, 0);
    QoQFntSetCurrent(&font);
    QoQFntPushFlags(kQoQFntFlag3D);
    QoQFntSetScale(nullptr, 1, 2);
    QoQFntPopFlags();
    EXPECT_EQ(draw.scaleY, 2.0f);
    QoMtxSetIdentity(&draw.world);
    draw.world.m[3][0] = 7;
    draw.x = 10, draw.y = 40, draw.z = 5;
    QoQFntDrawString3D(nullptr, "A1");
    EXPECT_EQ(QoQFntGetFlags(), 0u);
    const QoDrawList& list = material->renderList->list;
    ASSERT_GE(list.count, 2);
    const QoDrawCmd& d = list.current[list.count - 1];
    ASSERT_EQ(d.code, kQoCmdDrawMeshFaded);
    const std::vector<const float*> v = VerticesOf(d);
    ASSERT_EQ(v.size(), 12u);
    const uint16_t uv = QoPrimVtxDescs[kQfntDrawFormat].uv / 4;
    struct Corner {
        int i;
        float x, y, z, u, vv;
    } corners[] = {{0, 10, 40, 5, 65 / 128.0f, 100 / 64.0f},  {4, 15, 8, 5, 70 / 128.0f, 116 / 64.0f},
                   {6, 16, 40, 5, 49 / 128.0f, 100 / 64.0f},  {10, 18, 8, 5, 51 / 128.0f, 116 / 64.0f}};
    for (const Corner& c : corners) {
        EXPECT_EQ(v[c.i][0], c.x) << c.i;
        EXPECT_EQ(v[c.i][1], c.y) << c.i;
        EXPECT_EQ(v[c.i][2], c.z) << c.i;
        EXPECT_FLOAT_EQ(v[c.i][uv], c.u) << c.i;
        EXPECT_FLOAT_EQ(v[c.i][uv + 1], c.vv) << c.i;
    }
    const QoDrawCmd& w = list.current[list.count - 2];
    ASSERT_EQ(w.code, kQoCmdWorldPrev);
    EXPECT_EQ(static_cast<const QoWorldPrevRecord*>(w.data)->current.m[0][3], 7.0f);  // transposed
}

// The box: advances 3 + spacing 1 = 4 a glyph, space 4 + 1 = 5. "BBB  BBB
// BBB" in a box of 40: a word is 12 wide; the second word is taken (12 + 12
// + 0 gaps x 5 <= 40), the third not (24 + 12 + 1 x 5 > 40). The first line
// is justified to 40 (largest stretch 2); the last is not stretched.
TEST_F(FontDraw, BoxLinesAreWrappedAndJustified) {
    const auto Glyphs = [](const char* t) {
        std::vector<uint16_t> g;
        for (; *t; ++t)
            g.push_back(uint16_t(uint8_t(*t)));
        g.push_back(0);
        return g;
    };
    for (auto& gl : glyphs)
        gl.advance = 3;
    font.letterSpacing = 1;
    QoQFntSetSpaceWidth(0);
    QoQFntSetFitLimits(1, 2);
    QoPrimSetScreenMode(2);  // x + 1, y x 0.5 + 1 - ascent; line heights as measured
    std::vector<uint16_t> text = Glyphs("BBB  BBB BBB");
    const float height = QoQFntDrawBox(&font, text.data(), 100, 50, 0, 1, 2, 40, 1.5f, 0xFF00FF00u, nullptr);
    EXPECT_EQ(height, 1.5f * 2 * 16);  // two lines of the y scale 1 x 16
    std::vector<LineSeen> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].vertices, 36u);  // six glyphs
    EXPECT_EQ(lines[0].x0, 101.0f);
    EXPECT_EQ(lines[0].y0, 50 * 0.5f + 1 - 12);
    // Justified: x scaled by F = 40 / (24 + 5), the space width (40 - 24 F)
    // x 4 / (5 F) = 4, so the last glyph ends one letter spacing x F short
    // of 40.
    const float F = 40.0f / 29.0f;
    EXPECT_NEAR(lines[0].x1, 101 + 40 - F, 1e-3);
    EXPECT_EQ(lines[1].y0, (50 + 1.5f * 16) * 0.5f + 1 - 12);
    EXPECT_EQ(lines[1].x1, 101 + 11.0f);  // not stretched: 3 glyphs of 4, less the last spacing
    EXPECT_EQ(draw.colour, 0xFF00FF00u);
    EXPECT_EQ(QoQFntGetSpaceWidth(), 0.0f);  // restored
    EXPECT_EQ(font.letterSpacing, 1.0f);
}

// A word wider than the box is split at the glyph that overflows; a space
// before punctuation is dropped; the largest squeeze lets a line hold more.
TEST_F(FontDraw, BoxSplitsOverlongWordsAndKeepsPunctuation) {
    QoPrimSetScreenMode(2);
    for (auto& gl : glyphs)
        gl.advance = 3;
    std::vector<uint16_t> text;
    for (int i = 0; i < 15; ++i)
        text.push_back('B');
    text.push_back(0);
    EXPECT_EQ(QoQFntDrawBox(&font, text.data(), 0, 0, 0, 1, 2, 40, 1, 0xFFFFFFFFu, nullptr), 2 * 16.0f);
    std::vector<LineSeen> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);  // 10 glyphs (40 wide), then 5
    EXPECT_EQ(lines[0].vertices, 60u);
    EXPECT_EQ(lines[1].vertices, 30u);
    const uint16_t punct[] = {'B', 'B', ' ', '!', ' ', 'B', 0};
    QoQFntDrawBox(&font, punct, 0, 0, 0, 1, 2, 40, 1, 0xFFFFFFFFu, nullptr);
    lines = Lines();
    ASSERT_EQ(lines.size(), 3u);  // one line: "BB!" and "B"
    EXPECT_EQ(lines[2].vertices, 4u * 6u);
    // Words of 20 and 16 in 30: two lines, or one with a squeeze of 1.25.
    const uint16_t two[] = {'B', 'B', 'B', 'B', 'B', ' ', 'B', 'B', 'B', 'B', 0};
    EXPECT_EQ(QoQFntDrawBox(&font, two, 0, 0, 0, 1, 2, 30, 1, 0xFFFFFFFFu, nullptr), 2 * 16.0f);
    QoQFntSetFitLimits(1.25f, 1);
    EXPECT_EQ(QoQFntDrawBox(&font, two, 0, 0, 0, 1, 2, 30, 1, 0xFFFFFFFFu, nullptr), 16.0f);
}

}  // namespace
