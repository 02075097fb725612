#include "davade/qocore/qostream.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qocritsect.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qothread.h"

#include <cstdio>
#include <new>

namespace {

constinit QoStreamProcessManager g_manager;
constinit std::atomic<uint8_t> g_running{0};
// Client threads that have started and not yet ended.
constinit std::atomic<int32_t> g_liveClients{0};

// How many times this thread has entered the manager lock, so that a wait
// that must let the clients in can leave it completely and take it back.
thread_local int32_t t_lockDepth = 0;

void enterLock() {
    QoCritSectEnter(g_manager.lock);
    ++t_lockDepth;
}

void leaveLock() {
    if (t_lockDepth <= 0)
        return;
    --t_lockDepth;
    QoCritSectLeave(g_manager.lock);
}

int32_t leaveLockFully() {
    int32_t depth = t_lockDepth;
    for (int32_t i = 0; i < depth; ++i)
        leaveLock();
    return depth;
}

void reenterLock(int32_t depth) {
    for (int32_t i = 0; i < depth; ++i)
        enterLock();
}

int32_t nextPos(int32_t pos) { return (pos + 1) & (kQoStreamRingEntries - 1); }

// Waiting and running jobs are the ones that will still finish; a job that
// is free or was never submitted is not waited for.
bool unfinished(const QoStreamJob* job) {
    int32_t s = job->state.load(std::memory_order_acquire);
    return s == kQoStreamJobWaiting || s == kQoStreamJobRunning;
}

// One step of every wait: up to 1 ms on the completion semaphore.
void waitStep() {
    if (g_manager.completion)
        plat::os::waitOne(g_manager.completion, 1);
    else
        plat::os::sleepMs(1);
    g_manager.waitCycles.fetch_add(1, std::memory_order_relaxed);
}

void waitFinished(const QoStreamJob* job) {
    while (unfinished(job))
        waitStep();
}

// Called with the lock held.
void freeJob(QoStreamJob* job) {
    if (job->onFreeList)
        return;
    job->onFreeList = 1;
    job->freeLink = nullptr;
    job->state.store(kQoStreamJobFree, std::memory_order_release);
    if (g_manager.freeTail)
        g_manager.freeTail->freeLink = job;
    else
        g_manager.freeHead = job;
    g_manager.freeTail = job;
}

void resetPool() {
    QoStreamProcessManager& m = g_manager;
    m.freeHead = m.freeTail = nullptr;
    for (QoStreamJob& job : m.jobs) {
        job.inputs[0] = &job.inlineInput;
        job.barrierFirst = 0;
        job.prepared = 0;
        job.inputCount = 0;
        job.word = 0;
        job.program = nullptr;
        job.holdsLock = 0;
        job.onFreeList = 0;
        freeJob(&job);
    }
}

void clearRing() {
    for (QoStreamRingEntry& e : g_manager.ring)
        e = QoStreamRingEntry{};
    g_manager.ring[kQoStreamRingEntries - 1].code = kQoStreamCodeWrap;
    g_manager.nextAdd = 0;
    g_manager.pc = 0;
}

// The barrier: every job handed out before it (the entries from next add up
// to pc) must finish. Called with the lock held.
void waitBarrier() {
    for (int32_t i = g_manager.nextAdd; i != g_manager.pc; i = nextPos(i))
        if (QoStreamJob* job = g_manager.ring[i].job)
            waitFinished(job);
}

void signalClients() {
    for (uint32_t i = 0; i < g_manager.clientCount; ++i)
        QoThreadSignal(g_manager.clientSlots[i]);
}

// True while the clients have still to read entry `na`, the one after the end
// entry at next add. They read from pc up to that end entry, so the entry
// after it is still ahead of them only when pc stands on it: the whole ring
// is then unread (a pc of 255 reads the wrap and goes on at 0). Called with
// the lock held.
bool clientsBefore(int32_t na) {
    const int32_t pc = g_manager.pc == kQoStreamRingEntries - 1 ? 0 : g_manager.pc;
    return pc == na;
}

// Writes one entry; the lock is held on entry and, with `leave`, left at the end.
void ringAppend(int32_t code, QoStreamJob* job, bool leave) {
    QoStreamProcessManager& m = g_manager;
    const int32_t o = m.nextAdd;
    int32_t na = o + 1;
    if (na == kQoStreamRingEntries - 1)
        na = 0;

    // Entry na becomes the new end entry. It may be reused only once the
    // clients have passed it, whatever its code (a barrier or skip they have
    // not reached would otherwise be lost and the ring cut there), and once
    // the job it holds has finished. The lock is left meanwhile so that the
    // clients can fetch; next add moves only afterwards, so a barrier read
    // during the wait still covers every job handed out before it.
    for (;;) {
        QoStreamJob* ahead = m.ring[na].job;
        const bool jobPending = ahead && unfinished(ahead);
        if (!jobPending && !clientsBefore(na))
            break;
        signalClients();
        int32_t depth = leaveLockFully();
        if (jobPending)
            waitFinished(ahead);
        else
            waitStep();
        reenterLock(depth);
    }
    m.nextAdd = na;

    if (m.ring[o].job)
        freeJob(m.ring[o].job);
    m.ring[o] = QoStreamRingEntry{code, job};
    if (m.ring[na].job)
        freeJob(m.ring[na].job);
    m.ring[na] = QoStreamRingEntry{};

    signalClients();
    if (leave)
        leaveLock();
}

void defaultPrepare(QoStreamJob* job, void** value, void** result) {
    *value = job->inputCount ? job->inputs[0] : nullptr;
    *result = job->output;
}

// The request side of a client: items reset unless the request says not to,
// the run, then the owner's completion callback between states 2 and 3, and
// one count on the completion semaphore.
void runJob(QoStreamJob* job) {
    if (!job->prepared)
        QoJobRequestResetItems(job);
    void* requestResult = nullptr;
    void* runResult = QoStreamRequestRun(job, &requestResult);
    job->state.store(kQoStreamJobRunning, std::memory_order_release);
    if (const QoStreamProgram* program = job->program; program && program->run)
        program->run(requestResult, runResult);
    job->state.store(kQoStreamJobFinished, std::memory_order_release);
    QoStreamSignalCompletion();
}

// Ends the hold that the job's allocation left on the lock, if still open.
bool endAllocationHold(QoStreamJob* job) {
    if (!job->holdsLock)
        return false;
    job->holdsLock = 0;
    leaveLock();
    return true;
}

}  // namespace

void QoJobRequestResetItems(QoStreamJob* request) {
    if (!request)
        return;
    const int32_t items =
        request->inputCount < kQoStreamJobInputs ? request->inputCount : kQoStreamJobInputs;
    for (int32_t i = 0; i < items; ++i) {
        if (QoStreamInput* in = request->inputs[i]) {
            in->index = i;
            in->read = in->start;
            in->write = in->start;
            in->ready = 1;
        }
    }
}

void* QoStreamRequestRun(QoStreamJob* request, void** requestResult) {
    void* runResult = nullptr;
    *requestResult = nullptr;
    if (request->program && request->program->prepare)
        request->program->prepare(request, requestResult, &runResult);
    else
        defaultPrepare(request, requestResult, &runResult);
    return runResult;
}

uint32_t QoStreamClientThread(void* slotPointer) {
    const int32_t slot = *static_cast<const int32_t*>(slotPointer);
    while (g_running.load(std::memory_order_acquire)) {
        QoStreamJob* job = nullptr;
        while (!QoStreamFetch(&job) && g_running.load(std::memory_order_acquire))
            QoThreadWait(slot, 1);
        if (job)
            runJob(job);
    }
    g_liveClients.fetch_sub(1);
    return 0;
}

// ---------------------------------------------------------------------------

int QoStreamProcessManager::Init(uint32_t clientCount) {
    if (g_running.load())
        return 0;
    // Clients of an earlier run finish their last job before new ones start.
    while (g_liveClients.load() > 0)
        plat::os::sleepMs(1);

    QoStreamProcessManager& m = g_manager;
    if (!m.lock)
        m.lock = QoCritSectCreate("QoStreamProcessManager");
    enterLock();
    clearRing();
    resetPool();
    leaveLock();
    // The semaphore exists before any client can finish a job.
    if (!m.completion)
        m.completion = plat::os::createSemaphore(0, kQoStreamCompletionMax);

    g_running.store(1);
    m.clientCount = clientCount < kQoStreamMaxClients ? clientCount : kQoStreamMaxClients;
    for (uint32_t i = 0; i < m.clientCount; ++i) {
        QoThreadParams params{};
        params.entry = QoStreamClientThread;
        params.argument = &m.clientSlots[i];
        params.priority = plat::os::kPriorityAboveNormal;
        params.name = "StreamClientThread";
        params.startSuspended = 1;
        int slot = QoThreadCreate(&params);
        m.clientSlots[i] = slot;
        if (slot < 0) {
            QO_WARNING("stream client %u could not be started", i);
            continue;
        }
        g_liveClients.fetch_add(1);
        QoThreadResume(slot);
    }

    std::printf("Initialized QoStreamProcessManager [%ukB]", kQoStreamManagerReportedKB);
    return 0;
}

void QoStreamProcessManager::Stop() { g_running.store(0); }

bool QoStreamProcessManager::IsRunning() { return g_running.load() != 0; }

uint32_t QoStreamProcessManager::GetNextId() { return g_manager.nextId; }

QoStreamProcessManager* QoStreamProcessManager::Get() { return &g_manager; }

bool QoStreamProcessManager::WaitStopped(uint32_t timeoutMs) {
    for (uint32_t waited = 0; g_liveClients.load() > 0; ++waited) {
        if (waited >= timeoutMs)
            return false;
        plat::os::sleepMs(1);
    }
    return true;
}

void QoStreamProcessManager::ResetForTests() {
    Stop();
    while (!WaitStopped(1000)) {
    }
    QoStreamProcessManager& m = g_manager;
    for (QoStreamRingEntry& e : m.ring)
        e = QoStreamRingEntry{};
    m.nextAdd = 0;
    m.pc = 0;
    for (QoStreamJob& job : m.jobs) {
        job.~QoStreamJob();
        new (&job) QoStreamJob();
    }
    m.nextId = 0;
    m.freeHead = m.freeTail = nullptr;
    m.waitCycles.store(0);
    for (int32_t& slot : m.clientSlots)
        slot = -1;
    m.clientCount = 0;
    t_lockDepth = 0;
    // Completions signalled by earlier runs are not waited for again.
    if (m.completion)
        while (plat::os::waitOne(m.completion, 0) == plat::os::kWaitObject0) {
        }
}

// ---------------------------------------------------------------------------

QoStreamJob* QoStreamJobAlloc(const QoStreamProgram* program) {
    enterLock();
    QoStreamJob* job = g_manager.freeHead;
    if (!job) {
        leaveLock();
        QO_WARNING("stream job pool exhausted (%d jobs)", int(kQoStreamJobCount));
        return nullptr;
    }
    g_manager.freeHead = job->freeLink;
    if (!g_manager.freeHead)
        g_manager.freeTail = nullptr;
    job->freeLink = nullptr;
    job->onFreeList = 0;
    job->prepared = 0;
    job->barrierFirst = 0;
    job->inputCount = 0;
    job->word = 0;
    job->program = program;
    job->holdsLock = 1;
    return job;
}

QoStreamJob* QoStreamJobAlloc() { return QoStreamJobAlloc(nullptr); }

void QoStreamJobFree(QoStreamJob* job) {
    if (!job)
        return;
    enterLock();
    endAllocationHold(job);
    freeJob(job);
    leaveLock();
}

uint32_t QoStreamJob::Submit() {
    // The allocation's hold is the one the ring write below leaves; without
    // it the lock is taken here.
    if (holdsLock)
        holdsLock = 0;
    else
        enterLock();
    if (barrierFirst)
        ringAppend(kQoStreamCodeBarrier, nullptr, false);
    id = g_manager.nextId++;
    state.store(kQoStreamJobWaiting, std::memory_order_release);
    ringAppend(kQoStreamCodeJob, this, true);
    return id;
}

void QoStreamJob::RunNow(int freeAfter) {
    endAllocationHold(this);
    runJob(this);
    if (freeAfter)
        QoStreamJobFree(this);
}

void QoStreamRingAppend(int32_t code, QoStreamJob* job) {
    if (t_lockDepth == 0)
        enterLock();
    ringAppend(code, job, true);
}

void QoStreamBarrier() { QoStreamRingAppend(kQoStreamCodeBarrier, nullptr); }

namespace {

// Executes a wrap, barrier or skip entry at pc; false for any other code.
// Called with the lock held.
bool stepControl(int32_t code) {
    QoStreamProcessManager& m = g_manager;
    switch (code) {
        case kQoStreamCodeWrap:
            m.pc = 0;
            return true;
        case kQoStreamCodeBarrier:
            waitBarrier();
            m.pc = nextPos(m.pc);
            return true;
        case kQoStreamCodeSkip:
            m.pc = nextPos(m.pc);
            return true;
        default:
            return false;
    }
}

}  // namespace

int QoStreamFetch(QoStreamJob** out) {
    enterLock();
    *out = nullptr;
    QoStreamProcessManager& m = g_manager;
    for (;;) {
        const QoStreamRingEntry& e = m.ring[m.pc];
        if (e.code == kQoStreamCodeJob) {
            m.pc = nextPos(m.pc);
            if (e.job) {
                *out = e.job;
                break;
            }
        } else if (!stepControl(e.code)) {
            break;
        }
    }
    leaveLock();
    return *out ? 1 : 0;
}

int QoStreamStep() {
    enterLock();
    int stepped = stepControl(g_manager.ring[g_manager.pc].code) ? 1 : 0;
    leaveLock();
    return stepped;
}

// ---------------------------------------------------------------------------

namespace {

using JobFilter = bool (*)(const QoStreamJob* job, uint32_t key);

// The ring's jobs that pass the filter, read under the lock; the waits then
// run without it so that the clients can go on fetching.
int32_t collectJobs(QoStreamJob** jobs, JobFilter filter, uint32_t key) {
    int32_t n = 0;
    enterLock();
    for (const QoStreamRingEntry& e : g_manager.ring)
        if (e.job && filter(e.job, key))
            jobs[n++] = e.job;
    leaveLock();
    return n;
}

void waitFiltered(JobFilter filter, uint32_t key) {
    QoStreamJob* jobs[kQoStreamRingEntries];
    int32_t n = collectJobs(jobs, filter, key);
    for (int32_t i = 0; i < n; ++i)
        waitFinished(jobs[i]);
}

}  // namespace

void QoStreamWaitJob(uint32_t id) {
    QoStreamJob* jobs[kQoStreamRingEntries];
    int32_t n = collectJobs(
        jobs, [](const QoStreamJob* job, uint32_t key) { return job->id == key; }, id);
    if (n > 0)
        waitFinished(jobs[0]);
}

void QoStreamWaitAll() {
    waitFiltered([](const QoStreamJob*, uint32_t) { return true; }, 0);
}

void QoStreamWaitProgram(uint32_t programId) {
    waitFiltered([](const QoStreamJob* job,
                    uint32_t key) { return job->program && job->program->programId == key; },
                 programId);
}

void QoStreamWaitFinished(const QoStreamJob* job) {
    if (job)
        waitFinished(job);
}

uint32_t QoStreamCountJobs(int32_t state, int invert) {
    uint32_t n = 0;
    enterLock();
    for (const QoStreamRingEntry& e : g_manager.ring)
        if (e.job && (e.job->state.load() == state) != (invert != 0))
            ++n;
    leaveLock();
    return n;
}

void QoStreamSignalCompletion() {
    if (g_manager.completion)
        plat::os::releaseSemaphore(g_manager.completion, 1);
}

uint32_t QoStreamWaitCompletion(uint32_t milliseconds) {
    if (!g_manager.completion)
        return plat::os::kWaitFailed;
    return plat::os::waitOne(g_manager.completion, milliseconds);
}

void QoStreamPrintStats() {
    uint32_t counts[4];
    for (int32_t s = 0; s < 4; ++s)
        counts[s] = QoStreamCountJobs(s, 0);
    std::printf(
        "[%u] Jobs: not submitted [%u] waiting [%u] running [%u] finished [%u] total [%u] "
        "(%u wait-cycles)\n",
        g_manager.nextId, counts[0], counts[1], counts[2], counts[3],
        counts[0] + counts[1] + counts[2] + counts[3], uint32_t(g_manager.waitCycles.load()));
}

char* QoStreamDumpProgram(char* buffer, size_t capacity) {
    if (!buffer || capacity == 0)
        return buffer;
    buffer[0] = '\0';
    size_t pos = 0;
    enterLock();
    const QoStreamProcessManager& m = g_manager;
    for (int32_t i = 0; i < kQoStreamRingEntries; ++i) {
        const QoStreamRingEntry& e = m.ring[i];
        uint32_t state = e.job ? uint32_t(e.job->state.load()) : 0;
        pos += QoSNPrintf(buffer + pos, capacity - pos, i == m.pc ? "%u*%u|" : "%u:%u|",
                          uint32_t(e.code), state);
    }
    QoSNPrintf(buffer + pos, capacity - pos, "[%u - pc: %u na: %u]\n",
               QoStreamCountJobs(kQoStreamJobRunning, 0), uint32_t(m.pc), uint32_t(m.nextAdd));
    leaveLock();
    return buffer;
}
