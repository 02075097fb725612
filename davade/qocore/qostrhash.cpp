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

}  // namespace

int32_t QoStrHash(const char* text) {
    if (!text) {
        return 0;
    }
    uint32_t h = 5381;
    int n = 0;
    for (; n < kMaxHashed && text[n]; ++n) {
        int32_t c = static_cast<int8_t>(text[n]);
        if (c >= 'a' && c <= 'z') {
            c -= 32;
        }
        h = h * 79u + static_cast<uint32_t>(c);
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
