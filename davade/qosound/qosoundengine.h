// The engine's sound layer: one QoSoundEventManager (qosoundevent.h) that owns
// the audio device, the 64 voices (PlayingSFX) with their links, the 1600
// engine samples and the listeners, and the game-level entry points that
// play samples on it.
//
// A voice is free (no link), then playing (linked, source voice created and
// started at its first apply), then stopping (a stop request from a stop
// call, its keep-alive running out, a decorator or the end of a one-shot
// stream) and freed by the next update. Every update applies pitch, volume
// and output matrix of each voice in an operation set of its own (1 to 64)
// and commits them all together. Nothing is allocated while sounds play:
// voices, links, source-voice slots and callbacks come from pools of 64.
#pragma once

#include "davade/qocore/qosoundevent.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundfile.h"
#include "platform/audio_spatial.h"

#include <cstdint>

// A voice effect in a voice's chain. Update returns 2 when the decorator is
// done (it is then removed and deleted), else 0.
class Decorator {
public:
    virtual ~Decorator() = default;
    virtual int32_t Update(PlayingSFX* voice, float frameTime) = 0;

    Decorator* next = nullptr;
    Decorator* prev = nullptr;
};

// The source-voice settings of the voice's slot; null without a slot.
plat::audio::DspSettings* QoSoundVoiceDsp(PlayingSFX* voice);

// Appends the decorator to the voice's chain (a PositionalSFX goes first).
void QoSoundAddDecorator(PlayingSFX* voice, Decorator* decorator);

// The keep-alive frame count of keep-alive voices (6 until set).
void QoSoundSetKeepAliveFrames(int32_t count);
// seconds x 30, truncated: 0.25 s gives 7 frames.
void QoSoundSetKeepAliveTime(float seconds);
int32_t QoSoundKeepAliveFrames();

// Sets the stop request of every active voice whose keep-alive is 0.
void QoSoundStopOneShots();
// Listener `index` (0-3) follows the matrix; null clears it.
void QoSoundSetListener(const float* matrix, int32_t index);
// Stores the track value unless sound is off.
void QoSoundSetTrackValue(int32_t sampleIndex, int32_t value);

// Game-level contracts.
// Registers a sample file: the engine index that stands for it (a name
// already registered, ignoring case, gets its index again); -1 when the table
// is full or no engine exists. Music tracks (music non-zero) are registered
// first. A null name closes the batch (returns -1).
int32_t QoSoundRegisterSample(const char* name, int32_t music);
// Play routines of the sound objects: volume 0-16383; rumble 1-4 gives the
// request's on-time, strength, hold and fade (null none). The voice index,
// or -1.
int32_t QoSoundPlayLooping(int32_t sampleIndex, int32_t voiceIndex, const float* position,
                           int32_t frequency, int32_t volume, const float* rumble);
int32_t QoSoundPlayOneShot(int32_t sampleIndex, const float* position, int32_t frequency,
                           int32_t volume, const float* rumble);
// Plays sample `sampleIndex` at a position (x, y, z; null: not placed) with
// volume 0-16383 at `frequency` Hz (0 or less: the sample's own rate). With
// an active voice index other than -1 that voice is placed at the position
// and renewed (QoSoundPlayLooping's renewal) instead of a new voice being
// started; otherwise a new voice starts, keep-alive when `keepAlive` is
// non-zero. The voice index, or -1 when sound is off, the index is outside the
// sample table, the sample holds no loaded data or no voice plays.
int32_t QoSoundPlayAt(const float* position, int32_t sampleIndex, int32_t volume, int32_t frequency,
                      int32_t activeIndex, int32_t keepAlive);
// A new one-shot voice at the position: QoSoundPlayAt with no active voice;
// the fourth argument is not used. -1 when sound is off.
int32_t QoSoundPlaySimple(const float* position, int32_t sampleIndex, int32_t volume,
                          int32_t unused, int32_t frequency);
// True while voice `index` plays.
bool QoSoundVoiceActive(int32_t index);
// The sound objects' stop-voice call: does nothing.
void QoSoundStopVoice(int32_t index);
// The attenuation the next play calls hand on.
void QoSoundSetCurrentAttenuation(float farDist, float nearDist, int32_t model);

// Counts of what the play notifications saw (the last sample and flag).
struct QoSoundPlayNote {
    int32_t plays;
    const QoSoundSample* sample;
    int32_t keepAlive;
};
extern QoSoundPlayNote QoSoundLastPlay;

// Shuts down and deletes the engine QoSoundInitV made; resets the pools and
// switches.
void QoSoundEngineResetForTests();
