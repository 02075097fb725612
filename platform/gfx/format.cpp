// Format table, level arithmetic, colour packing and block decoding.
#include "platform/gfx/format.h"

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::gfx {
namespace {

// Describes each stored format in one table and converts pixels between those formats, floats and
// A8R8G8B8 words. formatInfo finds a table entry by scanning, and the size functions take that
// entry so that block formats are measured in 4 x 4 blocks. packColour and unpackColour meet in
// four floats r, g, b, a; formatToArgbWords falls back on the pair for formats without a direct
// path and sends DXT data through decodeBlocks. No mutable state is kept, so calls need no lock
// and no order.
constexpr FormatInfo kFormatTable[] = {
    {kFormatA8R8G8B8, 4, false, false, true, false},
    {kFormatX8R8G8B8, 4, false, false, true, false},
    {kFormatR5G6B5, 2, false, false, true, false},
    {kFormatA2R10G10B10, 4, false, false, true, false},
    {kFormatL8, 1, false, false, false, false},
    {kFormatD24S8, 4, false, true, false, false},
    {kFormatA16B16G16R16F, 8, false, false, true, false},
    {kFormatR32F, 4, false, false, true, false},
    {kFormatA32B32G32R32F, 16, false, false, true, false},
    {kFormatDxt1, 8, true, false, false, false},
    {kFormatDxt3, 16, true, false, false, false},
    {kFormatDxt5, 16, true, false, false, false},
    {kFormatIntz, 4, false, true, false, true},
    {kFormatRawz, 4, false, true, false, true},
    {kFormatDf24, 4, false, true, false, true},
    {kFormatNull, 4, false, false, true, true},
};

// `scale` is the channel's largest value, such as 31 for five bits. The early returns keep the
// result within 0..scale, so a shifted channel cannot spill into its neighbour. Halves round up:
// 0.5 with scale 255 is 127.5 and gives 128.
uint32_t formatUnorm(float v, float scale) {
    if (!(v > 0.0f))  // NaN and negatives
        return 0;
    if (v >= 1.0f)
        return uint32_t(scale);
    return uint32_t(std::lround(v * scale));
}

// memcpy lets `p` have any alignment, which rows with an arbitrary pitch may need.
uint32_t formatLoadWord(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void formatStoreWord(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

const FormatInfo* formatInfo(Format format) {
    for (const FormatInfo& info : kFormatTable) {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

// Each halving rounds down, so 5 goes 5, 2, 1 and gives 3 levels; 256 x 64 gives 9, as the larger
// side decides. The 1u makes an extent of 0 count as one level.
uint32_t fullLevelCount(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t largest = std::max({width, height, depth, 1u});
    uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// A partly covered block still takes its full bytes: a DXT1 row 5 pixels wide is 2 blocks, 16
// bytes.
uint32_t formatRowBytes(const FormatInfo& info, uint32_t width) {
    return info.block ? ((width + 3) / 4) * info.bytes : width * info.bytes;
}

uint32_t formatRows(const FormatInfo& info, uint32_t height) {
    return info.block ? (height + 3) / 4 : height;
}

void colourWordToFloats(uint32_t argb, float rgba[4]) {
    rgba[0] = float((argb >> 16) & 0xFF) / 255.0f;
    rgba[1] = float((argb >> 8) & 0xFF) / 255.0f;
    rgba[2] = float(argb & 0xFF) / 255.0f;
    rgba[3] = float(argb >> 24) / 255.0f;
}

// Writes as many bytes as the format's table entry gives per pixel, so `out` needs that much room
// but no alignment.
void packColour(Format format, const float rgba[4], void* out) {
    auto* bytes = static_cast<uint8_t*>(out);
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8: {
            uint32_t a = format == kFormatX8R8G8B8 ? 255 : formatUnorm(rgba[3], 255.0f);
            formatStoreWord(out, (a << 24) | (formatUnorm(rgba[0], 255.0f) << 16) |
                                     (formatUnorm(rgba[1], 255.0f) << 8) |
                                     formatUnorm(rgba[2], 255.0f));
            break;
        }
        case kFormatR5G6B5: {
            // Red 1, green 0.5, blue 0 become 31, 32 and 0, which pack to 0xF800 | 0x0400 =
            // 0xFC00.
            auto v = uint16_t((formatUnorm(rgba[0], 31.0f) << 11) |
                              (formatUnorm(rgba[1], 63.0f) << 5) | formatUnorm(rgba[2], 31.0f));
            std::memcpy(out, &v, 2);
            break;
        }
        case kFormatA2R10G10B10:
            formatStoreWord(
                out, (formatUnorm(rgba[3], 3.0f) << 30) | (formatUnorm(rgba[0], 1023.0f) << 20) |
                         (formatUnorm(rgba[1], 1023.0f) << 10) | formatUnorm(rgba[2], 1023.0f));
            break;
        case kFormatL8:
            bytes[0] = uint8_t(formatUnorm(rgba[0], 255.0f));
            break;
        case kFormatA16B16G16R16F:
            for (int i = 0; i < 4; ++i) {
                uint16_t h = floatToHalf(rgba[i]);
                std::memcpy(bytes + 2 * i, &h, 2);
            }
            break;
        case kFormatR32F:
            std::memcpy(out, &rgba[0], 4);
            break;
        case kFormatA32B32G32R32F:
            std::memcpy(out, rgba, 16);
            break;
        default:
            break;
    }
}

void unpackColour(Format format, const void* in, float rgba[4]) {
    const auto* bytes = static_cast<const uint8_t*>(in);
    // Cases below set only the channels their format stores, so R5G6B5 and L8 get their alpha of 1
    // from here.
    rgba[0] = rgba[1] = rgba[2] = 0.0f;
    rgba[3] = 1.0f;
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatX8R8G8B8:
            colourWordToFloats(formatLoadWord(in), rgba);
            // The stored top byte is ignored, because data not written by packColour may hold
            // anything there.
            if (format == kFormatX8R8G8B8)
                rgba[3] = 1.0f;
            break;
        case kFormatR5G6B5: {
            uint16_t v;
            std::memcpy(&v, in, 2);
            rgba[0] = float(v >> 11) / 31.0f;
            rgba[1] = float((v >> 5) & 0x3F) / 63.0f;
            rgba[2] = float(v & 0x1F) / 31.0f;
            break;
        }
        case kFormatA2R10G10B10: {
            uint32_t v = formatLoadWord(in);
            rgba[0] = float((v >> 20) & 0x3FF) / 1023.0f;
            rgba[1] = float((v >> 10) & 0x3FF) / 1023.0f;
            rgba[2] = float(v & 0x3FF) / 1023.0f;
            rgba[3] = float(v >> 30) / 3.0f;
            break;
        }
        case kFormatL8:
            rgba[0] = rgba[1] = rgba[2] = float(bytes[0]) / 255.0f;
            break;
        case kFormatA16B16G16R16F:
            for (int i = 0; i < 4; ++i) {
                uint16_t h;
                std::memcpy(&h, bytes + 2 * i, 2);
                rgba[i] = halfToFloat(h);
            }
            break;
        case kFormatR32F:
            std::memcpy(&rgba[0], in, 4);
            rgba[1] = rgba[2] = 1.0f;
            break;
        case kFormatA32B32G32R32F:
            std::memcpy(rgba, in, 16);
            break;
        default:
            break;
    }
}

// `format` must be one that formatInfo knows, as its entry is used at once. `out` takes width x
// height words with no padding between rows, whatever the input pitch.
void formatToArgbWords(Format format, const uint8_t* in, uint32_t pitch, uint32_t width,
                       uint32_t height, uint32_t* out) {
    const FormatInfo* info = formatInfo(format);
    if (info->block) {
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        decodeBlocks(format, in, pitch, width, height, bytes);
        // The blocks were decoded straight into `out`, so the swap works in place and needs no
        // second buffer.
        for (size_t i = 0; i < size_t(width) * height; ++i)
            std::swap(bytes[i * 4], bytes[i * 4 + 2]);  // R, G, B, A to B, G, R, A
        return;
    }
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = in + size_t(y) * pitch;
        uint32_t* to = out + size_t(y) * width;
        switch (format) {
            case kFormatA8R8G8B8:
                std::memcpy(to, row, size_t(width) * 4);
                break;
            case kFormatX8R8G8B8:
                for (uint32_t x = 0; x < width; ++x)
                    to[x] = formatLoadWord(row + size_t(x) * 4) | 0xFF000000u;
                break;
            case kFormatL8:
                // The multiplication copies the byte into all three colour channels: 0x80 becomes
                // 0x808080.
                for (uint32_t x = 0; x < width; ++x)
                    to[x] = 0xFF000000u | uint32_t(row[x]) * 0x010101u;
                break;
            default:
                // Going through floats clamps as well: a stored 2.5 in a float format comes out as
                // 255.
                for (uint32_t x = 0; x < width; ++x) {
                    float rgba[4];
                    unpackColour(format, row + size_t(x) * info->bytes, rgba);
                    packColour(kFormatA8R8G8B8, rgba, &to[x]);
                }
                break;
        }
    }
}

uint16_t floatToHalf(float value) {
    uint32_t f;
    std::memcpy(&f, &value, 4);
    uint32_t sign = (f >> 16) & 0x8000;
    uint32_t exponent = (f >> 23) & 0xFF;
    uint32_t mantissa = f & 0x7FFFFF;
    // The 0x200 bit keeps a NaN a NaN when its upper mantissa bits are zero; without it the result
    // would read as infinity.
    if (exponent == 0xFF)  // infinity, NaN (kept quiet)
        return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 | (mantissa >> 13) : 0));
    // Moves the exponent from bias 127 to bias 15: 1.0 has 127 and gets 15, while 65536 has 143,
    // gets 31 and becomes infinity.
    int e = int(exponent) - 127 + 15;
    if (e >= 31)
        return uint16_t(sign | 0x7C00);
    if (e <= 0) {
        // Below 2^-25, half the smallest subnormal, everything rounds to a signed zero. The test
        // also keeps the shift below at 24 or less.
        if (e < -10)
            return uint16_t(sign);
        // Subnormal half: shift the full mantissa down, rounding to nearest even.
        mantissa |= 0x800000;
        // For 2^-24, e is -9 and the shift 23, so 0x800000 becomes 1, the smallest half. Rounding
        // up to 0x400 gives the smallest normal half, which is also correct.
        uint32_t shift = uint32_t(14 - e);
        uint32_t half = mantissa >> shift;
        uint32_t rest = mantissa & ((1u << shift) - 1);
        uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1)))
            ++half;
        return uint16_t(sign | half);
    }
    uint32_t half = (uint32_t(e) << 10) | (mantissa >> 13);
    // These are the 13 bits the half cannot hold, and 0x1000 is an exact tie. 65520 gives 0x7BFF
    // with a tie; that is odd, so it goes up to 0x7C00, infinity.
    uint32_t rest = mantissa & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half;  // may carry into the exponent, up to infinity: still right
    return uint16_t(sign | half);
}

// Every finite half has an exact float, so nothing is rounded here.
float halfToFloat(uint16_t half) {
    uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t f;
    if (exponent == 0) {
        if (mantissa == 0) {
            f = sign;
        } else {
            // Shifts a subnormal up until its leading bit reaches the implicit place, counting the
            // steps in e. For 0x0001 that takes ten shifts, e ends at 9 and the exponent is 103,
            // which is 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while (!(mantissa & 0x400));
            f = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FF) << 13);
        }
    } else if (exponent == 31) {
        f = sign | 0x7F800000 | (mantissa << 13);
    } else {
        f = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float out;
    std::memcpy(&out, &f, 4);
    return out;
}

// A format other than DXT1 or DXT3 is decoded as DXT5, so callers must pass a block format.
void decodeBlocks(Format format, const uint8_t* blocks, uint32_t pitch, uint32_t width,
                  uint32_t height, uint8_t* rgba) {
    int flags = format == kFormatDxt1   ? squish::kDxt1
                : format == kFormatDxt3 ? squish::kDxt3
                                        : squish::kDxt5;
    uint32_t blockBytes = format == kFormatDxt1 ? 8 : 16;
    uint8_t texels[64];
    for (uint32_t by = 0; by < height; by += 4) {
        const uint8_t* row = blocks + size_t(by / 4) * pitch;
        for (uint32_t bx = 0; bx < width; bx += 4) {
            squish::Decompress(texels, row + size_t(bx / 4) * blockBytes, flags);
            // Blocks at the right and bottom edges are clipped: at width 6 the second block gives
            // 2 columns. Copying all four would run into the next row or past the end of `rgba`.
            uint32_t w = std::min(4u, width - bx);
            uint32_t h = std::min(4u, height - by);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(rgba + (size_t(by + y) * width + bx) * 4, texels + y * 16, w * 4);
        }
    }
}

}  // namespace plat::gfx
