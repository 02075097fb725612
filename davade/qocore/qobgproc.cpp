/*
 * Runs posted jobs one after another on a single thread. bgProcPost puts a job in the ring, and
 * QoBackgroundThread takes it out and calls its run and then its complete callback, with render
 * lock 0 taken beforehand. QoJobStart wraps a plain function in a record from a fixed pool and
 * posts it the same way; the record's complete callback returns it to the pool. The pending count,
 * current job and thread id are atomics because other threads may read them.
 */
#include "davade/qocore/qobgproc.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qorenderlock.h"
#include "davade/qocore/qoservicethread.h"
#include "platform/os.h"

constinit std::atomic<int32_t> g_qoJobRunning{0};

namespace {

constinit QoBgProcJob* g_bgProcRing[kQoBgProcQueueCapacity] = {};
constinit QoJobQueue g_bgProcQueue = {};
constinit std::atomic<int32_t> g_bgProcPending{0};
constinit std::atomic<QoBgProcJob*> g_bgProcCurrent{nullptr};
constinit std::atomic<uint32_t> g_bgProcThreadId{0};
constinit QoServiceThread g_bgProcRunner;
// Set by the background thread while it holds render lock 0 for its job
// (only that thread reads or writes it).
constinit bool g_bgProcHoldsLock = false;

QoJobQueue* BgProcMakeQueue() {
    if (!QoJobQueueCreate(&g_bgProcQueue, g_bgProcRing, kQoBgProcQueueCapacity)) {
        QO_ERROR("bgProcInit: the background queue cannot be made");
        return nullptr;
    }
    return &g_bgProcQueue;
}

}  // namespace

QoJobQueue* bgProcQueue() {
    // The static is initialised once even if several threads arrive together, and a failed
    // creation stays null for later calls too.
    static QoJobQueue* const queue = BgProcMakeQueue();
    return queue;
}

uint32_t QoBackgroundThread(void*) {
    g_bgProcThreadId.store(plat::os::currentThreadId());
    QoJobQueue* queue = bgProcQueue();
    QoBgProcJob* job = nullptr;
    while (queue && !g_bgProcRunner.StopAsked()) {
        // A wake-up left over from an earlier stop asks nothing: wait again.
        if (!QoJobQueueGet(queue, &job, g_bgProcRunner.wake))
            continue;
        g_bgProcCurrent.store(job);
        g_qoJobRunning.store(1);
        QoRenderLock(0, 1);
        g_bgProcHoldsLock = true;
        job->flags.fetch_or(kQoBgProcJobStarted);
        bgProcCountTaken();
        if (job->run)
            job->run(job);
        if (job->complete)
            job->complete(job);
        // Does nothing if the job already gave the lock back, so the lock is released once per
        // job.
        QoJobReleaseRenderLock();
        g_qoJobRunning.store(0);
        g_bgProcCurrent.store(nullptr);
    }
    g_bgProcRunner.MarkEnded();
    return 0;
}

int bgProcInit(uintptr_t*, const uintptr_t*) {
    if (!bgProcQueue())
        return -1;
    return g_bgProcRunner.Start(QoBackgroundThread, nullptr, plat::os::kPriorityNormal,
                                "bgprocThread");
}

int32_t bgProcPost(QoBgProcJob* job) {
    QoJobQueue* queue = bgProcQueue();
    if (!job || !queue)
        return 0;
    // Cleared before the post, since the thread may set the started bit at once and a later clear
    // would erase it.
    job->flags.store(0);
    // Counted first: the thread may take the job before the post returns.
    g_bgProcPending.fetch_add(1);
    if (!QoJobQueuePost(queue, job)) {
        g_bgProcPending.fetch_sub(1);
        return 0;
    }
    return 1;
}

int32_t bgProcQueuedCount() { return g_bgProcPending.load(); }

void bgProcCountTaken() { g_bgProcPending.fetch_sub(1); }

uint32_t bgProcThreadId() { return g_bgProcThreadId.load(); }

QoBgProcJob* QoJobGetCurrent() { return g_bgProcCurrent.load(); }

void QoJobReleaseRenderLock() {
    // The thread id is tested first, so other threads return without reading the plain bool.
    if (plat::os::currentThreadId() != g_bgProcThreadId.load() || !g_bgProcHoldsLock)
        return;
    g_bgProcHoldsLock = false;
    QoRenderLock(0, 0);
}

bool bgProcStop(uint32_t timeoutMs) { return g_bgProcRunner.Stop(timeoutMs); }

namespace {

// The records QoJobStart hands to the background queue; a record is in use
// from its start until its completion (which also runs for a job drained
// without running).
struct QoStartedJob {
    // Must stay the first member: the callbacks cast the header's address back to the whole
    // record.
    QoBgProcJob header;
    QoJobFn fn;
    void* arg;
    uintptr_t words[2];
    std::atomic<uint8_t> inUse;
};
constexpr int32_t kQoStartedJobs = 8;
QoStartedJob g_startedJobs[kQoStartedJobs];

void StartedJobRun(QoBgProcJob* job) {
    auto* rec = reinterpret_cast<QoStartedJob*>(job);
    rec->fn(rec->arg, rec->words[0], rec->words[1]);
}

void StartedJobComplete(QoBgProcJob* job) {
    // The release store pairs with the acquire in QoJobStart, so the next owner rewrites the
    // fields after this job's use of them.
    reinterpret_cast<QoStartedJob*>(job)->inUse.store(0, std::memory_order_release);
}

}  // namespace

int32_t QoJobStart(QoJobFn fn, void* arg, uintptr_t word1, uintptr_t word2) {
    if (!fn)
        return 0;
    for (QoStartedJob& rec : g_startedJobs) {
        uint8_t expected = 0;
        // Claims the first free record atomically; with all 8 taken, a ninth start falls out of
        // the loop and returns 0.
        if (!rec.inUse.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
            continue;
        rec.header.run = StartedJobRun;
        rec.header.complete = StartedJobComplete;
        rec.fn = fn;
        rec.arg = arg;
        rec.words[0] = word1;
        rec.words[1] = word2;
        if (bgProcPost(&rec.header))
            return 1;
        // A failed post brings no completion, so the record is freed here; otherwise eight such
        // failures would use up the pool.
        rec.inUse.store(0, std::memory_order_release);
        return 0;
    }
    return 0;
}
