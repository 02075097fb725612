/*
 * Converts zero-terminated text between 8-bit encodings and UTF-16, writing to buffers the caller
 * supplies. Each converter decodes one character at a time and hands its encoded units to a shared
 * sink, which bounds the output and counts the full size. That size includes the terminator, so a
 * null buffer serves to measure, and a result above the capacity means the text was cut. Null
 * input counts as empty text.
 */
#include "platform/os_text.h"

#include <cstdint>

namespace plat::os {
namespace {

// Collects units into a bounded buffer: a character goes in whole or, with
// everything after it, not at all; the count of units needed goes on.
template <typename Unit>
struct TextSink {
    Unit* out;
    size_t capacity;
    size_t written = 0;
    size_t needed = 0;
    bool full = false;

    void put(const Unit* units, size_t n) {
        needed += n;
        // Once full is set, a shorter character later on cannot fill the gap left by a longer one.
        // The zero test also keeps capacity - 1 below from wrapping.
        if (full || !out || capacity == 0)
            return;
        // One unit stays reserved for the terminator. With capacity 4 and 2 units written, a
        // 2-unit character is dropped, since 4 > 3.
        if (written + n > capacity - 1) {
            full = true;
            return;
        }
        for (size_t i = 0; i < n; ++i)
            out[written++] = units[i];
    }

    size_t finish() {
        if (out && capacity > 0)
            out[written] = Unit(0);
        return needed + 1;
    }
};

void textPutUtf16(TextSink<char16_t>& sink, uint32_t cp) {
    if (cp < 0x10000) {
        char16_t u = char16_t(cp);
        sink.put(&u, 1);
        return;
    }
    cp -= 0x10000;
    // The upper 10 bits go in the first unit, the lower 10 in the second: U+1F600 leaves 0xF600,
    // giving D83D DE00.
    char16_t pair[2] = {char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
    sink.put(pair, 2);
}

void textPutUtf8(TextSink<char>& sink, uint32_t cp) {
    char b[4];
    size_t n;
    if (cp < 0x80) {
        b[0] = char(cp);
        n = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | (cp >> 6));
        b[1] = char(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        // For example, U+20AC becomes E2 82 AC.
        b[0] = char(0xE0 | (cp >> 12));
        b[1] = char(0x80 | ((cp >> 6) & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        b[0] = char(0xF0 | (cp >> 18));
        b[1] = char(0x80 | ((cp >> 12) & 0x3F));
        b[2] = char(0x80 | ((cp >> 6) & 0x3F));
        b[3] = char(0x80 | (cp & 0x3F));
        n = 4;
    }
    sink.put(b, n);
}

// Decodes one well-formed UTF-8 sequence at s; returns its length, or 0 when
// the bytes there are not one.
size_t textDecodeUtf8(const uint8_t* s, uint32_t* cp) {
    const uint32_t b = s[0];
    size_t len;
    uint32_t min;
    uint32_t value;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; 80 to BF are
    // continuation bytes and cannot lead.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        min = 0x80;
        value = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        min = 0x800;
        value = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        min = 0x10000;
        value = b & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80)  // also stops at the terminator
            return 0;
        value = (value << 6) | (s[i] & 0x3Fu);
    }
    // Refuses overlong forms, values past Unicode's end and surrogates. E0 80 AF decodes to 0x2F,
    // below the 0x800 minimum for three bytes.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

// The characters of 0x80..0x9F in the 1252 code page.
constexpr uint16_t kText1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

size_t codePageToUtf16(const char* text, char16_t* out, size_t capacity) {
    TextSink<char16_t> sink{out, capacity};
    const auto* s = reinterpret_cast<const uint8_t*>(text ? text : "");
    while (*s) {
        uint32_t cp = *s;
        size_t len = 1;
        if (cp >= 0x80) {
            len = textDecodeUtf8(s, &cp);
            if (len == 0) {
                // Just this one byte is consumed and decoding resumes at the next, so E9 followed
                // by 't' gives U+00E9 and then 't'.
                cp = *s;  // Latin-1
                len = 1;
            }
        }
        textPutUtf16(sink, cp);
        s += len;
    }
    return sink.finish();
}

size_t utf16ToUtf8(const char16_t* text, char* out, size_t capacity) {
    TextSink<char> sink{out, capacity};
    const char16_t* s = text ? text : u"";
    while (*s) {
        uint32_t cp = *s++;
        // s already points at the next unit. At the end of the text that is the terminator, which
        // fails the range test, so a trailing high surrogate does not read past it.
        if (cp >= 0xD800 && cp <= 0xDBFF && *s >= 0xDC00 && *s <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(*s) - 0xDC00);
            ++s;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An unpaired surrogate has no valid UTF-8 form, so the replacement character stands
            // in for it.
            cp = 0xFFFD;
        }
        textPutUtf8(sink, cp);
    }
    return sink.finish();
}

size_t cp1252ToUtf8(const char* text, char* out, size_t capacity) {
    TextSink<char> sink{out, capacity};
    const auto* s = reinterpret_cast<const uint8_t*>(text ? text : "");
    for (; *s; ++s) {
        uint32_t b = *s;
        // Outside 0x80..0x9F the byte value is the code point itself; inside, 0x85 reads entry 5
        // of the table.
        textPutUtf8(sink, (b >= 0x80 && b < 0xA0) ? kText1252High[b - 0x80] : b);
    }
    return sink.finish();
}

}  // namespace plat::os
