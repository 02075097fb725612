// The dynamic buffers' locking mode and the new-video-frame bytes: the
// full-screen movie player switches the buffers to their movie mode while it
// plays and marks each new movie frame it shows.
#pragma once

#include <cstdint>

// 1 while the dynamic buffers are in their movie mode, else 0.
extern int32_t QoBufferLockMovieMode;
// Switch 1 selects the movie mode, 0 the normal mode; the first argument is
// not used (callers pass -1).
void QoSetBufferLockMode(int32_t unused, int32_t movieMode);

// The new-video-frame byte and its three colour bytes, set to 255 by the
// movie player when it shows a new frame.
struct QoVideoFrameByteSet {
    uint8_t newFrame;
    uint8_t colour[3];
};
extern QoVideoFrameByteSet QoVideoFrameBytes;

void QoBufferLockModeResetForTests();
