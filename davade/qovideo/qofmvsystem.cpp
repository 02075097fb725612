// The video system around the streams: the two stream slots and their
// workers with the message protocol, the memory each stream gives the movie
// layer, background reading, the player API and the subtitle clock.
#include "davade/qovideo/qofmv.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostaticinit.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qoheap.h"
#include "platform/os.h"

#include <cstdlib>
#include <new>

// Null until QoFmvStreamsCreate fills them, and still null where that allocation fails, so users
// of a slot test it. FmvSysStreamsRelease deletes the streams at exit.
constinit QoFmvStreamBink* QoFmvStreams[kQoFmvStreamSlots] = {};
constinit QoFmvBuffer QoFmvBuffers[kQoFmvStreamSlots] = {};
std::atomic<uint8_t> QoFmvFramesReleased{0};
std::atomic<uint8_t> QoFmvFramesRestored{0};
std::atomic<uint8_t> QoFmvFocusLossNoticed{0};
QoMaterial* QoFmvMaterials[5] = {};
QoFmvSubtitleState QoFmvSubtitles = {};

namespace {

struct FmvSysWorker {
    int32_t slot;
    QoFmvStreamBink* stream;
};

FmvSysWorker g_fmvSysWorkers[kQoFmvStreamSlots] = {{-1, nullptr}, {-1, nullptr}};
// Indexed by stream and set before the thread is created, so a stream whose worker failed to start
// is not tried again until QoFmvStopThreads clears it.
uint8_t g_fmvSysStarted[kQoFmvStreamSlots] = {};
uint8_t g_fmvSysSoundSetUp = 0;
uint8_t g_fmvSysIoSuspended = 0;

uint32_t FmvSysWorkerMain(void* argument) {
    static_cast<QoFmvStreamBinkBase*>(argument)->WorkerRun();
    return 0;
}

void FmvSysStreamsRelease() {
    // The workers stop first, so that none can touch a stream while it is closed and deleted.
    QoFmvStopThreads();
    for (QoFmvStreamBink*& stream : QoFmvStreams) {
        if (stream && stream->bink) {
            plat::video::close(stream->bink);
            stream->bink = nullptr;
        }
        delete stream;
        stream = nullptr;
    }
}

// The per-stream set-up: the stream's lock, then its worker.
int32_t FmvSysSetupStream(QoFmvStreamBink* stream) {
    if (!stream)
        return 0;
    if (!stream->lock)
        stream->lock = QoCritSectCreate("fmv stream");
    // Starts the first stream that has no worker yet, not necessarily the one passed in. Calling
    // this in slot order keeps the two together and gives each worker a lock before it runs.
    return QoFmvStartThread() ? 1 : 0;
}

void FmvSysDeviceLost() {
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream)
            stream->OnDeviceLost();
}

void FmvSysDeviceReset() {
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream)
            stream->OnDeviceReset();
}

// Finds the slot whose memory the calling thread uses. Slot 0 needs an exact match with its
// running worker; every other thread, not only the second worker, gets 1.
int32_t FmvSysStreamIndexOfThread() {
    const uint32_t self = plat::os::currentThreadId();
    QoFmvStreamBink* first = QoFmvStreams[0];
    return (first && first->threadStarted && first->threadId == self) ? 0 : 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up

void QoFmvBuffersInit() {
    for (QoFmvBuffer& buffer : QoFmvBuffers)
        buffer.inUse = 0;
}

void QoFmvStreamsCreate() {
    for (QoFmvStreamBink*& stream : QoFmvStreams)
        stream = new (std::nothrow) QoFmvStreamBink{};
    QoStaticExitAdd("QoFmvStreamBink", FmvSysStreamsRelease);
}

int32_t QoFmvInitSystem(uintptr_t* cursor, uintptr_t* end) {
    for (int32_t i = 0; i < 5; ++i) {
        QoMaterial* m = QoMtlCreate(-1, kQoMtlCreateUnlit);
        if (m) {
            m->alpha = 1.0f;
            m->inputs.videoWord = 1;
            QoMtlUpdate(m);
        }
        QoFmvMaterials[i] = m;
    }
    return QoFmvSetupSound(cursor, end);
}

int32_t QoFmvSetupSound(uintptr_t*, uintptr_t*) {
    if (g_fmvSysSoundSetUp)
        return 1;
    g_fmvSysSoundSetUp = 1;
    QoSoundEventManager* sound = QoSoundEventManager::Get();
    // The sound system and the allocator are handed over before any worker starts, so they are in
    // place for the first open.
    plat::video::setSoundSystem(sound ? sound->xaudio2 : nullptr);
    plat::video::setMemory(QoFmvBinkAlloc, QoFmvBinkFree);
    QoRndrAddDeviceLossHooks(FmvSysDeviceLost, FmvSysDeviceReset);
    int32_t result = 0;
    for (QoFmvStreamBink* stream : QoFmvStreams)
        result = FmvSysSetupStream(stream);
    return result;
}

// Starts one worker per call, for the first stream not yet tried, and returns that stream. Null
// means that all have been tried or that this one failed.
QoFmvStreamBink* QoFmvStartThread() {
    for (int32_t i = 0; i < kQoFmvStreamSlots; ++i) {
        QoFmvStreamBink* stream = QoFmvStreams[i];
        if (!stream || g_fmvSysStarted[i])
            continue;
        g_fmvSysStarted[i] = 1;
        FmvSysWorker* worker = nullptr;
        for (FmvSysWorker& w : g_fmvSysWorkers)
            if (!w.stream) {
                worker = &w;
                break;
            }
        if (!worker)
            return nullptr;
        QoThreadParams params{};
        params.entry = FmvSysWorkerMain;
        params.argument = stream;
        params.priority = -1;
        params.name = "Bink FMV Thread";
        // Held until the slot and stream are on record, so QoFmvStopThreads can find the worker as
        // soon as it runs.
        params.startSuspended = 1;
        const int32_t slot = QoThreadCreate(&params);
        if (slot < 0) {
            QoWarning("FMV: cannot start the worker of stream %d\n", i);
            return nullptr;
        }
        worker->slot = slot;
        worker->stream = stream;
        QoThreadResume(slot);
        // Opens test threadStarted: the worker is counted once it runs.
        while (!stream->threadStarted)
            plat::os::sleepMs(1);
        return stream;
    }
    return nullptr;
}

QoFmvStreamBink* QoFmvGetStream(int32_t index) {
    return (index >= 0 && index < kQoFmvStreamSlots) ? QoFmvStreams[index] : nullptr;
}

void QoFmvStopThreads() {
    for (FmvSysWorker& w : g_fmvSysWorkers) {
        QoFmvStreamBink* stream = w.stream;
        if (!stream)
            continue;
        // The worker looks at this between messages: one in progress is finished, later ones stay
        // unhandled. The wait on workerExited must come before the flags are reset, or the worker
        // could miss the request and run on.
        stream->stopWorker = 1;
        while (!stream->workerExited)
            plat::os::sleepMs(1);
        stream->stopWorker = 0;
        stream->workerExited = 0;
        stream->threadStarted = 0;
        stream->threadId = 0;
        w = FmvSysWorker{-1, nullptr};
    }
    for (int32_t i = 0; i < kQoFmvStreamSlots; ++i) {
        g_fmvSysStarted[i] = 0;
        // Locks go only once the workers have ended, because a worker takes its lock while
        // handling messages. FmvSysSetupStream makes new ones.
        if (QoFmvStreams[i] && QoFmvStreams[i]->lock) {
            QoCritSectDestroy(QoFmvStreams[i]->lock);
            QoFmvStreams[i]->lock = 0;
        }
    }
    g_fmvSysSoundSetUp = 0;
    QoRndrRemoveDeviceLossHooks(FmvSysDeviceLost, FmvSysDeviceReset);
}

// ---------------------------------------------------------------------------
// The worker protocol

bool QoFmvStreamBinkBase::Post(int32_t type, bool wait) {
    // A record is free again once the worker has finished its message.
    while (posted.load() - handled.load() >= uint32_t(kQoFmvMessages)) {
        // The ring is full. The worker needs the lock to finish a message, so holding it here
        // would keep the ring full for good.
        QoCritSectLeave(lock);
        plat::os::sleepMs(1);
        QoCritSectEnter(lock);
    }
    // The caller holds the lock, which keeps two posts from taking the same record, and Post
    // leaves it before returning.
    const uint32_t index = writeIndex;
    // Idle messages and asynchronous streams never wait. For the others the done word goes from -1
    // to 0 for failed or 1 for done.
    const bool waits = wait && !asynchronous && type != kQoFmvMsgIdle;
    messages[index].type = type;
    messages[index].done = waits ? &doneWords[index] : nullptr;
    if (waits)
        doneWords[index] = -1;
    writeIndex = (writeIndex + 1) % uint32_t(kQoFmvMessages);
    // The worker looks for messages by this count, so the record must be complete before it goes
    // up.
    posted.fetch_add(1);
    QoCritSectLeave(lock);
    if (!waits)
        return true;
    while (doneWords[index] == -1)
        plat::os::sleepMs(1);
    return doneWords[index] != 0;
}

void QoFmvStreamBinkBase::DrainMessages() {
    // The lock must be free here, or the worker could not finish what is pending.
    while (threadStarted && handled.load() != posted.load())
        plat::os::sleepMs(1);
}

void QoFmvStreamBinkBase::WorkerRun() {
    threadId = plat::os::currentThreadId();
    // QoFmvStartThread waits for this. threadId comes first so that allocations can already be
    // matched to the stream.
    threadStarted = 1;
    while (!stopWorker) {
        const uint32_t taken = handled.load();
        if (taken == posted.load()) {
            plat::os::sleepMs(1);
            continue;
        }
        // The remainder picks the record: if the ring held 4, count 6 would mean record 2. handled
        // goes up only after the work, which keeps Post from reusing the record meanwhile.
        QoFmvMessage& m = messages[taken % uint32_t(kQoFmvMessages)];
        std::atomic<int32_t>* done = m.done;
        int32_t type = m.type;
        // A reopen is a close followed by the usual open, so the type is changed here and the
        // switch goes on with it.
        if (type == kQoFmvMsgReopen || type == kQoFmvMsgReopenLooping) {
            QoCritSectEnter(lock);
            state = kQoFmvReopenClosing;
            QoCritSectLeave(lock);
            CloseOnThread();
            type = type == kQoFmvMsgReopenLooping ? kQoFmvMsgOpenLooping : kQoFmvMsgOpen;
        }
        switch (type) {
            case kQoFmvMsgOpen:
            case kQoFmvMsgOpenLooping: {
                QoCritSectEnter(lock);
                // Update answers 3 in this state, which keeps it off the movie while OpenOnThread
                // lets go of the lock.
                state = kQoFmvOpening;
                loop = type == kQoFmvMsgOpenLooping ? 1 : 0;
                QoCritSectLeave(lock);
                const bool ok = OpenOnThread();
                QoCritSectEnter(lock);
                state = ok ? kQoFmvOpen : kQoFmvOpenFailed;
                // Set after state, so a caller released from Post sees the outcome there too.
                if (done)
                    *done = ok ? 1 : 0;
                QoCritSectLeave(lock);
                break;
            }
            case kQoFmvMsgClose:
                QoCritSectEnter(lock);
                state = kQoFmvClosing;
                QoCritSectLeave(lock);
                CloseOnThread();
                QoCritSectEnter(lock);
                state = kQoFmvClosed;
                if (done)
                    *done = 1;
                QoCritSectLeave(lock);
                break;
            case kQoFmvMsgIdle:
                QoCritSectEnter(lock);
                state = kQoFmvIdle;
                QoCritSectLeave(lock);
                OnIdleMessage();
                QoCritSectEnter(lock);
                // OnIdleMessage may change the state. If it did not, the stream goes back to
                // stopped, and the next Update posts another idle message.
                if (state == kQoFmvIdle) {
                    state = kQoFmvStopped;
                    if (done)
                        *done = 0;
                }
                if (done)
                    *done = 1;
                QoCritSectLeave(lock);
                break;
            default:
                break;
        }
        // Raised last: it frees the record for Post and lets DrainMessages, and so Close, go on.
        handled.fetch_add(1);
    }
    workerExited = 1;
}

// ---------------------------------------------------------------------------
// Memory

bool QoFmvBuffer::Init(void* from, void* to) {
    start = static_cast<uint8_t*>(from);
    const uintptr_t bytes = uintptr_t(to) - uintptr_t(from);
    // An empty, reversed or oversized range gives size 0 and no heap, yet still counts as success:
    // QoFmvBinkAlloc then uses the C heap.
    size = (to > from && bytes <= kQoMemHeapRegionMax) ? uint32_t(bytes) : 0;
    heap = size ? QoMemHeapCreate(start, size, QoCritSectCreate("fmv_stream")) : nullptr;
    liveAllocations = 0;
    return true;
}

void QoFmvBuffer::Release() {
    // Only the heap's lock is destroyed; the memory stays with whoever passed it to Init. A null
    // heap makes Holds answer false from here on.
    if (heap && heap->lock)
        QoCritSectDestroy(heap->lock);
    heap = nullptr;
}

void* QoFmvBuffer::Alloc(uint32_t bytes, uint32_t alignment) {
    void* block = heap ? QoMemHeapAllocAligned(heap, bytes, alignment, 0) : nullptr;
    if (block)
        ++liveAllocations;
    return block;
}

void QoFmvBuffer::Free(void* block) {
    --liveAllocations;
    QoMemHeapFree(heap, block);
}

bool QoFmvBuffer::Holds(const void* block) const {
    const uint8_t* p = static_cast<const uint8_t*>(block);
    return heap && start && p >= start && p < start + size;
}

void* QoFmvBinkAlloc(size_t size) {
    QoFmvStreamBink* stream = QoFmvStreams[FmvSysStreamIndexOfThread()];
    QoFmvBuffer* buffer = stream ? stream->buffer : nullptr;
    // Without a movie heap the C heap serves, and the size is rounded up to a multiple of the
    // alignment: 20 bytes become 32, and 32 stay 32.
    if (!buffer || !buffer->heap)
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    // Alloc takes 32 bits, so a larger size would be cut to a small one.
    if (size > 0xFFFFFFF0u)
        return nullptr;
    return buffer->Alloc(uint32_t(size), 16);
}

void QoFmvBinkFree(void* block) {
    if (!block)
        return;
    // freeLocked on either stream makes this ignore every free, whichever heap the block came
    // from.
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream && stream->freeLocked)
            return;
    // The owner is found by address, so the thread that frees a block need not be the one that got
    // it.
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream && stream->buffer && stream->buffer->Holds(block)) {
            stream->buffer->Free(block);
            return;
        }
    std::free(block);
}

// ---------------------------------------------------------------------------
// Background reading

bool QoFmvSuspendBackgroundIO() {
    if (g_fmvSysIoSuspended)
        return false;
    // Each open movie must have its read buffer at least three quarters full, or nothing is
    // suspended: 6 of 8 parts passes at 0.75, 5 of 8 at 0.625 does not. Testing all before the
    // second pass avoids suspending just one.
    for (QoFmvStreamBink* stream : QoFmvStreams) {
        if (!stream || !stream->bink || stream->state != kQoFmvOpen)
            continue;
        plat::video::Realtime rt{};
        plat::video::realtime(stream->bink, &rt);
        if (rt.readBufferSize == 0 || float(rt.readBufferUsed) / float(rt.readBufferSize) < 0.75f)
            return false;
    }
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream && stream->bink && stream->state == kQoFmvOpen)
            plat::video::backgroundIO(stream->bink, plat::video::kIoSuspend);
    g_fmvSysIoSuspended = 1;
    return true;
}

bool QoFmvResumeBackgroundIO() {
    for (QoFmvStreamBink* stream : QoFmvStreams)
        if (stream && stream->bink && stream->state == kQoFmvOpen)
            plat::video::backgroundIO(stream->bink, plat::video::kIoResume);
    g_fmvSysIoSuspended = 0;
    return true;
}

// ---------------------------------------------------------------------------
// The player API

void QoFmvPlayerPlay(QoFmvPlayer* player) {
    if (player && player->stream)
        player->stream->Play();
}

void QoFmvPlayerStop(QoFmvPlayer* player) {
    if (!player || !player->stream)
        return;
    QoFmvStream* stream = player->stream;
    stream->Stop();
    // A stream whose worker never answers would keep the caller here for
    // good: the wait gives up after 2 s with a warning and closes anyway.
    int32_t polls = 0;
    while (stream->Update() != 4) {
        if (++polls > 2000) {
            QoWarning("FMV: a stream did not stop within 2 s\n");
            break;
        }
        plat::os::sleepMs(1);
    }
    // The movie is closed before its memory is released, because closing it gives blocks back to
    // that heap.
    stream->Close();
    stream->inUse = 0;
    if (player->buffer) {
        player->buffer->inUse = 0;
        player->buffer->Release();
    }
    player->inUse = 0;
}

void QoFmvPlayerSetVolume(QoFmvPlayer* player, float volume) {
    if (player && player->stream)
        player->stream->SetVolume(volume);
}

void QoFmvPlayerSetMaterialParams(QoFmvPlayer* player, float a, float b) {
    if (!player || !player->material)
        return;
    player->material->setup.filterLevel = a;
    player->material->setup.filterLevel2 = b;
}

float QoFmvPlayerGetLength(QoFmvPlayer* player) {
    return (player && player->stream) ? player->stream->GetLength() : 0.0f;
}

// 0 means no stream; a stream with no usable position answers -1 itself.
float QoFmvPlayerGetPosition(QoFmvPlayer* player) {
    return (player && player->stream) ? player->stream->GetPosition() : 0.0f;
}

// ---------------------------------------------------------------------------
// Subtitles

void QoFmvSubtitleTick(float dt) {
    QoFmvSubtitleState& s = QoFmvSubtitles;
    if (s.count <= 0 || !s.entries)
        return;
    // Without a time step the clock moves by a fixed frame length chosen by refresh rate: 0.04 s
    // for 25 or 50, a thirtieth for 29, 30 or 60. At other rates it stands still.
    if (dt > 0.0f) {
        s.clock += dt;
    } else {
        const uint32_t rate = QoDeviceRecord.presentation.fullScreenRefreshRate
                                  ? QoDeviceRecord.presentation.fullScreenRefreshRate
                                  : QoDeviceRecord.displayRefresh;
        if (rate == 25 || rate == 50)
            s.clock += 0.04f;
        else if (rate == 29 || rate == 30 || rate == 60)
            s.clock += 1.0f / 30.0f;
    }
    if (s.current < 0 || s.current >= s.count || s.clock <= s.entries[s.current].start)
        return;
    // Entries that share a start time are stepped over as one group. With starts 1.0, 1.0 and 4.0
    // and current 0, a clock of 2.0 keeps 0 and 4.1 moves to 2. The last group stays current.
    int32_t next = s.current + 1;
    while (next < s.count && s.entries[next].start == s.entries[s.current].start)
        ++next;
    if (next < s.count && s.clock >= s.entries[next].start)
        s.current = next;
}

void QoFmvResetForTests() {
    // The workers must be gone first, since the fields below are reset without the lock.
    QoFmvStopThreads();
    for (QoFmvStreamBink* stream : QoFmvStreams) {
        if (!stream)
            continue;
        if (stream->bink)
            plat::video::close(stream->bink);
        stream->bink = nullptr;
        stream->ReleaseFrameBuffers(0);
        stream->state = kQoFmvClosed;
        // These three go to zero together: the worker reads at handled modulo the ring size, which
        // must match writeIndex.
        stream->posted = 0;
        stream->handled = 0;
        stream->writeIndex = 0;
        stream->texturesMade = 0;
        stream->presentMaterial = nullptr;
    }
    QoFmvReleaseShaders();
    for (QoFmvBuffer& b : QoFmvBuffers)
        b = QoFmvBuffer();
    for (QoMaterial*& m : QoFmvMaterials)
        m = nullptr;
    QoFmvSubtitles = {};
    QoFmvSlotsResetForTests();
    QoFmvFramesReleased = 0;
    QoFmvFramesRestored = 0;
    QoFmvFocusLossNoticed = 0;
    g_fmvSysIoSuspended = 0;
    plat::video::resetForTests();
}
