// Used-bit scans, one 8-byte chunk at a time: on a little-endian machine bit i
// of a 64-bit load from byte k is bit i of the array from bit 8k on.
#include "davade/qocore/qobitpool.h"

#include <bit>

static_assert(std::endian::native == std::endian::little);

namespace {

// Bits [base, base + 64) of the array (base a multiple of 64), reading no
// byte at or past `bytes`; the way QoBitsPut writes them.
uint64_t load64(const uint8_t* bits, uint32_t base, uint32_t bytes) {
    uint32_t first = base >> 3;
    uint64_t w = 0;
    if (first + 8 <= bytes) {
        std::memcpy(&w, bits + first, 8);
    } else {
        for (uint32_t k = first; k < bytes; ++k)
            w |= uint64_t(bits[k]) << (8 * (k - first));
    }
    return w;
}

// Bits [from, to) of the word that starts at bit `base`.
uint64_t windowMask(uint32_t base, uint32_t from, uint32_t to) {
    uint64_t m = ~0ull;
    if (from > base)
        m &= ~0ull << (from - base);
    if (to - base < 64)
        m &= (1ull << (to - base)) - 1;
    return m;
}

template <bool kWantSet>
int32_t findForward(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to) {
    const uint64_t flip = kWantSet ? 0 : ~0ull;
    uint32_t base = from & ~63u;
    uint64_t w = (load64(bits, base, bytes) ^ flip) & (~0ull << (from - base));
    for (;;) {
        if (to - base <= 64) {
            if (to - base < 64)
                w &= (1ull << (to - base)) - 1;
            return w ? int32_t(base + uint32_t(std::countr_zero(w))) : -1;
        }
        if (w)
            return int32_t(base + uint32_t(std::countr_zero(w)));
        base += 64;
        w = load64(bits, base, bytes) ^ flip;
    }
}

}  // namespace

int32_t QoBitsFindClear(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to) {
    return from < to ? findForward<false>(bits, bytes, from, to) : -1;
}

int32_t QoBitsFindSet(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to) {
    return from < to ? findForward<true>(bits, bytes, from, to) : -1;
}

int32_t QoBitsFindSetBackward(const uint8_t* bits, uint32_t bytes, uint32_t from, uint32_t to) {
    if (from >= to)
        return -1;
    for (int64_t base = int64_t((to - 1) & ~63u); base >= int64_t(from & ~63u); base -= 64) {
        uint32_t b = uint32_t(base);
        uint64_t w = load64(bits, b, bytes) & windowMask(b, from, to);
        if (w)
            return int32_t(b + 63 - uint32_t(std::countl_zero(w)));
    }
    return -1;
}
