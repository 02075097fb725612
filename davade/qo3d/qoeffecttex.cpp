// Every function that calls into the library sets its jump point first: the
// library's fatal errors jump back there (never returning into the library)
// and the coding of that texture ends with failure. Only plain C objects live
// in those functions between the jump point and the jump.
#include "davade/qo3d/qoeffecttex.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// The library's manager must stay the first member: the exit handler gets a pointer to it and
// casts that back to this struct to reach the jump buffer.
struct EffectTexError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void EffectTexErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    // setjmp in the running coder then returns 1 and its clean-up branch is taken; the function
    // that set the jump point must still be active.
    longjmp(reinterpret_cast<EffectTexError*>(info->err)->jump, 1);
}

void EffectTexOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    QoWarning("JPEG: %s\n", text);
}

jpeg_error_mgr* EffectTexErrorInit(EffectTexError* error) {
    jpeg_std_error(&error->manager);
    error->manager.error_exit = EffectTexErrorExit;
    error->manager.output_message = EffectTexOutputMessage;
    return &error->manager;
}

struct EffectTexDest {
    jpeg_destination_mgr manager;
    uint8_t* buffer;
    size_t capacity;
};

// The library writes a byte before it asks for room: an empty buffer must
// not be started at all.
void EffectTexDestStart(j_compress_ptr info) {
    auto* d = reinterpret_cast<EffectTexDest*>(info->dest);
    if (d->capacity == 0)
        ERREXIT(info, JERR_BUFFER_SIZE);
    d->manager.next_output_byte = d->buffer;
    // The library counts this down as it writes, so capacity minus the rest is the coded size.
    d->manager.free_in_buffer = d->capacity;
}

// The buffer is full: the coding cannot go on.
boolean EffectTexDestFull(j_compress_ptr info) {
    // This does not return, so the FALSE below is never reached; to the library FALSE would mean
    // pausing, not failing.
    ERREXIT(info, JERR_BUFFER_SIZE);
    return FALSE;
}

void EffectTexDestEnd(j_compress_ptr) {}

// given tells whether the data was already handed over, so that the fill function supplies it once
// and end-of-image markers after that.
struct EffectTexSource {
    jpeg_source_mgr manager;
    const uint8_t* data;
    size_t size;
    bool given;
};

const JOCTET kEffectTexEndOfImage[2] = {0xFF, JPEG_EOI};

void EffectTexSourceStart(j_decompress_ptr) {}

// The data the first time, then end-of-image markers.
boolean EffectTexSourceFill(j_decompress_ptr info) {
    auto* s = reinterpret_cast<EffectTexSource*>(info->src);
    if (!s->given && s->size > 0) {
        s->given = true;
        s->manager.next_input_byte = s->data;
        s->manager.bytes_in_buffer = s->size;
        return TRUE;
    }
    s->given = true;
    // A warning, not a fatal error: decoding goes on and a cut-off image ends at the marker
    // supplied here.
    WARNMS(info, JWRN_JPEG_EOF);
    s->manager.next_input_byte = kEffectTexEndOfImage;
    s->manager.bytes_in_buffer = 2;
    return TRUE;
}

void EffectTexSourceSkip(j_decompress_ptr info, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* m = info->src;
    // A skip may come before the first read, so the data has to be loaded before its length is
    // compared.
    if (m->bytes_in_buffer == 0)
        EffectTexSourceFill(info);
    // With 10 bytes left, skipping 4 leaves 6; skipping 25 leaves 0 and the next read gets the
    // marker.
    if (size_t(count) > m->bytes_in_buffer) {
        // Past the end: the next read gets the end-of-image marker.
        m->next_input_byte += m->bytes_in_buffer;
        m->bytes_in_buffer = 0;
        reinterpret_cast<EffectTexSource*>(info->src)->given = true;
        return;
    }
    m->next_input_byte += count;
    m->bytes_in_buffer -= size_t(count);
}

void EffectTexSourceEnd(j_decompress_ptr) {}

// Codes `rows` rows of `width` 4-byte pixels, the first at `top` and each
// next one `stride` bytes on (negative: rows going up in memory).
bool EffectTexCompressRun(const uint8_t* top, uint32_t width, uint32_t rows, ptrdiff_t stride,
                          J_COLOR_SPACE space, uint8_t* destination, size_t capacity, size_t* size,
                          int32_t quality) {
    jpeg_compress_struct info;
    EffectTexError error;
    // Cleared before the jump point, because jpeg_create_compress can itself fail; the null memory
    // manager then leaves jpeg_destroy_compress nothing to free.
    std::memset(&info, 0, sizeof info);
    info.err = EffectTexErrorInit(&error);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    QoJpegMemoryDest(&info, destination, capacity);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(rows);
    info.input_components = 4;
    info.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first; the quality then
    // replaces the default tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The signed offset allows images stored bottom up: with a stride of -400, row 2 starts
        // 800 bytes before top.
        JSAMPROW row = const_cast<JSAMPROW>(top + ptrdiff_t(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Read between finish, which writes the last bytes, and destroy, which frees the pool
    // info.dest lives in.
    const size_t used = capacity - info.dest->free_in_buffer;
    jpeg_destroy_compress(&info);
    if (size)
        *size = used;
    return capacity >= used;
}

// The output size the data decodes to, after the header; false when the
// texture cannot hold it.
bool EffectTexFits(j_decompress_ptr info, const QoTexture* texture) {
    // The caller must have read the header and chosen the output colour space, as both decide the
    // size and the 4 components computed here.
    jpeg_calc_output_dimensions(info);
    if (info->output_components != 4 || texture->width <= 0 ||
        info->output_width > JDIMENSION(texture->width) ||
        info->output_height > JDIMENSION(texture->height)) {
        QoWarning("JPEG image of %u x %u does not fit its %d x %d texture\n", info->output_width,
                  info->output_height, texture->width, texture->height);
        return false;
    }
    return true;
}

// Locks level 0 when its rows hold the texture's width of 4-byte pixels.
uint8_t* EffectTexLock(QoTexture* texture) {
    int32_t pitch = 0;
    auto* pixels = static_cast<uint8_t*>(QoTexLockSurface(texture, 0, &pitch));
    // A width of 256 needs a pitch of at least 1024. The surface is unlocked again on refusal, so
    // after null the caller holds no lock.
    if (pixels && pitch < texture->width * 4) {
        QoTexUnlockSurface(texture, 0);
        return nullptr;
    }
    return pixels;
}

bool EffectTexDecompressRun(QoTexture* texture, const uint8_t* data, size_t size) {
    jpeg_decompress_struct info;
    EffectTexError error;
    // volatile because it changes after setjmp: an ordinary local would be indeterminate after the
    // jump, and the failure branch could miss the unlock.
    uint8_t* volatile pixels = nullptr;
    std::memset(&info, 0, sizeof info);
    info.err = EffectTexErrorInit(&error);
    if (setjmp(error.jump)) {
        if (pixels)
            QoTexUnlockSurface(texture, 0);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    QoJpegMemorySource(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, since jpeg_read_header puts its own default here, and before
    // the fit check, which counts components.
    info.out_color_space = JCS_EXT_RGBX;
    if (!EffectTexFits(&info, texture)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    pixels = EffectTexLock(texture);
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * size_t(info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + size_t(info.output_scanline) * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    QoTexUnlockSurface(texture, 0);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

void QoJpegMemoryDest(jpeg_compress_struct* info, uint8_t* buffer, size_t capacity) {
    // Allocated once from the permanent pool and kept for later calls on the same object;
    // jpeg_destroy_compress frees it.
    if (!info->dest)
        info->dest = static_cast<jpeg_destination_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(EffectTexDest)));
    auto* d = reinterpret_cast<EffectTexDest*>(info->dest);
    d->manager.init_destination = EffectTexDestStart;
    d->manager.empty_output_buffer = EffectTexDestFull;
    d->manager.term_destination = EffectTexDestEnd;
    d->buffer = buffer;
    // A null buffer counts as empty, so the start function raises an error before anything is
    // written through it.
    d->capacity = buffer ? capacity : 0;
}

size_t QoJpegMemoryDestUsed(const jpeg_compress_struct* info) {
    const auto* d = reinterpret_cast<const EffectTexDest*>(info->dest);
    return d ? d->capacity - d->manager.free_in_buffer : 0;
}

void QoJpegMemorySource(jpeg_decompress_struct* info, const uint8_t* data, size_t size) {
    if (!info->src)
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(EffectTexSource)));
    auto* s = reinterpret_cast<EffectTexSource*>(info->src);
    s->manager.init_source = EffectTexSourceStart;
    s->manager.fill_input_buffer = EffectTexSourceFill;
    s->manager.skip_input_data = EffectTexSourceSkip;
    s->manager.resync_to_restart = jpeg_resync_to_restart;
    s->manager.term_source = EffectTexSourceEnd;
    s->manager.next_input_byte = nullptr;
    // Zero bytes make the library's first read call the fill function, which then hands over the
    // data.
    s->manager.bytes_in_buffer = 0;
    s->data = data;
    s->size = data ? size : 0;
    s->given = false;
}

bool QoEffectTexCompressTexture(QoTexture* texture, uint8_t* destination, size_t capacity,
                                size_t* size, int32_t quality, int32_t, int32_t divisor) {
    // Set first, so each early return and each failed coding reports 0.
    if (size)
        *size = 0;
    if (!texture || !destination || divisor <= 0)
        return false;
    uint8_t* pixels = EffectTexLock(texture);
    if (!pixels)
        return false;
    // The division rounds down: height 100 with divisor 3 codes 33 rows. A divisor above the
    // height gives 0 rows, which the library rejects as an empty image.
    const bool ok = EffectTexCompressRun(
        pixels, uint32_t(texture->width), uint32_t(texture->height / divisor),
        ptrdiff_t(texture->width) * 4, JCS_EXT_RGBX, destination, capacity, size, quality);
    QoTexUnlockSurface(texture, 0);
    return ok;
}

bool QoJpegCompressImage(const uint8_t* top, int32_t width, int32_t height, ptrdiff_t stride,
                         int32_t bgr, int32_t quality, uint8_t* destination, size_t capacity,
                         size_t* size) {
    if (size)
        *size = 0;
    if (!top || !destination || width <= 0 || height <= 0 || width > 65500 || height > 65500)
        return false;
    return EffectTexCompressRun(top, uint32_t(width), uint32_t(height), stride,
                                bgr ? JCS_EXT_BGRX : JCS_EXT_RGBX, destination, capacity, size,
                                quality);
}

bool QoEffectTexDecompressTexture(QoTexture* texture, const uint8_t* data, size_t size) {
    if (!texture || !data)
        return false;
    return EffectTexDecompressRun(texture, data, size);
}

// ---------------------------------------------------------------------------
// Stepwise coders

struct QoEffectTexBaseCompressor::Jpeg {
    jpeg_compress_struct compress;
    jpeg_decompress_struct decompress;
    // One error record serves both objects; each method that enters the library sets its jump
    // point anew.
    EffectTexError error;
    bool compressing;
    bool created;
    QoTexture* locked;  // the texture whose level 0 is locked, or null

    void Unlock() {
        if (locked) {
            QoTexUnlockSurface(locked, 0);
            locked = nullptr;
        }
    }
    // Both flags are cleared as their resource goes, so a repeated call does nothing, and the
    // error branches can call this at any stage of a pass.
    void End() {
        Unlock();
        if (created) {
            if (compressing)
                jpeg_destroy_compress(&compress);
            else
                jpeg_destroy_decompress(&decompress);
            created = false;
        }
    }
};

QoEffectTexBaseCompressor::QoEffectTexBaseCompressor() {
    jpeg_ = new (std::nothrow) Jpeg;
    if (!jpeg_) {
        failed_ = true;
        return;
    }
    // Zero means no object created and no texture locked, so End can run even if no pass ever
    // begins.
    std::memset(static_cast<void*>(jpeg_), 0, sizeof *jpeg_);
    jpeg_->compress.err = EffectTexErrorInit(&jpeg_->error);
    jpeg_->decompress.err = &jpeg_->error.manager;
}

QoEffectTexBaseCompressor::~QoEffectTexBaseCompressor() {
    // Catches what the derived destructors leave, such as a compression object whose texture could
    // not be locked.
    if (jpeg_)
        jpeg_->End();
    delete jpeg_;
}

QoEffectTexCompressor::QoEffectTexCompressor(QoTexture* texture_, uint8_t* destination_,
                                             size_t capacity_, int32_t quality_, int32_t steps_)
    : texture(texture_),
      destination(destination_),
      capacity(capacity_),
      quality(quality_),
      steps(steps_) {
    if (failed_ || !texture || !destination || steps < 1 || texture->height <= 0) {
        failed_ = true;
        return;
    }
    // Rounded up: 100 rows in 3 steps gives 34, so the steps code 34, 34 and 32 rows.
    rowsPerStep = (texture->height + steps - 1) / steps;
    Begin();
}

QoEffectTexCompressor::~QoEffectTexCompressor() { End(); }

uint8_t* QoEffectTexCompressor::Begin() {
    // A running pass is not restarted, but one that ended can be: End destroyed the library object
    // and a new one is created below.
    if (!jpeg_ || !texture || !destination || rowsPerStep <= 0 || state == 1)
        return nullptr;
    Jpeg* j = jpeg_;
    failed_ = false;
    size_ = 0;
    // Set again in each method, because a jump point is valid only until the function that set it
    // returns.
    if (setjmp(j->error.jump)) {
        failed_ = true;
        j->End();
        pixels = nullptr;
        return nullptr;
    }
    if (!j->created) {
        j->compressing = true;
        jpeg_create_compress(&j->compress);
        j->created = true;
    }
    QoJpegMemoryDest(&j->compress, destination, capacity);
    j->compress.image_width = JDIMENSION(texture->width);
    j->compress.image_height = JDIMENSION(texture->height);
    j->compress.input_components = 4;
    j->compress.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&j->compress);
    jpeg_set_quality(&j->compress, quality, TRUE);
    jpeg_start_compress(&j->compress, TRUE);
    // When the lock fails, state is left alone and failed_ stays false; the null result or Active
    // shows that no pass runs.
    pixels = EffectTexLock(texture);
    if (pixels) {
        j->locked = texture;
        pitch = texture->width * 4;
        state = 1;
        currentRow = 0;
    }
    return pixels;
}

void QoEffectTexCompressor::End() {
    if (state != 1)
        return;
    Jpeg* j = jpeg_;
    j->Unlock();
    // Finishing a pass that was not given every row is a library error: the
    // pass then fails.
    if (!setjmp(j->error.jump)) {
        jpeg_finish_compress(&j->compress);
        // Has to be read before the j->End call, which frees the destination record.
        size_ = QoJpegMemoryDestUsed(&j->compress);
    } else {
        failed_ = true;
        size_ = 0;
    }
    j->End();
    state = 3;
}

bool QoEffectTexCompressor::Step() {
    if (state != 1 || failed_)
        return false;
    Jpeg* j = jpeg_;
    if (setjmp(j->error.jump)) {
        failed_ = true;
        j->End();
        state = 3;
        return false;
    }
    // The last step is cut to the image: with 100 rows and 34 per step, the third ends at 100, not
    // 102.
    const JDIMENSION end =
        std::min<JDIMENSION>(j->compress.image_height, JDIMENSION(currentRow + rowsPerStep));
    while (j->compress.next_scanline < end) {
        JSAMPROW row = pixels + size_t(j->compress.next_scanline) * size_t(pitch);
        jpeg_write_scanlines(&j->compress, &row, 1);
    }
    currentRow = int32_t(j->compress.next_scanline);
    if (j->compress.next_scanline < j->compress.image_height)
        return true;
    // Finishing happens in the step that codes the last row, so false covers both success and
    // failure; Failed tells them apart.
    End();
    return false;
}

QoEffectTexDecompressor::QoEffectTexDecompressor(const uint8_t* data, size_t size,
                                                 QoTexture* output_, QoTexture* alternative,
                                                 int32_t steps_)
    : steps(steps_), data_(data), dataSize_(size) {
    if (failed_ || !data || !output_ || steps < 1) {
        failed_ = true;
        return;
    }
    output = output_;
    if (alternative) {
        savedOutput = output;
        output = alternative;
    }
    // Unlike the compressor, the constructor also runs the first step, so with steps at 1 the
    // whole image is decoded before it returns.
    if (Begin())
        Step();
}

QoEffectTexDecompressor::~QoEffectTexDecompressor() { End(); }

uint8_t* QoEffectTexDecompressor::Begin() {
    if (!jpeg_ || !data_ || !output || state == 1)
        return nullptr;
    // Locked before the library is touched, so a failed lock leaves state and failed_ unchanged.
    uint8_t* texels = EffectTexLock(output);
    if (!texels)
        return nullptr;
    Jpeg* j = jpeg_;
    j->locked = output;
    failed_ = false;
    if (setjmp(j->error.jump)) {
        failed_ = true;
        j->End();
        state = 3;
        return nullptr;
    }
    if (!j->created) {
        j->compressing = false;
        jpeg_create_decompress(&j->decompress);
        j->created = true;
    }
    jpeg_decompress_struct& d = j->decompress;
    QoJpegMemorySource(&d, data_, dataSize_);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_RGBX;
    // The steps divide the height from the header, not the texture's: 100 rows in 8 steps gives 13
    // per step, the last one taking 9.
    rowsPerStep = int32_t((d.image_height + JDIMENSION(steps) - 1) / JDIMENSION(steps));
    if (!EffectTexFits(&d, output)) {
        failed_ = true;
        j->End();
        state = 3;
        return nullptr;
    }
    jpeg_start_decompress(&d);
    rowStride = int32_t(d.output_width) * d.output_components;
    // The row belongs to the library's image pool and goes with the object, so row_ must not be
    // used after End.
    row_ = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                  JDIMENSION(rowStride), 1)[0];
    texels_ = texels;
    state = 1;
    currentRow = 0;
    return row_;
}

void QoEffectTexDecompressor::End() {
    if (state != 1)
        return;
    Jpeg* j = jpeg_;
    j->Unlock();
    // Finishing before the last row is read only skips the rest; a library
    // error on the way fails the pass.
    if (!setjmp(j->error.jump)) {
        // The library treats finishing with rows unread as a fatal error, so a pass stopped early
        // goes straight to destruction and is not marked failed.
        if (j->decompress.output_scanline >= j->decompress.output_height)
            jpeg_finish_decompress(&j->decompress);
    } else {
        failed_ = true;
    }
    j->End();
    texels_ = nullptr;
    row_ = nullptr;
    state = 3;
}

bool QoEffectTexDecompressor::Step() {
    if (failed_ || state != 1)
        return false;
    Jpeg* j = jpeg_;
    if (setjmp(j->error.jump)) {
        failed_ = true;
        j->End();
        texels_ = nullptr;
        row_ = nullptr;
        state = 3;
        return false;
    }
    jpeg_decompress_struct& d = j->decompress;
    const JDIMENSION end =
        std::min<JDIMENSION>(d.output_height, d.output_scanline + JDIMENSION(rowsPerStep));
    while (d.output_scanline < end) {
        uint8_t* into = texels_ + size_t(d.output_scanline) * size_t(rowStride);
        JSAMPROW row = row_;
        jpeg_read_scanlines(&d, &row, 1);
        std::memcpy(into, row_, size_t(rowStride));
    }
    currentRow = int32_t(d.output_scanline);
    if (d.output_scanline < d.output_height)
        return true;
    End();
    return false;
}
