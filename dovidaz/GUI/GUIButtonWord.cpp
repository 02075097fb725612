/*
 * Passes the word between a token's brackets through the tag hook and puts the brackets back,
 * writing the caller's buffer only once the result is known to fit.
 */
#include "dovidaz/GUI/GUIButtonWord.h"

#include "dovidaz/GUI/ApiText.h"

#include <cstring>

bool GUIText_MapButtonToken(const char* token, char* out, int32_t capacity) {
    if (!token || !out || capacity <= 0)
        return false;
    const size_t length = std::strlen(token);
    char mapped[kGUIButtonWordChars + 2];
    const char* result = token;
    const bool bracketed = length >= 2 && token[0] == '[' && token[length - 1] == ']';
    const ApiTextTagHook hook = ApiText_GetTagHook();
    // 15 characters fit with their terminator, 16 do not; "[]" goes through as an empty word.
    if (bracketed && hook && length - 2 < size_t(kGUIButtonWordChars)) {
        char word[kGUIButtonWordChars] = {};
        std::memcpy(word, token + 1, length - 2);
        hook(word);
        // Bounds the strlen below whatever the hook wrote: at most 15 characters, so the 18 bytes
        // of mapped suffice.
        word[kGUIButtonWordChars - 1] = '\0';
        const size_t n = std::strlen(word);
        mapped[0] = '[';
        std::memcpy(mapped + 1, word, n);
        mapped[n + 1] = ']';
        mapped[n + 2] = '\0';
        result = mapped;
    }
    const size_t n = std::strlen(result);
    if (n >= size_t(capacity))
        return false;
    std::memcpy(out, result, n + 1);
    return true;
}
