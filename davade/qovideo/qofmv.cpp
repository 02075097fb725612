/*
 * Holds the stream and buffer tables, fills the stream slots at start-up and registers the action
 * that deletes them; pausing or closing a movie only sets a field on its handle.
 */
#include "davade/qovideo/qofmv.h"

#include "davade/qocore/qostaticinit.h"

#include <new>

// Constant initialisation leaves no run-time initialiser that could clear slots a start-up step
// has already filled.
constinit QoFmvStreamBink* QoFmvStreams[kQoFmvStreamSlots] = {};
constinit QoFmvBuffer QoFmvBuffers[kQoFmvStreamSlots] = {};

namespace {

void QoFmvStreamsRelease() {
    for (QoFmvStreamBink*& stream : QoFmvStreams) {
        delete stream;
        stream = nullptr;
    }
}

}  // namespace

void QoFmvBuffersInit() {
    for (QoFmvBuffer& buffer : QoFmvBuffers)
        buffer.flag = 0;
}

void QoFmvStreamsCreate() {
    for (QoFmvStreamBink*& stream : QoFmvStreams)
        stream = new (std::nothrow) QoFmvStreamBink{};
    QoStaticExitAdd("QoFmvStreamBink", QoFmvStreamsRelease);
}

void BinkPause(QoBinkVideo* video, int32_t pause) {
    if (video)
        video->paused = pause;
}

void BinkClose(QoBinkVideo* video) {
    if (video)
        video->closed = 1;
}

void QoFmvInitSystem(uintptr_t*, uintptr_t*) {}
