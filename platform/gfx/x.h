// Helpers over the software render device: the full 4 x 4 matrix product,
// textures made from image files in memory, and surfaces saved as image
// files. Fonts, effects and render-to-surface objects are not offered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/types.h"

namespace plat::gfx {
class Device;
class Surface;
class Texture;
class CubeTexture;
}  // namespace plat::gfx

namespace plat::gfx::x {

// out = a x b (rows of a times columns of b: a applies first to row
// vectors). `out` may be `a` or `b`.
void matrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);

enum class ImageFileFormat : uint32_t { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4 };

// What a file holds.
struct ImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t depth;             // 1
    uint32_t mipLevels;         // levels stored in the file
    Format format;              // the format the file's pixels are in
    ResourceType resourceType;  // kRtypeTexture or kRtypeCubeTexture
    ImageFileFormat imageFileFormat;
};

constexpr uint32_t kLevelsFromFile = 0xFFFFFFFDu;

struct TextureOptions {
    // 0: a full chain down to 1 x 1; kLevelsFromFile: the levels the file
    // has. Levels the file lacks are made from the one above with a 2 x 2
    // box filter.
    uint32_t levels = 0;
    uint32_t usage = 0;
    Format format = kFormatUnknown;  // unknown: the file's; else converted
    Pool pool = kPoolManaged;
};

// A texture of the file's size from a DDS (DXT1, DXT3, DXT5, A8R8G8B8,
// X8R8G8B8, L8, with or without mipmaps), BMP (24 and 32 bits, either row
// order), TGA (24 and 32 bits, plain or run-length), PNG or JPEG file held
// in `bytes`. Null options: the defaults above. Any other or damaged file
// answers kInvalidData. `info` may be null.
Result textureFromMemory(Device* device, const void* bytes, size_t size,
                         const TextureOptions* options, Texture** out, ImageInfo* info);
// The same for a cube map: a DDS file with all six faces.
Result cubeTextureFromMemory(Device* device, const void* bytes, size_t size,
                             const TextureOptions* options, CubeTexture** out, ImageInfo* info);

// The rectangle (null: all) of a surface of a colour format as a BMP (24
// bits, bottom-up) or PNG (with alpha when the format has it) file.
Result saveSurface(Surface* surface, ImageFileFormat format, const Rect* rect,
                   std::vector<uint8_t>* out);

// Not offered: answer kNotAvailable and a null object.
class Font;
class Effect;
class RenderToSurface;
Result createFont(Device* device, int32_t height, uint32_t width, uint32_t weight,
                  uint32_t mipLevels, bool italic, const char* faceName, Font** out);
Result createEffect(Device* device, const void* data, size_t size, Effect** out);
Result createEffectFromFile(Device* device, const char* path, Effect** out);
Result createRenderToSurface(Device* device, uint32_t width, uint32_t height, Format format,
                             bool depthStencil, Format depthStencilFormat, RenderToSurface** out);

}  // namespace plat::gfx::x
