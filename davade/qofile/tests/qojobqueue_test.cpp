/*
 * Tests a ring of job pointers, first by itself on one thread and then as the queue of the
 * background thread. The jobs carry a number that their run callback appends to a shared list,
 * which shows the order they ran in. The background tests post jobs, wait in QoJobQueueSync until
 * the thread has caught up, and read the list after that.
 */
#include "davade/qofile/qojobqueue.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/tests/eventually.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

// The header has to stay the first member: the callbacks receive a pointer to it and cast it back
// to the whole job.
struct NumberedJob {
    QoBgProcJob header;
    int number;
};

// The vector has no lock, so a test may read it only after a sync has returned and while no job is
// queued.
std::vector<int> g_jobQueueRuns;  // written by the background thread only
std::atomic<int> g_jobQueueCompletions{0};

void JobQueueTestRun(QoBgProcJob* job) {
    g_jobQueueRuns.push_back(reinterpret_cast<NumberedJob*>(job)->number);
    // The pause slows the jobs down, so a sync that came back too early would find fewer than
    // three completions.
    plat::os::sleepMs(1);
}

void JobQueueTestRecord(QoBgProcJob* job) {
    g_jobQueueRuns.push_back(reinterpret_cast<NumberedJob*>(job)->number);
}

void JobQueueTestComplete(QoBgProcJob*) { g_jobQueueCompletions.fetch_add(1); }

void JobQueueTestClear() {
    g_jobQueueRuns.clear();
    g_jobQueueCompletions.store(0);
}

NumberedJob MakeJob(int number) {
    return NumberedJob{{JobQueueTestRun, JobQueueTestComplete, {0}}, number};
}

TEST(JobQueue, RingWrapsAndRefusesAPostWhenFull) {
    QoBgProcJob* ring[4] = {};
    QoJobQueue queue;
    ASSERT_TRUE(QoJobQueueCreate(&queue, ring, 4));
    QoBgProcJob* got = nullptr;
    EXPECT_FALSE(QoJobQueueTryGet(&queue, &got));  // empty: at once
    EXPECT_TRUE(QoJobQueueIsEmpty(&queue));

    QoBgProcJob jobs[6] = {};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QoJobQueuePost(&queue, &jobs[i]), 1);
    QoSetWarningsOff(1);
    // Four places hold three jobs. A fourth would bring the write position round to the read
    // position, and equal positions are what an empty ring has.
    EXPECT_EQ(QoJobQueuePost(&queue, &jobs[3]), 0);  // one place stays free
    QoSetWarningsOff(0);
    EXPECT_EQ(QoJobQueuePost(&queue, nullptr), 0);

    // Take two, post three more: the positions pass the end of the ring.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QoJobQueueTryGet(&queue, &got));
        EXPECT_EQ(got, &jobs[i]);
    }
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(QoJobQueuePost(&queue, &jobs[i]), 1);
    // Five posts into four places: 5 % 4 = 1.
    EXPECT_EQ(queue.writePos.load(), 1);
    for (int i = 2; i < 5; ++i) {
        ASSERT_TRUE(QoJobQueueTryGet(&queue, &got));
        EXPECT_EQ(got, &jobs[i]);
    }
    EXPECT_FALSE(QoJobQueueTryGet(&queue, &got));
    EXPECT_EQ(queue.readPos.load(), 1);
    QoJobQueueDestroy(&queue);
}

// The background thread's tests start it: each runs in a process of its own.

TEST(JobQueueIsolated, SyncReturnsOnceTheThreadHasTakenEveryJobAndTheMarker) {
    JobQueueTestClear();
    ASSERT_GE(bgProcInit(), 0);
    QoJobQueue* queue = bgProcQueue();
    ASSERT_NE(queue, nullptr);
    QoBgProcJob* got = nullptr;
    EXPECT_FALSE(QoJobQueueTryGet(queue, &got));
    // A sync posts a marker of its own, and the count may not be zero at this point, so the test
    // compares with the value from before.
    const int32_t markers = queue->markers;

    NumberedJob jobs[3] = {MakeJob(1), MakeJob(2), MakeJob(3)};
    for (NumberedJob& job : jobs)
        ASSERT_EQ(bgProcPost(&job.header), 1);
    // The queue keeps pointers to jobs on this stack frame, so they must be finished before the
    // function returns.
    QoJobQueueSync(queue);
    EXPECT_EQ(g_jobQueueCompletions.load(), 3);
    EXPECT_EQ(g_jobQueueRuns, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue->markers, markers + 1);
    EXPECT_TRUE(QoJobQueueIsEmpty(queue));
    EXPECT_EQ(bgProcQueuedCount(), 0);
    for (NumberedJob& job : jobs)
        EXPECT_EQ(job.header.flags.load(), kQoBgProcJobStarted);
    EXPECT_TRUE(bgProcStop(2000));
}

TEST(JobQueueIsolated, TheBackgroundRingWrapsInPostingOrder) {
    JobQueueTestClear();
    ASSERT_GE(bgProcInit(), 0);
    QoJobQueue* queue = bgProcQueue();
    const int32_t write = queue->writePos.load();
    // One and a half times the capacity, posted in three batches of half the capacity. A batch and
    // its marker fit at once, and the positions are still sure to pass the end of the ring.
    const int total = kQoBgProcQueueCapacity + kQoBgProcQueueCapacity / 2;
    std::unique_ptr<NumberedJob[]> jobs(new NumberedJob[size_t(total)]);
    for (int i = 0; i < total; ++i) {
        jobs[size_t(i)].header.run = JobQueueTestRecord;
        jobs[size_t(i)].header.complete = JobQueueTestComplete;
        jobs[size_t(i)].number = i;
    }
    // In batches that fit the ring, each drained by a sync.
    const int batch = kQoBgProcQueueCapacity / 2;
    for (int first = 0; first < total; first += batch) {
        for (int i = first; i < first + batch; ++i)
            ASSERT_EQ(bgProcPost(&jobs[size_t(i)].header), 1);
        QoJobQueueSync(queue);
    }
    EXPECT_EQ(g_jobQueueCompletions.load(), total);
    ASSERT_EQ(g_jobQueueRuns.size(), size_t(total));
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(g_jobQueueRuns[size_t(i)], i);
    // Markers take places in the ring like jobs do, one for each of the three syncs.
    EXPECT_EQ(queue->writePos.load(), (write + total + 3) % kQoBgProcQueueCapacity);  // 3 markers
    EXPECT_TRUE(QoJobQueueIsEmpty(queue));
    EXPECT_TRUE(bgProcStop(2000));
}

}  // namespace
