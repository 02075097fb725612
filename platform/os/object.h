// Inside of the waitable objects of os.h; shared by the files of this module only.
#pragma once

#include "platform/os.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace plat::os {

struct Waiter {
    std::condition_variable cv;
};

struct WaitLink {
    Waiter* waiter = nullptr;
    WaitLink* next = nullptr;
    WaitLink* prev = nullptr;
};

struct Object {
    enum class Kind { Event, Semaphore, Thread };

    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;

    const Kind kind;
    std::atomic<int> refs{1};

    // Guarded by waitLock().
    WaitLink* waiters = nullptr;
    bool signalled = false;  // events; threads once finished
    bool manualReset = false;
    int32_t count = 0;  // semaphores
    int32_t maximum = 0;
};

struct ThreadObject : Object {
    ThreadObject() : Object(Kind::Thread) {}

    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    char name[16] = {};
    std::atomic<uint32_t> exitCode{kStillActive};
    std::atomic<uint32_t> tid{0};
    std::atomic<int> priority{0};
    // Guarded by waitLock().
    int suspendCount = 0;
    std::condition_variable gate;
};

std::mutex& waitLock();
void wakeWaiters(Object* o);  // caller holds waitLock()
void releaseRef(Object* o);
void destroyObject(Object* o);

}  // namespace plat::os
