// The engine object, its mastering voice and its source voices: argument
// checks, operation sets, the mix blocks and the callbacks.
//
// Two locks. The mixer lock guards every voice's playing state and the voice
// list; a mix block holds it while it renders. The callback lock is held while
// the callbacks of a block run (without the mixer lock, so callbacks may call
// into the engine). Destroying a voice takes it out of the list under the
// mixer lock, then waits for the callback lock: a running callback finishes
// first, and no later callback reaches the voice.
#include "platform/audio/audio_internal.h"
#include "platform/os.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace plat::audio {

// Checks what callers pass in, keeps the playing state of each voice and turns a sink's pulls into
// mixed stereo blocks. An engine must be initialised and given a mastering voice before it creates
// source voices. Setters and submitBuffer check their arguments first, then write voice state
// under mixLock, at once or as a held change. The sink calls enginePull, which for each block
// announces the pass, lets started voices add themselves to the output, and hands the resulting
// events to the callbacks through dispatch. The engine owns its voices and frees them on destroy()
// or in its own destructor.
void VoiceCallback::onVoiceProcessingPassStart(uint32_t) {}
void VoiceCallback::onVoiceProcessingPassEnd() {}
void VoiceCallback::onStreamEnd() {}
void VoiceCallback::onBufferStart(void*) {}
void VoiceCallback::onBufferEnd(void*) {}
void VoiceCallback::onLoopEnd(void*) {}
void VoiceCallback::onVoiceError(void*, Result) {}

namespace {

// Shared by all engines. createMasteringVoice reads it once, so a later change leaves a sink that
// is already open as it is.
std::atomic<SinkKind> g_engineSinkKind{SinkKind::Automatic};

// Bound on both sides of zero for voice volumes and for single matrix levels, so negative gains
// are allowed.
constexpr float kEngineMaxVolume = 16777216.0f;
// This is 1/sqrt(2): the squares of the two levels add up to 1, so a mono voice keeps its power
// when split over two speakers.
constexpr float kEngineFrontLevel = 0.70710678f;  // a mono voice on both front speakers
constexpr size_t kEngineEventReserve = 4096;

}  // namespace

void setSinkKind(SinkKind kind) { g_engineSinkKind.store(kind); }
SinkKind sinkKindSetting() { return g_engineSinkKind.load(); }

namespace detail {

void waveOutResetForTests();

class MasteringVoiceImpl;

class EngineImpl final : public Engine {
public:
    // Room is set aside here so that blocks within these sizes do not allocate on the sink's
    // thread; clear() keeps the capacity.
    EngineImpl() {
        events.reserve(kEngineEventReserve);
        voices.reserve(128);
        doomed.reserve(kMaxQueuedBuffers);
    }
    ~EngineImpl() override;

    Result initialize(uint32_t flags, uint32_t processor) override;
    Result createMasteringVoice(MasteringVoice** out, uint32_t channels, uint32_t sampleRate,
                                uint32_t flags, uint32_t deviceIndex) override;
    Result getDeviceDetails(uint32_t index, DeviceDetails* details) override;
    Result createSourceVoice(SourceVoice** out, const WaveFormat* format, uint32_t flags,
                             float maxFrequencyRatio, VoiceCallback* callback) override;
    Result commitChanges(uint32_t operationSet) override;
    SinkKind sinkKind() override { return sink ? sink->kind() : SinkKind::Automatic; }
    ManualSink* manualSink() override { return sink ? sink->manual() : nullptr; }

    void destroyVoice(SourceVoiceImpl* voice);
    void destroyMastering();
    // Runs the callbacks of the block's events; `mix` is held on entry and
    // released on return.
    void dispatch(std::unique_lock<std::mutex>& mix);

    std::mutex mixLock;
    std::mutex callbackLock;
    std::atomic<uint32_t> callbackThread{0};  // the thread running callbacks, 0 when none
    // Owning pointers, guarded by mixLock like doomed. A voice that has left this list is never
    // mixed again.
    std::vector<SourceVoiceImpl*> voices;
    std::vector<SourceVoiceImpl*> doomed;  // destroyed from a callback: freed after the block
    std::vector<Event> events;             // of the block being run; only the puller touches it
    float scratch[kBlockFrames * kMaxSourceChannels] = {};
    MasteringVoiceImpl* mastering = nullptr;  // written under the mixer lock
    std::unique_ptr<Sink> sink;
    bool initialized = false;
};

class MasteringVoiceImpl final : public MasteringVoice {
public:
    explicit MasteringVoiceImpl(EngineImpl* e) : engine(e) {}
    void destroy() override { engine->destroyMastering(); }
    EngineImpl* const engine;
};

namespace {

// Finds the sample layout from the tag and bit depth. The tag is judged first, so an unknown one
// gives kUnsupported whatever the other fields hold. avgBytesPerSec and extraSize are not checked.
Result engineCheckFormat(const WaveFormat* format, SampleKind* kind) {
    if (!format)
        return kInvalidCall;
    const WaveFormat f = *format;
    switch (f.formatTag) {
        case kFormatPcm:
            if (f.bitsPerSample == 8)
                *kind = SampleKind::U8;
            else if (f.bitsPerSample == 16)
                *kind = SampleKind::S16;
            else
                return kInvalidCall;
            break;
        case kFormatFloat:
            if (f.bitsPerSample != 32)
                return kInvalidCall;
            *kind = SampleKind::F32;
            break;
        default:  // xWMA, XMA2 and anything else
            return kUnsupported;
    }
    if (f.channels < 1 || f.channels > kMaxSourceChannels)
        return kInvalidCall;
    if (f.samplesPerSec < kMinSourceRate || f.samplesPerSec > kMaxSourceRate)
        return kInvalidCall;
    // engineCheckBuffer divides by blockAlign, so it must be the exact frame size and cannot be 0.
    // 16-bit stereo needs 2 * (16 / 8) = 4.
    if (f.blockAlign != f.channels * (f.bitsPerSample / 8))
        return kInvalidCall;
    return kOk;
}

// Turns a buffer into frame bounds; false when anything lies outside it.
bool engineCheckBuffer(const Buffer& b, uint32_t blockAlign, QueuedBuffer* q) {
    if (!b.audioData || b.audioBytes == 0 || b.audioBytes % blockAlign != 0)
        return false;
    uint64_t frames = b.audioBytes / blockAlign;
    if (b.playBegin >= frames)
        return false;
    // Added in 64 bits: playBegin 10 with playLength 4294967290 gives 4294967300 and is refused,
    // where a 32-bit sum would wrap to 4 and pass.
    uint64_t playEnd = b.playLength ? uint64_t(b.playBegin) + b.playLength : frames;
    if (playEnd > frames)
        return false;
    // From here on q is written even if the loop check below fails, so the caller must drop it
    // when the result is false.
    q->data = b.audioData;
    q->context = b.context;
    q->flags = b.flags;
    q->playBegin = b.playBegin;
    q->playEnd = uint32_t(playEnd);
    q->loopBegin = 0;
    q->loopEnd = 0;
    q->loopCount = 0;
    if (b.loopCount == 0)
        return true;
    if (b.loopCount > kMaxLoopCount && b.loopCount != kLoopInfinite)
        return false;
    // The loop must hold at least one frame and lie inside the play region. With 1000 frames,
    // playBegin 100 and playLength 0, the region is 100 to 1000; loopBegin 200 and loopLength 300
    // give loopEnd 500, which is accepted.
    uint64_t loopEnd = b.loopLength ? uint64_t(b.loopBegin) + b.loopLength : playEnd;
    if (b.loopBegin < b.playBegin || b.loopBegin >= loopEnd || loopEnd > playEnd)
        return false;
    q->loopBegin = b.loopBegin;
    q->loopEnd = uint32_t(loopEnd);
    q->loopCount = b.loopCount;
    return true;
}

bool engineFinite(float v) { return std::isfinite(v); }

}  // namespace

// ---------------------------------------------------------------------------
// Source voices

SourceVoiceImpl::SourceVoiceImpl(EngineImpl* e, const WaveFormat& format, SampleKind kind,
                                 float maxFrequencyRatio, VoiceCallback* cb)
    : engine(e),
      callback(cb),
      sampleKind(kind),
      channels(format.channels),
      blockAlign(format.blockAlign),
      sampleRate(format.samplesPerSec),
      maxRatio(maxFrequencyRatio) {
    // A voice whose maximum is below 1 starts at that maximum, so ratio never exceeds maxRatio.
    ratio = std::min(1.0f, maxRatio);
    // Mono on both front speakers, stereo left and right.
    if (channels == 1) {
        matrix[kChannelFrontLeft] = kEngineFrontLevel;
        matrix[kChannelFrontRight] = kEngineFrontLevel;
    } else {
        // The index is destination * channels + source, so right to right is 1 * 2 + 1 = 3. All
        // other levels stay 0.
        matrix[kChannelFrontLeft * 2 + 0] = 1.0f;
        matrix[kChannelFrontRight * 2 + 1] = 1.0f;
    }
}

// Finds the entry of a set or appends one, and gives null when all slots are taken by other sets.
// Appending keeps the entries in order of first use, which commitHeld relies on. Call it under
// mixLock.
HeldSet* SourceVoiceImpl::heldFor(uint32_t operationSet) {
    for (uint32_t i = 0; i < heldCount; ++i)
        if (held[i].set == operationSet)
            return &held[i];
    if (heldCount == kMaxHeldSets)
        return nullptr;
    HeldSet& h = held[heldCount++];
    h.set = operationSet;
    // A reused slot may still hold old values. Clearing the bits is enough, because apply reads
    // only the fields whose bit is set.
    h.has = 0;
    return &h;
}

void SourceVoiceImpl::apply(const HeldSet& h) {
    if (h.has & kHeldRatio)
        ratio = h.ratio;
    if (h.has & kHeldVolume)
        volume = h.volume;
    if (h.has & kHeldMatrix)
        std::memcpy(matrix, h.matrix, sizeof(float) * channels * kMixChannels);
    if (h.has & kHeldRun)
        started = h.run != 0;
}

// Applies matching entries and closes the gaps in one pass. With sets 5, 7 and 9 held, committing
// 7 leaves 5 in place, moves 9 to slot 1 and sets heldCount to 2. When all sets are committed, a
// set first used later overrides an earlier one. kCommitAll cannot clash with a held set, since
// change() never holds set 0.
void SourceVoiceImpl::commitHeld(uint32_t operationSet) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < heldCount; ++i) {
        if (operationSet == kCommitAll || held[i].set == operationSet) {
            apply(held[i]);
        } else {
            if (kept != i)
                held[kept] = held[i];
            ++kept;
        }
    }
    heldCount = kept;
}

// Takes mixLock itself, so callers must not hold it. Within one held set the last value of each
// setting wins, while settings not named in c keep what was held before.
Result SourceVoiceImpl::change(uint32_t operationSet, const HeldSet& c) {
    std::lock_guard<std::mutex> lock(engine->mixLock);
    if (operationSet == kCommitNow) {
        apply(c);
        return kOk;
    }
    HeldSet* h = heldFor(operationSet);
    if (!h)
        return kInvalidCall;
    if (c.has & kHeldRatio)
        h->ratio = c.ratio;
    if (c.has & kHeldVolume)
        h->volume = c.volume;
    if (c.has & kHeldMatrix)
        std::memcpy(h->matrix, c.matrix, sizeof(float) * channels * kMixChannels);
    if (c.has & kHeldRun)
        h->run = c.run;
    h->has |= c.has;
    return kOk;
}

Result SourceVoiceImpl::start(uint32_t, uint32_t operationSet) {
    HeldSet c;
    c.has = kHeldRun;
    c.run = 1;
    return change(operationSet, c);
}

Result SourceVoiceImpl::stop(uint32_t, uint32_t operationSet) {
    HeldSet c;
    c.has = kHeldRun;
    c.run = 0;
    return change(operationSet, c);
}

Result SourceVoiceImpl::submitBuffer(const Buffer* buffer, const void*) {
    QueuedBuffer q;
    // Needs no lock, as it reads only the caller's buffer and the constant blockAlign.
    if (!buffer || !engineCheckBuffer(*buffer, blockAlign, &q))
        return kInvalidCall;
    std::lock_guard<std::mutex> lock(engine->mixLock);
    if (queueCount == kMaxQueuedBuffers)
        return kInvalidCall;
    // The queue is a ring: with queueHead 62 and queueCount 5 the new buffer goes to slot 67 % 64
    // = 3.
    queue[(queueHead + queueCount) % kMaxQueuedBuffers] = q;
    // The first buffer in an empty queue becomes the current one, so the read state must be set
    // here. A playBegin of 100 is stored as 100 << 32, with a fraction of 0. Behind other buffers,
    // that state still belongs to the one being played.
    if (queueCount++ == 0) {
        position = uint64_t(q.playBegin) << 32;
        loopsLeft = q.loopCount;
        bufferStarted = false;
    }
    return kOk;
}

// Refuses no value, unlike setVolume: infinity becomes maxRatio and negative ratios become the
// minimum.
Result SourceVoiceImpl::setFrequencyRatio(float r, uint32_t operationSet) {
    HeldSet c;
    c.has = kHeldRatio;
    // Not a number and 0 alike play at the slowest rate; nothing divides by it.
    c.ratio = r >= kMinFrequencyRatio ? std::min(r, maxRatio) : kMinFrequencyRatio;
    return change(operationSet, c);
}

Result SourceVoiceImpl::setVolume(float v, uint32_t operationSet) {
    if (!engineFinite(v))
        return kInvalidCall;
    HeldSet c;
    c.has = kHeldVolume;
    c.volume = std::clamp(v, -kEngineMaxVolume, kEngineMaxVolume);
    return change(operationSet, c);
}

Result SourceVoiceImpl::setOutputMatrix(MasteringVoice* destination, uint32_t sourceChannels,
                                        uint32_t destinationChannels, const float* levels,
                                        size_t levelCount, uint32_t operationSet) {
    if (sourceChannels != channels || destinationChannels != kMixChannels || !levels)
        return kInvalidCall;
    size_t count = size_t(sourceChannels) * kMixChannels;
    if (levelCount < count)
        return kInvalidCall;
    HeldSet c;
    c.has = kHeldMatrix;
    for (size_t i = 0; i < count; ++i) {
        // Levels are gathered in a local change, so a bad value found halfway leaves the voice
        // untouched.
        if (!engineFinite(levels[i]))
            return kInvalidCall;
        c.matrix[i] = std::clamp(levels[i], -kEngineMaxVolume, kEngineMaxVolume);
    }
    {
        // The lock is dropped again before change(), which locks the same non-recursive mutex.
        // Without a mastering voice any destination other than null is refused.
        std::lock_guard<std::mutex> lock(engine->mixLock);
        if (destination && destination != engine->mastering)
            return kInvalidCall;
    }
    return change(operationSet, c);
}

void SourceVoiceImpl::getState(VoiceState* state) const {
    if (!state)
        return;
    std::lock_guard<std::mutex> lock(engine->mixLock);
    state->currentBufferContext = queueCount ? queue[queueHead].context : nullptr;
    state->buffersQueued = queueCount;
    state->samplesPlayed = samplesPlayed;
}

void SourceVoiceImpl::destroy() { engine->destroyVoice(this); }

// ---------------------------------------------------------------------------
// The engine

EngineImpl::~EngineImpl() {
    // The sink goes first, while the voices it may be mixing still exist.
    sink.reset();
    for (SourceVoiceImpl* v : voices)
        delete v;
    for (SourceVoiceImpl* v : doomed)
        delete v;
    delete mastering;
}

Result EngineImpl::initialize(uint32_t, uint32_t) {
    if (initialized)
        return kInvalidCall;
    initialized = true;
    return kOk;
}

Result EngineImpl::createMasteringVoice(MasteringVoice** out, uint32_t channels,
                                        uint32_t sampleRate, uint32_t, uint32_t deviceIndex) {
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    if (!initialized || mastering || deviceIndex != 0)
        return kInvalidCall;
    if ((channels != 0 && channels != kMixChannels) || (sampleRate != 0 && sampleRate != kMixRate))
        return kInvalidCall;
    auto* m = new MasteringVoiceImpl(this);
    {
        // Other threads read mastering under this lock in createSourceVoice and setOutputMatrix.
        std::lock_guard<std::mutex> lock(mixLock);
        mastering = m;
    }
    // Opened outside mixLock, because the sink may start pulling right away and enginePull needs
    // that lock.
    sink = openSink(sinkKindSetting(), this);
    *out = m;
    return kOk;
}

Result EngineImpl::getDeviceDetails(uint32_t index, DeviceDetails* details) {
    if (!initialized || index != 0 || !details)
        return kInvalidCall;
    // Zeroing the record first also ends displayName, since strncpy is limited to one byte less
    // than its size.
    std::memset(details, 0, sizeof *details);
    std::strncpy(details->displayName, "Default output", sizeof details->displayName - 1);
    details->channelMask = kMixChannelMask;
    details->channels = kMixChannels;
    details->sampleRate = kMixRate;
    return kOk;
}

Result EngineImpl::createSourceVoice(SourceVoice** out, const WaveFormat* format, uint32_t,
                                     float maxFrequencyRatio, VoiceCallback* callback) {
    if (!out)
        return kInvalidCall;
    *out = nullptr;
    SampleKind kind = SampleKind::S16;
    // The format is judged before the engine's state, so an unsupported tag gives kUnsupported
    // even without a mastering voice.
    Result r = engineCheckFormat(format, &kind);
    if (r != kOk)
        return r;
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    if (!(maxFrequencyRatio > 0.0f))
        return kInvalidCall;
    float maxRatio = std::clamp(maxFrequencyRatio, kMinFrequencyRatio, kMaxFrequencyRatio);
    std::lock_guard<std::mutex> lock(mixLock);
    if (!initialized || !mastering)
        return kInvalidCall;
    // The new voice is stopped and has an empty queue. The callback may be null; enginePull then
    // queues no PassStart for it.
    auto* v = new SourceVoiceImpl(this, *format, kind, maxRatio, callback);
    voices.push_back(v);
    *out = v;
    return kOk;
}

// Holding mixLock over the whole loop keeps a mix block from seeing some voices changed and others
// not. The answer is kOk even if no voice held the set.
Result EngineImpl::commitChanges(uint32_t operationSet) {
    std::lock_guard<std::mutex> lock(mixLock);
    for (SourceVoiceImpl* v : voices)
        v->commitHeld(operationSet);
    return kOk;
}

// Compares only the pointer with the list at first, so a second destroy() from inside a callback,
// when the voice is already in doomed, finds nothing and returns.
void EngineImpl::destroyVoice(SourceVoiceImpl* voice) {
    {
        std::lock_guard<std::mutex> lock(mixLock);
        auto it = std::find(voices.begin(), voices.end(), voice);
        if (it == voices.end())
            return;
        voices.erase(it);
        // dispatch reads this flag without mixLock and skips the voice's remaining events.
        voice->dead.store(true);
        // This thread already holds callbackLock through dispatch, so waiting for it below would
        // deadlock.
        if (callbackThread.load() == os::currentThreadIdInline()) {
            // Inside a callback of this block: the block may still hold events
            // of the voice, so it goes when they have been passed over.
            doomed.push_back(voice);
            return;
        }
    }
    // Wait out a callback that is running now.
    { std::lock_guard<std::mutex> wait(callbackLock); }
    // No new block can find the voice in the list, and the block that might have held its events
    // has finished its callbacks.
    delete voice;
}

void EngineImpl::destroyMastering() {
    // Must come before mixLock is taken: a pull still in progress needs that lock to finish.
    sink.reset();
    std::lock_guard<std::mutex> lock(mixLock);
    // Deletes the object whose destroy() led here, so that method must not touch its members after
    // this call.
    delete mastering;
    mastering = nullptr;
}

void EngineImpl::dispatch(std::unique_lock<std::mutex>& mix) {
    if (events.empty()) {
        mix.unlock();
        return;
    }
    // Taken before mixLock is released. In a gap between the two, another thread could remove a
    // voice, pass the wait in destroyVoice and free it while events still point to it.
    std::unique_lock<std::mutex> running(callbackLock);
    mix.unlock();
    callbackThread.store(os::currentThreadIdInline());
    for (const Event& e : events) {
        SourceVoiceImpl* v = e.voice;
        if (v->dead.load())
            continue;
        // Not checked for null, so events may be queued only for voices that have a callback.
        VoiceCallback* cb = v->callback;
        switch (e.kind) {
            case EventKind::PassStart:
                cb->onVoiceProcessingPassStart(e.value);
                break;
            case EventKind::PassEnd:
                cb->onVoiceProcessingPassEnd();
                break;
            case EventKind::StreamEnd:
                cb->onStreamEnd();
                break;
            case EventKind::BufferStart:
                cb->onBufferStart(e.context);
                break;
            case EventKind::BufferEnd:
                cb->onBufferEnd(e.context);
                break;
            case EventKind::LoopEnd:
                cb->onLoopEnd(e.context);
                break;
        }
    }
    callbackThread.store(0);
    running.unlock();
    // The events have all been passed over, so nothing refers to the doomed voices any more. The
    // lock guards the list, which destroyVoice fills under it.
    std::lock_guard<std::mutex> lock(mixLock);
    for (SourceVoiceImpl* v : doomed)
        delete v;
    doomed.clear();
}

// Each block runs in two rounds. The first announces the pass with no lock held during the
// callbacks, so a buffer submitted there can still be played in this block. The second mixes and
// reports what happened.
void enginePull(EngineImpl* e, float* out, uint32_t frames) {
    while (frames > 0) {
        // The cap keeps a block within scratch. A pull of 2500 frames becomes blocks of 1024, 1024
        // and 452.
        uint32_t n = std::min(frames, kBlockFrames);
        // mixVoice adds to the output, so it must start as silence; with no started voice it stays
        // so.
        std::memset(out, 0, sizeof(float) * 2 * n);
        std::unique_lock<std::mutex> mix(e->mixLock);
        e->events.clear();
        for (SourceVoiceImpl* v : e->voices)
            if (v->started && v->callback)
                e->events.push_back(
                    Event{v, EventKind::PassStart, mixBytesRequired(*v, n), nullptr});
        e->dispatch(mix);

        // The callbacks may have started, stopped or destroyed voices, so the list is walked
        // afresh under the lock.
        mix.lock();
        e->events.clear();
        for (SourceVoiceImpl* v : e->voices)
            if (v->started)
                mixVoice(*v, out, n, e->scratch, e->events);
        e->dispatch(mix);
        out += 2 * size_t(n);
        frames -= n;
    }
}

}  // namespace detail

Result createEngine(Engine** out) {
    if (!out)
        return kInvalidCall;
    *out = new detail::EngineImpl;
    return kOk;
}

// Answers only for kIidEngine and gives null for any other interface. The engine still needs
// initialize().
com::Object* engineFactory(const com::Guid& iid) {
    if (!(iid == kIidEngine))
        return nullptr;
    return new detail::EngineImpl;
}

// Changes only the stored settings; engines and sinks that exist keep running.
void resetAudioForTests() {
    g_engineSinkKind.store(SinkKind::Automatic);
    detail::waveOutResetForTests();
}

}  // namespace plat::audio
