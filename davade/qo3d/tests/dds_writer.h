// Small DDS files for the texture and font tests: 2-D A8R8G8B8 textures of
// one colour with their levels (the engine's own writer,
// davade/qo3d/qotexddswrite.h).
#pragma once

#include "davade/qo3d/qotexddswrite.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace dds_test {

inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// The 128-byte header of a w x h A8R8G8B8 file with `levels` levels (the
// pitch stated), then the levels filled with `argb`.
inline std::vector<uint8_t> ArgbDds(uint32_t w, uint32_t h, uint32_t levels = 1,
                                    uint32_t argb = 0xFFFFFFFFu) {
    return QoTexDDSWriteArgbFill(w, h, levels, argb);
}

}  // namespace dds_test
