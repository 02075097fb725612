/*
 * Keeps one shared text state and uses it to measure, place and draw bitmap-font text through the
 * prim layer. UTF-8 or 16-bit text is first turned into 0-terminated strings of glyph numbers, and
 * those are then measured or drawn as textured quads. Functions taking a font fall back to the
 * current one when given null, except for the spacing setter and the map lookup. A font's scales
 * and pen live behind its own pointers, so set the scale before placing, because placing subtracts
 * the scaled ascent. The text box builds on the same measuring and drawing calls by changing the x
 * scale and the space setting for each line. All of this state is unguarded, so calls must not
 * overlap between threads.
 */
#include "davade/qo3d/qofont.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qocore/qowstr.h"

#include "davade/qomath/qomtx.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// One instance serves every font. The scale, position and colour here are those handed to the
// print hook; drawing reads the scale and pen from the font's own record, and the colour from its
// draw block.
struct TextState {
    QoQFnt* font;
    uint32_t flags;
    uint32_t stack[kQoQFntFlagDepth];
    int32_t depth;
    float scaleX, scaleY;
    float x, y, z;
    uint32_t colour;
    QoFontPrintHook hook;
    float spaceSetting;  // 0: each font's own space width
    float stretch;
    // Both are at least 1 and are used only by the text box: squeeze is how far a line may overrun
    // the box before it is scaled down, fitStretch the largest widening of a line with several
    // words.
    float squeeze, fitStretch;
};

// Also the value the reset for tests copies back, so a new field needs its start value here in the
// same position.
constexpr TextState kStartState = {nullptr, 0,           {},      0,    1.0f, 1.0f, 0.0f, 0.0f,
                                   0.0f,    0xFFFFFFFFu, nullptr, 0.0f, 1.0f, 1.0f, 1.0f};
constinit TextState g_text = kStartState;

}  // namespace

void QoQFntSetFlags(uint32_t flags) { g_text.flags = flags; }
uint32_t QoQFntGetFlags() { return g_text.flags; }

void QoQFntPushFlags(uint32_t flags) {
    // The new flags are set even when the stack is full; only the saving is skipped.
    if (g_text.depth < kQoQFntFlagDepth)
        g_text.stack[g_text.depth++] = g_text.flags;
    g_text.flags = flags;
}

void QoQFntPopFlags() {
    if (g_text.depth > 0)
        g_text.flags = g_text.stack[--g_text.depth];
}

QoQFnt* QoQFntSetCurrent(QoQFnt* font) {
    if (font)
        g_text.font = font;
    return g_text.font;
}

// After this the setting is normally not zero, so the copied width applies to whichever font is
// measured or drawn next, until it is set to 0 again.
void QoQFntSet(const QoQFnt* font) {
    if (!font)
        font = g_text.font;
    if (font)
        g_text.spaceSetting = font->spaceWidth;
}

QoQFnt* QoQFntGetCurrent() { return g_text.font; }

void QoQFntSetScale(QoQFnt* font, float x, float y) {
    g_text.scaleX = x;
    g_text.scaleY = (g_text.flags & kQoQFntFlag3D) ? y : y * 0.5f;
    if (!font)
        font = g_text.font;
    // Both pointers must be there, or neither scale is written.
    if (font && font->scaleX && font->scaleY) {
        *font->scaleX = g_text.scaleX;
        *font->scaleY = g_text.scaleY;
    }
}

// ---------------------------------------------------------------------------
// Glyphs and measuring

uint16_t QoQFntGlyphIndex(const QoQFntMapEntry* map, int32_t count, uint16_t code) {
    // Comparing with the last entry is enough to reject codes beyond the map, because it is sorted
    // by code. The bisection depends on the same order.
    if (!map || count <= 0 || code > map[count - 1].code)
        return kQoQFntNoGlyph;
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (map[mid].code == code)
            return map[mid].glyph;
        if (map[mid].code < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return kQoQFntNoGlyph;
}

uint16_t QoQFntCharGlyph(const QoQFnt* font, uint16_t code) {
    return font ? QoQFntGlyphIndex(font->map, font->mapCount, code) : kQoQFntNoGlyph;
}

namespace {

const QoQFnt* FontOrCurrent(const QoQFnt* font) { return font ? font : g_text.font; }

// Can still return kQoQFntNoGlyph, when the font is null or has no question mark either.
uint16_t FontGlyphOrQuestion(const QoQFnt* font, uint16_t code) {
    const uint16_t g = QoQFntCharGlyph(font, code);
    return g == kQoQFntNoGlyph ? QoQFntCharGlyph(font, '?') : g;
}

float FontAdvance(const QoQFnt* font, uint16_t glyph) {
    // The range test also turns kQoQFntNoGlyph into a zero advance for any font of fewer than
    // 65536 glyphs.
    return glyph < uint32_t(font->glyphCount) && font->glyphs ? font->glyphs[glyph].advance : 0.0f;
}

// The advance of one glyph as measuring and drawing take it.
float FontGlyphAdvance(const QoQFnt* font, uint16_t glyph) {
    // The tests here compare glyph numbers with character codes, so they rely on the space and the
    // digits having their own codes as glyph numbers.
    if (glyph == ' ' && g_text.spaceSetting != 0.0f)
        return g_text.spaceSetting;
    // With this flag a changing number keeps its width, since each digit takes the advance of "0".
    if ((g_text.flags & kQoQFntFlagDigitCells) && glyph >= '0' && glyph <= '9')
        return FontAdvance(font, '0');
    return FontAdvance(font, glyph);
}

float FontScaleX(const QoQFnt* font) {
    float s = font->scaleX ? *font->scaleX : 1.0f;
    // The text stretch belongs to 2-D text only; the drawing code applies the same rule from its
    // own flags argument.
    if (!(g_text.flags & kQoQFntFlag3D))
        s *= g_text.stretch;
    return s;
}

}  // namespace

int32_t QoQFntStrToGlyphs(const QoQFnt* font, const char* text, uint16_t* out, int32_t outCount) {
    if (!out || outCount <= 0)
        return 0;
    int32_t n = 0;
    font = FontOrCurrent(font);
    // Stopping at outCount - 1 keeps the last entry for the terminator. Null text gives an empty
    // string.
    while (text && *text && n < outCount - 1) {
        char16_t c = 0;
        text = QoUtf8DecodeChar(&c, text);
        out[n++] = FontGlyphOrQuestion(font, uint16_t(c));
    }
    out[n] = 0;
    return n;
}

void QoQFntGlyphsFromWide(const QoQFnt* font, uint16_t* text) {
    font = FontOrCurrent(font);
    for (; text && *text; ++text) {
        // The replacement is the fixed number 63, not a lookup of the question mark, so this also
        // works without a font.
        const uint16_t g = QoQFntCharGlyph(font, *text);
        *text = g == kQoQFntNoGlyph ? kQoQFntMissingGlyph : g;
    }
}

float QoQFntKern(const QoQFntKerning* kerning, int32_t first, int32_t second) {
    if (!kerning || !kerning->pairs)
        return 0.0f;
    // A linear scan, so the pairs need no order and the first match wins.
    for (int32_t i = 0; i < kerning->count; ++i)
        if (kerning->pairs[i].first == first && kerning->pairs[i].second == second)
            return kerning->pairs[i].amount;
    return 0.0f;
}

float QoQFntStrWidth(const QoQFnt* font, const char* text) {
    font = FontOrCurrent(font);
    if (!font || !text)
        return 0.0f;
    float sum = 0.0f;
    while (*text) {
        char16_t c = 0;
        const char* next = QoUtf8DecodeChar(&c, text);
        const float a = FontGlyphAdvance(font, FontGlyphOrQuestion(font, uint16_t(c)));
        float k = 0.0f;
        // Kerning is looked up by the bytes on either side of the character boundary, read as
        // signed. For "AV" the pair is (65, 86), and the last character is paired with the
        // terminating 0.
        if (font->kerning && next > text)
            k = QoQFntKern(font->kerning, int8_t(next[-1]), int8_t(*next));
        sum += font->letterSpacing + k + a;
        // Steps at least one byte even if the decoder does not move, so the loop ends.
        text = next > text ? next : text + 1;
    }
    return QoPrimGetInvScaleX() * sum * FontScaleX(font);
}

// Kerning here goes by glyph number, the last glyph being paired with 0. Letter spacing is counted
// after every glyph, the last included: two glyphs of advance 6 with spacing 1 give 14 before
// scaling.
float QoQFntGlyphsWidth(const QoQFnt* font, const uint16_t* glyphs) {
    font = FontOrCurrent(font);
    if (!font || !glyphs)
        return 0.0f;
    float sum = 0.0f;
    for (; *glyphs; ++glyphs) {
        const uint16_t g = *glyphs;
        const float a = g == kQoQFntNoGlyph ? 0.0f : FontGlyphAdvance(font, g);
        const float k = font->kerning ? QoQFntKern(font->kerning, g, glyphs[1]) : 0.0f;
        sum += font->letterSpacing + k + a;
    }
    return QoPrimGetInvScaleX() * sum * FontScaleX(font);
}

float QoQFntLineHeight(const QoQFnt* font) {
    font = FontOrCurrent(font);
    if (!font)
        return 0.0f;
    return (font->scaleY ? *font->scaleY : 1.0f) * font->glyphHeight * QoPrimGetInvScaleY();
}

float QoQFntAscent(const QoQFnt* font) {
    font = FontOrCurrent(font);
    if (!font)
        return 0.0f;
    return (font->scaleY ? *font->scaleY : 1.0f) * font->ascent * QoPrimGetInvScaleY();
}

void QoQFntSetSpaceWidth(float width) { g_text.spaceSetting = width; }
float QoQFntGetSpaceWidth() { return g_text.spaceSetting; }

void QoQFntSetSpacing(QoQFnt* font, float spacing) {
    if (font)
        font->letterSpacing = spacing;
}

void QoQFntSetTextStretch(float factor) { g_text.stretch = factor; }

// A limit of 1 allows no change. With squeeze 1.25, a box 100 wide accepts a line of up to 125,
// which is then drawn at a scale of 0.8 to fit.
void QoQFntSetFitLimits(float squeeze, float stretch) {
    g_text.squeeze = squeeze < 1.0f ? 1.0f : squeeze;
    g_text.fitStretch = stretch < 1.0f ? 1.0f : stretch;
}

void QoQFntGetFitLimits(float* squeeze, float* stretch) {
    *squeeze = g_text.squeeze;
    *stretch = g_text.fitStretch;
}

void QoQFntSetSize(QoQFnt* font, float width, float height) {
    if (!font)
        font = g_text.font;
    // The scales are written directly and the glyph height is a divisor, so all of them are
    // checked first.
    if (!font || font->glyphHeight == 0.0f || !font->scaleX || !font->scaleY)
        return;
    // The x scale is set from the advance of "M". With glyph height 18, M advance 14 and a size of
    // 1 by 1, e is 1, x becomes 7 / 14 = 0.5 and y becomes 0.5. If "M" has no advance, x becomes
    // 18 / glyphHeight, or stays as it was when the height is 0. The y scale is halved whatever
    // the flags, and the shared scale given to the print hook is not touched.
    const float e = height * 18.0f / font->glyphHeight;
    const uint16_t m = QoQFntCharGlyph(font, 'M');
    const float advance = m == kQoQFntNoGlyph ? 0.0f : FontAdvance(font, m);
    if (advance != 0.0f)
        *font->scaleX = width * 7.0f / advance;
    else if (height != 0.0f)
        *font->scaleX = e / height;
    *font->scaleY = e * 0.5f;
}

// Moves only the font's pen. The position the print hook sees changes through QoQFntSetPos alone.
void QoQFntPlace(QoQFnt* font, float x, float y, float z) {
    if (!font)
        font = g_text.font;
    if (!font || !font->draw)
        return;
    if (QoPrimGetScreenMode() != 4) {
        float sx, sy, ox, oy;
        QoPrimGetScreenTransform(&sx, &sy, &ox, &oy);
        x = x * sx + ox;
        // Turns the baseline into the top of the cell, which is where drawing starts. A later
        // change of scale does not move the pen, so place again after one.
        y = y * sy + oy - (font->scaleY ? *font->scaleY : 1.0f) * font->ascent;
    }
    font->draw->x = x;
    font->draw->y = y;
    font->draw->z = z;
}

void QoQFntSetPos(QoQFnt* font, float x, float y, float z) {
    g_text.x = x;
    g_text.y = y;
    g_text.z = z;
    QoQFntPlace(font, x, y, z);
}

void QoQFntSet2D(const QoQFnt* font) {
    QoQFntPushFlags(kQoQFntFlag2D);
    QoQFntSet(font);
    QoQFntPopFlags();
}

void QoQFntSetScale2D(QoQFnt* font, float x, float y) {
    QoQFntPushFlags(kQoQFntFlag2D);
    QoQFntSetScale(font, x, y);
    QoQFntPopFlags();
}

void QoQFntSetPos2D(QoQFnt* font, float x, float y, float z) {
    QoQFntPushFlags(kQoQFntFlag2D);
    QoQFntSetPos(font, x, y, z);
    QoQFntPopFlags();
}

void QoFontSetColour(uint32_t argb) { g_text.colour = argb; }

void QoQFntSetColour(QoQFnt* font, uint32_t colour) {
    if (!font)
        font = g_text.font;
    if (font && font->draw)
        font->draw->colour = colour;
}

void QoQFntSetMatrix(QoQFnt* font, const QoMtx* world) {
    if (!font)
        font = g_text.font;
    if (font && font->draw && world)
        font->draw->world = *world;
}

namespace {
// A variant's storage: its draw block, record and scales in one piece.
struct alignas(16) QoFontVariant {
    QoQFntDrawBlock draw;
    QoQFnt font;
    float scaleX, scaleY;
};
}  // namespace

// Returns a font that can be scaled, coloured and placed without disturbing the base. The cursor
// moves only on success.
QoQFnt* QoQFntMakeVariant(const QoQFnt* base, int32_t, int32_t, uintptr_t* cursor, uintptr_t end) {
    if (!base || !cursor)
        return nullptr;
    // Rounds up to a multiple of 16, as the storage's alignment demands: 0x1001 becomes 0x1010.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches the rounding wrapping past the top of the address range. The second
    // must come before the subtraction, which would otherwise wrap as unsigned.
    if (at < *cursor || at > end || end - at < sizeof(QoFontVariant))
        return nullptr;
    auto* v = new (reinterpret_cast<void*>(at)) QoFontVariant{};
    // Copies the record with its pointers, so the glyph tables, map, kerning and material must
    // outlive the variant. Later changes to the base's letter spacing do not reach it.
    v->font = *base;
    v->scaleX = base->scaleX ? *base->scaleX : 1.0f;
    v->scaleY = base->scaleY ? *base->scaleY : 1.0f;
    // The scale pointers must be redirected after the copy, or scaling the variant would scale the
    // base as well.
    v->font.scaleX = &v->scaleX;
    v->font.scaleY = &v->scaleY;
    if (base->draw)
        v->draw = *base->draw;
    else
        QoMtxSetIdentity(&v->draw.world);
    v->font.draw = &v->draw;
    // The base keeps its textures: a variant releases none.
    for (int32_t& handle : v->font.textures)
        handle = 0;
    *cursor = at + sizeof(QoFontVariant);
    return &v->font;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

constexpr int32_t kQoFontTextMax = 1024;  // formatted text and glyph strings, with the terminator
constexpr int32_t kQoFontVtxFormat = 37;

// Used both to count the quads and to emit them. The two passes must agree, because the vertex
// count is fixed when the primitive is opened.
bool FontDrawable(const QoQFnt* font, uint16_t glyph) {
    return glyph != ' ' && glyph < uint32_t(font->glyphCount) && font->glyphs;
}

// One glyph's quad: a rectangle of two corners in 2-D, two triangles in 3-D.
void FontQuad(bool d3, uint32_t colour, float x0, float y0, float x1, float y1, float z, float u0,
              float v0, float u1, float v1) {
    // Two vertices here and six below match the counts that QoQFntDrawGlyphs opens its primitives
    // with.
    if (!d3) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, u0, v0);
        QoPrimVtxPos2D(0, x0, y0, z);
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, u1, v1);
        QoPrimVtxPos2D(0, x1, y1, z);
        return;
    }
    // y0 is the bottom in 3-D: the top corners take v0.
    const float corners[6][4] = {{x0, y1, u0, v0}, {x1, y1, u1, v0}, {x0, y0, u0, v1},
                                 {x1, y1, u1, v0}, {x1, y0, u1, v1}, {x0, y0, u0, v1}};
    for (const auto& k : corners) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxUV(0, k[2], k[3]);
        QoPrimVtxPos(0, k[0], k[1], z);
    }
}

}  // namespace

// Works in two passes: it counts the visible glyphs to open a primitive of the exact size, then
// walks the string again emitting quads and moving a local pen. The font's stored pen does not
// move, so a second draw starts at the same place. The mode and the digit cells come from the
// flags argument, not from the shared flags.
void QoQFntDrawGlyphs(QoQFnt* font, const uint16_t* glyphs, uint32_t flags) {
    if (!font)
        font = g_text.font;
    if (!font || !font->draw || !glyphs || !*glyphs)
        return;
    const bool d3 = flags & kQoQFntFlag3D;
    float f = font->scaleX ? *font->scaleX : 1.0f;
    if (!d3)
        f *= g_text.stretch;
    // The texture size in texels (1 x 1 without a texture).
    const int32_t texture = font->material ? font->material->textureHandle : 0;
    // Falls back to 1 because the texel coordinates are divided by these sizes.
    const float w = QoTexWidth(texture) > 0 ? float(QoTexWidth(texture)) : 1.0f;
    const float h = QoTexHeight(texture) > 0 ? float(QoTexHeight(texture)) : 1.0f;
    const float cell = (font->scaleY ? *font->scaleY : 1.0f) * font->glyphHeight;
    // Already multiplied by the x scale, like the other advances in the loop below.
    const float space = (g_text.spaceSetting != 0.0f ? g_text.spaceSetting : font->spaceWidth) * f;
    uint32_t count = 0;
    for (const uint16_t* g = glyphs; *g; ++g)
        count += FontDrawable(font, *g);
    QoQFntDrawBlock& block = *font->draw;
    // A string of spaces alone opens no primitive, and the matching test at the end then closes
    // none.
    if (count > 0) {
        const uint8_t* open =
            d3 ? QoPrim3dBegin(kQoPrimTypeTriList, kQoFontVtxFormat, font->material, &block.world,
                               6 * count, 0, 0, nullptr)
               : QoPrim2dBegin(kQoPrimTypeRectList, kQoFontVtxFormat, font->material, 2 * count, 0);
        if (!open)
            return;
    }
    float x = block.x;
    const float y = block.y, z = block.z;
    for (; *glyphs; ++glyphs) {
        const uint16_t g = *glyphs;
        const bool drawn = FontDrawable(font, g);
        float c = g == ' ' ? space : drawn ? font->glyphs[g].advance * f : 0.0f;
        float x0 = x;
        // Sets a narrow digit against the right edge of its cell. If "0" is 8 wide and "1" is 5,
        // the quad runs from x + 3 to x + 8 and the pen moves by 8. The shift has to be worked out
        // before c is replaced by the cell width.
        if ((flags & kQoQFntFlagDigitCells) && g >= '0' && g <= '9') {
            const float c0 = FontAdvance(font, '0') * f;
            x0 = x + (c0 - c);
            c = c0;
        }
        if (drawn) {
            const QoQFntGlyph& gl = font->glyphs[g];
            // The pen marks the top of the cell in both modes. In 2-D y grows downwards, so the
            // cell spans y to y + cell; in 3-D it grows upwards, so the cell spans y - cell to y.
            const float y0 = d3 ? y - cell : y, y1 = d3 ? y : y + cell;
            FontQuad(d3, block.colour, x0, y0, x + c, y1, z, gl.x / w, gl.y / h,
                     (gl.x + gl.advance) / w, (gl.y + font->glyphHeight) / h);
        }
        const float k = font->kerning ? QoQFntKern(font->kerning, g, glyphs[1]) : 0.0f;
        // c is already scaled, so only the spacing and the kerning are multiplied by f.
        x += (font->letterSpacing + k) * f + c;
    }
    if (count > 0) {
        if (d3)
            QoPrim3dEnd(0);
        else
            QoPrim2dEnd(0);
    }
}

void QoQFntDraw2D(QoQFnt* font, const uint16_t* glyphs) {
    QoQFntPushFlags(kQoQFntFlag2D);
    // Passes the 2-D bit alone, so digit cells do not apply here even if the caller had them set.
    QoQFntDrawGlyphs(font, glyphs, kQoQFntFlag2D);
    QoQFntPopFlags();
}

void QoQFntDraw3D(QoQFnt* font, const uint16_t* glyphs) {
    QoQFntPushFlags(kQoQFntFlag3D);
    QoQFntDrawGlyphs(font, glyphs, kQoQFntFlag3D);
    QoQFntPopFlags();
}

// Draws at the pen, colour and world matrix already in the draw block; at most 1023 glyphs are
// taken.
void QoQFntDrawString3D(QoQFnt* font, const char* text) {
    uint16_t glyphs[kQoFontTextMax];
    QoQFntPushFlags(kQoQFntFlag3D);
    QoQFntStrToGlyphs(font, text, glyphs, kQoFontTextMax);
    QoQFntDrawGlyphs(font, glyphs, kQoQFntFlag3D);
    QoQFntPopFlags();
}

// Measures under the flags in force, so the text stretch is left out while the 3-D flag is set.
// The argument list is used up; a caller that needs it again must copy it first.
float QoQFntStrWidthF(QoQFnt* font, const char* format, va_list args) {
    char text[kQoFontTextMax];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    return QoQFntStrWidth(font, text);
}

void QoQFntPrintf(QoQFnt* font, float x, float y, int32_t alignment, const char* format, ...) {
    if (!font)
        font = g_text.font;
    // Returns before the push, so every path keeps the flag stack balanced.
    if (!font || !format)
        return;
    // Pushed before measuring, so that the width includes the text stretch just as the 2-D drawing
    // does.
    QoQFntPushFlags(kQoQFntFlag2D);
    char text[kQoFontTextMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const float width = QoQFntStrWidth(font, text);
    // The shift is cut to whole units. For a width of 51.7, alignment 32 moves x back by 51 and
    // alignment 64 by 25.
    if (alignment == 32)
        x -= float(int32_t(width));
    else if (alignment == 64)
        x -= float(int32_t(width) / 2);
    QoQFntPlace(font, x, y, 0.0f);
    uint16_t glyphs[kQoFontTextMax];
    QoQFntStrToGlyphs(font, text, glyphs, kQoFontTextMax);
    QoQFntDrawGlyphs(font, glyphs, kQoQFntFlag2D);
    QoQFntPopFlags();
}

// With a hook this needs no font, and the hook gets the position as it was set, before any screen
// conversion. The drawn path uses the font's own pen, and the shared colour overwrites the one in
// the draw block.
void QoFontPrint(const char* text) {
    if (!text)
        return;
    if (g_text.hook) {
        // The record lives on this stack frame and points at the caller's text, so a hook that
        // wants to keep either must copy it.
        QoFontPrintRecord print = {text,          g_text.x,      g_text.y,     g_text.z,
                                   g_text.colour, g_text.scaleX, g_text.scaleY};
        g_text.hook(&print);
        return;
    }
    QoQFnt* font = g_text.font;
    if (!font || !font->draw)
        return;
    font->draw->colour = g_text.colour;
    uint16_t glyphs[kQoFontTextMax];
    QoQFntStrToGlyphs(font, text, glyphs, kQoFontTextMax);
    QoQFntDrawGlyphs(font, glyphs, g_text.flags);
}

void QoFontSetPrintHook(QoFontPrintHook hook) { g_text.hook = hook; }

// Resets the shared state only; scales and pens stored in font records keep their values.
void QoFontResetForTests() { g_text = kStartState; }

// ---------------------------------------------------------------------------
// The text box

namespace {

constexpr int32_t kQoFontBoxLine = 256;  // glyphs of a line, with the terminator

// Compares glyph numbers because the box works on converted text. A mark the font lacks is looked
// up as the question mark, which is in the list anyway.
bool FontBoxPunct(const QoQFnt* font, uint16_t g) {
    static constexpr uint16_t kPunct[] = {'!', ',', '.', '?'};
    for (uint16_t c : kPunct)
        if (g == FontGlyphOrQuestion(font, c))
            return true;
    return false;
}

// The width of n glyphs from g.
float FontBoxWidth(const QoQFnt* font, const uint16_t* g, int32_t n) {
    // The run is copied so that it can be given a terminator; the caller's string is never written
    // to. Runs are cut at 255 glyphs.
    uint16_t run[kQoFontBoxLine];
    n = n < kQoFontBoxLine - 1 ? n : kQoFontBoxLine - 1;
    std::memcpy(run, g, size_t(n) * 2);
    run[n] = 0;
    return QoQFntGlyphsWidth(font, run);
}

}  // namespace

// Each pass of the outer loop gathers words for one line at full scale, works out a scale and a
// space width that fit it to the box, then places and draws it. The font must have both scale
// pointers, since they are used unchecked. Whether scaleY is halved depends on the caller's flags,
// even when a world matrix is given.
float QoQFntDrawBox(QoQFnt* font, const uint16_t* glyphs, float x, float y, float z, float scaleX,
                    float scaleY, float boxWidth, float lineSpacing, uint32_t colour,
                    const QoMtx* world) {
    if (!font)
        font = g_text.font;
    if (!font || !font->draw || !glyphs)
        return 0.0f;
    // These two are put back at the end. The colour, scales, pen and any world matrix stay as the
    // box left them.
    const float savedSpace = g_text.spaceSetting, savedSpacing = font->letterSpacing;
    // Takes the font's own width when the setting is 0, because the justification below scales S
    // and needs the real value.
    const float S = g_text.spaceSetting != 0.0f ? g_text.spaceSetting : font->spaceWidth;
    font->draw->colour = colour;
    QoQFntSetScale(font, scaleX, scaleY);
    g_text.spaceSetting = S;
    const uint16_t oneSpace[] = {' ', 0};
    // The width of one space at full scale, in the same units as boxWidth and with letter spacing
    // included.
    const float v = QoQFntGlyphsWidth(font, oneSpace);
    if (world)
        font->draw->world = *world;
    const float L = QoQFntLineHeight(font);
    const uint16_t hyphen = FontGlyphOrQuestion(font, '-');
    const float B = boxWidth;
    int32_t lines = 0;
    const uint16_t* p = glyphs;
    while (*p == ' ')
        ++p;
    while (*p) {
        *font->scaleX = scaleX;  // every line starts from the full x scale
        // The line's words, joined by one space (none after a hyphen).
        uint16_t line[kQoFontBoxLine];
        int32_t used = 0, words = 0, gaps = 0;
        float wordsWidth = 0.0f;
        while (*p) {
            // One word: up to a space, the end, or a hyphen (kept); a space
            // followed by punctuation is dropped and the punctuation joins.
            uint16_t word[kQoFontBoxLine];
            int32_t n = 0, extraGaps = 0;
            const uint16_t* q = p;
            while (*q && n < kQoFontBoxLine - 1) {
                if (*q == ' ') {
                    if (q[1] && FontBoxPunct(font, q[1])) {
                        ++q;
                        ++extraGaps;
                        continue;
                    }
                    break;
                }
                word[n] = *q;
                // The n > 0 test admits the first glyph even when it alone is wider than the box,
                // so every word takes something and the loops end. With a box of 50 and glyphs of
                // 12, four fit (48) and the fifth starts the next word.
                if (n > 0 && FontBoxWidth(font, word, n + 1) > B)
                    break;  // an overlong word is split before this glyph
                ++n;
                ++q;
                // The hyphen stays with the part before it, so "well-known" can break after
                // "well-".
                if (word[n - 1] == hyphen)
                    break;
            }
            const float width = FontBoxWidth(font, word, n);
            // The first word is always taken, however wide. With a box of 100 and squeeze 1.25 the
            // limit is 125: words of 90, one gap of 5 and a new word of 25 make 120, so the word
            // joins. On a break p still points at the refused word, which opens the next line.
            if (words > 0 && wordsWidth + width + float(gaps) * v > B * g_text.squeeze)
                break;
            if (words > 0 && used > 0 && used < kQoFontBoxLine - 1 && line[used - 1] != hyphen) {
                line[used++] = ' ';
                ++gaps;
            }
            for (int32_t k = 0; k < n && used < kQoFontBoxLine - 1; ++k)
                line[used++] = word[k];
            gaps += extraGaps;
            wordsWidth += width;
            ++words;
            // Moves past the word only once it has been accepted.
            p = q;
            while (*p == ' ')
                ++p;
        }
        line[used] = 0;
        const bool last = *p == 0;
        // The line's horizontal factor, where 1 is natural width. The last line may shrink but
        // never widens.
        float F = 1.0f;
        if (last) {
            const float d = wordsWidth + v * float(gaps);
            F = d > 0.0f ? B / d : 1.0f;
            F = F < 1.0f ? F : 1.0f;
        } else if (words == 1 || gaps == 0) {
            // Without gaps to spread, the glyph scale alone fills the box: a word of 80 in a box
            // of 100 gets 1.25.
            F = wordsWidth > 0.0f ? B / wordsWidth : 1.0f;
        } else {
            F = B / (wordsWidth + v * float(gaps));
            // Once the limit cuts the factor, the width still missing goes into the spaces below.
            F = F < g_text.fitStretch ? F : g_text.fitStretch;
        }
        *font->scaleX = scaleX * F;
        // With several words, the room left after scaling them is shared among the gaps. Take a
        // box of 100, words 70, two gaps, v and S both 5, and a stretch limit of 1.1. The factor
        // 100 / 80 = 1.25 is cut to 1.1, the words take 77 and 23 remains. The setting becomes 23
        // x 5 / (5 x 1.1 x 2), about 10.45, and each space is drawn 11.5 wide.
        if (last)
            g_text.spaceSetting = F * S;
        else if (words == 1 || gaps == 0)
            g_text.spaceSetting = S;
        else
            g_text.spaceSetting = (B - wordsWidth * F) * S / (v * F * float(gaps));
        QoQFntPlace(font, x, y + float(lines) * L * lineSpacing, z);
        if (world)
            QoQFntDraw3D(font, line);
        else
            QoQFntDraw2D(font, line);
        // The next line must be measured with the natural space again, not this line's justified
        // one.
        g_text.spaceSetting = S;
        ++lines;
    }
    g_text.spaceSetting = savedSpace;
    font->letterSpacing = savedSpacing;
    // Text that is empty or only spaces draws no lines and returns 0.
    return lineSpacing * float(lines) * L;
}

// ---------------------------------------------------------------------------
// The built-in font

void QoQFntInit(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return;
    // Called without a buffer just to learn the size.
    const uint32_t size = QoQFntBuiltinImage(nullptr, 0);
    const uintptr_t at = (*cursor + 31) & ~uintptr_t(31);
    // Tests for wrapping first, then for the start lying past the end, so that the subtraction
    // cannot wrap.
    if (at < *cursor || at > *end || *end - at < size) {
        QO_WARNING("QoQFntInit: no room for the built-in font");
        return;
    }
    auto* image = reinterpret_cast<uint8_t*>(at);
    // The image is written straight into the start-up block and stays there, as the font's glyph
    // tables are read from it. The caller's cursor moves only once the font has been made.
    QoQFntBuiltinImage(image, size);
    uintptr_t next = at + size;
    const uint8_t* texture = nullptr;
    uint32_t textureSize = 0;
    QoQFnt* font = QoQFntFromImage(image, size, &next, *end, &texture, &textureSize);
    if (!font) {
        QO_WARNING("QoQFntInit: no room for the built-in font");
        return;
    }
    *cursor = next;
    // The loader takes the address of its read pointer, so it gets a copy and the end is still
    // computed from the start of the data.
    const uint8_t* t = texture;
    const int32_t handle = QoTexLoadDDS(nullptr, &t, texture + textureSize);
    font->material = QoQFntMakeMaterial(font, handle);
    // Only a warning: the font still becomes current, with a null material.
    if (!font->material)
        QO_WARNING("QoQFntInit: the built-in font has no material");
    // Kept in slot 0 so that releasing the font's textures finds it.
    font->textures[0] = handle;
    g_text.font = font;
    font->letterSpacing = 1.0f;
}
