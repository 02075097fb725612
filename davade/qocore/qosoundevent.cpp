/*
 * Keeps sound events in a fixed pool and advances the active ones once per update. A refreshing
 * update first takes over the pending table and the requested-sample words, then wakes the loading
 * thread or loads in place, and only then steps the events. Stopping is two-stage: voice chains
 * are marked, and a later pass over the active list releases the events that report finished. Pool
 * flags and the list are separate state, so both are changed when an event goes.
 */
#include "davade/qocore/qosoundevent.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"

#include <cstring>

namespace {

constinit QoSoundEvent g_pool[kQoSoundEventPoolSize];
constinit uint8_t g_soundEventInUse[kQoSoundEventPoolSize] = {};
constinit QoSoundEventManager* g_instance = nullptr;

// Finds the record by address; -1 means the event does not belong to the pool and has no in-use
// flag.
int32_t poolIndex(const QoSoundEvent* event) {
    for (int32_t i = 0; i < kQoSoundEventPoolSize; ++i)
        if (&g_pool[i] == event)
            return i;
    return -1;
}

bool isLinked(const CSListHeader<QoSoundEvent>& list, QoSoundEvent* event) {
    // The first event in the list has a null prev as well, so only the comparison with the head
    // tells it from an unlinked one.
    return event->prev != nullptr || list.Head() == event;
}

void releaseChain(QoSoundEvent* event) {
    if (event->voiceChain) {
        event->voiceChain->Release();
        // Cleared so that a second release of the same event does not release the chain twice.
        event->voiceChain = nullptr;
    }
}

// Marks the voices of every active event to stop; the manager's update
// releases them.
void stopVoices(QoSoundEventManager& manager) {
    for (QoSoundEvent* event = manager.active.Head(); event; event = event->Next())
        if (event->voiceChain)
            event->voiceChain->stop = 1;
}

// Posts a message of the type, with no other words, to both music streams.
void postToMusic(QoSoundEventManager& manager, int32_t type) {
    const QoMusicMessage message{type, nullptr, 0.0f, 0.0f, 0, 0};
    for (QoMusicStream* stream : manager.music)
        if (stream)
            stream->PostMessage(message);
}

}  // namespace

// ---------------------------------------------------------------------------
// The pool

QoSoundEvent* QoSoundEventAlloc() {
    for (int32_t i = 0; i < kQoSoundEventPoolSize; ++i) {
        if (!g_soundEventInUse[i]) {
            g_soundEventInUse[i] = 1;
            // Wipes what the last user left, links included; putting the event into an active list
            // is left to the caller.
            g_pool[i] = QoSoundEvent{};
            return &g_pool[i];
        }
    }
    return nullptr;
}

void QoSoundEventRelease(QoSoundEvent* event) {
    if (!event)
        return;
    int32_t i = poolIndex(event);
    if (i >= 0)
        g_soundEventInUse[i] = 0;
    // An event that was allocated but never made active must not be removed from the list.
    if (g_instance && isLinked(g_instance->active, event))
        g_instance->active.Remove(event);
    releaseChain(event);
}

int32_t QoSoundEventIsInUse(const QoSoundEvent* event) {
    int32_t i = poolIndex(event);
    return i >= 0 ? g_soundEventInUse[i] : 0;
}

void QoSoundEventPoolRelease() {
    for (int32_t i = 0; i < kQoSoundEventPoolSize; ++i)
        if (g_soundEventInUse[i])
            QoSoundEventRelease(&g_pool[i]);
}

// ---------------------------------------------------------------------------
// The manager

QoSoundEventManager::QoSoundEventManager() : useThread(1) {}

QoSoundEventManager::~QoSoundEventManager() {
    // The thread works on this object, so the wait has no time limit and comes before the handles
    // are closed.
    StopThread(plat::os::kInfinite);
    thread_.Close();
    if (g_instance == this)
        g_instance = nullptr;
}

QoSoundEventManager* QoSoundEventManager::Get() { return g_instance; }

void QoSoundEventManager::SetInstance(QoSoundEventManager* manager) { g_instance = manager; }

// The data-loading loop. Between passes the thread waits up to 100 ms for the
// next refreshing update (or a stop) rather than spinning, also after a pass
// that returned at once.
uint32_t QoSoundEventManager::ThreadMain(void* argument) {
    auto* self = static_cast<QoSoundEventManager*>(argument);
    while (!self->thread_.StopAsked()) {
        self->LoadData();
        // The event is auto-reset: a wake-up sent during LoadData is kept and ends this wait at
        // once.
        if (!self->thread_.StopAsked())
            plat::os::waitOne(self->thread_.wake, 100);
    }
    self->thread_.MarkEnded();
    return 0;
}

int32_t QoSoundEventManager::StartThread() {
    threadSlot =
        thread_.Start(ThreadMain, this, plat::os::kPriorityBelowNormal, "QoSoundEventThread");
    return threadSlot;
}

bool QoSoundEventManager::StopThread(uint32_t timeoutMs) { return thread_.Stop(timeoutMs); }

int32_t QoSoundEventManager::Update(int32_t refreshFlag) {
    refresh.store(refreshFlag ? 1 : 0);
    if (refreshFlag && pendingTable) {
        // Without a current table the pending one is dropped and the count becomes 0.
        uint32_t count = currentTable ? pendingCount : 0;
        if (count > currentCapacity) {
            QO_WARNING("sound event table of %u words cut to %u", count, currentCapacity);
            count = currentCapacity;
        }
        if (count)
            std::memcpy(currentTable, pendingTable, count * sizeof(uint32_t));
        currentCount = count;
        pendingTable = nullptr;
        pendingCount = 0;
    }
    // The requested-sample source stays registered: copied on every synced update.
    if (refreshFlag && requestedSource) {
        // At most 1600 / 32 = 50 words are copied; with a shorter source the words after its end
        // keep their values.
        const int32_t words = requestedWords < kSetWords ? requestedWords : kSetWords;
        for (int32_t i = 0; i < words; ++i)
            requested[i].store(requestedSource[i]);
    }
    // Signalled after the copies above, so the woken pass finds the new requested words.
    if (refreshFlag && thread_.wake)
        plat::os::setEvent(thread_.wake);
    if (!useThread)
        LoadData();

    UpdateListeners();

    // Taken before the loop, so the output is still updated in the pass that removes the last
    // event.
    const bool hadEvents = active.Head() != nullptr;
    const float frameTime = QoFrameTime;
    for (QoSoundEvent* event = active.Head(); event;) {
        // Read first, because the event may be unlinked below.
        QoSoundEvent* next = event->Next();
        if (event->Update(frameTime) == kQoSoundEventFinished) {
            int32_t i = poolIndex(event);
            if (i >= 0)
                g_soundEventInUse[i] = 0;
            active.Remove(event);
            releaseChain(event);
        }
        event = next;
    }
    return hadEvents ? QoSoundOutputUpdate(output, 0) : 0;
}

void QoSoundEventManager::StopAll() {
    stopVoices(*this);
    // Without the refresh flag a pending table stays pending and the thread is not woken, but
    // events still advance by the frame time.
    Update(0);
    postToMusic(*this, kQoMusicMessagePause);
}

// ---------------------------------------------------------------------------

void QoAudioStopStreams() {
    QoSoundEventManager* manager = QoSoundEventManager::Get();
    if (!manager)
        return;
    postToMusic(*manager, kQoMusicMessageStop);
    stopVoices(*manager);
}

int32_t QoSoundEventsUpdate() {
    QoSoundEventManager* manager = QoSoundEventManager::Get();
    // With sound off nothing advances, and a pending table waits until updates resume.
    if (!manager || QoSoundIsOff())
        return 0;
    return manager->Update(1);
}
