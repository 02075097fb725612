/*
 * Checks start-up steps and their exit functions, an object slot built in place, the job function
 * table, the job name hash and the job record copy. The steps and exit functions append marks to
 * one shared string, so a single comparison proves which ran and in what order. The exit list and
 * the job table are global, so the tests that use them reset them both before and after, and one
 * test leaves nothing behind for the next.
 */
#include "davade/qocore/qostaticinit.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qojobtable.h"
#include "davade/qofile/qopak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Shared by the steps and their exit functions. The test clears it first, because marks from an
// earlier run would break the exact comparison.
std::string g_staticInitLog;

void StaticInitA() {
    g_staticInitLog += "+a";
    QoStaticExitAdd("a", [] { g_staticInitLog += "-a"; });
}
void StaticInitB() {
    g_staticInitLog += "+b";
    QoStaticExitAdd("b", [] { g_staticInitLog += "-b"; });
}
void StaticInitC() { g_staticInitLog += "+c"; }  // nothing to undo

TEST(QoStaticInit, BuildsInOrderSkipsPlacesAndExitsInReverse) {
    QoStaticInitResetForTests();
    g_staticInitLog.clear();
    const QoStaticInitStep steps[] = {
        {"a", StaticInitA}, {"later", nullptr}, {"c", StaticInitC}, {"b", StaticInitB}};
    // The null step "later" is passed over without failing the run, and it adds no mark to the
    // log.
    ASSERT_TRUE(QoStaticInitRun(steps, 4));
    // Two and not four: a and b add an exit function, c adds none and "later" has no function.
    EXPECT_EQ(QoStaticExitCount(), 2);
    // A second run is refused before any step is called, or the log below would hold "+a" twice.
    EXPECT_FALSE(QoStaticInitRun(steps, 4));
    QoStaticExitRun();
    // b was added after a, so its exit function runs first.
    EXPECT_EQ(g_staticInitLog, "+a+c+b-b-a");
    EXPECT_EQ(QoStaticExitCount(), 0);
    QoStaticInitResetForTests();
}

TEST(QoStaticInit, AFullExitTableRefuses) {
    QoStaticInitResetForTests();
    for (int32_t i = 0; i < kQoStaticExitCapacity; ++i)
        ASSERT_TRUE(QoStaticExitAdd("x", [] {}));
    EXPECT_FALSE(QoStaticExitAdd("one too many", [] {}));
    EXPECT_FALSE(QoStaticExitAdd("none", nullptr));
    QoStaticExitRun();
    EXPECT_EQ(QoStaticExitCount(), 0);
    QoStaticInitResetForTests();
}

TEST(QoStaticSlot, BuildsAndDestroysInPlace) {
    // Static because a member function of a local class cannot use an automatic variable of the
    // function around it.
    static int destroyed = 0;
    struct Counted {
        int value;
        explicit Counted(int v) : value(v) {}
        ~Counted() { ++destroyed; }
    };
    // constinit makes the compiler reject a slot that would need code to run at start-up.
    constinit static QoStaticSlot<Counted> slot;
    destroyed = 0;  // the counter and the slot outlive a run of the test
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(slot.Build(5)->value, 5);
    EXPECT_EQ(slot.Build(6)->value, 6);  // a rebuild destroys the old object first
    EXPECT_EQ(destroyed, 1);
    slot.Destroy();
    // The second call finds the slot empty and does nothing, so the count stops at 2.
    slot.Destroy();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(slot.IsBuilt());
}

void QoStaticInitTestJob(void*) {}

int g_staticInitSevere = 0;
void QoStaticInitTestSevere(const char*) { ++g_staticInitSevere; }

TEST(QoJobFuncRegister, AppendsTheHashAndRefusesPastItsCapacity) {
    QoJobTableResetForTests();
    QoSetSevereWarningHook(QoStaticInitTestSevere);
    g_staticInitSevere = 0;
    EXPECT_EQ(QoJobFuncRegister("job_a", QoStaticInitTestJob), 0);
    EXPECT_EQ(QoJobs.count, 1);
    EXPECT_EQ(QoJobs.entries[0].hash, QoJobNameHash("job_a"));
    EXPECT_EQ(QoJobs.entries[0].function, &QoStaticInitTestJob);
    EXPECT_EQ(QoJobFind(QoJobNameHash("job_a")), &QoStaticInitTestJob);
    EXPECT_EQ(QoJobFind(QoJobNameHash("job_b")), nullptr);

    ASSERT_EQ(kQoJobTableCapacity, 32);
    // "job_a" holds entry 0, so 31 more fill the table. They share one name, which shows that
    // duplicates are accepted.
    for (int32_t i = 1; i < kQoJobTableCapacity; ++i)
        ASSERT_EQ(QoJobFuncRegister("job_n", QoStaticInitTestJob), 0);
    EXPECT_EQ(g_staticInitSevere, 0);
    // A 33rd function is refused, loudly, and the table stays as it was.
    EXPECT_EQ(QoJobFuncRegister("job_full", QoStaticInitTestJob), -1);
    EXPECT_EQ(g_staticInitSevere, 1);
    EXPECT_EQ(QoJobFuncRegister(nullptr, QoStaticInitTestJob), -1);
    EXPECT_EQ(QoJobs.count, kQoJobTableCapacity);
    QoSetSevereWarningHook(nullptr);
    QoJobTableResetForTests();
}

TEST(QoJobNameHash, MultipliesBy0x199933OverSignedBytes) {
    // An empty name mixes in no byte and returns the start value. Each byte is sign-extended to 32
    // bits before the xor, so names with bytes from 0x80 up hash differently than they would with
    // unsigned bytes.
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0x811C9DC5u},
        {"abc", 0x30A71DEBu},
        {"\xE9", (0x811C9DC5u ^ 0xFFFFFFE9u) * 0x199933u},  // enters as -23
    };
    for (const auto& c : cases)
        EXPECT_EQ(QoJobNameHash(c.name), c.hash) << c.name;
}

TEST(QoJobRecordCopy, CopiesEveryFieldAndReturnsTheDestination) {
    QoJobParamRecord src{};
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&src);
    // Gives 1, 8, 15 and so on. The values repeat after 256 bytes, so a field copied from a nearby
    // wrong offset shows up.
    for (size_t i = 0; i < sizeof src; ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    QoJobParamRecord dst{};
    EXPECT_EQ(QoJobRecordCopy(&dst, &src), &dst);
    // Comparing field by field leaves padding out of the check.
    EXPECT_EQ(std::memcmp(dst.words, src.words, sizeof src.words), 0);
    EXPECT_EQ(dst.flag, src.flag);
    EXPECT_EQ(dst.word, src.word);
    EXPECT_EQ(std::memcmp(&dst.matrix, &src.matrix, sizeof src.matrix), 0);
    EXPECT_EQ(std::memcmp(dst.words2, src.words2, sizeof src.words2), 0);
    EXPECT_EQ(std::memcmp(dst.block, src.block, sizeof src.block), 0);
    EXPECT_EQ(std::memcmp(&dst.value, &src.value, 4), 0);
    EXPECT_EQ(dst.word2, src.word2);
    EXPECT_EQ(std::memcmp(&dst.value2, &src.value2, 4), 0);
    EXPECT_EQ(std::memcmp(dst.words3, src.words3, sizeof src.words3), 0);
}

}  // namespace
