/*
 * Posts job records to a background runner and checks the order in which they run and complete,
 * the flags they end up with, and what a flush, a stop or a held render lock does to them. The job
 * callbacks note what they see in the record itself and append to one mutex-guarded event list,
 * which the test thread reads after polling for completion. QoJobStart is tested as a layer that
 * wraps a plain function in one of eight reusable records. The last test covers the render locks
 * alone: nesting, taking all at once and independence.
 */
#include "davade/qocore/qobgproc.h"
#include "davade/qo3d/qorenderlock.h"
#include "davade/qocore/tests/eventually.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A job record that carries more than the runner's header.
struct TestJob {
    // Must stay the first member: the callbacks get a pointer to this header and cast it back to
    // the whole record.
    QoBgProcJob header;
    int number;
    std::atomic<uint32_t> runThread{0};
    std::atomic<bool> sawItselfCurrent{false};
    std::atomic<bool> startedDuringRun{false};
    std::atomic<int> completions{0};
};

std::mutex g_guard;
std::vector<int> g_events;  // +number when run, -number when completed

void clearEvents() {
    std::lock_guard<std::mutex> guard(g_guard);
    g_events.clear();
}

void runJob(QoBgProcJob* job) {
    auto* t = reinterpret_cast<TestJob*>(job);
    t->runThread = plat::os::currentThreadId();
    t->sawItselfCurrent = QoJobGetCurrent() == job;
    // Read from inside the run callback, so this shows that the flag is set before the work
    // starts, not after.
    t->startedDuringRun = (job->flags.load() & kQoBgProcJobStarted) != 0;
    std::lock_guard<std::mutex> guard(g_guard);
    g_events.push_back(t->number);
}

void completeJob(QoBgProcJob* job) {
    auto* t = reinterpret_cast<TestJob*>(job);
    t->completions.fetch_add(1);
    std::lock_guard<std::mutex> guard(g_guard);
    g_events.push_back(-t->number);
}

void makeJob(TestJob& job, int number) {
    job.header.run = runJob;
    job.header.complete = completeJob;
    job.number = number;
}

TEST(BackgroundRunnerIsolated, RunsJobsInOrderOnItsThread) {
    clearEvents();
    int slot = bgProcInit();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(bgProcInit(), slot);
    EXPECT_EQ(QoJobGetCurrent(), nullptr);

    TestJob jobs[3];
    for (int i = 0; i < 3; ++i) {
        makeJob(jobs[i], i + 1);
        bgProcPost(&jobs[i].header);
    }
    ASSERT_TRUE(eventually([&] { return jobs[2].completions.load() == 1; }));
    EXPECT_TRUE(eventually([] { return QoJobGetCurrent() == nullptr; }));
    {
        std::lock_guard<std::mutex> guard(g_guard);
        EXPECT_EQ(g_events, (std::vector<int>{1, -1, 2, -2, 3, -3}));
    }
    EXPECT_NE(bgProcThreadId(), 0u);
    for (TestJob& job : jobs) {
        EXPECT_EQ(job.runThread.load(), bgProcThreadId());
        EXPECT_NE(job.runThread.load(), plat::os::currentThreadId());
        EXPECT_TRUE(job.sawItselfCurrent.load());
        EXPECT_TRUE(job.startedDuringRun.load());
        // Equality, not a mask: a job that ran carries the started flag and not the done flag,
        // which a flush sets.
        EXPECT_EQ(job.header.flags.load(), kQoBgProcJobStarted);
    }
    EXPECT_EQ(bgProcQueuedCount(), 0);
    EXPECT_TRUE(bgProcStop(2000));
}

TEST(BackgroundRunnerIsolated, JobsRunUnderRenderLockZeroAndFlushSkipsTheRest) {
    clearEvents();
    ASSERT_GE(bgProcInit(), 0);
    QoRenderLock(0, 1);  // the runner cannot start a job while this is held

    TestJob a, b, c;
    makeJob(a, 1);
    makeJob(b, 2);
    makeJob(c, 3);
    bgProcPost(&a.header);
    // The runner makes a job current before it gets the lock, so job a is current here while its
    // flags are still 0. Posting b and c after this wait makes sure that they are the ones left
    // pending.
    ASSERT_TRUE(eventually([&] { return QoJobGetCurrent() == &a.header; }));
    bgProcPost(&b.header);
    bgProcPost(&c.header);
    plat::os::sleepMs(3);
    EXPECT_EQ(a.header.flags.load(), 0u);  // waiting for the lock
    EXPECT_EQ(bgProcQueuedCount(), 3);

    // The flush takes the two waiting jobs and leaves the current one, so the count of 3, which
    // includes it, falls to 1. Both completions have run by the time the call returns.
    EXPECT_EQ(QoJobsFlushPending(), 2);
    EXPECT_EQ(bgProcQueuedCount(), 1);
    for (TestJob* j : {&b, &c}) {
        EXPECT_EQ(j->header.flags.load(), kQoBgProcJobDone);
        EXPECT_EQ(j->completions.load(), 1);
        EXPECT_EQ(j->runThread.load(), 0u);  // never run
    }

    QoRenderLock(0, 0);
    ASSERT_TRUE(eventually([&] { return a.completions.load() == 1; }));
    EXPECT_EQ(bgProcQueuedCount(), 0);
    std::lock_guard<std::mutex> guard(g_guard);
    EXPECT_EQ(g_events, (std::vector<int>{-2, -3, 1, -1}));
}

TEST(BackgroundRunnerIsolated, JobWithoutRoutinesIsStartedAndCountedDown) {
    ASSERT_GE(bgProcInit(), 0);
    QoBgProcJob empty{};
    bgProcPost(&empty);
    ASSERT_TRUE(eventually([&] { return bgProcQueuedCount() == 0; }));
    // The record lives on this stack frame, so the test waits until the runner no longer has it as
    // current.
    EXPECT_TRUE(eventually([&] { return QoJobGetCurrent() == nullptr; }));
    EXPECT_EQ(empty.flags.load(), kQoBgProcJobStarted);
    bgProcPost(nullptr);  // ignored
    EXPECT_EQ(bgProcQueuedCount(), 0);
}

TEST(BackgroundRunnerIsolated, StoppedRunnerLeavesJobsQueued) {
    ASSERT_GE(bgProcInit(), 0);
    EXPECT_TRUE(bgProcStop(2000));
    EXPECT_TRUE(bgProcStop(0));  // already ended
    TestJob job;
    makeJob(job, 1);
    bgProcPost(&job.header);
    plat::os::sleepMs(3);
    EXPECT_EQ(job.header.flags.load(), 0u);
    EXPECT_EQ(bgProcQueuedCount(), 1);
    // Completes the job without running it and takes it off the queue before the local record goes
    // out of scope.
    EXPECT_EQ(QoJobsFlushPending(), 1);
    EXPECT_EQ(job.completions.load(), 1);
}

// ---- QoJobStart ----

struct StartedCall {
    std::atomic<int> runs{0};
    std::atomic<uintptr_t> words[2] = {0, 0};
};

void startedFn(void* arg, uintptr_t w1, uintptr_t w2) {
    auto* call = static_cast<StartedCall*>(arg);
    call->words[0] = w1;
    call->words[1] = w2;
    // Raised last, after both words are stored, so a thread that sees runs change also sees the
    // words.
    call->runs.fetch_add(1);
}

std::atomic<bool> g_holdStarted{false};
void holdingFn(void*, uintptr_t, uintptr_t) {
    while (g_holdStarted.load())
        plat::os::sleepMs(1);
}

TEST(BackgroundRunnerIsolated, JobStartRunsTheFunctionWithItsWords) {
    ASSERT_GE(bgProcInit(), 0);
    StartedCall call;
    EXPECT_EQ(QoJobStart(startedFn, &call, 7, 9), 1);
    ASSERT_TRUE(eventually([&] { return call.runs.load() == 1; }));
    EXPECT_EQ(call.words[0].load(), 7u);
    EXPECT_EQ(call.words[1].load(), 9u);
    EXPECT_EQ(QoJobStart(nullptr, &call, 0, 0), 0);
    // The records are handed back once each job has run: many more starts
    // than records all run.
    StartedCall many;
    for (int i = 0; i < 40; ++i) {
        // A start returns 0 while all records are taken and is retried; a refused attempt queues
        // nothing, so the total stays at 40.
        ASSERT_TRUE(eventually([&] { return QoJobStart(startedFn, &many, 0, 0) == 1; })) << i;
    }
    EXPECT_TRUE(eventually([&] { return many.runs.load() == 40; }));
}

TEST(BackgroundRunnerIsolated, JobStartRefusesWhenEveryRecordIsInUse) {
    ASSERT_GE(bgProcInit(), 0);
    // Set before the first start; otherwise the first job could return at once and free its record
    // while the loop is still counting.
    g_holdStarted = true;
    StartedCall call;
    int32_t started = 0;
    while (started < 64 && QoJobStart(holdingFn, nullptr, 0, 0))
        ++started;
    // Eight records: one job held running and seven queued take them all.
    EXPECT_EQ(started, 8);
    EXPECT_EQ(QoJobStart(startedFn, &call, 0, 0), 0);
    g_holdStarted = false;
    // A drained job gives its record back as well.
    ASSERT_TRUE(eventually([] { return bgProcQueuedCount() == 0 && !QoJobGetCurrent(); }));
    EXPECT_TRUE(eventually([&] { return QoJobStart(startedFn, &call, 0, 0) == 1; }));
    EXPECT_TRUE(eventually([&] { return call.runs.load() == 1; }));
}

TEST(BackgroundRunnerIsolated, FlushedStartedJobsGiveTheirRecordsBack) {
    ASSERT_GE(bgProcInit(), 0);
    // With the runner stopped nothing is consumed, so the starts fill the records and the flush
    // alone can return them.
    EXPECT_TRUE(bgProcStop(2000));
    StartedCall call;
    int32_t started = 0;
    while (started < 64 && QoJobStart(startedFn, &call, 0, 0))
        ++started;
    EXPECT_EQ(started, 8);  // every record queued
    EXPECT_EQ(QoJobsFlushPending(), started);
    EXPECT_EQ(call.runs.load(), 0);  // drained, never run
    EXPECT_EQ(QoJobStart(startedFn, &call, 0, 0), 1);
    EXPECT_EQ(QoJobsFlushPending(), 1);
}

// Tries to take render lock n from another thread; true when it got it
// within a few milliseconds (it leaves it again either way).
bool otherThreadGets(int32_t n) {
    std::atomic<bool> got{false};
    std::thread t([&] {
        QoRenderLock(n, 1);
        got = true;
        QoRenderLock(n, 0);
    });
    bool within = eventually([&] { return got.load(); });
    // Joins even when the poll gave up, and the thread ends only after getting the lock, so a
    // caller that holds lock n itself would never return from here.
    t.join();
    return within;
}

TEST(RenderLock, AllThreeInOrderAndEachAlone) {
    QoRenderLock(-1, 1);
    std::atomic<int> acquired{0};
    std::vector<std::thread> waiters;
    for (int32_t n = 0; n < kQoRenderLockCount; ++n)
        waiters.emplace_back([&, n] {
            QoRenderLock(n, 1);
            acquired.fetch_add(1);
            QoRenderLock(n, 0);
        });
    plat::os::sleepMs(3);
    EXPECT_EQ(acquired.load(), 0);
    // Holds nest: the matching leave below brings the depth back to one, and the waiters must
    // still be shut out.
    QoRenderLock(-1, 1);  // the holder may take them again
    QoRenderLock(-1, 0);
    plat::os::sleepMs(2);
    EXPECT_EQ(acquired.load(), 0);
    QoRenderLock(-1, 0);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(acquired.load(), 3);

    QoRenderLock(1, 1);
    EXPECT_TRUE(otherThreadGets(0));
    EXPECT_TRUE(otherThreadGets(2));
    QoRenderLock(1, 0);
    EXPECT_TRUE(otherThreadGets(1));

    // Numbers outside -1..2 do nothing.
    QoRenderLock(3, 1);
    QoRenderLock(-2, 1);
    QoRenderLock(3, 0);
}

}  // namespace
