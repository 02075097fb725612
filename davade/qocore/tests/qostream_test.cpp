#include "davade/qocore/qostream.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/tests/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_runs{0};

void countRun(void*, void*) { g_runs.fetch_add(1); }

const QoStreamProgram kCount = {7, countRun, nullptr};

// Allocates and submits a job of `program` with `output` as its data.
uint32_t submit(const QoStreamProgram* program, void* output = nullptr, bool barrier = false) {
    QoStreamJob* job = QoStreamJobAlloc(program);
    EXPECT_NE(job, nullptr);
    job->output = output;
    job->barrierFirst = barrier ? 1 : 0;
    return job->Submit();
}

// Fetches and runs every job the ring hands out, as a client would.
int drain() {
    int n = 0;
    QoStreamJob* job = nullptr;
    while (QoStreamFetch(&job)) {
        job->RunNow(0);
        ++n;
    }
    return n;
}

// Tests without client threads share one process: each starts from a
// stopped, emptied manager. Client threads take thread slots for good, so
// tests that start clients run in processes of their own.
class StreamManager : public testing::Test {
protected:
    void SetUp() override {
        QoStreamProcessManager::ResetForTests();
        g_runs = 0;
    }
    void TearDown() override { QoStreamProcessManager::ResetForTests(); }
};

TEST(StreamManagerIsolated, InitPrintsItsSizeOnceAndStops) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(QoStreamProcessManager::Init(2), 0);
    EXPECT_EQ(QoStreamProcessManager::Init(2), 0);  // running: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Initialized QoStreamProcessManager [370kB]");
    EXPECT_TRUE(QoStreamProcessManager::IsRunning());
    QoStreamProcessManager* m = QoStreamProcessManager::Get();
    EXPECT_EQ(m->clientCount, 2u);
    EXPECT_GE(m->clientSlots[0], 0);
    EXPECT_GE(m->clientSlots[1], 0);
    EXPECT_EQ(m->ring[255].code, kQoStreamCodeWrap);
    EXPECT_EQ(m->freeHead, &m->jobs[0]);
    EXPECT_EQ(m->jobs[0].inputs[0], &m->jobs[0].inlineInput);
    EXPECT_EQ(m->jobs[255].state.load(), kQoStreamJobFree);

    QoStreamProcessManager::Stop();
    EXPECT_FALSE(QoStreamProcessManager::IsRunning());
    EXPECT_TRUE(QoStreamProcessManager::WaitStopped(2000));
    // A new start after the stop works with fresh clients.
    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(1);
    testing::internal::GetCapturedStdout();
    submit(&kCount);
    QoStreamWaitAll();
    EXPECT_EQ(g_runs.load(), 1);

    QoStreamProcessManager::ResetForTests();
    EXPECT_FALSE(QoStreamProcessManager::IsRunning());
    EXPECT_EQ(QoStreamProcessManager::GetNextId(), 0u);
    EXPECT_EQ(m->clientCount, 0u);
    EXPECT_EQ(m->freeHead, nullptr);
    EXPECT_EQ(m->jobs[0].state.load(), kQoStreamJobNotSubmitted);
    EXPECT_EQ(QoStreamJobAlloc(&kCount), nullptr);  // nothing is free before Init
}

TEST_F(StreamManager, EmptyRingFetchesNothingAndTheRingIsReadInOrder) {
    QoStreamProcessManager::Init(0);
    QoStreamProcessManager* m = QoStreamProcessManager::Get();
    QoStreamJob* job = reinterpret_cast<QoStreamJob*>(1);
    EXPECT_EQ(QoStreamFetch(&job), 0);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(m->pc, 0);

    EXPECT_EQ(submit(&kCount), 0u);
    EXPECT_EQ(submit(&kCount), 1u);
    QoStreamRingAppend(kQoStreamCodeSkip, nullptr);  // taken and left here
    EXPECT_EQ(submit(&kCount), 2u);
    EXPECT_EQ(QoStreamProcessManager::GetNextId(), 3u);
    EXPECT_EQ(m->nextAdd, 4);
    EXPECT_EQ(m->ring[4].code, kQoStreamCodeEnd);

    ASSERT_EQ(QoStreamFetch(&job), 1);
    EXPECT_EQ(job->id, 0u);
    EXPECT_EQ(QoStreamStep(), 0);  // a job entry is not a step
    ASSERT_EQ(QoStreamFetch(&job), 1);
    EXPECT_EQ(job->id, 1u);
    EXPECT_EQ(QoStreamStep(), 1);  // the skip
    ASSERT_EQ(QoStreamFetch(&job), 1);
    EXPECT_EQ(job->id, 2u);
    EXPECT_EQ(QoStreamFetch(&job), 0);
    EXPECT_EQ(m->pc, 4);

    // Codes outside the table read as end.
    QoStreamRingAppend(9, nullptr);
    EXPECT_EQ(QoStreamFetch(&job), 0);
    EXPECT_EQ(QoStreamStep(), 0);
    EXPECT_EQ(m->pc, 4);
}

TEST_F(StreamManager, StatisticsAndCounts) {
    QoStreamProcessManager::Init(0);
    submit(&kCount);
    submit(&kCount);
    submit(&kCount);
    QoStreamJob* job = nullptr;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(QoStreamFetch(&job), 1);
        job->RunNow(0);
    }
    EXPECT_EQ(QoStreamCountJobs(kQoStreamJobFinished, 0), 2u);
    EXPECT_EQ(QoStreamCountJobs(kQoStreamJobFinished, 1), 1u);  // not finished
    EXPECT_EQ(QoStreamCountJobs(kQoStreamJobWaiting, 0), 1u);
    testing::internal::CaptureStdout();
    QoStreamPrintStats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[3] Jobs: not submitted [0] waiting [1] running [0] finished [2] total [3] "
              "(0 wait-cycles)\n");
}

TEST_F(StreamManager, DumpDrawsEveryEntryAndMarksPc) {
    QoStreamProcessManager::Init(0);
    submit(&kCount);
    submit(&kCount);
    QoStreamJob* job = nullptr;
    ASSERT_EQ(QoStreamFetch(&job), 1);
    job->RunNow(0);

    std::string expected = "0:3|0*1|";
    for (int i = 2; i < 255; ++i)
        expected += "1:0|";
    expected += "2:0|[0 - pc: 1 na: 2]\n";
    std::vector<char> buffer(kQoStreamDumpBytes);
    EXPECT_EQ(std::string(QoStreamDumpProgram(buffer.data(), buffer.size())), expected);

    // A short buffer is cut, never overrun.
    char small[16];
    QoStreamDumpProgram(small, sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 15));
}

TEST_F(StreamManager, RingWrapsAfter255SubmissionsAndJobsReturnToThePool) {
    QoStreamProcessManager::Init(0);
    QoStreamProcessManager* m = QoStreamProcessManager::Get();
    for (int i = 0; i < 255; ++i) {
        submit(&kCount);
        EXPECT_EQ(drain(), 1);
    }
    // The last read passed entry 255 (wrap) and stopped at the end entry 0,
    // where the oldest job went back to the pool.
    EXPECT_EQ(m->nextAdd, 0);
    EXPECT_EQ(m->pc, 0);
    EXPECT_EQ(m->ring[0].code, kQoStreamCodeEnd);
    EXPECT_EQ(m->ring[0].job, nullptr);
    uint32_t id = submit(&kCount);
    QoStreamJob* job = nullptr;
    ASSERT_EQ(QoStreamFetch(&job), 1);
    EXPECT_EQ(job->id, id);
    EXPECT_EQ(m->pc, 1);
    job->RunNow(0);
    // Many more rounds: the pool never runs dry as the ring advances.
    for (int i = 0; i < 1000; ++i) {
        submit(&kCount);
        ASSERT_EQ(drain(), 1);
    }
    EXPECT_EQ(g_runs.load(), 1256);
    EXPECT_EQ(QoStreamCountJobs(kQoStreamJobFinished, 1), 0u);
}

TEST_F(StreamManager, SubmitterWaitsForTheOldestUnfinishedJobWithoutHoldingTheLock) {
    QoStreamProcessManager::Init(0);
    QoStreamProcessManager* m = QoStreamProcessManager::Get();
    for (int i = 0; i < 254; ++i)
        submit(&kCount);
    // The next write would reach entry 0, whose job has not run: the
    // submitter waits, and a reader must still get the lock to run it.
    std::atomic<bool> submitted{false};
    std::thread submitter([&] {
        submit(&kCount);
        submitted = true;
    });
    // It polls for the job, counting wait cycles.
    ASSERT_TRUE(eventually([&] { return m->waitCycles.load() > 0; }));
    EXPECT_FALSE(submitted.load());
    QoStreamJob* job = nullptr;
    ASSERT_EQ(QoStreamFetch(&job), 1);
    job->RunNow(0);
    submitter.join();
    EXPECT_TRUE(submitted.load());
    EXPECT_EQ(drain(), 254);
    EXPECT_EQ(g_runs.load(), 255);
}

TEST_F(StreamManager, ExhaustedPoolGivesNullAndFreedJobsComeBack) {
    QoStreamProcessManager::Init(0);
    static std::vector<std::string> warnings;
    warnings.clear();
    QoSetWarningHook([](const char* line) { warnings.emplace_back(line); });
    std::vector<QoStreamJob*> jobs;
    for (int i = 0; i < kQoStreamJobCount; ++i)
        jobs.push_back(QoStreamJobAlloc(&kCount));
    EXPECT_EQ(QoStreamJobAlloc(&kCount), nullptr);
    EXPECT_EQ(warnings.size(), 1u);
    QoSetWarningHook(nullptr);
    for (QoStreamJob* job : jobs)
        QoStreamJobFree(job);
    QoStreamJobFree(jobs[0]);  // already free: the free list stays sound
    EXPECT_EQ(jobs[0]->state.load(), kQoStreamJobFree);

    // Every allocation hold has ended: another thread gets the lock.
    std::thread reader([] {
        QoStreamJob* job = nullptr;
        EXPECT_EQ(QoStreamFetch(&job), 0);
    });
    reader.join();
    int count = 0;
    for (QoStreamJob* j = QoStreamProcessManager::Get()->freeHead; j; j = j->freeLink)
        ++count;
    EXPECT_EQ(count, kQoStreamJobCount);
}

struct Prepared {
    void* value;
    void* result;
};

void recordPair(void* value, void* result) {
    auto* out = static_cast<Prepared*>(result);
    out->value = value;
    out->result = result;
}

void prepareFromSecondInput(QoStreamJob* job, void** value, void** result) {
    *value = job->inputs[1]->read;
    *result = job->output;
}

TEST_F(StreamManager, RunNowRewindsInputsAndHandsThePreparedPair) {
    QoStreamProcessManager::Init(0);
    const QoStreamProgram plain = {1, recordPair, nullptr};
    uint8_t data[8] = {};
    QoStreamInput second = {data, data + 3, data + 5, 0, 9};
    Prepared out{};

    QoStreamJob* job = QoStreamJobAlloc(&plain);
    ASSERT_NE(job, nullptr);
    job->inputCount = 2;
    job->inputs[1] = &second;
    job->inlineInput = QoStreamInput{data + 1, data + 4, data + 6, 0, 5};
    job->output = &out;
    job->RunNow(1);
    EXPECT_EQ(job->state.load(), kQoStreamJobFree);
    EXPECT_EQ(out.value, &job->inlineInput);  // the first input stream
    EXPECT_EQ(out.result, &out);
    EXPECT_EQ(job->inlineInput.read, data + 1);
    EXPECT_EQ(job->inlineInput.write, data + 1);
    EXPECT_EQ(job->inlineInput.ready, 1);
    EXPECT_EQ(job->inlineInput.index, 0);
    EXPECT_EQ(second.read, data);
    EXPECT_EQ(second.index, 1);

    // A prepared job keeps its positions; a program may prepare its own pair.
    const QoStreamProgram own = {2, recordPair, prepareFromSecondInput};
    job = QoStreamJobAlloc(&own);
    job->inputCount = 2;
    job->inputs[1] = &second;
    second.read = data + 7;
    job->prepared = 1;
    job->output = &out;
    job->RunNow(0);
    EXPECT_EQ(job->state.load(), kQoStreamJobFinished);
    EXPECT_EQ(out.value, data + 7);
    EXPECT_EQ(second.read, data + 7);

    // The allocation's lock hold ended with the run.
    std::thread reader([] {
        QoStreamJob* j = nullptr;
        QoStreamFetch(&j);
    });
    reader.join();
}

struct StreamStateSeen {
    QoStreamJob* job;
    int32_t stateInCallback;
};

void recordStateInCallback(void*, void* result) {
    auto* seen = static_cast<StreamStateSeen*>(result);
    seen->stateInCallback = seen->job->state.load();
}

TEST_F(StreamManager, CompletionRunsInState2ThenState3AndCountsOnTheSemaphore) {
    QoStreamProcessManager::Init(0);
    const QoStreamProgram program = {3, recordStateInCallback, nullptr};
    StreamStateSeen seen{};
    QoStreamJob* job = QoStreamJobAlloc(&program);
    ASSERT_NE(job, nullptr);
    seen.job = job;
    job->output = &seen;
    EXPECT_EQ(QoStreamWaitCompletion(0), plat::os::kWaitTimeout);
    job->RunNow(0);
    EXPECT_EQ(seen.stateInCallback, kQoStreamJobRunning);
    EXPECT_EQ(job->state.load(), kQoStreamJobFinished);
    EXPECT_EQ(QoStreamWaitCompletion(0), plat::os::kWaitObject0);
    EXPECT_EQ(QoStreamWaitCompletion(0), plat::os::kWaitTimeout);  // released by one
    QoStreamJobFree(job);
}

std::mutex g_orderGuard;
std::vector<intptr_t> g_order;

void recordOrder(void*, void* result) {
    std::lock_guard<std::mutex> guard(g_orderGuard);
    g_order.push_back(reinterpret_cast<intptr_t>(result));
}

TEST(StreamManagerIsolated, OneClientRunsJobsInSubmissionOrder) {
    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(1);
    testing::internal::GetCapturedStdout();
    const QoStreamProgram order = {3, recordOrder, nullptr};
    for (intptr_t i = 0; i < 600; ++i)
        submit(&order, reinterpret_cast<void*>(i));
    QoStreamWaitProgram(3);
    QoStreamWaitAll();
    std::lock_guard<std::mutex> guard(g_orderGuard);
    ASSERT_EQ(g_order.size(), 600u);
    for (intptr_t i = 0; i < 600; ++i)
        EXPECT_EQ(g_order[size_t(i)], i);
}

std::atomic<bool> g_gate{false};
std::atomic<int> g_blockedDone{0};
std::atomic<int> g_doneWhenAfterRan{-1};

void blockUntilGate(void*, void*) {
    while (!g_gate.load())
        plat::os::sleepMs(1);
    g_blockedDone.fetch_add(1);
}

void afterBarrier(void*, void*) { g_doneWhenAfterRan = g_blockedDone.load(); }

TEST(StreamManagerIsolated, BarrierHoldsLaterJobsUntilEarlierOnesFinish) {
    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(3);
    testing::internal::GetCapturedStdout();
    const QoStreamProgram blocking = {4, blockUntilGate, nullptr};
    const QoStreamProgram after = {5, afterBarrier, nullptr};
    QoStreamJob* a = QoStreamJobAlloc(&blocking);
    a->Submit();
    QoStreamJob* b = QoStreamJobAlloc(&blocking);
    b->Submit();
    QoStreamJob* c = QoStreamJobAlloc(&after);
    c->barrierFirst = 1;
    uint32_t last = c->Submit();
    EXPECT_EQ(QoStreamProcessManager::Get()->ring[2].code, kQoStreamCodeBarrier);
    // The third client waits at the barrier holding the manager lock, so the
    // states are read directly.
    ASSERT_TRUE(eventually([&] {
        return a->state.load() == kQoStreamJobRunning && b->state.load() == kQoStreamJobRunning;
    }));
    plat::os::sleepMs(5);
    EXPECT_EQ(g_doneWhenAfterRan.load(), -1);
    EXPECT_EQ(c->state.load(), kQoStreamJobWaiting);
    g_gate = true;
    QoStreamWaitJob(last);
    EXPECT_EQ(g_doneWhenAfterRan.load(), 2);
    EXPECT_GT(QoStreamProcessManager::Get()->waitCycles.load(), 0u);
}

TEST_F(StreamManager, WaitsReturnForJobsThatWillNotFinish) {
    QoStreamProcessManager::Init(0);
    QoStreamWaitJob(12345);  // not in the ring
    QoStreamWaitFinished(nullptr);
    QoStreamJob* job = QoStreamJobAlloc(&kCount);
    QoStreamWaitFinished(job);  // allocated, never submitted
    QoStreamJobFree(job);
    QoStreamWaitAll();
    EXPECT_EQ(QoStreamProcessManager::Get()->waitCycles.load(), 0u);
    QoStreamSignalCompletion();
    EXPECT_EQ(QoStreamWaitCompletion(0), plat::os::kWaitObject0);
    EXPECT_EQ(QoStreamWaitCompletion(0), plat::os::kWaitTimeout);
}

}  // namespace

namespace {

// A submitter holding an allocated job keeps the clients out of the ring while
// it submits others, so a burst fills the ring before any client has read the
// barrier at its start. The ring must still be read to its end: the submitter
// may not overwrite the barrier with the end code while the clients have yet
// to pass it (that stranded every job and hung the next submission).
TEST(StreamManagerIsolated, RingFilledBehindABarrierIsReadToTheEnd) {
    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(3);
    testing::internal::GetCapturedStdout();
    const bool finished = finishesWithin(10000, [] {
        QoStreamJob* parked = QoStreamJobAlloc(&kCount);
        ASSERT_NE(parked, nullptr);
        submit(&kCount, nullptr, true);
        for (int i = 1; i < 254; ++i)
            submit(&kCount);
        parked->Submit();
        QoStreamWaitAll();
        // The same with the clients reading all along.
        for (int i = 0; i < 3000; ++i)
            submit(&kCount, nullptr, i % 97 == 0);
        QoStreamWaitAll();
    });
    ASSERT_TRUE(finished) << "the jobs behind a barrier were stranded";
    EXPECT_EQ(g_runs.load(), 3255);
    QoStreamProcessManager::ResetForTests();
}

}  // namespace
