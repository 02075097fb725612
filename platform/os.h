// Operating-system services for the engine: clock, threads, synchronisation
// objects, sleeping, processor affinity and the process itself.
//
// The engine was written against a kernel whose objects are opaque handles that
// can be waited on (threads, events, semaphores) and whose waits take a time-out
// in milliseconds. This module gives the same model on Linux so that callers
// read naturally: create an object, wait on one or several, close the handle.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/single_threaded.h>

namespace plat::os {

// ---------------------------------------------------------------------------
// Clock

// Ticks of the monotonic clock. Ticks are nanoseconds, so the frequency is fixed.
uint64_t clockNow();
uint64_t clockFrequency();  // 1'000'000'000

// Test clock: while enabled, clockNow() returns a value that only the test moves.
void setTestClock(bool enabled, uint64_t start = 0);
void advanceTestClock(uint64_t ticks);
bool testClockEnabled();

// ---------------------------------------------------------------------------
// Waitable objects

// An object that a thread can wait on: a thread (signalled once its body has
// returned), an event or a semaphore. Handles are reference counted; every
// handle returned by a create function is released with closeHandle().
struct Object;
using Handle = Object*;

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;      // + index of the object that ended the wait
constexpr uint32_t kWaitTimeout = 0x102;  // 258
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
constexpr uint32_t kStillActive = 259;  // exit code of a thread that has not finished
constexpr uint32_t kMaxWaitObjects = 64;

// Waits until the object is signalled or `ms` milliseconds have passed
// (0 = poll, kInfinite = no time-out). A satisfied wait consumes what the
// object gives: one count of a semaphore, the signal of an auto-reset event.
uint32_t waitOne(Handle h, uint32_t ms);

// Waits on up to kMaxWaitObjects objects. With waitAll false the wait ends as
// soon as one is signalled and returns kWaitObject0 + its index (the lowest
// index when several are). With waitAll true it ends when all are signalled at
// the same moment and takes from all of them at once; it returns kWaitObject0.
uint32_t waitMany(uint32_t count, const Handle* handles, bool waitAll, uint32_t ms);

// Drops one reference. The object goes when its last reference goes; a thread
// holds a reference to itself until its body returns.
bool closeHandle(Handle h);

// Events. An auto-reset event lets one waiter through per signal.
Handle createEvent(bool manualReset, bool initiallySignalled);
bool setEvent(Handle h);
bool resetEvent(Handle h);

// Counting semaphores with a maximum. A release that would pass the maximum
// changes nothing and returns false.
Handle createSemaphore(int32_t initialCount, int32_t maximumCount);
bool releaseSemaphore(Handle h, int32_t count = 1, int32_t* previousCount = nullptr);

// ---------------------------------------------------------------------------
// Threads

using ThreadEntry = uint32_t (*)(void* argument);

constexpr int kPriorityBelowNormal = -1;
constexpr int kPriorityNormal = 0;
constexpr int kPriorityAboveNormal = 1;

// Starts a thread running entry(argument). A stack size of 0 takes the default.
// A thread created suspended does not run until resumeThread(). Returns null
// when the thread cannot be created. The name (cut to the 15 characters Linux
// keeps) is shown by debuggers.
Handle createThread(ThreadEntry entry, void* argument, size_t stackSize, bool startSuspended,
                    const char* name = nullptr);

// Lets a suspended thread run. Returns the suspend count before the call
// (1 for a thread that was suspended, 0 for one already running), or -1 when
// the handle is not a thread.
int resumeThread(Handle thread);

// Best effort: a refused change (no privilege) is ignored and reported as false.
bool setThreadPriority(Handle thread, int priority);
int getThreadPriority(Handle thread);

// kStillActive while the thread has not finished, then the value its body returned.
uint32_t threadExitCode(Handle thread);
uint32_t threadId(Handle thread);  // 0 until the thread has started running

// Waits for the thread to finish, then releases the handle. Returns the exit code.
uint32_t joinThread(Handle thread);
// Releases the handle; the thread runs on and cleans up after itself.
void detachThread(Handle thread);

uint32_t currentThreadId();
void setCurrentThreadName(const char* name);

// Sleeps the calling thread; 0 gives up the rest of its time slice.
void sleepMs(uint32_t ms);

// ---------------------------------------------------------------------------
// Recursive mutex: the thread that holds it may enter again and must leave as
// often as it entered. Not waitable.
//
// Entering a free mutex is one compare-and-swap and leaving it one exchange;
// a thread that must wait sleeps on a futex. While the process has a single
// thread (the C library's flag, cleared for good when the first thread is
// created) no other thread can look at the words, so entering and leaving
// store the same values without atomic read-modify-writes; creating a thread
// publishes them to it.

namespace detail {
extern constinit thread_local uint32_t t_threadId;
uint32_t fetchThreadId();
void futexWait(std::atomic<uint32_t>* word, uint32_t expected);
void futexWakeOne(std::atomic<uint32_t>* word);
inline bool singleThreaded() { return __libc_single_threaded != 0; }
}  // namespace detail

inline uint32_t currentThreadIdInline() {
    uint32_t id = detail::t_threadId;
    return id ? id : detail::fetchThreadId();
}

static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free,
              "futex words must be plain 32-bit words");

class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void enter() {
        uint32_t self = currentThreadIdInline();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        uint32_t expected = 0;
        if (detail::singleThreaded())
            state_.store(1, std::memory_order_relaxed);
        else if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
            enterSlow();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }

    bool tryEnter() {
        uint32_t self = currentThreadIdInline();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return true;
        }
        uint32_t expected = 0;
        if (detail::singleThreaded())
            state_.store(1, std::memory_order_relaxed);
        else if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
            return false;
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
        return true;
    }

    void leave() {
        if (--depth_ > 0)
            return;
        owner_.store(0, std::memory_order_relaxed);
        if (detail::singleThreaded())
            state_.store(0, std::memory_order_relaxed);
        else if (state_.exchange(0, std::memory_order_release) == 2)
            detail::futexWakeOne(&state_);
    }

private:
    void enterSlow() {
        // 2 marks "locked, and someone may be sleeping".
        while (state_.exchange(2, std::memory_order_acquire) != 0)
            detail::futexWait(&state_, 2);
    }

    std::atomic<uint32_t> state_{0};  // 0 free, 1 held, 2 held with sleepers
    std::atomic<uint32_t> owner_{0};  // thread id of the holder, 0 when free
    uint32_t depth_ = 0;              // touched only by the holder
};

// ---------------------------------------------------------------------------
// Processor affinity. A mask names processors of the set this process was
// allowed to use when it started: bit 0 is the first of them, bit 1 the second
// and so on, whatever their numbers in the machine. Masks have 64 bits.

uint64_t allowedProcessorsMask();  // all processors of the allowed set
uint64_t getProcessAffinity();
bool setProcessAffinity(uint64_t mask);  // every thread of the process
uint64_t getThreadAffinity();            // calling thread
// Sets the calling thread's affinity; returns the previous mask, 0 on failure.
uint64_t setThreadAffinity(uint64_t mask);

// ---------------------------------------------------------------------------
// Process

// Full path of the running program.
std::string modulePath();

// Registers a function that exitProcess() runs before the process ends
// (log files and the like). At most 16; later ones are refused.
bool addExitFlushHook(void (*hook)());

// Runs the flush hooks in the order they were added, flushes the standard
// streams and ends the process at once with `code`. Threads still running are
// not joined and do not delay the exit.
[[noreturn]] void exitProcess(int code);

}  // namespace plat::os
