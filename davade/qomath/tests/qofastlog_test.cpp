/*
 * Checks the table-driven QoLog10Fast and QoPow10Fast against exact values, the library and each
 * other, including inputs that have no finite answer. The tables are built on demand in engine
 * memory and then shared by later calls and threads. The test that starves the allocator therefore
 * has to drop the tables first and restore the memory afterwards.
 */
#include "davade/qomath/qofastlog.h"

#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

TEST(QoLog10Fast, ExactDecadesAndTableEntries) {
    EXPECT_EQ(QoLog10Fast(1000.0f), 3.0f);
    EXPECT_EQ(QoLog10Fast(10000.0f), 4.0f);
    EXPECT_EQ(QoLog10Fast(1.0f), 0.0f);
    EXPECT_NEAR(QoLog10Fast(2000.0f), 3.30103f, 1e-5f);
    EXPECT_NEAR(QoLog10Fast(0.5f), -0.30103f, 1e-5f);
    // 9999.9 is 9.9999 * 10^3. Its mantissa is cut down to the entry for 9.999, not rounded up to
    // the next decade.
    EXPECT_FLOAT_EQ(QoLog10Fast(9999.9f), 3.0f + float(std::log10(9.999)));  // the last entry
}

TEST(QoLog10Fast, ValuesWithoutALogarithm) {
    const float none = kQoFastLogNone;
    EXPECT_EQ(none, std::numeric_limits<float>::max());
    EXPECT_EQ(QoLog10Fast(0.0f), none);
    EXPECT_EQ(QoLog10Fast(-3.0f), none);
    EXPECT_EQ(QoLog10Fast(std::numeric_limits<float>::quiet_NaN()), none);
    EXPECT_EQ(QoLog10Fast(std::numeric_limits<float>::infinity()), none);
}

TEST(QoLog10Fast, FollowsTheLibraryAcrossTheFloatRange) {
    // 1e-40 lies below the smallest normal float, so denormal input is covered too.
    for (float x : {1e-40f, 1e-30f, 0.00123f, 0.7f, 3.0f, 47.5f, 12345.0f, 6.02e23f, 3e38f})
        EXPECT_NEAR(QoLog10Fast(x), std::log10(x), 1e-4f) << x;
}

TEST(QoPow10Fast, Examples) {
    EXPECT_EQ(QoPow10Fast(0.0f), 1.0f);
    EXPECT_EQ(QoPow10Fast(3.0f), 1000.0f);
    EXPECT_NEAR(QoPow10Fast(-0.5f), 0.316228f, 1e-6f);
    EXPECT_NEAR(QoPow10Fast(0.30103f), 2.0f, 1e-4f);
    // The marker for "no logarithm" passes through unchanged, whereas other huge exponents, such
    // as 1e30 below, give infinity.
    EXPECT_EQ(QoPow10Fast(QoLog10Fast(0.0f)), kQoFastLogNone);
}

TEST(QoPow10Fast, JustBelowAWholeNumberTakesTheLastEntry) {
    // f + 1 rounds to 1: the index is one past the table.
    const float x = -std::numeric_limits<float>::denorm_min();
    EXPECT_NEAR(QoPow10Fast(x), 1.0f, 1e-3f);
    const float y = std::nextafter(2.0f, 0.0f);
    EXPECT_NEAR(QoPow10Fast(y), 100.0f, 0.1f);
}

TEST(QoPow10Fast, BeyondTheFloatRange) {
    EXPECT_TRUE(std::isinf(QoPow10Fast(39.5f)));
    EXPECT_TRUE(std::isinf(QoPow10Fast(1e30f)));
    EXPECT_TRUE(std::isinf(QoPow10Fast(std::numeric_limits<float>::infinity())));
    // 10^-60 is smaller than the smallest denormal float, about 1.4e-45, so the result is plain
    // zero.
    EXPECT_EQ(QoPow10Fast(-60.0f), 0.0f);
    EXPECT_EQ(QoPow10Fast(-1e30f), 0.0f);
    EXPECT_TRUE(std::isnan(QoPow10Fast(std::numeric_limits<float>::quiet_NaN())));
}

TEST(QoFastLog, RoundTripsWithinAFewDecades) {
    for (float x = -3.0f; x <= 3.0f; x += 0.37f)
        EXPECT_NEAR(QoLog10Fast(QoPow10Fast(x)), x, 2e-4f) << x;
}

// Engine memory is never given back, so tables dropped by the reset would
// leak in a process whose earlier tests built them.
TEST(QoFastLogIsolated, NoTableGivesZero) {
    // An arena with no room: the tables cannot be allocated.
    QoFastLogResetForTests();
    // The cursor already equals the end, which leaves zero bytes to hand out.
    uintptr_t cursor = 0x1000, end = 0x1000;
    QoMemSetStackArena(&cursor, &end);
    EXPECT_EQ(QoLog10Fast(100.0f), 0.0f);
    EXPECT_EQ(QoPow10Fast(2.0f), 0.0f);
    QoMemResetForTests();
    // A failed build is not remembered: once memory is back, the next call builds the table and
    // gives the real logarithm.
    EXPECT_EQ(QoLog10Fast(100.0f), 2.0f);
}

TEST(QoFastLog, FirstCallsFromManyThreadsBuildOneTable) {
    std::vector<std::thread> threads;
    std::vector<float> logs(8), pows(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Both vectors have their full size before the threads start and each thread writes
            // only its own slot, so no lock is needed here.
            logs[size_t(i)] = QoLog10Fast(2000.0f);
            pows[size_t(i)] = QoPow10Fast(-0.5f);
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(logs[size_t(i)], logs[0]);
        EXPECT_EQ(pows[size_t(i)], pows[0]);
    }
    EXPECT_NEAR(logs[0], 3.30103f, 1e-5f);
}

}  // namespace
