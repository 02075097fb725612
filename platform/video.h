// Movies: the calls the engine's video streams make on a movie file (open,
// frame by frame decoding into frame buffers, timing, sound tracks, copies
// into 32-bit pixels).
//
// The game's own movies cannot be decoded here: every ".bik" file, and every
// file that is not in the small raw format below, fails to open with
// "video format not supported", and the callers skip the movie. The raw
// format "QMV1" exists so that the players above this layer can be run and
// tested; nothing ships in it. A QMV1 file, little-endian throughout:
//
//   header   "QMV1", width, height, frame count, frame rate numerator,
//            frame rate denominator, flags (bit 0: the frames carry an alpha
//            plane), track count: eight 32-bit words
//   tracks   per sound track: id, channels (1 or 2), sample rate: three
//            32-bit words each
//   frames   per frame: the Y plane (width x height bytes), the Cr and Cb
//            planes (each (width + 1) / 2 x (height + 1) / 2 bytes), the A
//            plane when the movie has alpha (width x height bytes), then per
//            track a 32-bit count of sample frames and that many 16-bit
//            signed samples per channel, interleaved.
//
// Frames are numbered from 1. A movie starts at frame 1; doFrame decodes the
// current frame into a frame buffer, nextFrame moves on. The time of each
// frame comes from the frame rate and the platform clock (os::clockNow, so the
// test clock drives it too), counted from the first frame decoded after
// opening or after gotoFrame, with paused time left out.
//
// The whole file is read when the movie opens (the read buffer is always
// full). A file that ends early, or whose frame data is damaged, still opens
// if its header is sound: reaching a frame that is not (wholly) in the file
// sets the movie's read-error flag, and that frame is not decoded.
//
// Threads: open and close may be called on any thread; the calls on one movie
// must not run at the same time (the callers hold the movie's stream lock).
// Calls on a null or closed movie do nothing and answer false or 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::audio {
class Engine;
}

namespace plat::video {

// ---------------------------------------------------------------------------
// Open flags

constexpr uint32_t kOpenFrameBuffers = 0x400;  // the caller supplies the frame buffers
constexpr uint32_t kOpenSoundTracks = 0x4000;  // play the tracks chosen with setSoundTracks

constexpr uint32_t kMaxTracks = 8;              // sound tracks a file may carry
constexpr uint32_t kMaxChosenTracks = 16;       // track ids setSoundTracks keeps
constexpr uint32_t kMaxDimension = 4096;        // width and height: 1 .. 4096
constexpr uint32_t kFrameBufferCount = 2;       // frame buffers of every movie
constexpr int32_t kFullVolume = 32768;          // setVolume: 0 silent .. 32768 as recorded
constexpr uint64_t kMaxFileBytes = 256u << 20;  // larger files do not open

// The handle of an open movie. The fields are the movie's; callers read them.
struct Movie {
    uint32_t width;
    uint32_t height;
    uint32_t frames;                // frame count
    uint32_t frameNum;              // the current frame, 1 .. frames
    uint32_t readError;             // non-zero once a frame could not be read; it stays set
    uint32_t numTracks;             // sound tracks in the file
    uint32_t firstTrackId;          // id of the file's first track, 0 when it has none
    uint32_t trackIds[kMaxTracks];  // ids of the file's tracks, in file order
};

// Opens a movie. Answers null on failure, and lastError() says why: "file
// not found", "video format not supported", "movie file too large" or "out of
// memory". With kOpenSoundTracks the movie plays those tracks chosen by the
// last setSoundTracks on this thread that the file carries (none when the
// choice was empty); without it, the file's first track. Tracks play through
// source voices of the sound system (setSoundSystem); without one the movie
// is silent. A new movie plays (it is not paused) and its volume is full.
Movie* open(const char* path, uint32_t flags);
// The reason the last open on this thread failed; "" after a successful open.
const char* lastError();
// Stops the movie's sound and frees it; the handle is gone afterwards.
void close(Movie* movie);

// The sound engine movies opened from now on play through (it needs a
// mastering voice); null: movies are silent. The engine is held until it is
// replaced; each movie with sound holds it until it is closed.
void setSoundSystem(audio::Engine* engine);

// Where the buffers of movies opened from now on come from (the file's bytes,
// the frame index and the movie's own frame buffers). Every one of them is
// taken while the movie opens and given back while it closes, on the threads
// that call open and close. Blocks must be aligned to 8 bytes. Null for both:
// the process heap.
using AllocFunction = void* (*)(size_t bytes);
using FreeFunction = void (*)(void* block);
void setMemory(AllocFunction alloc, FreeFunction free);

// The track ids the next movies opened on this thread with kOpenSoundTracks
// play (at most kMaxChosenTracks are kept; count 0: none). The choice stays
// until it is set again.
void setSoundTracks(uint32_t count, const uint32_t* trackIds);

// The volume of one of the playing tracks, 0 .. kFullVolume (clamped). False
// when the movie does not play that track.
bool setVolume(Movie* movie, uint32_t trackId, int32_t volume);

// Pauses (true) or resumes (false) the movie's clock and sound. Answers the
// pause state after the call (false for a null movie).
bool pause(Movie* movie, bool paused);

// True while the next frame is not yet due: the movie is paused, or the
// clock has not reached the next frame's time. False before the first frame
// has been decoded (the first frame is due at once).
bool wait(Movie* movie);

// Decodes the current frame into the next frame buffer, which then becomes
// the current one, and queues the frame's sound. False when the frame is not
// in the file (the read-error flag is set) or when the caller's frame buffer
// for it has not been registered.
bool doFrame(Movie* movie);

// Moves to the next frame; from the last frame it goes back to frame 1.
// Sets the read-error flag when the new frame is not in the file.
bool nextFrame(Movie* movie);

// True when the movie has fallen behind by more than a frame: the frame after
// the next one is due already, so the next one should be decoded and not
// shown.
bool shouldSkip(Movie* movie);

// Makes `frame` (clamped to 1 .. frames) the current frame; its time is
// counted afresh from the next doFrame. The flags are not used.
bool gotoFrame(Movie* movie, uint32_t frame, uint32_t flags = 0);

struct Realtime {
    uint32_t frameNum;
    uint32_t frameRate;  // frames per frameRateDiv seconds
    uint32_t frameRateDiv;
    uint32_t readBufferSize;
    uint32_t readBufferUsed;
};
bool realtime(Movie* movie, Realtime* out);

struct Summary {
    uint32_t totalFrames;
    uint32_t frameRate;
    uint32_t frameRateDiv;
};
bool summary(Movie* movie, Summary* out);

// Background reading: 1 suspends it, 2 resumes it. The movie's file is wholly
// read when it opens, so this only records the state. False for other values.
constexpr uint32_t kIoSuspend = 1;
constexpr uint32_t kIoResume = 2;
bool backgroundIO(Movie* movie, uint32_t control);

// ---------------------------------------------------------------------------
// Frame buffers

// One 8-bit plane: the first byte of the top row and the distance between rows.
struct Plane {
    uint8_t* data;
    uint32_t pitch;
};

struct FrameBufferPlanes {
    Plane y, cr, cb, a;  // a only when the movie has alpha
};

// The frame buffers of a movie: the Y and A planes are yaWidth x yaHeight,
// the Cr and Cb planes (half resolution, rounded up) cWidth x cHeight.
struct FrameBuffers {
    uint32_t count;  // kFrameBufferCount
    uint32_t yaWidth, yaHeight;
    uint32_t cWidth, cHeight;
    uint32_t hasAlpha;
    uint32_t next;    // the buffer doFrame decodes into next
    int32_t current;  // the buffer holding the current picture, -1 before the first doFrame
    FrameBufferPlanes buffers[kFrameBufferCount];
};

// Describes the movie's frame buffers: the planes registered by the caller
// (kOpenFrameBuffers; null until registered) or the movie's own.
bool frameBuffersInfo(Movie* movie, FrameBuffers* out);

// Hands the movie the caller's planes (a movie opened with kOpenFrameBuffers
// only). Only the planes are taken from `buffers`. A buffer whose planes are
// all null is one the caller has taken back; otherwise every plane the movie
// has must be given, with a pitch at least its width. False (and nothing
// changes) on anything else.
bool registerFrameBuffers(Movie* movie, const FrameBuffers* buffers);

struct Rect {
    int32_t left, top, width, height;
};

// The parts of the current picture that changed with the last doFrame: the
// whole frame once a frame has been decoded, nothing before. Writes up to
// `capacity` rectangles and answers how many there are. The flags are not used.
uint32_t dirtyRects(Movie* movie, uint32_t flags, Rect* out, uint32_t capacity);

// ---------------------------------------------------------------------------
// Copies into 32-bit pixels

constexpr uint32_t kCopyFormatMask = 0xF;
constexpr uint32_t kCopyBgra32 = 3;          // bytes B, G, R, A; the only format
constexpr uint32_t kCopyBt601 = 0x00080000;  // video-range BT.601 colours; the only conversion
constexpr uint32_t kCopyAll = 0x80000000;    // every pixel asked for; the only mode
constexpr uint32_t kCopyEngine = kCopyAll | kCopyBt601 | kCopyBgra32;
static_assert(kCopyEngine == 0x80080003u);

// Converts the current picture (or the part `source` names) into 32-bit BGRA
// pixels at (destX, destY) of the destination: destHeight rows of destPitch
// bytes. Alpha comes from the A plane, else 255. False, copying nothing, when
// there is no picture yet, the format is not kCopyBgra32, the source is not
// inside the frame or the destination cannot hold it.
bool copyToBuffer(Movie* movie, void* dest, uint32_t destPitch, uint32_t destHeight, uint32_t destX,
                  uint32_t destY, uint32_t flags, const Rect* source = nullptr);

// Closes every movie still open and forgets the sound system, the memory
// functions, and this thread's track choice and error.
void resetForTests();

}  // namespace plat::video
