#include "davade/qo3d/qofont.h"

#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qowstr.h"

namespace {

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
    float squeeze, fitStretch;
};

constexpr TextState kStartState = {nullptr, 0,           {},      0,    1.0f, 1.0f, 0.0f, 0.0f,
                                   0.0f,    0xFFFFFFFFu, nullptr, 0.0f, 1.0f, 1.0f, 1.0f};
constinit TextState g_text = kStartState;

}  // namespace

void QoQFntSetFlags(uint32_t flags) { g_text.flags = flags; }
uint32_t QoQFntGetFlags() { return g_text.flags; }

void QoQFntPushFlags(uint32_t flags) {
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
    if (font && font->scaleX && font->scaleY) {
        *font->scaleX = g_text.scaleX;
        *font->scaleY = g_text.scaleY;
    }
}

// ---------------------------------------------------------------------------
// Glyphs and measuring

uint16_t QoQFntGlyphIndex(const QoQFntMapEntry* map, int32_t count, uint16_t code) {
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

uint16_t FontGlyphOrQuestion(const QoQFnt* font, uint16_t code) {
    const uint16_t g = QoQFntCharGlyph(font, code);
    return g == kQoQFntNoGlyph ? QoQFntCharGlyph(font, '?') : g;
}

float FontAdvance(const QoQFnt* font, uint16_t glyph) {
    return glyph < uint32_t(font->glyphCount) && font->glyphs ? font->glyphs[glyph].advance : 0.0f;
}

// The advance of one glyph as measuring and drawing take it.
float FontGlyphAdvance(const QoQFnt* font, uint16_t glyph) {
    if (glyph == ' ' && g_text.spaceSetting != 0.0f)
        return g_text.spaceSetting;
    if ((g_text.flags & kQoQFntFlagDigitCells) && glyph >= '0' && glyph <= '9')
        return FontAdvance(font, '0');
    return FontAdvance(font, glyph);
}

float FontScaleX(const QoQFnt* font) {
    float s = font->scaleX ? *font->scaleX : 1.0f;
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
        const uint16_t g = QoQFntCharGlyph(font, *text);
        *text = g == kQoQFntNoGlyph ? kQoQFntMissingGlyph : g;
    }
}

float QoQFntKern(const QoQFntKerning* kerning, int32_t first, int32_t second) {
    if (!kerning || !kerning->pairs)
        return 0.0f;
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
        if (font->kerning && next > text)
            k = QoQFntKern(font->kerning, int8_t(next[-1]), int8_t(*next));
        sum += font->letterSpacing + k + a;
        text = next > text ? next : text + 1;
    }
    return QoPrimGetInvScaleX() * sum * FontScaleX(font);
}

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
    if (!font || font->glyphHeight == 0.0f || !font->scaleX || !font->scaleY)
        return;
    const float e = height * 18.0f / font->glyphHeight;
    const uint16_t m = QoQFntCharGlyph(font, 'M');
    const float advance = m == kQoQFntNoGlyph ? 0.0f : FontAdvance(font, m);
    if (advance != 0.0f)
        *font->scaleX = width * 7.0f / advance;
    else if (height != 0.0f)
        *font->scaleX = e / height;
    *font->scaleY = e * 0.5f;
}

void QoQFntPlace(QoQFnt* font, float x, float y, float z) {
    if (!font)
        font = g_text.font;
    if (!font || !font->draw)
        return;
    if (QoPrimGetScreenMode() != 4) {
        float sx, sy, ox, oy;
        QoPrimGetScreenTransform(&sx, &sy, &ox, &oy);
        x = x * sx + ox;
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

void QoFontPrint(const char* text) {
    if (!text || !g_text.hook)
        return;
    QoFontPrintRecord print = {text,          g_text.x,      g_text.y,     g_text.z,
                               g_text.colour, g_text.scaleX, g_text.scaleY};
    g_text.hook(&print);
}

void QoFontSetPrintHook(QoFontPrintHook hook) { g_text.hook = hook; }

void QoFontResetForTests() { g_text = kStartState; }

void QoQFntInit(uintptr_t*, uintptr_t*) {}
