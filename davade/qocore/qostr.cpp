#include "davade/qocore/qostr.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "davade/qocore/qostrdetail.h"

namespace {

// Number of QoStrCmpCounted calls that found their strings equal.
std::atomic<uint32_t> g_equalCount{0};

constexpr size_t kUnbounded = SIZE_MAX;

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Signed 8-bit value of a byte, for ordering.
inline int32_t SignedKey(char c) { return static_cast<int8_t>(c); }
inline int32_t FoldedKey(char c) {
    return static_cast<int8_t>(qostr::FoldUpper(static_cast<uint8_t>(c)));
}

// Copies n bytes to dest[at..] but never at or past `limit`.
void PutClipped(char* dest, size_t at, size_t limit, const char* from, size_t n) {
    if (at >= limit || n == 0) {
        return;
    }
    if (n > limit - at) {
        n = limit - at;
    }
    memmove(dest + at, from, n);
}

// Offset of the next occurrence of `from` in text[start, len), or len.
size_t StrNextMatch(const char* text, size_t start, size_t len, const char* from, size_t fromLen) {
    for (size_t p = start; p + fromLen <= len; ++p) {
        if (memcmp(text + p, from, fromLen) == 0) {
            return p;
        }
    }
    return len;
}

// Replacement in place when `to` is longer than `from`: the text grows, so it
// is rebuilt from the back, each later part moving right by the growth of the
// matches before it. Everything left of the match being placed is still the
// original text, so the matches are found again by scanning from the start.
size_t ReplaceGrowInPlace(char* text, size_t limit, const char* from, size_t fromLen,
                          const char* to, size_t toLen) {
    const size_t len = strlen(text);
    const size_t growth = toLen - fromLen;
    size_t count = 0;
    for (size_t p = StrNextMatch(text, 0, len, from, fromLen); p < len;
         p = StrNextMatch(text, p + fromLen, len, from, fromLen)) {
        ++count;
    }
    const size_t total = len + count * growth;
    size_t end = len;  // end of the part of the text not yet placed
    for (size_t j = count; j > 0; --j) {
        size_t pos = StrNextMatch(text, 0, len, from, fromLen);
        for (size_t i = 1; i < j; ++i) {
            pos = StrNextMatch(text, pos + fromLen, len, from, fromLen);
        }
        const size_t tail = pos + fromLen;
        PutClipped(text, tail + j * growth, limit, text + tail, end - tail);
        PutClipped(text, pos + (j - 1) * growth, limit, to, toLen);
        end = pos;
    }
    const size_t result = total < limit ? total : limit;
    text[result] = 0;
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Characters

int QoIsIdentChar(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int QoIsIdentStart(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// ---------------------------------------------------------------------------
// Copying and joining

int QoStrLen(const char* text) { return static_cast<int>(strlen(text)); }

int QoStrCpy(char* dest, const char* source) {
    if (!source) {
        *dest = 0;
        return 0;
    }
    const size_t n = strlen(source);
    memcpy(dest, source, n + 1);
    return static_cast<int>(n);
}

int QoStrNCpy(char* dest, const char* source, int n) {
    if (n <= 0) {
        return 0;
    }
    const size_t len = source ? strnlen(source, static_cast<size_t>(n - 1)) : 0;
    memcpy(dest, source ? source : "", len);
    dest[len] = 0;
    return static_cast<int>(len);
}

char* QoStrCat(char* dest, const char* source) { return QoStrCatCap(dest, kUnbounded, source); }

char* QoStrCatCap(char* dest, size_t capacity, const char* source) {
    if (capacity == 0) {
        return dest;
    }
    size_t len = strnlen(dest, capacity);
    if (len == capacity) {
        len = capacity - 1;
        dest[len] = 0;
    }
    if (!source) {
        return dest + len;
    }
    const size_t n = strnlen(source, capacity - 1 - len);
    memcpy(dest + len, source, n);
    dest[len + n] = 0;
    return dest + len + n + 1;
}

int QoStrNCat(char* dest, const char* source, int n) {
    if (!source) {
        return 0;
    }
    char* d = dest + strlen(dest);
    for (int i = 0; i < n; ++i) {
        d[i] = source[i];
        if (source[i] == 0) {
            return i + 1;
        }
    }
    return n > 0 ? n : 0;
}

int QoStrReplaceStar(char* dest, const char* pattern, const char* insert) {
    return QoStrReplaceStarCap(dest, kUnbounded, pattern, insert);
}

int QoStrReplaceStarCap(char* dest, size_t capacity, const char* pattern, const char* insert) {
    if (capacity == 0) {
        return 0;
    }
    if (!pattern) {
        dest[0] = 0;
        return 0;
    }
    const size_t limit = capacity - 1;
    size_t o = 0;
    for (const char* p = pattern; *p && o < limit; ++p) {
        if (*p != '*') {
            dest[o++] = *p;
        } else if (insert) {
            for (const char* q = insert; *q && o < limit; ++q) {
                dest[o++] = *q;
            }
        }
    }
    dest[o] = 0;
    return static_cast<int>(o + 1);
}

int QoStrReplace(char* dest, const char* source, const char* from, const char* to) {
    return QoStrReplaceCap(dest, kUnbounded, source, from, to);
}

int QoStrReplaceCap(char* dest, size_t capacity, const char* source, const char* from,
                    const char* to) {
    if (capacity == 0) {
        return 0;
    }
    if (!source) {
        dest[0] = 0;
        return 0;
    }
    const size_t limit = capacity - 1;
    const size_t fromLen = from ? strlen(from) : 0;
    const size_t toLen = to ? strlen(to) : 0;
    if (dest == source && fromLen != 0 && toLen > fromLen) {
        return static_cast<int>(ReplaceGrowInPlace(dest, limit, from, fromLen, to, toLen));
    }
    // Front to back. In place this is safe because the text does not grow:
    // what is written never passes what is still to be read.
    size_t o = 0;
    const char* s = source;
    while (*s && o < limit) {
        if (fromLen != 0 && strncmp(s, from, fromLen) == 0) {
            PutClipped(dest, o, limit, to, toLen);
            o = o + toLen < limit ? o + toLen : limit;
            s += fromLen;
        } else {
            dest[o++] = *s++;
        }
    }
    dest[o] = 0;
    return static_cast<int>(o);
}

// ---------------------------------------------------------------------------
// Searching and comparing

const char* QoStrChr(const char* text, int c) {
    const char ch = static_cast<char>(c);
    for (; *text; ++text) {
        if (*text == ch) {
            return text;
        }
    }
    return nullptr;
}

const char* QoStrRChr(const char* text, int c) {
    const char ch = static_cast<char>(c);
    const char* found = nullptr;
    for (;; ++text) {
        if (*text == ch) {
            found = text;
        }
        if (*text == 0) {
            return found;
        }
    }
}

const char* QoStrStr(const char* text, const char* part) {
    return qostr::Find(text, part, [](uint32_t c) { return c; });
}

int QoStrCmp(const char* a, const char* b) { return qostr::Compare(a, b, kUnbounded, SignedKey); }

int QoStrICmp(const char* a, const char* b) { return qostr::Compare(a, b, kUnbounded, FoldedKey); }

int QoStrNICmp(const char* a, const char* b, int n) {
    return qostr::Compare(a, b, n > 0 ? size_t(n) : 0, FoldedKey);
}

int QoStrPrefixCmp(const char* key, const char* word, int n) {
    if (n < 0)
        n = key ? QoStrLen(key) : 0;
    if (n == 0)
        return !key ? -1 : !word ? 1 : 0;
    return QoStrNICmp(key, word, n);
}

const char* QoStrIStr(const char* text, const char* part) {
    return qostr::Find(text, part, qostr::FoldUpper);
}

int32_t QoStrFindInList(const char* const* names, int32_t count, const char* name) {
    if (!names || !name) {
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (names[i] && QoStrICmp(names[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

int QoStrCmpCounted(const char* a, const char* b) {
    const int result = QoStrCmp(a, b);
    if (result == 0) {
        g_equalCount.fetch_add(1, std::memory_order_relaxed);
    }
    return result;
}

uint32_t QoStrEqualCount() { return g_equalCount.load(std::memory_order_relaxed); }

void QoStrResetEqualCount() { g_equalCount.store(0, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Numbers and formatting

int QoAToI(const char* text) { return qostr::AToI(text); }

float QoAToF(const char* text) { return qostr::AToF(text); }

namespace {

bool QoStrSameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

// The search of QoStrSumDigits: the sums already found to have no digits.
struct QoStrSumSearch {
    float failed[128];
    int failedCount = 0;
    int tries = 400;
};

// The digits (most significant first, into digits[48]) whose sum, taken as
// QoAToF takes it, is exactly the whole number `sum`; their count, or -1
// when none was found. Sums below 2^24 are exact; above, each digit's step
// rounds, so the digits are found from the last one back: the sums before
// it that step onto `sum`, each tried once.
int QoStrSumDigits(float sum, char* digits, QoStrSumSearch* search) {
    if (sum < 16777216.0f)
        return std::snprintf(digits, 16, "%.0f", double(sum));
    float befores[6];
    int lasts[6];
    int count = 0;
    for (int d = 0; d < 10; ++d) {
        float before = std::nextafterf(std::nearbyint(float((double(sum) - d) / 10.0)), 0.0f);
        for (int j = 0; j < 3; ++j, before = std::nextafterf(before, INFINITY)) {
            if (before != std::nearbyint(before) || !QoStrSameFloat(before * 10.0f + float(d), sum))
                continue;
            bool known = false;
            for (int i = 0; i < count; ++i)
                known = known || befores[i] == before;
            for (int i = 0; i < search->failedCount; ++i)
                known = known || search->failed[i] == before;
            if (!known && count < 6) {
                befores[count] = before;
                lasts[count++] = d;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (--search->tries < 0)
            return -1;
        const int n = QoStrSumDigits(befores[i], digits, search);
        if (n > 0 && n < 40) {
            digits[n] = char('0' + lasts[i]);
            digits[n + 1] = 0;
            return n + 1;
        }
        if (search->failedCount < 128)
            search->failed[search->failedCount++] = befores[i];
    }
    return -1;
}

// "%f", or "%.0f" for the whole numbers from 2^24 on, whose six more
// digits would only make QoAToF's sum round (or overflow) further.
const char* QoStrPlainForm(float value) { return std::fabs(value) >= 16777216.0f ? "%.0f" : "%f"; }

// The text of digits QoAToF reads back as exactly `value` (finite), into
// out[64]; its length, or 0 when none was found.
int QoStrExactDigits(float value, char* out) {
    const float magnitude = std::fabs(value);
    float divisor = 1.0f;
    for (int k = 0; k <= 12; ++k, divisor *= 10.0f) {
        const double scaled = double(magnitude) * double(divisor);
        if (scaled > double(FLT_MAX))
            break;
        float sum = std::nextafterf(std::nextafterf(float(scaled), 0.0f), 0.0f);
        for (int j = 0; j < 5; ++j, sum = std::nextafterf(sum, INFINITY)) {
            if (sum != std::nearbyint(sum) || !QoStrSameFloat(sum / divisor, magnitude))
                continue;
            char digits[48];
            QoStrSumSearch search;
            const int n = QoStrSumDigits(sum, digits, &search);
            if (n <= 0)
                continue;
            // The digits with the point k from their end.
            int at = 0;
            if (std::signbit(value))
                out[at++] = '-';
            const int whole = n - k;
            if (whole <= 0) {
                out[at++] = '0';
                out[at++] = '.';
                for (int z = 0; z < -whole; ++z)
                    out[at++] = '0';
                std::memcpy(out + at, digits, size_t(n));
                at += n;
            } else {
                std::memcpy(out + at, digits, size_t(whole));
                at += whole;
                if (k) {
                    out[at++] = '.';
                    std::memcpy(out + at, digits + whole, size_t(k));
                    at += k;
                }
            }
            out[at] = 0;
            if (QoStrSameFloat(QoAToF(out), value))
                return at;
        }
    }
    return 0;
}

}  // namespace

int QoFToAExact(float value, char* out, int cap) {
    if (!out || cap < 64)
        return 0;
    // An infinity as digits whose sum overflows; no text gives a NaN's bits
    // back, so a NaN is written as 0.
    if (std::isinf(value))
        return std::snprintf(out, size_t(cap), "%s1%039d", value < 0 ? "-" : "", 0);
    if (std::isnan(value))
        return std::snprintf(out, size_t(cap), "%f", 0.0);
    const int plain = std::snprintf(out, size_t(cap), QoStrPlainForm(value), double(value));
    if (plain > 0 && plain < cap && QoStrSameFloat(QoAToF(out), value))
        return plain;
    // value = sum / 10^k for a whole-number sum of single precision.
    char text[64];
    if (const int n = QoStrExactDigits(value, text); n > 0 && n < cap) {
        std::memcpy(out, text, size_t(n) + 1);
        return n;
    }
    // No text reaches the value: the text written for the value "%f" reads
    // back as, so that a save of what was read writes the same again.
    const float near = QoAToF(out);
    if (std::isfinite(near)) {
        int n = std::snprintf(text, sizeof text, QoStrPlainForm(near), double(near));
        if (n <= 0 || n >= int(sizeof text) || !QoStrSameFloat(QoAToF(text), near))
            n = QoStrExactDigits(near, text);
        if (n > 0 && n < cap) {
            std::memcpy(out, text, size_t(n) + 1);
            return n;
        }
    }
    return plain;
}

int QoStrToL(const char* text, const char** end, int radix) {
    return qostr::StrToL(text, end, radix);
}

char* QoIToA(int value, char* buffer, int radix) {
    if (radix < 2 || radix > 36) {
        radix = 10;
    }
    return qostr::IToA(value, buffer, static_cast<uint32_t>(radix), [](uint32_t d) {
        return static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
    });
}

int QoSPrintf(char* dest, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = QoVSPrintf(dest, format, args);
    va_end(args);
    return n;
}

int QoVSPrintf(char* dest, const char* format, va_list args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return vsprintf(dest, format, args);
#pragma GCC diagnostic pop
}

int QoSNPrintf(char* dest, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = QoVSNPrintf(dest, capacity, format, args);
    va_end(args);
    return n;
}

int QoVSNPrintf(char* dest, size_t capacity, const char* format, va_list args) {
    if (capacity == 0) {
        return 0;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = vsnprintf(dest, capacity, format, args);
#pragma GCC diagnostic pop
    if (n < 0) {
        dest[0] = 0;
        return 0;
    }
    return static_cast<size_t>(n) < capacity ? n : static_cast<int>(capacity - 1);
}

// ---------------------------------------------------------------------------
// Paths

void QoPathGetName(char* dest, const char* path, int capacity) {
    const char* dot = strrchr(path, '.');
    const size_t end = dot ? static_cast<size_t>(dot - path) : strlen(path);
    size_t start = 0;
    for (size_t i = 0; i < end; ++i) {
        if (IsSeparator(path[i])) {
            start = i + 1;
        }
    }
    const size_t n = end - start;
    if (capacity > 0 && n < static_cast<size_t>(capacity)) {
        memcpy(dest, path + start, n);
        dest[n] = 0;
    }
}

void QoPathGetDir(char* dest, const char* path) {
    size_t n = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (IsSeparator(path[i])) {
            n = i + 1;
        }
    }
    memmove(dest, path, n);
    dest[n] = 0;
}
