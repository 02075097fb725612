// Engine handles are numbered from 1, keep their argument, and a full table
// gives 0.
#include "davade/pc/qoenginehandle.h"

#include <gtest/gtest.h>

namespace {

TEST(QoEngineHandle, HandlesAreNumberedFromOneUntilTheTableIsFull) {
    QoEngineHandlesResetForTests();
    for (int32_t i = 1; i <= kQoEngineHandlesMax; ++i)
        EXPECT_EQ(QoEngineHandleCreate(i * 10), i);
    EXPECT_EQ(QoEngineHandleCreate(0), 0);
    EXPECT_EQ(QoEngineHandlesLive(), kQoEngineHandlesMax);
    EXPECT_EQ(QoEngineHandleArgument(3), 30);
    for (const int32_t bad : {0, -1, kQoEngineHandlesMax + 1})
        EXPECT_EQ(QoEngineHandleArgument(bad), -1) << bad;
    QoEngineHandlesResetForTests();
    EXPECT_EQ(QoEngineHandleArgument(3), -1);
}

}  // namespace
