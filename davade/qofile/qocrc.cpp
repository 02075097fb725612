/*
 * Computes CRC-32 a byte at a time from a shared table, which QoCrc32BuildTable has to fill before
 * QoCrc32 gives anything but 0.
 */
#include "davade/qofile/qocrc.h"

#include <atomic>

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

uint32_t g_table[256];
// Written once the table is complete, so a reader that sees it set sees the
// whole table.
std::atomic<bool> g_built{false};

}  // namespace

void QoCrc32BuildTable() {
    if (g_built.load(std::memory_order_acquire))
        return;
    // Each entry is its index put through eight shift steps: 128 reaches 1 after seven, and the
    // eighth yields the polynomial itself.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        g_table[i] = c;
    }
    g_built.store(true, std::memory_order_release);
}

void QoCrc32ResetTable() { g_built.store(false, std::memory_order_release); }

uint32_t QoCrc32(const void* buffer, int32_t length) {
    if (length <= 0 || !buffer || !g_built.load(std::memory_order_acquire))
        return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    uint32_t crc = 0xFFFFFFFFu;
    for (int32_t i = 0; i < length; ++i)
        crc = g_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}
