/*
 * Checks how the reporting functions build a message line and where they send it: the hook for its
 * kind, the debugger output, the log and the message box. A prolog call takes the file and line
 * and returns a reporter, which is then called with the format and arguments. The fixture's tests
 * capture hook and debugger text in globals, so each starts from a full reset. A threaded test
 * passes a baton between two threads to interleave their reports at chosen points, and the death
 * tests cover the paths that end the process.
 */
#include "davade/pc/qoreport.h"

#include "davade/qofile/qofile.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The hooks are plain function pointers without a context argument, so what they receive has to be
// kept in globals.
std::vector<std::string> g_lines;
std::vector<std::string> g_debugger;
std::string g_log;
void capture(const char* line) { g_lines.push_back(line); }
void captureDebugger(const char* text) { g_debugger.push_back(text); }
int logWriter(int handle, const void* text, int length) {
    // The handle must be the one the test stored in QoDebugLog.fileHandle; returning the full
    // length reports a complete write.
    EXPECT_EQ(handle, 7);
    g_log.append(static_cast<const char*>(text), size_t(length));
    return length;
}

// All four hooks share one capture function, so g_lines keeps the order of reports across kinds
// and only the prefix tells the kinds apart.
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
        // The debugger hook belongs to the platform layer and is taken off separately from the
        // report state.
        plat::ui::setDebugOutputHook(nullptr);
    }
};

}  // namespace

// The debug message is the odd one out: it has no space between the colon and the text, while the
// other three kinds have one.
TEST_F(ReportTest, LinesCarryPrefixFileAndLine) {
    QoErrorProlog("F", 12)("%d", 5);
    QoSevereWarningProlog("F", 13)("s");
    QoWarningProlog("F", 14)("w");
    QoDebugMsgProlog("G", 7)("x");
    EXPECT_EQ(g_lines,
              (std::vector<std::string>{"QoError - F(12) : 5\n", "QoSevereWarning - F(13) : s\n",
                                        "QoWarning - F(14) : w\n", "QoDebugMsg - G(7) :x\n"}));
}

// The box wraps the finished line, its own newline included, and the call returns the box's
// answer. The debugger text is the sink prefix, the same line and an extra "\r\n"; the log
// receives exactly that text.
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
    // The expectation holds only for a run without a debugger, so the test is skipped when one is
    // attached.
    if (plat::ui::debuggerAttached())
        GTEST_SKIP();
    EXPECT_EQ(QO_ERROR("retry"), plat::ui::kIdRetry);
    EXPECT_EQ(g_debugger.size(), 1u);
}

// A silenced report returns 0 and reaches neither hook nor debugger; the split form obeys the same
// switch as the plain debug message.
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
    // The split form reaches the debugger as two texts, the head without a newline and then the
    // message, each with its own QODEBUG prefix.
    QoDebugMsgProlog("F", 2)("loud");
    QoDebugMsgSplitProlog("F", 3)(0, "split %d", 1);
    EXPECT_EQ(g_debugger,
              (std::vector<std::string>{"QODEBUG: QoDebugMsg - F(2) :loud\n",
                                        "QODEBUG: QoDebugMsg - F(3) :", "QODEBUG: split 1\n"}));
    // The split form calls no hook: only the two plain messages reached it.
    EXPECT_EQ(g_lines.size(), 2u);
}

// The sink is called directly, without a prolog, so the text is only what the format gives. A null
// format sends the text of the call before it again, here "first 1" twice.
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

// The 10000 characters are cut to a line of under 4200, prefix included, and the closing newline
// must survive the cut.
TEST_F(ReportTest, OverlongMessageIsCut) {
    std::string big(10000, 'a');
    QoWarningProlog("F", 1)("%s", big.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_LT(g_lines[0].size(), 4200u);
    EXPECT_EQ(g_lines[0].back(), '\n');
}

TEST_F(ReportTest, ReportHooksAllAtOnce) {
    // The arguments go in the order error, severe warning, warning, debug message. A null leaves
    // that kind without a hook, so only the second and fourth reports are recorded.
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
    // One byte less than the buffer is offered, so the zeroed last byte still ends the string that
    // EXPECT_STREQ reads.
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

namespace {

// Two threads report in a fixed interleaving: whenever the leader has a
// report half done (its prolog taken, or its line built and handed to the
// hook), the follower makes whole reports of its own before the leader goes
// on. Lines and texts shared between threads would show the follower's file,
// line or text in the leader's report.
struct ReportBaton {
    std::mutex guard;
    std::condition_variable changed;
    // Both flags are read and written only under guard. Either side may wait on the one condition
    // variable, so every wait tests its own predicate again after a wake.
    bool followerTurn = false;
    bool finished = false;

    // The leader: lets the follower make one report and waits for it.
    void handOver() {
        std::unique_lock<std::mutex> lock(guard);
        followerTurn = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !followerTurn; });
    }
    // The follower: waits for its turn; false once the leader is done.
    bool awaitTurn() {
        std::unique_lock<std::mutex> lock(guard);
        changed.wait(lock, [this] { return followerTurn || finished; });
        // Returns the turn and not the finished flag, so a turn already given is still served
        // before the follower's loop ends.
        return followerTurn;
    }
    void giveBack() {
        std::lock_guard<std::mutex> lock(guard);
        followerTurn = false;
        changed.notify_all();
    }
    void finish() {
        std::lock_guard<std::mutex> lock(guard);
        finished = true;
        changed.notify_all();
    }
};

// Set before the threads start and cleared after both are joined, so the threads can read it
// without a lock.
ReportBaton* g_baton = nullptr;
// Indexes the record arrays, so each thread must set it before its first report; -1 is not a valid
// index.
thread_local int t_reporter = -1;  // 0 leader, 1 follower
std::mutex g_threadLinesGuard;
std::vector<std::string> g_threadLines[2];
std::vector<std::string> g_threadDebugger[2];

void recordThreadLine(const char* line) {
    // Only the leader hands over; the follower would wait here for itself for ever. The copy is
    // made after the handover, so a line overwritten meanwhile would show. The lock also comes
    // after it, because the follower needs that lock to record its own line.
    if (t_reporter == 0)
        g_baton->handOver();  // the follower reports while this line is in use
    std::string copy(line);
    std::lock_guard<std::mutex> lock(g_threadLinesGuard);
    g_threadLines[t_reporter].push_back(copy);
}

void recordThreadDebugger(const char* text) {
    std::lock_guard<std::mutex> lock(g_threadLinesGuard);
    g_threadDebugger[t_reporter].push_back(text);
}

// Answers the error box at once; Ignore lets the thread go on, where Abort would end the process.
int ignoreBox(plat::ui::Window*, const char*, const char*, unsigned) { return plat::ui::kIdIgnore; }

constexpr const char* kReportFiles[2] = {"alpha.cpp", "beta.cpp"};
constexpr const char* kReportPrologs[3] = {"QoError - ", "QoWarning - ", "QoDebugMsg - "};

// Report n of a thread: its kind (error, warning, debug message), line and text.
int reportKind(int n) { return n % 3; }
// The leader's lines start at 1000 and the follower's at 2000, so with these report counts a line
// number names its thread.
int reportLine(int who, int n) { return 1000 * (who + 1) + n; }
std::string reportText(int who, int n) {
    return std::string(kReportFiles[who]) + " #" + std::to_string(n) + " " +
           std::string(40, who ? 'b' : 'a');
}

// Takes the prolog of report n; the leader lets the follower report before
// the call.
void makeReport(int who, int n) {
    const char* file = kReportFiles[who];
    const int line = reportLine(who, n);
    QoReporter reporter = reportKind(n) == 0   ? QoErrorProlog(file, line)
                          : reportKind(n) == 1 ? QoWarningProlog(file, line)
                                               : QoDebugMsgProlog(file, line);
    if (who == 0)
        g_baton->handOver();
    reporter("%s", reportText(who, n).c_str());
}

// For example, who 1 and n 4 give a warning, "QoWarning - beta.cpp(2004) : beta.cpp #4 " followed
// by forty b's and a newline. Kind 2 drops the space after the colon.
std::string expectedLine(int who, int n) {
    return std::string(kReportPrologs[reportKind(n)]) + kReportFiles[who] + "(" +
           std::to_string(reportLine(who, n)) + ") :" + (reportKind(n) == 2 ? "" : " ") +
           reportText(who, n) + "\n";
}

std::string expectedDebugger(int who, int n) {
    static constexpr const char* kSinkPrefix[3] = {"QOERROR: ", "QOWARNING: ", "QODEBUG: "};
    return kSinkPrefix[reportKind(n)] + expectedLine(who, n) + (reportKind(n) == 0 ? "\r\n" : "");
}

}  // namespace

TEST(ReportThreads, TwoThreadsReportingAtOnceKeepTheirOwnLinesWhole) {
    QoReportResetForTests();
    // Without this, debug messages, every third report, would not reach the debugger and the
    // counts below would fall short.
    QoDebugLog.sendToDebugger = 1;
    plat::ui::setMessageBoxBackend(ignoreBox);
    plat::ui::setDebugOutputHook(recordThreadDebugger);
    QoSetReportHooks(recordThreadLine, recordThreadLine, recordThreadLine, recordThreadLine);
    for (auto& lines : g_threadLines)
        lines.clear();
    for (auto& texts : g_threadDebugger)
        texts.clear();
    ReportBaton baton;
    g_baton = &baton;

    constexpr int kLeaderReports = 12;
    std::thread follower([] {
        t_reporter = 1;
        for (int n = 0; g_baton->awaitTurn(); ++n) {
            makeReport(1, n);
            g_baton->giveBack();
        }
    });
    std::thread leader([&] {
        t_reporter = 0;
        for (int n = 0; n < kLeaderReports; ++n)
            makeReport(0, n);
        // Comes after the last report, when no handover is pending, so the follower's next
        // awaitTurn returns false and its loop ends.
        baton.finish();
    });
    leader.join();
    follower.join();
    g_baton = nullptr;
    QoReportResetForTests();
    plat::ui::setDebugOutputHook(nullptr);
    plat::ui::setMessageBoxBackend(nullptr);
    plat::ui::resetMessageBoxes();

    // Two follower reports for each leader report.
    const int counts[2] = {kLeaderReports, 2 * kLeaderReports};
    for (int who = 0; who < 2; ++who) {
        ASSERT_EQ(g_threadLines[who].size(), size_t(counts[who]));
        ASSERT_EQ(g_threadDebugger[who].size(), size_t(counts[who]));
        for (int n = 0; n < counts[who]; ++n) {
            ASSERT_EQ(g_threadLines[who][size_t(n)], expectedLine(who, n));
            ASSERT_EQ(g_threadDebugger[who][size_t(n)], expectedDebugger(who, n));
        }
    }
}

// The statement runs in a child process, so console mode does not carry over to other tests. The
// pattern is matched against stderr, where the text for the box must appear instead.
TEST(ReportDeathTest, ConsoleErrorEndsWithCode3) {
    EXPECT_EXIT(
        {
            QoSetConsoleMode(1);
            QO_ERROR("boom");
        },
        ::testing::ExitedWithCode(3), "Important. Do not ignore!");
}

// The empty pattern matches any stderr output, so only the exit code is tested here.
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
