// PNG through libpng's simplified interface (its errors end inside libpng's
// own setjmp and come back as a failed call) and JPEG through libjpeg, whose
// error handler jumps back to codecJpegRun. Only plain C objects live in the
// frames a jump crosses or returns to; the decoded pixels live in the
// caller's frame.
#include "platform/gfx/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace plat::gfx {
namespace {

struct CodecJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings;
};

struct CodecJpegState {
    jpeg_decompress_struct info;
    CodecJpegError error;
    const uint8_t* bytes;
    size_t size;
    BgraImage* out;
};

[[noreturn]] void codecJpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<CodecJpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Warnings (level -1) say the data was damaged and patched up; trace
// messages are dropped. Nothing is printed.
void codecJpegEmit(j_common_ptr info, int level) {
    if (level < 0)
        ++reinterpret_cast<CodecJpegError*>(info->err)->warnings;
}

void codecJpegOutput(j_common_ptr) {}

// The decode itself; every object it touches lives in *st.
bool codecJpegRun(CodecJpegState* st) {
    if (setjmp(st->error.jump))
        return false;
    jpeg_create_decompress(&st->info);
    jpeg_mem_src(&st->info, st->bytes, static_cast<unsigned long>(st->size));
    if (jpeg_read_header(&st->info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (st->info.image_width < 1 || st->info.image_width > kImageMaxSide ||
        st->info.image_height < 1 || st->info.image_height > kImageMaxSide)
        return false;
    st->info.out_color_space = JCS_EXT_BGRA;  // alpha filled with 255
    jpeg_start_decompress(&st->info);
    if (st->info.output_components != 4)
        return false;
    BgraImage* out = st->out;
    out->width = st->info.output_width;
    out->height = st->info.output_height;
    out->pixels.resize(size_t(out->width) * out->height);
    while (st->info.output_scanline < st->info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() +
                                                  size_t(st->info.output_scanline) * out->width);
        jpeg_read_scanlines(&st->info, &row, 1);
    }
    jpeg_finish_decompress(&st->info);
    return st->error.warnings == 0;
}

}  // namespace

bool isPng(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

bool isJpeg(const uint8_t* bytes, size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Result decodePng(const uint8_t* bytes, size_t size, BgraImage* out) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // Sixteen-bit files without colour-space chunks are taken as sRGB, as
    // eight-bit ones are.
    image.flags = PNG_IMAGE_FLAG_16BIT_sRGB;
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return kInvalidData;
    if (image.width < 1 || image.width > kImageMaxSide || image.height < 1 ||
        image.height > kImageMaxSide) {
        png_image_free(&image);
        return kInvalidData;
    }
    out->width = image.width;
    out->height = image.height;
    out->alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    out->pixels.resize(size_t(image.width) * image.height);
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), png_int_32(image.width * 4),
                               nullptr))
        return kInvalidData;
    return kOk;
}

Result decodeJpeg(const uint8_t* bytes, size_t size, BgraImage* out) {
    CodecJpegState st;
    std::memset(&st.info, 0, sizeof(st.info));
    st.info.err = jpeg_std_error(&st.error.manager);
    st.error.manager.error_exit = codecJpegErrorExit;
    st.error.manager.emit_message = codecJpegEmit;
    st.error.manager.output_message = codecJpegOutput;
    st.error.warnings = 0;
    st.bytes = bytes;
    st.size = size;
    st.out = out;
    bool ok = codecJpegRun(&st);
    jpeg_destroy_decompress(&st.info);
    out->alpha = false;
    return ok ? kOk : kInvalidData;
}

bool encodePng(const uint8_t* bgra, uint32_t width, uint32_t height, size_t pitch, bool alpha,
               bool fast, std::vector<uint8_t>* out) {
    // Without alpha the rows are packed to three bytes a pixel first.
    std::vector<uint8_t> packed;
    const void* rows = bgra;
    size_t stride = pitch;
    if (!alpha) {
        stride = size_t(width) * 3;
        packed.resize(stride * height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = bgra + size_t(y) * pitch;
            uint8_t* to = packed.data() + size_t(y) * stride;
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(to + size_t(x) * 3, in + size_t(x) * 4, 3);
        }
        rows = packed.data();
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    image.flags = fast ? PNG_IMAGE_FLAG_FAST : 0;
    png_alloc_size_t bytes = 0;
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rows, png_int_32(stride), nullptr))
        return false;
    out->resize(bytes);
    if (!png_image_write_to_memory(&image, out->data(), &bytes, 0, rows, png_int_32(stride),
                                   nullptr))
        return false;
    out->resize(bytes);
    return true;
}

}  // namespace plat::gfx
