// The controller set-up overlay's drawing and its small drawing kit.
#include "davade/pc/qoinputbind.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/hud/ControlsOverlay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Draws the overlay from the shared ControlsOverlay state, which other code fills in.
// Controls_Draw walks the current page's rows from the top down, turning bars into quads and
// captions into calls of Controls_PrintText, which returns the line height that moves the next row
// down. Prompts take a longer path: they are posted to message slots each frame, and
// Controls_DrawMessages fades and prints the slots at the end of the same pass. The drawing writes
// back only the cached material and the message slots. Screen mode, coordinate system, font and
// text flags are saved on entry and put back before returning.
constexpr int32_t kControlsOverlayDrawFormat = 0x25;
constexpr float kControlsOverlayDrawLine = 0.003f;  // half thickness of lines and ticks
// Set at the first attempt, so a failed creation is not repeated on every quad; the material
// itself is kept in ControlsOverlay.
constinit int32_t ControlsOverlayDraw_materialTried = 0;

// An index out of range or a null palette gives 0, whose alpha byte is 0 too, so such an item is
// fully transparent rather than a bad read.
uint32_t ControlsOverlayDraw_colour(int32_t index) {
    return ControlsPalette && index >= 0 && index < kControlsPaletteColours ? ControlsPalette[index]
                                                                            : 0u;
}

// Creates the overlay's material on first use and keeps it in the state. If creation or the update
// gives null, this and later calls fall back to the default 2D material.
QoMaterial* ControlsOverlayDraw_material() {
    ControlsOverlayState& o = ControlsOverlay;
    if (!o.material && !ControlsOverlayDraw_materialTried) {
        ControlsOverlayDraw_materialTried = 1;
        // The creation group is global to the material layer, so the previous one is put back
        // below whether or not the creation worked.
        const int32_t previous = QoMtlSetCreateGroup(2);
        if (QoMaterial* m = QoMtlCreate(2, kQoMtlCreateUnlit)) {
            QoMtlSetCullMode(m, 2);
            QoMtlSetBlendMode(m, 1);
            QoMtlSetDepthMode(m, 1);
            QoShaderAttrSetFeature(&m->shaderAttr, kQoFeatUnlit, true);
            QoShaderAttrSetVertex(&m->shaderAttr, kQoVtxLayer0Colour, true);
            o.material = QoMtlUpdate(m);
        }
        QoMtlSetCreateGroup(previous);
    }
    return o.material ? o.material : QoPrimGetDefaultMtl(&QoPrimDefaultMtl2D);
}

// Two opposite corners, not a corner and a size; callers build them as centre minus and plus a
// half extent.
struct ControlsOverlayDrawQuad {
    float x0, y0, x1, y1;
};

// Quads as one triangle strip, joined by repeated vertices.
void ControlsOverlayDraw_quads(const ControlsOverlayDrawQuad* quads, int32_t count, uint32_t colour,
                               float depth) {
    if (count <= 0)
        return;
    // Four vertices a quad and two for each join, which must match what the loop puts: 3 quads
    // give 12 + 4 = 16, put as 5, 6 and 5.
    const uint32_t vertices = uint32_t(count * 4 + (count - 1) * 2);
    if (!QoPrim2dBegin(kQoPrimTypeTriStrip, kControlsOverlayDrawFormat,
                       ControlsOverlayDraw_material(), vertices, 0))
        return;
    auto put = [&](float x, float y) {
        QoPrimVtxColour(0, colour);
        QoPrimVtxPos2D(0, x, y, depth);
    };
    for (int32_t i = 0; i < count; ++i) {
        const ControlsOverlayDrawQuad& q = quads[i];
        // The last corner of one quad and the first of the next are each put twice, giving
        // triangles without area between them. Two extra vertices, not one, keep each quad
        // starting at an even place in the strip, so all quads wind the same way.
        if (i > 0)
            put(q.x0, q.y0);
        put(q.x0, q.y0);
        put(q.x1, q.y0);
        put(q.x0, q.y1);
        put(q.x1, q.y1);
        if (i + 1 < count)
            put(q.x1, q.y1);
    }
    // Reached only after a successful begin; the early returns above leave nothing open.
    QoPrim2dEnd(0);
}

bool ControlsOverlayDraw_keyboard(int32_t device) { return device >= 10 && device <= 13; }

}  // namespace

// ---- Colours -------------------------------------------------------------------------------

uint32_t Colour_Scale(float brightness, float opacity, uint32_t colour) {
    // Works on the low byte alone, so callers shift the channel down first. The product is cut to
    // a whole number and then limited: 200 at 1.5 is 300 and becomes 255, so a brightness over 1
    // saturates instead of spilling into the next channel.
    auto channel = [](uint32_t c, float f) {
        const float v = float(c & 0xFF) * f;
        return uint32_t(std::clamp(int32_t(v), 0, 255));
    };
    // The three colour channels take the brightness, the alpha takes the opacity alone.
    return channel(colour, brightness) | channel(colour >> 8, brightness) << 8 |
           channel(colour >> 16, brightness) << 16 | channel(colour >> 24, opacity) << 24;
}

uint32_t Colour_ScaleAlpha(float opacity, uint32_t colour) {
    // An opaque 128 at opacity 0.5 becomes 64. The upper limit is that of the byte, 255, not the
    // opaque 128.
    const uint32_t a = uint32_t(std::clamp(int32_t(float(colour >> 24) * opacity), 0, 255));
    return (colour & 0x00FFFFFFu) | a << 24;
}

// ---- Bars ----------------------------------------------------------------------------------

void Controls_DrawBar(float x, float y, float depth, float w, float h, float brightness,
                      float opacity, float value) {
    // x and y are the bar's centre, w and h its half extents. The parts are drawn back to front at
    // one depth: box, centre line, ticks, then the fill, so the order of the calls decides what
    // covers what.
    const float fade = ControlsOverlay.shownFade;
    const ControlsOverlayDrawQuad box = {x - w, y - h, x + w, y + h};
    ControlsOverlayDraw_quads(
        &box, 1, Colour_ScaleAlpha(fade * opacity, ControlsOverlayDraw_colour(0)), depth);
    const ControlsOverlayDrawQuad line = {x - w, y - kControlsOverlayDrawLine, x + w,
                                          y + kControlsOverlayDrawLine};
    // Only the red, green and blue come from the palette; the alpha is made from the opacity, 96
    // at opacity 1, three quarters of opaque.
    const uint32_t lineColour = (ControlsOverlayDraw_colour(1) & 0x00FFFFFFu) |
                                uint32_t(std::clamp(int32_t(opacity * 96.0f), 0, 255)) << 24;
    ControlsOverlayDraw_quads(&line, 1, lineColour, depth);
    // Sized for the loop below. Steps 0, 4, 8, 12 and 16 are long: one tick at the centre and two
    // for each other step, 9 in all. The 15 short steps give 30, which fills the array, so
    // changing the 20 or the 4 means sizing both again.
    ControlsOverlayDrawQuad longTicks[10], shortTicks[30];
    int32_t longCount = 0, shortCount = 0;
    for (int32_t i = 0; i < 20; ++i) {
        // Steps are a twentieth of the half width, so the last tick lies at 19/20 of it and the
        // edge carries none.
        const float d = float(i) * w / 20.0f;
        const bool major = i % 4 == 0;
        const float reach = (major ? 0.8f : 0.5f) * h;
        for (float side : {-1.0f, 1.0f}) {
            if (i == 0 && side > 0.0f)
                break;  // tick 0 lies on x once
            const float tx = x + side * d;
            const ControlsOverlayDrawQuad q = {tx - kControlsOverlayDrawLine, y - reach,
                                               tx + kControlsOverlayDrawLine, y + reach};
            if (major)
                longTicks[longCount++] = q;
            else
                shortTicks[shortCount++] = q;
        }
    }
    ControlsOverlayDraw_quads(longTicks, longCount, ControlsOverlayDraw_colour(2), depth);
    ControlsOverlayDraw_quads(shortTicks, shortCount, ControlsOverlayDraw_colour(3), depth);
    // The value is a percentage of the half width, and the fill grows from the centre both ways: w
    // 0.25 and value 50 reach 0.125 to each side. It is not limited here, so a value over 100
    // would pass the box.
    const float reach = w * value / 100.0f;
    const ControlsOverlayDrawQuad fill = {x - reach, y - h / 2.0f, x + reach, y + h / 2.0f};
    ControlsOverlayDraw_quads(&fill, 1,
                              Colour_Scale(brightness, fade, ControlsOverlayDraw_colour(4)), depth);
}

void Controls_DrawMeter(float x, float y, float depth, float w, float h, float brightness,
                        float step, int32_t segments) {
    const ControlsOverlayDrawQuad box = {x - w, y - h, x + w, y + h};
    ControlsOverlayDraw_quads(&box, 1, ControlsOverlayDraw_colour(5), depth);
    // Zero or fewer segments leave the empty box and also keep the division below away from zero.
    const int32_t count = std::clamp(segments, 0, 64);
    if (count == 0)
        return;
    // The full width shared among the segments: w 0.5 with 10 segments gives 0.1 each. The step is
    // the part of a segment that is filled, so 0.8 leaves a gap of a fifth.
    const float width = 2.0f * w / float(count);
    float b = brightness;
    // Each segment is 0.05 brighter than the one to its left. A strip carries a single colour,
    // hence one draw call for each segment.
    for (int32_t i = 0; i < count; ++i, b += 0.05f) {
        const ControlsOverlayDrawQuad q = {x - w + width * float(i), y - h * 0.8f,
                                           x - w + width * (float(i) + step), y + h * 0.8f};
        ControlsOverlayDraw_quads(&q, 1, Colour_Scale(b, 1.0f, ControlsOverlayDraw_colour(6)),
                                  depth);
    }
}

// ---- Text ----------------------------------------------------------------------------------

void Controls_FitFontScale(const QoQFnt* font, float xSize, float ySize, float* xScale,
                           float* yScale) {
    // Without a usable font the sizes are handed back unchanged as scales.
    float x = xSize, y = ySize;
    if (font && font->glyphHeight > 0.0f) {
        // Sizes are relative to a nominal glyph 18 high with an M 7 wide, so fonts of different
        // make print alike. A glyph height of 36 gives a y scale of 0.5 at size 1; an M advance of
        // 14 gives an x scale of 1.25 at size 2.5.
        y = ySize * 18.0f / font->glyphHeight;
        // The glyph index is checked against the table before use, and a zero advance is refused
        // because it is divided by.
        const uint16_t m = QoQFntCharGlyph(font, 'M');
        if (m != kQoQFntNoGlyph && font->glyphs && m < font->glyphCount &&
            font->glyphs[m].advance > 0.0f)
            x = xSize * 7.0f / font->glyphs[m].advance;
        else
            x = ySize != 0.0f ? y / ySize : y;
    }
    if (xScale)
        *xScale = x;
    if (yScale)
        *yScale = y;
}

float Controls_PrintText(const char* text, float x, float y, float depth, int32_t justify,
                         float xSize, float ySize, uint32_t colour, int32_t, float maxWidth) {
    // Prints one line in the overlay's font, or the text layer's when none is set, and returns the
    // line height as a positive number for the caller to step by. The caller's current font is put
    // back at the end.
    const ControlsOverlayState& o = ControlsOverlay;
    QoQFnt* font = o.font ? o.font : ApiText_TextFont();
    QoQFnt* saved = ApiText_GetFont();
    ApiText_SetFont(font);
    float sx = 0.0f, sy = 0.0f;
    Controls_FitFontScale(font, xSize * o.textSizeX, ySize * o.textSizeY, &sx, &sy);
    float line = 0.05f * ySize * o.textSizeY;  // without a font: a nominal line
    if (font) {
        // The scale has to be set before the ascent, line height and width are asked for, so that
        // they measure the text at the size it will print.
        QoQFntSetScale(font, sx, sy);
        // The pen is moved from the caller's y by the ascent less half a line, so y passed in is a
        // line's position and not the pen's.
        y += QoQFntAscent(font) - QoQFntLineHeight(font) * 0.5f;
        if (maxWidth > 0.0f && text) {
            // Text that is too wide is squeezed sideways only: a width of 0.9 with a limit of 0.45
            // halves sx, while the height stays. Shorter text is never stretched, and a limit of 0
            // turns this off.
            const float width = QoQFntStrWidth(font, text);
            if (width > maxWidth)
                sx *= maxWidth / width;
        }
        line = std::fabs(QoQFntLineHeight(font));
    }
    // The overlay's fade is applied to text here, so callers pass colours without it; scaling by
    // it beforehand would fade the text twice.
    const uint32_t c = Colour_ScaleAlpha(o.shownFade, colour);
    // The overlay draws its bars in clip space (coordinate system 1), but the
    // text layer places its pen in virtual-screen units: the text batches
    // take coordinate system 0, which maps those units onto the screen.
    QoPrimPushCoordSys(0, 0);
    ApiText_Print(text ? text : "", x, y, depth, sx, sy, 0, justify, uint8_t(c), uint8_t(c >> 8),
                  uint8_t(c >> 16), uint8_t(c >> 24));
    QoPrimPopCoordSys(0);
    ApiText_SetFont(saved);
    return line;
}

int32_t Text_Hash(const char* text) {
    // Null and empty text both hash to 0.
    if (!text || !*text)
        return 0;
    const size_t n = std::strlen(text);
    uint32_t h = 0;
    size_t i = 0;
    // Whole groups of four bytes are folded in first, each after rotating the hash by one bit, so
    // the order of the groups counts. Building the word from bytes gives the same result on any
    // byte order and needs no aligned text.
    for (; i + 4 <= n; i += 4) {
        const auto* b = reinterpret_cast<const uint8_t*>(text + i);
        const uint32_t w =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        h = std::rotl(h, 1) ^ w;
    }
    // The one to three bytes left over are packed first byte highest, the reverse of the full
    // words. For "abcde" the first word is 0x64636261, rotated 0xC8C6C4C2, and the final 'e' makes
    // it 0xC8C6C4A7.
    if (i < n) {
        uint32_t b = 0;
        for (; i < n; ++i)
            b = b << 8 | uint8_t(text[i]);
        h = std::rotl(h, 1) ^ b;
    }
    return int32_t(h);
}

void Controls_PostMessage(const char* text, float x, float y, int32_t spare, int32_t justify,
                          float xSize, float ySize, uint32_t colour, float brightness,
                          float wrapWidth, int32_t key) {
    // A message lives in a slot found by its key and must be posted again every frame to stay;
    // once posting stops, Controls_DrawMessages fades it out and frees the slot.
    ControlsOverlayState& o = ControlsOverlay;
    char expanded[1024] = {};
    // The expansion writes at most kApiTextTagBytes bytes.
    static_assert(kApiTextTagBytes <= int32_t(sizeof expanded));
    ApiText_ExpandTags(text ? text : "", expanded);
    if (!key) {
        // The key comes from the text before tag expansion and the whole parts of x and y. A
        // message that moves by less than a unit can so keep its slot and fade, and the same text
        // at -0.65 and 0.65 has one key. Pass a key to tell such messages apart.
        uint32_t h = uint32_t(Text_Hash(text));
        for (float v : {x, y})
            h = uint32_t(int32_t(v)) ^ std::rotl(h, 1) ^ 0x12345678u;
        key = int32_t(h);
        if (!key)
            key = 1;  // 0 marks a free slot
    }
    ControlsMessage* slot = nullptr;
    // A message already showing is updated in place and keeps its fade, so posting it again does
    // not restart the fade.
    for (ControlsMessage& m : o.messages)
        if (m.key == key) {
            slot = &m;
            break;
        }
    if (!slot) {
        // Only a newly claimed slot starts at fade 0. When all slots hold other messages, the new
        // one is dropped.
        for (ControlsMessage& m : o.messages)
            if (m.key == 0) {
                slot = &m;
                slot->key = key;
                slot->fade = 0.0f;
                break;
            }
    }
    if (!slot)
        return;
    // The slot keeps 255 bytes and the terminator of a longer expansion.
    const size_t n = strnlen(expanded, sizeof slot->text - 1);
    std::memcpy(slot->text, expanded, n);
    slot->text[n] = 0;
    slot->x = x;
    slot->y = y;
    slot->spare = spare;
    slot->justify = uint8_t(justify);
    slot->xSize = xSize;
    slot->ySize = ySize;
    slot->wrapWidth = wrapWidth;
    slot->posted = 1;
    // Brightness is settled here; the alpha is left for the message's own fade and the overlay's,
    // both applied when it is drawn.
    slot->colour = Colour_Scale(brightness, 1.0f, colour);
}

void Controls_DrawMessages(float frameTime) {
    ControlsOverlayState& o = ControlsOverlay;
    // Advances and prints every slot in use. Calling it more than once a frame would take the
    // second call for a frame without a post and start fading out.
    for (ControlsMessage& m : o.messages) {
        if (!m.key)
            continue;
        // The flag is used up here. The fade moves by twice the frame time, so a frame time of 0.1
        // adds 0.2 and a full fade takes half a unit of time.
        if (m.posted) {
            m.posted = 0;
            m.fade = std::min(m.fade + 2.0f * frameTime, 1.0f);
        } else {
            m.fade -= 2.0f * frameTime;
            // Setting the key to 0 is all that frees a slot; the old text stays in it until the
            // slot is claimed and overwritten.
            if (m.fade < 0.0f) {
                m.key = 0;
                continue;
            }
        }
        const uint32_t colour = Colour_ScaleAlpha(m.fade, m.colour);
        if (m.wrapWidth > 0.0f) {
            QoQFnt* font = o.font ? o.font : ApiText_TextFont();
            if (font)
                QoQFntSetSize(font, m.xSize, m.ySize);
            // Wrapping and the line splitting below write into the text, so they work on a copy;
            // the slot's own text is needed again in later frames, above all while fading out,
            // when nobody posts it.
            char text[kControlsMessageText];
            std::memcpy(text, m.text, sizeof text);
            text[sizeof text - 1] = 0;
            const int32_t lines = std::max(ApiText_WrapInPlace(text, m.wrapWidth), 1);
            const float step = 0.8f * (font ? std::fabs(QoQFntLineHeight(font)) : 0.05f * m.ySize);
            // Centres the block on the message's y. Three lines with a step of 0.1 start at y +
            // 0.1 and end at y - 0.1; a single line stays on y.
            float ly = m.y + step * float(lines - 1) * 0.5f;
            char* start = text;
            // Stops at the counted lines or when no newline is left, whichever comes first.
            for (int32_t i = 0; i < lines && start; ++i) {
                char* end = std::strchr(start, '\n');
                if (end)
                    *end = 0;
                Controls_PrintText(start, m.x, ly, 0.0f, m.justify, m.xSize, m.ySize, colour, 1,
                                   0.0f);
                ly -= step;
                start = end ? end + 1 : nullptr;
            }
        } else {
            Controls_PrintText(m.text, m.x, m.y, 0.0f, m.justify, m.xSize, m.ySize, colour, 1,
                               0.0f);
        }
    }
}

int32_t Controls_CountVisibleRows(const ControlsPage* page) {
    // Counts the rows that set the list's height. Command rows are left out because they are drawn
    // from a fixed height, and a row hidden for just one player still counts, as it still takes up
    // a line.
    if (!page || !page->rows)
        return 0;
    int32_t n = 0;
    for (int32_t r = 0; r < page->rowCount; ++r) {
        const ControlsRow& row = page->rows[r];
        const bool both = (row.flags & (kControlsRowHiddenP1 | kControlsRowHiddenP2)) ==
                          (kControlsRowHiddenP1 | kControlsRowHiddenP2);
        if ((row.kind == kControlsRowBinding || row.kind == kControlsRowSensitivity) && !both)
            ++n;
    }
    return n;
}

// ---- The overlay ---------------------------------------------------------------------------

void Controls_Draw() {
    ControlsOverlayState& o = ControlsOverlay;
    // The page index is checked here once, and the rest of the function relies on it.
    if (!o.open || !o.pages || o.page < 0 || o.page >= o.pageCount)
        return;
    ControlsPage& page = o.pages[o.page];
    // These flags are shared with all other users of the text layer, so they are restored at the
    // end; a new early return below this point would leak them and the pushes.
    const bool savedHalf = ApiText_HalfColour, savedPush = ApiText_PushFlags;
    ApiText_HalfColour = true;
    ApiText_PushFlags = true;
    QoQFnt* savedFont = ApiText_GetFont();
    if (o.background)
        o.background(nullptr, nullptr, o.shownFade);
    QoQFntPushFlags(kQoQFntFlag2D);
    QoPrimPushScreenMode(3);
    QoPrimPushCoordSys(1, 0);

    // The player indexes the device array, so it is kept within its four entries.
    const int32_t player = std::clamp<int32_t>(o.player, 0, 3);
    const bool two = o.playerCount > 1;
    // With two players the labels run down the middle between the two columns; with one, the cells
    // stand left and the labels right of the middle.
    const float cellX[2] = {two ? -0.65f : -0.35f, 0.65f};
    const float labelX0 = two ? 0.0f : 0.3f;

    Controls_PrintText(o.texts[2], 0.0f, 0.97f, 0.0f, 64, 2.0f, 2.0f, ControlsOverlayDraw_colour(7),
                       1, 0.0f);

    // Maps a pulse of -1 to 1 onto 0 to 1, so the pulsing colours go from nothing to full
    // strength.
    const float pulse = 0.5f + 0.5f * o.pulse;
    const uint32_t unboundColour = Colour_Scale(pulse, pulse, ControlsOverlayDraw_colour(8));
    const uint32_t selectedColour = Colour_Scale(pulse, pulse, ControlsOverlayDraw_colour(9));
    const uint32_t editingColour = Colour_Scale(pulse, pulse, ControlsOverlayDraw_colour(10));

    QoQFnt* font = o.font ? o.font : ApiText_TextFont();
    float fx = 0.0f, fy = 0.0f;
    // Measures a line at the size of the binding cells, 2.5 by 1, to place the list before
    // anything in it is printed.
    Controls_FitFontScale(font, 2.5f * o.textSizeX, o.textSizeY, &fx, &fy);
    float lineF = 0.05f;
    if (font) {
        QoQFntSetScale(font, fx, fy);
        // Screen mode 3 counts y upwards, so the font's line height comes
        // out negative there; rows and lines go down the screen by its size.
        lineF = std::fabs(QoQFntLineHeight(font));
    }
    const int32_t visible = Controls_CountVisibleRows(&page);
    // The list starts half its estimated height above 0.1: 10 rows at a line of 0.06 start at 0.4.
    float y = 0.1f + float(visible) * lineF / 2.0f;
    const float rowStep = 0.7f * lineF;

    // Column headers, one for each player (not with one player).
    if (two) {
        float headerY = y + rowStep;
        // The headers move further up when either player has a device.
        if (o.devices[0] >= 0 || o.devices[1] >= 0)
            headerY += 2.3f * lineF;
        for (int32_t p = 0; p < 2; ++p) {
            uint32_t colour;
            if (o.readOnly)
                colour = ControlsOverlayDraw_colour(15);
            else if (p == player)
                colour = o.subMode == kControlsWaitDevice ? editingColour
                                                          : ControlsOverlayDraw_colour(13);
            else
                colour = Colour_Scale(pulse, 1.0f, ControlsOverlayDraw_colour(16));
            Controls_PrintText(o.texts[23 + p], cellX[p], headerY, 0.0f, 64, 2.0f, 1.5f, colour, 1,
                               0.0f);
        }
    }

    // The no-device text appears once for each player, at the first binding row visible to that
    // player, instead of on every row.
    bool shownNoDevice[2] = {false, false};
    bool inCommands = false;
    float labelX = labelX0;
    for (int32_t r = 0; r < page.rowCount; ++r) {
        const ControlsRow& row = page.rows[r];
        const bool both = (row.flags & (kControlsRowHiddenP1 | kControlsRowHiddenP2)) ==
                          (kControlsRowHiddenP1 | kControlsRowHiddenP2);
        if (both)
            continue;
        // A highlight of 1 makes the row half as large again.
        const float s = 1.0f + row.highlight / 2.0f;
        // While a device is awaited the column header carries the editing colour, so no row is
        // shown as selected.
        const bool cursor = r == page.cursor && o.subMode != kControlsWaitDevice;
        const bool disabled = (row.flags & kControlsRowDisabled) != 0;
        // Read-only comes first and hides any selection; after that only the active player's cell
        // in the cursor row pulses.
        auto cellColour = [&](int32_t p) {
            if (o.readOnly)
                return ControlsOverlayDraw_colour(15);
            if (p == player && cursor)
                return o.subMode == kControlsWaitKey ? editingColour : selectedColour;
            return ControlsOverlayDraw_colour(p == player ? 13 : 14);
        };
        // The first visible command row leaves the list for a fixed place near the bottom. This
        // happens once, and later rows carry on down from there, so command rows belong after all
        // the others.
        if (row.kind == kControlsRowCommand && !inCommands) {
            inCommands = true;
            labelX = 0.0f;
            y = -0.65f;
        }
        if (row.kind == kControlsRowSensitivity) {
            for (int32_t p = 0; p < o.playerCount && p < 2; ++p) {
                // Only pads get a bar in this row; players without a device or with a
                // keyboard-kind one are passed over.
                const int32_t d = o.devices[p];
                if (d < 0 || ControlsOverlayDraw_keyboard(d) ||
                    (row.flags & (p == 0 ? kControlsRowHiddenP1 : kControlsRowHiddenP2)))
                    continue;
                // The dimming multiplies the pulse, so a disabled row still pulses under the
                // cursor, at 0.4 of the strength.
                float b = (p == player && cursor) ? pulse : 1.0f;
                if (disabled || p != player)
                    b *= 0.4f;
                Controls_DrawBar(cellX[p], y, 0.0f, 0.25f, 0.02f * s, b, b, o.sensitivity[p]);
            }
        } else if (row.kind == kControlsRowBinding) {
            for (int32_t p = 0; p < o.playerCount && p < 2; ++p) {
                if (row.flags & (p == 0 ? kControlsRowHiddenP1 : kControlsRowHiddenP2))
                    continue;
                const int32_t d = o.devices[p];
                if (d < 0) {
                    if (!shownNoDevice[p]) {
                        shownNoDevice[p] = true;
                        Controls_PrintText(o.texts[6], cellX[p], y, 0.0f, 1, 2.5f, 1.0f,
                                           cellColour(p), 1, 0.0f);
                    }
                    continue;
                }
                uint32_t colour = cellColour(p);
                // With the unbound flag set, a button without a binding pulses in its own colour,
                // which takes precedence even over the cursor's.
                if (o.unbound && !QoInputHasBinding(d, row.button, 1, p))
                    colour = unboundColour;
                char name[64];
                // The name mode belongs to the input layer, so it is switched on for this one
                // lookup and set back to 0 at once.
                QoInputSetNameMode(1);
                QoInputBindingName(d, row.button, name, sizeof name, 1, p);
                QoInputSetNameMode(0);
                Controls_PrintText(name, cellX[p], y, 0.0f, 1, 2.5f, s, colour, 1, 0.45f);
            }
        }
        // The label.
        uint32_t labelColour =
            cursor && !o.readOnly
                ? selectedColour
                : ControlsOverlayDraw_colour(row.kind == kControlsRowCommand ? 11 : 12);
        if (disabled)
            labelColour = Colour_ScaleAlpha(0.4f, labelColour);
        char label[256];
        // A command row's code is also its text slot.
        const int32_t slot = row.text;
        // A slot number past the table or a slot without text gives an empty label, and the row
        // still takes its place.
        const char* text = slot < kControlsTextSlots && o.texts[slot] ? o.texts[slot] : "";
        if (row.kind == kControlsRowCommand && row.text == kControlsCmdShare) {
            const int32_t idx = QoInputGetShareIndex();
            // Slots 23 and 24 are the two column headers' texts, so the share row names the player
            // just as the header does; any other index shows slot 44.
            const int32_t nameSlot = idx == 0 ? 23 : idx == 1 ? 24 : 44;
            std::snprintf(label, sizeof label, "%s (%s)", text,
                          o.texts[nameSlot] ? o.texts[nameSlot] : "");
        } else {
            std::snprintf(label, sizeof label, "%s", text);
        }
        // Labels print at 0.7 of the cells' size (the share row at 0.6); the
        // next row follows at the label's line height.
        const bool share = row.kind == kControlsRowCommand && row.text == kControlsCmdShare;
        const float labelScale = share ? 0.6f : 0.7f;
        const float line = Controls_PrintText(label, labelX, y, 0.0f, 1, 2.5f * labelScale,
                                              s * labelScale, labelColour, 1, 0.0f);
        // The step is the line just printed, so a highlighted row, being taller, pushes the rows
        // below it down.
        y -= line > 0.0f ? line : rowStep;
    }

    // Bottom prompts.
    const float firstX = player == 0 ? -0.65f : 0.65f, secondX = -firstX;
    // The wording follows the sub-mode. When it changes, the old prompts are no longer posted and
    // fade out while the new ones fade in, without any code to clear them.
    auto prompt = [&](int32_t slot, float x) {
        Controls_PostMessage(o.texts[slot], x, -0.8f, 0, 64, 2.0f, 1.0f,
                             ControlsOverlayDraw_colour(18), 1.0f, 0.6f, 0);
    };
    switch (o.subMode) {
        case kControlsWaitKey:
            prompt(4, firstX);
            break;
        case kControlsWaitDevice:
            prompt(5, firstX);
            break;
        case kControlsAdjustPad:
            prompt(28, firstX);
            prompt(29, secondX);
            break;
        case kControlsAdjustKeyboard:
            prompt(30, firstX);
            prompt(31, secondX);
            break;
        default:
            // The cursor is checked before it indexes the rows, and a player without a device gets
            // no action prompt. A locked binding row gets none either.
            if (o.devices[player] >= 0 && page.cursor >= 0 && page.cursor < page.rowCount) {
                const ControlsRow& row = page.rows[page.cursor];
                if (row.kind == kControlsRowBinding && !(row.flags & kControlsRowLocked))
                    prompt(25, firstX);
                else if (row.kind == kControlsRowSensitivity)
                    prompt(32, firstX);
                else if (row.kind == kControlsRowCommand)
                    prompt(26, firstX);
            }
            if (!o.readOnly)
                prompt(33, secondX);
            break;
    }
    // Runs after the prompts are posted, so they show in the same frame, and before the pops,
    // since the messages rely on this screen mode.
    Controls_DrawMessages(o.frameTime);

    ApiText_SetFont(savedFont);
    // The pops mirror the pushes in reverse order.
    QoPrimPopCoordSys(0);
    QoPrimPopScreenMode();
    QoQFntPopFlags();
    ApiText_HalfColour = savedHalf;
    ApiText_PushFlags = savedPush;
}

// Only allows another attempt; a material already held in the state is still used until that
// pointer is cleared.
void ControlsOverlayDrawResetForTests() { ControlsOverlayDraw_materialTried = 0; }
