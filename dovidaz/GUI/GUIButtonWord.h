// Button tokens of the game's texts ("[TAG]") handed through the screen text
// layer's tag hook (ApiText_SetTagHook): the game may rewrite the word of a
// token before it is looked up as a button glyph, so that its own action
// words name the pad's buttons.
#pragma once

#include <cstdint>

// The word buffer the hook rewrites in place: at most 15 characters and the
// terminator.
constexpr int32_t kGUIButtonWordChars = 16;

// The token ("[WORD]") with its word handed through the hook, written with
// its terminator into out (capacity bytes): true. A token that is not one
// bracketed word, or whose word does not fit the hook's buffer, is copied as
// it stands; false (out untouched) when the result does not fit out.
bool GUIText_MapButtonToken(const char* token, char* out, int32_t capacity);
