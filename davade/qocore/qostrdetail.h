// Shared bodies of the byte- and wide-string routines: the same rules run over
// `char` and `char16_t`. Only qostr.cpp and qowstr.cpp include this.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qostr {

// The character's code as an unsigned value: a byte 0..255 or a 16-bit unit.
template <class Ch>
inline uint32_t Code(Ch c) {
    return static_cast<std::make_unsigned_t<Ch>>(c);
}

// Upper-case fold of a code: 'a'..'z' and 0xE0..0xFF lose 32.
inline uint32_t FoldUpper(uint32_t c) { return (c - 'a' < 26u || c - 0xE0u < 0x20u) ? c - 32 : c; }
// Lower-case fold of a code: 'A'..'Z' and 0xC0..0xDF gain 32.
inline uint32_t FoldLower(uint32_t c) { return (c - 'A' < 26u || c - 0xC0u < 0x20u) ? c + 32 : c; }

inline bool IsDigit(uint32_t c) { return c - '0' < 10u; }

// -1, 0 or 1 over at most `limit` characters, stopping at the first terminator
// on either side. key(c) gives the value compared; it maps only the terminator
// to 0. A null a gives -1, a null b gives 1.
template <class Ch, class Key>
int Compare(const Ch* a, const Ch* b, size_t limit, Key key) {
    if (!a) {
        return -1;
    }
    if (!b) {
        return 1;
    }
    for (size_t i = 0; i < limit; ++i) {
        const int32_t ka = key(a[i]);
        const int32_t kb = key(b[i]);
        if (ka != kb) {
            return ka < kb ? -1 : 1;
        }
        if (ka == 0) {
            break;
        }
    }
    return 0;
}

// First position of text where part matches under fold, or null. An empty
// text gives null; an empty part matches at the first character.
template <class Ch, class Fold>
const Ch* Find(const Ch* text, const Ch* part, Fold fold) {
    if (!text || !part || !*text) {
        return nullptr;
    }
    for (const Ch* s = text; *s; ++s) {
        const Ch* t = s;
        const Ch* p = part;
        while (*p && *t && fold(Code(*t)) == fold(Code(*p))) {
            ++t;
            ++p;
        }
        if (!*p) {
            return s;
        }
        if (!*t) {
            return nullptr;  // text ran out: every later start is shorter still
        }
    }
    return nullptr;
}

template <class Ch>
int32_t AToI(const Ch* s) {
    bool negative = false;
    if (Code(*s) == '-') {
        negative = true;
        ++s;
    }
    uint32_t value = 0;
    for (; IsDigit(Code(*s)); ++s) {
        value = value * 10u + (Code(*s) - '0');
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

template <class Ch>
float AToF(const Ch* s) {
    float sum = 0.0f;
    float divisor = 1.0f;
    if (Code(*s) == '-') {
        divisor = -1.0f;
        ++s;
    }
    for (; IsDigit(Code(*s)); ++s) {
        sum = sum * 10.0f + static_cast<float>(Code(*s) - '0');
    }
    if (Code(*s) == '.') {
        for (++s; IsDigit(Code(*s)); ++s) {
            sum = sum * 10.0f + static_cast<float>(Code(*s) - '0');
            divisor = divisor * 10.0f;
        }
    }
    return sum / divisor;
}

// Digit value of a code, or INT_MAX for a character that is no digit in any
// radix.
inline int DigitValue(uint32_t c) {
    if (c - '0' < 10u) {
        return static_cast<int>(c - '0');
    }
    if (c - 'A' < 26u) {
        return static_cast<int>(c - 'A' + 10);
    }
    if (c - 'a' < 26u) {
        return static_cast<int>(c - 'a' + 10);
    }
    return INT_MAX;
}

template <class Ch>
int32_t StrToL(const Ch* s, const Ch** end, int radix) {
    while (Code(*s) == ' ' || Code(*s) == '\t') {
        ++s;
    }
    bool negative = false;
    if (Code(*s) == '-') {
        negative = true;
        ++s;
    } else if (Code(*s) == '+') {
        ++s;
    }
    if (radix == 0) {
        radix = 10;
        if (Code(s[0]) == '0' && (Code(s[1]) == 'x' || Code(s[1]) == 'X')) {
            radix = 16;
            s += 2;
        }
    }
    uint32_t value = 0;
    for (;; ++s) {
        const int digit = DigitValue(Code(*s));
        if (digit >= radix) {
            break;
        }
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    }
    if (end) {
        *end = s;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Writes value in the radix into dest, '-' first when negative, the digits
// spelt by digitChar, then a terminator. radix must be 2 or more.
template <class Ch, class DigitChar>
Ch* IToA(int32_t value, Ch* dest, uint32_t radix, DigitChar digitChar) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    Ch* d = dest;
    if (value < 0) {
        *d++ = static_cast<Ch>('-');
        magnitude = 0u - magnitude;
    }
    Ch digits[32];
    int n = 0;
    do {
        digits[n++] = digitChar(magnitude % radix);
        magnitude /= radix;
    } while (magnitude != 0);
    while (n > 0) {
        *d++ = digits[--n];
    }
    *d = 0;
    return dest;
}

}  // namespace qostr
