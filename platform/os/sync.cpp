// Waitable objects: events, semaphores and threads share one wait mechanism.
//
// The state of every waitable object is guarded by one process-wide mutex. A
// waiting thread links a record into the waiter list of each object it waits
// on; a signal wakes only the waiters of that object, which then look at all
// of their objects again. Holding one mutex for the state makes wait-all
// atomic: all objects are checked and taken in one step.
#include "platform/os/object.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace plat::os {

// The function-local static is built on first use, so the mutex is ready even for a call made
// during static initialisation.
std::mutex& waitLock() {
    static std::mutex m;
    return m;
}

namespace {

bool isReady(const Object* o) {
    switch (o->kind) {
        case Object::Kind::Event:
        case Object::Kind::Thread:
            return o->signalled;
        case Object::Kind::Semaphore:
            return o->count > 0;
    }
    return false;
}

// Takes what a successful wait is owed. Call it only after isReady() was true under the same hold
// of waitLock(), or a semaphore's count could drop below zero. Manual-reset events and finished
// threads stay signalled and so satisfy later waits too.
void consume(Object* o) {
    switch (o->kind) {
        case Object::Kind::Event:
            if (!o->manualReset)
                o->signalled = false;
            break;
        case Object::Kind::Semaphore:
            --o->count;
            break;
        case Object::Kind::Thread:
            break;
    }
}

void link(Object* o, WaitLink* l) {
    l->prev = nullptr;
    l->next = o->waiters;
    if (o->waiters)
        o->waiters->prev = l;
    o->waiters = l;
}

// The caller holds waitLock(), and l must be linked on o: with a null prev it is taken for the
// head of the list.
void unlink(Object* o, WaitLink* l) {
    if (l->prev)
        l->prev->next = l->next;
    else
        o->waiters = l->next;
    if (l->next)
        l->next->prev = l->prev;
    l->next = l->prev = nullptr;
}

}  // namespace

void wakeWaiters(Object* o) {
    // Wakes each linked waiter, not just one. They re-check in turn under the lock, so the first
    // to run takes an auto-reset event and the others go back to sleep.
    for (WaitLink* l = o->waiters; l; l = l->next)
        l->waiter->cv.notify_one();
}

void releaseRef(Object* o) {
    // acq_rel makes writes done by the other holders before their release visible to the thread
    // that destroys the object.
    if (o->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroyObject(o);
}

uint32_t waitMany(uint32_t count, const Handle* handles, bool waitAll, uint32_t ms) {
    if (count == 0 || count > kMaxWaitObjects || !handles)
        return kWaitFailed;
    for (uint32_t i = 0; i < count; ++i) {
        if (!handles[i])
            return kWaitFailed;
        // Duplicates matter only for wait-all: a semaphore with count 1 listed twice would pass
        // both checks and then be taken twice, leaving -1.
        if (waitAll) {
            for (uint32_t j = 0; j < i; ++j)
                if (handles[j] == handles[i])
                    return kWaitFailed;
        }
    }

    using clock = std::chrono::steady_clock;
    // Fixed once, so wake-ups that find nothing ready do not lengthen the wait. It is unused for
    // kInfinite.
    const auto deadline = clock::now() + std::chrono::milliseconds(ms == kInfinite ? 0 : ms);

    Waiter waiter;
    WaitLink links[kMaxWaitObjects];
    bool linked = false;
    uint32_t result = kWaitTimeout;

    // Held from the check through linking until the condition variable releases it, so no signal
    // can slip in between and be missed.
    std::unique_lock<std::mutex> lock(waitLock());
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (uint32_t i = 0; i < count && all; ++i)
                all = isReady(handles[i]);
            // Nothing is consumed until all are ready; a partly satisfied wait leaves the objects
            // untouched for other threads.
            if (all) {
                for (uint32_t i = 0; i < count; ++i)
                    consume(handles[i]);
                result = kWaitObject0;
                break;
            }
        } else {
            bool found = false;
            // The lowest ready index wins and is the only one consumed. If handles 1 and 2 are
            // ready, the result is kWaitObject0 + 1 and handle 2 stays signalled.
            for (uint32_t i = 0; i < count; ++i) {
                if (isReady(handles[i])) {
                    consume(handles[i]);
                    result = kWaitObject0 + i;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
        // Ends a pure poll before anything is linked, and also the extra round after a time-out.
        if (ms == 0)
            break;
        if (!linked) {
            for (uint32_t i = 0; i < count; ++i) {
                links[i].waiter = &waiter;
                link(handles[i], &links[i]);
            }
            linked = true;
        }
        if (ms == kInfinite) {
            waiter.cv.wait(lock);
        } else if (waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            // One last look: a signal may have come with the time-out.
            ms = 0;
        }
    }
    // The links live on this stack frame, so they must leave the lists before the return and while
    // the lock is still held.
    if (linked) {
        for (uint32_t i = 0; i < count; ++i)
            unlink(handles[i], &links[i]);
    }
    return result;
}

uint32_t waitOne(Handle h, uint32_t ms) { return waitMany(1, &h, false, ms); }

bool closeHandle(Handle h) {
    if (!h)
        return false;
    // Gives up one reference only. A running thread holds its own, so closing its handle does not
    // stop it.
    releaseRef(h);
    return true;
}

Handle createEvent(bool manualReset, bool initiallySignalled) {
    auto* o = new Object(Object::Kind::Event);
    o->manualReset = manualReset;
    o->signalled = initiallySignalled;
    return o;
}

bool setEvent(Handle h) {
    if (!h || h->kind != Object::Kind::Event)
        return false;
    std::lock_guard<std::mutex> lock(waitLock());
    // Signals do not add up: setting an auto-reset event twice before a wait lets one wait
    // through.
    h->signalled = true;
    wakeWaiters(h);
    return true;
}

bool resetEvent(Handle h) {
    if (!h || h->kind != Object::Kind::Event)
        return false;
    std::lock_guard<std::mutex> lock(waitLock());
    h->signalled = false;
    return true;
}

Handle createSemaphore(int32_t initialCount, int32_t maximumCount) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    auto* o = new Object(Object::Kind::Semaphore);
    o->count = initialCount;
    o->maximum = maximumCount;
    return o;
}

bool releaseSemaphore(Handle h, int32_t count, int32_t* previousCount) {
    if (!h || h->kind != Object::Kind::Semaphore || count <= 0)
        return false;
    std::lock_guard<std::mutex> lock(waitLock());
    // Subtracting avoids overflow in the sum. With count 3 and maximum 5, releasing 3 is refused
    // whole, since 3 > 2, and *previousCount stays unwritten.
    if (count > h->maximum - h->count)
        return false;
    if (previousCount)
        *previousCount = h->count;
    h->count += count;
    wakeWaiters(h);
    return true;
}

void sleepMs(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // When a signal handler interrupts the sleep, nanosleep stores the time left in ts, and the
    // loop sleeps for that rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace plat::os
