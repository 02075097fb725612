/*
 * Keeps the movie-mode switch and the video-frame bytes as globals; a non-zero mode is stored as
 * 1.
 */
#include "davade/qo3d/qobufferlockmode.h"

int32_t QoBufferLockMovieMode = 0;
QoVideoFrameByteSet QoVideoFrameBytes = {};

void QoSetBufferLockMode(int32_t, int32_t movieMode) { QoBufferLockMovieMode = movieMode ? 1 : 0; }

void QoBufferLockModeResetForTests() {
    QoBufferLockMovieMode = 0;
    QoVideoFrameBytes = {};
}
