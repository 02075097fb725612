// JPEG coding of effect textures (the textures post-processing effects keep
// between frames) to and from memory, in one call or spread over frames by
// the effect-texture compressor and decompressor objects.
//
// Pixels are 4 bytes, red, green, blue and a fourth byte the coding ignores
// (written as 255 when decoding); rows follow each other at width × 4 bytes.
//
// JPEG data is outside input: truncated data ends with an end-of-image
// marker supplied by the memory source, a full destination stops the coding,
// and any fatal error of the library ends the coding of that texture at once
// with failure. Nothing is read or written outside the given buffers or the
// locked texture.
#pragma once

#include <cstddef>
#include <cstdint>

struct QoTexture;
struct jpeg_compress_struct;
struct jpeg_decompress_struct;

// Installs a memory destination of `capacity` bytes on the compression
// object: the library writes from `buffer` on; when it is full the coding
// fails (nothing is written outside the buffer).
void QoJpegMemoryDest(jpeg_compress_struct* info, uint8_t* buffer, size_t capacity);
// Installs a memory source over `size` bytes of data on the decompression
// object; data the decoder wants beyond the end is an end-of-image marker.
void QoJpegMemorySource(jpeg_decompress_struct* info, const uint8_t* data, size_t size);
// Bytes the memory destination has written so far.
size_t QoJpegMemoryDestUsed(const jpeg_compress_struct* info);

// Codes the top height / divisor rows of the texture at the quality (with
// baseline tables) into destination; the size goes to *size (0 when the
// coding failed). True when the coding finished within the capacity.
bool QoEffectTexCompressTexture(QoTexture* texture, uint8_t* destination, size_t capacity,
                                size_t* size, int32_t quality, int32_t ignored, int32_t divisor);
// Codes an image of 4-byte pixels (red, green, blue, ignored; or blue,
// green, red, ignored when `bgr` is set): `height` rows of `width` pixels,
// the top row at `top` and each next row `stride` bytes on (negative for
// bottom-up images). The size goes to *size (0 when the coding failed).
// True when the coding finished within the capacity.
bool QoJpegCompressImage(const uint8_t* top, int32_t width, int32_t height, ptrdiff_t stride,
                         int32_t bgr, int32_t quality, uint8_t* destination, size_t capacity,
                         size_t* size);
// Decodes JPEG data into the texture. False when the data is not a JPEG
// image the texture can hold, when the texture cannot be locked or the
// decoding fails.
bool QoEffectTexDecompressTexture(QoTexture* texture, const uint8_t* data, size_t size);

// What the stepwise coders share: the library's error handling.
class QoEffectTexBaseCompressor {
public:
    QoEffectTexBaseCompressor(const QoEffectTexBaseCompressor&) = delete;
    QoEffectTexBaseCompressor& operator=(const QoEffectTexBaseCompressor&) = delete;
    virtual ~QoEffectTexBaseCompressor();

    // Codes the next rows; true while coding goes on, false once it has
    // finished or failed.
    virtual bool Step() = 0;
    bool Failed() const { return failed_; }

    // 0 before a pass began, 1 while one runs, 3 once it ended.
    int32_t state = 0;
    // The rows coded so far in the running pass.
    int32_t currentRow = 0;

protected:
    QoEffectTexBaseCompressor();
    struct Jpeg;  // the library's objects and the error manager
    Jpeg* jpeg_;
    bool failed_ = false;
};

class QoEffectTexCompressor : public QoEffectTexBaseCompressor {
public:
    // Prepares coding the whole texture in `steps` steps of
    // ceiling(height / steps) rows and begins the pass; active once the
    // texture's pixels are locked.
    QoEffectTexCompressor(QoTexture* texture, uint8_t* destination, size_t capacity,
                          int32_t quality, int32_t steps);
    ~QoEffectTexCompressor() override;
    bool Step() override;
    // Starts a compression pass (the library's tables all written) and locks
    // the texture: state 1 and row 0 once its pixels are locked. Returns the
    // pixels, null when the texture cannot be locked or the pass not begun.
    uint8_t* Begin();
    // Only while a pass runs: unlocks the texture, finishes the pass (a pass
    // short of rows fails), releases the library's record; state 3.
    void End();

    bool Active() const { return state == 1; }
    // The coded size once the last step finished, else 0.
    size_t Size() const { return size_; }

    QoTexture* texture;
    uint8_t* destination;
    size_t capacity;
    int32_t quality;
    int32_t steps;
    int32_t rowsPerStep = 0;
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;

private:
    size_t size_ = 0;
};

class QoEffectTexDecompressor : public QoEffectTexBaseCompressor {
public:
    // Begins the pass (reading the header of the data), then runs the
    // first of `steps` steps of ceiling(image height / steps) rows into
    // `output`, or into `alternative` when one is given (`output` is then
    // kept as the saved output).
    QoEffectTexDecompressor(const uint8_t* data, size_t size, QoTexture* output,
                            QoTexture* alternative, int32_t steps);
    ~QoEffectTexDecompressor() override;
    bool Step() override;
    // Locks the output (state as it was when it cannot be locked: null), then
    // starts a decompression pass over the data with a one-row sample array
    // of the row stride (output width x components) from the library's
    // image pool: state 1 and row 0. Returns the sample row; null as well
    // when the image does not fit the output.
    uint8_t* Begin();
    // Only while a pass runs: unlocks the output, finishes the pass and
    // releases the library's record; state 3.
    void End();

    int32_t steps = 1;
    int32_t rowsPerStep = 0;
    int32_t rowStride = 0;
    QoTexture* output = nullptr;
    QoTexture* savedOutput = nullptr;

private:
    const uint8_t* data_;
    size_t dataSize_;
    uint8_t* texels_ = nullptr;
    uint8_t* row_ = nullptr;
};
