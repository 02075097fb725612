// The sound-event manager's per-frame update, its stop-all, the sound-event
// thread "QoSoundEventThread" and the static pool of sound-event records.
//
// Playing events sit in the manager's active list; each frame the update
// advances them and releases the ones that have finished. Sound data is
// loaded by QoSoundEventManager::LoadData, on the sound-event thread when the
// use-thread flag is set, else on the thread that runs the update.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qoservicethread.h"
#include "davade/qosound/qosound.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

constexpr int32_t kQoSoundEventPoolSize = 63;

class QoSoundEventManager {
public:
    QoSoundEventManager();   // the use-thread flag is set
    ~QoSoundEventManager();  // ends the sound-event thread first
    QoSoundEventManager(const QoSoundEventManager&) = delete;
    QoSoundEventManager& operator=(const QoSoundEventManager&) = delete;

    // Starts "QoSoundEventThread" (below-normal priority, running at once),
    // stores its slot and returns it (-1 when it cannot be started). While
    // the thread runs, further calls return its slot.
    int32_t StartThread();
    // The per-frame update; returns the output layer's per-update result, or
    // 0 when the active list was empty.
    int32_t Update(int32_t refresh);
    // Asks every active event's voice chain to stop, releases the finished
    // events and posts {3, 0, 0.0} to both music streams.
    void StopAll();

    // Sound data loading; non-zero when something was loaded or unloaded.
    int32_t LoadData();
    // Copies the current listeners into the manager.
    void UpdateListeners();

    // Shut-down and tests: ends the sound-event thread; true once it has
    // ended within `timeoutMs` (or was not running).
    bool StopThread(uint32_t timeoutMs);

    // The manager the engine's sound update and the record release use.
    static QoSoundEventManager* Get();
    static void SetInstance(QoSoundEventManager* manager);

    CSListHeader<QoSoundEvent> active;
    // The event table handed over to load (taken by the next refreshing
    // update) and the current table it is copied into.
    const uint32_t* pendingTable = nullptr;
    uint32_t pendingCount = 0;
    uint32_t* currentTable = nullptr;
    uint32_t currentCapacity = 0;  // words
    uint32_t currentCount = 0;
    std::atomic<uint8_t> refresh{0};
    uint8_t useThread = 0;
    int32_t threadSlot = -1;
    QoSoundOutput* output = nullptr;
    QoMusicStream* music[2] = {};

private:
    static uint32_t ThreadMain(void* argument);

    QoServiceThread thread_;
};

// Takes a free record of the pool (cleared, in use); null when all 63 are.
QoSoundEvent* QoSoundEventAlloc();
// Clears the record's in-use byte, unlinks it from the manager's active list
// and releases its voice chain. Null is ignored.
void QoSoundEventRelease(QoSoundEvent* event);
int32_t QoSoundEventIsInUse(const QoSoundEvent* event);
// Shut-down: releases every record in use.
void QoSoundEventPoolRelease();

// The engine's per-frame sound-event update: the manager's update with the
// refresh flag set, when the manager exists and sound is not switched off.
int32_t QoSoundEventsUpdate();

// Plays a streamed entry of an audio bank: the stream, or a negative code.
intptr_t QoAudioStreamPlay(QoAudioBank* bank, int32_t entry);
