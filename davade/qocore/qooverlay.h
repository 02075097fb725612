// The engine's debug overlays, drawn over the finished frame with the
// immediate 2-D primitives and the current font: the profiler's time bars,
// the file statistics, the memory viewer (the memory-usage tree with a
// proportional bar) and the render statistics.
//
// Every overlay lays out in screen mode 1 (1/16 of a layout pixel: x = 10240
// is the right edge of the 640-wide layout); it pushes the text flags (2) and
// the screen mode (1) and pops them when it is done, and sets the print
// offsets below to 16. Rectangles given in layout pixels are drawn as such.
// Texts are drawn twice where a shadow is wanted: in black one layout pixel
// right and half a pixel down, then in their colour.
#pragma once

#include <cstddef>
#include <cstdint>

struct QoMemTree;

// ---------------------------------------------------------------------------
// Display state

// 0: the frame bar only when over budget; 1 to 3: the bars with their texts
// (3 shows smoothed times, 1 the frame bar in scanlines); 4: a timeline of
// the first six sections from their start times.
extern int32_t QoTimeBarMode;
// The frame bar's over-budget markers, and the frame rate they measure
// against: section 1 (the render time) over 1/factor seconds is over budget.
extern uint8_t QoTimeBarOverBudget;
extern float QoTimeBarFrameRateFactor;  // 60
// The smoothing of the times: smoothed = smoothed (d - 1) / d + time / d.
extern uint32_t QoTimeBarSmoothDivisor;  // 80
// Draws until the shown texts are refreshed (every tenth draw).
extern int32_t QoTimeBarSampleCountdown;  // 10
// Mode 4 draws smoothed times while set.
extern uint8_t QoTimeBarTimelineSmooth;  // 1
// The memory viewer's scroll position in rows (its integer part is the
// selected row), and the controller's button byte of the last draw.
extern float QoMemViewerScroll;
extern uint32_t QoMemViewerButtons;
// The print offsets of QoStatPrint, in screen units.
extern float QoStatPrintOffsetH;
extern float QoStatPrintOffsetV;

// ---------------------------------------------------------------------------
// The overlays

// The time bars of a row (-1 the frame bar) from the copies the profiler
// finished (davade/qo3d/qotimebar.h): per section a peak bar and a bar of its
// time (a full 1/60 s is 200 layout pixels) and the text "label [value] [xN]",
// keeping the smoothed times, the falling peak and the sampled texts. The
// frame bar draws only in modes 1 to 4 or while over budget (then with two
// red markers at the screen's sides). A row without a set draws nothing.
void QoTimeBarDraw(int32_t row);
// The file statistics (davade/qofile/qofilestats.h) while they are on: the
// totals, a box, tag, time and count for each of the first 56 kinds in four
// columns, and a bar of every kind's share of the time.
void QoFileStatsDraw();
// The memory viewer of a memory-usage tree while its display flag is set: the
// totals, the tree from its top level (the root and the sections after it)
// sorted by size (14 rows from the selected one; expanded nodes show their
// children), and a bar of the top-level sizes. The first controller's vertical stick scrolls; a
// press of button bit 6 expands or folds the selected node.
void QoMemTreeDraw(QoMemTree* report);
// Prints the render statistics at (x, y) and zeroes the renderer's counters
// (davade/qo3d/qorndrcounters.h).
void QoRenderStatsDraw(float x, float y);

// Formats (at most 1023 characters are kept) and prints with the current font
// at (x + h, y - v / 2), h and v the print offsets, in the colour (ARGB).
// Justification 32 ends the text there, 64 centres it, any other value
// (16) starts it there. Without a current font the text goes to the debug
// output.
void QoStatPrint(uint32_t colour, float x, float y, int32_t justification, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The same twice: in black one layout pixel right and half down, then in the
// colour.
void QoStatPrintShadowed(uint32_t colour, float x, float y, int32_t justification,
                         const char* format, ...) __attribute__((format(printf, 5, 6)));

// The memory viewer's size text of a byte count: "%d B" below 1 KB, then "%.1f
// KB", "%.2f MB" and "%.2f GB" (1 KB = 1024 bytes); "-" for a negative count.
// Returns out.
char* QoMemSizeText(int64_t bytes, char* out, size_t size);

// The display state back at its defaults.
void QoOverlayResetForTests();
