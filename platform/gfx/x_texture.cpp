// Textures from image files in memory. Each file is first checked and taken
// apart into its levels (DDS levels stay where they are in the file; other
// files are decoded into 32-bit words), then a texture is made and every
// level written into it: copied when the formats match, converted through
// 32-bit words otherwise, and levels the file lacks filtered down from the
// one above.
#include <squish.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/device_state.h"
#include "platform/gfx/format.h"
#include "platform/gfx/image_codec.h"
#include "platform/gfx/x.h"

namespace plat::gfx::x {
namespace {

// DDS header fields: byte offsets from the start of the file.
constexpr size_t kXtexDdsHeader = 128;
constexpr uint32_t kXtexDdsMagic = fourCc('D', 'D', 'S', ' ');
// This flag and the next tell what the field at offset 20 holds: the bytes of one row, or of the
// whole of level 0.
constexpr uint32_t kXtexDdsPitch = 0x8;
constexpr uint32_t kXtexDdsLinearSize = 0x80000;
constexpr uint32_t kXtexPfAlphaPixels = 0x1;
constexpr uint32_t kXtexPfFourCc = 0x4;
constexpr uint32_t kXtexPfRgb = 0x40;
constexpr uint32_t kXtexPfLuminance = 0x20000;
constexpr uint32_t kXtexCaps2Cube = 0x200;
// Six bits, one for each face of a cube.
constexpr uint32_t kXtexCaps2AllFaces = 0xFC00;
constexpr uint32_t kXtexCaps2Volume = 0x200000;

// Put together from single bytes, so `p` needs no alignment and the host's byte order does not
// matter. The caller has checked that the bytes are there.
uint32_t xtexU16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t xtexU32(const uint8_t* p) { return xtexU16(p) | (xtexU16(p + 2) << 16); }

// A file taken apart: `faces` x `levels` levels (face-major) in `format`,
// each a pointer into the file or into `owned`, with the row pitch of each
// level.
struct XtexSource {
    ImageFileFormat fileFormat = ImageFileFormat::Bmp;
    Format format = kFormatUnknown;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 1;
    uint32_t faces = 1;
    // Entry face x levels + l. The pointers are borrowed: the file's bytes must stay in place
    // until the texture is filled, and `owned` must not be resized, nor this struct copied and the
    // first one dropped, once xtexUseOwned has taken the address.
    std::vector<const uint8_t*> level;
    // One entry a level, shared by all faces.
    std::vector<uint32_t> pitch;
    BgraImage owned;
};

// The wide unsigned parameter also catches negative sides: an int32_t of -1 arrives as 2^64 - 1
// and is refused.
bool xtexSideOk(uint64_t v) { return v >= 1 && v <= kImageMaxSide; }

// The decoded image as the one level of the source.
void xtexUseOwned(XtexSource* s, ImageFileFormat fileFormat) {
    s->fileFormat = fileFormat;
    // This becomes the texture's format when the options name none.
    s->format = s->owned.alpha ? kFormatA8R8G8B8 : kFormatX8R8G8B8;
    s->width = s->owned.width;
    s->height = s->owned.height;
    // Must come after the pixels are in, since it keeps their address.
    s->level.assign(1, reinterpret_cast<const uint8_t*>(s->owned.pixels.data()));
    s->pitch.assign(1, s->width * 4);
}

// Checks the header first, then the pixel format, and last walks the levels to see that the file
// holds them all. The walk can fail with `s` half filled, so a caller must drop `s` on failure.
Result xtexParseDds(const uint8_t* p, size_t size, XtexSource* s) {
    // The size test comes first, so every header field read below lies inside the file. 124 and 32
    // are the sizes the header and its pixel format state for themselves.
    if (size < kXtexDdsHeader || xtexU32(p) != kXtexDdsMagic || xtexU32(p + 4) != 124 ||
        xtexU32(p + 76) != 32)
        return kInvalidData;
    uint32_t flags = xtexU32(p + 8);
    uint32_t height = xtexU32(p + 12);
    uint32_t width = xtexU32(p + 16);
    uint32_t pitchOrSize = xtexU32(p + 20);
    uint32_t mips = xtexU32(p + 28);
    uint32_t pfFlags = xtexU32(p + 80);
    uint32_t caps2 = xtexU32(p + 112);
    if (!xtexSideOk(width) || !xtexSideOk(height) || (caps2 & kXtexCaps2Volume))
        return kInvalidData;
    uint32_t levels = mips ? mips : 1;
    // An 8 x 4 image has at most 4 levels: 8 x 4, 4 x 2, 2 x 1 and 1 x 1. This also keeps a
    // senseless count from driving the loops below.
    if (levels > fullLevelCount(width, height))
        return kInvalidData;
    uint32_t faces = 1;
    if (caps2 & kXtexCaps2Cube) {
        // A cube is taken only with all six faces present and square sides, because the walk below
        // reckons with six full chains.
        if ((caps2 & kXtexCaps2AllFaces) != kXtexCaps2AllFaces || width != height)
            return kInvalidData;
        faces = 6;
    }
    Format format = kFormatUnknown;
    uint32_t bits = xtexU32(p + 88);
    uint32_t r = xtexU32(p + 92), g = xtexU32(p + 96), b = xtexU32(p + 100), a = xtexU32(p + 104);
    if (pfFlags & kXtexPfFourCc) {
        uint32_t code = xtexU32(p + 84);
        // The format constants equal the four-character codes, so the code is stored as it is.
        if (code == kFormatDxt1 || code == kFormatDxt3 || code == kFormatDxt5)
            format = code;
    } else if ((pfFlags & kXtexPfRgb) && bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
        // With these masks the file's pixels are already laid out as the surface format wants
        // them. If the alpha flag is set but the mask is another one, the format stays unknown and
        // the file is refused below.
        if ((pfFlags & kXtexPfAlphaPixels) && a == 0xFF000000u)
            format = kFormatA8R8G8B8;
        else if (!(pfFlags & kXtexPfAlphaPixels))
            format = kFormatX8R8G8B8;
    } else if ((pfFlags & kXtexPfLuminance) && !(pfFlags & kXtexPfAlphaPixels) && bits == 8 &&
               r == 0xFF) {
        format = kFormatL8;
    }
    if (format == kFormatUnknown)
        return kInvalidData;
    const FormatInfo& info = *formatInfo(format);
    // A stated pitch or linear size must be the one of level 0.
    uint64_t top = uint64_t(formatRowBytes(info, width)) * formatRows(info, height);
    // The walk below works out row sizes by itself and takes rows as unpadded, so a file that
    // states another pitch would be read askew. It is refused instead.
    if (!info.block && (flags & kXtexDdsPitch) && pitchOrSize != formatRowBytes(info, width))
        return kInvalidData;
    // A linear size of 0 is accepted as not stated.
    if (info.block && (flags & kXtexDdsLinearSize) && pitchOrSize != 0 && pitchOrSize != top)
        return kInvalidData;
    s->fileFormat = ImageFileFormat::Dds;
    s->format = format;
    s->width = width;
    s->height = height;
    s->levels = levels;
    s->faces = faces;
    s->pitch.clear();
    // For DXT1 at width 16, level 0 has 4 blocks of 8 bytes a row, a pitch of 32, and level 1 has
    // 16.
    for (uint32_t l = 0; l < levels; ++l)
        s->pitch.push_back(formatRowBytes(info, levelExtent(width, l)));
    size_t offset = kXtexDdsHeader;
    s->level.clear();
    // The file stores the whole chain of one face before the next face, which is the order `level`
    // is indexed in.
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            size_t bytes = size_t(s->pitch[l]) * formatRows(info, levelExtent(height, l));
            // `offset` starts at 128, no more than `size`, and grows only by amounts that passed
            // this test, so the subtraction cannot wrap. Bytes left after the last level are
            // ignored.
            if (bytes > size - offset)
                return kInvalidData;
            s->level.push_back(p + offset);
            offset += bytes;
        }
    }
    return kOk;
}

Result xtexParseBmp(const uint8_t* p, size_t size, XtexSource* s) {
    if (size < 54 || p[0] != 'B' || p[1] != 'M')
        return kInvalidData;
    uint32_t dataOffset = xtexU32(p + 10);
    uint32_t infoSize = xtexU32(p + 14);
    auto width = int32_t(xtexU32(p + 18));
    auto height = int32_t(xtexU32(p + 22));
    uint32_t bits = xtexU16(p + 28);
    uint32_t compression = xtexU32(p + 30);
    // Widened before it is negated, because the lowest int32_t has no positive counterpart in 32
    // bits.
    int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    // `size` is at least 54 here, so size - 14 cannot wrap. Passing this test means the whole
    // information header is in the file.
    if (infoSize < 40 || infoSize > size - 14 || xtexU16(p + 26) != 1 || !xtexSideOk(width) ||
        !xtexSideOk(uint64_t(rows)) || (bits != 24 && bits != 32))
        return kInvalidData;
    bool alpha = false;
    if (compression == 3) {
        // Colour masks: in the header from version 3 on, else just after it.
        size_t masks = infoSize >= 52 ? 54 : 14 + size_t(infoSize);
        // A 40-byte header puts the masks at 14 + 40 = 54, the same place as the larger headers; a
        // 48-byte one puts them at 62. Only the masks for blue, green, red byte order are taken,
        // since the pixel loop reads the channels at fixed places.
        if (bits != 32 || masks + 12 > size || xtexU32(p + masks) != 0xFF0000 ||
            xtexU32(p + masks + 4) != 0xFF00 || xtexU32(p + masks + 8) != 0xFF)
            return kInvalidData;
        // The fourth mask follows the three colour masks: 54 + 12 = 66. A header of 56 bytes
        // reaches to offset 70 and so contains it.
        uint32_t alphaMask = infoSize >= 56 ? xtexU32(p + 66) : 0;
        if (alphaMask != 0 && alphaMask != 0xFF000000u)
            return kInvalidData;
        alpha = alphaMask != 0;
    } else if (compression != 0) {
        return kInvalidData;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes.
    uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // The offset is compared with `size` before it is subtracted, so the difference cannot wrap.
    if (dataOffset < 54 || dataOffset > size || stride * uint64_t(rows) > size - dataOffset)
        return kInvalidData;
    BgraImage& img = s->owned;
    img.width = uint32_t(width);
    img.height = uint32_t(rows);
    img.alpha = alpha;
    // Reached only when all rows are known to be in the file, so a tiny file stating a huge image
    // is refused before memory is taken for it.
    img.pixels.resize(size_t(img.width) * img.height);
    uint32_t bytes = bits / 8;
    for (uint32_t y = 0; y < img.height; ++y) {
        // Rows run bottom-up unless the height is negative.
        uint32_t fileRow = height < 0 ? y : img.height - 1 - y;
        const uint8_t* in = p + dataOffset + size_t(fileRow) * stride;
        uint32_t* out = img.pixels.data() + size_t(y) * img.width;
        for (uint32_t x = 0; x < img.width; ++x) {
            const uint8_t* px = in + size_t(x) * bytes;
            // Without an alpha mask the fourth byte of a 32-bit pixel has no meaning, and the
            // pixel is made opaque.
            uint32_t a = alpha ? px[3] : 0xFF;
            // Bytes 10, 20, 30 in the file become the word 0xFF1E140A.
            out[x] = (a << 24) | (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
        }
    }
    xtexUseOwned(s, ImageFileFormat::Bmp);
    return kOk;
}

// TGA has no signature: a header is taken for one when its fields are ones
// this loader reads (true colour, plain or run-length, 24 or 32 bits).
bool xtexLooksLikeTga(const uint8_t* p, size_t size) {
    // The size test must stay first, as the fields after it are read from the 18-byte header.
    return size >= 18 && p[1] <= 1 && (p[2] == 2 || p[2] == 10) && (p[16] == 24 || p[16] == 32);
}

Result xtexParseTga(const uint8_t* p, size_t size, XtexSource* s) {
    if (!xtexLooksLikeTga(p, size))
        return kInvalidData;
    uint32_t width = xtexU16(p + 12);
    uint32_t height = xtexU16(p + 14);
    uint32_t bytes = p[16] / 8u;
    uint8_t descriptor = p[17];
    // The image follows the identification text and any colour map.
    size_t offset = 18 + size_t(p[0]);
    // The map is not used for true colour but has to be stepped over. Entry sizes are rounded up
    // to whole bytes: 256 entries of 24 bits take 768 bytes, and one of 15 bits takes 2.
    if (p[1] == 1)
        offset += size_t(xtexU16(p + 5)) * ((size_t(p[7]) + 7) / 8);
    // Refusing an offset beyond the file here keeps size - offset from wrapping in the checks
    // below.
    if (!xtexSideOk(width) || !xtexSideOk(height) || offset > size)
        return kInvalidData;
    size_t count = size_t(width) * height;
    std::vector<uint8_t> raw;
    const uint8_t* pixels = p + offset;
    if (p[2] == 2) {
        if (count * bytes > size - offset)
            return kInvalidData;
    } else {
        // Packets: a header byte, then one pixel repeated (top bit set) or
        // that many pixels; a run may go on into the next row.
        raw.resize(count * bytes);
        // `done` counts pixels written and `at` is the byte position in the file.
        size_t done = 0;
        size_t at = offset;
        while (done < count) {
            if (at >= size)
                return kInvalidData;
            uint8_t head = p[at++];
            // The low seven bits hold the count less one: 0x83 is one pixel repeated 4 times, 0x02
            // is 3 pixels in a row. A packet thus gives at least one pixel, so the loop always
            // moves on.
            size_t n = size_t(head & 0x7F) + 1;
            // A packet that would go past the last pixel is refused, which keeps the copies below
            // inside `raw`.
            if (n > count - done)
                return kInvalidData;
            // A run stores a single pixel however long it is; otherwise all n pixels follow the
            // header byte.
            size_t take = head & 0x80 ? bytes : n * bytes;
            if (take > size - at)
                return kInvalidData;
            if (head & 0x80) {
                for (size_t i = 0; i < n; ++i)
                    std::memcpy(raw.data() + (done + i) * bytes, p + at, bytes);
            } else {
                std::memcpy(raw.data() + done * bytes, p + at, take);
            }
            at += take;
            done += n;
        }
        pixels = raw.data();
    }
    BgraImage& img = s->owned;
    img.width = width;
    img.height = height;
    img.alpha = bytes == 4;
    img.pixels.resize(count);
    // With neither bit set, the file begins at the bottom-left pixel. The words are always stored
    // from the top-left, so the loops turn the image as needed.
    bool topDown = (descriptor & 0x20) != 0;
    bool rightToLeft = (descriptor & 0x10) != 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = pixels + size_t(topDown ? y : height - 1 - y) * width * bytes;
        uint32_t* out = img.pixels.data() + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x) {
            // At width 4 and right to left, x = 0 reads the file's pixel 3.
            const uint8_t* px = in + size_t(rightToLeft ? width - 1 - x : x) * bytes;
            uint32_t a = bytes == 4 ? px[3] : 0xFF;
            out[x] = (a << 24) | (uint32_t(px[2]) << 16) | (uint32_t(px[1]) << 8) | px[0];
        }
    }
    xtexUseOwned(s, ImageFileFormat::Tga);
    return kOk;
}

// Formats with a signature are tried first. TGA has none, so it comes last, and data that nothing
// recognises ends there with kInvalidData.
Result xtexParse(const uint8_t* p, size_t size, XtexSource* s) {
    if (!p || size == 0)
        return kInvalidData;
    if (size >= 4 && xtexU32(p) == kXtexDdsMagic)
        return xtexParseDds(p, size, s);
    if (size >= 2 && p[0] == 'B' && p[1] == 'M')
        return xtexParseBmp(p, size, s);
    if (isPng(p, size) || isJpeg(p, size)) {
        bool png = isPng(p, size);
        // A decoder's failure is passed on with its own code.
        Result r = png ? decodePng(p, size, &s->owned) : decodeJpeg(p, size, &s->owned);
        if (failed(r))
            return r;
        xtexUseOwned(s, png ? ImageFileFormat::Png : ImageFileFormat::Jpg);
        return kOk;
    }
    return xtexParseTga(p, size, s);
}

// Words (bytes B, G, R, A) to bytes R, G, B, A.
void xtexSwapRedBlue(uint8_t* px, size_t count) {
    // Works in place, for squish, which takes its pixels as R, G, B, A bytes.
    for (size_t i = 0; i < count; ++i)
        std::swap(px[i * 4], px[i * 4 + 2]);
}

void xtexToWords(Format f, const uint8_t* in, uint32_t pitch, uint32_t w, uint32_t h,
                 std::vector<uint32_t>* out) {
    out->resize(size_t(w) * h);
    formatToArgbWords(f, in, pitch, w, h, out->data());
}

// Writes w x h words into a surface of any colour or block format.
void xtexFromWords(std::vector<uint32_t>& words, uint32_t w, uint32_t h, Surface* dst) {
    Format f = dst->format();
    const FormatInfo& info = *formatInfo(f);
    if (info.block) {
        auto* bytes = reinterpret_cast<uint8_t*>(words.data());
        // This changes the caller's words, so they cannot be used as colours afterwards. Both
        // callers pass a buffer they drop right after the call.
        xtexSwapRedBlue(bytes, words.size());
        // A block format other than DXT1 and DXT3 is compressed as DXT5, so a new one needs its
        // own case here.
        int flags = f == kFormatDxt1   ? squish::kDxt1
                    : f == kFormatDxt3 ? squish::kDxt3
                                       : squish::kDxt5;
        uint32_t rowBytes = formatRowBytes(info, w);
        // squish writes rows of blocks with no gap between them, while the surface's rows lie a
        // pitch apart. The blocks are therefore made aside and copied row by row, at 4 pixel rows
        // to a block row.
        std::vector<uint8_t> blocks(size_t(rowBytes) * formatRows(info, h));
        squish::CompressImage(bytes, int(w), int(h), blocks.data(), flags);
        for (uint32_t y = 0; y < formatRows(info, h); ++y)
            std::memcpy(dst->bits() + size_t(y) * dst->pitch(),
                        blocks.data() + size_t(y) * rowBytes, rowBytes);
        return;
    }
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* from = words.data() + size_t(y) * w;
        uint8_t* row = dst->bits() + size_t(y) * dst->pitch();
        for (uint32_t x = 0; x < w; ++x) {
            // X8R8G8B8 has no alpha, so its spare byte is set to 0xFF whatever the source held.
            uint32_t v = from[x] | (f == kFormatX8R8G8B8 ? 0xFF000000u : 0);
            if (f == kFormatA8R8G8B8 || f == kFormatX8R8G8B8) {
                std::memcpy(row + size_t(x) * 4, &v, 4);
            } else {
                // Formats with another layout go through four floats, which packColour turns into
                // the surface's own pixel.
                float rgba[4];
                colourWordToFloats(v, rgba);
                packColour(f, rgba, row + size_t(x) * info.bytes);
            }
        }
    }
}

// Level `dst` from the level above it, each pixel the mean of a 2 x 2
// block (the last row or column stands in for a missing one).
void xtexBoxDown(const Surface* src, Surface* dst) {
    // This format is used to read `src` as well, so both surfaces must have the same one, as the
    // levels of one texture do.
    Format f = dst->format();
    const FormatInfo& info = *formatInfo(f);
    uint32_t sw = src->width(), sh = src->height();
    uint32_t dw = dst->width(), dh = dst->height();
    // Column 2x + k, held at the last one. For a source 1 pixel wide, x = 0 and k = 1 give min(1,
    // 0) = 0, so the single column counts twice and the mean stays right.
    auto column = [sw](uint32_t x, uint32_t k) { return std::min(2 * x + k, sw - 1); };
    auto row = [sh](uint32_t y, uint32_t k) { return std::min(2 * y + k, sh - 1); };
    if (f == kFormatA8R8G8B8 || f == kFormatX8R8G8B8 || f == kFormatL8 || info.block) {
        // Eight-bit channels, averaged with rounding.
        std::vector<uint32_t> from;
        std::vector<uint32_t> to;
        const uint8_t* in = src->bits();
        uint32_t inPitch = src->pitch();
        uint8_t* out = dst->bits();
        uint32_t outPitch = dst->pitch();
        // Each byte is one channel and is averaged alone, so the order of the channels does not
        // matter; L8 has just the one.
        uint32_t bytes = info.block ? 4 : info.bytes;
        // Compressed blocks cannot be averaged directly: the level above is unpacked to words,
        // filtered, and compressed again at the end. Each level starts from the compressed one
        // above it, so losses add up down the chain.
        if (info.block) {
            xtexToWords(f, src->bits(), src->pitch(), sw, sh, &from);
            to.resize(size_t(dw) * dh);
            in = reinterpret_cast<const uint8_t*>(from.data());
            inPitch = sw * 4;
            out = reinterpret_cast<uint8_t*>(to.data());
            outPitch = dw * 4;
        }
        for (uint32_t y = 0; y < dh; ++y) {
            const uint8_t* r0 = in + size_t(row(y, 0)) * inPitch;
            const uint8_t* r1 = in + size_t(row(y, 1)) * inPitch;
            uint8_t* o = out + size_t(y) * outPitch;
            for (uint32_t x = 0; x < dw; ++x) {
                size_t c0 = size_t(column(x, 0)) * bytes;
                size_t c1 = size_t(column(x, 1)) * bytes;
                // Adding 2 before the shift rounds to the nearest value, halves upwards: 0, 0, 1,
                // 1 give (2 + 2) >> 2 = 1, and 0, 0, 0, 1 give 0. The sums are formed as ints, so
                // four bytes cannot overflow.
                for (uint32_t c = 0; c < bytes; ++c)
                    o[size_t(x) * bytes + c] =
                        uint8_t((r0[c0 + c] + r0[c1 + c] + r1[c0 + c] + r1[c1 + c] + 2) >> 2);
            }
        }
        if (info.block)
            xtexFromWords(to, dw, dh, dst);
        return;
    }
    // Other formats through floats.
    for (uint32_t y = 0; y < dh; ++y) {
        for (uint32_t x = 0; x < dw; ++x) {
            float sum[4] = {};
            // Bit 1 of k picks the row and bit 0 the column: k = 2 is the lower left pixel of the
            // block.
            for (uint32_t k = 0; k < 4; ++k) {
                float rgba[4];
                unpackColour(f,
                             src->bits() + size_t(row(y, k >> 1)) * src->pitch() +
                                 size_t(column(x, k & 1)) * info.bytes,
                             rgba);
                for (int c = 0; c < 4; ++c)
                    sum[c] += rgba[c];
            }
            for (float& v : sum)
                v *= 0.25f;
            packColour(f, sum, dst->bits() + size_t(y) * dst->pitch() + size_t(x) * info.bytes);
        }
    }
}

// Writes level l of face `face` of the source into `dst`, a level of its size.
void xtexWriteLevel(const XtexSource& s, uint32_t face, uint32_t l, Surface* dst) {
    // `levels` here is the file's count, not the texture's; the two can differ.
    const uint8_t* in = s.level[size_t(face) * s.levels + l];
    uint32_t pitch = s.pitch[l];
    uint32_t w = dst->width(), h = dst->height();
    // Matching formats are copied byte for byte, so DXT data is not compressed a second time.
    // formatRows counts rows of blocks for such formats.
    if (s.format == dst->format()) {
        const FormatInfo& info = *formatInfo(s.format);
        // Only the bytes of real pixels are copied, since source and surface may have different
        // pitches.
        uint32_t rowBytes = formatRowBytes(info, w);
        for (uint32_t y = 0; y < formatRows(info, h); ++y)
            std::memcpy(dst->bits() + size_t(y) * dst->pitch(), in + size_t(y) * pitch, rowBytes);
        return;
    }
    // The conversion goes through 8 bits a channel, also when the target format could hold more.
    std::vector<uint32_t> words;
    xtexToWords(s.format, in, pitch, w, h, &words);
    xtexFromWords(words, w, h, dst);
}

// Fills the made levels (face-major, `levels` a face).
void xtexFill(Device* device, const XtexSource& s, const std::vector<Surface*>& surfaces,
              uint32_t levels) {
    DeviceState& state = device->state();
    // Held over the whole fill, so that levels are written and reported under one lock.
    DeviceLock lock(state);
    for (uint32_t f = 0; f < s.faces; ++f) {
        // Levels must be filled from the largest down, because a filtered level reads the one just
        // before it. A source has at least one level, so level 0 is never filtered and l - 1 stays
        // valid.
        for (uint32_t l = 0; l < levels; ++l) {
            Surface* dst = surfaces[size_t(f) * levels + l];
            if (l < s.levels)
                xtexWriteLevel(s, f, l, dst);
            else
                xtexBoxDown(surfaces[size_t(f) * levels + l - 1], dst);
            // Reported for each level once its bytes are in place.
            state.surfaceWritten(dst);
        }
    }
}

// Describes the file, not the texture: format and level count are the stored ones even when the
// options ask for others.
void xtexInfo(const XtexSource& s, ImageInfo* info) {
    if (!info)
        return;
    *info = ImageInfo{s.width,     s.height, 1,
                      s.levels,    s.format, s.faces == 6 ? kRtypeCubeTexture : kRtypeTexture,
                      s.fileFormat};
}

// Parses the file, makes a texture (one face) or a cube (six faces) with
// the options and fills it. Exactly one of `texture` and `cube` is given.
Result xtexLoad(Device* device, const void* bytes, size_t size, const TextureOptions* options,
                Texture** texture, CubeTexture** cube, ImageInfo* info) {
    if (!device)
        return kInvalidCall;
    // Lives until the end of the call, as the level pointers may lead into its own image.
    XtexSource s;
    Result r = xtexParse(static_cast<const uint8_t*>(bytes), size, &s);
    if (failed(r))
        return r;
    // A cube file is refused as a plain texture, and a plain file as a cube.
    if (s.faces != (cube ? 6u : 1u))
        return kInvalidData;
    // Filled in before the options are checked, so `info` is set even when the call then fails on
    // them or on making the texture.
    xtexInfo(s, info);
    TextureOptions o = options ? *options : TextureOptions();
    uint32_t full = fullLevelCount(s.width, s.height);
    // For a 256 x 256 file with one level, 0 gives 9 levels, kLevelsFromFile gives 1, and 3 gives
    // the stored level and two filtered ones. Asking for fewer than the file has leaves its
    // smaller levels unused.
    uint32_t levels = o.levels == 0 ? full : o.levels == kLevelsFromFile ? s.levels : o.levels;
    Format format = o.format == kFormatUnknown ? s.format : o.format;
    const FormatInfo* formatKnown = formatInfo(format);
    // More levels than the chain down to 1 x 1 has, an unknown format or a depth format are the
    // caller's mistake, hence kInvalidCall and not kInvalidData.
    if (levels > full || !formatKnown || formatKnown->depth)
        return kInvalidCall;
    std::vector<Surface*> surfaces;
    if (cube) {
        r = device->createCubeTexture(s.width, levels, o.usage, format, o.pool, cube);
        // Collected face by face, the order xtexFill indexes by. The test of `r` keeps *cube from
        // being used when it was not made.
        for (uint32_t f = 0; f < 6 && succeeded(r); ++f) {
            for (uint32_t l = 0; l < levels; ++l)
                surfaces.push_back((*cube)->face(f, l));
        }
    } else {
        r = device->createTexture(s.width, s.height, levels, o.usage, format, o.pool, texture);
        for (uint32_t l = 0; l < levels && succeeded(r); ++l)
            surfaces.push_back((*texture)->level(l));
    }
    // A failed creation skips the fill, and its code is returned.
    if (succeeded(r))
        xtexFill(device, s, surfaces, levels);
    return r;
}

}  // namespace

Result textureFromMemory(Device* device, const void* bytes, size_t size,
                         const TextureOptions* options, Texture** out, ImageInfo* info) {
    // Past this check the caller's pointer is nulled before anything else can fail, so a refused
    // file does not leave an old pointer in it.
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // The null in the cube's place is what selects a plain texture and a file with one face.
    return xtexLoad(device, bytes, size, options, out, nullptr, info);
}

Result cubeTextureFromMemory(Device* device, const void* bytes, size_t size,
                             const TextureOptions* options, CubeTexture** out, ImageInfo* info) {
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    // Here the texture pointer is null and `out` stands as the cube, which makes xtexLoad ask for
    // six faces.
    return xtexLoad(device, bytes, size, options, nullptr, out, info);
}

}  // namespace plat::gfx::x
