// Movies in the raw QMV1 format: opening (header checks, the frame index),
// frame buffers, the frame clock, sound tracks through the audio engine and
// the copy into 32-bit pixels. The file format is described in video.h.
#include "platform/video.h"

#include "platform/audio.h"
#include "platform/os.h"
#include "platform/os_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat::video {

namespace {

// Opens raw movie files by reading them whole into memory, then serves pictures, timing and sound
// from that copy. open checks the header, indexes the complete frames, prepares buffers and
// voices, and only then links the movie into a global list; the other calls look their handle up
// in that list first. doFrame copies the current frame's planes into one of two buffers, starts
// the clock if it is not running and queues the sound, while nextFrame moves the position. wait
// and shouldSkip compare the clock with due times computed from an anchor, and copyToBuffer
// converts the last decoded buffer to BGRA. A global lock covers the list and shared settings, not
// the fields of a movie in use.
constexpr char kMovieMagic[4] = {'Q', 'M', 'V', '1'};
constexpr uint32_t kMovieHeaderBytes = 32;
constexpr uint32_t kMovieTrackBytes = 12;
constexpr uint32_t kMovieFlagAlpha = 1;
// Keeping the frame count within 31 bits means frameNum + 1 and frameNum + 2, which the clock code
// computes, cannot wrap a 32-bit value.
constexpr uint32_t kMovieMaxFrames = 0x7FFFFFFF;

constexpr const char* kMovieErrNotFound = "file not found";
constexpr const char* kMovieErrFormat = "video format not supported";
constexpr const char* kMovieErrTooLarge = "movie file too large";
constexpr const char* kMovieErrMemory = "out of memory";

struct MovieTrack {
    uint32_t id;
    uint32_t channels;
    uint32_t rate;
};

// A track the movie plays.
struct MoviePlaying {
    // Index into MovieImpl::tracks rather than a track id. movieQueueSound matches on it while
    // walking a frame's sound blocks in file order.
    uint32_t index;  // into the file's tracks
    // Kept even when there is no voice, so setVolume succeeds on a silent movie too.
    int32_t volume;
    audio::SourceVoice* voice;  // null without a sound system
};

// The full record behind a Movie handle. Callers hold the base part, and movieFind gets back to
// this type by comparing addresses in the live list.
struct MovieImpl : Movie {
    MovieImpl* nextLive = nullptr;
    // Stored per movie so that a later setMemory cannot make a block go back to a different
    // allocator than the one it came from.
    FreeFunction freeBlock = nullptr;  // the memory functions the buffers came from

    // The file, wholly read, and where each frame that is wholly in it starts.
    uint8_t* bytes = nullptr;
    uint32_t byteCount = 0;
    // Entry k is the byte offset of frame k + 1, valid for k below framesInFile. 32 bits are
    // enough because open refuses files above kMaxFileBytes.
    uint32_t* frameOffsets = nullptr;
    // The indexed frames form an unbroken run from frame 1, so frameNum <= framesInFile is the
    // whole test for a readable frame. It may be lower than the header's count in frames.
    uint32_t framesInFile = 0;
    uint32_t rateNum = 1, rateDen = 1;
    bool hasAlpha = false;
    uint32_t cWidth = 0, cHeight = 0;
    uint32_t planeBytes = 0;  // of one frame: Y, Cr, Cb and A
    MovieTrack tracks[kMaxTracks] = {};

    // Frame buffers: the caller's, or the movie's own in one block.
    bool callerBuffers = false;
    uint8_t* ownPlanes = nullptr;
    // Each entry points either into ownPlanes or into the caller's memory; only ownPlanes is freed
    // by the movie.
    FrameBufferPlanes planes[kFrameBufferCount] = {};
    uint32_t nextBuffer = 0;
    // Stays -1 until the first successful doFrame, so it may be used as an index only once decoded
    // is true.
    int32_t currentBuffer = -1;
    bool decoded = false;  // a frame has been decoded since opening

    // The frame clock: frame anchorFrame was due at anchorTick.
    bool paused = false;
    // False after opening and after gotoFrame. The next doFrame that succeeds sets the anchor and
    // turns it on.
    bool anchored = false;
    uint64_t anchorTick = 0;
    uint32_t anchorFrame = 1;
    // Meaningful only while paused: resuming moves the anchor forward by the time since this tick.
    uint64_t pausedAt = 0;
    bool ioSuspended = false;  // recorded only: the file is read already

    // Sound.
    audio::Engine* engine = nullptr;  // held while a voice exists
    MoviePlaying playing[kMaxTracks] = {};
    // Entries below this count are chosen tracks in file order; their voice may still be null.
    uint32_t playingCount = 0;
};

std::mutex g_movieLock;  // the live list, the sound system and the memory functions
MovieImpl* g_movieLive = nullptr;
audio::Engine* g_movieEngine = nullptr;
AllocFunction g_movieAlloc = nullptr;
FreeFunction g_movieFree = nullptr;

thread_local const char* t_movieError = "";
thread_local uint32_t t_movieChosen[kMaxChosenTracks] = {};
thread_local uint32_t t_movieChosenCount = 0;

// Assembles the word byte by byte, so it needs no alignment and gives the same value on any host
// byte order. Bytes 01 02 00 00 give 0x0201 = 513.
uint32_t movieRead32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The open movie behind a handle, or null for a null or closed one.
MovieImpl* movieFind(Movie* movie) {
    if (!movie)
        return nullptr;
    // The lock covers only the search. The returned pointer is used after it is released, which
    // relies on callers not closing a movie during another call on it.
    std::lock_guard<std::mutex> hold(g_movieLock);
    // The handle is only compared, never read through, so an address that is no longer in the list
    // is answered with null without touching freed memory.
    for (MovieImpl* m = g_movieLive; m; m = m->nextLive)
        if (m == movie)
            return m;
    return nullptr;
}

void* movieAllocate(AllocFunction alloc, size_t bytes) {
    return alloc ? alloc(bytes) : std::malloc(bytes);
}

void movieFreeBlock(FreeFunction freeBlock, void* block) {
    if (!block)
        return;
    if (freeBlock)
        freeBlock(block);
    else
        std::free(block);
}

// Frees a movie that is not on the live list: either it was never linked or the caller has
// unlinked it. Voices go before the engine reference that keeps their engine alive, and before
// bytes, since queued sound buffers point into the file data.
void movieDestroy(MovieImpl* m) {
    for (uint32_t i = 0; i < m->playingCount; ++i)
        if (m->playing[i].voice)
            m->playing[i].voice->destroy();
    if (m->engine)
        m->engine->release();
    movieFreeBlock(m->freeBlock, m->ownPlanes);
    movieFreeBlock(m->freeBlock, m->frameOffsets);
    movieFreeBlock(m->freeBlock, m->bytes);
    delete m;
}

// Common failure exit: destroys a half-built movie, if there is one, and records the reason for
// this thread. The pointer is stored without copying the text, so error must be a string that
// lives as long as the program.
Movie* movieFail(MovieImpl* m, const char* error) {
    if (m)
        movieDestroy(m);
    t_movieError = error;
    return nullptr;
}

bool movieIsBik(const char* path) {
    size_t n = std::strlen(path);
    if (n < 4)
        return false;
    const char* ext = path + n - 4;
    // Setting bit 0x20 turns an upper-case letter into lower case, so ".BIK" and ".Bik" match as
    // well.
    return ext[0] == '.' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'i' &&
           (ext[3] | 0x20) == 'k';
}

// Reads up to `count` bytes; answers how many arrived.
uint64_t movieReadAll(int fd, uint8_t* buffer, uint64_t count) {
    int64_t n = os::fileRead(fd, buffer, size_t(count));
    // A read error counts as zero bytes, so callers handle it the same way as a file that ended
    // early.
    return n < 0 ? 0 : uint64_t(n);
}

// Header and track table, from the start of the file's bytes. False when
// anything is out of bounds.
bool movieParseHeader(MovieImpl* m) {
    const uint8_t* p = m->bytes;
    if (m->byteCount < kMovieHeaderBytes || std::memcmp(p, kMovieMagic, 4) != 0)
        return false;
    uint32_t width = movieRead32(p + 4), height = movieRead32(p + 8);
    uint32_t frames = movieRead32(p + 12);
    uint32_t rateNum = movieRead32(p + 16), rateDen = movieRead32(p + 20);
    uint32_t flags = movieRead32(p + 24), trackCount = movieRead32(p + 28);
    if (width < 1 || width > kMaxDimension || height < 1 || height > kMaxDimension)
        return false;
    if (frames < 1 || frames > kMovieMaxFrames || rateNum == 0 || rateDen == 0)
        return false;
    // Unknown flag bits are refused. The track limit must be checked before the next test
    // multiplies by trackCount; with 8 tracks the table ends at 32 + 8 * 12 = 128 bytes.
    if ((flags & ~kMovieFlagAlpha) != 0 || trackCount > kMaxTracks)
        return false;
    if (m->byteCount < kMovieHeaderBytes + trackCount * kMovieTrackBytes)
        return false;
    for (uint32_t i = 0; i < trackCount; ++i) {
        const uint8_t* t = p + kMovieHeaderBytes + i * kMovieTrackBytes;
        MovieTrack track = {movieRead32(t), movieRead32(t + 4), movieRead32(t + 8)};
        if (track.channels < 1 || track.channels > audio::kMaxSourceChannels ||
            track.rate < audio::kMinSourceRate || track.rate > audio::kMaxSourceRate)
            return false;
        // Track ids must be unique because setVolume and the track choice find a track by its id
        // alone.
        for (uint32_t j = 0; j < i; ++j)
            if (m->tracks[j].id == track.id)
                return false;
        m->tracks[i] = track;
        m->trackIds[i] = track.id;
    }
    m->width = width;
    m->height = height;
    m->frames = frames;
    m->rateNum = rateNum;
    m->rateDen = rateDen;
    m->hasAlpha = (flags & kMovieFlagAlpha) != 0;
    m->numTracks = trackCount;
    m->firstTrackId = trackCount ? m->tracks[0].id : 0;
    // Rounding up gives an odd last column or row its own colour sample. A 5 x 3 movie has 3 x 2
    // colour planes, so a frame takes 15 + 2 * 6 = 27 bytes, or 42 with alpha.
    m->cWidth = (width + 1) / 2;
    m->cHeight = (height + 1) / 2;
    uint32_t yBytes = width * height;
    // The largest case, 4096 x 4096 with alpha, is 41943040 bytes, well within 32 bits.
    m->planeBytes = yBytes + 2 * m->cWidth * m->cHeight + (m->hasAlpha ? yBytes : 0);
    return true;
}

// Finds the frames that lie wholly inside the file; the first that does not
// (cut short, or a sample count running past the end) ends the index.
bool movieIndexFrames(MovieImpl* m, AllocFunction alloc) {
    uint64_t start = kMovieHeaderBytes + uint64_t(m->numTracks) * kMovieTrackBytes;
    uint64_t minFrameBytes = uint64_t(m->planeBytes) + 4ull * m->numTracks;
    // The smallest possible frame, with no sound samples, bounds how many can fit, so the index is
    // sized by the file and not by the header's claim. A 62-byte file of 1 x 1 frames without
    // tracks has room for (62 - 32) / 3 = 10 entries even if the header says a million. A frame
    // has at least 3 plane bytes, so the divisor is never zero.
    uint64_t fits = (m->byteCount - start) / minFrameBytes;
    uint32_t capacity = uint32_t(std::min<uint64_t>(m->frames, fits));
    if (capacity == 0)
        return true;
    m->frameOffsets = static_cast<uint32_t*>(movieAllocate(alloc, capacity * sizeof(uint32_t)));
    if (!m->frameOffsets)
        return false;
    uint64_t end = m->byteCount, pos = start;
    uint32_t k = 0;
    // pos never passes end, so the unsigned difference is the number of bytes left and cannot
    // wrap.
    while (k < capacity && end - pos >= m->planeBytes) {
        uint64_t p = pos + m->planeBytes;
        bool whole = true;
        for (uint32_t t = 0; t < m->numTracks && whole; ++t) {
            if (end - p < 4) {
                whole = false;
                break;
            }
            // Widened to 64 bits because the count comes straight from the file: 0xFFFFFFFF stereo
            // sample frames would overflow 32 bits and could look small enough to fit.
            uint64_t n = uint64_t(movieRead32(m->bytes + p)) * m->tracks[t].channels * 2;
            p += 4;
            // Comparing with the bytes left avoids adding an unchecked size to the position.
            if (end - p < n)
                whole = false;
            else
                p += n;
        }
        if (!whole)
            break;
        m->frameOffsets[k++] = uint32_t(pos);
        pos = p;
    }
    m->framesInFile = k;
    return true;
}

bool movieMakeOwnBuffers(MovieImpl* m, AllocFunction alloc) {
    m->ownPlanes =
        static_cast<uint8_t*>(movieAllocate(alloc, size_t(m->planeBytes) * kFrameBufferCount));
    if (!m->ownPlanes)
        return false;
    // Zero-filled because frameBuffersInfo hands these planes out before anything has been decoded
    // into them.
    std::memset(m->ownPlanes, 0, size_t(m->planeBytes) * kFrameBufferCount);
    uint8_t* p = m->ownPlanes;
    uint32_t yBytes = m->width * m->height, cBytes = m->cWidth * m->cHeight;
    // Carves the block into the buffers one after the other, each laid out Y, Cr, Cb, then A,
    // without padding: the pitch equals the plane width.
    for (FrameBufferPlanes& f : m->planes) {
        f.y = {p, m->width};
        p += yBytes;
        f.cr = {p, m->cWidth};
        p += cBytes;
        f.cb = {p, m->cWidth};
        p += cBytes;
        if (m->hasAlpha) {
            f.a = {p, m->width};
            p += yBytes;
        }
    }
    return true;
}

// The tracks to play, and a started voice for each when there is a sound system.
void movieStartSound(MovieImpl* m, uint32_t flags, audio::Engine* engine) {
    for (uint32_t i = 0; i < m->numTracks; ++i) {
        bool chosen = false;
        if (flags & kOpenSoundTracks) {
            for (uint32_t c = 0; c < t_movieChosenCount; ++c)
                chosen = chosen || t_movieChosen[c] == m->tracks[i].id;
        } else {
            // Without kOpenSoundTracks only the file's first track plays, and this thread's choice
            // is ignored.
            chosen = i == 0;
        }
        if (chosen)
            m->playing[m->playingCount++] = {i, kFullVolume, nullptr};
    }
    if (!engine)
        return;
    for (uint32_t i = 0; i < m->playingCount; ++i) {
        const MovieTrack& t = m->tracks[m->playing[i].index];
        audio::WaveFormat format = {};
        format.formatTag = audio::kFormatPcm;
        format.channels = uint16_t(t.channels);
        format.samplesPerSec = t.rate;
        format.bitsPerSample = 16;
        format.blockAlign = uint16_t(t.channels * 2);
        format.avgBytesPerSec = t.rate * format.blockAlign;
        audio::SourceVoice* voice = nullptr;
        // A voice that cannot be made is not an error for the movie: the track stays in the list
        // and is silent.
        if (engine->createSourceVoice(&voice, &format, 0, 2.0f, nullptr) != audio::kOk)
            continue;
        voice->start();
        m->playing[i].voice = voice;
        // One engine reference is taken with the first voice and serves them all; movieDestroy
        // gives it back.
        if (!m->engine) {
            engine->addRef();
            m->engine = engine;
        }
    }
}

// When frame k is due, with the movie anchored.
uint64_t movieDueTick(const MovieImpl* m, uint32_t frame) {
    if (frame <= m->anchorFrame)
        return m->anchorTick;
    // 128 bits hold the product of frame distance, clock frequency and rateDen before the
    // division, which 64 bits might not.
    unsigned __int128 span = (unsigned __int128)(frame - m->anchorFrame) * os::clockFrequency() *
                             m->rateDen / m->rateNum;
    return m->anchorTick + uint64_t(span);
}

bool moviePlanesGiven(const MovieImpl* m, const FrameBufferPlanes& f) {
    return f.y.data && f.cr.data && f.cb.data && (!m->hasAlpha || f.a.data);
}

void movieCopyPlane(const uint8_t* src, uint32_t width, uint32_t height, const Plane& dst) {
    // Rows are copied one at a time because the destination pitch may exceed the width; the bytes
    // between rows are left alone.
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(dst.data + size_t(row) * dst.pitch, src + size_t(row) * width, width);
}

// Expects a frame from the index: movieIndexFrames has already checked that the counts and samples
// lie inside the file, so nothing is checked here.
void movieQueueSound(MovieImpl* m, const uint8_t* frame) {
    const uint8_t* p = frame + m->planeBytes;
    for (uint32_t t = 0; t < m->numTracks; ++t) {
        uint32_t count = movieRead32(p);
        uint32_t bytes = count * m->tracks[t].channels * 2;
        p += 4;
        for (uint32_t i = 0; i < m->playingCount; ++i) {
            if (m->playing[i].index != t || !m->playing[i].voice || bytes == 0)
                continue;
            audio::Buffer buffer;
            buffer.audioBytes = bytes;
            // Points straight into the file's bytes, which stay allocated until movieDestroy has
            // destroyed the voices.
            buffer.audioData = p;
            // A full queue drops the frame's sound.
            m->playing[i].voice->submitBuffer(&buffer);
        }
        // Skips the samples of tracks that are not playing too, since the next track's count
        // follows them directly.
        p += bytes;
    }
}

// BT.601 video-range YCbCr to RGB, as rows of dot products with (Y, Cr, Cb, 1)
// on values scaled to 0..1.
constexpr float kMovieToRgb[3][4] = {
    {1.164124f, 1.595795f, 0.0f, -0.870655f},
    {1.164124f, -0.813477f, -0.391449f, 0.529705f},
    {1.164124f, 0.0f, 2.017822f, -1.081669f},
};

uint8_t movieToByte(float v) {
    // Adding 0.5 makes the final cast round to nearest: 0.5 becomes 128.0 and so 128.
    v = v * 255.0f + 0.5f;
    // Written as a negated test so that a NaN also ends up as 0. Both range tests must come before
    // the cast, which is undefined for values a byte cannot hold.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint8_t(v);
}

}  // namespace

// ---------------------------------------------------------------------------

Movie* open(const char* path, uint32_t flags) {
    if (!path || !*path)
        return movieFail(nullptr, kMovieErrNotFound);
    int fd = os::fileOpen(path, os::kFileRead);
    if (fd < 0)
        return movieFail(nullptr, kMovieErrNotFound);
    // Tested after opening, so a missing ".bik" path is reported as not found and an existing one
    // as an unsupported format.
    if (movieIsBik(path)) {
        os::fileClose(fd);
        return movieFail(nullptr, kMovieErrFormat);
    }
    uint8_t head[kMovieHeaderBytes];
    int64_t length = os::fileLength(fd);
    // The magic is checked on a small stack buffer before the size limit and before any large
    // allocation, so a huge file of another kind reports the format error.
    if (length < int64_t(kMovieHeaderBytes) ||
        movieReadAll(fd, head, kMovieHeaderBytes) != kMovieHeaderBytes ||
        std::memcmp(head, kMovieMagic, 4) != 0) {
        os::fileClose(fd);
        return movieFail(nullptr, kMovieErrFormat);
    }
    if (uint64_t(length) > kMaxFileBytes) {
        os::fileClose(fd);
        return movieFail(nullptr, kMovieErrTooLarge);
    }

    AllocFunction alloc;
    audio::Engine* engine;
    MovieImpl* m = new MovieImpl();
    {
        // Allocator, free function and engine are read under one lock, so the two memory functions
        // always belong together.
        std::lock_guard<std::mutex> hold(g_movieLock);
        alloc = g_movieAlloc;
        m->freeBlock = g_movieFree;
        engine = g_movieEngine;
        if (engine)
            engine->addRef();  // kept alive while the voices are made
    }
    // For failures after the movie record exists: drops the temporary engine reference, then
    // destroys the movie with whatever buffers it has so far.
    auto fail = [&](const char* error) {
        if (engine)
            engine->release();
        return movieFail(m, error);
    };

    m->bytes = static_cast<uint8_t*>(movieAllocate(alloc, size_t(length)));
    if (!m->bytes) {
        os::fileClose(fd);
        return fail(kMovieErrMemory);
    }
    std::memcpy(m->bytes, head, kMovieHeaderBytes);
    // A file that shrank meanwhile keeps what arrived.
    m->byteCount = uint32_t(kMovieHeaderBytes + movieReadAll(fd, m->bytes + kMovieHeaderBytes,
                                                             uint64_t(length) - kMovieHeaderBytes));
    os::fileClose(fd);

    if (!movieParseHeader(m))
        return fail(kMovieErrFormat);
    if (!movieIndexFrames(m, alloc))
        return fail(kMovieErrMemory);
    m->callerBuffers = (flags & kOpenFrameBuffers) != 0;
    if (!m->callerBuffers && !movieMakeOwnBuffers(m, alloc))
        return fail(kMovieErrMemory);
    movieStartSound(m, flags, engine);
    // Any voice made has taken its own engine reference for the movie, so the temporary one can
    // go.
    if (engine)
        engine->release();

    m->frameNum = 1;
    m->readError = m->framesInFile == 0 ? 1 : 0;
    {
        // Linked last, once nothing more can fail: no other call finds a half-built movie, and the
        // failure path need not unlink.
        std::lock_guard<std::mutex> hold(g_movieLock);
        m->nextLive = g_movieLive;
        g_movieLive = m;
    }
    t_movieError = "";
    return m;
}

const char* lastError() { return t_movieError; }

void close(Movie* movie) {
    MovieImpl* m = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_movieLock);
        // Walking the links instead of the nodes removes the first movie the same way as a later
        // one. A handle that is not in the list leaves m null, so closing twice does nothing.
        for (MovieImpl** link = &g_movieLive; *link; link = &(*link)->nextLive) {
            if (*link == movie) {
                m = *link;
                *link = m->nextLive;
                break;
            }
        }
    }
    // Destroyed outside the lock, so other threads' lookups do not wait while voices are torn
    // down.
    if (m)
        movieDestroy(m);
}

// The new reference is taken before the old one is dropped, so setting the same engine again never
// lets go of it in between.
void setSoundSystem(audio::Engine* engine) {
    if (engine)
        engine->addRef();
    audio::Engine* old;
    {
        std::lock_guard<std::mutex> hold(g_movieLock);
        old = g_movieEngine;
        g_movieEngine = engine;
    }
    if (old)
        old->release();
}

void setMemory(AllocFunction alloc, FreeFunction free) {
    std::lock_guard<std::mutex> hold(g_movieLock);
    // The pair is taken only when both are given; a single function falls back to the process heap
    // for both, so allocation and release cannot be mismatched.
    if (alloc && free) {
        g_movieAlloc = alloc;
        g_movieFree = free;
    } else {
        g_movieAlloc = nullptr;
        g_movieFree = nullptr;
    }
}

void setSoundTracks(uint32_t count, const uint32_t* trackIds) {
    // A null list counts as an empty choice whatever count says.
    t_movieChosenCount = trackIds ? std::min(count, kMaxChosenTracks) : 0;
    for (uint32_t i = 0; i < t_movieChosenCount; ++i)
        t_movieChosen[i] = trackIds[i];
}

bool setVolume(Movie* movie, uint32_t trackId, int32_t volume) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    // Clamped first, so the gain passed to the voice stays within 0 to 1: 16384 gives 0.5.
    volume = std::clamp(volume, 0, kFullVolume);
    for (uint32_t i = 0; i < m->playingCount; ++i) {
        MoviePlaying& p = m->playing[i];
        if (m->tracks[p.index].id != trackId)
            continue;
        p.volume = volume;
        if (p.voice)
            p.voice->setVolume(float(volume) / float(kFullVolume));
        return true;
    }
    return false;
}

bool pause(Movie* movie, bool paused) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    // Repeating the current state changes nothing. Pausing twice would otherwise overwrite
    // pausedAt and lose the time already spent paused.
    if (paused == m->paused)
        return paused;
    uint64_t now = os::clockNow();
    if (paused)
        m->pausedAt = now;
    else if (m->anchored)
        m->anchorTick += now - m->pausedAt;
    m->paused = paused;
    for (uint32_t i = 0; i < m->playingCount; ++i) {
        audio::SourceVoice* v = m->playing[i].voice;
        if (v)
            paused ? v->stop() : v->start();
    }
    return paused;
}

bool wait(Movie* movie) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    if (m->paused)
        return true;
    if (!m->anchored)
        return false;
    // With frame 1 current and anchored, this is true for one frame period after the anchor.
    return os::clockNow() < movieDueTick(m, m->frameNum + 1);
}

// Does not move the position: a second call without nextFrame decodes the same frame into the
// other buffer and queues its sound again.
bool doFrame(Movie* movie) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    if (m->frameNum > m->framesInFile) {
        m->readError = 1;
        return false;
    }
    FrameBufferPlanes& dst = m->planes[m->nextBuffer];
    // A missing caller buffer fails before anything changes and without the read-error flag, so
    // the call can be repeated after registering.
    if (!moviePlanesGiven(m, dst))
        return false;
    const uint8_t* frame = m->bytes + m->frameOffsets[m->frameNum - 1];
    const uint8_t* p = frame;
    uint32_t yBytes = m->width * m->height, cBytes = m->cWidth * m->cHeight;
    movieCopyPlane(p, m->width, m->height, dst.y);
    p += yBytes;
    movieCopyPlane(p, m->cWidth, m->cHeight, dst.cr);
    p += cBytes;
    movieCopyPlane(p, m->cWidth, m->cHeight, dst.cb);
    p += cBytes;
    if (m->hasAlpha)
        movieCopyPlane(p, m->width, m->height, dst.a);
    // The buffer roles change only after the copy, so the previous picture stays untouched in the
    // other buffer while the new one is written.
    m->currentBuffer = int32_t(m->nextBuffer);
    m->nextBuffer = (m->nextBuffer + 1) % kFrameBufferCount;
    m->decoded = true;
    if (!m->anchored) {
        m->anchored = true;
        m->anchorTick = os::clockNow();
        m->anchorFrame = m->frameNum;
        // Needed when a frame is decoded while paused: the anchor is newer than the pause, so
        // resuming must add only the time since the anchor.
        m->pausedAt = m->anchorTick;  // paused time counts from here
    }
    movieQueueSound(m, frame);
    return true;
}

bool nextFrame(Movie* movie) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    if (m->frameNum >= m->frames) {
        if (m->anchored) {
            // Looping keeps the clock running: frame 1 takes the time at which the frame after the
            // last would be due. In a 3-frame movie at one frame per second anchored at 0 s, the
            // second pass starts at 3 s. The due tick must be computed before anchorFrame changes.
            m->anchorTick = movieDueTick(m, m->frameNum + 1);
            m->anchorFrame = 1;
        }
        m->frameNum = 1;
    } else {
        ++m->frameNum;
    }
    // Still answers true; the missing frame shows only in readError here and in the result of the
    // next doFrame.
    if (m->frameNum > m->framesInFile)
        m->readError = 1;
    return true;
}

bool shouldSkip(Movie* movie) {
    MovieImpl* m = movieFind(movie);
    if (!m || m->paused || !m->anchored)
        return false;
    // Two frames ahead instead of wait's one: with frame 1 current, true once two frame periods
    // have passed since the anchor.
    return os::clockNow() >= movieDueTick(m, m->frameNum + 2);
}

bool gotoFrame(Movie* movie, uint32_t frame, uint32_t) {
    MovieImpl* m = movieFind(movie);
    if (!m)
        return false;
    m->frameNum = std::clamp<uint32_t>(frame, 1, m->frames);
    // Drops the time base without touching the pause state or the sound already queued.
    m->anchored = false;
    if (m->frameNum > m->framesInFile)
        m->readError = 1;
    return true;
}

bool realtime(Movie* movie, Realtime* out) {
    MovieImpl* m = movieFind(movie);
    if (!m || !out)
        return false;
    *out = {m->frameNum, m->rateNum, m->rateDen, m->byteCount, m->byteCount};
    return true;
}

bool summary(Movie* movie, Summary* out) {
    MovieImpl* m = movieFind(movie);
    if (!m || !out)
        return false;
    *out = {m->frames, m->rateNum, m->rateDen};
    return true;
}

bool backgroundIO(Movie* movie, uint32_t control) {
    MovieImpl* m = movieFind(movie);
    if (!m || (control != kIoSuspend && control != kIoResume))
        return false;
    m->ioSuspended = control == kIoSuspend;
    return true;
}

bool frameBuffersInfo(Movie* movie, FrameBuffers* out) {
    MovieImpl* m = movieFind(movie);
    if (!m || !out)
        return false;
    out->count = kFrameBufferCount;
    out->yaWidth = m->width;
    out->yaHeight = m->height;
    out->cWidth = m->cWidth;
    out->cHeight = m->cHeight;
    out->hasAlpha = m->hasAlpha ? 1 : 0;
    out->next = m->nextBuffer;
    out->current = m->currentBuffer;
    for (uint32_t i = 0; i < kFrameBufferCount; ++i)
        out->buffers[i] = m->planes[i];
    return true;
}

bool registerFrameBuffers(Movie* movie, const FrameBuffers* buffers) {
    MovieImpl* m = movieFind(movie);
    if (!m || !buffers || !m->callerBuffers)
        return false;
    // Collected separately and copied only once every buffer has passed, so a bad second buffer
    // leaves the first registration as it was.
    FrameBufferPlanes taken[kFrameBufferCount] = {};
    for (uint32_t i = 0; i < kFrameBufferCount; ++i) {
        const FrameBufferPlanes& f = buffers->buffers[i];
        bool none = !f.y.data && !f.cr.data && !f.cb.data && !f.a.data;
        if (none)
            continue;
        auto fits = [](const Plane& p, uint32_t width) { return p.data && p.pitch >= width; };
        if (!fits(f.y, m->width) || !fits(f.cr, m->cWidth) || !fits(f.cb, m->cWidth) ||
            (m->hasAlpha && !fits(f.a, m->width)))
            return false;
        taken[i] = f;
        // Clears an alpha plane given for a movie without one, so it is neither kept nor reported
        // by frameBuffersInfo.
        if (!m->hasAlpha)
            taken[i].a = {nullptr, 0};
    }
    std::copy(std::begin(taken), std::end(taken), m->planes);
    return true;
}

uint32_t dirtyRects(Movie* movie, uint32_t, Rect* out, uint32_t capacity) {
    MovieImpl* m = movieFind(movie);
    if (!m || !m->decoded)
        return 0;
    // The count is answered even when there is no room to write, so a caller can ask with a null
    // out.
    if (out && capacity > 0)
        out[0] = {0, 0, int32_t(m->width), int32_t(m->height)};
    return 1;
}

bool copyToBuffer(Movie* movie, void* dest, uint32_t destPitch, uint32_t destHeight, uint32_t destX,
                  uint32_t destY, uint32_t flags, const Rect* source) {
    MovieImpl* m = movieFind(movie);
    if (!m || !dest || !m->decoded || (flags & kCopyFormatMask) != kCopyBgra32)
        return false;
    Rect r = source ? *source : Rect{0, 0, int32_t(m->width), int32_t(m->height)};
    // Signs are checked before the widths are compared as unsigned, and the sums are made in 64
    // bits so that left + width cannot overflow.
    if (r.left < 0 || r.top < 0 || r.width <= 0 || r.height <= 0 ||
        int64_t(r.left) + r.width > int64_t(m->width) ||
        int64_t(r.top) + r.height > int64_t(m->height))
        return false;
    // The row must fit the pitch including destX: 640 pixels at destX 10 need a pitch of at least
    // 2600 bytes.
    if ((uint64_t(destX) + uint64_t(r.width)) * 4 > destPitch ||
        uint64_t(destY) + uint64_t(r.height) > destHeight)
        return false;
    const FrameBufferPlanes& f = m->planes[m->currentBuffer];
    // A caller may have taken its planes back since the last doFrame, in which case there is
    // nothing to read from.
    if (!moviePlanesGiven(m, f))
        return false;
    uint8_t* base = static_cast<uint8_t*>(dest);
    for (int32_t j = 0; j < r.height; ++j) {
        uint32_t y = uint32_t(r.top + j);
        uint8_t* out = base + size_t(destY + j) * destPitch + size_t(destX) * 4;
        for (int32_t i = 0; i < r.width; ++i, out += 4) {
            uint32_t x = uint32_t(r.left + i);
            // One Cr and Cb sample serves a 2 x 2 block of pixels: x = 4 and x = 5 both read
            // column 2. Rounding the plane size up keeps the last odd column inside it.
            float yuv[3] = {float(f.y.data[size_t(y) * f.y.pitch + x]) / 255.0f,
                            float(f.cr.data[size_t(y / 2) * f.cr.pitch + x / 2]) / 255.0f,
                            float(f.cb.data[size_t(y / 2) * f.cb.pitch + x / 2]) / 255.0f};
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const float* k = kMovieToRgb[c];
                rgb[c] = movieToByte(k[0] * yuv[0] + k[1] * yuv[1] + k[2] * yuv[2] + k[3]);
            }
            // The matrix rows give red, green, blue, while memory order is B, G, R, A, hence the
            // reversed indexes.
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = m->hasAlpha ? f.a.data[size_t(y) * f.a.pitch + x] : 255;
        }
    }
    return true;
}

void resetForTests() {
    MovieImpl* live;
    audio::Engine* engine;
    {
        std::lock_guard<std::mutex> hold(g_movieLock);
        // Takes the whole list and the engine out under the lock, then destroys them after it is
        // released.
        live = g_movieLive;
        g_movieLive = nullptr;
        engine = g_movieEngine;
        g_movieEngine = nullptr;
        g_movieAlloc = nullptr;
        g_movieFree = nullptr;
    }
    while (live) {
        // The link must be read before the movie is deleted.
        MovieImpl* next = live->nextLive;
        movieDestroy(live);
        live = next;
    }
    if (engine)
        engine->release();
    // Setting the count to zero is enough, since ids beyond the count are never read.
    t_movieChosenCount = 0;
    t_movieError = "";
}

}  // namespace plat::video
