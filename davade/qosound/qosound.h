// The sound system's records and operations that the engine core works
// with: sound-event records and their voice chains, music streams and their
// message slots, the sound output layer and the sound-off switch.
//
// The operations whose work belongs to the playing side of the sound system
// (advancing an event, releasing a voice chain, loading sound data, copying
// the listeners, the output layer's per-update step, starting a music track)
// go through QoSoundHooks, which the sound system installs at start-up; with
// no hook installed each does nothing and reports "nothing happened".
#pragma once

#include "davade/qocore/qolist.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

class QoSoundEventManager;
struct QoAudioBank;    // an audio bank of streamed entries
struct QoSoundOutput;  // the sound output layer behind the sound-event manager

class Decorator;        // a voice effect of a playing voice's chain
class PositionalSFX;    // the decorator that places a voice in 3-D
struct QoSoundSample;   // an engine sample (qosoundfile.h)

// Distance attenuation of a voice: volume falls from 1 at `nearDist` to 0 at
// `farDist` by the curve `kind` (0 inverse square).
struct QoAttenuation {
    float nearDist = 2.0f;
    float farDist = 15.0f;
    int32_t kind = 0;
};

// What a playing voice asks of the pads' rumble each applied update.
struct QoSoundRumbleRequest {
    float onTime = 0.0f;  // seconds
    float fade = 0.0f;
    float hold = 0.0f;
    int32_t strength = 0;  // 0-255
};

// One voice of the engine's pool of 64 (the voice chain of a playing sound
// event). The stop request is written by the mixer thread's end-of-stream
// callback, hence atomic.
struct PlayingSFX {
    // Returns the sample's use count, deletes the decorators, frees the
    // source voice and clears the voice.
    void Release();

    std::atomic<int32_t> stop{0};  // the stop request: the next update ends the voice
    Decorator* decorators = nullptr;  // the chain's head
    int32_t voiceSlot = -1;           // its source-voice slot, -1 none
    QoSoundSample* sample = nullptr;
    int32_t started = 0;
    int8_t keepAlive = 0;  // frames left unless renewed; 0 a one-shot voice
    uint8_t holdsSample = 0;  // it took a use count of its sample
    PositionalSFX* positional = nullptr;
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QoAttenuation attenuation;
    QoSoundRumbleRequest rumble;
    float baseVolume = 1.0f;
    int32_t frequency = 0;
    float basePitch = 1.0f;
    Decorator* decoratorTail = nullptr;
    int32_t decoratorCount = 0;
    // The working copy of one update.
    struct {
        int32_t stop = 0;
        int8_t keepAlive = 0;
        float volume = 1.0f;
        int32_t frequency = 0;
        float pitch = 1.0f;
    } work;
    class QoSoundEvent* link = nullptr;  // the owning link; non-null while in use
};
using QoSoundVoiceChain = PlayingSFX;

constexpr int32_t kQoSoundEventFinished = 2;

// A sound-event record (the link of a playing voice): list links, its voice,
// the skip count and the skip interval. A link whose skip count is non-zero
// skips its apply step and counts down.
class QoSoundEvent : public CSListLink<QoSoundEvent> {
public:
    // Advances the playing event and its decorators; kQoSoundEventFinished
    // once it has finished, else 0.
    int32_t Update(float frameTime);

    PlayingSFX* voiceChain = nullptr;
    uint32_t data0 = 0;  // the skip count
    uint32_t data1 = 0;  // the skip interval
};
using PlayingSFXLink = QoSoundEvent;

// ---------------------------------------------------------------------------
// Music streams

struct QoMusicMessage {
    int32_t code;
    int32_t word;
    float value;
};
static_assert(sizeof(QoMusicMessage) == 12);

constexpr int32_t kQoMusicMessageSlots = 32;

class QoMusicStream {
public:
    // Queues the message in a free slot under the stream's lock and wakes the
    // stream's thread. Prints "No room for a message!" and returns 0 when all
    // slots are taken; 1 when queued.
    int PostMessage(const QoMusicMessage& message);

    plat::os::RecursiveMutex lock;
    QoMusicMessage messages[kQoMusicMessageSlots] = {};
    uint8_t messageUsed[kQoMusicMessageSlots] = {};
    // The stream thread's wake-ups, when it has one.
    plat::os::Handle semaphore = nullptr;
    plat::os::Handle wakeEvent = nullptr;
};

// Result codes of QoMusicPlay.
enum : intptr_t {
    kQoMusicNoPlayer = -1,  // no player, or sound off
    kQoMusicNoTrackData = -2,
    kQoMusicNotInBank = -3,
    kQoMusicNoFreeStream = -5,
};

// Starts a streamed track of the bank on a free music stream: the stream's
// address, or a negative code.
intptr_t QoMusicPlay(QoAudioBank* bank, int32_t entry, int32_t flag);

// ---------------------------------------------------------------------------
// Start-up. The sound system is not built yet: its start-up makes no sound
// system object, so nothing starts its update.

// Starts the sound system with its permanent data from the start-up block.
void QoSoundInitV(uintptr_t* cursor, uintptr_t* end, int32_t value, int32_t kind);
// Hands the sound system a memory area for its samples.
void QoSoundSetSampleMemory(void* area, uint32_t size);
// Starts the sound system object's update (1) when the object exists and its
// start-up was not suppressed.
void QoSoundStartUpdate(int32_t start);

// Audio traces: formatted behind "AudioDebug  : " and written nowhere.
void QoSoundTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// Switches and hooks

void QoSoundSetOff(int32_t off);
int32_t QoSoundIsOff();

struct QoSoundHooks {
    int32_t (*eventUpdate)(QoSoundEvent* event, float frameTime);
    void (*voiceChainRelease)(QoSoundVoiceChain* chain);
    // Returns non-zero when it loaded or unloaded something.
    int32_t (*loadData)(QoSoundEventManager* manager);
    void (*updateListeners)(QoSoundEventManager* manager);
    int32_t (*outputUpdate)(QoSoundOutput* output, int32_t flags);
    intptr_t (*musicPlay)(QoAudioBank* bank, int32_t entry, int32_t flag);
};

// Installs the hooks (copied); null removes them all.
void QoSoundSetHooks(const QoSoundHooks* hooks);

// The output layer's per-update step; 0 without a hook or output.
int32_t QoSoundOutputUpdate(QoSoundOutput* output, int32_t flags);
