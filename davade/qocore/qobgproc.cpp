#include "davade/qocore/qobgproc.h"

#include "davade/qo3d/qorenderlock.h"
#include "davade/qocore/qoservicethread.h"
#include "platform/os.h"

#include <mutex>

namespace {

// The runner queue: a singly linked list under its own guard, and an
// auto-reset event that wakes the runner when a job arrives or on stop.
constinit std::mutex g_queueGuard;
constinit QoBgProcJob* g_bgProcHead = nullptr;
constinit QoBgProcJob* g_tail = nullptr;
constinit std::atomic<int32_t> g_queued{0};

constinit std::atomic<QoBgProcJob*> g_current{nullptr};
constinit std::atomic<uint32_t> g_threadId{0};
constinit QoServiceThread g_runner;

QoBgProcJob* takeJob() {
    std::lock_guard<std::mutex> guard(g_queueGuard);
    QoBgProcJob* job = g_bgProcHead;
    if (job) {
        g_bgProcHead = job->next;
        if (!g_bgProcHead)
            g_tail = nullptr;
        job->next = nullptr;
    }
    return job;
}

// Blocks until a job is queued; null once a stop is asked for.
QoBgProcJob* takeJobWaiting() {
    for (;;) {
        if (g_runner.StopAsked())
            return nullptr;
        if (QoBgProcJob* job = takeJob())
            return job;
        plat::os::waitOne(g_runner.wake, plat::os::kInfinite);
    }
}

uint32_t runnerMain(void*) {
    g_threadId.store(plat::os::currentThreadId());
    while (QoBgProcJob* job = takeJobWaiting()) {
        g_current.store(job);
        QoRenderLock(0, 1);
        job->flags.fetch_or(kQoBgProcJobStarted);
        g_queued.fetch_sub(1);
        if (job->run)
            job->run(job);
        if (job->complete)
            job->complete(job);
        QoRenderLock(0, 0);
        g_current.store(nullptr);
    }
    g_runner.MarkEnded();
    return 0;
}

}  // namespace

int bgProcInit() {
    return g_runner.Start(runnerMain, nullptr, plat::os::kPriorityNormal, "bgprocThread");
}

void bgProcPost(QoBgProcJob* job) {
    if (!job)
        return;
    job->flags.store(0);
    job->next = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_queueGuard);
        if (g_tail)
            g_tail->next = job;
        else
            g_bgProcHead = job;
        g_tail = job;
        g_queued.fetch_add(1);
    }
    if (g_runner.wake)
        plat::os::setEvent(g_runner.wake);
}

int32_t bgProcFlush() {
    int32_t n = 0;
    while (QoBgProcJob* job = takeJob()) {
        g_queued.fetch_sub(1);
        job->flags.fetch_or(kQoBgProcJobDone);
        if (job->complete)
            job->complete(job);
        ++n;
    }
    return n;
}

int32_t bgProcQueuedCount() { return g_queued.load(); }

uint32_t bgProcThreadId() { return g_threadId.load(); }

QoBgProcJob* QoJobGetCurrent() { return g_current.load(); }

bool bgProcStop(uint32_t timeoutMs) { return g_runner.Stop(timeoutMs); }
