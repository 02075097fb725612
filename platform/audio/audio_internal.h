// Inside the audio module: the voice record the mixer works on, the mixer's
// per-block work and the sinks. Only platform/audio/ includes this.
#pragma once

#include "platform/audio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat::audio::detail {

class EngineImpl;

// Sample layouts a voice plays.
enum class SampleKind : uint8_t { U8, S16, F32 };

// One queued buffer, checked and turned into frame bounds at submission.
struct QueuedBuffer {
    const uint8_t* data = nullptr;
    void* context = nullptr;
    uint32_t flags = 0;
    uint32_t playBegin = 0;
    uint32_t playEnd = 0;
    uint32_t loopBegin = 0;
    uint32_t loopEnd = 0;
    uint32_t loopCount = 0;
};

// Changes held under one operation-set number until it is committed.
struct HeldSet {
    uint32_t set = 0;
    uint8_t has = 0;  // kHeld* bits
    uint8_t run = 0;  // 1 start, 0 stop
    float ratio = 1.0f;
    float volume = 1.0f;
    float matrix[kMaxSourceChannels * kMixChannels] = {};
};
constexpr uint8_t kHeldRatio = 1;
constexpr uint8_t kHeldVolume = 2;
constexpr uint8_t kHeldMatrix = 4;
constexpr uint8_t kHeldRun = 8;

// What the mixer tells a voice's callback after a block.
enum class EventKind : uint8_t {
    PassStart,
    PassEnd,
    StreamEnd,
    BufferStart,
    BufferEnd,
    LoopEnd,
};

class SourceVoiceImpl;

struct Event {
    SourceVoiceImpl* voice;
    EventKind kind;
    uint32_t value;
    void* context;
};

// The voice. Everything below `callback` is guarded by the engine's mixer lock.
class SourceVoiceImpl final : public SourceVoice {
public:
    SourceVoiceImpl(EngineImpl* engine, const WaveFormat& format, SampleKind kind, float maxRatio,
                    VoiceCallback* callback);

    Result start(uint32_t flags, uint32_t operationSet) override;
    Result stop(uint32_t flags, uint32_t operationSet) override;
    Result submitBuffer(const Buffer* buffer, const void* packetTable) override;
    Result setFrequencyRatio(float ratio, uint32_t operationSet) override;
    Result setVolume(float volume, uint32_t operationSet) override;
    Result setOutputMatrix(MasteringVoice* destination, uint32_t sourceChannels,
                           uint32_t destinationChannels, const float* levels, size_t levelCount,
                           uint32_t operationSet) override;
    void getState(VoiceState* state) const override;
    void destroy() override;

    // Under the mixer lock: the held changes of one set (or all) applied in
    // the order the sets were first used.
    void commitHeld(uint32_t operationSet);

    EngineImpl* const engine;
    VoiceCallback* const callback;
    const SampleKind sampleKind;
    const uint32_t channels;
    const uint32_t blockAlign;
    const uint32_t sampleRate;
    const float maxRatio;
    std::atomic<bool> dead{false};

    bool started = false;
    float ratio = 1.0f;
    float volume = 1.0f;
    float matrix[kMaxSourceChannels * kMixChannels] = {};

    QueuedBuffer queue[kMaxQueuedBuffers];
    uint32_t queueHead = 0;
    uint32_t queueCount = 0;
    // Read position in the current buffer: frame index in the high 32 bits,
    // the fraction of a frame in the low 32.
    uint64_t position = 0;
    uint32_t loopsLeft = 0;  // of the current buffer; kLoopInfinite never counts down
    bool bufferStarted = false;
    uint64_t samplesPlayed = 0;

    HeldSet held[kMaxHeldSets];
    uint32_t heldCount = 0;

private:
    HeldSet* heldFor(uint32_t operationSet);
    void apply(const HeldSet& change);
    // Under the lock: applies the change at once (set 0) or holds it.
    Result change(uint32_t operationSet, const HeldSet& change);
};

// ---------------------------------------------------------------------------
// Mixer (mixer.cpp)

// Frames one mix block holds at most; longer pulls are cut into blocks.
constexpr uint32_t kBlockFrames = 1024;

// Bytes a started voice lacks for `frames` output frames (0 when its queue
// holds enough).
uint32_t mixBytesRequired(const SourceVoiceImpl& voice, uint32_t frames);

// Plays `frames` frames of the voice, adding them into `stereo` (interleaved
// left, right) through its matrix folded to two channels, and appends the
// events the block produced. `scratch` holds kBlockFrames x 2 floats.
void mixVoice(SourceVoiceImpl& voice, float* stereo, uint32_t frames, float* scratch,
              std::vector<Event>& events);

// ---------------------------------------------------------------------------
// Sinks (sinks.cpp)

class Sink {
public:
    virtual ~Sink() = default;
    virtual SinkKind kind() const = 0;
    virtual ManualSink* manual() { return nullptr; }
};

// Opens the sink for `kind` pulling from `engine`: Automatic and Sdl may give
// a null sink when SDL's audio will not start.
std::unique_ptr<Sink> openSink(SinkKind kind, EngineImpl* engine);

// ---------------------------------------------------------------------------
// Engine (engine.cpp)

// Mixes `frames` stereo frames into `out` on the calling thread and calls the
// voice callbacks of each block. The sinks' one entry into the engine.
void enginePull(EngineImpl* engine, float* out, uint32_t frames);

}  // namespace plat::audio::detail
