// The full-screen movie player: plays one movie to its end on the main
// thread through the normal engine frames, with optional subtitles, and puts
// the engine back afterwards; and the shut-down's close of the two stream
// slots' movies.
#pragma once

#include <cstdint>

// Option tags of QoPlayMovie. The list is pointer-sized words: a tag, then
// its values; kQoMovieEnd ends it.
enum : uintptr_t {
    kQoMovieEnd = 1,
    kQoMovieName = 2,         // const char*
    kQoMovieNoValueTag = 3,   // no value; not used
    kQoMovieAspect = 4,       // 0 .. 6 (4 to 6 are refused)
    kQoMovieSubtitles = 5,    // const char*: its extension becomes ".sub"
    kQoMovieSubOption = 6,    // the subtitle loader's option word
    kQoMovieFrameCheck = 7,   // int32_t (*)(): 0 go on, 1 stop now, 2 fade out and stop
    kQoMovieMemory = 8,       // address, size
    kQoMovieIgnoredTag = 10,  // one value; not used (so are 11, 12 and 17)
    kQoMovieVolume = 14,      // const float*: scales the volume
    kQoMovieNewFrame = 15,    // void (*)(): after each new movie frame
};

using QoMovieFrameCheck = int32_t (*)();
using QoMovieNewFrame = void (*)();

// Bytes of the movie memory the subtitles take.
constexpr uint32_t kQoMovieSubtitleBytes = 102400;

// 1 when the movie was played, 0 when it was not (no name, a refused aspect
// mode, a missing "FMVLEGAL.BIK", or a movie, memory or stream that would not
// open); every switch it changed is put back either way.
int32_t QoPlayMovie(const uintptr_t* options);

// Pauses and closes the movie of each stream slot that has one.
void QoFmvCloseAll();
