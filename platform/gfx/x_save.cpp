// Surfaces saved as BMP or PNG files in memory.
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/x.h"

namespace plat::gfx::x {
namespace {

// The answer is passed on to encodePng. The BMP path does not ask, since it stores three bytes a
// pixel whatever the format.
bool xsaveHasAlpha(Format f) {
    return f == kFormatA8R8G8B8 || f == kFormatA2R10G10B10 || f == kFormatA16B16G16R16F ||
           f == kFormatA32B32G32R32F || f == kFormatDxt1 || f == kFormatDxt3 || f == kFormatDxt5;
}

// Low byte first whatever the host's order: 0x1234 is stored as 34 12. The vector must already
// reach past `at` + 1, as indexing does not grow it.
void xsavePut16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void xsavePut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    xsavePut16(out, at, v & 0xFFFF);
    xsavePut16(out, at + 2, v >> 16);
}

// A 24-bit bottom-up BMP file: the 14-byte file header, the 40-byte
// information header, then the rows, each padded to 4 bytes.
void xsaveBmp(const std::vector<uint32_t>& words, uint32_t w, uint32_t h,
              std::vector<uint8_t>* out) {
    // Rounds up to a multiple of 4: a width of 5 takes 15 bytes, and (15 + 3) & ~3 = 16.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    size_t image = stride * h;
    // The zero fill also sets the row padding and each header field not written below, such as the
    // compression (0: plain).
    out->assign(54 + image, 0);
    std::vector<uint8_t>& o = *out;
    o[0] = 'B';
    o[1] = 'M';
    xsavePut32(o, 2, uint32_t(54 + image));
    xsavePut32(o, 10, 54);
    xsavePut32(o, 14, 40);
    xsavePut32(o, 18, w);
    // A positive height tells readers that the rows run bottom-up, so it must go with the reversed
    // row order in the loop below.
    xsavePut32(o, 22, h);
    xsavePut16(o, 26, 1);
    xsavePut16(o, 28, 24);
    xsavePut32(o, 34, uint32_t(image));
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = o.data() + 54 + size_t(h - 1 - y) * stride;
        const uint32_t* from = words.data() + size_t(y) * w;
        // Takes the three low bytes of each word, which on a little-endian host are blue, green
        // and red, and drops alpha.
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(row + size_t(x) * 3, &from[x], 3);  // B, G, R
    }
}

}  // namespace

// Pixels are turned into 32-bit words under the device lock, then encoded from that copy. A
// refused argument or rectangle leaves *out as it was.
Result saveSurface(Surface* surface, ImageFileFormat format, const Rect* rect,
                   std::vector<uint8_t>* out) {
    if (!surface || !out || (format != ImageFileFormat::Bmp && format != ImageFileFormat::Png))
        return kInvalidCall;
    Device* device = nullptr;
    // The device reference obtained here has to be given back on each way out: in the refusal
    // below and after the copy.
    surface->getDevice(&device);
    std::vector<uint32_t> words;
    uint32_t w = 0;
    uint32_t h = 0;
    Format f = surface->format();
    {
        DeviceLock lock(device->state());
        const FormatInfo* info = formatInfo(f);
        Rect r{0, 0, int32_t(surface->width()), int32_t(surface->height())};
        if (rect)
            r = *rect;
        // The strict comparisons refuse empty rectangles. The sign tests come first, so right and
        // bottom are known to be positive when they are cast to unsigned.
        bool inside = r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
                      uint32_t(r.right) <= surface->width() &&
                      uint32_t(r.bottom) <= surface->height();
        if (!inside || surface->locked() || info->depth) {
            device->release();
            return kInvalidCall;
        }
        w = uint32_t(r.right - r.left);
        h = uint32_t(r.bottom - r.top);
        words.resize(size_t(w) * h);
        if (info->block) {
            // Blocks are read whole, then the rectangle is cut out.
            std::vector<uint32_t> all(size_t(surface->width()) * surface->height());
            // A rectangle may start in the middle of a 4 x 4 block, where a pixel has no address
            // of its own.
            formatToArgbWords(f, surface->bits(), surface->pitch(), surface->width(),
                              surface->height(), all.data());
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(
                    words.data() + size_t(y) * w,
                    all.data() + size_t(uint32_t(r.top) + y) * surface->width() + uint32_t(r.left),
                    size_t(w) * 4);
        } else {
            // Starts at the rectangle's top-left pixel but keeps the surface's pitch, as its rows
            // are still that far apart. With 4-byte pixels, left = 3 starts 12 bytes into the row.
            formatToArgbWords(
                f,
                surface->bits() + size_t(r.top) * surface->pitch() + size_t(r.left) * info->bytes,
                surface->pitch(), w, h, words.data());
        }
    }
    device->release();
    if (format == ImageFileFormat::Bmp) {
        xsaveBmp(words, w, h, out);
        return kOk;
    }
    // The words are packed without padding, so a row is w x 4 bytes.
    if (!encodePng(reinterpret_cast<const uint8_t*>(words.data()), w, h, size_t(w) * 4,
                   xsaveHasAlpha(f), false, out))
        return kFail;
    return kOk;
}

}  // namespace plat::gfx::x
