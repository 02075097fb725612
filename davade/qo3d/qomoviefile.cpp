/*
 * Writes a video capture as an AVI file, one frame a call, and splits a long capture over numbered
 * files. Opening writes a header block of fixed size with zero counts, appending adds chunks at
 * the file position and notes each one's offset and size in memory, and finishing writes the index
 * from those notes and then patches sizes and counts into the headers. The calls share one global
 * state and the renderer's file handle, so one capture can be open at a time. An append may itself
 * finish the file and open the next one.
 */
#include "davade/qo3d/qomoviefile.h"

#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Zero-initialised before any code runs. The zero rate and scale tell the finish that no capture
// has set the state up, and the zero byte limit selects the full 4 GiB - 1.
constinit QoMovieCaptureState QoMovieCapture = {};

namespace {

// The fixed layout before the movie list.
constexpr uint32_t kMovieFileHdrlAt = 12;
constexpr uint32_t kMovieFileMainAt = 24;  // "avih"
constexpr uint32_t kMovieFileHeaderBytes = 56;
// Each position follows from the sizes before it: the main header's chunk starts at 24 and takes 8
// + 56 bytes, so this list starts at 88. The same sum takes the stream header from 100 to the
// format at 164.
constexpr uint32_t kMovieFileStrlAt = 88;
constexpr uint32_t kMovieFileStreamAt = 100;  // "strh"
constexpr uint32_t kMovieFileFormatAt = 164;  // "strf"
constexpr uint32_t kMovieFileFormatBytes = 40;
constexpr uint32_t kMovieFileStrlEnd = kMovieFileFormatAt + 8 + kMovieFileFormatBytes;
constexpr uint32_t kMovieFileOdmlAt = kMovieFileStrlEnd;  // "LIST" "odml", JPEG files
constexpr uint32_t kMovieFileDmlhAt = kMovieFileOdmlAt + 12;
constexpr uint32_t kMovieFileDmlhBytes = 248;
constexpr uint32_t kMovieFileOdmlEnd = kMovieFileDmlhAt + 8 + kMovieFileDmlhBytes;
constexpr uint32_t kMovieFileFirstChunk = kQoMovieCodeAt + 4;
static_assert(kMovieFileStrlEnd == 212 && kMovieFileOdmlEnd == 480 && kMovieFileFirstChunk == 2048);
// The filler chunk needs 8 bytes for its own header between the last header list and the movie
// list, even when the JPEG list is present.
static_assert(kMovieFileOdmlEnd + 8 <= kQoMovieListAt);

constexpr uint32_t kMovieFileKeyFrame = 16;
constexpr uint32_t kMovieFileIndexEntry = 16;
constexpr uint32_t kMovieFileFlagsCompressed = 31;
constexpr uint32_t kMovieFileFlagsPlain = 0x810;
constexpr uint32_t kMovieFileIndexBatch = 64;

void MovieFilePut32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void MovieFilePut16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Copies exactly four characters without a terminator, so shorter codes carry their padding space,
// as in "AVI ".
void MovieFileCode(uint8_t* p, const char* code) { std::memcpy(p, code, 4); }

// A chunk header: its code and size.
void MovieFileChunk(uint8_t* p, const char* code, uint32_t size) {
    MovieFileCode(p, code);
    MovieFilePut32(p + 4, size);
}

// A list header: "LIST", its size and its code.
void MovieFileList(uint8_t* p, uint32_t size, const char* code) {
    MovieFileChunk(p, "LIST", size);
    MovieFileCode(p + 8, code);
}

// Saturates instead of wrapping, so an extreme rate gives the largest header value and not a small
// random one.
uint32_t MovieFileClamp32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v); }

// The code of a frame chunk: "00dc" for JPEG frames, "00db" for DIB frames.
const char* MovieFileChunkCode(const QoMovieCaptureState& s) {
    return s.compressed ? "00dc" : "00db";
}

uint32_t MovieFileFrameBytes(const QoMovieCaptureState& s) {
    // Fits 32 bits at the largest accepted size: 32767 x 32767 x 3 is 3221028867.
    return uint32_t(s.width) * uint32_t(s.height) * 3u;
}

// The main header's 14 words with the frame count.
void MovieFileMainHeader(uint8_t* p, const QoMovieCaptureState& s, uint32_t frames) {
    const uint64_t pixels = uint64_t(uint32_t(s.width)) * uint32_t(s.height);
    // The first word is microseconds a frame and the second bytes a second; rate 30 and scale 1
    // give 33333 for the first. Both divide, so rate and scale must be above 0 here. The products
    // are formed in 64 bits and clamped afterwards.
    const uint32_t words[14] = {
        MovieFileClamp32(uint64_t(s.scale) * 1000000u / s.rate),
        MovieFileClamp32(uint64_t(s.rate) * pixels * 3u / s.scale),
        0,
        s.compressed ? kMovieFileFlagsCompressed : kMovieFileFlagsPlain,
        frames,
        0,
        1,
        s.compressed ? 0u : uint32_t(pixels * 4u),
        uint32_t(s.width),
        uint32_t(s.height),
        0,
        0,
        0,
        0,
    };
    for (uint32_t i = 0; i < 14; ++i)
        MovieFilePut32(p + 4 * i, words[i]);
}

// The stream header with the frame count.
void MovieFileStreamHeader(uint8_t* p, const QoMovieCaptureState& s, uint32_t frames) {
    // The finish reuses one buffer for both headers, so clearing it keeps words of the main header
    // out of the fields that are not set below.
    std::memset(p, 0, kMovieFileHeaderBytes);
    MovieFileCode(p, "vids");
    MovieFileCode(p + 4, s.compressed ? "mjpg" : "DIB ");
    // flags, priority and language, initial frames: 0
    MovieFilePut32(p + 20, s.scale);
    MovieFilePut32(p + 24, s.rate);
    MovieFilePut32(p + 28, 0);  // start
    MovieFilePut32(p + 32, frames);
    MovieFilePut32(p + 36, uint32_t(s.width) * uint32_t(s.height) * 4u);
    MovieFilePut32(p + 40, 1);  // quality
    MovieFilePut32(p + 44, 0);  // sample size
    MovieFilePut16(p + 48, 0);
    MovieFilePut16(p + 50, 0);
    // These fields are 16 bits wide; the limit of 32767 checked when the file opens keeps the size
    // from being cut.
    MovieFilePut16(p + 52, uint32_t(s.width));
    MovieFilePut16(p + 54, uint32_t(s.height));
}

// The stream format: a bitmap information header of the frames.
void MovieFileFormat(uint8_t* p, const QoMovieCaptureState& s) {
    std::memset(p, 0, kMovieFileFormatBytes);
    MovieFilePut32(p, kMovieFileFormatBytes);
    MovieFilePut32(p + 4, uint32_t(s.width));
    MovieFilePut32(p + 8, uint32_t(s.height));
    MovieFilePut16(p + 12, 1);   // planes
    MovieFilePut16(p + 14, 24);  // bits per pixel
    if (s.compressed)
        MovieFileCode(p + 16, "MJPG");
    MovieFilePut32(p + 20, MovieFileFrameBytes(s));
}

// Everything before the first frame, with no frames.
void MovieFileHeaders(uint8_t* p, const QoMovieCaptureState& s) {
    // Clearing the whole block also provides the filler bytes and the extended header's frame
    // count of 0.
    std::memset(p, 0, kMovieFileFirstChunk);
    // A RIFF size leaves out the chunk's own code and size word, hence the 8 taken off here and in
    // the lists below. The value is provisional until the finish writes the real one.
    MovieFileChunk(p, "RIFF", kMovieFileFirstChunk - 8);
    MovieFileCode(p + 8, "AVI ");
    MovieFileList(p + kMovieFileHdrlAt, kQoMovieListAt - (kMovieFileHdrlAt + 8), "hdrl");
    MovieFileChunk(p + kMovieFileMainAt, "avih", kMovieFileHeaderBytes);
    MovieFileMainHeader(p + kMovieFileMainAt + 8, s, 0);
    MovieFileList(p + kMovieFileStrlAt, kMovieFileStrlEnd - (kMovieFileStrlAt + 8), "strl");
    MovieFileChunk(p + kMovieFileStreamAt, "strh", kMovieFileHeaderBytes);
    MovieFileStreamHeader(p + kMovieFileStreamAt + 8, s, 0);
    MovieFileChunk(p + kMovieFileFormatAt, "strf", kMovieFileFormatBytes);
    MovieFileFormat(p + kMovieFileFormatAt + 8, s);
    // The filler begins where the last header list ends, 212 for DIB files or 480 for JPEG files,
    // and its size makes up the difference. The movie list therefore starts at 2036 in both kinds.
    uint32_t junk = kMovieFileStrlEnd;
    if (s.compressed) {
        MovieFileList(p + kMovieFileOdmlAt, kMovieFileOdmlEnd - (kMovieFileOdmlAt + 8), "odml");
        MovieFileChunk(p + kMovieFileDmlhAt, "dmlh", kMovieFileDmlhBytes);
        junk = kMovieFileOdmlEnd;
    }
    MovieFileChunk(p + junk, "JUNK", kQoMovieListAt - (junk + 8));
    // An empty movie list has size 4, which covers just its own code.
    MovieFileList(p + kQoMovieListAt, 4, "movi");
}

bool MovieFileWriteAll(int32_t handle, const void* data, uint32_t size) {
    // A short write counts as a failure. Size 0 succeeds without a call, which lets the append
    // pass its pad length whether it is 0 or 1.
    return size == 0 || QoFileWrite(handle, data, int32_t(size)) == int32_t(size);
}

bool MovieFileWriteAt(int32_t handle, uint32_t at, const void* data, uint32_t size) {
    return QoFileSeek(handle, at, 0) == int64_t(at) && MovieFileWriteAll(handle, data, size);
}

bool MovieFileWrite32At(int32_t handle, uint32_t at, uint32_t value) {
    uint8_t word[4];
    MovieFilePut32(word, value);
    return MovieFileWriteAt(handle, at, word, 4);
}

void MovieFileFreeWork(QoMovieCaptureState& s) {
    // The block goes back to the allocator it came from, as recorded when it was allocated; a null
    // heap means malloc. Clearing the pointers and the capacity makes a second call harmless and
    // forces the next grow to allocate.
    if (s.workBuffer) {
        if (s.workHeap)
            QoMemHeapFree(s.workHeap, s.workBuffer);
        else
            std::free(s.workBuffer);
    }
    s.workBuffer = nullptr;
    s.workHeap = nullptr;
    s.offsets = s.sizes = nullptr;
    s.capacity = 0;
}

// Room for one more frame in the index arrays.
bool MovieFileGrow(QoMovieCaptureState& s) {
    if (s.frameCount < s.capacity)
        return true;
    // Starts at 256 frames and doubles, which keeps copying rare on long captures. One block holds
    // both arrays, so 256 frames take 256 x 2 x 4 = 2048 bytes.
    const uint64_t capacity = s.capacity ? uint64_t(s.capacity) * 2 : 256;
    const uint64_t bytes = capacity * 2 * sizeof(uint32_t);
    // The heap takes a 32-bit size, so a larger block is refused before the cast could cut it.
    if (bytes > 0xFFFFFFFFull)
        return false;
    QoMemHeap* heap = QoMemGetHeap();
    void* block =
        heap ? QoMemHeapAllocAligned(heap, uint32_t(bytes), 16, 0) : std::malloc(size_t(bytes));
    if (!block)
        return false;
    auto* offsets = static_cast<uint32_t*>(block);
    // The offsets fill the first half of the block and the sizes the second, so the start of the
    // sizes moves with the capacity and each array is copied on its own.
    auto* sizes = offsets + capacity;
    if (s.frameCount) {
        std::memcpy(offsets, s.offsets, s.frameCount * sizeof(uint32_t));
        std::memcpy(sizes, s.sizes, s.frameCount * sizeof(uint32_t));
    }
    // The old block is released only after the copy, and a failed allocation returns earlier with
    // the old arrays intact. This call also clears the fields, so the new values must be set after
    // it.
    MovieFileFreeWork(s);
    s.workBuffer = block;
    s.workHeap = heap;
    s.offsets = offsets;
    s.sizes = sizes;
    s.capacity = uint32_t(capacity);
    return true;
}

uint64_t MovieFileLimit(const QoMovieCaptureState& s) {
    return s.byteLimit && s.byteLimit < kQoMovieFileByteLimit ? s.byteLimit : kQoMovieFileByteLimit;
}

// The size of the finished file with one more frame chunk of `padded` bytes
// appended at `at`.
uint64_t MovieFileFinishedSize(const QoMovieCaptureState& s, int64_t at, uint32_t padded) {
    // Counts the chunk header, the data, the index header and 16 bytes for each entry, the new
    // frame's included. A first frame of 100 bytes at 2048 gives 2048 + 8 + 100 + 8 + 16 = 2180.
    return uint64_t(at) + 8 + padded + 8 + uint64_t(s.frameCount + 1) * kMovieFileIndexEntry;
}

}  // namespace

int32_t QoMovieFileOpen(const char* baseName, int32_t number, int32_t width, int32_t height,
                        uint32_t rate, uint32_t scale, int32_t compressed) {
    // The new capture overwrites the shared state, which the open file still needs for its index
    // and headers.
    if (QoRndrCaptureFile)
        QoMovieFileFinish();
    if (!baseName || std::strlen(baseName) >= size_t(kQoMovieBaseNameMax) || number < 0 ||
        width < 1 || width > 32767 || height < 1 || height > 32767 || rate == 0 || scale == 0) {
        QO_WARNING("movie capture refused: \"%s\" %d x %d at %u / %u", baseName ? baseName : "",
                   width, height, rate, scale);
        return 0;
    }
    char folder[kQoUserPathMax];
    char path[kQoUserPathMax + kQoMovieBaseNameMax + 16];
    if (!QoGetSaveFolder(folder, int32_t(sizeof folder)))
        return 0;
    // The number is padded to three digits but not cut to them: 7 gives _007 and 1000 gives _1000.
    // A path that does not fit is refused instead of opened under a shortened name.
    const int n = std::snprintf(path, sizeof path, "%s%s_%03d.avi", folder, baseName, number);
    if (n < 0 || size_t(n) >= sizeof path)
        return 0;
    const int32_t handle = QoFileOpen(path, kQoFileModeWrite);
    if (!handle)
        return 0;

    QoMovieCaptureState& s = QoMovieCapture;
    // The index arrays start empty for each file and are allocated at its first frame. The byte
    // limit is not touched here, so it carries over to the next file of a capture.
    MovieFileFreeWork(s);
    s.compressed = compressed ? 1 : 0;
    s.width = width;
    s.height = height;
    s.rate = rate;
    s.scale = scale;
    s.frameCount = 0;
    s.mainHeaderAt = kMovieFileMainAt + 8;
    s.streamHeaderAt = kMovieFileStreamAt + 8;
    s.frameCountAt = s.compressed ? kMovieFileDmlhAt + 8 : 0;
    std::memcpy(s.baseName, baseName, std::strlen(baseName) + 1);
    s.number = number;

    uint8_t headers[kMovieFileFirstChunk];
    MovieFileHeaders(headers, s);
    if (!MovieFileWriteAll(handle, headers, kMovieFileFirstChunk)) {
        QoFileClose(handle);
        s.compressed = 0;
        return 0;
    }
    // The shared handle is set last: after a failed header write it stays 0, and appends see no
    // open capture.
    QoRndrCaptureFile = handle;
    return 1;
}

int32_t QoMovieFileAppend(const void* frame, uint32_t size) {
    QoMovieCaptureState& s = QoMovieCapture;
    if (!QoRndrCaptureFile || !frame)
        return 0;
    if (s.compressed ? size == 0 : size != MovieFileFrameBytes(s)) {
        QO_WARNING("movie capture: a frame of %u bytes refused", size);
        return 0;
    }
    const uint32_t pad = size & 1u;
    // The sum is 64-bit because the largest odd size plus its pad byte would wrap to 0 in 32 bits.
    if (uint64_t(size) + pad > kQoMovieFileByteLimit) {
        QO_WARNING("movie capture: a frame of %u bytes refused", size);
        return 0;
    }
    const uint32_t padded = size + pad;
    // The file position is the end of the last complete chunk, since a failed append moves it back
    // there.
    int64_t at = QoFileTell(QoRndrCaptureFile);
    if (at < 0)
        return 0;
    if (MovieFileFinishedSize(s, at, padded) > MovieFileLimit(s)) {
        // A file with no frames already offers the most room there is, so moving on to the next
        // number could not help.
        if (s.frameCount == 0) {
            QO_WARNING("movie capture: a frame of %u bytes does not fit a capture file", size);
            return 0;
        }
        // The next file of the capture takes the frame.
        char base[kQoMovieBaseNameMax];
        std::memcpy(base, s.baseName, sizeof base);
        // Finishing clears the compressed flag and opening overwrites the state, so the settings
        // are copied first. The name has its own buffer because opening copies it into the state's
        // name, which must not be its own source.
        const QoMovieCaptureState keep = s;
        QoMovieFileFinish();
        if (!QoMovieFileOpen(base, keep.number + 1, keep.width, keep.height, keep.rate, keep.scale,
                             keep.compressed))
            return 0;
        // The state now describes the new file, so position and size are worked out again; its
        // first chunk goes at 2048.
        at = QoFileTell(QoRndrCaptureFile);
        if (at < 0 || MovieFileFinishedSize(s, at, padded) > MovieFileLimit(s)) {
            QO_WARNING("movie capture: a frame of %u bytes does not fit a capture file", size);
            return 0;
        }
    }
    // Index room is secured before anything is written, so running out of memory leaves the file
    // as it was.
    if (!MovieFileGrow(s)) {
        QO_WARNING("movie capture: no room to index frame %u", s.frameCount);
        return 0;
    }
    uint8_t header[8];
    // JPEG frames are "00dc" chunks whose size word counts the pad byte.
    MovieFileChunk(header, MovieFileChunkCode(s), s.compressed ? padded : size);
    const uint8_t zero = 0;
    if (!MovieFileWriteAll(QoRndrCaptureFile, header, 8) ||
        !MovieFileWriteAll(QoRndrCaptureFile, frame, size) ||
        !MovieFileWriteAll(QoRndrCaptureFile, &zero, pad)) {
        QO_WARNING("movie capture: frame %u is not written", s.frameCount);
        // Going back to the chunk's start lets the next frame, or the index, overwrite the partial
        // data.
        QoFileSeek(QoRndrCaptureFile, at, 0);
        return 0;
    }
    // Offsets count from the "movi" code at 2044, so the first frame, at 2048, is stored as 4.
    s.offsets[s.frameCount] = uint32_t(at - int64_t(kQoMovieCodeAt));
    // The size without the pad byte: a JPEG frame of 5 bytes has 6 in its chunk header but 5 in
    // the index.
    s.sizes[s.frameCount] = size;
    ++s.frameCount;
    return 1;
}

void QoMovieFileFinish() {
    const int32_t handle = QoRndrCaptureFile;
    if (!handle)
        return;
    QoMovieCaptureState& s = QoMovieCapture;
    // The main header divides by both values, so this test must come before it is built.
    if (!s.rate || !s.scale) {
        // Not a capture this file opened: nothing to finish in it.
        QoFileClose(handle);
        QoRndrCaptureFile = 0;
        s.compressed = 0;
        return;
    }
    // Without arrays no frame was indexed, and the file is finished as an empty movie.
    const uint32_t frames = s.offsets ? s.frameCount : 0;
    const int64_t told = QoFileTell(handle);
    // A failed or too early position falls back to 2048, the end of the headers, so the index
    // cannot overwrite them.
    const uint32_t movieEnd =
        told > int64_t(kMovieFileFirstChunk) ? uint32_t(told) : kMovieFileFirstChunk;

    // The index, in batches of entries.
    uint8_t index[8 + kMovieFileIndexBatch * kMovieFileIndexEntry];
    // The buffer first carries the 8-byte index header and is then refilled from its start with
    // entries, so the header must be written before the loop.
    MovieFileChunk(index, "idx1", frames * kMovieFileIndexEntry);
    QoFileSeek(handle, movieEnd, 0);
    MovieFileWriteAll(handle, index, 8);
    for (uint32_t first = 0; first < frames; first += kMovieFileIndexBatch) {
        // The last batch may be partial: 150 frames go out as 64, 64 and 22.
        const uint32_t n =
            frames - first < kMovieFileIndexBatch ? frames - first : kMovieFileIndexBatch;
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* e = index + i * kMovieFileIndexEntry;
            MovieFileCode(e, MovieFileChunkCode(s));
            MovieFilePut32(e + 4, kMovieFileKeyFrame);
            MovieFilePut32(e + 8, s.offsets[first + i]);
            MovieFilePut32(e + 12, s.compressed ? s.sizes[first + i] : MovieFileFrameBytes(s));
        }
        MovieFileWriteAll(handle, index, n * kMovieFileIndexEntry);
    }
    // With one JPEG frame of 100 bytes the movie data ends at 2156. The list size becomes 2156 -
    // 2044 = 112, the file ends at 2156 + 8 + 16 = 2180, and the RIFF size is 2172.
    const uint32_t fileEnd = movieEnd + 8 + frames * kMovieFileIndexEntry;
    MovieFileWrite32At(handle, kQoMovieListAt + 4, movieEnd - (kQoMovieListAt + 8));
    MovieFileWrite32At(handle, 4, fileEnd - 8);

    // The headers with the count of frames the file holds.
    uint8_t header[kMovieFileHeaderBytes];
    // Rebuilt from the state, so size, rate and compressed flag must still be those of the open
    // file; they are cleared or replaced only afterwards.
    MovieFileMainHeader(header, s, frames);
    MovieFileWriteAt(handle, s.mainHeaderAt, header, kMovieFileHeaderBytes);
    MovieFileStreamHeader(header, s, frames);
    MovieFileWriteAt(handle, s.streamHeaderAt, header, kMovieFileHeaderBytes);
    if (s.compressed && s.frameCountAt)
        MovieFileWrite32At(handle, s.frameCountAt, frames);

    // Freed after the index is written, since the entries are read from these arrays.
    MovieFileFreeWork(s);
    QoFileClose(handle);
    QoRndrCaptureFile = 0;
    s.compressed = 0;
    s.frameCount = 0;
}

void QoMovieFileResetForTests() {
    if (QoRndrCaptureFile > 0)
        QoFileClose(QoRndrCaptureFile);
    QoRndrCaptureFile = 0;
    // The buffer is freed before the state is replaced, because the state holds the only pointer
    // to it and the heap it belongs to.
    MovieFileFreeWork(QoMovieCapture);
    QoMovieCapture = QoMovieCaptureState{};
}
