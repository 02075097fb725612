// What the device knows of each stored format: bytes per pixel (or per 4 x 4
// block), the kind, and conversion of colours to and from floats. Shared by
// the device, its copies and the rasteriser.
#pragma once

#include <cstdint>

#include "platform/gfx/types.h"

namespace plat::gfx {

struct FormatInfo {
    Format format;
    uint8_t bytes;      // per pixel, or per 4 x 4 block
    bool block;         // DXT1, DXT3, DXT5
    bool depth;         // depth (and stencil) formats
    bool colourTarget;  // may be bound as a colour target
    bool vendor;        // offered only when a test's format answer accepts it
};

// Null for formats the device does not store (index formats included).
const FormatInfo* formatInfo(Format format);

// Number of levels of a full chain down to 1 x 1 (x 1).
uint32_t fullLevelCount(uint32_t width, uint32_t height, uint32_t depth = 1);
// Size of level `level` of an extent: halved per level, at least 1.
inline uint32_t levelExtent(uint32_t extent, uint32_t level) {
    uint32_t v = level < 32 ? extent >> level : 0;
    return v ? v : 1;
}

// Bytes of one row (of pixels, or of blocks) and the number of rows.
uint32_t formatRowBytes(const FormatInfo& info, uint32_t width);
uint32_t formatRows(const FormatInfo& info, uint32_t height);

// Colours as four floats r, g, b, a. Unsigned normalised channels are
// clamped to 0..1 and rounded; float channels are stored as they are. L8
// stores red and reads (L, L, L, 1); X8R8G8B8 stores 255 in its unused byte
// and reads alpha 1; R32F reads (r, 1, 1, 1). Depth and block formats are
// not colours: packing writes nothing and unpacking gives (0, 0, 0, 1).
void packColour(Format format, const float rgba[4], void* out);
void unpackColour(Format format, const void* in, float rgba[4]);
// A 32-bit ARGB word (alpha in the top byte) as four floats of byte / 255.
void colourWordToFloats(uint32_t argb, float rgba[4]);

// w x h pixels of a colour or block format (rows, or block rows, `pitch`
// bytes apart) as A8R8G8B8 words, channels clamped to 0..1; X8R8G8B8 and
// formats without alpha read alpha 255.
void formatToArgbWords(Format format, const uint8_t* in, uint32_t pitch, uint32_t width,
                       uint32_t height, uint32_t* out);

// IEEE half precision, rounding to nearest even.
uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

// Decodes DXT blocks (rows `pitch` bytes apart) into bytes R, G, B, A, width
// x 4 bytes a row.
void decodeBlocks(Format format, const uint8_t* blocks, uint32_t pitch, uint32_t width,
                  uint32_t height, uint8_t* rgba);

}  // namespace plat::gfx
