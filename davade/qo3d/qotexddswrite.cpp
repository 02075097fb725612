/*
 * Builds whole DDS images in memory as byte vectors: a 128-byte header, then the levels from the
 * largest down. Both image writers start from the header writer and append each level at the end
 * of the vector, so the order of the appends is the file layout. The compressed path passes each
 * level through squish, then halves the picture to get the source of the next.
 */
#include "davade/qo3d/qotexddswrite.h"

#include <squish.h>

#include <cstring>

namespace {

constexpr uint32_t kTexDdsWriteMaxSide = 8192;

// Stores the value low byte first whatever the host's byte order; the four bytes must already
// exist in the vector.
void TexDdsWrite32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A side that has shrunk to nothing counts as 1, so an 8 x 2 texture has levels 8 x 2, 4 x 1, 2 x
// 1 and 1 x 1.
uint32_t TexDdsWriteLevelSide(uint32_t side, uint32_t level) {
    const uint32_t s = side >> level;
    return s ? s : 1;
}

// Counts until both sides have shifted to zero, so the longer side decides: 8 x 2 gives 4.
uint32_t TexDdsWriteFullLevels(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while ((width >> levels) || (height >> levels))
        ++levels;
    return levels;
}

}  // namespace

std::vector<uint8_t> QoTexDDSWriteHeader(uint32_t width, uint32_t height, uint32_t levels,
                                         QoTexDDSWriteForm form) {
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    TexDdsWrite32(b, 4, 124);
    const bool argb = form == QoTexDDSWriteForm::Argb;
    // Caps, height, width, pixel format, then pitch or linear size.
    TexDdsWrite32(b, 8,
                  0x1 | 0x2 | 0x4 | 0x1000 | (argb ? 0x8 : 0x80000) | (levels > 1 ? 0x20000 : 0));
    TexDdsWrite32(b, 12, height);
    TexDdsWrite32(b, 16, width);
    const uint32_t blockBytes = form == QoTexDDSWriteForm::Dxt1 ? 8 : 16;
    // Uncompressed files give the bytes of one row, compressed ones the bytes of the whole top
    // level. A 5 x 5 DXT1 picture rounds up to 2 x 2 blocks of 8 bytes, 32 in all.
    TexDdsWrite32(b, 20, argb ? width * 4 : ((width + 3) / 4) * ((height + 3) / 4) * blockBytes);
    TexDdsWrite32(b, 28, levels);
    TexDdsWrite32(b, 76, 32);
    if (argb) {
        TexDdsWrite32(b, 80, 0x40 | 0x1);  // RGB with alpha
        TexDdsWrite32(b, 88, 32);
        TexDdsWrite32(b, 92, 0xFF0000);
        TexDdsWrite32(b, 96, 0xFF00);
        TexDdsWrite32(b, 100, 0xFF);
        TexDdsWrite32(b, 104, 0xFF000000u);
    } else {
        TexDdsWrite32(b, 80, 0x4);  // a four-character code
        std::memcpy(&b[84], form == QoTexDDSWriteForm::Dxt1 ? "DXT1" : "DXT5", 4);
    }
    TexDdsWrite32(b, 108, 0x1000);
    return b;
}

std::vector<uint8_t> QoTexDDSWriteArgbFill(uint32_t width, uint32_t height, uint32_t levels,
                                           uint32_t argb) {
    std::vector<uint8_t> b = QoTexDDSWriteHeader(width, height, levels, QoTexDDSWriteForm::Argb);
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t texels = TexDdsWriteLevelSide(width, l) * TexDdsWriteLevelSide(height, l);
        for (uint32_t i = 0; i < texels; ++i) {
            b.resize(b.size() + 4);
            TexDdsWrite32(b, b.size() - 4, argb);
        }
    }
    return b;
}

std::vector<uint8_t> QoTexDDSWriteDxt(const uint8_t* rgba, uint32_t width, uint32_t height,
                                      uint32_t levels, QoTexDDSWriteForm form) {
    const uint32_t full = TexDdsWriteFullLevels(width, height);
    if (!rgba || form == QoTexDDSWriteForm::Argb || width < 1 || height < 1 ||
        width > kTexDdsWriteMaxSide || height > kTexDdsWriteMaxSide || levels > full)
        return {};
    // Zero is replaced only after the range check, and before the header is written, so that the
    // header carries the real count.
    if (levels == 0)
        levels = full;
    const int flags = (form == QoTexDDSWriteForm::Dxt1 ? squish::kDxt1 : squish::kDxt5) |
                      squish::kColourIterativeClusterFit;
    std::vector<uint8_t> out = QoTexDDSWriteHeader(width, height, levels, form);
    std::vector<uint8_t> level(rgba, rgba + size_t(width) * height * 4);
    uint32_t w = width, h = height;
    for (uint32_t l = 0; l < levels; ++l) {
        const size_t bytes = size_t(squish::GetStorageRequirements(int(w), int(h), flags));
        const size_t at = out.size();
        out.resize(at + bytes, 0);
        squish::CompressImage(level.data(), int(w), int(h), out.data() + at, flags);
        if (l + 1 == levels)
            break;
        // The next level: each texel the mean of the (up to) four below it.
        const uint32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        // An odd side rounds down: a width of 5 gives 2, and the last column goes into no average.
        std::vector<uint8_t> next(size_t(nw) * nh * 4);
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x)
                for (uint32_t c = 0; c < 4; ++c) {
                    uint32_t sum = 0, n = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            const uint32_t sx = x * 2 + dx, sy = y * 2 + dy;
                            // A side of 1 has no second texel, so n is 2 there instead of 4. The
                            // first texel is inside the level, which keeps n above zero for the
                            // division.
                            if (sx < w && sy < h) {
                                sum += level[(size_t(sy) * w + sx) * 4 + c];
                                ++n;
                            }
                        }
                    // Adding n / 2 rounds to nearest: a sum of 10 over 4 texels gives 3, not 2.
                    next[(size_t(y) * nw + x) * 4 + c] = uint8_t((sum + n / 2) / n);
                }
        // The smaller picture becomes the source of the next pass, so each level is averaged from
        // the uncompressed one above, not from decoded blocks.
        level.swap(next);
        w = nw, h = nh;
    }
    return out;
}
