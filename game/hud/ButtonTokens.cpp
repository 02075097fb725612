/*
 * Turns a bracketed button token into the short UTF-8 string of its glyph. The GUI hook may first
 * replace the token by a remapped one; a linear search of a small table then picks the row.
 */
#include "game/hud/ButtonTokens.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GUIButtonWord.h"

namespace {

struct ButtonTokenRow {
    const char* token;
    const char* glyph;
};

constexpr ButtonTokenRow kButtonTokenRows[] = {
    {"[CROSS]", "\xEE\x80\x80"},      {"[JUMP]", "\xEE\x80\x80"},
    {"[CIRCLE]", "\xEE\x80\x81"},     {"[SPECIAL]", "\xEE\x80\x81"},
    {"[SQUARE]", "\xEE\x80\x82"},     {"[ACTION]", "\xEE\x80\x82"},
    {"[TRIANGLE]", "\xEE\x80\x83"},   {"[TAG]", "\xEE\x80\x83"},
    {"[TOGGLELEFT]", "\xEE\x80\x84"}, {"[TOGGLERIGHT]", "\xEE\x80\x85"},
};

}  // namespace

bool ButtonTokenLookup(const char* token, char* dest, int32_t capacity) {
    if (!token || !dest)
        return false;
    // The GUI's button-word hook rewrites the word first.
    char mapped[kGUIButtonWordChars + 2];
    if (GUIText_MapButtonToken(token, mapped, sizeof mapped))
        token = mapped;
    for (const ButtonTokenRow& row : kButtonTokenRows) {
        if (QoStrICmp(row.token, token) != 0)
            continue;
        // The terminator needs a byte too: a three-byte glyph fits a capacity of 4 but not 3.
        if (QoStrLen(row.glyph) >= capacity)
            return false;
        QoStrCpy(dest, row.glyph);
        return true;
    }
    return false;
}
