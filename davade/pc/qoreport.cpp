// Reporters. The file and line of a prolog and the work buffers are kept per
// thread, so a prolog always stays with its own report and two threads never
// mix their texts. Every text is formatted bounded: an over-long message is cut.
#include "davade/pc/qoreport.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kHalf = 2048;

thread_local const char* t_file = "";
thread_local int t_line = 0;

std::atomic<QoReportHook> g_errorHook{nullptr};
std::atomic<QoReportHook> g_severeHook{nullptr};
std::atomic<QoReportHook> g_warningHook{nullptr};
std::atomic<QoReportHook> g_debugHook{nullptr};
std::atomic<int> g_warningsOff{0};
std::atomic<int> g_debugOff{0};
std::atomic<int> g_console{0};

// Builds "<prefix><message>\n" into a per-thread buffer and returns it.
const char* buildLine(const char* prefixFormat, const char* format, va_list args) {
    thread_local char work[2 * kHalf + 2];
    int n = std::snprintf(work, kHalf, prefixFormat, t_file ? t_file : "", t_line);
    if (n < 0)
        n = 0;
    if (n > kHalf - 1)
        n = kHalf - 1;
    int m = std::vsnprintf(work + n, kHalf, format ? format : "", args);
    if (m < 0)
        m = 0;
    if (m > kHalf - 1)
        m = kHalf - 1;
    work[n + m] = '\n';
    work[n + m + 1] = '\0';
    return work;
}

int deliver(const char* line, const std::atomic<QoReportHook>& hook, const char* decoration) {
    if (QoReportHook h = hook.load())
        h(line);
    std::fprintf(stderr, decoration, line);
    return 0;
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
    return QoSevereWarning;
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

int QoError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* line = buildLine("QoError - %s(%d) : ", format, args);
    va_end(args);
    return deliver(line, g_errorHook, "QOERROR: %s");
}

int QoSevereWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* line = buildLine("QoSevereWarning - %s(%d) : ", format, args);
    va_end(args);
    return deliver(line, g_severeHook, "QOERROR: %s");
}

int QoWarning(const char* format, ...) {
    if (g_warningsOff.load())
        return 0;
    va_list args;
    va_start(args, format);
    const char* line = buildLine("QoWarning - %s(%d) : ", format, args);
    va_end(args);
    return deliver(line, g_warningHook, "QOWARNING: %s");
}

int QoDebugMsg(const char* format, ...) {
    if (g_debugOff.load())
        return 0;
    va_list args;
    va_start(args, format);
    const char* line = buildLine("QoDebugMsg - %s(%d) :", format, args);
    va_end(args);
    if (QoReportHook h = g_debugHook.load())
        h(line);
    if (g_console.load()) {
        std::fprintf(stdout, "QODEBUG: %s", line);
        std::fflush(stdout);
    }
    return 0;
}

void QoSetErrorHook(QoReportHook hook) { g_errorHook.store(hook); }
void QoSetSevereWarningHook(QoReportHook hook) { g_severeHook.store(hook); }
void QoSetWarningHook(QoReportHook hook) { g_warningHook.store(hook); }
void QoSetDebugMsgHook(QoReportHook hook) { g_debugHook.store(hook); }
void QoSetWarningsOff(int off) { g_warningsOff.store(off); }
void QoSetDebugMsgsOff(int off) { g_debugOff.store(off); }
void QoSetConsoleMode(int on) { g_console.store(on); }
