// Button tokens in texts: "[JUMP]" and its like name a pad button, which a
// text shows as that button's glyph.
//
// The HUD's prompt glyphs are not built yet: each button is written as one
// character of the private-use area (U+E000 cross, U+E001 circle, U+E002
// square, U+E003 triangle, U+E004 left toggle, U+E005 right toggle) in UTF-8,
// which the text drawing maps to the button glyph set.
#pragma once

#include <cstdint>

// Writes the glyph string of the button the token names, terminated, into
// dest (capacity bytes) and returns true. The tokens, compared without regard
// to case, after the GUI's button-word hook has rewritten the token's word
// (dovidaz/GUI/GUIButtonWord.h): "[CROSS]" or "[JUMP]", "[CIRCLE]" or "[SPECIAL]", "[SQUARE]" or
// "[ACTION]", "[TRIANGLE]" or "[TAG]", "[TOGGLELEFT]", "[TOGGLERIGHT]".
// False, with dest untouched, for any other token or when the string does
// not fit.
bool ButtonTokenLookup(const char* token, char* dest, int32_t capacity);
