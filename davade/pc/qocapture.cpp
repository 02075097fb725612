/*
 * Copies the back buffer to disk or memory, as a running movie grab or as single screenshots.
 * QoMovieGrabInit must first carve the grab buffers out of the caller's memory; after that
 * QoMovieGrabFrame picks the image or the video path by mode, and both refill the one shared
 * buffer through QoMovieGrabReadBackBuffer and then rework it in place. Requested and in-memory
 * screenshots share a separate path that stretches the back buffer into a temporary render target
 * and saves that as BMP. The high-resolution screenshot is a small state machine that its caller
 * steps until it returns 0. Reads of the back buffer hold QoDeviceLock.
 */
#include "davade/pc/qocapture.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoeffecttex.h"
#include "davade/qo3d/qomoviefile.h"
#include "davade/qo3d/qopostframe.h"
#include "davade/qo3d/qorndrhelpers.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "platform/gfx/device.h"
#include "platform/gfx/x.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gfx = plat::gfx;

constinit QoMovieGrabState QoMovieGrab = {};
// The first value, running, is -1 while idle and 0 while a high-resolution screenshot is under
// way, so a zero-filled record would count as running.
constinit QoScreenshotHiResState QoScreenshotHiResInfo = {-1, 0, 0, 0.0f, 0.0f, 0, 0, 0};
constinit QoScreenshotRequestState QoScreenshotPending = {};

namespace {

constexpr uint32_t kCaptureBmpHeaderBytes = 54;
// Room for folder, prefix and the fixed parts: "_alpha_", a number of up to 11 characters, ".tga"
// and the terminator take 23 of the 32 extra bytes.
constexpr int32_t kCaptureNameMax = kQoUserPathMax + kQoMovieGrabPrefixMax + 32;
constexpr int32_t kCaptureHiResCountdown = 3;
constexpr int32_t kCaptureProbeLast = 999;

// The per-user folder the grabber writes into, taken when it starts.
constinit char g_captureFolder[kQoUserPathMax] = {};
// The missing per-user folder has been reported.
constinit bool g_captureFolderReported = false;

// Writes byte by byte, low byte first, as TGA and BMP headers need whatever the alignment of p;
// bits above the sixteenth are dropped.
void CapturePut16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void CapturePut32(uint8_t* p, uint32_t v) {
    CapturePut16(p, v);
    CapturePut16(p + 2, v >> 16);
}

// snprintf into a buffer of kCaptureNameMax bytes; false when it is cut.
template <typename... Args>
bool CaptureName(char (&out)[kCaptureNameMax], const char* format, Args... args) {
    // snprintf returns the length it wanted, so a result equal to the buffer size already means a
    // lost character. A negative result is an encoding error and fails too.
    const int n = std::snprintf(out, sizeof out, format, args...);
    return n > 0 && n < int(sizeof out);
}

// The file call takes a signed size, so callers keep size at or below 0x7FFFFFFF; a short write
// counts as failure.
bool CaptureWriteAll(int32_t handle, const void* data, uint32_t size) {
    return QoFileWrite(handle, data, int32_t(size)) == int32_t(size);
}

// The back buffer's size (the presentation's once a device exists).
void CaptureScreenSize(int32_t* width, int32_t* height) {
    if (QoDevice) {
        *width = QoDevice->ScreenWidth();
        *height = QoDevice->ScreenHeight();
    } else {
        *width = QoScreenWidth;
        *height = QoScreenHeight;
    }
}

gfx::Surface* CaptureBackBuffer() { return QoDevice ? QoDevice->backBuffer : nullptr; }

// The per-user folder into g_captureFolder; a missing one is reported once.
bool CaptureTakeFolder() {
    // Called at each start rather than once, so a folder that becomes known later is picked up
    // when the grabber is enabled again.
    if (QoGetSaveFolder(g_captureFolder, int32_t(sizeof g_captureFolder)))
        return true;
    if (!g_captureFolderReported) {
        g_captureFolderReported = true;
        QO_WARNING("movie grabber: no per-user folder; the grabber is off");
    }
    return false;
}

// ---------------------------------------------------------------------------
// The movie grabber

void CaptureTgaHeader(uint8_t* h, int32_t width, int32_t height) {
    // Bytes left at zero matter too: a zero descriptor byte at 17 puts the image origin at the
    // bottom left, which matches the bottom-up rows QoMovieGrabReadBackBuffer leaves in the
    // buffer.
    std::memset(h, 0, kQoTgaHeaderBytes);
    h[2] = 2;  // uncompressed true colour
    CapturePut16(h + 12, uint32_t(width));
    CapturePut16(h + 14, uint32_t(height));
    h[16] = 32;
}

// One TGA file of the grab buffer; false when it cannot be made.
bool CaptureWriteTga(const char* path) {
    const QoMovieGrabState& s = QoMovieGrab;
    const int32_t handle = QoFileOpen(path, kQoFileModeWrite);
    if (!handle)
        return false;
    uint8_t header[kQoTgaHeaderBytes];
    CaptureTgaHeader(header, s.width, s.height);
    const uint32_t bytes =
        uint32_t(s.width) * uint32_t(s.height) * uint32_t(s.buffer.bytesPerPixel);
    // The handle is closed whether or not the writes succeed; a failed write can leave a partial
    // file behind, and the caller sees only false.
    const bool ok = CaptureWriteAll(handle, header, kQoTgaHeaderBytes) &&
                    CaptureWriteAll(handle, s.buffer.pixels, bytes);
    QoFileClose(handle);
    return ok;
}

int32_t CaptureGrabImages() {
    QoMovieGrabState& s = QoMovieGrab;
    if (!s.enabled) {
        // Falling back to the start mode makes the next enable look up the folder again. The
        // counter is kept, so numbering goes on where it stopped.
        if (s.mode == kQoMovieGrabImagesRunning)
            s.mode = kQoMovieGrabImagesStart;
        return 0;
    }
    if (s.mode == kQoMovieGrabImagesStart) {
        if (!CaptureTakeFolder()) {
            // Switching the grabber off here stops the folder lookup from being repeated on each
            // following frame.
            s.enabled = 0;
            return 0;
        }
        s.mode = kQoMovieGrabImagesRunning;
    }
    if (!QoMovieGrabReadBackBuffer())
        return 0;
    const int32_t number = s.counter + s.counterOffset;
    char path[kCaptureNameMax];
    if (!CaptureName(path, "%s%s_%05d.tga", g_captureFolder, s.prefix, number) ||
        !CaptureWriteTga(path))
        return 0;
    // This must come after the colour image is written, because it overwrites the colours in the
    // shared buffer. The next read of the back buffer replaces them.
    if (s.buffer.bytesPerPixel == 4) {
        // The alpha image: every pixel's alpha in its three colour bytes.
        const uint32_t pixels = uint32_t(s.width) * uint32_t(s.height);
        uint8_t* p = s.buffer.pixels;
        for (uint32_t i = 0; i < pixels; ++i, p += 4)
            p[0] = p[1] = p[2] = p[3];
        if (!CaptureName(path, "%s%s_alpha_%05d.tga", g_captureFolder, s.prefix, number) ||
            !CaptureWriteTga(path))
            return 0;
    }
    // Counted only when both files were written. After a failure the next frame uses the same
    // number again, so colour and alpha images stay paired.
    ++s.counter;
    return 1;
}

// Opens the next capture file at the back buffer's size.
bool CaptureStartVideo() {
    QoMovieGrabState& s = QoMovieGrab;
    if (!CaptureTakeFolder())
        return false;
    int32_t width = 0;
    int32_t height = 0;
    CaptureScreenSize(&width, &height);
    // The capacity was fixed by QoMovieGrabInit, so a back buffer that has since grown past it is
    // refused here, before a file is opened.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4u > s.capacity)
        return false;
    if (!QoMovieFileOpen(s.prefix, s.fileNumber, width, height, kQoMovieGrabRate, 1, s.compressed))
        return false;
    ++s.fileNumber;
    // Uncompressed frames: as many as keep the finished file under 4 GiB
    // (headers, each chunk with its header and index entry, the index header).
    const uint64_t frame = uint64_t(width) * uint64_t(height) * 3u;
    // A chunk is padded to an even length, then gets 8 bytes of header and 16 of index entry. A 5
    // x 3 frame has 45 bytes, is padded to 46 and costs 70.
    const uint64_t perFrame = frame + (frame & 1u) + 8u + 16u;
    const uint64_t room = kQoMovieFileByteLimit - (kQoMovieCodeAt + 4u) - 8u;
    s.framesPerFile = uint32_t(room / perFrame);
    return true;
}

// Opens, continues or finishes the capture file according to two things: whether a file is open
// and whether the grabber is enabled. A 1 means a frame was appended; finishing a file returns 0.
int32_t CaptureGrabVideo() {
    QoMovieGrabState& s = QoMovieGrab;
    if (!QoRndrCaptureFile) {
        if (!s.enabled)
            return 0;
        if (!CaptureStartVideo()) {
            s.enabled = 0;
            return 0;
        }
    } else if (!s.enabled) {
        QoMovieFileFinish();
        return 0;
    }
    // Only uncompressed frames have a fixed size, so only they can be limited by a frame count
    // worked out in advance. The check comes before the append, so the file never takes a frame
    // beyond the limit.
    if (!s.compressed && QoMovieCapture.frameCount >= s.framesPerFile) {
        QoMovieFileFinish();
        if (!CaptureStartVideo()) {
            s.enabled = 0;
            return 0;
        }
    }
    if (!QoMovieGrabReadBackBuffer())
        return 0;
    // The read has just set s.width and s.height from the back buffer. The frame already in the
    // buffer is not lost: it becomes the first one of the new file.
    if (s.width != QoMovieCapture.width || s.height != QoMovieCapture.height) {
        // The screen changed size: the frames go on in a file of the new size.
        QoMovieFileFinish();
        if (!CaptureStartVideo()) {
            s.enabled = 0;
            return 0;
        }
    }
    const uint32_t pixels = uint32_t(s.width) * uint32_t(s.height);
    const void* data = s.buffer.pixels;
    uint32_t size = pixels * 3u;
    if (s.compressed) {
        size_t coded = 0;
        // The buffer is bottom-up, so the encoder gets the last stored row and a negative stride
        // to see the image from the top. For 4 x 3 pixels it starts at pixel 8, byte 32, and steps
        // by -16.
        const uint8_t* top = s.buffer.pixels + size_t(pixels - uint32_t(s.width)) * 4u;
        if (!QoJpegCompressImage(top, s.width, s.height, -ptrdiff_t(s.width) * 4, 1,
                                 kQoMovieGrabJpegQuality, s.jpeg, s.jpegCapacity, &coded) ||
            coded == 0)
            return 0;
        s.compressedSize = uint32_t(coded);
        data = s.jpeg;
        size = s.compressedSize;
    } else {
        // Blue, green, red of each pixel, in place.
        uint8_t* p = s.buffer.pixels;
        // Going upwards is what makes this work in place: pixel i lands at 3i, at or below its
        // source 4i, and never reaches the next unread pixel. Pixels 1 and 2 overlap their own
        // source (bytes 3-5 from 4-6), hence memmove.
        for (uint32_t i = 0; i < pixels; ++i)
            std::memmove(p + 3 * size_t(i), p + 4 * size_t(i), 3);
    }
    if (!QoMovieFileAppend(data, size))
        return 0;
    // A full file continues in the next number.
    s.fileNumber = QoMovieCapture.number + 1;
    ++s.counter;
    return 1;
}

// ---------------------------------------------------------------------------
// Screenshots

// The two BMP headers of a 24-bit image.
void CaptureBmpHeaders(uint8_t* h, uint32_t width, uint32_t height) {
    // The product is 32-bit and would wrap for a huge image; QoScreenshotHiRes checks the size in
    // 64 bits before it calls this.
    const uint32_t image = width * height * 3u;
    std::memset(h, 0, kCaptureBmpHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    CapturePut32(h + 2, kCaptureBmpHeaderBytes + image);
    CapturePut32(h + 10, kCaptureBmpHeaderBytes);
    CapturePut32(h + 14, 40);
    CapturePut32(h + 18, width);
    CapturePut32(h + 22, height);
    CapturePut16(h + 26, 1);
    CapturePut16(h + 28, 24);
    CapturePut32(h + 34, image);
    CapturePut32(h + 38, 1);
    CapturePut32(h + 42, 1);
}

// The scale to the nearest multiple of 0.5 (a remainder above 0.25 up),
// 0.5 to 4.0.
float CaptureHiResScale(float scale) {
    // Written as a negated comparison so that a NaN scale also ends up at 0.5.
    if (!(scale > 0.5f))
        return 0.5f;
    if (scale >= 4.0f)
        return 4.0f;
    // For 1.3 the floor gives 1.0 and the remainder 0.3 rounds up to 1.5; for 1.25 the remainder
    // is exactly 0.25 and the result stays 1.0.
    float step = std::floor(scale / 0.5f) * 0.5f;
    if (scale - step > 0.25f)
        step += 0.5f;
    return step < 0.5f ? 0.5f : step > 4.0f ? 4.0f : step;
}

// Serves both as the normal end and as the clean-up after a failed start, so it must work with no
// file open. It also gives the renderer its full view window back.
void CaptureHiResReset() {
    QoScreenshotHiResState& s = QoScreenshotHiResInfo;
    if (s.file)
        QoFileClose(s.file);
    s.running = -1;
    s.file = 0;
    s.pixelOffset = 0;
    s.tilesX = s.tilesY = 0.0f;
    s.tileX = s.tileY = 0;
    s.countdown = 0;
    QoRndrSetViewWindow(0.0f, 0.0f, 1.0f, 1.0f);
}

// The screenshot's file name; false when every probed name exists.
bool CaptureHiResName(char (&path)[kCaptureNameMax], const char* name, int32_t number) {
    // A number from the caller is used as it is, without looking for an existing file: "shot" and
    // 7 give "shot7.bmp". Only a negative number starts the search for a free name.
    if (number >= 0)
        return CaptureName(path, "%s%d.bmp", name, number);
    if (!CaptureName(path, "%s.bmp", name))
        return false;
    if (!QoFileExists(path))
        return true;
    for (int32_t n = 0; n <= kCaptureProbeLast; ++n) {
        if (!CaptureName(path, "%s%03d.bmp", name, n))
            return false;
        if (!QoFileExists(path))
            return true;
    }
    QO_WARNING("screenshot: %s000.bmp to %s%03d.bmp all exist", name, name, kCaptureProbeLast);
    return false;
}

// A BMP file image of the back buffer at width x height: the back buffer
// stretched into a 32-bit render target under the device lock, then saved.
bool CaptureBackBufferBmp(int32_t width, int32_t height, std::vector<uint8_t>* out) {
    gfx::Surface* back = CaptureBackBuffer();
    if (!back || width <= 0 || height <= 0)
        return false;
    QoCritSectEnter(QoDeviceLock);
    gfx::Surface* target = nullptr;
    bool ok = plat::succeeded(QoD3DCreateRenderTarget(uint32_t(width), uint32_t(height),
                                                      gfx::kFormatA8R8G8B8, 0, 0, false, &target));
    // Each step runs only if the one before succeeded, while the release and the unlock below run
    // in either case. The stretch is what allows an output size different from the screen's.
    ok =
        ok && plat::succeeded(QoD3DStretchRect(back, nullptr, target, nullptr, gfx::kFilterLinear));
    ok = ok &&
         plat::succeeded(gfx::x::saveSurface(target, gfx::x::ImageFileFormat::Bmp, nullptr, out));
    if (target)
        target->release();
    QoCritSectLeave(QoDeviceLock);
    return ok && !out->empty();
}

// The aspect ratio of the AspectRatio setting (3: the display's own).
float CaptureAspectRatio() {
    switch (g_pcSettings.AspectRatio) {
        case 1:
            return 16.0f / 9.0f;
        case 2:
            return 1.6f;
        case 3:
            // Without a device, or before its ratio is known, the display's own aspect falls back
            // to 4:3, which also keeps the caller from dividing by zero.
            if (QoDevice && QoDevice->displayAspectRatio > 0.0f)
                return QoDevice->displayAspectRatio;
            return 4.0f / 3.0f;
        default:
            return 4.0f / 3.0f;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The movie grabber

void QoMovieGrabInit(uintptr_t* cursor, uintptr_t* end) {
    // Takes the buffers from the memory between *cursor and *end and moves *cursor past them only
    // on success. On failure the cursor stays put and no buffer is set.
    QoMovieGrabState& s = QoMovieGrab;
    s = QoMovieGrabState{};
    s.mode = kQoMovieGrabImagesStart;
    s.enabled = 1;
    std::memcpy(s.prefix, "moviegrab", sizeof "moviegrab");
    s.buffer.bytesPerPixel = 4;
    int32_t width = 0;
    int32_t height = 0;
    CaptureScreenSize(&width, &height);
    const uint64_t bytes = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0) * 4u;
    // The limit keeps one frame's byte count within the signed size that the file calls take.
    if (!cursor || !end || bytes == 0 || bytes > 0x7FFFFFFFu) {
        QO_WARNING("movie grabber: no back buffer to grab; the grabber is off");
        s.enabled = 0;
        return;
    }
    // The grab buffer, then the coded frame's buffer of the same size.
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // Two frame-sized areas plus slack for the coded frame: at 1280 x 720 that is 2 x 3,686,400
    // bytes and the slack. The test against *cursor below catches an address that wrapped while
    // being rounded up to 16.
    const uint64_t room = 2 * bytes + kQoMovieGrabJpegSlack;
    if (at < *cursor || at > *end || *end - at < room) {
        QO_WARNING("movie grabber: no room for a grab buffer of %u bytes; the grabber is off",
                   uint32_t(bytes));
        s.enabled = 0;
        return;
    }
    s.buffer.pixels = reinterpret_cast<uint8_t*>(at);
    s.jpeg = s.buffer.pixels + bytes;
    s.capacity = uint32_t(bytes);
    s.jpegCapacity = uint32_t(bytes) + kQoMovieGrabJpegSlack;
    *cursor = at + uintptr_t(room);
}

int32_t QoMovieGrabFrame() {
    const QoMovieGrabState& s = QoMovieGrab;
    // Without buffers from QoMovieGrabInit nothing is grabbed, even if the grabber is enabled
    // afterwards.
    if (!s.buffer.pixels)
        return 0;
    if (s.mode == kQoMovieGrabImagesStart || s.mode == kQoMovieGrabImagesRunning)
        return CaptureGrabImages();
    if (s.mode == kQoMovieGrabVideo)
        return CaptureGrabVideo();
    return 0;
}

void QoMovieGrabSetEnabled(int32_t on) { QoMovieGrab.enabled = on ? 1 : 0; }

void QoMovieGrabSetVideoMode(int32_t video, int32_t compressed) {
    QoMovieGrabState& s = QoMovieGrab;
    // The image path never touches the capture file, so an open one has to be finished here,
    // before the mode changes.
    if (!video && QoRndrCaptureFile && s.mode == kQoMovieGrabVideo)
        QoMovieFileFinish();
    s.mode = video ? kQoMovieGrabVideo : kQoMovieGrabImagesStart;
    s.compressed = compressed ? 1 : 0;
}

// Fills the grab buffer with the back buffer as 32-bit pixels, bottom row first, and returns 1. On
// any failure it returns 0, with the stored width and height unchanged.
int32_t QoMovieGrabReadBackBuffer() {
    QoMovieGrabState& s = QoMovieGrab;
    gfx::Surface* back = CaptureBackBuffer();
    if (!back || !s.buffer.pixels)
        return 0;
    QoCritSectEnter(QoDeviceLock);
    gfx::SurfaceDesc desc{};
    int32_t ok = 0;
    gfx::Surface* copy = nullptr;
    // The capacity test has to come before the copy, since the buffer does not grow. Direct3D
    // copies render target data only into a system-memory surface of the same size and format, so
    // the copy is created from desc.
    if (plat::succeeded(back->getDesc(&desc)) &&
        (desc.format == gfx::kFormatA8R8G8B8 || desc.format == gfx::kFormatX8R8G8B8) &&
        desc.width > 0 && desc.height > 0 &&
        uint64_t(desc.width) * desc.height * 4u <= s.capacity &&
        plat::succeeded(QoD3DCreateOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                         gfx::kPoolSystemMem, &copy)) &&
        plat::succeeded(QoD3DGetRenderTargetData(back, copy))) {
        gfx::LockedRect locked{};
        if (plat::succeeded(copy->lockRect(&locked, nullptr, gfx::kLockReadOnly))) {
            const size_t row = size_t(desc.width) * 4u;
            for (uint32_t y = 0; y < desc.height; ++y) {
                // Rows are copied one at a time because the surface's pitch may be larger than a
                // row. Counting down from the last one flips the image: with 720 rows, row 0 of
                // the buffer comes from row 719.
                const auto* from = static_cast<const uint8_t*>(locked.bits) +
                                   ptrdiff_t(desc.height - 1 - y) * locked.pitch;
                std::memcpy(s.buffer.pixels + y * row, from, row);
            }
            copy->unlockRect();
            // The fourth byte of this format is undefined, so it is set to opaque; the alpha image
            // then comes out plain white.
            if (desc.format == gfx::kFormatX8R8G8B8)
                for (size_t i = 3; i < row * desc.height; i += 4)
                    s.buffer.pixels[i] = 0xFF;
            s.width = int32_t(desc.width);
            s.height = int32_t(desc.height);
            s.buffer.bytesPerPixel = 4;
            ok = 1;
        }
    }
    if (copy)
        copy->release();
    QoCritSectLeave(QoDeviceLock);
    return ok;
}

// Changes the mode without touching the enabled switch or an open capture file, and clears
// QoFilterTimeSwitch, which QoMovieGrabSetModeStarted leaves alone.
void QoMovieGrabSetMode(int32_t mode) {
    QoMovieGrab.mode = mode;
    QoFilterTimeSwitch = 0;
}

void QoMovieGrabSetModeStarted(int32_t mode) {
    QoMovieGrab.mode = mode;
    // Mode 0 leaves the enabled switch as it was instead of clearing it.
    if (mode)
        QoMovieGrab.enabled = 1;
}

void QoMovieGrabFrameStep() { QoMovieGrabFrame(); }

void QoMovieGrabResetForTests() {
    QoMovieGrab = QoMovieGrabState{};
    g_captureFolder[0] = 0;
    g_captureFolderReported = false;
}

// ---------------------------------------------------------------------------
// Screenshots

int32_t QoScreenshotHiRes(const char* name, float scale, int32_t number) {
    // To be called repeatedly while it returns 1. The first call creates the file and sets the
    // view window, the next three count down from 3, and the fifth resets everything and returns
    // 0. While one is running, the arguments have no effect.
    QoScreenshotHiResState& s = QoScreenshotHiResInfo;
    scale = CaptureHiResScale(scale);
    // A tile covers 0.75 of the screen in each direction, so scale 2.0 needs ceil(2.67) = 3 tiles
    // per side.
    const float tiles = std::ceil(scale / 0.75f);
    if (s.running == 0) {
        if (s.countdown != 0) {
            --s.countdown;
            return 1;
        }
        CaptureHiResReset();
        return 0;
    }
    char path[kCaptureNameMax];
    if (!name || !CaptureHiResName(path, name, number))
        return 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    CaptureScreenSize(&screenWidth, &screenHeight);
    const uint64_t width = uint64_t(float(screenWidth > 0 ? screenWidth : 0) * scale);
    const uint64_t height = uint64_t(float(screenHeight > 0 ? screenHeight : 0) * scale);
    const uint64_t image = width * height * 3u;
    // The header stores sizes in 32 bits, so headers and pixels together have to fit. The 64-bit
    // product makes this test reliable, and a missing screen size gives 0 and is refused as well.
    if (image == 0 || kCaptureBmpHeaderBytes + image > 0xFFFFFFFFu) {
        QO_WARNING("screenshot: an image of %u x %u cannot be written", uint32_t(width),
                   uint32_t(height));
        return 0;
    }
    QoRndrRequestCaptureFrame();
    s.file = QoFileOpen(path, kQoFileModeWrite);
    if (!s.file) {
        CaptureHiResReset();
        return 0;
    }
    uint8_t headers[kCaptureBmpHeaderBytes];
    CaptureBmpHeaders(headers, uint32_t(width), uint32_t(height));
    const uint8_t last = 0;
    // Writing one byte at the very end gives the file its full length at once, so a full disk can
    // show up now. For 1920 x 1080 the offset is 54 + 6,220,800 - 1 = 6,220,853.
    const int64_t lastAt = int64_t(kCaptureBmpHeaderBytes + image - 1);
    if (!CaptureWriteAll(s.file, headers, kCaptureBmpHeaderBytes) ||
        QoFileSeek(s.file, lastAt, 0) != lastAt || !CaptureWriteAll(s.file, &last, 1)) {
        CaptureHiResReset();
        return 0;
    }
    s.pixelOffset = kCaptureBmpHeaderBytes;
    s.tilesX = s.tilesY = tiles;
    s.tileX = s.tileY = 0;
    s.countdown = kCaptureHiResCountdown;
    s.running = 0;
    // Set only after the file is complete in length, so a failed start never leaves the renderer
    // with a shifted view.
    QoRndrSetViewWindow(-0.125f, -0.125f, 0.75f * scale, 0.75f * scale);
    return 1;
}

void QoScreenshotRequest(const char* prefix, int32_t number) {
    QoScreenshotRequestState& r = QoScreenshotPending;
    // There is one slot: a later request replaces a waiting one, while a refused prefix leaves the
    // waiting one as it was. The >= keeps a byte for the terminator.
    if (!prefix || std::strlen(prefix) >= sizeof r.prefix) {
        QO_WARNING("screenshot request refused: prefix \"%s\"", prefix ? prefix : "");
        return;
    }
    std::memcpy(r.prefix, prefix, std::strlen(prefix) + 1);
    r.number = number;
    r.pending = 1;
}

void QoScreenshotFlush() {
    QoScreenshotRequestState& r = QoScreenshotPending;
    if (!r.pending)
        return;
    // Cleared before the work starts, so a request that fails is dropped rather than tried again
    // at each flush.
    r.pending = 0;
    char path[kCaptureNameMax];
    if (!CaptureName(path, "%s_%d.bmp", r.prefix, r.number))
        return;
    int32_t width = 0;
    int32_t height = 0;
    CaptureScreenSize(&width, &height);
    std::vector<uint8_t> image;
    if (!CaptureBackBufferBmp(width, height, &image) || image.size() > 0x7FFFFFFFu)
        return;
    const int32_t handle = QoFileOpen(path, kQoFileModeWrite);
    if (!handle)
        return;
    CaptureWriteAll(handle, image.data(), uint32_t(image.size()));
    QoFileClose(handle);
}

// Returns the size of a BMP file image and hands the caller a block from QoMemAlloc in *out. On
// failure it returns 0, and *out is null whenever out itself was given.
uint32_t QoScreenshotToMemory(int32_t width, int32_t height, void** out) {
    if (!out)
        return 0;
    *out = nullptr;
    if (width <= 0 || height < 0)
        return 0;
    // Height 0 asks for one that fits the aspect setting: width 640 at 16:10 gives 400. A width of
    // 1 rounds down to height 0, which CaptureBackBufferBmp refuses.
    if (height == 0)
        height = int32_t(float(width) / CaptureAspectRatio());
    std::vector<uint8_t> image;
    if (!CaptureBackBufferBmp(width, height, &image) || image.size() > 0xFFFFFFFFu)
        return 0;
    void* block = QoMemAlloc(image.size());
    if (!block)
        return 0;
    std::memcpy(block, image.data(), image.size());
    *out = block;
    return uint32_t(image.size());
}

// Closes a file still open and restores the view window through the renderer, besides dropping a
// waiting request.
void QoScreenshotResetForTests() {
    CaptureHiResReset();
    QoScreenshotPending = QoScreenshotRequestState{};
}
