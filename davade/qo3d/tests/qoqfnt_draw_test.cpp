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
#include "davade/qo3d/qoview.h"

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

}  // namespace
