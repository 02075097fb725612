// The built-in debug font: made at start-up in the start-up block, and a
// short string drawn through the software device lighting exactly the glyph
// texels of its drawing.
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorenderlist.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qoview.h"
#include "platform/gfx/device.h"

#include <cstring>
#include <vector>

namespace {

namespace gfx = plat::gfx;

class FontBuiltin : public mtl_test::MtlShaderTest {
protected:
    void SetUp() override {
        MtlShaderTest::SetUp();
        QoFontResetForTests();
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
    }
    void TearDown() override {
        QoFontResetForTests();
        QoTexDDSResetForTests();
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
        QoMtlShutdown();
        MtlShaderTest::TearDown();
    }
    std::vector<uint8_t> block = std::vector<uint8_t>(1 << 14);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + block.size();
};

TEST_F(FontBuiltin, InitMakesTheCurrentFontWithItsTextureAndMaterial) {
    MakeMtlDevice(16, 16, 6);
    ASSERT_EQ(QoMtlInitEx(4), 1);
    uintptr_t small = cursor + 1000;
    const uintptr_t start = cursor;
    QoSetWarningsOff(1);
    QoQFntInit(&cursor, &small);
    QoSetWarningsOff(0);
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(QoQFntGetCurrent(), nullptr);
    QoQFntInit(&cursor, &end);
    QoQFnt* font = QoQFntGetCurrent();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(cursor, start);
    EXPECT_LE(cursor, end);
    EXPECT_EQ(font->letterSpacing, 1.0f);
    EXPECT_EQ(font->kerning, nullptr);
    for (uint16_t c :
         {uint16_t(' '), uint16_t('0'), uint16_t('9'), uint16_t('?'), uint16_t('A'), uint16_t('~')})
        EXPECT_EQ(QoQFntCharGlyph(font, c), c);
    EXPECT_EQ(QoQFntCharGlyph(font, 127), kQoQFntNoGlyph);
    EXPECT_EQ(font->glyphs['A'].x, 8.0f);
    EXPECT_EQ(font->glyphs['A'].y, 32.0f);
    ASSERT_NE(font->material, nullptr);
    const int32_t handle = font->material->textureHandle;
    EXPECT_EQ(QoTexWidth(handle), 128);
    EXPECT_EQ(QoTexHeight(handle), 64);
    // The glyph texture is the font's texture slot 0; releasing the slots
    // frees it in the texture table and clears the slot, once; the material
    // made for it, which would draw whatever takes the handle next, goes
    // back to the material system.
    EXPECT_EQ(font->textures[0], handle);
    const int32_t materials = QoMtlCount();
    QoFontReleaseTextures(font);
    EXPECT_EQ(font->textures[0], 0);
    EXPECT_EQ(QoTexWidth(handle), 0);
    EXPECT_EQ(font->material, nullptr);
    EXPECT_EQ(QoMtlCount(), materials - 1);
    QoFontReleaseTextures(font);
    EXPECT_EQ(QoMtlCount(), materials - 1);
    QoFontReleaseTextures(nullptr);
    // The drawing: every glyph but the space lights something, and nothing
    // past its five columns.
    for (int32_t c = 33; c <= 126; ++c) {
        bool any = false;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                any |= QoQFntBuiltinLit(c, x, y);
        EXPECT_TRUE(any) << c;
        EXPECT_FALSE(QoQFntBuiltinLit(c, 5, 0));
    }
}

// "Hi 0?" in the built-in font at texel scale (a virtual pixel of the 640 x
// 224 screen is 1/10 x 1/14 of a pixel of the 64 x 16 target), the pen half a
// pixel into pixel (2, 3): glyph n's texel (x, y) lands on pixel (3 + 7n + x,
// 4 + y) in the draw colour and every other pixel keeps the clear colour.
TEST_F(FontBuiltin, AStringLightsExactlyItsGlyphTexels) {
    StartShaders(64, 16, 6);
    QoPrimInit();
    QoQFntInit(&cursor, &end);
    ASSERT_NE(QoQFntGetCurrent(), nullptr);
    QoPrimSetScreenMode(4);
    QoQFntSetScale(nullptr, 10, 28);
    QoQFntPlace(nullptr, 25, 49, 0.5f);
    // Red in the low byte; textured draws take a vertex colour of 0x80 as
    // full, so this shows as 0xFF8040.
    QoQFntGetCurrent()->draw->colour = 0xFF204080u;
    const char* text = "Hi 0?";
    uint16_t glyphs[16];
    QoQFntStrToGlyphs(nullptr, text, glyphs, 16);
    QoQFntDraw2D(nullptr, glyphs);

    constexpr uint32_t kClear = 0xFF102030u;
    screen_replay::Replay(kClear);
    EXPECT_EQ(QoRndrDrawState.skip, 0);

    const std::vector<uint32_t> pixels = screen_replay::Pixels(64, 16);
    int wrong = 0, lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t pixel = pixels[size_t(y) * 64 + x];
            const int n = (x - 3) / 7, gx = (x - 3) % 7, gy = y - 4;
            const bool expected = x >= 3 && n < 5 && QoQFntBuiltinLit(uint8_t(text[n]), gx, gy);
            lit += expected;
            const uint32_t want = expected ? 0xFF8040u : kClear & 0xFFFFFFu;
            if ((pixel & 0xFFFFFFu) != want && wrong++ < 8)
                ADD_FAILURE() << x << ", " << y << ": " << std::hex << pixel;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 40);
}

}  // namespace

namespace {

// A glyph drawn with a material made by QoMtlCreateTextMaterial alone shows
// its texture in the draw colour: a white 4 x 4 texture in mid grey (the
// full vertex colour of textured draws) lights its cell white.
TEST_F(FontBuiltin, TextDrawnWithATextMaterialShowsItsTexture) {
    StartShaders(16, 16, 6);
    QoPrimInit();
    gfx::Texture* t = nullptr;
    ASSERT_EQ(QoD3DCreateTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t),
              plat::kOk);
    gfx::LockedRect locked{};
    ASSERT_EQ(t->lockRect(0, &locked, nullptr, 0), plat::kOk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.bits) +
                                                      y * locked.pitch))[x] = 0xFFFFFFFFu;
    t->unlockRect(0);
    static QoTexture tex;
    tex = QoTexture{};
    tex.width = tex.height = 4;
    tex.d3dTexture = t;
    const int32_t handle = QoTexTableAdd(&tex, nullptr, 0);
    uintptr_t none = 0;
    QoMaterial* m = QoMtlCreateTextMaterial(nullptr, &none, 0, 0, handle, 0, -1);
    ASSERT_NE(m, nullptr);

    // Glyph 1, "A", the whole texture (glyph 0 would end the glyph string).
    const QoQFntGlyph glyphTable[2] = {{0, 0, 0}, {0, 0, 4}};
    const QoQFntMapEntry map = {uint16_t('A'), 1};
    QoQFntDrawBlock draw{};
    draw.colour = 0xFF808080u;
    QoQFnt font{};
    font.glyphCount = 2;
    font.mapCount = 1;
    font.glyphHeight = 4;
    font.scaleX = &draw.scaleX;
    font.scaleY = &draw.scaleY;
    font.glyphs = glyphTable;
    font.map = &map;
    font.material = m;
    font.draw = &draw;
    // Screen mode 4: a pixel of the 16 x 16 target is 40 x 14 virtual pixels.
    QoPrimSetScreenMode(4);
    QoQFntSetScale(&font, 40, 28);
    QoQFntPlace(&font, 80, 56, 0.5f);
    uint16_t glyphs[2];
    QoQFntStrToGlyphs(&font, "A", glyphs, 2);
    QoQFntDraw2D(&font, glyphs);

    screen_replay::Replay(0xFF000000u);
    EXPECT_EQ(QoRndrDrawState.skip, 0);
    const std::vector<uint32_t> pixels = screen_replay::Pixels(16, 16);
    for (int y = 4; y < 8; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(pixels[size_t(y) * 16 + x] & 0xFFFFFFu, 0xFFFFFFu) << x << ", " << y;
    EXPECT_EQ(pixels[0] & 0xFFFFFFu, 0u);
    QoD3DReleaseResource(t);
}

}  // namespace
