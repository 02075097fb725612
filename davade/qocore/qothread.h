// Engine threads in 16 numbered slots, each with a counting semaphore (at most
// 8 pending wake-ups) through which other threads wake it; thread identities
// for lock-owner bookkeeping; a counting-semaphore object; and the time base
// of the high-resolution counter.
#pragma once

#include "platform/os.h"

#include <atomic>
#include <cstdint>

constexpr int kQoThreadSlots = 16;
constexpr int32_t kQoThreadSemaphoreMax = 8;

using QoThreadEntry = plat::os::ThreadEntry;

// Filled by the caller, zero-initialised first.
struct QoThreadParams {
    QoThreadEntry entry;
    void* argument;
    int32_t priority;    // -1 below normal, 0 normal, 1 above normal
    const char* name;    // carried; shown by debuggers
    uint32_t stackSize;  // 0: the default
    uint8_t startSuspended;
};

// Starts a thread in the first free slot and returns the slot number, or -1
// when all 16 slots are taken or the thread cannot be made (the slot then
// stays free). Not to be called from two threads at once.
int QoThreadCreate(const QoThreadParams* params);
// Lets a thread created suspended run; returns its previous suspend count, -1
// for a slot without a thread.
int QoThreadResume(int slot);
// Wakes one QoThreadWait on the slot, now or later. Returns 0 when the slot
// already holds its 8 pending wake-ups (or has no thread), else 1.
int QoThreadSignal(int slot);
// Blocks until the slot is signalled, or until `timeoutMs` has passed.
// Returns plat::os::kWaitObject0 when signalled, kWaitTimeout on a time-out.
uint32_t QoThreadWait(int slot, uint32_t timeoutMs = plat::os::kInfinite);

struct QoThreadId {
    uint8_t valid;
    uint32_t id;
};

QoThreadId* QoThreadGetCurrentId(QoThreadId* record);

// A counting semaphore and the number of signals not yet consumed as this
// object saw them (never below 0).
class QoSemaphore {
public:
    explicit QoSemaphore(int32_t maximumCount);
    ~QoSemaphore();
    QoSemaphore(const QoSemaphore&) = delete;
    QoSemaphore& operator=(const QoSemaphore&) = delete;

    uint32_t Wait();  // the wait's result
    bool Signal();    // the release's result

    plat::os::Handle handle;
    std::atomic<int32_t> count;
};

// Fixes the time base: the counter read at start-up and its frequency. The
// process runs on its first processor while the counter is read.
void QoTimerInit();
// Frequency in ticks per second; its halves go to the out-parameters when given.
uint64_t QoTimerGetFrequency(uint32_t* low, uint32_t* high);
// The counter as QoTimerInit read it.
uint64_t QoTimerGetBase();

// Forgets the time base.
void QoTimerResetForTests();
