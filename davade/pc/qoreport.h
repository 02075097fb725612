// Error and debug reporting.
//
// A report names the source line that raised it: a prolog stores the file and
// line and returns the reporter, which the caller calls with a printf-style
// format. The QO_ERROR / QO_WARNING / ... macros do both in one go:
//
//     QO_WARNING("lock table full (%d locks)", n);
//
// The reporter builds one line, "<prefix><message>\n", hands it to the hook
// set for that reporter (if any), then to its sink.
#pragma once

#include <cstdarg>

using QoReporter = int (*)(const char* format, ...);
using QoReportHook = void (*)(const char* line);

QoReporter QoErrorProlog(const char* file, int line);
QoReporter QoSevereWarningProlog(const char* file, int line);
QoReporter QoWarningProlog(const char* file, int line);
QoReporter QoDebugMsgProlog(const char* file, int line);

int QoError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoSevereWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int QoDebugMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hooks receive each finished line of their reporter; null removes the hook.
void QoSetErrorHook(QoReportHook hook);
void QoSetSevereWarningHook(QoReportHook hook);
void QoSetWarningHook(QoReportHook hook);
void QoSetDebugMsgHook(QoReportHook hook);

// Switches. Warnings and debug messages can be turned off; console mode sends
// what would go to message boxes to the standard streams instead.
void QoSetWarningsOff(int off);
void QoSetDebugMsgsOff(int off);
void QoSetConsoleMode(int on);

#define QO_ERROR QoErrorProlog(__FILE__, __LINE__)
#define QO_SEVERE_WARNING QoSevereWarningProlog(__FILE__, __LINE__)
#define QO_WARNING QoWarningProlog(__FILE__, __LINE__)
#define QO_DEBUG_MSG QoDebugMsgProlog(__FILE__, __LINE__)
