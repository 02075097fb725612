// Text conversions between the system code page (UTF-8 here), UTF-16 and the
// Western (1252) code page.
//
// Every conversion reads a terminated text, writes at most `capacity` units
// into `out` and always terminates what it wrote (when capacity > 0); a
// character that does not fit whole is left out with everything after it.
// Each returns the units the whole text needs, terminator included, so a
// caller can size its buffer with a first call (out may be null when
// capacity is 0). A null text converts as "".
#pragma once

#include <cstddef>

namespace plat::os {

// System code page to UTF-16. Characters above U+FFFF become surrogate
// pairs. A byte that does not begin a valid UTF-8 sequence (a stray
// continuation byte, an overlong or cut sequence, an encoded surrogate,
// anything above U+10FFFF) counts as the Latin-1 character of that value.
size_t codePageToUtf16(const char* text, char16_t* out, size_t capacity);

// UTF-16 to UTF-8. A surrogate without its partner becomes U+FFFD.
size_t utf16ToUtf8(const char16_t* text, char* out, size_t capacity);

// Western (1252) code page to UTF-8. The five byte values 1252 leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the control characters of
// the same value.
size_t cp1252ToUtf8(const char* text, char* out, size_t capacity);

}  // namespace plat::os
