// Full-motion video streams: the engine's two video slots and the calls the
// engine makes on an open video.
#pragma once

#include <cstdint>

// An open video of the video library.
struct QoBinkVideo {
    int32_t paused;
    int32_t closed;
};

// Pauses (1) or resumes (0) playback.
void BinkPause(QoBinkVideo* video, int32_t pause);
// Closes the video; the handle must not be used afterwards.
void BinkClose(QoBinkVideo* video);

// A video stream in one of the engine's video slots.
struct QoFmvStreamBink {
    QoBinkVideo* video;  // the open video, null when none
};

// Start-up of the video system: the video textures and the movie material,
// from the start-up block. Nothing is made yet.
void QoFmvInitSystem(uintptr_t* cursor, uintptr_t* end);

constexpr int32_t kQoFmvStreamSlots = 2;
extern QoFmvStreamBink* QoFmvStreams[kQoFmvStreamSlots];

// A video frame buffer of one of the two slots.
struct QoFmvBuffer {
    uint8_t flag;
};
extern QoFmvBuffer QoFmvBuffers[kQoFmvStreamSlots];

// Start-up steps, before the entry point: the two frame buffers are cleared;
// the two streams are made on the ordinary heap (a slot stays null when the
// heap has no room) and are deleted again by their exit action.
void QoFmvBuffersInit();
void QoFmvStreamsCreate();
