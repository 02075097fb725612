// The sound system's records and operations that the engine core works
// with: sound-event records and their voice chains, music streams and their
// message slots, the sound output layer and the sound-off switch.
//
// The operations whose work belongs to the playing side of the sound system
// (advancing an event, releasing a voice chain, loading sound data, copying
// the listeners, the output layer's per-update step)
// go through QoSoundHooks, which the sound system installs at start-up; with
// no hook installed each does nothing and reports "nothing happened".
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qoservicethread.h"
#include "davade/qofile/qojobqueue.h"
#include "platform/audio.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

class QoSoundEventManager;
class OGGLoader;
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

// A message to a music stream. For a stop the loop byte carries the poster's
// marker (1 when all music stops); the stream does not read it.
struct QoMusicMessage {
    int32_t type;  // kQoMusicMessage...; -1 free
    QoSoundSample* track;
    float startOffset;  // carried, not used: tracks start at their beginning
    float volume;
    uint8_t cutscene;
    uint8_t loop;
};

enum : int32_t {
    kQoMusicMessageFree = -1,
    kQoMusicMessagePlay = 0,
    kQoMusicMessageCue = 1,
    kQoMusicMessageStop = 2,
    kQoMusicMessagePause = 3,
    kQoMusicMessageResume = 4,
    kQoMusicMessageVolume = 5,
};

// Stream states.
enum : int32_t {
    kQoMusicStreamIdle = 0,
    kQoMusicStreamPlaying = 1,
    kQoMusicStreamStarting = 2,
    kQoMusicStreamPaused = 3,
};

constexpr int32_t kQoMusicMessageSlots = 32;
constexpr int32_t kQoMusicBufferBytes = 176400;  // one second of 16-bit stereo at 44.1 kHz

// A message slot. It begins with a job record so that its address travels the
// stream's queue; the poster claims it by turning its type from -1, the
// stream thread frees it after handling.
struct QoMusicMessageSlot {
    QoBgProcJob job{};
    std::atomic<int32_t> type{kQoMusicMessageFree};
    QoMusicMessage message{};
};

class QoStreamingVoiceContext;

// A music stream: one track at a time decoded on the stream's own thread
// ("QoMusicStream") into three rotating buffers that feed one source voice.
// Other threads only post messages; the voice, the buffers and the loader
// are the stream thread's.
class QoMusicStream {
public:
    QoMusicStream() = default;
    ~QoMusicStream();  // ends the thread first
    QoMusicStream(const QoMusicStream&) = delete;
    QoMusicStream& operator=(const QoMusicStream&) = delete;

    // Carves the queue, the three buffers and the loader from the bump cursor
    // (null or 0: the C heap, given back by the destructor), creates the
    // events and starts the thread. False when something could not be had.
    bool Init(uintptr_t* cursor, int32_t queueParameter);
    // Claims a free slot for the message, queues it and wakes the thread: 1,
    // or 0 with "No room for a message!" when every slot is taken.
    int PostMessage(const QoMusicMessage& message);
    // 2 when a stop is waiting; 1 playing or paused; 2 when messages are
    // queued or the stream is starting; else 0.
    int32_t GetStatus() const;
    bool IsIdle() const;
    // True when a slot holds a message of this type.
    bool MessagePending(int32_t type) const;
    void SetState(int32_t value) { state.store(value); }
    float GetVolume() const { return volume.load(); }
    // Asks the thread to end and waits; true once it has ended.
    bool StopThread(uint32_t timeoutMs);

    int32_t threadSlot = -1;
    int32_t index = 0;
    QoMusicMessageSlot slots[kQoMusicMessageSlots];
    OGGLoader* loader = nullptr;
    plat::os::Handle bufferEvent = nullptr;   // "Buffer Req %d"
    plat::os::Handle messageEvent = nullptr;  // "Msg Requests %d"
    char bufferEventName[24] = {};
    char messageEventName[24] = {};
    plat::audio::SourceVoice* voice = nullptr;
    uint16_t nextBuffer = 0;
    uint8_t* buffers[3] = {};
    plat::audio::Buffer submit{};
    plat::audio::VoiceState voiceState{};
    uint8_t loop = 0;
    std::atomic<float> volume{0.0f};
    uint8_t cutscene = 0;
    std::atomic<int32_t> state{kQoMusicStreamIdle};
    QoStreamingVoiceContext* context = nullptr;
    QoJobQueue* queue = nullptr;

private:
    static uint32_t ThreadMain(void* argument);
    void ProcessMessages();
    void Start(QoSoundSample* track, uint8_t cutsceneTrack, float startOffset, uint8_t loopTrack, bool playNow,
               float startVolume);
    void Refill();
    void DestroyVoice();

    QoServiceThread thread_;
    QoBgProcJob** ring_ = nullptr;
    bool heap_ = false;
};

// The number of streams made so far (the next stream's index).
extern int32_t QoMusicStreamCount;
// Set by the music-off switch: messages reach the streams with volume 0.
extern std::atomic<uint8_t> QoMusicOff;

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
};

// Installs the hooks (copied); null removes them all.
void QoSoundSetHooks(const QoSoundHooks* hooks);

// The output layer's per-update step; 0 without a hook or output.
int32_t QoSoundOutputUpdate(QoSoundOutput* output, int32_t flags);
