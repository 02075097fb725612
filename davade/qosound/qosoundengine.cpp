/*
 * Plays samples on the platform's audio device by pairing each playing voice with an event link, a
 * source-voice slot and a stream callback taken from fixed pools. A play call fills in the voice
 * and links it into the active list, but the voice is started later, when SoundEngineLinkUpdate
 * first applies it. Updates, releases and commits are reached through the hook table that Init
 * installs. Stopping is a request: callers, the keep-alive count and the mixer's callback set the
 * atomic stop flag, and the next update of the link reports it finished. sampleLock covers the
 * check of a sample's data together with the use count a voice takes on it, so loading and
 * unloading must use the same lock.
 */
#include "davade/qosound/qosoundengine.h"

#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qosound/qosounddecorators.h"
#include "davade/qosound/qosoundrumble.h"

#include "davade/pc/qoreport.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

using namespace plat::audio;

// The voice callback: only the end of a one-shot stream acts, on the
// mixer's thread, by asking the next update to stop the voice.
class cDefaultVoiceCallback final : public VoiceCallback {
public:
    void onStreamEnd() override {
        if (!looping && voice)
            voice->stop.store(1);
    }
    // Null while the callback sits in its pool, which makes a stream end without effect.
    PlayingSFX* voice = nullptr;
    uint8_t looping = 0;
};

// A voice finds its slot through voiceSlot, not through its own index, and the callback comes from
// a separate pool, so the three indices may differ. dsp.matrixCoefficients points into the same
// slot's coefficients array, so a slot must not be copied elsewhere while its voice lives.
struct SourceVoiceSlot {
    SourceVoice* voice;
    Buffer buffer;
    cDefaultVoiceCallback* callback;
    DspSettings dsp;
    float coefficients[12];  // two source channels by six speakers
};

constexpr int32_t kSoundEnginePool = QoSoundEventManager::kVoices;

constinit SourceVoiceSlot g_soundEngineSlots[kSoundEnginePool] = {};
constinit uint8_t g_soundEngineSlotUsed[kSoundEnginePool] = {};
cDefaultVoiceCallback g_soundEngineCallbacks[kSoundEnginePool];
constinit uint8_t g_soundEngineCallbackUsed[kSoundEnginePool] = {};
constinit int32_t g_soundEngineKeepAlive = 6;
constinit uint32_t g_soundEngineOpSet = 1;
constinit QoAttenuation g_soundEngineCurrentAttenuation = {};
// Remembers the manager that QoSoundInitV created, so that QoSoundEngineResetForTests deletes that
// one and leaves an instance set by someone else alone.
constinit QoSoundEventManager* g_soundEngineOwned = nullptr;

struct SoundEngineOutput {
    QoSoundEventManager* manager;
};

// Claims the first unused entry by linear scan and returns its index, or -1 when the pool is full.
// The caller gives the entry back by clearing its byte.
int32_t SoundEngineTake(uint8_t* used) {
    for (int32_t i = 0; i < kSoundEnginePool; ++i)
        if (!used[i]) {
            used[i] = 1;
            return i;
        }
    return -1;
}

void SoundEngineReport(bool condition, const char* message) {
    if (!condition)
        QO_WARNING("%s", message);
}

// ---- The hooks the engine installs

void SoundEngineApply(QoSoundEvent* link);

// Runs one update of a voice: copy the base values, count down the keep-alive, run the decorators,
// then apply the result. A finished return hands the link back for release.
int32_t SoundEngineLinkUpdate(QoSoundEvent* link, float frameTime) {
    PlayingSFX* v = link->voiceChain;
    if (!v)
        return kQoSoundEventFinished;
    // The work values are rebuilt from the base values on every update, so a change a decorator
    // makes to them lasts for this update and does not pile up.
    v->work.stop = v->stop.load();
    v->work.keepAlive = v->keepAlive;
    v->work.volume = v->baseVolume;
    v->work.frequency = v->frequency;
    v->work.pitch = v->basePitch;
    // A keep-alive voice lives as long as RetriggerVoice refills this count. Starting from 6 with
    // no renewal, the sixth update brings it to 0, sets the stop request and finishes the voice in
    // that same call. One-shots hold 0 and skip the countdown.
    if (v->keepAlive > 0 && --v->keepAlive == 0)
        v->stop.store(1);
    for (Decorator* d = v->decorators; d;) {
        // The successor is read first because the decorator may be deleted below.
        Decorator* next = d->next;
        if (d->Update(v, frameTime) == kQoSoundEventFinished) {
            (d->prev ? d->prev->next : v->decorators) = d->next;
            (d->next ? d->next->prev : v->decoratorTail) = d->prev;
            --v->decoratorCount;
            // The voice's shortcut to its positional decorator must go with the object, since
            // SoundEngineApply and SetVoicePosition both test it.
            if (static_cast<void*>(d) == static_cast<void*>(v->positional))
                v->positional = nullptr;
            delete d;
        }
        d = next;
    }
    if (v->stop.load())
        return kQoSoundEventFinished;
    // data0 counts updates to skip and is reloaded from data1 after each apply. PlaySampleLocked
    // sets data0 to 0 and data1 to 1, so updates 1, 3 and 5 apply while 2 and 4 just count down.
    // Keep-alive, decorators and stop requests are still handled on the skipped ones.
    if (link->data0) {
        --link->data0;
        return 0;
    }
    SoundEngineApply(link);
    // Rumble follows the base volume, not the volume decorators have changed. A strength of 200 at
    // volume 0.5 is sent as 100, with fractions cut off.
    const QoSoundRumbleRequest& r = v->rumble;
    for (QoPad* pad : QoPadRumbleSlots)
        QoPadAddRumble(pad, r.onTime * v->baseVolume, int32_t(float(r.strength) * v->baseVolume), r.hold,
                       r.fade);
    link->data0 = link->data1;
    return 0;
}

// Sends the work values to the source voice. The slot's voice is used without a null test: when
// creating it fails, the stop request is set and SoundEngineLinkUpdate returns before coming here.
void SoundEngineApply(QoSoundEvent* link) {
    PlayingSFX* v = link->voiceChain;
    if (v->voiceSlot < 0)
        return;
    SourceVoiceSlot& slot = g_soundEngineSlots[v->voiceSlot];
    // Set numbers run from 1 to 64: after 64 is handed out the counter stands at 65 and returns to
    // 1 here. Changes made under a set wait for SoundEngineCommit.
    if (g_soundEngineOpSet >= 65)
        g_soundEngineOpSet = 1;
    const uint32_t set = g_soundEngineOpSet++;
    SoundEngineReport(v->work.pitch != 0.0f, "Pitch set to zero!");
    slot.voice->setFrequencyRatio(v->work.pitch, set);
    // The matrix holds one gain per pair of source channel and speaker. Two channels on six
    // speakers need exactly the 12 entries available; two on eight would need 16, so such a voice
    // gets a plain volume instead.
    const uint32_t count = slot.dsp.sourceChannelCount * slot.dsp.destinationChannelCount;
    if (v->positional && slot.dsp.matrixCoefficients && count <= 12) {
        // The coefficients stay as the positional decorator wrote them; the
        // volume scales a copy.
        float scaled[12];
        for (uint32_t i = 0; i < count; ++i)
            scaled[i] = slot.dsp.matrixCoefficients[i] * v->work.volume;
        slot.voice->setOutputMatrix(nullptr, slot.dsp.sourceChannelCount,
                                    slot.dsp.destinationChannelCount, scaled, count, set);
    } else {
        slot.voice->setVolume(v->work.volume, set);
    }
    // The start shares the operation set of the first pitch and volume, so the voice is not heard
    // with default settings before they arrive.
    if (!v->started) {
        slot.voice->start(0, set);
        v->started = 1;
    }
}

// Returns everything a voice holds and leaves it free for reuse. It copes with a voice whose
// creation stopped halfway, because each resource is tested before it is given back.
void SoundEngineRelease(PlayingSFX* v) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (m)
        m->sampleLock.enter();
    // holdsSample records that this voice really raised the count. Without it, a voice that failed
    // before reaching that point would take away another voice's hold and let the sample be
    // unloaded under it.
    if (v->holdsSample && v->sample && v->sample->useCount > 0)
        --v->sample->useCount;
    if (m)
        m->sampleLock.leave();
    v->holdsSample = 0;
    for (Decorator* d = v->decorators; d;) {
        Decorator* next = d->next;
        delete d;
        d = next;
    }
    v->decorators = v->decoratorTail = nullptr;
    v->decoratorCount = 0;
    v->positional = nullptr;
    if (v->voiceSlot >= 0 && v->voiceSlot < kSoundEnginePool) {
        SourceVoiceSlot& slot = g_soundEngineSlots[v->voiceSlot];
        // The source voice is destroyed before its callback returns to the pool. In the other
        // order a new voice could claim the callback while the old source voice still had a
        // pointer to it.
        if (slot.voice)
            slot.voice->destroy();
        if (slot.callback) {
            slot.callback->voice = nullptr;
            slot.callback->looping = 0;
            // The distance from the start of the array is the callback's pool index.
            g_soundEngineCallbackUsed[slot.callback - g_soundEngineCallbacks] = 0;
        }
        slot = SourceVoiceSlot{};
        g_soundEngineSlotUsed[v->voiceSlot] = 0;
        v->voiceSlot = -1;
    }
    // A null link is what marks the voice as free, both for VoiceInUse and for the search in
    // PlaySampleLocked.
    v->link = nullptr;
    v->work = {};
    v->started = 0;
    v->keepAlive = 0;
    v->rumble = {};
}

void SoundEngineListeners(QoSoundEventManager* m) {
    // Listener 0 acts as the switch: without its matrix none of the four is refreshed. Any other
    // listener without a matrix is skipped and keeps the values it had before.
    if (!m->listeners[0].matrix)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        const float* x = m->listeners[i].matrix;
        if (!x)
            continue;
        // The vectors are rows of a 4x4 matrix. Elements 12 to 14 hold the translation, the same
        // place where SetVoicePosition stores a voice's position.
        m->x3dListeners[i] = Listener{{x[8], x[9], x[10]}, {x[4], x[5], x[6]}, {x[12], x[13], x[14]},
                                      {0, 0, 0}, nullptr};
    }
}

int32_t SoundEngineCommit(QoSoundOutput* output, int32_t) {
    // Undoes the cast made in Init, where output is pointed at a SoundEngineOutput record.
    QoSoundEventManager* m = reinterpret_cast<SoundEngineOutput*>(output)->manager;
    return m->xaudio2 ? m->xaudio2->commitChanges(kCommitAll) : 0;
}

// Creates and submits the voice's source voice; kOk or the device's error.
Result SoundEngineCreateSourceVoice(QoSoundEventManager* m, PlayingSFX* v) {
    const int32_t s = SoundEngineTake(g_soundEngineSlotUsed);
    if (s < 0)
        return kInvalidCall;
    // The slot index is stored before anything else can fail. The error returns below therefore
    // clean up nothing themselves: SoundEngineRelease finds the slot and its callback through the
    // voice.
    v->voiceSlot = s;
    SourceVoiceSlot& slot = g_soundEngineSlots[s];
    slot = SourceVoiceSlot{};
    const FormatData* format = v->sample->format;
    slot.buffer.audioBytes = uint32_t(format->dataSize);
    // The buffer points straight at the sample's memory. The use count taken at the end keeps that
    // memory alive, as SoundFileReleaseSample refuses a sample whose count is above 0.
    slot.buffer.audioData = static_cast<const uint8_t*>(v->sample->data);
    slot.buffer.flags = kEndOfStream;
    const int32_t c = SoundEngineTake(g_soundEngineCallbackUsed);
    if (c < 0)
        return kInvalidCall;
    slot.callback = &g_soundEngineCallbacks[c];
    slot.callback->voice = v;
    // PlaySampleLocked must have set keepAlive by now. With the keep-alive frames set to 0, even a
    // looping request arrives here with 0, so it plays once and ends with its stream.
    slot.callback->looping = v->keepAlive != 0;
    if (v->keepAlive) {
        slot.buffer.loopCount = kLoopInfinite;
        slot.buffer.loopBegin = format->GetLoopBegin();
        slot.buffer.loopLength = format->GetLoopLength();
    }
    if (!m->xaudio2)
        return kInvalidCall;
    Result r = m->xaudio2->createSourceVoice(&slot.voice, format->GetFormat(), 0, 2.0f, slot.callback);
    if (r != kOk) {
        slot.voice = nullptr;
        return r;
    }
    r = slot.voice->submitBuffer(&slot.buffer, format->GetWMABuffer(0));
    if (r != kOk)
        return r;
    slot.dsp.sourceChannelCount = format->GetChannels();
    slot.dsp.destinationChannelCount = m->outputChannels;
    slot.dsp.matrixCoefficients = slot.coefficients;
    ++v->sample->useCount;
    v->holdsSample = 1;
    return kOk;
}

int32_t SoundEngineSync(QoSoundEventManager* m) { return m->SyncSamples(); }

const QoSoundHooks kSoundEngineHooks = {SoundEngineLinkUpdate, SoundEngineRelease, SoundEngineSync,
                                        SoundEngineListeners, SoundEngineCommit};

// Carves `bytes` (aligned) from the bump cursor, or takes them cleared from
// the C heap without one.
void* SoundEngineCarve(uintptr_t* cursor, size_t bytes, size_t align) {
    // calloc takes no alignment, so `align` counts just for the cursor path; heap blocks have the
    // C library's default alignment.
    if (!cursor || !*cursor)
        return std::calloc(1, bytes);
    // Rounds up to the next multiple of `align`, which must be a power of two: 0x1003 with
    // alignment 4 becomes 0x1004.
    const uintptr_t at = (*cursor + align - 1) & ~uintptr_t(align - 1);
    *cursor = at + bytes;
    std::memset(reinterpret_cast<void*>(at), 0, bytes);
    return reinterpret_cast<void*>(at);
}

}  // namespace

QoSoundPlayNote QoSoundLastPlay = {};

// ---------------------------------------------------------------------------
// The manager

void QoSoundEventManager::Init(uintptr_t* cursor, int32_t queueParameter, int32_t count) {
    // Decided once, before the first carve moves the cursor. Shutdown uses it to tell storage it
    // must free from storage that belongs to the caller.
    storageFromHeap = !cursor || !*cursor;
    static SoundEngineOutput outputRecord;
    outputRecord.manager = this;
    output = reinterpret_cast<QoSoundOutput*>(&outputRecord);
    // Slot 0 is a valid slot, so unused voices need -1; zeroed voices would all appear to own slot
    // 0.
    for (PlayingSFX& v : voices)
        v.voiceSlot = -1;
    requestedSource = nullptr;
    requestedWords = 0;
    for (int32_t i = 0; i < kSetWords; ++i) {
        requested[i].store(0);
        loaded[i].store(0);
    }
    staging = static_cast<uint8_t*>(SoundEngineCarve(cursor, kStagingBytes, 4));
    for (int32_t i = 0; i < 4; ++i)
        listeners[i] = QoSoundListener{nullptr, nullptr, i, 0, 1};
    defaultAttenuation = QoAttenuation{2.0f, 15.0f, 0};
    samples = static_cast<QoSoundSample*>(SoundEngineCarve(cursor, kSamples * sizeof(QoSoundSample), 4));
    for (int32_t i = 0; samples && i < kSamples; ++i)
        samples[i].index = i;
    streamCount = count > 0 ? count : 0;
    streams = streamCount ? static_cast<QoMusicStream*>(
                                SoundEngineCarve(cursor, size_t(streamCount) * sizeof(QoMusicStream), 8))
                          : nullptr;
    for (int32_t i = 0; streams && i < streamCount; ++i) {
        // The carved memory is raw, so each stream is constructed in place, and Shutdown has to
        // call the destructors by hand.
        new (&streams[i]) QoMusicStream;
        streams[i].Init(cursor, queueParameter);
        if (i < 2)
            music[i] = &streams[i];
    }
    loader = new (SoundEngineCarve(cursor, sizeof(XMALoader), 16)) XMALoader;
    useThread = 1;
    QoSoundSetHooks(&kSoundEngineHooks);
    // The result is not needed here. Without a device xaudio2 stays null, creating a source voice
    // reports kInvalidCall, and each played voice is finished by its next update.
    CreateDevice();
}

Result QoSoundEventManager::CreateDevice() {
    Result r = createEngine(&xaudio2);
    if (r == kOk)
        r = xaudio2->initialize(0, 0);
    if (r != kOk) {
        if (xaudio2)
            xaudio2->release();
        xaudio2 = nullptr;
        return r;
    }
    r = xaudio2->createMasteringVoice(&masteringVoice, 0, 0, 0, uint32_t(deviceIndex));
    if (r == kOk) {
        DeviceDetails details{};
        xaudio2->getDeviceDetails(0, &details);
        // The speaker count sizes the output matrix of every voice created afterwards.
        outputChannels = details.channels;
        spatialInitialize(details.channelMask, 343.5f, &x3dInstance);
    }
    return r;
}

bool QoSoundEventManager::ResetDevice(uintptr_t* cursor) {
    loader = new (SoundEngineCarve(cursor, sizeof(XMALoader), 16)) XMALoader;
    useThread = 1;
    deviceIndex = 0;
    xaudio2 = nullptr;
    masteringVoice = nullptr;
    CreateDevice();
    return true;
}

PlayingSFX* QoSoundEventManager::Voice(int32_t index) {
    return index >= 0 && index < kVoices ? &voices[index] : nullptr;
}

QoSoundSample* QoSoundEventManager::Sample(int32_t index) {
    return samples && index >= 0 && index < kSamples ? &samples[index] : nullptr;
}

QoSoundListener* QoSoundEventManager::Listener(int32_t index) {
    return index >= 0 && index < 4 ? &listeners[index] : nullptr;
}

bool QoSoundEventManager::VoiceInUse(int32_t index) const {
    return index >= 0 && index < kVoices && voices[index].link != nullptr;
}

// Renews a playing voice instead of starting another: it refills the keep-alive count and replaces
// pitch and volume, which the next applying update sends. The stop request is not cleared, so a
// voice already told to stop still ends. Returns -1 when the voice is no longer linked.
int32_t QoSoundEventManager::RetriggerVoice(int32_t voiceIndex, int32_t frequency, float volume) {
    PlayingSFX* v = Voice(voiceIndex);
    if (!v || v->voiceSlot < 0 || !v->link || !v->sample)
        return -1;
    v->keepAlive = int8_t(g_soundEngineKeepAlive);
    v->frequency = frequency;
    // The pitch is the ratio to the sample's own rate: 22050 on a 44100 Hz sample gives 0.5.
    v->basePitch = v->sample->rate ? float(uint32_t(frequency)) / float(v->sample->rate) : 1.0f;
    v->baseVolume = volume;
    return voiceIndex;
}

int32_t QoSoundEventManager::PlaySample(int32_t sampleIndex, int32_t voiceIndex, int32_t keepAlive,
                                        const float* position, int32_t frequency, float volume,
                                        const QoAttenuation* attenuation, int32_t, int32_t) {
    // The sample's check and the count its voice takes exclude an unload.
    sampleLock.enter();
    const int32_t index = PlaySampleLocked(sampleIndex, voiceIndex, keepAlive, position, frequency, volume,
                                           attenuation);
    sampleLock.leave();
    return index;
}

int32_t QoSoundEventManager::PlaySampleLocked(int32_t sampleIndex, int32_t voiceIndex, int32_t keepAlive,
                                              const float* position, int32_t frequency, float volume,
                                              const QoAttenuation* attenuation) {
    QoSoundSample* sample = Sample(sampleIndex);
    if (!sample || !sample->data || !sample->format || sample->rate <= 0)
        return -1;
    // A given voice index leads to renewal or -1, never to a new voice, so a caller holding an
    // outdated index must start again with -1.
    if (keepAlive && voiceIndex != -1)
        return RetriggerVoice(voiceIndex, frequency, volume);
    int32_t same = 0;
    // The count has to pass 32 before the call is refused. With 32 voices on this sample one more
    // may start; with 33 the answer is -1.
    for (const PlayingSFX& v : voices)
        if (v.link && v.sample == sample && ++same > 32)
            return -1;
    int32_t index = -1;
    for (int32_t i = 0; i < kVoices && index < 0; ++i)
        if (!voices[i].link)
            index = i;
    SoundEngineReport(index >= 0, "No free sound active, sfx will not play");
    if (index < 0)
        return -1;
    PlayingSFX* v = &voices[index];
    v->sample = sample;
    v->frequency = frequency;
    v->basePitch = float(uint32_t(frequency)) / float(sample->rate);
    v->baseVolume = volume;
    // The identity puts the voice at the origin until SetVoicePosition writes elements 12 to 14.
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(v->transform, kIdentity, sizeof kIdentity);
    v->attenuation = attenuation ? *attenuation : defaultAttenuation;

    // Start: a link from the pool, at the tail of the active list.
    QoSoundEvent* link = QoSoundEventAlloc();
    // On failure v->link has not been set, so the voice remains free.
    if (!link) {
        QoSoundTrace("Not enough PlayingSFX's to play %s", sample->name);
        v->Release();
        return -1;
    }
    link->data1 = 1;
    link->data0 = 0;
    link->voiceChain = v;
    active.InsertAfter(link, nullptr);
    v->link = link;
    // The cast to int8_t cannot overflow, because QoSoundSetKeepAliveFrames limits the count to 0
    // through 127.
    v->keepAlive = keepAlive ? int8_t(g_soundEngineKeepAlive) : 0;
    v->stop.store(0);
    // A failed source voice does not fail the call: the index is still returned, and the stop
    // request makes the next update retire the voice.
    if (SoundEngineCreateSourceVoice(this, v) != kOk)
        v->stop.store(1);

    ++QoSoundLastPlay.plays;
    QoSoundLastPlay.sample = sample;
    QoSoundLastPlay.keepAlive = keepAlive;
    if (position)
        SetVoicePosition(v, position, attenuation);
    return index;
}

void QoSoundEventManager::SetVoicePosition(PlayingSFX* voice, const float* position,
                                           const QoAttenuation* attenuation) {
    voice->transform[12] = position[0];
    voice->transform[13] = position[1];
    voice->transform[14] = position[2];
    voice->transform[15] = 1.0f;
    // One positional decorator serves the voice for life. It is handed the address of
    // transform[12], so later calls just rewrite the position. Without a source voice or device
    // the position is stored and no decorator is made.
    if (voice->positional || voice->voiceSlot < 0 || !g_soundEngineSlots[voice->voiceSlot].voice ||
        !xaudio2)
        return;
    auto* positional = new PositionalSFX(voice, &voice->transform[12], attenuation, 1);
    QoSoundAddDecorator(voice, positional);
}

plat::audio::DspSettings* QoSoundVoiceDsp(PlayingSFX* voice) {
    if (!voice || voice->voiceSlot < 0 || voice->voiceSlot >= kSoundEnginePool)
        return nullptr;
    return &g_soundEngineSlots[voice->voiceSlot].dsp;
}

// With a voice, only that one is asked to stop. With null, the active list is walked and
// keep-alive voices are spared unless `all` is set. Voices are freed later, by their update.
void QoSoundEventManager::StopVoices(PlayingSFX* voice, int32_t all) {
    if (voice) {
        voice->stop.store(1);
        return;
    }
    for (QoSoundEvent* e = active.Head(); e; e = e->Next())
        if (e->voiceChain && (all || e->voiceChain->keepAlive == 0))
            e->voiceChain->stop.store(1);
}

void QoSoundEventManager::SetLoaderAllocator(QoSoundAllocFn allocate, QoSoundFreeFn free) {
    if (loader)
        QoSoundLoaderSetAllocator(allocate, free);
}

void QoSoundEventManager::Shutdown() {
    // The sample manager's thread goes first: it works on what follows.
    StopThread(plat::os::kInfinite);
    threadSlot = -1;
    for (int32_t i = 0; streams && i < streamCount; ++i)
        streams[i].~QoMusicStream();
    if (storageFromHeap)
        std::free(streams);
    streams = nullptr;
    streamCount = 0;
    music[0] = music[1] = nullptr;
    deviceIndex = 0;
    // Links go first. The loop after it catches voices that still own a slot, and only then do the
    // mastering voice and the device those source voices were built on go away.
    for (QoSoundEvent* e = active.Head(); e;) {
        QoSoundEvent* next = e->Next();
        QoSoundEventRelease(e);
        e = next;
    }
    for (PlayingSFX& v : voices)
        if (v.voiceSlot >= 0)
            v.Release();
    if (masteringVoice)
        masteringVoice->destroy();
    masteringVoice = nullptr;
    if (xaudio2)
        xaudio2->release();
    xaudio2 = nullptr;
    if (storageFromHeap) {
        // Storage of our own goes back whole, with the samples' data.
        for (int32_t i = 0; samples && loader && i < kSamples; ++i)
            if (samples[i].format || samples[i].data)
                loader->Close(&samples[i]);
        std::free(staging);
        std::free(samples);
        if (loader)
            loader->~XMALoader();
        std::free(loader);
        staging = nullptr;
        samples = nullptr;
        loader = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Game-level calls

void QoSoundSetKeepAliveFrames(int32_t count) { g_soundEngineKeepAlive = count < 0 ? 0 : count > 127 ? 127 : count; }
void QoSoundSetKeepAliveTime(float seconds) { QoSoundSetKeepAliveFrames(int32_t(seconds * 30.0f)); }
int32_t QoSoundKeepAliveFrames() { return g_soundEngineKeepAlive; }

void QoSoundStopOneShots() {
    if (QoSoundEventManager* m = QoSoundEventManager::Get())
        m->StopVoices(nullptr, 0);
}

void QoSoundSetListener(const float* matrix, int32_t index) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m || QoSoundIsOff() || !m->Listener(index))
        return;
    // Listener 0 without a matrix follows the renderer's camera.
    m->listeners[index].matrix = matrix || index ? matrix : &QoRndrCameraCopy.mtx.m[0][0];
}

void QoSoundSetTrackValue(int32_t sampleIndex, int32_t value) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (m && !QoSoundIsOff())
        if (QoSoundSample* s = m->Sample(sampleIndex))
            s->trackValue = value;
}

int32_t QoSoundRegisterSample(const char* name, int32_t music) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!name || !m || !m->samples)
        return -1;
    int32_t free = -1;
    // The whole table is searched even after a gap turns up, because the same name may be
    // registered further on. An empty name marks a free entry.
    for (int32_t i = 0; i < QoSoundEventManager::kSamples && i < 0x7FFF; ++i) {
        QoSoundSample& s = m->samples[i];
        if (!s.name[0]) {
            if (free < 0)
                free = i;
            continue;
        }
        if (strcasecmp(s.name, name) == 0)
            return i;
    }
    if (free < 0)
        return -1;
    QoSoundSample& s = m->samples[free];
    std::strncpy(s.name, name, sizeof s.name - 1);
    s.name[sizeof s.name - 1] = 0;
    s.kind = music ? 1 : kQoSampleKindEffect;
    // 16383 is full volume: SoundEnginePlay divides by it to get 1.0.
    s.volume = 16383;
    return free;
}

namespace {

int32_t SoundEnginePlay(int32_t sampleIndex, int32_t voiceIndex, int32_t keepAlive, const float* position,
                        int32_t frequency, int32_t volume, const float* rumble) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m || sampleIndex < 0)
        return -1;
    // The current attenuation is handed over by address, so the manager's default attenuation is
    // not used on this path.
    const int32_t index = m->PlaySample(sampleIndex, voiceIndex, keepAlive, position, frequency,
                                        float(volume) / 16383.0f, &g_soundEngineCurrentAttenuation, 0, 0);
    if (index >= 0 && rumble) {
        PlayingSFX* v = m->Voice(index);
        // The caller's array runs on-time, strength, hold, fade, while the request stores on-time,
        // fade, hold, strength, hence the index order. A null array leaves a renewed voice's
        // earlier rumble in place; a new voice starts with the zeros SoundEngineRelease left.
        v->rumble = {rumble[0], rumble[3], rumble[2], int32_t(rumble[1])};
    }
    return index;
}

}  // namespace

// Pass -1 to start a voice and the returned index afterwards. The call has to be repeated before
// the keep-alive count runs out, or the loop stops.
int32_t QoSoundPlayLooping(int32_t sampleIndex, int32_t voiceIndex, const float* position, int32_t frequency,
                           int32_t volume, const float* rumble) {
    return SoundEnginePlay(sampleIndex, voiceIndex, 1, position, frequency, volume, rumble);
}

int32_t QoSoundPlayOneShot(int32_t sampleIndex, const float* position, int32_t frequency, int32_t volume,
                           const float* rumble) {
    return SoundEnginePlay(sampleIndex, -1, 0, position, frequency, volume, rumble);
}

int32_t QoSoundPlayAt(const float* position, int32_t sampleIndex, int32_t volume, int32_t frequency,
                      int32_t activeIndex, int32_t keepAlive) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m || QoSoundIsOff())
        return -1;
    // The sample's data is read under the lock its loading takes.
    m->sampleLock.enter();
    const QoSoundSample* sample = m->Sample(sampleIndex);
    const bool loaded = sample && sample->data;
    const int32_t rate = loaded ? sample->rate : 0;
    // The lock is released here and taken again by PlaySample, which checks the sample anew, so an
    // unload in between gives -1.
    m->sampleLock.leave();
    if (!loaded)
        return -1;
    if (frequency <= 0)
        frequency = rate;
    float at[4] = {};
    if (position) {
        at[0] = position[0];
        at[1] = position[1];
        at[2] = position[2];
        at[3] = 1.0f;
    }
    const float* placed = position ? at : nullptr;
    if (activeIndex == -1)
        return SoundEnginePlay(sampleIndex, -1, keepAlive ? 1 : 0, placed, frequency, volume,
                               nullptr);
    // The move must be done here, because a renewal returns from PlaySampleLocked before that
    // function looks at the position.
    if (placed && m->VoiceInUse(activeIndex))
        m->SetVoicePosition(m->Voice(activeIndex), placed, &g_soundEngineCurrentAttenuation);
    return SoundEnginePlay(sampleIndex, activeIndex, 1, placed, frequency, volume, nullptr);
}

int32_t QoSoundPlaySimple(const float* position, int32_t sampleIndex, int32_t volume, int32_t,
                          int32_t frequency) {
    if (QoSoundIsOff())
        return -1;
    return QoSoundPlayAt(position, sampleIndex, volume, frequency, -1, 0);
}

bool QoSoundVoiceActive(int32_t index) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    return m && m->VoiceInUse(index);
}

void QoSoundStopVoice(int32_t) {}

void QoSoundSetCurrentAttenuation(float farDist, float nearDist, int32_t model) {
    g_soundEngineCurrentAttenuation = QoAttenuation{nearDist, farDist, model};
}

// Expects voice->positional to be set already when the positional decorator is passed in. That one
// goes to the head so that it updates ahead of the others; an empty chain takes the same branch,
// since there is no tail to append to.
void QoSoundAddDecorator(PlayingSFX* voice, Decorator* decorator) {
    const bool first = static_cast<void*>(decorator) == static_cast<void*>(voice->positional);
    if (first || !voice->decorators) {
        decorator->prev = nullptr;
        decorator->next = voice->decorators;
        (voice->decorators ? voice->decorators->prev : voice->decoratorTail) = decorator;
        voice->decorators = decorator;
    } else {
        decorator->next = nullptr;
        decorator->prev = voice->decoratorTail;
        voice->decoratorTail->next = decorator;
        voice->decoratorTail = decorator;
    }
    ++voice->decoratorCount;
}

// ---------------------------------------------------------------------------
// Start-up

void QoSoundInitV(uintptr_t* cursor, uintptr_t*, int32_t, int32_t) {
    if (QoSoundEventManager::Get())
        return;
    auto* m = new QoSoundEventManager;
    // The manager is made the instance after Init has finished, so QoSoundEventManager::Get does
    // not hand out one that is half set up.
    m->Init(cursor, 0, 2);
    QoSoundEventManager::SetInstance(m);
    g_soundEngineOwned = m;
}

void QoSoundEngineResetForTests() {
    if (g_soundEngineOwned) {
        g_soundEngineOwned->Shutdown();
        if (QoSoundEventManager::Get() == g_soundEngineOwned)
            QoSoundEventManager::SetInstance(nullptr);
        delete g_soundEngineOwned;
        g_soundEngineOwned = nullptr;
    }
    // The hooks are removed after Shutdown, since SoundEngineRelease is reached through them.
    QoSoundSetHooks(nullptr);
    QoSoundEventPoolRelease();
    std::memset(g_soundEngineSlotUsed, 0, sizeof g_soundEngineSlotUsed);
    std::memset(g_soundEngineCallbackUsed, 0, sizeof g_soundEngineCallbackUsed);
    g_soundEngineKeepAlive = 6;
    g_soundEngineOpSet = 1;
    g_soundEngineCurrentAttenuation = {};
    QoSoundLastPlay = {};
}
