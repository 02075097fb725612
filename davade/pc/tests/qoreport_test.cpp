#include "davade/pc/qoreport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void capture(const char* line) { g_lines.push_back(line); }

struct ReportTest : ::testing::Test {
    void SetUp() override {
        g_lines.clear();
        QoSetErrorHook(capture);
        QoSetWarningHook(capture);
        QoSetDebugMsgHook(capture);
    }
    void TearDown() override {
        QoSetErrorHook(nullptr);
        QoSetWarningHook(nullptr);
        QoSetDebugMsgHook(nullptr);
        QoSetWarningsOff(0);
    }
};

}  // namespace

TEST_F(ReportTest, LinesCarryPrefixFileAndLine) {
    QoErrorProlog("F", 12)("%d", 5);
    QoDebugMsgProlog("G", 7)("x");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "QoError - F(12) : 5\n");
    EXPECT_EQ(g_lines[1], "QoDebugMsg - G(7) :x\n");
}

TEST_F(ReportTest, WarningsOffSkipsHookAndReturnsZero) {
    QoSetWarningsOff(1);
    EXPECT_EQ(QO_WARNING("ignored"), 0);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(ReportTest, OverlongMessageIsCut) {
    std::string big(10000, 'a');
    QoWarningProlog("F", 1)("%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_LT(g_lines[0].size(), 4200u);
    EXPECT_EQ(g_lines[0].back(), '\n');
}
