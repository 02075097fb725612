// Threads over pthreads. Every thread is created detached: nothing ever has to
// join it for the process to end, and joinThread() waits on the thread object,
// which its body signals when it returns. A thread created suspended waits at a
// start gate before calling its entry until resumeThread() opens the gate.
#include "platform/os/object.h"

#include <linux/futex.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace plat::os {
namespace {

// Stack reserve of a thread that asks for the default or for less.
constexpr size_t kMinStack = size_t(1) << 20;

// Priorities -1, 0, +1 map to nice values; raising needs privileges and is
// then refused, which callers accept.
int niceFor(int priority) { return -5 * std::clamp(priority, -2, 2); }

bool applyPriority(uint32_t tid, int priority) {
    if (tid == 0)
        return true;
    return setpriority(PRIO_PROCESS, id_t(tid), niceFor(priority)) == 0;
}

void* threadMain(void* p) {
    auto* t = static_cast<ThreadObject*>(p);
    t->tid.store(currentThreadId());
    if (t->name[0])
        pthread_setname_np(pthread_self(), t->name);
    applyPriority(t->tid.load(), t->priority.load());
    {
        std::unique_lock<std::mutex> lock(waitLock());
        t->gate.wait(lock, [t] { return t->suspendCount == 0; });
    }
    uint32_t code = t->entry(t->argument);
    t->exitCode.store(code);
    {
        std::lock_guard<std::mutex> lock(waitLock());
        t->signalled = true;
        wakeWaiters(t);
    }
    releaseRef(t);
    return nullptr;
}

ThreadObject* asThread(Handle h) {
    return (h && h->kind == Object::Kind::Thread) ? static_cast<ThreadObject*>(h) : nullptr;
}

}  // namespace

void destroyObject(Object* o) { delete o; }

Handle createThread(ThreadEntry entry, void* argument, size_t stackSize, bool startSuspended,
                    const char* name) {
    if (!entry)
        return nullptr;
    auto* t = new ThreadObject();
    t->entry = entry;
    t->argument = argument;
    t->suspendCount = startSuspended ? 1 : 0;
    if (name) {
        std::strncpy(t->name, name, sizeof t->name - 1);
        t->name[sizeof t->name - 1] = '\0';
    }
    t->refs.store(2);  // the caller's handle and the running thread

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    size_t stack = std::max(stackSize, kMinStack);
    stack = (stack + 65535) & ~size_t(65535);
    pthread_attr_setstacksize(&attr, stack);
    pthread_t th;
    int rc = pthread_create(&th, &attr, threadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

int resumeThread(Handle h) {
    ThreadObject* t = asThread(h);
    if (!t)
        return -1;
    std::lock_guard<std::mutex> lock(waitLock());
    int previous = t->suspendCount;
    if (t->suspendCount > 0 && --t->suspendCount == 0)
        t->gate.notify_all();
    return previous;
}

bool setThreadPriority(Handle h, int priority) {
    ThreadObject* t = asThread(h);
    if (!t)
        return false;
    t->priority.store(priority);
    return applyPriority(t->tid.load(), priority);
}

int getThreadPriority(Handle h) {
    ThreadObject* t = asThread(h);
    return t ? t->priority.load() : 0;
}

uint32_t threadExitCode(Handle h) {
    ThreadObject* t = asThread(h);
    return t ? t->exitCode.load() : kStillActive;
}

uint32_t threadId(Handle h) {
    ThreadObject* t = asThread(h);
    return t ? t->tid.load() : 0;
}

uint32_t joinThread(Handle h) {
    ThreadObject* t = asThread(h);
    if (!t)
        return kStillActive;
    // A suspended thread would never finish: let it run.
    resumeThread(h);
    waitOne(h, kInfinite);
    uint32_t code = t->exitCode.load();
    closeHandle(h);
    return code;
}

void detachThread(Handle h) {
    if (asThread(h))
        closeHandle(h);
}

namespace detail {

constinit thread_local uint32_t t_threadId = 0;

uint32_t fetchThreadId() {
    t_threadId = uint32_t(syscall(SYS_gettid));
    return t_threadId;
}

void futexWait(std::atomic<uint32_t>* word, uint32_t expected) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr,
            nullptr, 0);
}

void futexWakeOne(std::atomic<uint32_t>* word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr,
            0);
}

}  // namespace detail

uint32_t currentThreadId() { return currentThreadIdInline(); }

void setCurrentThreadName(const char* name) {
    if (!name)
        return;
    char cut[16];
    std::strncpy(cut, name, sizeof cut - 1);
    cut[sizeof cut - 1] = '\0';
    pthread_setname_np(pthread_self(), cut);
}

}  // namespace plat::os
