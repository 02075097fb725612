// BMP images: uncompressed 4-, 8-, 24- and 32-bit files into image records.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qofile/qofile.h"

namespace {

constexpr uint32_t kImageBmpFileHeader = 14;
constexpr uint32_t kImageBmpInfoHeader = 40;
constexpr int32_t kImageBmpMaxSide = 16384;
// At most 268435456 bytes, which fits an int32_t, so the narrowing casts of the length in the read
// below lose nothing.
constexpr int64_t kImageBmpMaxFile = 256 << 20;

// Written only when a file cannot be opened. The later refusals just warn, so the text may belong
// to an earlier load.
constinit char g_imageBmpMessage[1100] = {};

// The header fields sit at offsets such as 10 and 18, not aligned for a 32-bit load, hence the
// copy. The bytes are taken in the machine's own order.
uint32_t ImageBmpRead32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t ImageBmpRead16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, (20 + 7) / 8 = 3 bytes. Call it with a
// checked width, since the product is 32-bit.
uint32_t ImageBmpRowBytes(uint32_t width, uint32_t bits) { return (width * bits + 7) / 8; }

}  // namespace

// Returns 1 on success. The old contents of the record are overwritten without being freed, and
// after a refused file the record stays empty. On success the caller owns both buffers and
// releases them with QoImageFreeBuffers.
int32_t QoImageLoadBMP(const char* path, int32_t mips, QoImage* image) {
    const int32_t handle = path ? QoFileOpen(path, 0) : 0;
    if (handle <= 0) {
        std::snprintf(g_imageBmpMessage, sizeof g_imageBmpMessage, "Cannot open file: %s",
                      path ? path : "");
        QO_WARNING("%s", g_imageBmpMessage);
        return 0;
    }
    // Without a record the call only answers whether the file opens; its contents are not looked
    // at.
    if (!image) {
        QoFileClose(handle);
        return 1;
    }
    *image = QoImage{};
    // The whole file, so that every offset is checked against its size.
    const int64_t length = QoFileGetLength(handle);
    std::vector<uint8_t> file;
    // An empty, oversized or short-read file leaves the vector empty, and the size test below then
    // refuses it.
    if (length > 0 && length <= kImageBmpMaxFile) {
        file.resize(size_t(length));
        if (QoFileRead(handle, file.data(), int32_t(length)) != int32_t(length))
            file.clear();
    }
    QoFileClose(handle);
    const uint8_t* p = file.data();
    const uint64_t size = file.size();
    // The size is tested first because the data pointer may be null for an empty vector.
    if (size < kImageBmpFileHeader + kImageBmpInfoHeader || p[0] != 'B' || p[1] != 'M') {
        QO_WARNING("BMP image %s refused: not a BMP file", path);
        return 0;
    }
    const uint32_t pixelOffset = ImageBmpRead32(p + 10);
    const uint32_t infoSize = ImageBmpRead32(p + 14);
    const int32_t width = int32_t(ImageBmpRead32(p + 18));
    // A top-down file stores a negative height, which the range check below refuses.
    const int32_t height = int32_t(ImageBmpRead32(p + 22));
    const uint16_t bits = ImageBmpRead16(p + 28);
    const uint32_t compression = ImageBmpRead32(p + 30);
    int32_t format = 0;
    uint32_t paletteBytes = 0;
    switch (bits) {
        case 4:
            format = 4, paletteBytes = 64;
            break;
        case 8:
            format = 5, paletteBytes = 1024;
            break;
        case 24:
            format = 2;
            break;
        case 32:
            format = 3;
            break;
        default:
            QO_WARNING("BMP image %s refused: %u bits a pixel", path, bits);
            return 0;
    }
    // The header size is compared by subtraction so that a huge value cannot wrap; size is at
    // least 54 here. The limit of 15 keeps the level shifts below the 32-bit width.
    if (infoSize < kImageBmpInfoHeader || infoSize > size - kImageBmpFileHeader || width < 1 ||
        width > kImageBmpMaxSide || height < 1 || height > kImageBmpMaxSide ||
        !(compression == 0 || (compression == 3 && bits == 32)) || mips < 0 || mips > 15) {
        QO_WARNING("BMP image %s refused: header", path);
        return 0;
    }
    const uint64_t paletteAt = uint64_t(kImageBmpFileHeader) + infoSize;
    const uint32_t row = ImageBmpRowBytes(uint32_t(width), bits);
    const uint32_t fileRow = (row + 3) & ~3u;  // rows are padded to 4 bytes in the file
    // The last row needs no padding: 5 x 2 pixels at 24 bits take 16 + 15 = 31 bytes. The offset
    // is compared before it is subtracted, so the remainder cannot wrap.
    if (paletteAt + paletteBytes > size || pixelOffset > size ||
        uint64_t(fileRow) * (uint32_t(height) - 1) + row > size - pixelOffset) {
        QO_WARNING("BMP image %s refused: palette or pixels outside the file", path);
        return 0;
    }
    // `mips` counts the levels after the first. A 4 x 4 image at 24 bits with mips 2 takes 48 + 12
    // + 3 = 63 bytes.
    uint64_t total = 0;
    for (int32_t l = 0; l <= mips; ++l) {
        const uint32_t w = uint32_t(width) >> l ? uint32_t(width) >> l : 1;
        const uint32_t h = uint32_t(height) >> l ? uint32_t(height) >> l : 1;
        total += uint64_t(ImageBmpRowBytes(w, bits)) * h;
    }
    // Only level 0 is filled from the file; the smaller levels stay zero from calloc.
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(total), 1));
    auto* palette = paletteBytes ? static_cast<uint8_t*>(std::malloc(paletteBytes)) : nullptr;
    if (!pixels || (paletteBytes && !palette)) {
        std::free(pixels);
        std::free(palette);
        QO_WARNING("BMP image %s refused: no memory", path);
        return 0;
    }
    // Bottom row first in the file: the last file row becomes row 0.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixels + size_t(y) * row,
                    p + pixelOffset + size_t(fileRow) * uint32_t(height - 1 - y), row);
    if (palette) {
        std::memcpy(palette, p + paletteAt, paletteBytes);
        // Palette entries are stored blue first; swapping bytes 0 and 2 puts red first. The fourth
        // byte and the pixels themselves keep their file order.
        for (uint32_t e = 0; e < paletteBytes; e += 4) {
            const uint8_t blue = palette[e];
            palette[e] = palette[e + 2];
            palette[e + 2] = blue;
        }
    }
    image->format = format;
    image->width = width;
    image->height = height;
    image->mipCount = mips;
    image->pixels = pixels;
    image->palette = palette;
    return 1;
}

QoImage* QoImageCreateBMP(const char* path) {
    auto* image = static_cast<QoImage*>(std::calloc(1, sizeof(QoImage)));
    if (!image)
        return nullptr;
    // A failed load has attached no buffers, so freeing the record alone is enough.
    if (!QoImageLoadBMP(path, 0, image)) {
        std::free(image);
        return nullptr;
    }
    return image;
}

// Clearing the pointers makes a second call harmless. Format and size stay as they were.
void QoImageFreeBuffers(QoImage* image) {
    if (!image)
        return;
    std::free(image->pixels);
    std::free(image->palette);
    image->pixels = nullptr;
    image->palette = nullptr;
}

// The record itself is freed too, so it must come from the heap, as QoImageCreateBMP makes it.
void QoImageFree(QoImage* image) {
    QoImageFreeBuffers(image);
    std::free(image);
}

const char* QoImageMessage() { return g_imageBmpMessage; }

void QoTexLoadResetForTests() {
    while (QoTexQueueTake()) {
    }
    QoTexPlaceholderMode = 0;
    g_imageBmpMessage[0] = '\0';
}
