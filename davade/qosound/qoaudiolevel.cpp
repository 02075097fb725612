#include "davade/qosound/qoaudiolevel.h"

#include "davade/qocore/qosoundevent.h"
#include "davade/qomath/qofastlog.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundstreams.h"

constinit QoMusicPlayer* QoMusicPlayerGlobal = nullptr;
constinit QoSoundListEntry* QoSoundList = nullptr;

namespace {

constexpr int32_t kAudioLevelMaxVoices = 6;

void AudioLevelPostStop(QoMusicStream* stream) {
    if (stream)
        stream->PostMessage(QoMusicMessage{kQoStreamMessageStop, nullptr, 0.0f, 0.0f, 0, 1});
}

// A configuration level: negative values are decibels.
float AudioLevelFromConfig(float value) {
    if (value >= 0.0f)
        return value;
    return value <= -100.0f ? 0.0f : QoPow10Fast(value / 20.0f);
}

QoMusicTrack* AudioLevelReadTrack() {
    return QoMusicPlayerGlobal ? QoMusicPlayerGlobal->readTrack : nullptr;
}

void AudioLevelDuck(QoFPar* reader) {
    const float level = AudioLevelFromConfig(QoFParGetExpr(reader));
    const float time = QoFParGetExpr(reader);
    if (QoMusicTrack* track = AudioLevelReadTrack()) {
        track->duckLevel = level;
        track->duckTime = time;
    }
}

void AudioLevelAttenuation(QoFPar* reader) {
    const float level = AudioLevelFromConfig(QoFParGetExpr(reader));
    if (QoMusicTrack* track = AudioLevelReadTrack())
        track->attenuation = level;
}

void AudioLevelGlobalAttenuation(QoFPar* reader) {
    const float level = AudioLevelFromConfig(QoFParGetExpr(reader));
    if (QoMusicPlayerGlobal)
        QoMusicPlayerGlobal->globalAttenuation = level;
}

}  // namespace

constinit const QoFParCommand AudioConfigKeywords[] = {
    {"DUCK", AudioLevelDuck},
    {"ATTENUATION", AudioLevelAttenuation},
    {"GLOBALATTENUATION", AudioLevelGlobalAttenuation},
    {nullptr, nullptr},
};

float QoLinearToDb(float gain) {
    if (gain <= 0.0f)
        return -100.0f;
    if (gain >= 1.0f)
        return 0.0f;
    return 20.0f * QoLog10Fast(gain);
}

float QoDbToLinear(float decibels) {
    if (decibels <= -100.0f)
        return 0.0f;
    if (decibels >= 0.0f)
        return 1.0f;
    return QoPow10Fast(decibels / 20.0f);
}

int32_t QoMusicStopAll(QoMusicPlayer* player) {
    if (!player)
        return 1;
    QoSoundEventManager* manager = QoSoundEventManager::Get();
    for (QoMusicSlot& slot : player->slots) {
        if (slot.state == kQoMusicSlotStopping || slot.state == kQoMusicSlotFree)
            continue;
        if (manager && slot.streamIndex >= 0 && slot.streamIndex < 2)
            AudioLevelPostStop(manager->music[slot.streamIndex]);
        slot.state = kQoMusicSlotFree;
        slot.time = 0.0f;
        slot.currentEntry = 0;
        slot.entries[0] = nullptr;
        slot.entries[1] = nullptr;
        slot.fadeRate = 0.0f;
        slot.level = 0.0f;
    }
    return 1;
}

bool QoSoundStopVoices(QoSoundObject* object, int32_t sound, uint32_t flags) {
    if (QoSoundIsOff() || !object || !object->voices || object->voiceCount <= 0)
        return false;
    bool handled = false;
    int32_t seen = 0;
    for (int32_t i = 0; i < object->voiceCount && seen < kAudioLevelMaxVoices; ++i) {
        QoSoundVoice& voice = object->voices[i];
        if (voice.sound != sound)
            continue;
        ++seen;
        const bool cued = voice.state == 2 || voice.state == 3;
        const bool playing = voice.state == 6 || voice.state == 7;
        if (playing && (flags & 1)) {
            voice.release = 1;
            voice.targetLevel = -1.0f;
            handled = true;
        } else if (cued || playing) {
            AudioLevelPostStop(voice.stream);
            voice.state = 0;
            handled = true;
        }
    }
    return handled;
}

void QoSoundPauseStreams() {
    for (QoSoundListEntry* e = QoSoundList; e; e = e->next)
        if (!e->marked)
            e->marked = 1;
    AudioLevelPostStop(QoSoundStreamingStream);
    AudioLevelPostStop(QoSoundFirstMusicStream);
}

void QoAudioLevelResetForTests() {
    QoMusicPlayerGlobal = nullptr;
    QoSoundList = nullptr;
}
