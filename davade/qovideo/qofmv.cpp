#include "davade/qovideo/qofmv.h"

constinit QoFmvStreamBink* QoFmvStreams[kQoFmvStreamSlots] = {};

void BinkPause(QoBinkVideo* video, int32_t pause) {
    if (video)
        video->paused = pause;
}

void BinkClose(QoBinkVideo* video) {
    if (video)
        video->closed = 1;
}

void QoFmvInitSystem(uintptr_t*, uintptr_t*) {}
