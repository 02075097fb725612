// Small DDS files for the texture and font tests: 2-D A8R8G8B8 textures of
// one colour with their levels.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace dds_test {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// The 128-byte header of a w x h A8R8G8B8 file with `levels` levels (the
// pitch stated), then the levels filled with `argb`.
inline std::vector<uint8_t> ArgbDds(uint32_t w, uint32_t h, uint32_t levels = 1,
                                    uint32_t argb = 0xFFFFFFFFu) {
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    Put32(b, 4, 124);
    Put32(b, 8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | (levels > 1 ? 0x20000 : 0));
    Put32(b, 12, h);
    Put32(b, 16, w);
    Put32(b, 20, w * 4);
    Put32(b, 28, levels);
    Put32(b, 76, 32);
    Put32(b, 80, 0x40 | 0x1);  // RGB with alpha
    Put32(b, 88, 32);
    Put32(b, 92, 0xFF0000);
    Put32(b, 96, 0xFF00);
    Put32(b, 100, 0xFF);
    Put32(b, 104, 0xFF000000u);
    Put32(b, 108, 0x1000);
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
        for (uint32_t i = 0; i < lw * lh; ++i) {
            b.resize(b.size() + 4);
            Put32(b, b.size() - 4, argb);
        }
    }
    return b;
}

}  // namespace dds_test
