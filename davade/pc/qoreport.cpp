/*
 * Turns a printf-style report into one finished line and sends it to a hook and then to debugger
 * output, a log file, message boxes or the console streams. A prolog leaves the source place in
 * thread-local variables and returns the reporter to call, so the prolog has to run first on the
 * same thread. The reporters share one path that builds the line and passes it on, except the
 * split debug message, which goes straight to its sink twice. Hooks, switches and the log writer
 * are atomics, so they can be changed while other threads report.
 */
#include "davade/pc/qoreport.h"

#include "davade/qofile/qofile.h"
#include "platform/os.h"
#include "platform/ui.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Starts zeroed: no log file is open, and debug messages stay out of the debugger output until
// sendToDebugger is set.
QoDebugLogRecord QoDebugLog = {};

namespace {

constexpr int kHalf = 2048;
constexpr int kSinkBuffer = 4096;

// Only the pointer is kept, so the name must outlive the report, as a __FILE__ literal does. A
// reporter called without a prolog names the place of the thread's previous one.
thread_local const char* t_file = "";
thread_local int t_line = 0;

std::atomic<QoReportHook> g_errorHook{nullptr};
std::atomic<QoReportHook> g_severeHook{nullptr};
std::atomic<QoReportHook> g_warningHook{nullptr};
std::atomic<QoReportHook> g_debugHook{nullptr};
std::atomic<QoLogWriter> g_logWriter{nullptr};
std::atomic<int> g_warningsOff{0};
std::atomic<int> g_debugOff{0};
std::atomic<int> g_console{0};
std::atomic<int> g_downgrade{0};

// snprintf returns the length the whole text would have had, or a negative value on failure. This
// turns it into the length really stored: with cap 2048, 3000 gives 2047 and -1 gives 0.
int clampLength(int n, int cap) { return n < 0 ? 0 : (n > cap - 1 ? cap - 1 : n); }

// Builds "<prefix><message>\n" into a per-thread buffer and returns it.
const char* buildLine(const char* prefixFormat, const char* format, va_list args) {
    // Prefix and message take at most 2047 characters each, so the newline lands at index 4094 at
    // the latest and the terminator at 4095. The next report on this thread overwrites the line,
    // so a hook that keeps it must copy it.
    thread_local char work[2 * kHalf + 2];
    int n =
        clampLength(std::snprintf(work, kHalf, prefixFormat, t_file ? t_file : "", t_line), kHalf);
    int m = clampLength(std::vsnprintf(work + n, kHalf, format ? format : "", args), kHalf);
    work[n + m] = '\n';
    work[n + m + 1] = '\0';
    return work;
}

// The message a sink formatted last on this thread; a null format keeps it.
const char* sinkMessage(const char* format, va_list args) {
    // The longest built line, 4095 characters with its newline, just fits here with its
    // terminator.
    thread_local char message[kSinkBuffer];
    if (format)
        clampLength(std::vsnprintf(message, sizeof message, format, args), kSinkBuffer);
    return message;
}

void writeLog(const QoDebugLogRecord* log, const char* text) {
    // Text is dropped without notice while no file is open or no writer is installed.
    if (!log || !log->fileOpen)
        return;
    if (QoLogWriter w = g_logWriter.load())
        w(log->fileHandle, text, int(std::strlen(text)));
}

void writeConsole(FILE* stream, const char* text) {
    std::fputs(text, stream);
    std::fflush(stream);
}

[[noreturn]] void abortWithCode3() {
    // Raising an abort signal and then exiting cannot both happen here: the
    // logs are flushed and the process ends with the code callers expect.
    plat::os::exitProcess(3);
}

int report(const char* prefix, const char* format, va_list args,
           const std::atomic<QoReportHook>& hook,
           int (*sink)(QoDebugLogRecord*, const char*, ...)) {
    const char* line = buildLine(prefix, format, args);
    // The hook is loaded once, so clearing it from another thread between the test and the call
    // cannot lead to a null call.
    if (QoReportHook h = hook.load())
        h(line);
    // The line goes through "%s" because the message may itself contain percent signs, which must
    // not be read as a format again.
    return sink(&QoDebugLog, "%s", line);
}

}  // namespace

QoReporter QoErrorProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return QoError;
}

QoReporter QoSevereWarningProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    // The downgrade is decided here, not in QoSevereWarning. A downgraded report takes the warning
    // prefix, hook and sink, and is silenced with the other warnings.
    return g_downgrade.load() ? QoWarning : QoSevereWarning;
}

QoReporter QoWarningProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return QoWarning;
}

QoReporter QoDebugMsgProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return QoDebugMsg;
}

QoSplitReporter QoDebugMsgSplitProlog(const char* file, int line) {
    t_file = file;
    t_line = line;
    return QoDebugMsgSplit;
}

int QoError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = report("QoError - %s(%d) : ", format, args, g_errorHook, QoErrorSink);
    va_end(args);
    return r;
}

int QoSevereWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Shares the error sink, so a severe warning also ends the process in console mode. The
    // warnings switch does not affect it.
    int r = report("QoSevereWarning - %s(%d) : ", format, args, g_severeHook, QoErrorSink);
    va_end(args);
    return r;
}

int QoWarning(const char* format, ...) {
    // Tested before anything is formatted, so a silenced warning does not reach the hook either.
    if (g_warningsOff.load())
        return 0;
    va_list args;
    va_start(args, format);
    int r = report("QoWarning - %s(%d) : ", format, args, g_warningHook, QoWarningSink);
    va_end(args);
    return r;
}

int QoDebugMsg(const char* format, ...) {
    if (g_debugOff.load())
        return 0;
    va_list args;
    va_start(args, format);
    int r = report("QoDebugMsg - %s(%d) :", format, args, g_debugHook, QoDebugSink);
    va_end(args);
    return r;
}

int QoDebugMsgSplit(int, const char* format, ...) {
    if (g_debugOff.load())
        return 0;
    // The message uses the first half and the prefix the second. The message is capped at 2046
    // characters, so its newline and terminator end at index 2047, just before the prefix.
    thread_local char work[2 * kHalf + 2];
    char* message = work;
    char* prefix = work + kHalf;
    clampLength(std::snprintf(prefix, kHalf, "QoDebugMsg - %s(%d) :", t_file ? t_file : "", t_line),
                kHalf);
    va_list args;
    va_start(args, format);
    int m = clampLength(std::vsnprintf(message, kHalf - 1, format ? format : "", args), kHalf - 1);
    va_end(args);
    message[m] = '\n';
    message[m + 1] = '\0';
    // Two sink calls give two separate outputs, each with its own "QODEBUG: " lead. The debug hook
    // is not called.
    QoDebugSink(&QoDebugLog, "%s", prefix);
    return QoDebugSink(&QoDebugLog, "%s", message);
}

int QoDebugSink(QoDebugLogRecord* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* message = sinkMessage(format, args);
    va_end(args);
    char text[kSinkBuffer + 16];
    std::snprintf(text, sizeof text, "QODEBUG: %s", message);
    // Debug text is never written to the log file, only to the debugger and the console.
    if (log && log->sendToDebugger)
        plat::ui::debugOutput(text);
    if (g_console.load())
        writeConsole(stdout, text);
    return 0;
}

int QoErrorSink(QoDebugLogRecord* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* message = sinkMessage(format, args);
    va_end(args);
    char box[kSinkBuffer + 128];
    std::snprintf(box, sizeof box,
                  "Important. Do not ignore!\n\n%s\n\n(Your application has generated an error "
                  "message)\n\n",
                  message);
    // There is nobody to ask in console mode, so any error ends the process here, before the
    // debugger and log output below.
    if (g_console.load()) {
        writeConsole(stderr, box);
        abortWithCode3();
    }
    int answer = plat::ui::messageBox(box, "DavAde Runtime Error!",
                                      plat::ui::kMbAbortRetryIgnore | plat::ui::kMbIconError);
    if (answer == plat::ui::kIdAbort)
        abortWithCode3();
    // Retry breaks into the debugger; if execution resumes, it goes on like Ignore and the report
    // is still written.
    if (answer == plat::ui::kIdRetry)
        plat::ui::debugBreak();
    char text[kSinkBuffer + 16];
    std::snprintf(text, sizeof text, "QOERROR: %s\r\n", message);
    plat::ui::debugOutput(text);
    writeLog(log, text);
    return answer;
}

int QoWarningSink(QoDebugLogRecord* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* message = sinkMessage(format, args);
    va_end(args);
    char text[kSinkBuffer + 16];
    std::snprintf(text, sizeof text, "QOWARNING: %s", message);
    // Unlike the debug sink, this does not depend on sendToDebugger.
    plat::ui::debugOutput(text);
    writeLog(log, text);
    if (g_console.load())
        writeConsole(stderr, text);
    return 0;
}

int QoNoticeBox(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* message = sinkMessage(format, args);
    va_end(args);
    char text[kSinkBuffer + 4];
    std::snprintf(text, sizeof text, "\n%s\n", message);
    if (g_console.load()) {
        writeConsole(stdout, text);
        // Answers as if OK had been pressed, so callers need no separate console case.
        return plat::ui::kIdOk;
    }
    return plat::ui::messageBox(text, "", plat::ui::kMbOk | plat::ui::kMbIconWarning);
}

void QoFatalError(QoDebugLogRecord*, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* message = sinkMessage(format, args);
    va_end(args);
    char text[kSinkBuffer + 4];
    std::snprintf(text, sizeof text, "\n%s\n", message);
    if (g_console.load()) {
        // Not flushed here; the flush in the next call covers both texts.
        std::fputs(text, stderr);
        writeConsole(stderr, "\nFatal error!");
    } else {
        plat::ui::messageBox(text, "Fatal Error!", plat::ui::kMbOk | plat::ui::kMbIconError);
    }
    abortWithCode3();
}

// Null becomes an empty text, since "%s" must not be given a null pointer.
int QoErrorPuts(const char* text) { return QoErrorSink(&QoDebugLog, "%s", text ? text : ""); }

int QoWarningPuts(const char* text) { return QoWarningSink(&QoDebugLog, "%s", text ? text : ""); }

void QoDebugPrint(const char* text) { plat::ui::debugOutput(text); }

void QoSetErrorHook(QoReportHook hook) { g_errorHook.store(hook); }
void QoSetSevereWarningHook(QoReportHook hook) { g_severeHook.store(hook); }
void QoSetWarningHook(QoReportHook hook) { g_warningHook.store(hook); }
void QoSetDebugMsgHook(QoReportHook hook) { g_debugHook.store(hook); }
void QoSetReportHooks(QoReportHook error, QoReportHook severeWarning, QoReportHook warning,
                      QoReportHook debugMsg) {
    // Four separate stores: a report on another thread may meanwhile see some new hooks and some
    // old ones.
    QoSetErrorHook(error);
    QoSetSevereWarningHook(severeWarning);
    QoSetWarningHook(warning);
    QoSetDebugMsgHook(debugMsg);
}
void QoSetWarningsOff(int off) { g_warningsOff.store(off); }
void QoSetDebugMsgsOff(int off) { g_debugOff.store(off); }
void QoSetConsoleMode(int on) { g_console.store(on); }
int QoGetConsoleMode() { return g_console.load(); }
void QoSetSevereWarningDowngrade(int on) { g_downgrade.store(on); }
void QoSetLogWriter(QoLogWriter writer) { g_logWriter.store(writer); }
void QoSetLogWriterFile() { QoSetLogWriter(QoFileWrite); }

// The calling thread's last file, line and message texts are not reset.
void QoReportResetForTests() {
    QoSetErrorHook(nullptr);
    QoSetSevereWarningHook(nullptr);
    QoSetWarningHook(nullptr);
    QoSetDebugMsgHook(nullptr);
    QoSetLogWriter(nullptr);
    g_warningsOff.store(0);
    g_debugOff.store(0);
    g_console.store(0);
    g_downgrade.store(0);
    QoDebugLog = QoDebugLogRecord{};
}
