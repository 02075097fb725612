/*
 * Exercises worker threads that live in numbered slots, the counting semaphore, and the timer that
 * turns clock ticks into seconds. A thread is created into the first free slot, possibly
 * suspended, and is then resumed, signalled and waited on through that slot number. The
 * ThreadSlotsIsolated tests expect slot 0 or a run count of 0 without resetting anything, so they
 * rely on a process in which no earlier test took a slot. Work done on other threads is polled for
 * with eventually().
 */
#include "davade/qocore/qothread.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/tests/eventually.h"
#include "davade/qofile/qotimer.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Never set back to 0; the tests compare it with absolute values.
std::atomic<int> g_threadRuns{0};

uint32_t threadCountRun(void*) {
    g_threadRuns.fetch_add(1);
    return 0;
}

// The struct is zeroed first, so a field not set here, such as priority, is 0 unless the test
// changes it.
QoThreadParams params(QoThreadEntry entry, void* argument, bool suspended) {
    QoThreadParams p{};
    p.entry = entry;
    p.argument = argument;
    p.name = "test";
    p.startSuspended = suspended ? 1 : 0;
    return p;
}

TEST(ThreadSlotsIsolated, SeventeenthCreateIsRefused) {
    QoThreadParams p = params(threadCountRun, nullptr, true);
    for (int i = 0; i < kQoThreadSlots; ++i)
        ASSERT_EQ(QoThreadCreate(&p), i);
    // Not suspended, so a thread started in spite of the refusal would raise g_threadRuns during
    // the short sleep.
    QoThreadParams run = params(threadCountRun, nullptr, false);
    EXPECT_EQ(QoThreadCreate(&run), -1);
    plat::os::sleepMs(2);
    EXPECT_EQ(g_threadRuns.load(), 0);
}

TEST(ThreadSlotsIsolated, FailedCreationLeavesTheSlotFree) {
    QoThreadParams bad = params(nullptr, nullptr, false);
    EXPECT_EQ(QoThreadCreate(&bad), -1);
    EXPECT_EQ(QoThreadCreate(nullptr), -1);
    QoThreadParams p = params(threadCountRun, nullptr, true);
    // Slot 0 is handed out, so neither refused create used it up.
    EXPECT_EQ(QoThreadCreate(&p), 0);
    EXPECT_EQ(QoThreadResume(1), -1);  // no thread in that slot
    EXPECT_EQ(QoThreadSignal(-1), 0);
    EXPECT_EQ(QoThreadWait(kQoThreadSlots, 0), plat::os::kWaitFailed);
}

TEST(ThreadSlotsIsolated, SuspendedThreadWaitsForResume) {
    QoThreadParams p = params(threadCountRun, nullptr, true);
    p.priority = -1;
    int slot = QoThreadCreate(&p);
    ASSERT_EQ(slot, 0);
    plat::os::sleepMs(3);
    EXPECT_EQ(g_threadRuns.load(), 0);
    // The result tells the two cases apart: 1 for a thread that was still suspended, 0 for one
    // already resumed.
    EXPECT_EQ(QoThreadResume(slot), 1);
    EXPECT_TRUE(eventually([] { return g_threadRuns.load() == 1; }));
    EXPECT_EQ(QoThreadResume(slot), 0);
}

TEST(ThreadSlotsIsolated, SignalsCountUpToEightAndWaitsConsumeThem) {
    // The thread stays suspended and cannot take a signal itself, so the test thread does all the
    // waiting and the counts are exact.
    QoThreadParams p = params(threadCountRun, nullptr, true);
    int slot = QoThreadCreate(&p);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(QoThreadWait(slot, 0), plat::os::kWaitTimeout);
    for (int i = 0; i < kQoThreadSemaphoreMax; ++i)
        EXPECT_EQ(QoThreadSignal(slot), 1);
    EXPECT_EQ(QoThreadSignal(slot), 0);  // full: the ninth is dropped
    for (int i = 0; i < kQoThreadSemaphoreMax; ++i)
        EXPECT_EQ(QoThreadWait(slot, 0), plat::os::kWaitObject0);
    EXPECT_EQ(QoThreadWait(slot, 1), plat::os::kWaitTimeout);
}

// A worker that knows its slot only after it is resumed, then serves
// wake-ups until it has seen three.
std::atomic<int> g_workerSlot{-1};
// Raised after each wake-up, so the test can tell how many signals the worker has consumed.
std::atomic<int> g_served{0};
uint32_t worker(void*) {
    while (g_served.load() < 3) {
        QoThreadWait(g_workerSlot.load());
        g_served.fetch_add(1);
    }
    return 0;
}

TEST(ThreadSlotsIsolated, WorkerWakesOnItsSlot) {
    QoThreadParams p = params(worker, nullptr, true);
    int slot = QoThreadCreate(&p);
    ASSERT_GE(slot, 0);
    // Stored before the resume, so the worker cannot read the initial -1 and wait on a slot that
    // does not exist.
    g_workerSlot.store(slot);
    QoThreadSignal(slot);  // before the worker waits: not lost
    QoThreadResume(slot);
    EXPECT_TRUE(eventually([] { return g_served.load() == 1; }));
    QoThreadSignal(slot);
    QoThreadSignal(slot);
    EXPECT_TRUE(eventually([] { return g_served.load() == 3; }));
}

// 0 means that the other thread has not reported yet.
std::atomic<uint32_t> g_otherId{0};
uint32_t recordId(void*) {
    QoThreadId id{};
    g_otherId.store(QoThreadGetCurrentId(&id)->id);
    return 0;
}

TEST(ThreadSlotsIsolated, CurrentIdNamesTheCallingThread) {
    QoThreadId id{};
    EXPECT_EQ(QoThreadGetCurrentId(&id), &id);
    EXPECT_EQ(id.valid, 1);
    EXPECT_EQ(id.id, plat::os::currentThreadId());
    QoThreadParams p = params(recordId, nullptr, false);
    ASSERT_GE(QoThreadCreate(&p), 0);
    EXPECT_TRUE(eventually([] { return g_otherId.load() != 0; }));
    EXPECT_NE(g_otherId.load(), id.id);
}

TEST(Semaphore, CountNeverGoesBelowZero) {
    QoSemaphore s(2);
    EXPECT_EQ(s.count.load(), 0);
    EXPECT_TRUE(s.Signal());
    EXPECT_TRUE(s.Signal());
    EXPECT_FALSE(s.Signal());  // past the maximum
    EXPECT_EQ(s.Wait(), plat::os::kWaitObject0);
    EXPECT_EQ(s.Wait(), plat::os::kWaitObject0);
    // Both accepted signals have been consumed, yet count is 1, so it must not be read as the
    // number of wake-ups left.
    EXPECT_EQ(s.count.load(), 1);

    // Failed waits must not lower count either: it is still 0 after two of them.
    QoSemaphore broken(0);  // cannot be made: every wait fails at once
    EXPECT_EQ(broken.handle, nullptr);
    EXPECT_EQ(broken.Wait(), plat::os::kWaitFailed);
    EXPECT_EQ(broken.Wait(), plat::os::kWaitFailed);
    EXPECT_EQ(broken.count.load(), 0);
}

// ---------------------------------------------------------------------------
// Time base

TEST(TimeBase, InitRestoresTheAffinityAndFixesTheFrequency) {
    // Forgets the frequency an earlier test may have set. Until QoTimerInit runs, a conversion
    // gives 0 seconds.
    QoTimerResetForTests();
    EXPECT_EQ(QoTimerTicksToSeconds(12345), 0.0f);  // no frequency yet

    uint64_t all = plat::os::allowedProcessorsMask();
    uint64_t before = plat::os::getProcessAffinity();
    // The restore checks below compare with this mask, so the test insists on starting with every
    // allowed processor.
    ASSERT_EQ(before, all);
    QoTimerInit();
    EXPECT_EQ(plat::os::getProcessAffinity(), before);
    EXPECT_EQ(plat::os::getThreadAffinity(), before);

    uint32_t low = 0, high = 0;
    uint64_t f = QoTimerGetFrequency(&low, &high);
    EXPECT_EQ(f, plat::os::clockFrequency());
    EXPECT_EQ((uint64_t(high) << 32) | low, f);
    EXPECT_EQ(QoTimerTicksToSeconds(f), 1.0f);
    EXPECT_EQ(QoTimerTicksToSeconds(f / 4), 0.25f);
}

// The hardware start-up starts the render, background and video threads and
// takes thread slots for good: a process of its own.
TEST(TimeBaseIsolated, ReadingsAdvanceAndHardwareStartUpInitsTheTimer) {
    QoTimerResetForTests();
    plat::ui::resetWindowingForTests("headless");  // the start-up makes the window
    plat::os::setTestClock(true, 1000);            // the warm-up frames do not wait
    uintptr_t cursor = 0, end = 0;
    const intptr_t options[] = {0};
    EXPECT_EQ(QoInitHardware(&cursor, &end, options), 1);
    EXPECT_EQ(QoTimerGetFrequency(nullptr, nullptr), plat::os::clockFrequency());
    // The runner reports its id from its own thread, which may happen after QoInitHardware has
    // returned.
    EXPECT_TRUE(eventually([] { return bgProcThreadId() != 0; }));  // the runner started

    uint64_t a = 0, b = 0;
    QoTimerGetTicks(&a);
    // Half of one second's ticks, so b - a converts to exactly 0.5. That a is still 1000 shows
    // that the start-up did not move the test clock.
    plat::os::advanceTestClock(plat::os::clockFrequency() / 2);
    QoTimerGetTicks(&b);
    plat::os::setTestClock(false);
    EXPECT_EQ(a, 1000u);
    EXPECT_EQ(QoTimerTicksToSeconds(b - a), 0.5f);
    QoDeviceResetForTests();
    QoD3DResetForTests();
    QoWindowResetForTests();
    plat::ui::resetWindowingForTests("headless");
}

}  // namespace
