#include "davade/qocore/qostaticinit.h"
#include "davade/qocore/qojobtable.h"
#include "davade/qofile/qopak.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
    ASSERT_TRUE(QoStaticInitRun(steps, 4));
    EXPECT_EQ(QoStaticExitCount(), 2);
    EXPECT_FALSE(QoStaticInitRun(steps, 4));
    QoStaticExitRun();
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
    static int destroyed = 0;
    struct Counted {
        int value;
        explicit Counted(int v) : value(v) {}
        ~Counted() { ++destroyed; }
    };
    constinit static QoStaticSlot<Counted> slot;
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(slot.Build(5)->value, 5);
    EXPECT_EQ(slot.Build(6)->value, 6);  // a rebuild destroys the old object first
    EXPECT_EQ(destroyed, 1);
    slot.Destroy();
    slot.Destroy();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(slot.IsBuilt());
}

void QoStaticInitTestJob(void*) {}

TEST(QoJobRegister, AppendsTheHashAndRefusesPastItsCapacity) {
    QoJobTableResetForTests();
    EXPECT_EQ(QoJobRegister("job_a", QoStaticInitTestJob), 0);
    EXPECT_EQ(QoJobs.count, 1);
    EXPECT_EQ(QoJobs.entries[0].hash, QoPakHashName("job_a"));
    EXPECT_EQ(QoJobs.entries[0].function, &QoStaticInitTestJob);
    EXPECT_EQ(QoJobFind(QoPakHashName("job_a")), &QoStaticInitTestJob);
    EXPECT_EQ(QoJobFind(QoPakHashName("job_b")), nullptr);

    for (int32_t i = 1; i < kQoJobTableCapacity; ++i)
        ASSERT_EQ(QoJobRegister("job_n", QoStaticInitTestJob), 0);
    EXPECT_EQ(QoJobRegister("job_full", QoStaticInitTestJob), -1);
    EXPECT_EQ(QoJobRegister(nullptr, QoStaticInitTestJob), -1);
    EXPECT_EQ(QoJobs.count, kQoJobTableCapacity);
    QoJobTableResetForTests();
}

}  // namespace
