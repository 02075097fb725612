// Screen and movie captures: the movie grabber (a TGA image a frame in the
// per-user folder, or the frames of a movie capture file), the tiled
// high-resolution BMP screenshot, the pending BMP screenshot written at the
// frame end, and a BMP image of the back buffer in memory.
//
// The grabber reads the back buffer through a system-memory surface under
// the device lock into its grab buffer, bottom row first, 4 bytes a pixel
// (blue, green, red, alpha), so that the rows are in the order TGA files and
// DIB movie frames keep them.
//
// TGA frame: an 18-byte header {ID length 0, colour-map type 0, image type 2,
// colour-map first entry 0, colour-map length 0, entry size 0, x and y
// origin 0, width, height (16-bit), 32 bits a pixel, descriptor 0}, then the
// grab buffer's width x height x 4 bytes.
//
// BMP screenshot: a 14-byte file header {"BM", file size, 0, 0, 54} and a
// 40-byte information header {40, width, height, 1 plane, 24 bits, no
// compression, image size width x height x 3, 1 and 1 pixels a metre, 0, 0};
// the file size is 54 + the image size.
//
// Every file goes through the file layer; names are formatted bounded.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// The movie grabber

enum : int32_t {
    kQoMovieGrabVideo = 0,          // frames into the movie capture file
    kQoMovieGrabImagesStart = 1,    // TGA images, not yet started
    kQoMovieGrabImagesRunning = 2,  // TGA images, running
};

constexpr int32_t kQoMovieGrabPrefixMax = 64;  // terminator included
constexpr int32_t kQoTgaHeaderBytes = 18;
// Frames a second of the movie capture file (the framework's frame step).
constexpr uint32_t kQoMovieGrabRate = 30;
constexpr int32_t kQoMovieGrabJpegQuality = 90;
// Room for the JPEG headers of small frames.
constexpr uint32_t kQoMovieGrabJpegSlack = 4096;

struct QoMovieGrabBuffer {
    int32_t bytesPerPixel;
    uint8_t* pixels;
};

// The grabber's state. The open capture file's handle and its two index
// arrays (chunk offsets and sizes) are the capture file's (QoRndrCaptureFile,
// QoMovieCapture in davade/qo3d/qomoviefile.h).
struct QoMovieGrabState {
    int32_t mode;
    uint8_t enabled;
    char prefix[kQoMovieGrabPrefixMax];
    int32_t counter;
    int32_t counterOffset;
    QoMovieGrabBuffer buffer;
    uint32_t capacity;  // bytes of the grab buffer
    int32_t width;      // the frame last grabbed
    int32_t height;
    uint8_t compressed;      // video frames coded as JPEG
    uint32_t framesPerFile;  // uncompressed frames one capture file takes
    uint32_t compressedSize;
    uint8_t* jpeg;  // the coded frame, jpegCapacity bytes
    uint32_t jpegCapacity;
    int32_t fileNumber;
};
extern QoMovieGrabState QoMovieGrab;

// The hardware start-up's step: image mode (1), enabled, prefix
// "moviegrab", and a grab buffer of the back buffer's size at 4 bytes a
// pixel carved from the block [*cursor, *end), followed by the coded
// frame's buffer (the grab buffer's size and kQoMovieGrabJpegSlack). Without a back buffer or room
// the grabber stays off (reported).
void QoMovieGrabInit(uintptr_t* cursor, uintptr_t* end);
// One frame of the grabber, run by the frame end; 1 when it handled the
// frame, 0 when it did nothing or a file could not be made. A start that
// fails (no per-user folder, reported once; no capture file) disables it.
int32_t QoMovieGrabFrame();
void QoMovieGrabSetEnabled(int32_t on);
// Video (mode 0, its frames JPEG-coded when `compressed`) or images (mode 1;
// an open capture file is finished first).
void QoMovieGrabSetVideoMode(int32_t video, int32_t compressed);
// The frame grab: the back buffer (of 4-byte pixels, fitting the grab
// buffer) read into the grab buffer under the device lock; width and height
// set. 0 when there is no device, the format is not 4 bytes a pixel or the
// frame does not fit.
int32_t QoMovieGrabReadBackBuffer();
// Stores the mode word the grabber reads (the kQoMovieGrab* values) and
// clears the frame end's sub-step-applied switch (QoFilterTimeSwitch).
void QoMovieGrabSetMode(int32_t mode);
// The same without touching the switch; a non-zero mode also starts the
// grabber (enabled).
void QoMovieGrabSetModeStarted(int32_t mode);
void QoMovieGrabResetForTests();

// ---------------------------------------------------------------------------
// Screenshots

struct QoScreenshotHiResState {
    int32_t running;  // -1 idle, 0 running
    int32_t file;
    uint32_t pixelOffset;
    float tilesX;
    float tilesY;
    int32_t tileX;
    int32_t tileY;
    int32_t countdown;
};
extern QoScreenshotHiResState QoScreenshotHiResInfo;

// Starts or continues a tiled BMP screenshot of the screen size x scale
// (scale to the nearest multiple of 0.5, 0.5 to 4.0); 1 while running, 0
// when it ends or cannot start. A number of 0 or more names "<name><n>.bmp";
// otherwise "<name>.bmp", else the first free "<name>000.bmp" to
// "<name>999.bmp" (none free: 0, reported). An image past the 32-bit size
// of a BMP file is refused (reported).
int32_t QoScreenshotHiRes(const char* name, float scale, int32_t number);

// The pending screenshot: the request (prefix, number) is written by
// QoScreenshotFlush as "<prefix>_<number>.bmp" and cleared.
struct QoScreenshotRequestState {
    uint8_t pending;
    char prefix[kQoMovieGrabPrefixMax];
    int32_t number;
};
extern QoScreenshotRequestState QoScreenshotPending;
void QoScreenshotRequest(const char* prefix, int32_t number);
void QoScreenshotFlush();

// A BMP file image of the back buffer at width x height (height 0: from the
// width and the aspect setting), in a QoMemAlloc block put in *out (the
// caller frees it with QoMemFree). Returns its size; 0 (and *out null) on
// failure.
uint32_t QoScreenshotToMemory(int32_t width, int32_t height, void** out);

// The frame end's steps: the grabber's frame, and the pending screenshot.
void QoMovieGrabFrameStep();

void QoScreenshotResetForTests();
