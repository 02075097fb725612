#include "davade/qocore/qostrhash.h"

namespace {

constexpr int kMaxHashed = 128;

// Smallest size class holding n characters (n <= 128).
inline int SizeClass(int n) {
    if (n <= 4) {
        return 4;
    }
    return n <= 16 ? (n + 3) & ~3 : (n + 7) & ~7;
}

constexpr uint32_t k79Pow2 = 79u * 79u;
constexpr uint32_t k79Pow3 = k79Pow2 * 79u;
constexpr uint32_t k79Pow4 = k79Pow2 * k79Pow2;

// A character as it enters the key: signed 8-bit, 'a'..'z' upper-cased.
inline uint32_t KeyChar(char ch) {
    const int32_t c = static_cast<int8_t>(ch);
    return static_cast<uint32_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

}  // namespace

int32_t QoStrHash(const char* text) {
    if (!text) {
        return 0;
    }
    // Four characters at a time where the text has them: the same polynomial
    // with 79^1..79^4 as factors, so that only one multiply per four characters
    // waits for the one before.
    uint32_t h = 5381;
    int n = 0;
    while (n + 4 <= kMaxHashed && text[n] && text[n + 1] && text[n + 2] && text[n + 3]) {
        h = h * k79Pow4 + KeyChar(text[n]) * k79Pow3 + KeyChar(text[n + 1]) * k79Pow2 +
            KeyChar(text[n + 2]) * 79u + KeyChar(text[n + 3]);
        n += 4;
    }
    for (; n < kMaxHashed && text[n]; ++n) {
        h = h * 79u + KeyChar(text[n]);
    }
    for (int pad = SizeClass(n) - n; pad > 0; --pad) {
        h = h * 79u + ' ';
    }
    return static_cast<int32_t>(h);
}

uint32_t QoStrHashFnv(const char* text) {
    uint32_t h = 2166136261u;
    for (const char* p = text; *p; ++p) {
        h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)))) * 16777619u;
    }
    return h;
}
