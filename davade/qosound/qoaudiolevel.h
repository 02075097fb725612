// Audio levels: linear gains and decibels, the level keywords of the audio
// configuration, and stopping or pausing the music and sound streams by
// posting messages to them.
//
// The sound system is not built yet; the records these operations work on
// are kept to what they touch: the music player's two slots and the track
// being read from the configuration, a sound object's voices and the sound
// list. The streams are QoMusicStream records reached by message only.
#pragma once

#include "davade/qofile/qofpar.h"

#include <cstdint>

class QoMusicStream;

// -100 for a gain of 0 or less, 0 for 1 or more, else 20 log10(gain).
float QoLinearToDb(float gain);
// 0 for -100 dB or less, 1 for 0 dB or more, else 10^(dB / 20).
float QoDbToLinear(float decibels);

// ---------------------------------------------------------------------------
// The music player (the fields used here)

// One track of the music configuration.
struct QoMusicTrack {
    float duckLevel = 1.0f;
    float duckTime = 1.0f;  // seconds; read as given
    float attenuation = 1.0f;
    uint32_t flags = 0;
};

// Slot states.
enum : int32_t {
    kQoMusicSlotStopping = 0,
    kQoMusicSlotFree = 1,
    kQoMusicSlotCued = 3,
    kQoMusicSlotPlaying = 7,
};

// Slot k plays on music stream k of the sound-event manager.
struct QoMusicSlot {
    int32_t streamIndex = 0;
    QoMusicTrack* entries[2] = {};  // [0] the main track, [1] an overlay
    int32_t variants[2] = {};
    int32_t currentEntry = 0;
    int32_t state = kQoMusicSlotFree;
    float level = 1.0f;
    float volumeSent = 0.0f;
    float streamVolume = -1.0f;
    float fadeRate = 0.0f;
    float time = 0.0f;
    uint8_t stopAfterFade = 0;
    uint8_t further = 0;
};

struct QoMusicPlayer {
    QoMusicTrack* readTrack = nullptr;  // the track whose lines are being read
    QoMusicSlot slots[2];
    float globalAttenuation = 1.0f;
};

// The player the configuration keywords fill (null: none).
extern QoMusicPlayer* QoMusicPlayerGlobal;
// For both slots whose state is neither stopping nor free: posts stop
// (message 2, immediate flag set) to the slot's stream and frees the slot
// (state 1; time, current entry, both entries, fade rate and level 0).
// Returns 1.
int32_t QoMusicStopAll(QoMusicPlayer* player);

// ---------------------------------------------------------------------------
// Voices of sound objects

struct QoSoundVoice {
    int32_t sound = -1;  // what it plays, -1 nothing
    int32_t state = 0;   // 2, 3 cued; 6 starting; 7 playing
    QoMusicStream* stream = nullptr;
    uint8_t release = 0;       // stops once its level has faded out
    float targetLevel = 0.0f;  // level change per second
};

struct QoSoundObject {
    QoSoundVoice* voices = nullptr;
    int32_t voiceCount = 0;
};

// With sound on and voices present, for each of at most six voices playing
// `sound`: a voice in state 2 or 3 is stopped (stop posted to its stream,
// state 0); one in state 6 or 7 fades out (marked for release with target
// level -1.0) when bit 0 of flags is set, else is stopped. True when a voice
// was handled.
bool QoSoundStopVoices(QoSoundObject* object, int32_t sound, uint32_t flags);

// ---------------------------------------------------------------------------
// The sound list

struct QoSoundListEntry {
    QoSoundListEntry* next = nullptr;
    uint8_t marked = 0;
};
extern QoSoundListEntry* QoSoundList;  // first entry, null when empty

// Marks every sound of the list that is not marked yet, then posts stop
// (message 2, immediate flag set) to the streaming sound stream and to the
// first music stream. QoSoundResumeStreams (qosoundstreams.h) posts 4.
void QoSoundPauseStreams();

// ---------------------------------------------------------------------------
// The audio configuration's level keywords

// "DUCK" (level, then the duck time unconverted), "ATTENUATION" (of the
// track being read) and "GLOBALATTENUATION" (of the player). A negative
// level is in decibels: -100 or less gives 0, else 10^(level / 20); 0 or
// more is a linear factor. Nothing is stored without a player or track.
extern const QoFParCommand AudioConfigKeywords[];

void QoAudioLevelResetForTests();

// Stop message of the streams; its word carries the immediate flag.
constexpr int32_t kQoStreamMessageStop = 2;
