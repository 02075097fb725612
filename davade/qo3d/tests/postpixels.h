// Textures for the post passes' pixel tests: managed sources filled texel by
// texel, render targets, clears of their levels and texels read back.
#pragma once

#include <cstdint>

struct QoTexture;

namespace post_pixels {

// A texel's colour (0xAARRGGBB) at (x, y) of a level.
using TexelFn = uint32_t (*)(int32_t level, int32_t x, int32_t y);

// An A8R8G8B8 texture of the size and levels filled by the function (null
// when it cannot be made).
QoTexture* MakeSource(int32_t width, int32_t height, int32_t levels, TexelFn texel);
// A render texture of the size and levels (null when refused).
QoTexture* MakeTarget(int32_t width, int32_t height, int32_t levels);
// Clears the first `levels` levels with a clear colour (red in its low byte).
void ClearLevels(QoTexture* texture, int32_t levels, uint32_t colour);
// The texel of a level, read back (0 when it cannot be read).
uint32_t LevelPixel(QoTexture* texture, int32_t level, int32_t x, int32_t y);
inline float Red(uint32_t pixel) { return float((pixel >> 16) & 0xFF); }
inline float Green(uint32_t pixel) { return float((pixel >> 8) & 0xFF); }
inline float Blue(uint32_t pixel) { return float(pixel & 0xFF); }

}  // namespace post_pixels
