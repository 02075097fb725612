// Small writers of image files for the loader tests: DDS, BMP and TGA by
// hand, PNG and JPEG through libpng and libjpeg. Pixels are 32-bit words
// A8R8G8B8, row by row from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace gfximg {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v low byte first, so 0x1234 becomes 34 12 whatever the host's byte
// order. The two bytes must exist already, because operator[] does not grow the vector.
inline void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A DDS header; `kind` 'A' A8R8G8B8, 'X' X8R8G8B8, 'L' L8, else a FourCC.
inline Bytes ddsHeader(uint32_t kind, uint32_t w, uint32_t h, uint32_t mips, bool cube) {
    // The 4-byte magic and the 124-byte header make 128, so each offset below counts from the
    // start of the file. Fields not written stay zero, and no pixel data is added here.
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    put32(b, 4, 124);
    put32(b, 8, 0x1007 | (mips ? 0x20000 : 0));
    put32(b, 12, h);
    put32(b, 16, w);
    put32(b, 28, mips);
    put32(b, 76, 32);
    if (kind == 'A' || kind == 'X') {
        put32(b, 80, kind == 'A' ? 0x41 : 0x40);
        put32(b, 88, 32);
        put32(b, 92, 0xFF0000);
        put32(b, 96, 0xFF00);
        put32(b, 100, 0xFF);
        put32(b, 104, kind == 'A' ? 0xFF000000u : 0);
    } else if (kind == 'L') {
        put32(b, 80, 0x20000);
        put32(b, 88, 8);
        put32(b, 92, 0xFF);
    } else {
        put32(b, 80, 0x4);
        put32(b, 84, kind);
    }
    // The mip bits need more than one level, while the flag word at offset 8 tests for nonzero:
    // mips = 1 states a count of 1 without marking the file as a mip chain.
    put32(b, 108, 0x1000 | (mips > 1 ? 0x400008 : 0) | (cube ? 0x8 : 0));
    put32(b, 112, cube ? 0xFE00 : 0);
    return b;
}

inline void append(Bytes& b, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + size);
}

// 24 or 32 bits, bottom-up unless topDown (a negative height).
inline Bytes bmp(const std::vector<uint32_t>& px, uint32_t w, uint32_t h, uint32_t bits,
                 bool topDown) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and get a stride
    // of 12. The padding stays zero from the vector's fill.
    uint32_t stride = (w * bits / 8 + 3) & ~3u;
    Bytes b(54 + size_t(stride) * h, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, topDown ? uint32_t(-int32_t(h)) : h);
    put16(b, 26, 1);
    put16(b, 28, bits);
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t row = topDown ? y : h - 1 - y;
        // The low bytes of a little-endian word are blue, green, red and alpha, the order the file
        // wants, so copying 3 bytes simply drops alpha.
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(&b[54 + size_t(row) * stride + x * bits / 8], &px[y * w + x], bits / 8);
    }
    return b;
}

// 24 or 32 bits, bottom-up unless topDown; run-length packets of up to
// three pixels when rle (runs of equal pixels, raw packets otherwise).
inline Bytes tga(const std::vector<uint32_t>& px, uint32_t w, uint32_t h, uint32_t bits, bool rle,
                 bool topDown) {
    Bytes b(18, 0);
    b[2] = rle ? 10 : 2;
    put16(b, 12, w);
    put16(b, 14, h);
    b[16] = uint8_t(bits);
    b[17] = uint8_t((bits == 32 ? 8 : 0) | (topDown ? 0x20 : 0));
    // Pixels are first laid out in file order as one list, so a run may go on from the end of one
    // row into the next.
    std::vector<uint32_t> order;
    for (uint32_t y = 0; y < h; ++y) {
        uint32_t row = topDown ? y : h - 1 - y;
        for (uint32_t x = 0; x < w; ++x)
            order.push_back(px[row * w + x]);
    }
    size_t bytes = bits / 8;
    for (size_t i = 0; i < order.size();) {
        if (!rle) {
            append(b, &order[i++], bytes);
            continue;
        }
        size_t n = 1;
        // The bound is tested before the read. With A A A A B the loop gives a run of three,
        // written as 0x82 A, then the raw packets 00 A and 00 B.
        while (n < 3 && i + n < order.size() && order[i + n] == order[i])
            ++n;
        if (n > 1) {
            b.push_back(uint8_t(0x80 | (n - 1)));
            append(b, &order[i], bytes);
        } else {
            b.push_back(0);
            append(b, &order[i], bytes);
        }
        i += n;
    }
    return b;
}

inline Bytes png(const std::vector<uint32_t>& px, uint32_t w, uint32_t h, bool alpha) {
    std::vector<uint8_t> rows;
    for (uint32_t p : px) {
        rows.push_back(uint8_t(p >> 16));
        rows.push_back(uint8_t(p >> 8));
        rows.push_back(uint8_t(p));
        if (alpha)
            rows.push_back(uint8_t(p >> 24));
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the room needed; the second call writes and sets size
    // to the bytes used, to which the vector is then cut.
    png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
    Bytes b(size);
    png_image_write_to_memory(&image, b.data(), &size, 0, rows.data(), 0, nullptr);
    b.resize(size);
    return b;
}

inline Bytes jpeg(const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that comes first, and they overwrite quality and
    // sampling factors, so those are set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c)  // no colour subsampling
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(w) * 3);
    while (info.next_scanline < h) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = px[info.next_scanline * w + x];
            row[x * 3] = uint8_t(p >> 16);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // out and size are brought up to date by jpeg_finish_compress, so the copy comes after it.
    // libjpeg allocated the buffer with malloc, and destroying the compressor does not free it.
    Bytes b(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return b;
}

// Reads a PNG back as words (alpha 255 when the file has none).
inline bool readPng(const Bytes& file, uint32_t* w, uint32_t* h, std::vector<uint32_t>* px) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    // Set after the header is read, which fills format with the file's own. BGRA bytes read as a
    // little-endian word give A8R8G8B8.
    image.format = PNG_FORMAT_BGRA;
    *w = image.width;
    *h = image.height;
    px->resize(size_t(image.width) * image.height);
    return png_image_finish_read(&image, nullptr, px->data(), 0, nullptr) != 0;
}

}  // namespace gfximg
