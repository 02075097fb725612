// Wrapped text. A break position is the byte index of a character at which a
// line may end: a line ending at a space drops it, one ending at ",", "-", "."
// or "_" keeps it, and one ending anywhere else (a search that found no
// break character) keeps that whole character, except that a position inside
// a "~" code moves back so that the line ends before the code.
#include "davade/pc/qolanguage.h"
#include "davade/qo3d/qofont.h"
#include "davade/qocore/qowstr.h"
#include "dovidaz/GUI/ApiText.h"

#include <cmath>
#include <cstring>

// The widest line of the last ApiText_PrintWrappedEx that got past its early return, at most its
// wrap width after aspect scaling.
constinit float ApiText_LastWrapWidth = 0.0f;

namespace {

constexpr int32_t kApiTextWrapLineBytes = 512;

bool ApiTextWrapJapanese() { return QoGetLanguage() == 0; }

bool ApiTextWrapNonAscii(const char* t, int32_t pos) { return uint8_t(t[pos]) >= 0x80; }

// Steps back over UTF-8 continuation bytes to the character's first byte. With "a" before a
// two-byte character, position 2 gives 1.
int32_t ApiTextWrapLead(const char* t, int32_t pos) {
    while (pos > 0 && (uint8_t(t[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

// The result is past pos whenever pos is before len, and the search loops count on that to finish.
int32_t ApiTextWrapNext(const char* t, int32_t pos, int32_t len) {
    if (pos >= len)
        return len;
    ++pos;
    while (pos < len && (uint8_t(t[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

int32_t ApiTextWrapPrev(const char* t, int32_t pos) {
    return pos <= 0 ? 0 : ApiTextWrapLead(t, pos - 1);
}

// A space before "!", ":", ";" or "?" is no break, so that the mark stays with its word. The read
// at pos + 1 reaches the terminator at most.
bool ApiTextWrapOpenSpace(const char* t, int32_t pos) {
    if (t[pos] != ' ')
        return false;
    const char n = t[pos + 1];
    return n != '!' && n != ':' && n != ';' && n != '?';
}

bool ApiTextWrapDigit(char c) { return c >= '0' && c <= '9'; }

// The characters the forward search stops at.
bool ApiTextWrapForwardBreak(const char* t, int32_t pos) {
    const char c = t[pos];
    if (c == ' ')
        return ApiTextWrapOpenSpace(t, pos);
    // In "3.5" the point is no break, and in "..." the last dot alone can be one.
    if (c == '.')
        return t[pos + 1] != '.' && !ApiTextWrapDigit(t[pos + 1]);
    if (c == ',')
        return !ApiTextWrapDigit(t[pos + 1]);
    return c == '-' || c == '_';
}

// The characters the two-way search stops at.
bool ApiTextWrapNearBreak(const char* t, int32_t pos) {
    // Looser than the forward search about numbers: "1,000" may be split after its comma here. "_"
    // is no break.
    const char c = t[pos];
    if (c == ' ')
        return ApiTextWrapOpenSpace(t, pos);
    if (c == '.')
        return t[pos + 1] != '.';
    return c == '-' || c == ',';
}

// A position on the character of a colour code moves back onto its "~".
int32_t ApiTextWrapOffCode(const char* t, int32_t pos) {
    // An odd run of "~" before pos means the last one opens a code and pos is its character: in
    // "~1", 1 becomes 0. An even run counts as pairs, so in "~~1" position 2 stays.
    int32_t run = 0;
    for (int32_t i = pos - 1; i >= 0 && t[i] == '~'; --i)
        ++run;
    return (run & 1) ? pos - 1 : pos;
}

// The byte index where a line that breaks at pos ends.
int32_t ApiTextWrapCut(const char* t, int32_t pos, int32_t len) {
    if (pos >= len)
        return len;
    const char c = t[pos];
    if (c == ' ' || c == '~')
        return pos;
    if (c == ',' || c == '-' || c == '.' || c == '_')
        return pos + 1;
    return ApiTextWrapNext(t, pos, len);
}

// Width of text[from, to) at the text font's current scale.
float ApiTextWrapWidth(const char* t, int32_t from, int32_t to, QoQFnt* font) {
    char line[kApiTextWrapLineBytes];
    int32_t n = to - from;
    if (n <= 0)
        return 0.0f;
    if (n > kApiTextWrapLineBytes - 1)
        n = kApiTextWrapLineBytes - 1;
    std::memcpy(line, t + from, size_t(n));
    line[n] = '\0';
    // The static buffer is shared by all calls, so two threads can't measure at once.
    static uint16_t glyphs[kApiTextWrapLineBytes];
    ApiText_ToGlyphsWithFont(line, glyphs, kApiTextWrapLineBytes, font);
    return QoQFntGlyphsWidth(font, glyphs);
}

struct ApiTextWrapLine {
    char text[kApiTextWrapLineBytes];
};

// Copies text[from, to) into a line, trailing spaces dropped, cut at 511
// bytes on a character boundary.
void ApiTextWrapStore(ApiTextWrapLine& line, const char* t, int32_t from, int32_t to) {
    while (to > from && t[to - 1] == ' ')
        --to;
    int32_t n = to - from;
    if (n < 0)
        n = 0;
    // If byte 511 is inside a character, the cut moves to that character's start: a three-byte one
    // starting at 510 is left out whole and n is 510.
    if (n > kApiTextWrapLineBytes - 1)
        n = ApiTextWrapLead(t + from, kApiTextWrapLineBytes - 1);
    std::memcpy(line.text, t + from, size_t(n));
    line.text[n] = '\0';
}

bool ApiTextWrapEscape(const char* t, int32_t pos) { return t[pos] == '\\' && t[pos + 1] == 'n'; }

// A search's start: the text's length, and pos on the lead byte of its
// character; false (the length the answer, 0 for no text) when pos is at or
// past the end.
bool ApiTextWrapStart(const char* text, int32_t* pos, int32_t* len) {
    *len = text ? int32_t(std::strlen(text)) : 0;
    if (!text || *pos >= *len)
        return false;
    *pos = ApiTextWrapLead(text, *pos < 0 ? 0 : *pos);
    return true;
}

}  // namespace

// Tests pos itself first, so a caller that wants the following break must pass the character after
// the last one. Without a break character it gives up 20 characters on (10 when starting on
// non-ASCII in language 0): from 0 in 30 plain letters it returns 20. Text that ends sooner
// returns its length.
int32_t ApiText_NextBreak(const char* text, int32_t pos) {
    int32_t len = 0;
    if (!ApiTextWrapStart(text, &pos, &len))
        return len;
    const bool jp = ApiTextWrapJapanese();
    const bool startWide = ApiTextWrapNonAscii(text, pos);
    const int32_t limit = jp && startWide ? 10 : 20;
    for (int32_t steps = 0;; ++steps) {
        if (pos >= len)
            return len;
        if (ApiTextWrapForwardBreak(text, pos))
            return pos;
        if (steps >= limit)
            break;
        const int32_t next = ApiTextWrapNext(text, pos, len);
        if (next >= len)
            return len;
        // Stops on the last character of the starting kind, which ApiTextWrapCut then keeps on the
        // line.
        if (jp && ApiTextWrapNonAscii(text, next) != startWide)
            break;
        pos = next;
    }
    return ApiTextWrapOffCode(text, pos);
}

// Tests pos, then one character further forward and one further back in turn, so at equal distance
// the forward break wins: in "a b c" from 2 it returns 3, not 1. If the limit passes without a
// break, the answer is pos itself, moved off a colour code.
int32_t ApiText_NearestBreak(const char* text, int32_t pos) {
    int32_t len = 0;
    if (!ApiTextWrapStart(text, &pos, &len))
        return len;
    if (ApiTextWrapNearBreak(text, pos))
        return pos;
    const bool jp = ApiTextWrapJapanese();
    const bool wide = ApiTextWrapNonAscii(text, pos);
    const int32_t limit = jp && wide ? 10 : 30;
    int32_t f = pos, b = pos;
    for (int32_t step = 0; step < limit; ++step) {
        const int32_t nf = ApiTextWrapNext(text, f, len);
        if (nf < len) {
            if (ApiTextWrapNearBreak(text, nf))
                return nf;
            // A change of kind ahead returns f, the last character before it; one behind returns
            // nb, the last character of the earlier run. Either way the returned character ends
            // its run, so the line breaks at the change.
            if (jp && ApiTextWrapNonAscii(text, nf) != ApiTextWrapNonAscii(text, f))
                return f;
            f = nf;
        }
        if (b > 0) {
            const int32_t nb = ApiTextWrapPrev(text, b);
            if (ApiTextWrapNearBreak(text, nb))
                return nb;
            if (jp && ApiTextWrapNonAscii(text, nb) != ApiTextWrapNonAscii(text, b))
                return nb;
            b = nb;
        }
    }
    return ApiTextWrapOffCode(text, pos);
}

int32_t ApiText_NextSpace(const char* text, int32_t pos) {
    if (!text)
        return 0;
    const int32_t len = int32_t(std::strlen(text));
    if (pos < 0)
        pos = 0;
    for (; pos < len; ++pos)
        if (ApiTextWrapOpenSpace(text, pos) || ApiTextWrapEscape(text, pos))
            return pos;
    return len;
}

// Splits the expanded text into the line buffers, shrinks the scale if the widest line doesn't
// fit, then fills box and prints the lines through ApiText_PrintEx. Lines are not split again
// after that: what is still too wide is made narrower.
void ApiText_PrintWrappedEx(const char* text, float x, float y, float depth, float xscale,
                            float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                            uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                            int32_t measureOnly, uint8_t a, int32_t maxChars, uint8_t cursorChar,
                            int32_t fitHeight) {
    // 1.
    QoQFnt* font = ApiText_TextFont();
    if (!font || !text || !*text || ApiText_Counting)
        return;
    // 2.
    xscale *= ApiText_ScaleX;
    yscale *= ApiText_ScaleY;
    // The global scale is now in xscale and yscale, so it is held at 1 until the end; otherwise
    // code called below could apply it twice.
    const float savedX = ApiText_ScaleX, savedY = ApiText_ScaleY;
    ApiText_ScaleX = ApiText_ScaleY = 1.0f;
    x *= ApiText_WrapAspect;
    wrapWidth *= ApiText_WrapAspect;
    // 3.
    char work[kApiTextTagBytes];
    const int32_t len = ApiText_ExpandTags(text, work);
    QoQFntSetCurrent(font);
    QoQFntSetScale(font, xscale * ApiText_FontScaleX, yscale * ApiText_FontScaleY);
    const float w = ApiTextWrapWidth(work, 0, len, font);
    // Read before any shrinking, so the printed lines keep this spacing even when fitHeight lowers
    // yscale.
    const float h = QoQFntLineHeight(font);
    // Also keeps the division below from dividing by zero.
    if (wrapWidth <= 0.0f)
        wrapWidth = kApiTextDefaultWrapWidth;
    // 4.
    int32_t escapes = 0;
    for (int32_t i = 0; i + 1 < len; ++i)
        if (ApiTextWrapEscape(work, i))
            ++escapes;
    // 5.
    int32_t lines = int32_t(std::floor(w / wrapWidth)) + 1;
    if (w / float(lines) > 0.9f * wrapWidth)
        ++lines;
    bool cut = false;
    const int32_t cap = maxLines >= 1 && maxLines <= kApiTextWrapLines ? maxLines
                        : maxLines > kApiTextWrapLines                 ? kApiTextWrapLines
                                                                       : kApiTextWrapLines;
    // With fewer lines than the width asks for, filling by width could run past the cap, so cut
    // sends the text to the equal shares below.
    if (lines > cap) {
        lines = cap;
        cut = true;
    }
    // 6.
    static ApiTextWrapLine buffers[kApiTextWrapLines];
    int32_t count = 0;
    auto skipLead = [&](int32_t at, bool punctuation) {
        while (at < len &&
               (work[at] == ' ' ||
                (punctuation && (work[at] == ',' || work[at] == '-' || work[at] == '.'))))
            ++at;
        return at;
    };
    if (escapes >= 1) {
        // One line a segment; segments past the last buffer are dropped.
        int32_t from = 0;
        for (int32_t i = 0; i <= len && count < kApiTextWrapLines; ++i) {
            if (i == len || ApiTextWrapEscape(work, i)) {
                const int32_t start = skipLead(from, false);
                ApiTextWrapStore(buffers[count++], work, start < i ? start : i, i);
                // Both characters of the escape are passed: in "ab\ncd" it is at 2, the next
                // segment starts at 4, and the extra step puts i there too.
                from = i + 2;
                ++i;
            }
        }
    } else if (lines <= 1) {
        ApiTextWrapStore(buffers[count++], work, skipLead(0, false), len);
    } else if ((flags & (2 | 8)) && !cut) {
        int32_t start = skipLead(0, false);
        while (start < len && count < kApiTextWrapLines) {
            if (count == kApiTextWrapLines - 1) {
                ApiTextWrapStore(buffers[count++], work, start, len);
                break;
            }
            // accepted is the longest end found so far. The first candidate is taken even when too
            // wide, so no line is left without text, and shrinking deals with it later. A line
            // exactly as wide as the limit counts as too wide.
            int32_t accepted = -1, pos = start;
            while (true) {
                const int32_t bp = ApiText_NextBreak(work, pos);
                int32_t end = ApiTextWrapCut(work, bp, len);
                // A search that comes back to the start, as on a "~" there, would give an empty
                // line and no progress, so one character is forced.
                if (end <= start)
                    end = ApiTextWrapNext(work, start, len);
                const float lw = ApiTextWrapWidth(work, start, end, font);
                if (accepted >= 0 && lw >= wrapWidth)
                    break;
                accepted = end;
                if (end >= len || lw >= wrapWidth)
                    break;
                // ApiText_NextBreak tests its start, so the search resumes after bp or it would
                // find bp again.
                pos = bp < end ? ApiTextWrapNext(work, bp, len) : end;
                if (pos <= bp)
                    pos = ApiTextWrapNext(work, bp, len);
            }
            ApiTextWrapStore(buffers[count++], work, start, accepted);
            start = skipLead(accepted, false);
        }
    } else {
        const int32_t chars = QoUtf8CharCount(work);
        // Shares are in characters, not bytes, and the aims count from the start of the text, so a
        // shifted break doesn't push the later ones. 40 characters on 3 lines give a share of 13
        // and aims at 13 and 26; the last line takes the rest.
        const int32_t share = chars / lines;
        int32_t from = 0;
        for (int32_t i = 0; i < lines && count < kApiTextWrapLines; ++i) {
            const int32_t start = skipLead(from, true);
            int32_t end = len;
            if (i < lines - 1) {
                const int32_t at = int32_t(QoUtf8CharPtr(work, share * (i + 1)) - work);
                end = ApiTextWrapCut(work, ApiText_NearestBreak(work, at), len);
                // Skipping spaces and punctuation can carry start past a nearby break; the line is
                // then empty.
                if (end < start)
                    end = start;
            }
            ApiTextWrapStore(buffers[count++], work, start, end);
            from = end;
        }
    }
    // Text that ends in an escape leaves an empty last segment, which must not count as a line.
    if (count > 1 && !buffers[count - 1].text[0])
        --count;
    float widest = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float lw =
            ApiTextWrapWidth(buffers[i].text, 0, int32_t(std::strlen(buffers[i].text)), font);
        if (lw > widest)
            widest = lw;
    }
    // 7.
    if (widest > wrapWidth) {
        // At width 8 a widest line of 10 gives 0.8. Without fitHeight the letters get narrower but
        // keep their height.
        const float k = wrapWidth / widest;
        xscale *= k;
        if (fitHeight)
            yscale *= k;
        ApiText_LastWrapWidth = wrapWidth;
    } else {
        ApiText_LastWrapWidth = widest;
    }
    // 8.
    if (box) {
        QoQFntSetScale(font, xscale * ApiText_FontScaleX, yscale * ApiText_FontScaleY);
        float bw = 0.0f;
        for (int32_t i = 0; i < count; ++i) {
            const float lw =
                ApiTextWrapWidth(buffers[i].text, 0, int32_t(std::strlen(buffers[i].text)), font);
            if (lw > bw)
                bw = lw;
        }
        box->x = x;
        box->y = y;
        box->width = bw;
        box->height = float(count) * QoQFntLineHeight(font) * -1.0f;
    }
    // 9.
    if (!measureOnly) {
        if (count == 1) {
            ApiText_PrintEx(work, x, y, depth, xscale, yscale, ignored, flags, r, g, b, a, maxChars,
                            cursorChar);
        } else {
            const float last = float(count - 1);
            for (int32_t i = 0; i < count; ++i) {
                // Flag 1 puts the first line at y, flag 4 the last, and neither centres the block.
                // Three lines with h 2 at y 10 go to 10, 12, 14, or to 6, 8, 10, or to 8, 10, 12.
                const float yi = (flags & 1)   ? y + float(i) * h
                                 : (flags & 4) ? y - last * h + float(i) * h
                                               : y - last * h * 0.5f + float(i) * h;
                ApiText_Continuation = i > 0;
                ApiText_PrintEx(buffers[i].text, x, yi, depth, xscale, yscale, ignored, flags, r, g,
                                b, a, maxChars, cursorChar);
                // What a line uses up is taken from the next: with 10 left and lines of 6, the
                // second gets 4 and the third 0. It stops at 0 because -1 would lift the limit.
                if (maxChars != -1) {
                    maxChars -= ApiText_CountChars(buffers[i].text);
                    if (maxChars < 0)
                        maxChars = 0;
                }
            }
        }
    }
    // 10.
    ApiText_Continuation = false;
    ApiText_ScaleX = savedX;
    ApiText_ScaleY = savedY;
}

void ApiText_PrintWrapped(const char* text, float x, float y, float depth, float xscale,
                          float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                          uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                          int32_t measureOnly, uint8_t a, int32_t fitHeight) {
    ApiText_NoteCall(text, x, y, depth, xscale, yscale, flags, r, g, b, a, wrapWidth, maxLines);
    ApiText_PrintWrappedEx(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, wrapWidth,
                           maxLines, box, measureOnly, a, -1, 0, fitHeight);
}

void ApiText_PrintWrappedA128(const char* text, float x, float y, float depth, float xscale,
                              float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                              uint8_t b, float wrapWidth, int32_t maxLines) {
    ApiText_PrintWrapped(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, wrapWidth,
                         maxLines, nullptr, 0, 128, 0);
}

void ApiText_PrintWrappedAlt(const char* text, float x, float y, float depth, float xscale,
                             float yscale, int32_t ignored, int32_t flags, uint8_t r, uint8_t g,
                             uint8_t b, float wrapWidth, int32_t maxLines, ApiTextBox* box,
                             int32_t measureOnly, uint8_t a, int32_t fitHeight) {
    // The secondary font is set for this call alone; without one the text prints in the font
    // already set.
    QoQFnt* saved = ApiText_GetFont();
    if (QoQFnt* alt = ApiText_GetSecondaryFont())
        ApiText_SetFont(alt);
    ApiText_PrintWrappedEx(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, wrapWidth,
                           maxLines, box, measureOnly, a, -1, 0, fitHeight);
    ApiText_SetFont(saved);
}

void ApiText_PrintWrappedShadowed(const char* text, float x, float y, float depth, float xscale,
                                  float yscale, int32_t ignored, int32_t flags, uint8_t r,
                                  uint8_t g, uint8_t b, float wrapWidth, int32_t maxLines,
                                  ApiTextBox* box, int32_t measureOnly, uint8_t a) {
    // The shadow goes first so that the text covers it: black, at a quarter of the alpha (128
    // becomes 32). Both calls fill box, so it ends with the text's values.
    if (ApiText_Shadow)
        ApiText_PrintWrappedAlt(text, x + 0.015f * xscale, y - 0.015f * yscale, depth, xscale,
                                yscale, ignored, flags, 0, 0, 0, wrapWidth, maxLines, box,
                                measureOnly, uint8_t(a >> 2), 0);
    ApiText_PrintWrapped(text, x, y, depth, xscale, yscale, ignored, flags, r, g, b, wrapWidth,
                         maxLines, box, measureOnly, a, 0);
}

// Writes newlines over bytes of the caller's buffer, so its length doesn't change, and returns the
// line count (-1 for a width of 0 or less, 0 for null). With one unit a character and width 6, "aa
// bb" fits in "aa bb cc" but the whole, 8 wide, doesn't, so the space at 5 becomes a newline and
// the result is 2.
int32_t ApiText_WrapInPlace(char* text, float width) {
    if (width <= 0.0f)
        return -1;
    if (!text)
        return 0;
    QoQFnt* font = ApiText_GetMainFont();
    const int32_t len = int32_t(std::strlen(text));
    int32_t lines = 1, lineStart = 0, pos = 0;
    auto measure = [&](int32_t from, int32_t to) {
        if (!font || to <= from)
            return 0.0f;
        char piece[kApiTextTagBytes];
        int32_t n = to - from;
        if (n > kApiTextTagBytes - 1)
            n = kApiTextTagBytes - 1;
        std::memcpy(piece, text + from, size_t(n));
        piece[n] = '\0';
        char expanded[kApiTextTagBytes];
        ApiText_ExpandTags(piece, expanded);
        static uint16_t glyphs[kApiTextTagBytes];
        ApiText_ToGlyphsWithFont(expanded, glyphs, kApiTextTagBytes, font);
        return QoQFntGlyphsWidth(font, glyphs);
    };
    while (pos < len) {
        // lineStart is where the current line began and pos the word being tried, so the width
        // runs from the line's start to that word's end.
        const int32_t end = ApiText_NextSpace(text, pos);
        const float w = measure(lineStart, end);
        const bool escape = end < len && ApiTextWrapEscape(text, end);
        if (w < width && !escape && end < len) {
            pos = end;
            while (pos < len && text[pos] == ' ')
                ++pos;
            continue;
        }
        if (w < width && escape) {
            text[end + 1] = '\n';
            ++lines;
            lineStart = pos = end + 2;
            continue;
        }
        if (end >= len) {
            if (w >= width && pos > lineStart) {
                text[pos - 1] = '\n';
                ++lines;
            }
            break;
        }
        if (pos == lineStart) {
            // A single word wider than the line: the break goes after it.
            text[end] = '\n';
            ++lines;
            lineStart = pos = end + 1;
            while (pos < len && text[pos] == ' ')
                ++pos;
        } else {
            // The break goes before this word. pos stays, so the next round measures the word
            // again as the first of its line.
            text[pos - 1] = '\n';
            ++lines;
            lineStart = pos;
        }
    }
    return lines;
}
