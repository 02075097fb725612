#include "davade/qosound/qosoundstreams.h"

#include "davade/qosound/qoaudiolevel.h"
#include "davade/qosound/qosound.h"

constinit QoMusicStream* QoSoundStreamingStream = nullptr;
constinit QoMusicStream* QoSoundFirstMusicStream = nullptr;
constinit QoSoundSwitchRecord QoSoundSwitches = {};

namespace {

void SoundStreamsSend(int32_t code) {
    const QoMusicMessage message = {code, nullptr, 0.0f, 0.0f, 0, 0};
    for (QoMusicStream* stream : {QoSoundStreamingStream, QoSoundFirstMusicStream})
        if (stream)
            stream->PostMessage(message);
}

}  // namespace

void QoSoundSuspendStreams() {
    for (QoSoundListEntry* e = QoSoundList; e; e = e->next)
        e->marked = 1;
    SoundStreamsSend(kQoStreamMessageSuspend);
}

void QoSoundResumeStreams() { SoundStreamsSend(kQoStreamMessageResume); }

void QoSoundStreamsResetForTests() {
    QoSoundStreamingStream = nullptr;
    QoSoundFirstMusicStream = nullptr;
    QoSoundSwitches = {};
}
