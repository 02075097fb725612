#include "davade/pc/qoreport.h"

#include "davade/qofile/qofile.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
std::vector<std::string> g_debugger;
std::string g_log;
void capture(const char* line) { g_lines.push_back(line); }
void captureDebugger(const char* text) { g_debugger.push_back(text); }
int logWriter(int handle, const void* text, int length) {
    EXPECT_EQ(handle, 7);
    g_log.append(static_cast<const char*>(text), size_t(length));
    return length;
}

struct ReportTest : ::testing::Test {
    void SetUp() override {
        g_lines.clear();
        g_debugger.clear();
        g_log.clear();
        QoReportResetForTests();
        plat::ui::resetMessageBoxes();
        QoSetErrorHook(capture);
        QoSetSevereWarningHook(capture);
        QoSetWarningHook(capture);
        QoSetDebugMsgHook(capture);
        plat::ui::setDebugOutputHook(captureDebugger);
    }
    void TearDown() override {
        QoReportResetForTests();
        plat::ui::setDebugOutputHook(nullptr);
    }
};

}  // namespace

TEST_F(ReportTest, LinesCarryPrefixFileAndLine) {
    QoErrorProlog("F", 12)("%d", 5);
    QoSevereWarningProlog("F", 13)("s");
    QoWarningProlog("F", 14)("w");
    QoDebugMsgProlog("G", 7)("x");
    EXPECT_EQ(g_lines,
              (std::vector<std::string>{"QoError - F(12) : 5\n", "QoSevereWarning - F(13) : s\n",
                                        "QoWarning - F(14) : w\n", "QoDebugMsg - G(7) :x\n"}));
}

TEST_F(ReportTest, ErrorShowsTheBoxThenWritesDebuggerAndLog) {
    QoDebugLog.fileOpen = 1;
    QoDebugLog.fileHandle = 7;
    QoSetLogWriter(logWriter);
    EXPECT_EQ(QoErrorProlog("F", 12)("%d", 5), plat::ui::kIdIgnore);
    const auto& box = plat::ui::lastMessageBox();
    EXPECT_EQ(box.caption, "DavAde Runtime Error!");
    EXPECT_EQ(box.type, 0x12u);
    EXPECT_EQ(box.text,
              "Important. Do not ignore!\n\nQoError - F(12) : 5\n\n\n(Your application has "
              "generated an error message)\n\n");
    ASSERT_EQ(g_debugger.size(), 1u);
    EXPECT_EQ(g_debugger[0], "QOERROR: QoError - F(12) : 5\n\r\n");
    EXPECT_EQ(g_log, g_debugger[0]);
}

TEST_F(ReportTest, RetryContinuesWithoutDebugger) {
    plat::ui::setMessageBoxAnswer(plat::ui::kIdRetry);
    if (plat::ui::debuggerAttached())
        GTEST_SKIP();
    EXPECT_EQ(QO_ERROR("retry"), plat::ui::kIdRetry);
    EXPECT_EQ(g_debugger.size(), 1u);
}

TEST_F(ReportTest, SwitchesSilenceWarningsAndDebugMessages) {
    QoSetWarningsOff(1);
    QoSetDebugMsgsOff(1);
    EXPECT_EQ(QO_WARNING("ignored"), 0);
    EXPECT_EQ(QO_DEBUG_MSG("ignored"), 0);
    EXPECT_EQ(QoDebugMsgSplitProlog("F", 1)(0, "ignored"), 0);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_TRUE(g_debugger.empty());
}

TEST_F(ReportTest, DowngradeMakesSevereWarningsPlainWarnings) {
    QoSetSevereWarningDowngrade(1);
    QoSevereWarningProlog("F", 3)("x");
    EXPECT_EQ(g_lines, (std::vector<std::string>{"QoWarning - F(3) : x\n"}));
    EXPECT_EQ(plat::ui::messageBoxCount(), 0);
}

TEST_F(ReportTest, DebugSinkWritesOnlyWhenSendingToDebugger) {
    QO_DEBUG_MSG("quiet");
    EXPECT_TRUE(g_debugger.empty());
    QoDebugLog.sendToDebugger = 1;
    QoDebugMsgProlog("F", 2)("loud");
    QoDebugMsgSplitProlog("F", 3)(0, "split %d", 1);
    EXPECT_EQ(g_debugger,
              (std::vector<std::string>{"QODEBUG: QoDebugMsg - F(2) :loud\n",
                                        "QODEBUG: QoDebugMsg - F(3) :", "QODEBUG: split 1\n"}));
    // The split form calls no hook: only the two plain messages reached it.
    EXPECT_EQ(g_lines.size(), 2u);
}

TEST_F(ReportTest, NullFormatKeepsThePreviousMessage) {
    QoWarningSink(&QoDebugLog, "first %d", 1);
    QoWarningSink(&QoDebugLog, nullptr);
    ASSERT_EQ(g_debugger.size(), 2u);
    EXPECT_EQ(g_debugger[0], g_debugger[1]);
}

TEST_F(ReportTest, NoticeBoxHasNoCaption) {
    QoNoticeBox(0, "note %s", "here");
    EXPECT_EQ(plat::ui::lastMessageBox().text, "\nnote here\n");
    EXPECT_EQ(plat::ui::lastMessageBox().caption, "");
    EXPECT_EQ(plat::ui::lastMessageBox().type, plat::ui::kMbIconWarning);
}

TEST_F(ReportTest, OverlongMessageIsCut) {
    std::string big(10000, 'a');
    QoWarningProlog("F", 1)("%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_LT(g_lines[0].size(), 4200u);
    EXPECT_EQ(g_lines[0].back(), '\n');
}

TEST_F(ReportTest, ReportHooksAllAtOnce) {
    QoSetReportHooks(nullptr, capture, nullptr, capture);
    QoErrorProlog("F", 1)("e");
    QoSevereWarningProlog("F", 2)("s");
    QoWarningProlog("F", 3)("w");
    QoDebugMsgProlog("F", 4)("d");
    EXPECT_EQ(g_lines,
              (std::vector<std::string>{"QoSevereWarning - F(2) : s\n", "QoDebugMsg - F(4) :d\n"}));
}

TEST_F(ReportTest, LogFileWritesThroughTheFileLayer) {
    QoFileResetForTests();
    char log[256] = {};
    const int32_t handle = QoMemFileOpen(log, sizeof log - 1, kQoFileModeWrite);
    ASSERT_NE(handle, 0);
    QoDebugLog.fileHandle = handle;
    QoDebugLog.fileOpen = 1;
    QoSetLogWriterFile();
    QoWarningProlog("F", 5)("w%d", 1);
    QoErrorProlog("F", 6)("e");
    EXPECT_STREQ(log, "QOWARNING: QoWarning - F(5) : w1\nQOERROR: QoError - F(6) : e\n\r\n");
    QoFileResetForTests();
}

TEST(ReportDeathTest, ConsoleErrorEndsWithCode3) {
    EXPECT_EXIT(
        {
            QoSetConsoleMode(1);
            QO_ERROR("boom");
        },
        ::testing::ExitedWithCode(3), "Important. Do not ignore!");
}

TEST(ReportDeathTest, AbortAnswerEndsWithCode3) {
    EXPECT_EXIT(
        {
            plat::ui::setMessageBoxAnswer(plat::ui::kIdAbort);
            QO_ERROR("boom");
        },
        ::testing::ExitedWithCode(3), "");
}

TEST(ReportDeathTest, FatalErrorInConsoleMode) {
    EXPECT_EXIT(
        {
            QoSetConsoleMode(1);
            QoFatalError(&QoDebugLog, "no device %d", 9);
        },
        ::testing::ExitedWithCode(3), "no device 9\n\nFatal error!");
}
