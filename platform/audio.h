// Sound output: an engine object with one mastering voice and any number of
// source voices that play caller-owned PCM buffers, mixed on a pull model and
// sent to a sink (an SDL audio device, a real-time null sink, or a manual sink
// that tests drive). 3-D panning is in platform/audio_spatial.h.
//
// The mix runs at 48 kHz with six channels (front left, front right, centre,
// low frequency, back left, back right); the sinks are stereo, so the six
// channels are folded to two on the way out.
//
// Threads: the mastering voice is created and destroyed, and the engine
// released, on the main thread (the SDL sink starts and stops SDL's audio
// there). Source voices are created, changed and destroyed from any thread. The
// mixer runs on the sink's thread (SDL's audio thread, the null sink's own
// thread, or the caller of ManualSink::render) and calls the voice callbacks
// there, outside its lock: a callback may submit buffers or change voices.
// Changes made with an operation set other than 0 are held until
// commitChanges(), which applies them together between two mix blocks.
#pragma once

#include "platform/com.h"

#include <cstddef>
#include <cstdint>

namespace plat::audio {

using Result = com::Result;
constexpr Result kOk = 0;
// A call with arguments the engine refuses (bad format, region outside the
// buffer, full queue, missing mastering voice...). Nothing changes.
constexpr Result kInvalidCall = int32_t(0x88AD0001u);
// A format this engine does not play (xWMA, XMA2, unknown tags).
constexpr Result kUnsupported = int32_t(0x88AD0002u);

// ---------------------------------------------------------------------------
// The mix

constexpr uint32_t kMixRate = 48000;
constexpr uint32_t kMixChannels = 6;

// Speaker bits of a channel mask, in channel order.
constexpr uint32_t kSpeakerFrontLeft = 0x1;
constexpr uint32_t kSpeakerFrontRight = 0x2;
constexpr uint32_t kSpeakerFrontCenter = 0x4;
constexpr uint32_t kSpeakerLowFrequency = 0x8;
constexpr uint32_t kSpeakerBackLeft = 0x10;
constexpr uint32_t kSpeakerBackRight = 0x20;
constexpr uint32_t kMixChannelMask = 0x3F;

// Channel indices of the six-channel mix.
constexpr uint32_t kChannelFrontLeft = 0;
constexpr uint32_t kChannelFrontRight = 1;
constexpr uint32_t kChannelCenter = 2;
constexpr uint32_t kChannelLowFrequency = 3;
constexpr uint32_t kChannelBackLeft = 4;
constexpr uint32_t kChannelBackRight = 5;

// ---------------------------------------------------------------------------
// Formats and buffers

// Format tags as sound files carry them.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatWma = 0x161;
constexpr uint16_t kFormatWmaPro = 0x162;
constexpr uint16_t kFormatXma2 = 0x166;

// The 18-byte format record of a sound file, little-endian, field by field.
#pragma pack(push, 2)
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

// What a source voice plays: 8-bit unsigned or 16-bit signed PCM, or 32-bit
// float, 1 or 2 channels, 1,000 to 200,000 frames a second.
constexpr uint32_t kMinSourceRate = 1000;
constexpr uint32_t kMaxSourceRate = 200000;
constexpr uint32_t kMaxSourceChannels = 2;

constexpr uint32_t kEndOfStream = 0x40;  // Buffer::flags: the last buffer of a stream
constexpr uint32_t kLoopInfinite = 255;  // Buffer::loopCount: loop until the voice goes
constexpr uint32_t kMaxLoopCount = 254;
constexpr uint32_t kMaxQueuedBuffers = 64;

// A buffer of audio bytes. The bytes stay the caller's and must stay valid
// until the voice's onBufferEnd for this buffer (or the voice is destroyed).
// Positions and lengths count frames. The voice plays from playBegin for
// playLength frames (0: to the end); with a loop count it plays up to the
// loop end, goes back to loopBegin loopCount times, and then plays on to the
// end. A loop length of 0 loops to the end of the play region. Without a loop
// count the loop fields are not read.
struct Buffer {
    uint32_t flags = 0;
    uint32_t audioBytes = 0;
    const uint8_t* audioData = nullptr;
    uint32_t playBegin = 0;
    uint32_t playLength = 0;
    uint32_t loopBegin = 0;
    uint32_t loopLength = 0;
    uint32_t loopCount = 0;
    void* context = nullptr;
};

struct VoiceState {
    void* currentBufferContext = nullptr;  // of the buffer being played, null when none
    uint32_t buffersQueued = 0;            // the one being played included
    uint64_t samplesPlayed = 0;  // source frames since creation or since the last stream ended
};

// ---------------------------------------------------------------------------
// Voice callbacks, called on the mixer's thread outside its lock. Every
// operation does nothing unless overridden.

class VoiceCallback {
public:
    // Before each mix block of a started voice: bytes the voice lacks for it.
    virtual void onVoiceProcessingPassStart(uint32_t bytesRequired);
    virtual void onVoiceProcessingPassEnd();
    // After the end of a buffer submitted with kEndOfStream.
    virtual void onStreamEnd();
    virtual void onBufferStart(void* bufferContext);
    // The buffer has been played; its bytes are the caller's again.
    virtual void onBufferEnd(void* bufferContext);
    // The voice went back to a loop's beginning.
    virtual void onLoopEnd(void* bufferContext);
    virtual void onVoiceError(void* bufferContext, Result error);

protected:
    ~VoiceCallback() = default;
};

// ---------------------------------------------------------------------------
// Voices

// Operation sets: 0 applies a change at once; any other number holds it until
// commitChanges() of that number (or of kCommitAll). A voice holds up to
// kMaxHeldSets different set numbers at a time.
constexpr uint32_t kCommitNow = 0;
constexpr uint32_t kCommitAll = 0;
constexpr uint32_t kMaxHeldSets = 64;

constexpr float kMinFrequencyRatio = 1.0f / 1024.0f;
constexpr float kMaxFrequencyRatio = 1024.0f;

class MasteringVoice {
public:
    // Stops the sink; source voices stay but nothing is mixed until a new
    // mastering voice exists. Not from inside a voice callback.
    virtual void destroy() = 0;

protected:
    ~MasteringVoice() = default;
};

class SourceVoice {
public:
    // Start and stop consuming buffers; the flags are not used.
    virtual Result start(uint32_t flags = 0, uint32_t operationSet = kCommitNow) = 0;
    virtual Result stop(uint32_t flags = 0, uint32_t operationSet = kCommitNow) = 0;
    // Queues a buffer (at most kMaxQueuedBuffers). The byte count must hold
    // whole frames and every region must lie inside the buffer. The packet
    // table argument serves formats this engine does not play; it is not read.
    virtual Result submitBuffer(const Buffer* buffer, const void* packetTable = nullptr) = 0;
    // Clamped to kMinFrequencyRatio ... the voice's maximum ratio; a ratio of
    // 0 (or not a number) plays at the minimum.
    virtual Result setFrequencyRatio(float ratio, uint32_t operationSet = kCommitNow) = 0;
    virtual Result setVolume(float volume, uint32_t operationSet = kCommitNow) = 0;
    // levels[destinationChannel * sourceChannels + sourceChannel]: exactly
    // sourceChannels x 6 values are read, and levelCount must hold them. The
    // destination is the mastering voice (null means the same).
    virtual Result setOutputMatrix(MasteringVoice* destination, uint32_t sourceChannels,
                                   uint32_t destinationChannels, const float* levels,
                                   size_t levelCount, uint32_t operationSet = kCommitNow) = 0;
    virtual void getState(VoiceState* state) const = 0;
    // Removes the voice. From another thread it waits until a callback of the
    // mixer that is running has returned; after it no callback of this voice
    // is called. From inside a callback the voice goes when the callbacks of
    // that block are done.
    virtual void destroy() = 0;

protected:
    ~SourceVoice() = default;
};

// ---------------------------------------------------------------------------
// Sinks

enum class SinkKind {
    Automatic,     // SDL, unless the window backend is headless
    Sdl,           // an SDL audio device; one that will not open gives the null sink
    RealtimeNull,  // a thread that pulls 10 ms blocks in real time and drops them
    Manual,        // no thread: the program pulls with ManualSink::render
};

// The sink the next mastering voice opens. The program sets RealtimeNull when
// sound is switched off.
void setSinkKind(SinkKind kind);
SinkKind sinkKindSetting();

class ManualSink {
public:
    // Mixes `frames` frames and returns them as interleaved stereo floats
    // (left, right), valid until the next call. Voice callbacks run inside.
    virtual const float* render(uint32_t frames) = 0;

protected:
    ~ManualSink() = default;
};

// ---------------------------------------------------------------------------
// The engine

struct DeviceDetails {
    char displayName[64];
    uint32_t channelMask;  // kMixChannelMask
    uint32_t channels;     // 6
    uint32_t sampleRate;   // 48000
};

class Engine : public com::Object {
public:
    // Flags and processor are not used. Once per engine.
    virtual Result initialize(uint32_t flags = 0, uint32_t processor = 0) = 0;
    // Channels 0 or 6, rate 0 or 48,000, device 0; one mastering voice at a
    // time. Opens the sink chosen by setSinkKind; call from the main thread
    // (the SDL sink starts SDL's audio there).
    virtual Result createMasteringVoice(MasteringVoice** out, uint32_t channels = 0,
                                        uint32_t sampleRate = 0, uint32_t flags = 0,
                                        uint32_t deviceIndex = 0) = 0;
    // Device 0 is the only one.
    virtual Result getDeviceDetails(uint32_t index, DeviceDetails* details) = 0;
    // Needs a mastering voice. xWMA and XMA2 answer kUnsupported. The maximum
    // ratio is clamped to kMinFrequencyRatio ... kMaxFrequencyRatio.
    virtual Result createSourceVoice(SourceVoice** out, const WaveFormat* format, uint32_t flags,
                                     float maxFrequencyRatio, VoiceCallback* callback) = 0;
    // Applies the held changes of one operation set, or of all (kCommitAll).
    virtual Result commitChanges(uint32_t operationSet) = 0;

    // The sink the mastering voice opened (Automatic while there is none),
    // and the manual sink when that is the one.
    virtual SinkKind sinkKind() = 0;
    virtual ManualSink* manualSink() = 0;
};

// A new engine that is not initialised yet, with one reference. The same
// engine is created through com::createInstance(kClsidEngine, kIidEngine).
Result createEngine(Engine** out);

constexpr com::Guid kClsidEngine = {
    0x6B2E1D40, 0x51A7, 0x4C39, {0x9E, 0x03, 0x2F, 0x88, 0x4A, 0xC1, 0x7D, 0x15}};
constexpr com::Guid kIidEngine = {
    0x6B2E1D41, 0x51A7, 0x4C39, {0x9E, 0x03, 0x2F, 0x88, 0x4A, 0xC1, 0x7D, 0x15}};

// The factory com::createInstance uses for kClsidEngine.
com::Object* engineFactory(const com::Guid& iid);

// ---------------------------------------------------------------------------
// Wave-out volume: the system volume of the classic wave-out device, low word
// left and high word right. It is a stored value: changing it changes nothing
// on the system.

class WaveOut {
public:
    virtual Result getVolume(uint32_t* volume) = 0;
    virtual Result setVolume(uint32_t volume) = 0;
    // Releases the device; the pointer is gone afterwards.
    virtual Result close() = 0;

protected:
    ~WaveOut() = default;
};

Result waveOutOpen(WaveOut** out);

// The sink kind back to Automatic and the wave-out volume back to full.
void resetAudioForTests();

}  // namespace plat::audio
