// The debug log object's construction, its window style and frame mesh, and
// the formatting into its line buffer.
#include "davade/pc/qoreport.h"

#include "davade/qofile/qofile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kDebugLogLineSize = 1024;
// One buffer shared by both Printf overloads and handed out by QoDebugLogLine, so each formatted
// line replaces the one before and a pointer taken earlier sees the new text.
constinit char g_debugLogLine[kDebugLogLineSize] = {};

// The quad (x0, y0)-(x1, y1) as triangles (a, b, c) and (a, c, d).
void DebugLogQuad(QoDebugLogVertex* v, float x0, float y0, float x1, float y1, uint32_t colour) {
    const float xs[6] = {x0, x1, x1, x0, x1, x0};
    const float ys[6] = {y0, y0, y1, y0, y1, y1};
    for (int i = 0; i < 6; ++i)
        v[i] = QoDebugLogVertex{xs[i], ys[i], 0.5f, 1.0f, colour};
}

void DebugLogFormat(const char* format, va_list args) {
    // A null format leaves the previous line in the buffer.
    if (!format)
        return;
    // Text over 1023 characters is cut, and the terminator always fits.
    std::vsnprintf(g_debugLogLine, sizeof g_debugLogLine, format, args);
}

}  // namespace

void QoDebugLogRecord::Construct(int logging) {
    left = 100.0f;
    top = 100.0f;
    right = 600.0f;
    bottom = 500.0f;
    // The name must be empty here because ApplyDefaultStyle appends to it; BuildFrame in turn
    // needs both the corners and the colours set.
    fontName[0] = '\0';
    ApplyDefaultStyle();
    styleSource = this;
    BuildFrame();
    open = 1;
    if (!logging)
        return;
    const int32_t handle = QoFileOpen("Log.txt", 1);
    if (handle <= 0)
        return;
    fileHandle = handle;
    fileOpen = 1;
    static const char kStarted[] = "-- Log Started --\n\n";
    // The terminating 0 is left out of the file.
    QoFileWrite(handle, kStarted, int32_t(sizeof kStarted - 1));
}

void QoDebugLogRecord::ApplyDefaultStyle() {
    styleWords[0] = styleWords[1] = styleWords[2] = -1;
    fontSize = 12;
    // The bounded length keeps the append inside the array even when no terminator is found.
    const size_t used = strnlen(fontName, sizeof fontName);
    if (used < sizeof fontName)
        std::snprintf(fontName + used, sizeof fontName - used, "%s", "Arial");
    styleByte = 255;
    faceColour = 0xFF4C5844u;
    lightColour = 0xFF889180u;
    darkColour = 0xFF2D3128u;
    panelColour = 0xFF3E4637u;
}

void QoDebugLogRecord::BuildFrame() {
    const float x0 = left, y0 = top, x1 = right, y1 = bottom;
    QoDebugLogVertex* w = frame[0];
    // Later quads cover earlier ones. With the default corners the face spans 101 to 599 across,
    // the light quad starts at 100 and the dark one ends at 600, leaving a light left and top edge
    // and a dark right and bottom edge: a raised look.
    DebugLogQuad(w, x0 + 1, y0 + 1, x1, y1, darkColour);
    DebugLogQuad(w + 6, x0, y0, x1 - 1, y1 - 1, lightColour);
    DebugLogQuad(w + 12, x0 + 1, y0 + 1, x1 - 1, y1 - 1, faceColour);
    QoDebugLogVertex* t = frame[1];
    // Here dark shows at the left and top and light at the right and bottom, so the panel looks
    // sunken.
    DebugLogQuad(t, x0 + 5, y0 + 15, x1 - 6, y1 - 41, darkColour);
    DebugLogQuad(t + 6, x0 + 6, y0 + 16, x1 - 5, y1 - 40, lightColour);
    DebugLogQuad(t + 12, x0 + 6, y0 + 16, x1 - 6, y1 - 41, panelColour);
    QoDebugLogVertex* in = frame[2];
    DebugLogQuad(in, x0 + 6, y1 - 34, x1 - 5, y1 - 5, lightColour);
    DebugLogQuad(in + 6, x0 + 5, y1 - 35, x1 - 6, y1 - 6, darkColour);
    DebugLogQuad(in + 12, x0 + 6, y1 - 34, x1 - 6, y1 - 6, panelColour);
}

void QoDebugLogRecord::Printf(int, int, int, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugLogFormat(format, args);
    va_end(args);
}

void QoDebugLogRecord::Printf(int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugLogFormat(format, args);
    va_end(args);
}

const char* QoDebugLogLine() { return g_debugLogLine; }
