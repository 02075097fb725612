// DDS headers. The loaders into the texture table: qotexload.cpp.
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "platform/gfx/format.h"

namespace gfx = plat::gfx;

namespace {

// The 4-byte magic plus the 124-byte header; the texel data starts right after it.
constexpr uint32_t kTexDdsHeader = 128;
// Also keeps the byte counts within 32 bits: the largest accepted file, a 4096 cube of 16-byte
// texels with all levels, holds 2147483616 bytes of data.
constexpr uint32_t kTexDdsMaxSide = 4096;
constexpr uint32_t kTexDdsFlagPitch = 0x8;
constexpr uint32_t kTexDdsFlagDepth = 0x800000;
constexpr uint32_t kTexDdsFlagLinearSize = 0x80000;
constexpr uint32_t kTexDdsPfAlpha = 0x1;
constexpr uint32_t kTexDdsPfFourCc = 0x4;
constexpr uint32_t kTexDdsPfRgb = 0x40;
constexpr uint32_t kTexDdsPfLuminance = 0x20000;
constexpr uint32_t kTexDdsCaps2Cube = 0x200;
// The six face bits, 0x400 to 0x8000, added together.
constexpr uint32_t kTexDdsCaps2AllFaces = 0xFC00;
constexpr uint32_t kTexDdsCaps2Volume = 0x200000;
// Copies the bytes because the pointer may not be aligned for a 32-bit read. DDS fields are
// little-endian, so the host must be too.
uint32_t TexDdsRead32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Reads the 128 header bytes alone, so it can run before the levels are loaded. The result is
// zeroed at the start and filled at the very end, so a refused header leaves it empty.
bool QoTexDDSCheckHeader(const void* header, size_t size, QoTexDDSInfo* info) {
    const auto* p = static_cast<const uint8_t*>(header);
    *info = QoTexDDSInfo{};
    // The size test comes before the field reads, which short-circuiting then skips for a short
    // buffer.
    if (!p || size < kTexDdsHeader || std::memcmp(p, "DDS ", 4) != 0 ||
        TexDdsRead32(p + 4) != 124 || TexDdsRead32(p + 76) != 32) {
        QO_WARNING("DDS texture refused: not a DDS file (%zu bytes)", size);
        return false;
    }
    const uint32_t flags = TexDdsRead32(p + 8);
    const uint32_t height = TexDdsRead32(p + 12);
    const uint32_t width = TexDdsRead32(p + 16);
    const uint32_t pitch = TexDdsRead32(p + 20);
    const uint32_t mips = TexDdsRead32(p + 28);
    const uint32_t pf = TexDdsRead32(p + 80);
    const uint32_t bits = TexDdsRead32(p + 88);
    const uint32_t r = TexDdsRead32(p + 92), g = TexDdsRead32(p + 96), b = TexDdsRead32(p + 100),
                   a = TexDdsRead32(p + 104);
    const uint32_t caps2 = TexDdsRead32(p + 112);
    if (width < 1 || width > kTexDdsMaxSide || height < 1 || height > kTexDdsMaxSide) {
        QO_WARNING("DDS texture refused: %u x %u", width, height);
        return false;
    }
    if ((flags & kTexDdsFlagDepth) || (caps2 & kTexDdsCaps2Volume)) {
        QO_WARNING("DDS texture refused: volumes are not read");
        return false;
    }
    int32_t faces = 1;
    if (caps2 & kTexDdsCaps2Cube) {
        if ((caps2 & kTexDdsCaps2AllFaces) != kTexDdsCaps2AllFaces || width != height) {
            QO_WARNING("DDS texture refused: a cube map without six square faces");
            return false;
        }
        faces = 6;
    }
    // Writers may leave the count at 0 for a texture without smaller levels, which still has its
    // top level.
    const uint32_t levels = mips ? mips : 1;
    if (levels > gfx::fullLevelCount(width, height)) {
        QO_WARNING("DDS texture refused: %u levels for %u x %u", levels, width, height);
        return false;
    }
    gfx::Format format = gfx::kFormatUnknown;
    int32_t id = 0;
    if (pf & kTexDdsPfFourCc) {
        // The code is compared with the device format values themselves, so a match is stored as
        // the format without translation. Any other code leaves the format unknown and is refused
        // below.
        const uint32_t code = TexDdsRead32(p + 84);
        if (code == gfx::kFormatDxt1)
            format = code, id = kQoTexFormatDxt1;
        else if (code == gfx::kFormatDxt3)
            format = code, id = kQoTexFormatDxt3;
        else if (code == gfx::kFormatDxt5)
            format = code, id = kQoTexFormatDxt5;
        else if (code == gfx::kFormatA16B16G16R16F)
            format = code, id = kQoTexFormatRgba16F;
        else if (code == gfx::kFormatA32B32G32R32F)
            format = code, id = kQoTexFormatRgba32F;
    } else if ((pf & kTexDdsPfRgb) && bits == 32 && r == 0xFF0000u && g == 0xFF00u && b == 0xFFu) {
        // An alpha flag with any mask but the top byte sets no format, so the file is refused
        // rather than read with wrong channels.
        if (!(pf & kTexDdsPfAlpha))
            format = gfx::kFormatX8R8G8B8, id = kQoTexFormatXrgb;
        else if (a == 0xFF000000u)
            format = gfx::kFormatA8R8G8B8, id = kQoTexFormatArgb;
    } else if ((pf & kTexDdsPfLuminance) && !(pf & kTexDdsPfAlpha) && bits == 8 && r == 0xFFu) {
        format = gfx::kFormatL8, id = kQoTexFormatL8;
    }
    const gfx::FormatInfo* fi = format == gfx::kFormatUnknown ? nullptr : gfx::formatInfo(format);
    if (!fi) {
        QO_WARNING("DDS texture refused: pixel format not read");
        return false;
    }
    const uint32_t row = gfx::formatRowBytes(*fi, width);
    const uint64_t top = uint64_t(row) * gfx::formatRows(*fi, height);
    // A stated size must agree with the computed one. For uncompressed formats it is the bytes of
    // a row, 1024 for 256 texels of 32 bits; for block formats it is the whole top level, 32768
    // for 256 x 256 DXT1, and there 0 is accepted as not stated.
    if ((!fi->block && (flags & kTexDdsFlagPitch) && pitch != row) ||
        (fi->block && (flags & kTexDdsFlagLinearSize) && pitch != 0 && pitch != top)) {
        QO_WARNING("DDS texture refused: stated pitch %u", pitch);
        return false;
    }
    uint64_t data = 0;
    for (uint32_t l = 0; l < levels; ++l)
        data += uint64_t(gfx::formatRowBytes(*fi, gfx::levelExtent(width, l))) *
                gfx::formatRows(*fi, gfx::levelExtent(height, l));
    // Each cube face carries its own full chain of levels, so the sum for one face is multiplied
    // by the face count.
    data *= uint32_t(faces);
    *info = {int32_t(width),
             int32_t(height),
             id,
             format,
             int32_t(levels),
             uint32_t(kTexDdsHeader + data),
             uint32_t(data),
             faces};
    return true;
}

bool QoTexDDSCheck(const void* file, size_t size, QoTexDDSInfo* info) {
    if (!QoTexDDSCheckHeader(file, size, info))
        return false;
    // The header check guarantees at least 128 bytes, so the subtraction cannot wrap. A
    // single-level 256 x 256 DXT1 file needs 128 + 32768 = 32896 bytes; extra bytes at the end are
    // accepted.
    if (info->dataBytes > size - kTexDdsHeader) {
        QO_WARNING("DDS texture refused: %zu bytes for %u bytes of levels", size - kTexDdsHeader,
                   info->dataBytes);
        *info = QoTexDDSInfo{};
        return false;
    }
    return true;
}
