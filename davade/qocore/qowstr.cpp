/*
 * Wraps the shared qostr templates for 16-bit characters and converts between such strings and
 * UTF-8. Comparisons and searches hand a key or fold function to the template, so exact and
 * case-blind versions share one path. Two decoders exist with different rules for malformed bytes:
 * QoUtf8DecodeCap converts whole strings, while QoUtf8DecodeChar takes single steps and drives the
 * counting and indexing functions. Their character positions therefore agree only on well-formed
 * text of up to three bytes per character.
 */
#include "davade/qocore/qowstr.h"

#include "davade/qocore/qostrdetail.h"

namespace {

constexpr size_t kWStrUnbounded = SIZE_MAX;

// A 16-bit value widened to int32_t is never negative, so signed comparison of the keys keeps the
// unsigned character order.
inline int32_t PlainKey(char16_t c) { return c; }
inline int32_t WStrFoldedKey(char16_t c) { return static_cast<int32_t>(qostr::FoldUpper(c)); }

// QoWStrNCmp / QoWStrNICmp: n = -1 means the length of a, -2 that of b.
template <class Key>
int NCompare(const char16_t* a, const char16_t* b, int n, Key key) {
    // The null tests come first because n = -1 and n = -2 measure a or b below.
    if (!a) {
        return -1;
    }
    if (!b) {
        return 1;
    }
    size_t limit = n > 0 ? static_cast<size_t>(n) : 0;
    // With a = "ab" and b = "abc", -1 limits the comparison to 2 characters and finds them equal;
    // -2 allows 3, and a is then the lesser.
    if (n == -1) {
        limit = static_cast<size_t>(QoWStrLen(a));
    } else if (n == -2) {
        limit = static_cast<size_t>(QoWStrLen(b));
    }
    return qostr::Compare(a, b, limit, key);
}

template <class Fold>
void CopyFolded(char16_t* dest, const char16_t* source, Fold fold) {
    if (!source) {
        *dest = 0;
        return;
    }
    // The test follows the copy, so the terminator is written too. Since it rereads the source
    // after the write, folding in place works as long as the fold turns no other character into 0.
    do {
        *dest++ = static_cast<char16_t>(fold(*source));
    } while (*source++);
}

}  // namespace

int QoWStrLen(const char16_t* text) {
    const char16_t* p = text;
    while (*p) {
        ++p;
    }
    return static_cast<int>(p - text);
}

const char16_t* QoWStrStr(const char16_t* text, const char16_t* part) {
    return qostr::Find(text, part, [](uint32_t c) { return c; });
}

const char16_t* QoWStrIStr(const char16_t* text, const char16_t* part) {
    return qostr::Find(text, part, qostr::FoldUpper);
}

int QoWStrCmp(const char16_t* a, const char16_t* b) {
    return qostr::Compare(a, b, kWStrUnbounded, PlainKey);
}

int QoWStrNCmp(const char16_t* a, const char16_t* b, int n) { return NCompare(a, b, n, PlainKey); }

int QoWStrNICmp(const char16_t* a, const char16_t* b, int n) {
    return NCompare(a, b, n, WStrFoldedKey);
}

void QoWStrToUpper(char16_t* dest, const char16_t* source) {
    CopyFolded(dest, source, qostr::FoldUpper);
}

void QoWStrToLower(char16_t* dest, const char16_t* source) {
    CopyFolded(dest, source, qostr::FoldLower);
}

int QoWIsIdentStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

int QoWAToI(const char16_t* text) { return qostr::AToI(text); }

float QoWAToF(const char16_t* text) { return qostr::AToF(text); }

int QoWStrToL(const char16_t* text, const char16_t** end, int radix) {
    return qostr::StrToL(text, end, radix);
}

char16_t* QoWIToA(int value, char16_t* dest, int radix) {
    // Also catches negative values before the cast to unsigned would turn them into huge ones.
    if (radix < 2) {
        radix = 10;
    }
    return qostr::IToA(value, dest, static_cast<uint32_t>(radix),
                       [](uint32_t d) { return static_cast<char16_t>('0' + d); });
}

int QoStrToWide(char16_t* dest, const char* source) {
    if (!source) {
        *dest = 0;
        return 0;
    }
    int n = 0;
    for (; source[n]; ++n) {
        // The cast stops a signed char from extending its sign: byte 0xE9 becomes 0x00E9, not
        // 0xFFE9. Bytes are not decoded as UTF-8 here.
        dest[n] = static_cast<uint8_t>(source[n]);
    }
    dest[n] = 0;
    return n;
}

void QoUtf8Decode(char16_t* dest, const char* source) { QoUtf8DecodeCap(dest, kWStrUnbounded, source); }

int QoUtf8DecodeCap(char16_t* dest, size_t capacity, const char* source) {
    if (!dest || !source || capacity == 0) {
        return 0;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    size_t n = 0;
    // One place stays reserved for the terminator, so a capacity of 4 takes at most 3 characters.
    while (*s && n + 1 < capacity) {
        const uint32_t b = *s;
        uint32_t c;
        if (b < 0x80) {
            c = b;
            s += 1;
        } else if (b < 0xE0) {
            // Stepping over a missing second byte would carry s past the terminator. A complete
            // pair such as 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            if (!s[1]) {
                break;
            }
            c = ((b & 0x1F) << 6) | (s[1] & 0x3Fu);
            s += 2;
        } else if (b < 0xF0) {
            // The order matters: s[2] is read only once s[1] is known not to be the terminator.
            if (!s[1] || !s[2]) {
                break;
            }
            c = ((b & 0x0F) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
            s += 3;
        } else {
            c = '?';
            s += 1;
        }
        dest[n++] = static_cast<char16_t>(c);
    }
    dest[n] = 0;
    return static_cast<int>(n);
}

// Three bytes carry 4 + 6 + 6 = 16 bits, enough for any char16_t. 0x20AC becomes 0xE2 0x82 0xAC.
char* QoUtf8EncodeChar(char* dest, char16_t c) {
    const uint32_t u = c;
    if (u < 0x80) {
        *dest++ = char(u);
    } else if (u < 0x800) {
        *dest++ = char(0xC0 | (u >> 6));
        *dest++ = char(0x80 | (u & 0x3F));
    } else {
        *dest++ = char(0xE0 | (u >> 12));
        *dest++ = char(0x80 | ((u >> 6) & 0x3F));
        *dest++ = char(0x80 | (u & 0x3F));
    }
    return dest;
}

// Called on the terminator, it stores 0 and returns a pointer beyond it, so loops must test the
// byte before each step.
const char* QoUtf8DecodeChar(char16_t* dest, const char* source) {
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    const uint32_t b = s[0];
    if (b < 0x80) {
        *dest = static_cast<char16_t>(b);
        return source + 1;
    }
    if ((b & 0xE0) == 0xC0) {
        if (!s[1]) {
            *dest = u'?';
            return source + 1;
        }
        *dest = static_cast<char16_t>(((b & 0x1F) << 6) | (s[1] & 0x3Fu));
        return source + 2;
    }
    if ((b & 0xF0) == 0xE0) {
        if (!s[1] || !s[2]) {
            *dest = u'?';
            // Either result lands exactly on the terminator, so a caller's loop ends there.
            return source + (s[1] ? 2 : 1);
        }
        *dest = static_cast<char16_t>(((b & 0x0F) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu));
        return source + 3;
    }
    *dest = u'?';
    return source + 1;
}

int QoUtf8CharCount(const char* text) {
    if (!text) {
        return 0;
    }
    int count = 0;
    char16_t c;
    // The decoded character is thrown away; only the step length matters. Each '?' for a malformed
    // byte counts as a character.
    for (const char* p = text; *p; p = QoUtf8DecodeChar(&c, p)) {
        ++count;
    }
    return count;
}

const char* QoUtf8CharPtr(const char* text, int index) {
    char16_t c;
    const char* p = text;
    for (int i = 0; i < index && *p; ++i) {
        p = QoUtf8DecodeChar(&c, p);
    }
    return p;
}
