/*
 * Tests how QoParallelFor splits an index range into chunks, which thread runs each chunk and what
 * makes the call fail. A test sets the worker count, passes record or sumChunk as the chunk
 * function and then reads the globals that function filled, so the checks rely on the call
 * returning only after its chunks have run. The thread creator is replaced through a hook, to
 * count created threads or to refuse them. Creator and worker count outlive a single call, so the
 * fixture sets both again after each test.
 */
#include "davade/qocore/qoparallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <vector>

namespace {

struct Seen {
    int32_t begin;
    int32_t end;
    uint32_t thread;
};

// Indexed by chunk, so chunks that run at the same time write different entries and need no lock.
Seen g_seen[kQoParallelMaxWorkers];
std::atomic<int> g_parallelCalls{0};
std::atomic<int> g_created{0};
uint32_t g_exitCodeForChunk1 = 0;

uint32_t record(void* p) {
    auto* chunk = static_cast<QoParallelChunk*>(p);
    g_seen[chunk->index] = Seen{chunk->begin, chunk->end, plat::os::currentThreadId()};
    // Differs from the value returned below, so a test can tell the stored result from the
    // thread's exit code.
    chunk->result = 100 + chunk->index;
    g_parallelCalls.fetch_add(1);
    // Chunk 1 is the first that normally gets a created thread, so its return value reaches
    // QoParallelFor as a thread exit code.
    return chunk->index == 1 ? g_exitCodeForChunk1 : 0;
}

plat::os::Handle countingCreator(plat::os::ThreadEntry entry, void* argument) {
    g_created.fetch_add(1);
    return plat::os::createThread(entry, argument, 0, false, "test worker");
}

plat::os::Handle failingCreator(plat::os::ThreadEntry, void*) { return nullptr; }

class ParallelFor : public ::testing::Test {
protected:
    void SetUp() override {
        g_parallelCalls = 0;
        g_created = 0;
        g_exitCodeForChunk1 = 0;
        QoParallelForSetThreadCreator(countingCreator);
    }
    void TearDown() override {
        QoParallelForSetThreadCreator(nullptr);
        // SettingsAndDegenerateCalls expects to start from one worker, so no test may leave a
        // higher count behind.
        QoParallelForSetWorkers(1);
    }
};

struct LayoutCase {
    int32_t workers, start, end, minChunk;
    std::vector<std::pair<int32_t, int32_t>> chunks;
};

// The step is the span divided by the worker count, raised to the minimum chunk, and the last
// chunk takes the remainder: 0 to 11 over 3 workers gives step 3 and chunks of 3, 3 and 5. For the
// widest range the span is 4294967295 and the step 2147483647, so the first chunk ends at INT_MIN
// + 2147483647 = -1.
TEST_F(ParallelFor, LaysChunksOutAndRunsChunkZeroOnTheCaller) {
    const LayoutCase cases[] = {
        {1, 0, 10, 1, {{0, 10}}},
        {4, 0, 10, 1, {{0, 2}, {2, 4}, {4, 6}, {6, 10}}},
        {4, 0, 3, 2, {{0, 3}}},                          // second record overshoots: terminator
        {4, 0, 4, 2, {{0, 2}, {2, 4}}},                  // third record is the terminator
        {2, 0, 1, 5, {{0, 1}}},                          // range below the minimum chunk
        {4, 5, 5, 1, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},  // empty range
        {4, -10, 10, 1, {{-10, -5}, {-5, 0}, {0, 5}, {5, 10}}},
        {3, 0, 11, 1, {{0, 3}, {3, 6}, {6, 11}}},
        {2, INT_MIN, INT_MAX, 1, {{INT_MIN, -1}, {-1, INT_MAX}}},  // 64-bit positions
    };
    const uint32_t caller = plat::os::currentThreadId();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.workers << " workers [" << c.start << ", " << c.end
                                          << ") min " << c.minChunk);
        // SetUp runs once per test and not per case, so the counters are cleared here.
        g_parallelCalls = 0;
        g_created = 0;
        QoParallelForSetWorkers(c.workers);
        ASSERT_EQ(QoParallelFor(c.start, c.end, c.minChunk, record), 1);
        const int n = int(c.chunks.size());
        EXPECT_EQ(g_parallelCalls.load(), n);
        EXPECT_EQ(g_created.load(), n - 1);
        const QoParallelChunk* table = QoParallelForChunks();
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(table[i].index, i);
            EXPECT_EQ(g_seen[i].begin, c.chunks[i].first) << "chunk " << i;
            EXPECT_EQ(g_seen[i].end, c.chunks[i].second) << "chunk " << i;
            EXPECT_EQ(table[i].result, 100 + i);
            if (i == 0)
                EXPECT_EQ(g_seen[i].thread, caller);
            else
                EXPECT_NE(g_seen[i].thread, caller);
        }
        // The terminator follows the last chunk even when every worker got one, so the table needs
        // an entry more than it has chunks.
        EXPECT_EQ(table[n].index, -1);
    }
}

// The bounds are passed on as given, not swapped, so a loop such as the one in sumChunk would run
// zero times.
TEST_F(ParallelFor, InvertedRangeIsOneChunkOnTheCaller) {
    QoParallelForSetWorkers(4);
    EXPECT_EQ(QoParallelFor(10, 5, 1, record), 1);
    EXPECT_EQ(g_parallelCalls.load(), 1);
    EXPECT_EQ(g_created.load(), 0);
    EXPECT_EQ(g_seen[0].begin, 10);
    EXPECT_EQ(g_seen[0].end, 5);
    EXPECT_EQ(g_seen[0].thread, plat::os::currentThreadId());
}

TEST_F(ParallelFor, StillActiveExitCodeFailsTheCall) {
    QoParallelForSetWorkers(2);
    // An exit code equal to kStillActive cannot be told from a thread that is still running, so
    // the call returns 0 although both chunks ran.
    g_exitCodeForChunk1 = plat::os::kStillActive;
    EXPECT_EQ(QoParallelFor(0, 10, 1, record), 0);
    EXPECT_EQ(g_parallelCalls.load(), 2);
    // Another exit code is a clean end.
    g_exitCodeForChunk1 = 7;
    EXPECT_EQ(QoParallelFor(0, 10, 1, record), 1);
}

TEST_F(ParallelFor, ChunksWhoseThreadCannotBeMadeRunOnTheCaller) {
    QoParallelForSetThreadCreator(failingCreator);
    QoParallelForSetWorkers(4);
    EXPECT_EQ(QoParallelFor(0, 10, 1, record), 1);
    EXPECT_EQ(g_parallelCalls.load(), 4);
    const uint32_t caller = plat::os::currentThreadId();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_seen[i].thread, caller);
        // The layout is the same as with threads: 10 / 4 = 2, so the chunks begin at 0, 2, 4 and
        // 6.
        EXPECT_EQ(g_seen[i].begin, 2 * i);
    }
    // A stand-in chunk that reports 259 fails the call as its thread would.
    g_exitCodeForChunk1 = plat::os::kStillActive;
    EXPECT_EQ(QoParallelFor(0, 10, 1, record), 0);
}

TEST_F(ParallelFor, SettingsAndDegenerateCalls) {
    EXPECT_EQ(QoParallelForGetWorkers(), 1);
    EXPECT_EQ(QoParallelForSetWorkers(0), 1);
    EXPECT_EQ(QoParallelForGetWorkers(), 1);
    // Counts out of range are clamped: 0 became 1 above, and 1000 becomes kQoParallelMaxWorkers.
    QoParallelForSetWorkers(1000);
    EXPECT_EQ(QoParallelForGetWorkers(), kQoParallelMaxWorkers);
    EXPECT_EQ(QoParallelFor(0, 10, 1, nullptr), 0);
    EXPECT_EQ(QoParallelForWait(0, nullptr), 1);
}

std::atomic<int64_t> g_sum{0};

uint32_t sumChunk(void* p) {
    auto* chunk = static_cast<QoParallelChunk*>(p);
    int64_t s = 0;
    for (int32_t i = chunk->begin; i < chunk->end; ++i)
        s += i;
    // The shared total is touched once per chunk, after the local sum is complete.
    g_sum.fetch_add(s);
    return 0;
}

// The indexes 0 to n - 1 add up to n * (n - 1) / 2, for example 136 for 17, so skipping or
// repeating one index other than 0 changes the total.
TEST_F(ParallelFor, EveryIndexRunsExactlyOnceWithTheMostWorkers) {
    QoParallelForSetWorkers(kQoParallelMaxWorkers);
    for (int32_t n : {0, 1, 15, 16, 17, 1000, 4099}) {
        g_sum = 0;
        ASSERT_EQ(QoParallelFor(0, n, 1, sumChunk), 1);
        EXPECT_EQ(g_sum.load(), int64_t(n) * (n - 1) / 2) << n;
    }
}

}  // namespace
