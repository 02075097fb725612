/*
 * Supplies the engine's nanosecond clock, read from CLOCK_MONOTONIC unless the test clock is on,
 * when a shared atomic counter takes its place.
 */
#include "platform/os.h"

#include <atomic>
#include <ctime>

namespace plat::os {
namespace {
std::atomic<bool> g_testClock{false};
std::atomic<uint64_t> g_testNow{0};
}  // namespace

uint64_t clockNow() {
    if (g_testClock.load(std::memory_order_acquire))
        return g_testNow.load(std::memory_order_acquire);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

uint64_t clockFrequency() { return 1000000000ull; }

void setTestClock(bool enabled, uint64_t start) {
    // The value goes first, so a thread that sees the flag on also sees the new start.
    g_testNow.store(start, std::memory_order_release);
    g_testClock.store(enabled, std::memory_order_release);
}

void advanceTestClock(uint64_t ticks) { g_testNow.fetch_add(ticks, std::memory_order_acq_rel); }

bool testClockEnabled() { return g_testClock.load(std::memory_order_acquire); }

}  // namespace plat::os
