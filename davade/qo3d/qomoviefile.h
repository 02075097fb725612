// The movie capture file: an AVI (RIFF) file with one video stream of
// bottom-up 24-bit DIB frames or JPEG frames ('mjpg'), written in the
// per-user folder as "%s_%03d.avi" (the capture's base name and number)
// through the file layer.
//
// Layout: "RIFF" "AVI "; "LIST" "hdrl" with "avih", "LIST" "strl" ("strh",
// "strf"), for JPEG frames "LIST" "odml" ("dmlh" with the frame count), and
// "JUNK" up to the movie list; "LIST" "movi" from byte 2036 with one chunk a
// frame, its data padded to an even size: "00db" for DIB frames, "00dc" for
// JPEG frames (whose size word counts the pad byte); "idx1" with one entry a
// frame {the chunk's code, 16 (key frame), offset from the "movi" code, the
// frame's size}. The
// headers are written when the file opens, with no frames, and again when it
// is finished.
//
// Offsets and sizes in the file are 32-bit: an append that would take the
// finished file past the byte limit (4 GiB - 1) finishes the file and
// continues in the file of the next number. The movie grabber drives these
// operations; the file's handle is the renderer's QoRndrCaptureFile
// (davade/qo3d/qoscenetargets.h), which the renderer's shut-down finishes.
#pragma once

#include <cstdint>

struct QoMemHeap;

constexpr uint64_t kQoMovieFileByteLimit = 0xFFFFFFFFull;
constexpr int32_t kQoMovieBaseNameMax = 128;  // terminator included
// The file position of the movie list, and of its "movi" code, from which
// the index entries count.
constexpr uint32_t kQoMovieListAt = 2036;
constexpr uint32_t kQoMovieCodeAt = kQoMovieListAt + 8;

// The capture state (the handle is QoRndrCaptureFile).
struct QoMovieCaptureState {
    uint8_t compressed;  // 1: JPEG frames
    int32_t width;
    int32_t height;
    uint32_t rate;  // frames per second = rate / scale
    uint32_t scale;
    // Frames written, and per frame its chunk's offset and data size; both
    // arrays live in the work buffer (of `capacity` entries each).
    uint32_t frameCount;
    uint32_t* offsets;
    uint32_t* sizes;
    uint32_t capacity;
    void* workBuffer;
    QoMemHeap* workHeap;  // the engine heap the buffer came from; null: the system heap
    // File positions of the main header, the stream header and (JPEG files)
    // the extended header's frame count.
    uint32_t mainHeaderAt;
    uint32_t streamHeaderAt;
    uint32_t frameCountAt;
    char baseName[kQoMovieBaseNameMax];
    int32_t number;
    uint64_t byteLimit;  // 0 is taken as kQoMovieFileByteLimit; never above it
};
extern QoMovieCaptureState QoMovieCapture;

// Opens "<per-user folder><baseName>_<number, 3 digits>.avi" and writes its
// headers with no frames (a capture still open is finished first). Frames
// are width x height (1 to 32767 each) at rate / scale frames a second (both
// above 0); the base name has fewer than kQoMovieBaseNameMax characters. 1 on
// success; 0 when the arguments are refused (reported) or the file cannot be
// created. The file layer may give the host file an upper-case name.
int32_t QoMovieFileOpen(const char* baseName, int32_t number, int32_t width, int32_t height,
                        uint32_t rate, uint32_t scale, int32_t compressed);
// Appends one frame as a chunk: JPEG data of any size above 0, or an
// uncompressed frame of exactly width x height x 3 bytes (bottom-up BGR
// rows). 1 when written; 0 without an open capture, for a refused frame
// (reported) or when the file takes it short (the file is left as before).
int32_t QoMovieFileAppend(const void* frame, uint32_t size);
// Finishes the open capture: the movie list closed, the index written, the
// RIFF chunk closed, both headers (and a JPEG file's frame count) written
// with the frame count, the work buffer freed, the file closed and the
// handle and the compressed flag cleared. Nothing without an open capture.
void QoMovieFileFinish();

// The state cleared (an open capture's file closed unfinished).
void QoMovieFileResetForTests();
