/*
 * Tests a table of recursive locks addressed by small indexes that count from 1, with 0 standing
 * for no lock. Entering returns 1 when a lock was really taken and 0 when the index names none, in
 * which case the caller runs unlocked; leaving returns its argument either way. Warnings go to a
 * hook that collects them in a shared list, so the tests that install it clear the list first and
 * unset the hook afterwards.
 */
#include "davade/qocore/qocritsect.h"
#include "davade/pc/qoreport.h"
#include "platform/os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_critSectWarnings;
void capture(const char* line) { g_critSectWarnings.push_back(line); }

TEST(LockTable, IndexZeroIsNoLock) {
    EXPECT_EQ(QoCritSectEnter(0), 0);
    EXPECT_EQ(QoCritSectEnter(0, 1234), 0);
    EXPECT_EQ(QoCritSectLeave(0), 0);
    EXPECT_EQ(QoCritSectLeave(-3), -3);
    EXPECT_EQ(QoCritSectEnter(49), 0);  // names no lock either
    EXPECT_EQ(QoCritSectLeave(49), 49);
}

TEST(LockTableIsolated, IndexesCountFromOneAndAreReused) {
    int32_t a = QoCritSectCreate("MemoryManager");
    int32_t b = QoCritSectCreate();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    QoCritSectDestroy(a);
    QoCritSectDestroy(a);  // twice: nothing more happens
    // Creation takes the lowest free index, so the destroyed 1 comes back before 3 is used.
    EXPECT_EQ(QoCritSectCreate(nullptr), 1);
    QoCritSectDestroy(0);
    QoCritSectDestroy(100);
}

TEST(LockTableIsolated, FullTableGivesNoLockAndWarns) {
    g_critSectWarnings.clear();
    QoSetWarningHook(capture);
    for (int i = 1; i <= kQoCritSectCount; ++i)
        ASSERT_EQ(QoCritSectCreate("x"), i);
    EXPECT_EQ(QoCritSectCreate("late"), 0);
    // Unset before the next ASSERT, which leaves the test at once when it fails.
    QoSetWarningHook(nullptr);
    ASSERT_EQ(g_critSectWarnings.size(), 1u);
    EXPECT_NE(g_critSectWarnings[0].find("late"), std::string::npos);
    QoCritSectDestroy(17);
    EXPECT_EQ(QoCritSectCreate(), 17);
}

TEST(LockTable, RecursiveLockExcludesOtherThreadsUntilFullyLeft) {
    int32_t lock = QoCritSectCreate("test");
    ASSERT_GT(lock, 0);
    EXPECT_EQ(QoCritSectEnter(lock, 7), 1);
    EXPECT_EQ(QoCritSectEnter(lock), 1);
    std::atomic<int> inside{0};
    std::thread other([&] {
        QoCritSectEnter(lock);
        inside.store(1);
        QoCritSectLeave(lock);
    });
    // Entered twice, so this first leave drops the depth to one and the other thread stays blocked
    // until the second.
    EXPECT_EQ(QoCritSectLeave(lock), lock);
    plat::os::sleepMs(3);
    EXPECT_EQ(inside.load(), 0);  // still held once
    QoCritSectLeave(lock);
    other.join();
    EXPECT_EQ(inside.load(), 1);
}

}  // namespace

namespace {

// An index that names no created lock (never created, or destroyed) is
// entered like index 0; the first use of each such index is reported once.
TEST(LockTableIsolated, LockNeverCreatedRunsUnlockedWithOneWarningPerIndex) {
    g_critSectWarnings.clear();
    QoSetWarningHook(capture);
    const int32_t made = QoCritSectCreate("made");
    ASSERT_EQ(made, 1);
    ASSERT_EQ(QoCritSectEnter(5), 0);
    // Index 5 was already reported by the entry above, so this one adds no warning.
    EXPECT_EQ(QoCritSectEnter(5, 3), 0);
    EXPECT_EQ(QoCritSectLeave(5), 5);
    EXPECT_EQ(QoCritSectLeave(5), 5);
    EXPECT_EQ(QoCritSectEnter(6), 0);
    QoCritSectDestroy(made);
    // A destroyed index behaves like one never created and gets its own warning, the third.
    EXPECT_EQ(QoCritSectEnter(made), 0);
    EXPECT_EQ(QoCritSectLeave(made), made);
    EXPECT_EQ(QoCritSectEnter(0), 0);  // index 0 stays silent
    // Nothing is held: another thread gets in at once.
    std::thread other([] {
        EXPECT_EQ(QoCritSectEnter(5), 0);
        QoCritSectLeave(5);
    });
    other.join();
    QoSetWarningHook(nullptr);
    ASSERT_EQ(g_critSectWarnings.size(), 3u);
    // The blank after the number keeps a longer one such as 50 from matching.
    EXPECT_NE(g_critSectWarnings[0].find("lock 5 "), std::string::npos) << g_critSectWarnings[0];
    EXPECT_NE(g_critSectWarnings[1].find("lock 6 "), std::string::npos) << g_critSectWarnings[1];
    EXPECT_NE(g_critSectWarnings[2].find("lock 1 "), std::string::npos) << g_critSectWarnings[2];
    // Created again, the index is a lock again.
    EXPECT_EQ(QoCritSectCreate("again"), made);
    EXPECT_EQ(QoCritSectEnter(made), 1);
    QoCritSectLeave(made);
}

}  // namespace
