// Music streams: the message slots and queue, the stream thread, and the
// start, refill and stop of a track on the stream's source voice.
#include "davade/qocore/qosoundevent.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundfile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Plays music tracks on streams that each have a thread, three sample buffers and one source
// voice. PostMessage claims a slot, queues its address and signals an event; the thread wakes and
// ProcessMessages carries the message out. Start opens the track, makes the voice and queues the
// first buffers; from then on a finished buffer wakes the thread to Refill the next, until the
// track runs out. State, volume and slot types are atomic because other threads read them
// meanwhile. The engine calls at the end mainly post messages, but QoSoundPauseAllStreams works on
// the voices directly.
constinit int32_t QoMusicStreamCount = 0;
constinit std::atomic<uint8_t> QoMusicOff{0};

// The voice's callback: a finished buffer only wakes the stream thread.
class QoStreamingVoiceContext final : public plat::audio::VoiceCallback {
public:
    // Creates the event and stores it through the pointer, so the stream's own bufferEvent is
    // filled in here; Init checks it for null afterwards.
    QoStreamingVoiceContext(QoMusicStream* owner, plat::os::Handle* event)
        : stream(owner), bufferEvent(event) {
        *event = plat::os::createEvent(false, false);
    }
    void onBufferEnd(void*) override { plat::os::setEvent(*bufferEvent); }

    QoMusicStream* stream;
    plat::os::Handle* bufferEvent;
};

namespace {

constexpr int32_t kMusicStreamRing = kQoMusicMessageSlots + 1;  // the ring keeps one place free

// Takes aligned memory from the caller's cursor, or from the C heap when there is none. With the
// cursor at 0x1005 and align 16 the block starts at 0x1010. The masks need align to be a power of
// two, and no end of the area is checked.
void* MusicStreamCarve(uintptr_t* cursor, size_t bytes, size_t align) {
    if (!cursor || !*cursor)
        return std::aligned_alloc(align, (bytes + align - 1) & ~(align - 1));
    const uintptr_t at = (*cursor + align - 1) & ~uintptr_t(align - 1);
    *cursor = at + bytes;
    return reinterpret_cast<void*>(at);
}

}  // namespace

bool QoMusicStream::Init(uintptr_t* cursor, int32_t) {
    // Remembered now, because carving moves the cursor, and the destructor may free only what came
    // from the heap.
    heap_ = !cursor || !*cursor;
    for (QoMusicMessageSlot& slot : slots) {
        slot.type.store(kQoMusicMessageFree);
        slot.message = QoMusicMessage{kQoMusicMessageFree, nullptr, 0.0f, 0.0f, 0, 0};
    }
    volume.store(0.0f);
    voice = nullptr;
    nextBuffer = 0;
    state.store(kQoMusicStreamIdle);
    queue = new (MusicStreamCarve(cursor, sizeof(QoJobQueue), 16)) QoJobQueue{};
    ring_ = static_cast<QoBgProcJob**>(
        MusicStreamCarve(cursor, sizeof(QoBgProcJob*) * kMusicStreamRing, 16));
    if (!QoJobQueueCreate(queue, ring_, kMusicStreamRing)) {
        QoSoundTrace("Cannot create the message queue of a music stream");
        return false;
    }
    for (uint8_t*& buffer : buffers) {
        buffer = static_cast<uint8_t*>(MusicStreamCarve(cursor, kQoMusicBufferBytes, 2048));
        std::memset(buffer, 0, kQoMusicBufferBytes);
    }
    loader = new (MusicStreamCarve(cursor, sizeof(OGGLoader), 16)) OGGLoader;
    index = QoMusicStreamCount++;
    std::snprintf(bufferEventName, sizeof bufferEventName, "Buffer Req %d", index);
    std::snprintf(messageEventName, sizeof messageEventName, "Msg Requests %d", index);
    // The context constructor also sets bufferEvent, so this has to come before the check of the
    // two events.
    context = new (MusicStreamCarve(cursor, sizeof(QoStreamingVoiceContext), 16))
        QoStreamingVoiceContext(this, &bufferEvent);
    messageEvent = plat::os::createEvent(false, false);
    if (!bufferEvent || !messageEvent)
        return false;
    // The thread starts last: ThreadMain copies the event handles once on entry and then relies on
    // the queue, loader and buffers.
    threadSlot = thread_.Start(ThreadMain, this, plat::os::kPriorityNormal, "QoMusicStream");
    return threadSlot >= 0;
}

QoMusicStream::~QoMusicStream() {
    // With the thread ended first, nothing else handles messages or refills while the voice and
    // loader are taken down.
    StopThread(plat::os::kInfinite);
    thread_.Close();
    // The voice goes before its context, which it calls back, and before the loader, whose open
    // track is closed here.
    DestroyVoice();
    if (queue)
        QoJobQueueDestroy(queue);
    if (loader) {
        // A loader's destructor clears the loader callbacks; the samples the
        // engine still holds were taken through them, so a stream's own loader
        // going away must leave them installed.
        QoSoundAllocFn allocate;
        QoSoundFreeFn free;
        QoSoundLoaderGetAllocator(&allocate, &free);
        loader->~OGGLoader();
        QoSoundLoaderSetAllocator(allocate, free);
    }
    if (context)
        context->~QoStreamingVoiceContext();
    for (plat::os::Handle h : {bufferEvent, messageEvent})
        if (h)
            plat::os::closeHandle(h);
    // Memory carved from a cursor belongs to the caller's block and is left alone.
    if (heap_) {
        std::free(queue);
        std::free(ring_);
        for (uint8_t* buffer : buffers)
            std::free(buffer);
        std::free(loader);
        std::free(context);
    }
}

// After a timeout threadSlot keeps its value, since the thread may still be running.
bool QoMusicStream::StopThread(uint32_t timeoutMs) {
    const bool ended = thread_.Stop(timeoutMs);
    if (ended)
        threadSlot = -1;
    return ended;
}

int QoMusicStream::PostMessage(const QoMusicMessage& message) {
    for (QoMusicMessageSlot& slot : slots) {
        int32_t expected = kQoMusicMessageFree;
        // A free slot is claimed by turning its type from -1; a message of
        // type -1 claims it as a type no one handles, and is traced as such.
        const int32_t claim = message.type == kQoMusicMessageFree ? INT32_MIN : message.type;
        // The exchange lets just one poster win a free slot. From here on MessagePending sees the
        // type, even before the message is queued.
        if (!slot.type.compare_exchange_strong(expected, claim))
            continue;
        // The body is written before the slot is queued, because the stream thread reads it as
        // soon as it gets the job.
        slot.message = message;
        if (queue && queue->ring)
            QoJobQueuePost(queue, &slot.job);
        return messageEvent ? int(plat::os::setEvent(messageEvent)) : 1;
    }
    std::printf("No room for a message!\n");
    return 0;
}

bool QoMusicStream::MessagePending(int32_t type) const {
    for (const QoMusicMessageSlot& slot : slots)
        if (slot.type.load() == type)
            return true;
    return false;
}

// A waiting stop outranks the state, so a playing stream with a stop posted reports 2. Other
// queued messages do not: a playing stream with a volume change waiting still reports 1, while an
// idle one with a play waiting reports 2.
int32_t QoMusicStream::GetStatus() const {
    if (MessagePending(kQoMusicMessageStop))
        return 2;
    const int32_t s = state.load();
    if (s == kQoMusicStreamPlaying || s == kQoMusicStreamPaused)
        return 1;
    if ((queue && queue->ring && !QoJobQueueIsEmpty(queue)) || s != kQoMusicStreamIdle)
        return 2;
    return 0;
}

bool QoMusicStream::IsIdle() const {
    return (!queue || !queue->ring || QoJobQueueIsEmpty(queue)) &&
           state.load() == kQoMusicStreamIdle;
}

uint32_t QoMusicStream::ThreadMain(void* argument) {
    auto* self = static_cast<QoMusicStream*>(argument);
    // The order fixes the meaning of the wait result: 0 is a finished buffer, 1 a message, 2 the
    // thread's wake handle, which needs no branch because the loop tests StopAsked.
    const plat::os::Handle events[3] = {self->bufferEvent, self->messageEvent, self->thread_.wake};
    while (!self->thread_.StopAsked()) {
        const uint32_t woke = plat::os::waitMany(3, events, false, plat::os::kInfinite);
        // Tested again after the wait so that a stop request ends the thread before it begins more
        // work.
        if (self->thread_.StopAsked())
            break;
        if (woke == plat::os::kWaitObject0)
            self->Refill();
        else if (woke == plat::os::kWaitObject0 + 1)
            self->ProcessMessages();
    }
    self->thread_.MarkEnded();
    return 0;
}

void QoMusicStream::ProcessMessages() {
    QoBgProcJob* job = nullptr;
    // Drains the whole queue on each wake, since several posts may have signalled the event before
    // the thread got to run.
    while (QoJobQueueTryGet(queue, &job)) {
        // The cast holds only while job is the first member of the slot.
        auto* slot = reinterpret_cast<QoMusicMessageSlot*>(job);
        QoMusicMessage m = slot->message;
        // The slot's type is the one that was claimed: a posted -1 arrives as INT32_MIN and ends
        // in the default branch.
        m.type = slot->type.load();
        // This covers play and cue as well as volume messages, so with music off a track still
        // runs, but at volume 0.
        if (QoMusicOff.load())
            m.volume = 0.0f;
        switch (m.type) {
            case kQoMusicMessagePlay:
            case kQoMusicMessageCue:
                Start(m.track, m.cutscene, m.startOffset, m.loop, m.type == kQoMusicMessagePlay,
                      m.volume);
                break;
            case kQoMusicMessageStop:
                DestroyVoice();
                state.store(kQoMusicStreamIdle);
                break;
            case kQoMusicMessagePause:
                if (voice)
                    voice->stop();
                state.store(kQoMusicStreamPaused);
                QoSoundTrace("Paused Stream");
                break;
            case kQoMusicMessageResume:
                if (voice)
                    voice->start();
                state.store(kQoMusicStreamPlaying);
                QoSoundTrace("Resumed Stream");
                break;
            case kQoMusicMessageVolume:
                // Without a voice the change is dropped; a later play or cue brings its own
                // volume.
                if (voice) {
                    volume.store(m.volume);
                    voice->setVolume(m.volume);
                }
                break;
            default:
                QoSoundTrace("Dodgy Msg sent to MusicPlayer");
                break;
        }
        // Freed only after handling, so a stop stays visible to MessagePending and GetStatus until
        // the voice is gone.
        slot->type.store(kQoMusicMessageFree);
    }
}

// Drops the voice and closes the open track, and does nothing harmful when there is neither. The
// state is left to the caller, as Start calls this while it is still starting.
void QoMusicStream::DestroyVoice() {
    if (voice)
        voice->destroy();
    voice = nullptr;
    if (loader && loader->current)
        loader->Close(nullptr);
    cutscene = 0;
    volume.store(0.0f);
}

void QoMusicStream::Start(QoSoundSample* track, uint8_t cutsceneTrack, float, uint8_t loopTrack,
                          bool playNow, float startVolume) {
    // Set before the slow work of opening and decoding, so that GetStatus reports 2 meanwhile.
    state.store(kQoMusicStreamStarting);
    if (track && track->kind == kQoSampleKindEffect)
        QoSoundTrace("Why are you streaming a sound?");
    DestroyVoice();
    // A stop handled earlier has already freed its slot, so a hit means one still waiting behind
    // this message. The state stays at starting until ProcessMessages reaches that stop and sets
    // it to idle.
    if (MessagePending(kQoMusicMessageStop)) {
        DestroyVoice();
        return;
    }
    cutscene = cutsceneTrack;
    loop = loopTrack;
    // Raised only for a track that plays at once. The exits below are breaks out of the do block,
    // not returns, so that each one reaches the line that clears it.
    if (playNow)
        QoSoundStreamStarting.store(1);
    do {
        if (!track || !loader->Open(track, 0)) {
            QoSoundTrace("Could not open file %s for streaming", track ? track->name : "");
            break;
        }
        QoSoundEventManager* m = QoSoundEventManager::Get();
        plat::audio::Engine* engine = m ? m->xaudio2 : nullptr;
        plat::audio::SourceVoice* created = nullptr;
        // Passing the context is what ties the voice's finished buffers to this stream's
        // bufferEvent.
        if (!engine || engine->createSourceVoice(&created, track->format->GetFormat(), 0, 2.0f,
                                                 context) != plat::audio::kOk) {
            QoSoundTrace("Cannot create source voice for streaming data");
            loader->Close(nullptr);
            break;
        }
        if (!created) {
            QoSoundTrace("StreamingVoice is NULL");
            loader->Close(nullptr);
            break;
        }
        voice = created;
        volume.store(startVolume);
        voice->setVolume(startVolume);
        // Queues up to two buffers, two seconds of sound at most, before the voice starts, so one
        // can play while the next is decoded. The stop test is repeated each round because
        // decoding takes time, and Refill itself may drop the voice if the track yields nothing.
        for (int32_t i = 0; i < 2 && voice; ++i) {
            if (MessagePending(kQoMusicMessageStop))
                DestroyVoice();
            else
                Refill();
        }
        if (MessagePending(kQoMusicMessageStop))
            DestroyVoice();
        // The state is left as it is: Refill has set idle for an empty track, and a waiting stop
        // will do so when handled.
        if (!voice)
            break;
        if (playNow) {
            QoSoundTrace("Playing file %s at offset %d", track->name, 0);
            voice->start();
            state.store(kQoMusicStreamPlaying);
        } else {
            QoSoundTrace("Paused file %s at offset %d", track->name, 0);
            state.store(kQoMusicStreamPaused);
        }
    } while (false);
    if (playNow)
        QoSoundStreamStarting.store(0);
}

// Decodes at most one buffer and queues it on the voice. A wake left over from an earlier voice
// does no harm, since the voice and its queue are looked at afresh.
void QoMusicStream::Refill() {
    if (!voice)
        return;
    voice->getState(&voiceState);
    // With three queued, nextBuffer names the oldest of them, and decoding into it would overwrite
    // sound not yet finished.
    if (voiceState.buffersQueued > 2)
        return;
    uint8_t* buffer = buffers[nextBuffer];
    const int32_t got = loader->Fill(buffer, kQoMusicBufferBytes, loop != 0);
    if (got > 0) {
        submit = plat::audio::Buffer{};
        submit.audioBytes = uint32_t(got);
        submit.audioData = buffer;
        // A partly filled buffer is the track's last: if 100000 bytes remain, they are submitted
        // with the end-of-stream flag.
        if (got < kQoMusicBufferBytes)
            submit.flags = plat::audio::kEndOfStream;
        voice->submitBuffer(&submit);
        nextBuffer = uint16_t((nextBuffer + 1) % 3);
    } else if (voiceState.buffersQueued == 0) {
        DestroyVoice();
        state.store(kQoMusicStreamIdle);
    }
}

// ---------------------------------------------------------------------------
// Posts of the engine

namespace {

// The value travels as the volume and the marker in the loop byte; the track stays null.
QoMusicMessage MusicStreamMessage(int32_t type, float value = 0.0f, uint8_t marker = 0) {
    return QoMusicMessage{type, nullptr, 0.0f, value, 0, marker};
}

void MusicStreamPost(int32_t n, const QoMusicMessage& message) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (QoMusicStream* stream = m ? m->Stream(n) : nullptr)
        stream->PostMessage(message);
}

}  // namespace

// Gives null for an index outside 0 to streamCount - 1 or when no streams exist, so callers can
// drop the request.
QoMusicStream* QoSoundEventManager::Stream(int32_t n) const {
    return streams && n >= 0 && n < streamCount ? &streams[n] : nullptr;
}

void QoSoundEventManager::StopStream(int32_t n, uint8_t marker) {
    if (QoMusicStream* s = Stream(n))
        s->PostMessage(MusicStreamMessage(kQoMusicMessageStop, 0.0f, marker));
}

void QoSoundEventManager::PauseStream(int32_t n) {
    if (QoMusicStream* s = Stream(n))
        s->PostMessage(MusicStreamMessage(kQoMusicMessagePause));
}

void QoSoundEventManager::ResumeStream(int32_t n) {
    if (QoMusicStream* s = Stream(n))
        s->PostMessage(MusicStreamMessage(kQoMusicMessageResume));
}

void QoSoundEventManager::SetStreamVolume(int32_t n, float value) {
    if (QoMusicStream* s = Stream(n))
        s->PostMessage(MusicStreamMessage(kQoMusicMessageVolume, value));
}

// PostMessage turns the type into INT32_MIN, so the stream thread only traces the message and
// frees its slot.
void QoSoundEventManager::PostStreamNone(int32_t n) {
    if (QoMusicStream* s = Stream(n))
        s->PostMessage(MusicStreamMessage(kQoMusicMessageFree));
}

int32_t QoSoundEventManager::PostStreamPlay(const QoMusicPlayRequest* request) {
    if (!request)
        return 0;
    QoMusicStream* s = Stream(request->streamIndex);
    if (!s)
        return 0;
    const QoMusicMessage message{request->playNow ? kQoMusicMessagePlay : kQoMusicMessageCue,
                                 Sample(request->sampleIndex),
                                 request->startOffset,
                                 request->volume,
                                 uint8_t(request->kind == 16),
                                 request->loop};
    s->PostMessage(message);
    // Tells that the stream exists; the result of PostMessage is not passed on.
    return 1;
}

// Maps 0-16383 to 0-1, so 8192 gives about 0.5. Values outside that range are not clamped.
void QoSoundSetStreamVolumeScaled(int32_t n, int32_t level) {
    MusicStreamPost(n, MusicStreamMessage(kQoMusicMessageVolume, float(level) / 16383.0f));
}

void QoSoundStopEffectsAndMusic() {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m)
        return;
    m->StopVoices(nullptr, 0);
    m->StopStream(0, 1);
    m->StopStream(1, 1);
}

void QoSoundResumeMusic() {
    MusicStreamPost(0, MusicStreamMessage(kQoMusicMessageResume));
    MusicStreamPost(1, MusicStreamMessage(kQoMusicMessageResume));
}

// Leaves each stream's state untouched, and that is how the second call knows what to restart: a
// stream cued or paused by message stays silent when the others go on.
void QoSoundPauseAllStreams(int32_t pause) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    for (int32_t i = 0; m && i < m->streamCount; ++i) {
        QoMusicStream& s = m->streams[i];
        if (!s.voice)
            continue;
        if (pause)
            s.voice->stop();
        else if (s.state.load() == kQoMusicStreamPlaying)
            s.voice->start();
    }
}

int32_t QoSoundStreamStatus(int32_t n) {
    QoSoundEventManager* m = QoSoundEventManager::Get();
    QoMusicStream* s = m ? m->Stream(n) : nullptr;
    return s ? s->GetStatus() : 0;
}

// Reads tag and value pairs up to tag 1. For example 2, 0, 3, 57, 6, 16383, 9, 1, 1 plays sample
// 57 on stream 0 at volume 1.0. Without a level tag the volume is 0.
int32_t QoMusicStreamPlayTags(int32_t tag, ...) {
    QoMusicPlayRequest request{-1, 0, 0.0f, 0.0f, 0, 0, 1};
    int32_t level = 0;
    va_list args;
    va_start(args, tag);
    for (; tag != 1; tag = va_arg(args, int32_t)) {
        switch (tag) {
            case 2:
                request.streamIndex = va_arg(args, int32_t);
                break;
            case 3:
            case 4:
            case 5:
                request.sampleIndex = va_arg(args, int32_t);
                break;
            case 6:
            case 7:
            case 8:
                level = va_arg(args, int32_t);
                break;
            case 9:
                request.playNow = uint8_t(va_arg(args, int32_t) != 0);
                break;
            case 10:
                // A float passed through an ellipsis arrives as a double, so it must be read as
                // one.
                request.startOffset = float(va_arg(args, double));
                break;
            // The value is unused but has to be consumed, or it would be taken for the next tag.
            case 11:
                (void)va_arg(args, int32_t);
                break;
            case 13:
                request.kind = int16_t(va_arg(args, int32_t));
                break;
            default:
                break;  // 12 and tags outside 2-13 take no value
        }
    }
    va_end(args);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!m)
        return 0;
    const QoSoundSample* sample = m->Sample(request.sampleIndex);
    // Looping follows from the sample, not from a tag: trackValue 0 loops, and a missing sample
    // does not.
    request.loop = uint8_t(sample && sample->trackValue == 0);
    // Kind 16, which PostStreamPlay marks as a cutscene track, is let through even while music is
    // disabled.
    if (request.kind != 16 && !m->musicEnabled)
        return 0;
    request.volume = float(level) / 16383.0f;
    return m->PostStreamPlay(&request);
}
