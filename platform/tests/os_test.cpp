/*
 * Checks the clock, threads, waits, mutex, processor affinity and process exit against the running
 * system. Threads, events and semaphores share one handle type and the same wait functions, so
 * many tests read an object's state through a wait with a zero timeout. Gate links a test with its
 * thread body: the counter reports that the body has started, and the optional event holds it
 * there. The test clock and the affinity masks belong to the process, so tests that change them
 * put them back.
 */
#include "platform/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace os = plat::os;

namespace {

struct Gate {
    std::atomic<int> ran{0};
    os::Handle release = nullptr;  // the body waits on it when set
};

// The counter rises before the wait, so a test that sees it nonzero knows the thread has begun
// and, with an unset event, is still active. The 42 becomes the exit code.
uint32_t countAndReturn(void* p) {
    auto* g = static_cast<Gate*>(p);
    g->ran.fetch_add(1);
    if (g->release)
        os::waitOne(g->release, os::kInfinite);
    return 42;
}

}  // namespace

TEST(OsClock, RealClockIsMonotonicNanoseconds) {
    // At 10^9 ticks a second one tick is a nanosecond, so a sleep of 1 ms must add at least
    // 1,000,000.
    EXPECT_EQ(os::clockFrequency(), 1000000000ull);
    uint64_t a = os::clockNow();
    os::sleepMs(1);
    uint64_t b = os::clockNow();
    EXPECT_GE(b - a, 1000000ull);
}

TEST(OsClock, TestClockMovesOnlyWhenAdvanced) {
    os::setTestClock(true, 1000);
    EXPECT_TRUE(os::testClockEnabled());
    EXPECT_EQ(os::clockNow(), 1000u);
    // Sleeping does not move the test clock; only the explicit advance does, from 1000 to 1500.
    os::sleepMs(1);
    EXPECT_EQ(os::clockNow(), 1000u);
    os::advanceTestClock(500);
    EXPECT_EQ(os::clockNow(), 1500u);
    os::setTestClock(false);
    EXPECT_GT(os::clockNow(), 1500u);
}

TEST(OsThread, SuspendedThreadWaitsForResume) {
    Gate g;
    os::Handle t = os::createThread(countAndReturn, &g, 0, true, "suspended");
    ASSERT_NE(t, nullptr);
    // A thread that has not been resumed is not signalled, so the short wait runs out and the
    // counter stays 0.
    EXPECT_EQ(os::waitOne(t, 5), os::kWaitTimeout);
    EXPECT_EQ(g.ran.load(), 0);
    EXPECT_EQ(os::threadExitCode(t), os::kStillActive);
    // The result tells whether there was a suspension to lift: 1 here, 0 further down when the
    // thread has already finished.
    EXPECT_EQ(os::resumeThread(t), 1);
    EXPECT_EQ(os::waitOne(t, os::kInfinite), os::kWaitObject0);
    EXPECT_EQ(g.ran.load(), 1);
    EXPECT_EQ(os::resumeThread(t), 0);
    EXPECT_EQ(os::joinThread(t), 42u);
}

TEST(OsThread, ExitCodeIsStillActiveWhileRunningThenKept) {
    Gate g;
    // Manual reset and not set at first, so the body stays blocked until the test opens it.
    g.release = os::createEvent(true, false);
    // The name has 25 characters, more than the 15 Linux keeps for a thread, and creation must
    // succeed all the same.
    os::Handle t =
        os::createThread(countAndReturn, &g, 64 * 1024, false, "a-rather-long-thread-name");
    ASSERT_NE(t, nullptr);
    // Without this loop the still-active check could pass on a thread that has not yet entered its
    // body.
    while (g.ran.load() == 0)
        os::sleepMs(0);
    EXPECT_EQ(os::threadExitCode(t), os::kStillActive);
    EXPECT_NE(os::threadId(t), 0u);
    EXPECT_NE(os::threadId(t), os::currentThreadId());
    os::setEvent(g.release);
    EXPECT_EQ(os::waitOne(t, os::kInfinite), os::kWaitObject0);
    EXPECT_EQ(os::threadExitCode(t), 42u);
    // A finished thread stays signalled.
    EXPECT_EQ(os::waitOne(t, 0), os::kWaitObject0);
    EXPECT_EQ(os::joinThread(t), 42u);
    os::closeHandle(g.release);
}

TEST(OsThread, PriorityIsBestEffortAndDetachedThreadsCleanUp) {
    Gate g;
    // Created suspended, so both priority changes happen before the body can run.
    os::Handle t = os::createThread(countAndReturn, &g, 0, true);
    ASSERT_NE(t, nullptr);
    os::setThreadPriority(t, os::kPriorityBelowNormal);  // lowering is always allowed
    os::setThreadPriority(t, os::kPriorityAboveNormal);  // may be refused; must not fail the thread
    // Reads back the priority last asked for, even where the system refused to apply it.
    EXPECT_EQ(os::getThreadPriority(t), os::kPriorityAboveNormal);
    os::resumeThread(t);
    os::detachThread(t);
    while (g.ran.load() == 0)
        os::sleepMs(1);
}

TEST(OsThread, NullEntryIsRefused) {
    EXPECT_EQ(os::createThread(nullptr, nullptr, 0, false), nullptr);
}

TEST(OsSemaphore, ReleaseAtMaximumFails) {
    os::Handle s = os::createSemaphore(0, 2);
    ASSERT_NE(s, nullptr);
    int32_t prev = -1;
    EXPECT_TRUE(os::releaseSemaphore(s, 1, &prev));
    EXPECT_EQ(prev, 0);
    EXPECT_TRUE(os::releaseSemaphore(s, 1, &prev));
    EXPECT_EQ(prev, 1);
    // The count is at its maximum of 2, so nothing is added; the three waits below confirm it, two
    // taking a unit and the third timing out.
    EXPECT_FALSE(os::releaseSemaphore(s, 1, &prev));
    EXPECT_EQ(prev, 1);  // untouched by the failed release
    EXPECT_EQ(os::waitOne(s, 0), os::kWaitObject0);
    EXPECT_EQ(os::waitOne(s, 0), os::kWaitObject0);
    EXPECT_EQ(os::waitOne(s, 0), os::kWaitTimeout);
    // Even from a count of 0, a release of 3 exceeds the maximum of 2 and is refused as a whole.
    EXPECT_FALSE(os::releaseSemaphore(s, 3));
    os::closeHandle(s);
    // The initial count may not exceed the maximum, and the maximum may not be 0.
    EXPECT_EQ(os::createSemaphore(3, 2), nullptr);
    EXPECT_EQ(os::createSemaphore(0, 0), nullptr);
}

TEST(OsEvent, AutoResetLetsOneWaitThroughManualStaysOpen) {
    // The first argument selects manual reset, the second the initial state.
    os::Handle autoEv = os::createEvent(false, true);
    os::Handle manual = os::createEvent(true, true);
    // A successful wait on an auto-reset event resets it, so the next one times out. The manual
    // one stays set until resetEvent.
    EXPECT_EQ(os::waitOne(autoEv, 0), os::kWaitObject0);
    EXPECT_EQ(os::waitOne(autoEv, 0), os::kWaitTimeout);
    EXPECT_EQ(os::waitOne(manual, 0), os::kWaitObject0);
    EXPECT_EQ(os::waitOne(manual, 0), os::kWaitObject0);
    os::resetEvent(manual);
    EXPECT_EQ(os::waitOne(manual, 0), os::kWaitTimeout);
    EXPECT_FALSE(os::setEvent(nullptr));
    os::closeHandle(autoEv);
    os::closeHandle(manual);
}

TEST(OsWait, TimeoutsReturnAfterTheirTime) {
    os::Handle ev = os::createEvent(false, false);
    uint64_t start = os::clockNow();
    EXPECT_EQ(os::waitOne(ev, 3), os::kWaitTimeout);
    // The wait may last longer than 3 ms but must not end early: 3 ms is 3,000,000 ns.
    EXPECT_GE(os::clockNow() - start, 3000000ull);
    os::closeHandle(ev);
}

TEST(OsWait, WaitAnyReturnsLowestSignalledIndexAndTakesOnlyIt) {
    os::Handle h[3] = {os::createEvent(false, false), os::createSemaphore(0, 4),
                       os::createEvent(false, false)};
    EXPECT_EQ(os::waitMany(3, h, false, 2), os::kWaitTimeout);
    os::releaseSemaphore(h[1]);
    os::setEvent(h[2]);
    // Objects 1 and 2 are both signalled. The lower index wins and object 2 keeps its signal for
    // the next call; after that nothing is left.
    EXPECT_EQ(os::waitMany(3, h, false, 0), os::kWaitObject0 + 1);
    EXPECT_EQ(os::waitMany(3, h, false, 0), os::kWaitObject0 + 2);
    EXPECT_EQ(os::waitMany(3, h, false, 0), os::kWaitTimeout);
    for (auto x : h)
        os::closeHandle(x);
}

TEST(OsWait, WaitAllTakesNothingUntilAllAreSignalled) {
    // The semaphore has one unit but the event is unset, so the wait for both must time out.
    os::Handle h[2] = {os::createSemaphore(1, 4), os::createEvent(false, false)};
    EXPECT_EQ(os::waitMany(2, h, true, 2), os::kWaitTimeout);
    // The semaphore count was not taken by the failed wait.
    EXPECT_EQ(os::waitMany(1, h, true, 0), os::kWaitObject0);
    os::releaseSemaphore(h[0]);
    os::setEvent(h[1]);
    // With both signalled again, one call takes the unit and resets the event, as the two timeouts
    // below show.
    EXPECT_EQ(os::waitMany(2, h, true, 0), os::kWaitObject0);
    EXPECT_EQ(os::waitOne(h[0], 0), os::kWaitTimeout);
    EXPECT_EQ(os::waitOne(h[1], 0), os::kWaitTimeout);
    for (auto x : h)
        os::closeHandle(x);
}

TEST(OsWait, WaitAllWakesWhenTheLastObjectIsSignalledFromAnotherThread) {
    // The first event is set from the start, so the wait depends on the second alone.
    os::Handle h[2] = {os::createEvent(true, true), os::createEvent(false, false)};
    std::thread setter([&] {
        os::sleepMs(2);
        os::setEvent(h[1]);
    });
    EXPECT_EQ(os::waitMany(2, h, true, os::kInfinite), os::kWaitObject0);
    // Joined before the handles are closed, because the setter may still be inside setEvent when
    // the wait returns.
    setter.join();
    for (auto x : h)
        os::closeHandle(x);
}

TEST(OsWait, BadArgumentsFail) {
    // Signalled, so a bad call that was wrongly accepted would report success and not a timeout.
    os::Handle ev = os::createEvent(true, true);
    os::Handle dup[2] = {ev, ev};
    os::Handle none[1] = {nullptr};
    EXPECT_EQ(os::waitMany(0, dup, false, 0), os::kWaitFailed);
    EXPECT_EQ(os::waitMany(2, dup, true, 0), os::kWaitFailed);
    EXPECT_EQ(os::waitMany(1, none, false, 0), os::kWaitFailed);
    // The array holds two handles only, so the count has to be refused before the array is read.
    EXPECT_EQ(os::waitMany(os::kMaxWaitObjects + 1, dup, false, 0), os::kWaitFailed);
    os::closeHandle(ev);
}

TEST(OsMutex, RecursiveEntryByOwnerExcludesOthers) {
    os::RecursiveMutex m;
    m.enter();
    m.enter();
    // Starts as true, so a false must come from tryEnter.
    std::atomic<bool> otherGot{true};
    // The try needs a second thread, since the owner would simply enter once more.
    std::thread([&] { otherGot = m.tryEnter(); }).join();
    EXPECT_FALSE(otherGot.load());
    m.leave();
    std::thread([&] { otherGot = m.tryEnter(); }).join();
    EXPECT_FALSE(otherGot.load());  // still held once
    m.leave();
    std::thread([&] {
        otherGot = m.tryEnter();
        // Only the thread that entered may leave, so it gives the mutex back before it ends.
        if (otherGot)
            m.leave();
    }).join();
    EXPECT_TRUE(otherGot.load());
}

TEST(OsAffinity, FirstProcessorIsOneOfTheAllowedAndRestores) {
    uint64_t all = os::allowedProcessorsMask();
    ASSERT_NE(all, 0u);
    // Kept so that the full mask can be restored; a narrowed one would confine later tests to
    // fewer processors.
    uint64_t before = os::getProcessAffinity();
    EXPECT_EQ(before, all);
    ASSERT_TRUE(os::setProcessAffinity(1));
    EXPECT_EQ(os::getProcessAffinity(), 1u);
    // The process mask also takes effect on the calling thread, both when narrowed and when
    // restored.
    EXPECT_EQ(os::getThreadAffinity(), 1u);
    ASSERT_TRUE(os::setProcessAffinity(before));
    EXPECT_EQ(os::getProcessAffinity(), before);
    EXPECT_EQ(os::getThreadAffinity(), before);

    // Returns the mask that was in force before. A real mask is never empty, so 0 is free to mean
    // refusal.
    uint64_t prev = os::setThreadAffinity(1);
    EXPECT_EQ(prev, before);
    EXPECT_EQ(os::getThreadAffinity(), 1u);
    EXPECT_EQ(os::setThreadAffinity(prev), 1u);
    EXPECT_EQ(os::setThreadAffinity(0), 0u);  // an empty mask is refused
    EXPECT_FALSE(os::setProcessAffinity(0));
}

TEST(OsProcess, ModulePathNamesThisProgram) {
    std::string p = os::modulePath();
    // The path must contain this text, so the test fails if the program is built under another
    // name.
    EXPECT_NE(p.find("platform_tests"), std::string::npos) << p;
}

namespace {
// Writes to stderr because the death test matches its pattern against that stream.
void flushHook() { std::fputs("flushed\n", stderr); }
uint32_t spinForever(void*) {
    for (;;)
        os::sleepMs(1);
}
}  // namespace

// The block runs in a child process, so neither the hook nor the endless thread reaches the other
// tests. Exit code and stderr text must both match.
TEST(OsProcessDeathTest, ExitRunsFlushHooksAndIgnoresRunningThreads) {
    EXPECT_EXIT(
        {
            os::addExitFlushHook(flushHook);
            os::detachThread(os::createThread(spinForever, nullptr, 0, false, "spinner"));
            os::exitProcess(3);
        },
        ::testing::ExitedWithCode(3), "flushed");
}

TEST(OsMutex, ContendedCountingStaysExact) {
    os::RecursiveMutex m;
    // A plain long, guarded by the mutex alone. If the inner leave already let another thread in,
    // increments could be lost and the sum miss 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                m.enter();
                m.enter();
                ++counter;
                m.leave();
                m.leave();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    EXPECT_TRUE(m.tryEnter());
    m.leave();
}

// Needs a process that has had one thread only: a mutex entered then (plain
// stores) must keep out a thread created while it is held, and the last leave
// must wake that thread once it sleeps on the mutex.
TEST(OsMutexIsolated, HeldWhileSingleThreadedStillExcludesANewThread) {
    // Stops at once if the process already had another thread, since the case under test could no
    // longer occur.
    ASSERT_TRUE(os::detail::singleThreaded());
    os::RecursiveMutex m;
    m.enter();
    m.enter();
    // 1 means the other thread is about to enter, 2 that it is inside.
    std::atomic<int> stage{0};
    std::thread other([&] {
        stage = 1;
        m.enter();  // sleeps until the main thread has left twice
        stage = 2;
        m.leave();
    });
    EXPECT_FALSE(os::detail::singleThreaded());
    while (stage.load() == 0)
        std::this_thread::yield();
    os::sleepMs(5);  // time to reach the futex
    EXPECT_EQ(stage.load(), 1);
    m.leave();
    os::sleepMs(2);
    EXPECT_EQ(stage.load(), 1);  // still held once
    m.leave();
    // Hangs if the last leave fails to wake the sleeping thread.
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_TRUE(m.tryEnter());
    m.leave();
}
