/*
 * Prints UTF-8 text that may hold [[tag]] button names and ~ colour codes. ApiText_PrintEx expands
 * the tags, measures the whole line in the text font, places it by the flags, then cuts it into
 * runs of one colour and one kind, letters or icons, which ApiText_PrintRun draws while x moves on
 * by each width. Icons come from the button font but are measured in the main font, so
 * ApiText_FitButtonGlyphs has to copy their widths across once both fonts are loaded. Fonts,
 * settings and glyph buffers are shared statics, so printing belongs on one thread.
 */
#include "dovidaz/GUI/ApiText.h"

#include "davade/pc/qoinputnames.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qowstr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/WorldLabels.h"

#include <cstdio>
#include <cstring>

constinit bool ApiText_HalfColour = true;
constinit bool ApiText_PushFlags = true;
constinit float ApiText_ScaleX = 1.0f;
constinit float ApiText_ScaleY = 1.0f;
constinit float ApiText_FontScaleX = 1.0f;
constinit float ApiText_FontScaleY = 1.0f;
constinit float ApiText_IconScale = 1.0f;
constinit float ApiText_LastWidth = 0.0f;
constinit float ApiText_LastHeight = 0.0f;
// While set, ApiText_PrintEx and GameText_Print3D draw nothing, yet ApiText_Print still logs its
// call. The last width and height read 0 after a print that was suppressed this way.
constinit bool ApiText_Counting = false;
// While set, a print keeps the base colour of the print before it and does not make its font
// current again.
constinit bool ApiText_Continuation = false;
constinit bool ApiText_Shadow = false;
constinit float ApiText_WrapAspect = 1.0f;
constinit bool ApiText_OwnScreenSetup = true;
constinit bool ApiText_MakeSecondaryFont = false;
constinit bool ApiText_Make3DFont = true;

// Codes '0' to '9' index the first ten rows. The values are on a scale where 128 is full, used as
// they are with half colours and doubled without: 96 becomes 192, and 128 becomes 256, held at
// 255.
constinit const uint8_t kApiTextColours[12][3] = {
    {128, 128, 128}, {128, 0, 0},  {0, 128, 0}, {0, 0, 128}, {0, 128, 128}, {128, 0, 128},
    {128, 128, 0},   {128, 96, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},     {0, 0, 0},
};

constinit ApiTextCall ApiText_LastCall = {};
constinit ApiTextCall ApiText_Log[kApiTextLogged] = {};

namespace {

// A non-null current font takes the place of the main one for 2D text. The secondary and 3D fonts
// are variants made from the main font, so loading a new main font drops both.
struct ApiTextFonts {
    QoQFnt* main;
    QoQFnt* secondary;
    QoQFnt* threeD;
    QoQFnt* button;
    QoQFnt* current;
};
constinit ApiTextFonts g_apiTextFonts = {};
constinit int32_t g_apiTextIconMode = 0;
constinit ApiTextTagHook g_apiTextTagHook = nullptr;
// The colour word of the last print (kept for continued lines).
constinit uint32_t g_apiTextColourWord = 0xFFFFFFFFu;

constexpr uint16_t kApiTextBox = 0x25A1;
// Lies inside the range ApiText_IsIconChar accepts, 0x0531 to 0x0544, so the logo is drawn like a
// button icon. Unicode gives these codes to Armenian capitals, which therefore cannot be printed
// as letters.
constexpr uint16_t kApiTextLogo = 0x0540;

// The bytes of the UTF-8 character led by c (1 for a stray byte).
int32_t ApiTextCharBytes(uint8_t c) { return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 1; }

// The character at p and its byte count, stopping at a terminator.
uint32_t ApiTextDecode(const char* p, int32_t* bytes) {
    char16_t c = 0;
    const char* next = QoUtf8DecodeChar(&c, p);
    *bytes = int32_t(next - p);
    // At least one byte is reported, so that a loop stepping by this count moves on even when the
    // decoder consumed nothing.
    if (*bytes <= 0)
        *bytes = 1;
    return c;
}

// Alpha takes the top byte and red the lowest. Half colours halve red, green and blue but not
// alpha: 255, 128, 0 with alpha 128 gives 0x8000407F.
uint32_t ApiTextPack(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (ApiText_HalfColour) {
        r >>= 1;
        g >>= 1;
        b >>= 1;
    }
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r;
}

// The colour word a code character selects.
uint32_t ApiTextCodeColour(char code, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Black text stays black whatever its codes say. The shadow copy relies on this: it prints the
    // same string, codes included, in black.
    if (r == 0 && g == 0 && b == 0)
        return uint32_t(a) << 24;
    // "~~" returns to the caller's colour, and so does a code that is no digit.
    if (code == '~')
        return ApiTextPack(r, g, b, a);
    if (code < '0' || code > '9')
        return ApiTextPack(r, g, b, a);
    const uint8_t* e = kApiTextColours[code - '0'];
    uint32_t cr = e[0], cg = e[1], cb = e[2];
    // Doubled into the byte scale, full intensity held at 255.
    if (!ApiText_HalfColour) {
        cr = cr * 2 > 255 ? 255 : cr * 2;
        cg = cg * 2 > 255 ? 255 : cg * 2;
        cb = cb * 2 > 255 ? 255 : cb * 2;
    }
    return uint32_t(a) << 24 | cb << 16 | cg << 8 | cr;
}

bool ApiTextAppend(char* out, int32_t* n, int32_t capacity, const char* bytes, int32_t count) {
    // The comparison keeps one byte for the terminator: with 60 of 64 bytes used, 3 more fit and 4
    // are refused. A refused piece leaves the text and its length as they were.
    if (*n + count >= capacity)
        return false;
    std::memcpy(out + *n, bytes, size_t(count));
    *n += count;
    out[*n] = '\0';
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The call log

void ApiText_NoteCall(const char* text, float x, float y, float depth, float xscale, float yscale,
                      int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float width,
                      int32_t lines) {
    ApiTextCall& c = ApiText_LastCall;
    // The count also serves as the index into the log below: the first kApiTextLogged calls are
    // kept there, and later ones reach ApiText_LastCall alone.
    ++c.calls;
    std::snprintf(c.text, sizeof c.text, "%s", text ? text : "");
    c.x = x;
    c.y = y;
    c.xScale = xscale;
    c.yScale = yscale;
    c.colour[0] = r;
    c.colour[1] = g;
    c.colour[2] = b;
    c.colour[3] = a;
    c.depth = depth;
    c.justify = flags;
    c.width = width;
    c.lineSettings = lines;
    if (c.calls >= 1 && c.calls <= kApiTextLogged)
        ApiText_Log[c.calls - 1] = c;
}

// ---------------------------------------------------------------------------
// Fonts and settings

void ApiText_SetMainFont(QoQFnt* font) { g_apiTextFonts.main = font; }
void ApiText_SetButtonFont(QoQFnt* font) { g_apiTextFonts.button = font; }
void ApiText_SetFont(QoQFnt* font) { g_apiTextFonts.current = font; }
QoQFnt* ApiText_GetFont() { return g_apiTextFonts.current; }
QoQFnt* ApiText_GetMainFont() { return g_apiTextFonts.main; }
QoQFnt* ApiText_GetButtonFont() { return g_apiTextFonts.button; }
QoQFnt* ApiText_GetSecondaryFont() { return g_apiTextFonts.secondary; }
QoQFnt* ApiText_Get3DFont() { return g_apiTextFonts.threeD; }
QoQFnt* ApiText_TextFont() {
    return g_apiTextFonts.current ? g_apiTextFonts.current : g_apiTextFonts.main;
}
void ApiText_SetIconScaleMode(int32_t mode) { g_apiTextIconMode = mode; }

void ApiText_SetAspect(float engineFactor, float textFactor) {
    QoPrimSetAspect(engineFactor);
    ApiText_WrapAspect = textFactor;
}

QoQFnt* ApiText_LoadFonts(const char* name, const char* textureName, uintptr_t* cursor,
                          uintptr_t end, int32_t size) {
    // A null name or a failed load leaves the main font and both variants null. The button font
    // and the current font are not touched, so a current font set earlier still wins over the new
    // main one.
    g_apiTextFonts.main = name ? QoQFntLoad(name, textureName, cursor, end) : nullptr;
    g_apiTextFonts.secondary = nullptr;
    g_apiTextFonts.threeD = nullptr;
    if (!g_apiTextFonts.main)
        return nullptr;
    // The switch must be on before the fonts load. It is off at start, and without a secondary
    // font ApiText_PrintAlt prints nothing, which means no shadows either.
    if (ApiText_MakeSecondaryFont)
        g_apiTextFonts.secondary = QoQFntMakeVariant(g_apiTextFonts.main, 4, size - 1, cursor, end);
    if (ApiText_Make3DFont)
        g_apiTextFonts.threeD = QoQFntMakeVariant(g_apiTextFonts.main, 76, size, cursor, end);
    return g_apiTextFonts.main;
}

QoQFnt* ApiText_LoadButtonFontScaled(const char* name, const char* textureName, uintptr_t* cursor,
                                     uintptr_t end, int32_t, float iconScale) {
    ApiText_IconScale = iconScale;
    // A button font already present is kept and the names are ignored. The glyphs are fitted right
    // after the load, so the main font has to be there first, or the fitting returns without doing
    // anything.
    if (!g_apiTextFonts.button && name) {
        g_apiTextFonts.button = QoQFntLoad(name, textureName, cursor, end);
        if (g_apiTextFonts.button)
            ApiText_FitButtonGlyphs(nullptr, nullptr);
    }
    return g_apiTextFonts.button;
}

QoQFnt* ApiText_LoadButtonFont(const char* name, const char* textureName, uintptr_t* cursor,
                               uintptr_t end, int32_t size) {
    return ApiText_LoadButtonFontScaled(name, textureName, cursor, end, size, 1.0f);
}

void ApiText_FitButtonGlyphs(QoQFnt* mainFont, QoQFnt* buttonFont) {
    QoQFnt* m = mainFont ? mainFont : g_apiTextFonts.main;
    QoQFnt* b = buttonFont ? buttonFont : g_apiTextFonts.button;
    // When both are the same font, the loop would scale the font's advances by its own result, so
    // that case is left out.
    if (!m || !b || m == b || !m->glyphs || !b->glyphs || !b->map || !m->map)
        return;
    const float ms = m->scaleY ? *m->scaleY : 1.0f;
    const float bs = b->scaleY && *b->scaleY != 0.0f ? *b->scaleY : 1.0f;
    // The same ratio as in ApiText_PrintRun, so an icon takes up as much room when measured as
    // when drawn. With a main scale of 0.5, a button scale of 0.25 and icon scale 1 the factor is
    // 2, and a button advance of 10 becomes 20 in the main font. Running it twice does no harm,
    // since it reads the button font and writes the main one.
    const float factor = ms / bs * ApiText_IconScale;
    // The glyph tables live in the fonts' loaded bytes, which the fonts own.
    auto* glyphs = const_cast<QoQFntGlyph*>(m->glyphs);
    for (int32_t i = 0; i < b->mapCount; ++i) {
        const QoQFntMapEntry& e = b->map[i];
        if (!ApiText_IsIconChar(e.code) || e.glyph >= uint32_t(b->glyphCount))
            continue;
        // The main font needs a glyph of its own for the code, as the advance is stored there;
        // icons it lacks are passed over.
        const uint16_t mg = QoQFntCharGlyph(m, e.code);
        if (mg == kQoQFntNoGlyph || mg >= uint32_t(m->glyphCount))
            continue;
        glyphs[mg].advance = b->glyphs[e.glyph].advance * factor;
    }
}

void GameText_SelectHudFont() {
    QoPrimSetScreenMode(3);
    if (g_apiTextFonts.main) {
        QoQFntSetCurrent(g_apiTextFonts.main);
        QoQFntSet(g_apiTextFonts.main);
    }
}

// ---------------------------------------------------------------------------
// Glyphs, tags and icons

bool ApiText_IsIconChar(uint32_t code) { return code >= 0x0531 && code <= 0x0544; }

// Writes at most outCount - 1 glyphs and a closing 0, and returns their number without the 0.
// Colour codes are dropped, so the result fits for measuring a line as well as for drawing it.
int32_t ApiText_ToGlyphsWithFont(const char* text, uint16_t* out, int32_t outCount,
                                 const QoQFnt* font) {
    if (!out || outCount <= 0)
        return 0;
    int32_t n = 0;
    for (const char* p = text; p && *p && n < outCount - 1;) {
        if (*p == '~') {
            // A lone '~' at the end has no code character to skip, so the text ends there.
            if (!p[1])
                break;
            int32_t skip = 0;
            ApiTextDecode(p + 1, &skip);
            p += 1 + skip;
            continue;
        }
        int32_t bytes = 0;
        uint32_t code = ApiTextDecode(p, &bytes);
        p += bytes;
        // The not sign (U+00AC) stands for a blank and takes the font's space glyph.
        if (code == 0x00AC)
            code = ' ';
        // A character the font lacks falls back to the box, then to '?', and is left out when
        // neither exists.
        uint16_t g = QoQFntCharGlyph(font, uint16_t(code));
        if (g == kQoQFntNoGlyph)
            g = QoQFntCharGlyph(font, kApiTextBox);
        if (g == kQoQFntNoGlyph)
            g = QoQFntCharGlyph(font, '?');
        // Glyph 0 ends the list for whoever reads it, so writing one in the middle would cut off
        // the rest of the line.
        if (g == kQoQFntNoGlyph || g == 0)
            continue;
        out[n++] = g;
    }
    out[n] = 0;
    return n;
}

int32_t ApiText_ToGlyphs(const char* text, uint16_t* out, int32_t outCount) {
    return ApiText_ToGlyphsWithFont(text, out, outCount, ApiText_TextFont());
}

void ApiText_SetTagHook(ApiTextTagHook hook) { g_apiTextTagHook = hook; }
ApiTextTagHook ApiText_GetTagHook() { return g_apiTextTagHook; }

// The name must be writable and longer than kApiTextTagName bytes: the hook may rewrite it in
// place, and the terminator below is stored at that index whatever the length.
void ApiText_ExpandTag(char* name, char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return;
    out[0] = '\0';
    if (!name)
        return;
    if (g_apiTextTagHook)
        g_apiTextTagHook(name);
    name[kApiTextTagName] = '\0';
    if (QoStrICmp(name, "logo") == 0) {
        // The logo's code takes two bytes in UTF-8, and the terminator a third.
        if (capacity > 2) {
            char* end = QoUtf8EncodeChar(out, kApiTextLogo);
            *end = '\0';
        }
        return;
    }
    QoInputPadButtonName(name, out, capacity, -1);
}

// The output buffer must hold kApiTextTagBytes bytes. Expansion stops at the first piece that does
// not fit, so the result is a shortened but terminated text, and the return value is its length in
// bytes.
int32_t ApiText_ExpandTags(const char* text, char* out) {
    if (!out)
        return 0;
    out[0] = '\0';
    int32_t n = 0;
    for (const char* p = text; p && *p;) {
        if (p[0] == '[' && p[1] == '[') {
            // A run of brackets counts as one, so "[[[accept]]]" gives the same name as
            // "[[accept]]". A tag that is not closed takes the rest of the text as its name.
            while (*p == '[')
                ++p;
            // The tag hook may write a longer name into the buffer.
            char name[64] = {};
            int32_t len = 0;
            // The scan goes on to the bracket even when the name is full, so that the surplus
            // letters are not printed as text.
            for (; *p && *p != ']'; ++p)
                if (len < kApiTextTagName)
                    name[len++] = *p;
            while (*p == ']')
                ++p;
            char expanded[128];
            ApiText_ExpandTag(name, expanded, sizeof expanded);
            // A whole expansion or none of it.
            if (!ApiTextAppend(out, &n, kApiTextTagBytes, expanded, int32_t(std::strlen(expanded))))
                break;
            continue;
        }
        int32_t bytes = 0;
        const uint32_t code = ApiTextDecode(p, &bytes);
        // The ideographic space becomes an ordinary one.
        if (code == 0x3000) {
            if (!ApiTextAppend(out, &n, kApiTextTagBytes, " ", 1))
                break;
            p += bytes;
            continue;
        }
        // A cut character at the end is copied as far as it goes.
        int32_t copy = 0;
        while (copy < bytes && p[copy])
            ++copy;
        if (!ApiTextAppend(out, &n, kApiTextTagBytes, p, copy))
            break;
        p += copy;
        // The ideographic comma and full stop and the full-width exclamation and question marks
        // get a space after them.
        if (code == 0x3001 || code == 0x3002 || code == 0xFF01 || code == 0xFF1F)
            if (!ApiTextAppend(out, &n, kApiTextTagBytes, " ", 1))
                break;
    }
    return n;
}

// Counts as ApiText_PrintEx does, so the result can serve as its maxChars. A colour code counts as
// one: "~1ab" gives 3.
int32_t ApiText_CountChars(const char* text) {
    char work[kApiTextTagBytes];
    ApiText_ExpandTags(text, work);
    int32_t n = 0;
    for (const char* p = work; *p; ++n) {
        if (*p == '~') {
            if (!p[1])
                break;
            p += 1 + ApiTextCharBytes(uint8_t(p[1]));
            continue;
        }
        int32_t bytes = 0;
        ApiTextDecode(p, &bytes);
        p += bytes;
    }
    return n;
}

void ApiText_ButtonIconText(int32_t input, char* text, int32_t capacity) {
    if (!text || capacity <= 0)
        return;
    text[0] = '\0';
    struct Row {
        int32_t input;
        uint16_t icon;
        bool bare;
    };
    // Rows not marked bare are wrapped as "~0", icon, "~~": the icon prints in colour 0 and the
    // text after it in the caller's colour again. Bare icons take the colour of the text around
    // them. An input without a row leaves the text empty.
    static constexpr Row kRows[] = {
        {0, 0x0531, false},   {1, 0x0532, false},   {2, 0x0533, false},   {3, 0x0534, false},
        {4, 0x0535, false},   {5, 0x0536, false},   {6, 0x053D, false},   {7, 0x053E, false},
        {10, 0x0538, false},  {11, 0x0537, false},  {128, 0x053C, false}, {129, 0x053A, false},
        {130, 0x0539, false}, {131, 0x053B, false}, {256, 0x0541, true},  {257, 0x0542, true},
        {258, 0x0543, true},  {259, 0x0544, true},
    };
    for (const Row& row : kRows) {
        if (row.input != input)
            continue;
        char icon[4] = {};
        QoUtf8EncodeChar(icon, row.icon);
        std::snprintf(text, size_t(capacity), row.bare ? "%s" : "~0%s~~", icon);
        return;
    }
}

// ---------------------------------------------------------------------------
// Printing

float ApiText_PrintRun(const char* run, float x, float y, float depth, float xscale, float yscale,
                       uint32_t colourWord, bool isIcon) {
    // Draws one run and returns its width, by which the caller moves x. Without a button font an
    // icon run goes through the text font at the scale given.
    QoQFnt* textFont = ApiText_TextFont();
    QoQFnt* font = textFont;
    float sx = xscale, sy = yscale;
    if (isIcon && g_apiTextFonts.button) {
        font = g_apiTextFonts.button;
        const float ts = textFont && textFont->scaleY ? *textFont->scaleY : 1.0f;
        const float bs = font->scaleY && *font->scaleY != 0.0f ? *font->scaleY : 1.0f;
        // Brings the button font to the text font's size before the icon scale applies. A missing
        // or zero button scale counts as 1, which avoids dividing by zero.
        const float k = ts / bs * ApiText_IconScale;
        sx *= k;
        sy *= k;
    }
    if (!font || !run || !*run)
        return 0.0f;
    // A character is at least one byte and gives at most one glyph, so a full run and its closing
    // 0 fit.
    uint16_t glyphs[kApiTextRunBytes + 1];
    ApiText_ToGlyphsWithFont(run, glyphs, kApiTextRunBytes + 1, font);
    // The scale has to be set before the width is taken, since the width returned must match what
    // is drawn.
    QoQFntSetScale(font, sx * ApiText_FontScaleX, sy * ApiText_FontScaleY);
    const float width = QoQFntGlyphsWidth(font, glyphs);
    QoQFntSetColour(font, colourWord);
    QoQFntSetPos(font, x, y, depth);
    QoQFntDrawGlyphs(font, glyphs, QoQFntGetFlags());
    // Measuring and drawing again in the text font's own scale.
    if (font != textFont && textFont)
        QoQFntSetScale(textFont, xscale * ApiText_FontScaleX, yscale * ApiText_FontScaleY);
    return width;
}

// Flag 2 starts the line at x, flag 8 ends it there, and without either it is centred; flag 2 wins
// over 8. Flags 4 and 1 move it by half an icon-scaled line in opposite directions, with 4
// winning. A maxChars of -1 prints everything.
void ApiText_PrintEx(const char* text, float x, float y, float depth, float xscale, float yscale,
                     int32_t, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                     int32_t maxChars, uint8_t cursorChar) {
    // 1.
    if (maxChars == 0)
        return;
    // Cleared ahead of the other tests, so a print that is skipped leaves 0 and not the size of an
    // earlier line. A maxChars of 0 returns before this and keeps the old values.
    ApiText_LastWidth = 0.0f;
    ApiText_LastHeight = 0.0f;
    QoQFnt* font = ApiText_TextFont();
    if (!font || !text || !*text || ApiText_Counting)
        return;
    // 2.
    xscale *= ApiText_ScaleX;
    yscale *= ApiText_ScaleY;
    // The last early return: from here on the font flags are pushed, and the code has to reach the
    // matching pop at the end. The loops below therefore leave with break.
    if (x < -2.0f || x > 2.0f || y < -2.0f || y > 2.0f)
        return;
    // 3.
    if (ApiText_PushFlags)
        QoQFntPushFlags(kQoQFntFlag2D);
    // 4.
    char work[kApiTextWorkBytes];
    ApiText_ExpandTags(text, work);
    if (!ApiText_Continuation)
        QoQFntSetCurrent(font);
    static uint16_t glyphs[kApiTextWorkBytes];
    ApiText_ToGlyphsWithFont(work, glyphs, kApiTextWorkBytes, font);
    QoQFntSetScale(font, xscale * ApiText_FontScaleX, yscale * ApiText_FontScaleY);
    float w = QoQFntGlyphsWidth(font, glyphs);
    const float h = QoQFntLineHeight(font);
    ApiText_LastWidth = w;
    ApiText_LastHeight = h;
    // 5.
    y += QoQFntAscent(font) - h * 0.5f;
    if (flags & 4)
        y -= ApiText_IconScale * h * 0.5f;
    else if (flags & 1)
        y += ApiText_IconScale * h * 0.5f;
    // 6.
    float s = xscale;
    // Icons must not be stretched, so they get one scale, s, for both directions. The letters then
    // take up the difference, which keeps the line at its measured width w. With xscale 1, yscale
    // 0.5 and no mode, s is 0.75: an icon part of 0.2 shrinks to 0.15, and letters of 0.8 are
    // widened by 0.85 / 0.8 = 1.0625, so the total is still 1.
    if (xscale != yscale) {
        s = g_apiTextIconMode == 1   ? xscale
            : g_apiTextIconMode == 2 ? yscale
                                     : (xscale + yscale) * 0.5f;
        char icons[kApiTextTagBytes] = {}, plain[kApiTextTagBytes] = {};
        int32_t ni = 0, np = 0;
        for (const char* p = work; *p;) {
            int32_t bytes = 0;
            const uint32_t code = ApiTextDecode(p, &bytes);
            if (ApiText_IsIconChar(code))
                ApiTextAppend(icons, &ni, kApiTextTagBytes, p, bytes);
            else
                ApiTextAppend(plain, &np, kApiTextTagBytes, p, bytes);
            p += bytes;
        }
        static uint16_t part[kApiTextTagBytes];
        ApiText_ToGlyphsWithFont(icons, part, kApiTextTagBytes, font);
        QoQFntSetScale(font, s * ApiText_FontScaleX, s * ApiText_FontScaleY);
        const float wi = ni ? QoQFntGlyphsWidth(font, part) : 0.0f;
        ApiText_ToGlyphsWithFont(plain, part, kApiTextTagBytes, font);
        // Back to the letters' own scale, both for measuring them and because the font had been
        // set to s for the icons.
        QoQFntSetScale(font, xscale * ApiText_FontScaleX, yscale * ApiText_FontScaleY);
        const float wp = np ? QoQFntGlyphsWidth(font, part) : 0.0f;
        if (wp != 0.0f) {
            xscale *= (w - wi) / wp;
        } else if (g_apiTextIconMode == 2) {
            s = yscale;
            // Icons alone leave no letters to adjust, so the width follows the height scale: 0.4
            // measured at xscale 1 becomes 0.2 at yscale 0.5.
            w = w * yscale / xscale;
        }
    }
    // 7.
    if (!(flags & 2))
        x -= (flags & 8) ? w : w * 0.5f;
    // 8.
    if (!ApiText_Continuation)
        g_apiTextColourWord = ApiTextPack(r, g, b, a);
    // Codes in the text change this copy alone, so a continued print starts from the base colour
    // and not from the last code.
    uint32_t colour = g_apiTextColourWord;
    // 9.
    char run[kApiTextRunBytes];
    int32_t runBytes = 0;
    bool runIcon = false;
    int32_t n = 0;
    const char* p = work;
    // Draws the pending run and moves x past it. It reads runIcon and colour, so it has to run
    // before either changes.
    auto flush = [&]() {
        if (runBytes == 0)
            return;
        run[runBytes] = '\0';
        x += runIcon ? ApiText_PrintRun(run, x, y, depth, s, s, colour, true)
                     : ApiText_PrintRun(run, x, y, depth, xscale, yscale, colour, false);
        runBytes = 0;
    };
    while (*p) {
        if (maxChars != -1 && n >= maxChars)
            break;
        if (*p == '~') {
            if (!p[1])
                break;
            const uint32_t next = ApiTextCodeColour(p[1], r, g, b, a);
            // A code that selects the colour already in use does not split the run.
            if (runBytes > 0 && next != colour)
                flush();
            colour = next;
            p += 1 + ApiTextCharBytes(uint8_t(p[1]));
        } else {
            int32_t bytes = 0;
            const uint32_t code = ApiTextDecode(p, &bytes);
            const bool icon = ApiText_IsIconChar(code);
            if (runBytes > 0 && icon != runIcon)
                flush();
            runIcon = icon;
            int32_t copy = 0;
            while (copy < bytes && p[copy])
                ++copy;
            std::memcpy(run + runBytes, p, size_t(copy));
            runBytes += copy;
            p += copy;
        }
        // Colour codes count towards maxChars just as characters do.
        ++n;
        // Leaves four free bytes for the next turn: a character of up to three bytes and the
        // terminator. A single run that grows beyond this ends the print.
        if (runBytes > kApiTextRunBytes - 4)
            break;
    }
    // 10.
    if (runBytes > 0) {
        // The cursor shows when the count ends exactly at maxChars. It joins the last run and so
        // takes that run's colour and scale.
        if (maxChars != -1 && cursorChar != 0 && n == maxChars && runBytes < kApiTextRunBytes - 1)
            run[runBytes++] = char(cursorChar);
        flush();
    }
    // 11.
    if (ApiText_PushFlags)
        QoQFntPopFlags();
}

void ApiText_Print(const char* text, float x, float y, float depth, float xscale, float yscale,
                   int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Noted before any test in ApiText_PrintEx, so the log also holds calls that draw nothing.
    ApiText_NoteCall(text, x, y, depth, xscale, yscale, flags, r, g, b, a, 0.0f, 0);
    ApiText_PrintEx(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, a, -1, 0);
}

void ApiText_PrintA128(const char* text, float x, float y, float depth, float xscale, float yscale,
                       int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b) {
    ApiText_Print(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, 128);
}

void ApiText_PrintAlt(const char* text, float x, float y, float depth, float xscale, float yscale,
                      int32_t ignored, int32_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (!g_apiTextFonts.secondary)
        return;
    // ApiText_PrintEx takes its font from ApiText_TextFont, so the secondary font stands in as the
    // current one for this call and the caller's choice is put back afterwards. Nothing is logged
    // here, so a shadow does not count as a call.
    QoQFnt* saved = g_apiTextFonts.current;
    g_apiTextFonts.current = g_apiTextFonts.secondary;
    ApiText_PrintEx(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, a, -1, 0);
    g_apiTextFonts.current = saved;
}

void ApiText_PrintShadowed(const char* text, float x, float y, float depth, float xscale,
                           float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                           uint8_t b, uint8_t a) {
    ApiText_NoteCall(text, x, y, depth, xscale, yscale, flags, r, g, b, a, 0.0f, 0);
    // The shadow goes first so that the text lies over it, and so that the last width and height
    // are those of the text. Its offset grows with the scale, 0.006 each way at 0.4, and its alpha
    // is a quarter: 128 gives 32.
    if (ApiText_Shadow)
        ApiText_PrintAlt(text, x + 0.015f * xscale, y - 0.015f * yscale, depth, xscale, yscale,
                         ignored, flags, 0, 0, 0, uint8_t((a >> 2) & 63));
    ApiText_PrintEx(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, a, -1, 0);
}

void GameText_Print3D(QoQFnt* font, const char* text, float x, float y, float z, float xscale,
                      float yscale, int32_t flags, uint32_t colour, const QoMtx* matrix,
                      int32_t applyView) {
    // The label is noted before the tests, so it is recorded even when the text is empty or the
    // print suppressed.
    WorldLabels_Note(text, x, y, z, xscale, yscale, colour, matrix);
    if (!text || !*text || ApiText_Counting)
        return;
    if (!font)
        font = g_apiTextFonts.threeD;
    if (!font)
        return;
    // The returns lie above this line, so both pushes are matched by the pops at the end, in
    // reverse order.
    QoQFntPushFlags(kQoQFntFlag3D);
    QoPrimPushScreenMode(4);
    QoQFntSetCurrent(font);
    static uint16_t glyphs[kApiTextWorkBytes];
    // Tags are not expanded here and colour codes are just dropped: the whole text takes the one
    // colour word passed in.
    ApiText_ToGlyphsWithFont(text, glyphs, kApiTextWorkBytes, font);
    // Text scale 1 is 0.004 in the space of the matrix, and the width and height below are in that
    // unit too.
    QoQFntSetScale(font, 0.004f * xscale, 0.004f * yscale);
    const float w = QoQFntGlyphsWidth(font, glyphs);
    const float h = QoQFntLineHeight(font);
    y -= h * 0.5f;
    if (flags & 4)
        y -= h * 0.5f;
    else if (flags & 1)
        y += h * 0.5f;
    if (!(flags & 2))
        x -= (flags & 8) ? w : w * 0.5f;
    QoMtx world;
    // Without a matrix x, y and z are used as they stand.
    if (matrix)
        world = *matrix;
    else
        QoMtxSetIdentity(&world);
    // Needs a current camera, as its view matrix is read without a test. The product goes into m
    // first because world is one of its factors.
    if (applyView) {
        QoMtx m;
        QoMtxMul(&m, &world, &QoCameraCurrent->view);
        world = m;
    }
    QoQFntSetMatrix(font, &world);
    QoQFntSetColour(font, colour);
    QoQFntSetPos(font, x, y, z);
    QoQFntDrawGlyphs(font, glyphs, kQoQFntFlag3D);
    QoPrimPopScreenMode();
    QoQFntPopFlags();
}

// These values repeat the initialisers at the top and have to change with them. Font pointers are
// dropped, not freed, and the engine aspect set through ApiText_SetAspect stays as it is.
void ApiTextResetForTests() {
    ApiText_HalfColour = true;
    ApiText_PushFlags = true;
    ApiText_ScaleX = ApiText_ScaleY = 1.0f;
    ApiText_FontScaleX = ApiText_FontScaleY = 1.0f;
    ApiText_IconScale = 1.0f;
    ApiText_LastWidth = ApiText_LastHeight = 0.0f;
    ApiText_Counting = false;
    ApiText_Continuation = false;
    ApiText_Shadow = false;
    ApiText_WrapAspect = 1.0f;
    ApiText_OwnScreenSetup = true;
    ApiText_MakeSecondaryFont = false;
    ApiText_Make3DFont = true;
    g_apiTextFonts = {};
    g_apiTextIconMode = 0;
    g_apiTextTagHook = nullptr;
    g_apiTextColourWord = 0xFFFFFFFFu;
    ApiText_LastCall = ApiTextCall{};
    for (ApiTextCall& c : ApiText_Log)
        c = ApiTextCall{};
}
