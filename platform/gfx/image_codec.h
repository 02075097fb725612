// PNG (libpng) and JPEG (libjpeg-turbo) in memory, for the texture loaders,
// surface saving and the frame dumps. Images are 32-bit words laid out as
// A8R8G8B8 (bytes B, G, R, A).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/result.h"

namespace plat::gfx {

// Images from files are 1 to this many pixels a side.
constexpr uint32_t kImageMaxSide = 4096;

struct BgraImage {
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;  // the file has an alpha channel (or transparency)
    std::vector<uint32_t> pixels;
};

bool isPng(const uint8_t* bytes, size_t size);
bool isJpeg(const uint8_t* bytes, size_t size);

// kInvalidData for anything the libraries refuse, a size outside 1 to
// kImageMaxSide or, for JPEG, data the library had to patch up.
Result decodePng(const uint8_t* bytes, size_t size, BgraImage* out);
Result decodeJpeg(const uint8_t* bytes, size_t size, BgraImage* out);

// w x h words (rows `pitch` bytes apart) as a PNG file, with the alpha
// channel or without it; `fast` trades size for speed.
bool encodePng(const uint8_t* bgra, uint32_t width, uint32_t height, size_t pitch, bool alpha,
               bool fast, std::vector<uint8_t>* out);

}  // namespace plat::gfx
