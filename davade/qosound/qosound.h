// The sound system's records and operations that the engine core and the
// game's sample sequences work with: sound-event records and their voice
// chains, music streams and their message slots, the sound output layer, the
// sound-off switch and the sound interface's sample records.
//
// The operations whose work belongs to the playing side of the sound system
// (advancing an event, releasing a voice chain, loading sound data, copying
// the listeners, the output layer's per-update step, starting a music track)
// go through QoSoundHooks, which the sound system installs at start-up; with
// no hook installed each does nothing and reports "nothing happened".
#pragma once

#include "davade/qocore/qolist.h"
#include "platform/os.h"

#include <cstdint>

class QoSoundEventManager;
struct QoAudioBank;    // an audio bank of streamed entries
struct QoSoundOutput;  // the sound output layer behind the sound-event manager

// The decorator chain of a playing sound event.
struct QoSoundVoiceChain {
    // Destroys the chain's decorators, frees its voice slot and clears it.
    void Release();

    int32_t stop = 0;  // 1 asks the chain to stop
    void* decorators = nullptr;
    int32_t voiceSlot = -1;
};

constexpr int32_t kQoSoundEventFinished = 2;

// A sound-event record: list links, the event's voice chain, two words.
class QoSoundEvent : public CSListLink<QoSoundEvent> {
public:
    // Advances the playing event and its decorators; kQoSoundEventFinished
    // once it has finished, else 0.
    int32_t Update(float frameTime);

    QoSoundVoiceChain* voiceChain = nullptr;
    uint32_t data0 = 0;
    uint32_t data1 = 0;
};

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

// ---------------------------------------------------------------------------
// The sound interface's sample records

// Each sample record names the sequence it belongs to; a number above 239
// (read unsigned, so also a negative one) means none.
struct SoundSample {
    int16_t sequence = -1;
};

// Installs the sample records (null: none loaded).
void SoundSampleTableSet(SoundSample* samples, int32_t count);
int32_t SoundSampleTablePresent();
// The record of a sample index, null outside the table or without one.
SoundSample* SoundSampleAt(int32_t index);
