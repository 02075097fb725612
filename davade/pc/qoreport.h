// Error and debug reporting.
//
// A report names the source line that raised it: a prolog stores the file and
// line and returns the reporter, which the caller calls with a printf-style
// format. The QO_ERROR / QO_WARNING / ... macros do both in one go:
//
//     QO_WARNING("lock table full (%d locks)", n);
//
// The reporter builds one line, "<prefix><message>\n", hands it to the hook
// set for that reporter (if any), then to its sink. Sinks decide where text
// goes: the debugger output, the log file, message boxes, and in console mode
// the standard streams. The fatal sink ends the process with exit code 3.
//
// The file and line of a prolog and every work buffer are kept per thread, so
// a prolog always stays with its own report and two threads never mix their
// texts. Texts are formatted bounded: a message longer than 2047 characters is
// cut.
#pragma once

#include <cstdint>

using QoReporter = int (*)(const char* format, ...);
using QoReportHook = void (*)(const char* line);

// One vertex of the log window's frame: screen position, rhw and colour.
struct QoDebugLogVertex {
    float x, y, z, rhw;
    uint32_t colour;
};

// The debug log object every reporter hands to its sink. It can also be shown
// as a console window of bevelled rectangles: its style, rectangle and frame
// mesh (drawn by the render device) live here too.
struct QoDebugLogRecord {
    uint8_t open;            // the log object is in use
    uint8_t sendToDebugger;  // the debug sink writes to the debugger output
    int fileHandle;          // engine file handle of "Log.txt"
    uint8_t fileOpen;

    // Style.
    int32_t styleWords[3];
    int32_t fontSize;
    char fontName[32];
    uint8_t styleByte;
    uint32_t faceColour;
    uint32_t lightColour;
    uint32_t darkColour;
    uint32_t panelColour;
    const QoDebugLogRecord* styleSource;
    // Window rectangle in screen pixels.
    float top, left, right, bottom;
    // Frame: window, text panel and input line, 18 vertices each.
    QoDebugLogVertex frame[3][18];

    // The construction: the rectangle (100, 100)-(600, 500), the default
    // style, the frame; with `logging` it opens "Log.txt" and writes
    // "-- Log Started --\n\n".
    void Construct(int logging);
    void ApplyDefaultStyle();
    void BuildFrame();
    // Format into the shared line buffer (nothing for a null format); the
    // leading arguments are ignored.
    void Printf(int a, int b, int c, int d, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    void Printf(int a, const char* format, ...) __attribute__((format(printf, 3, 4)));
};
extern QoDebugLogRecord QoDebugLog;

QoReporter QoErrorProlog(const char* file, int line);
QoReporter QoSevereWarningProlog(const char* file, int line);
QoReporter QoWarningProlog(const char* file, int line);
QoReporter QoDebugMsgProlog(const char* file, int line);
using QoSplitReporter = int (*)(int unused, const char* format, ...);
QoSplitReporter QoDebugMsgSplitProlog(const char* file, int line);

int QoError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoSevereWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoDebugMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoDebugMsgSplit(int unused, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sinks. A null format keeps the message the sink formatted last (per thread).
int QoDebugSink(QoDebugLogRecord* log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int QoErrorSink(QoDebugLogRecord* log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int QoWarningSink(QoDebugLogRecord* log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int QoNoticeBox(int unused, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void QoFatalError(QoDebugLogRecord* log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Finished texts straight to a sink.
int QoErrorPuts(const char* text);
int QoWarningPuts(const char* text);

// A finished text to the debugger output as it stands (no prefix, no newline
// added); a null text writes nothing.
void QoDebugPrint(const char* text);

// Hooks receive each finished line of their reporter; null removes the hook.
void QoSetErrorHook(QoReportHook hook);
void QoSetSevereWarningHook(QoReportHook hook);
void QoSetWarningHook(QoReportHook hook);
void QoSetDebugMsgHook(QoReportHook hook);
// All four at once.
void QoSetReportHooks(QoReportHook error, QoReportHook severeWarning, QoReportHook warning,
                      QoReportHook debugMsg);

// Switches. Warnings and debug messages can be turned off; console mode sends
// what would go to message boxes to the standard streams instead; the
// downgrade switch makes severe warnings plain warnings.
void QoSetWarningsOff(int off);
void QoSetDebugMsgsOff(int off);
void QoSetConsoleMode(int on);
int QoGetConsoleMode();
void QoSetSevereWarningDowngrade(int on);

// The log file's writer, installed by the file layer once it can write
// "Log.txt": (handle, text, length) -> bytes written.
using QoLogWriter = int (*)(int handle, const void* text, int length);
void QoSetLogWriter(QoLogWriter writer);
// Makes the file layer's QoFileWrite the log file's writer.
void QoSetLogWriterFile();

// The log window's shared line buffer (what Printf wrote last).
const char* QoDebugLogLine();

// Puts every switch, hook and the log object back to their start values.
void QoReportResetForTests();

#define QO_ERROR QoErrorProlog(__FILE__, __LINE__)
#define QO_SEVERE_WARNING QoSevereWarningProlog(__FILE__, __LINE__)
#define QO_WARNING QoWarningProlog(__FILE__, __LINE__)
#define QO_DEBUG_MSG QoDebugMsgProlog(__FILE__, __LINE__)
