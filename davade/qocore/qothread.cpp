/*
 * Keeps a fixed array of threads, each paired with a semaphore that other threads signal by slot
 * number, and adds a counting semaphore class and a clock base. A slot number from creation is the
 * handle for resume, signal and wait, which all check it through one helper. The timer values stay
 * 0 until the timer is initialised.
 */
#include "davade/qocore/qothread.h"

namespace {

struct ThreadSlot {
    plat::os::Handle thread;
    plat::os::Handle semaphore;
    uint8_t inUse;
};

// Slots are taken in creation order and never given back.
ThreadSlot g_threadSlots[kQoThreadSlots] = {};

uint64_t g_timerBase = 0;
uint64_t g_timerFrequency = 0;

// Null for a number out of range or a slot not yet filled, which the callers turn into their own
// failure value.
ThreadSlot* slotAt(int slot) {
    if (slot < 0 || slot >= kQoThreadSlots || !g_threadSlots[slot].inUse)
        return nullptr;
    return &g_threadSlots[slot];
}

}  // namespace

int QoThreadCreate(const QoThreadParams* params) {
    int slot = 0;
    while (slot < kQoThreadSlots && g_threadSlots[slot].inUse)
        ++slot;
    if (slot == kQoThreadSlots || !params)
        return -1;

    plat::os::Handle semaphore = plat::os::createSemaphore(0, kQoThreadSemaphoreMax);
    if (!semaphore)
        return -1;
    // Created suspended in every case, so that the priority is set before the entry routine can
    // run.
    plat::os::Handle thread = plat::os::createThread(params->entry, params->argument,
                                                     params->stackSize, true, params->name);
    if (!thread) {
        plat::os::closeHandle(semaphore);
        return -1;
    }
    ThreadSlot& s = g_threadSlots[slot];
    s.semaphore = semaphore;
    s.thread = thread;
    plat::os::setThreadPriority(thread, params->priority);
    if (!params->startSuspended)
        plat::os::resumeThread(thread);
    // Marked last: a creation that failed above leaves the slot free for the next call.
    s.inUse = 1;
    return slot;
}

int QoThreadResume(int slot) {
    ThreadSlot* s = slotAt(slot);
    return s ? plat::os::resumeThread(s->thread) : -1;
}

int QoThreadSignal(int slot) {
    ThreadSlot* s = slotAt(slot);
    return s && plat::os::releaseSemaphore(s->semaphore, 1) ? 1 : 0;
}

uint32_t QoThreadWait(int slot, uint32_t timeoutMs) {
    ThreadSlot* s = slotAt(slot);
    return s ? plat::os::waitOne(s->semaphore, timeoutMs) : plat::os::kWaitFailed;
}

QoThreadId* QoThreadGetCurrentId(QoThreadId* record) {
    record->valid = 1;
    record->id = plat::os::currentThreadId();
    return record;
}

// ---------------------------------------------------------------------------

QoSemaphore::QoSemaphore(int32_t maximumCount)
    : handle(plat::os::createSemaphore(0, maximumCount)), count(0) {}

QoSemaphore::~QoSemaphore() {
    if (handle)
        plat::os::closeHandle(handle);
}

uint32_t QoSemaphore::Wait() {
    uint32_t result = plat::os::waitOne(handle, plat::os::kInfinite);
    int32_t c = count.load();
    // A failed exchange reloads c, so the new value is worked out again from the current count.
    // Signal releases before it counts, so a woken waiter can still read 0 here; the clamp keeps
    // the count from reaching -1.
    while (!count.compare_exchange_weak(c, c > 0 ? c - 1 : 0)) {
    }
    return result;
}

bool QoSemaphore::Signal() {
    bool released = plat::os::releaseSemaphore(handle, 1);
    count.fetch_add(1);
    return released;
}

// ---------------------------------------------------------------------------

void QoTimerInit() {
    uint64_t saved = plat::os::getProcessAffinity();
    // A zero mask is replaced by 1, so the restoring call below is not given an empty one.
    if (saved == 0)
        saved = 1;
    plat::os::setProcessAffinity(1);
    g_timerBase = plat::os::clockNow();
    g_timerFrequency = plat::os::clockFrequency();
    plat::os::setProcessAffinity(saved);
}

uint64_t QoTimerGetFrequency(uint32_t* low, uint32_t* high) {
    // Either pointer may be null; a frequency of 0x100000002 would give low 2 and high 1.
    if (low)
        *low = uint32_t(g_timerFrequency);
    if (high)
        *high = uint32_t(g_timerFrequency >> 32);
    return g_timerFrequency;
}

uint64_t QoTimerGetBase() { return g_timerBase; }

void QoTimerResetForTests() {
    g_timerBase = 0;
    g_timerFrequency = 0;
}
