/*
 * Draws the debug overlays as text and rectangles: time bars, file statistics, the memory tree and
 * render counters. Each one sets up its state with OverlayBegin and restores it with OverlayEnd,
 * and its text goes through QoStatPrint to OverlayPrintText, which adds the shared print offsets.
 * Where text has a shadow, the black copy is drawn first, slightly right and down, so that the
 * coloured one lands on top. Smoothed times, peaks, the sampling countdown, the scroll and the
 * last pad buttons carry over between draws, so how often a draw runs sets how fast they change.
 */
#include "davade/qocore/qooverlay.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofilestats.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr int32_t kOverlayDivisor = 80;
constexpr int32_t kOverlayCountdown = 10;
constexpr float kOverlayOffset = 16.0f;
constexpr uint32_t kOverlayBlack = 0xFF000000u;
constexpr uint32_t kOverlayWhite = 0xFFFFFFFFu;
constexpr int32_t kOverlayTextMax = 1024;  // formatted text, terminator included

}  // namespace

// Read by QoTimeBarDraw: 0 hides row -1 unless it is over budget, 1 prints line counts instead of
// milliseconds, 3 shows smoothed times and 4 places the bars by start time.
constinit int32_t QoTimeBarMode = 0;
constinit uint8_t QoTimeBarOverBudget = 0;
constinit float QoTimeBarFrameRateFactor = 60.0f;
constinit uint32_t QoTimeBarSmoothDivisor = kOverlayDivisor;
constinit int32_t QoTimeBarSampleCountdown = kOverlayCountdown;
constinit uint8_t QoTimeBarTimelineSmooth = 1;
constinit float QoMemViewerScroll = 0.0f;
// The buttons seen at the last viewer draw that had a pad, kept so that a held button toggles only
// once.
constinit uint32_t QoMemViewerButtons = 0;
constinit float QoStatPrintOffsetH = kOverlayOffset;
constinit float QoStatPrintOffsetV = kOverlayOffset;

// ---------------------------------------------------------------------------
// Printing

namespace {

// Justification 32 ends the text at x, 64 centres it there and other values start it there; a
// width of 33 moves centred text left by 16. The offsets, at their default of 16, add 16 to x and
// take 8 from y. Without a font the text goes to QoDebugPrint, and position and colour are
// dropped.
void OverlayPrintText(uint32_t colour, float x, float y, int32_t justification, const char* text) {
    QoQFnt* font = QoQFntGetCurrent();
    if (!font) {
        QoDebugPrint(text);
        return;
    }
    float px = x + QoStatPrintOffsetH;
    const float py = y - QoStatPrintOffsetV / 2.0f;
    if (justification == 32 || justification == 64) {
        const float width = float(int32_t(QoQFntStrWidth(font, text)));
        px -= justification == 32 ? width : float(int32_t(width) / 2);
    }
    QoFontSetColour(colour);
    QoQFntSetPos(nullptr, px, py, 0.0f);
    QoFontPrint(text);
}

// One layout pixel right and half a pixel down, in screen units.
float OverlayShadowX() { return QoPrimGetInvScaleX(); }
float OverlayShadowY() { return QoPrimGetInvScaleY() / 2.0f; }

// The set-up every overlay starts with, and its end.
void OverlayBegin() {
    // The font flags and the screen mode are pushed here and popped by OverlayEnd, so no return
    // may come between the two calls.
    QoQFntPushFlags(kQoQFntFlag2D);
    QoPrimPushScreenMode(1);
    QoStatPrintOffsetH = kOverlayOffset;
    QoStatPrintOffsetV = kOverlayOffset;
}

void OverlayEnd() {
    QoQFntPopFlags();
    QoPrimPopScreenMode();
}

}  // namespace

void QoStatPrint(uint32_t colour, float x, float y, int32_t justification, const char* format,
                 ...) {
    if (!format)
        return;
    char text[kOverlayTextMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OverlayPrintText(colour, x, y, justification, text);
}

void QoStatPrintShadowed(uint32_t colour, float x, float y, int32_t justification,
                         const char* format, ...) {
    if (!format)
        return;
    char text[kOverlayTextMax];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OverlayPrintText(kOverlayBlack, x + OverlayShadowX(), y + OverlayShadowY(), justification,
                     text);
    OverlayPrintText(colour, x, y, justification, text);
}

// Units step up at powers of 1024: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576 gives
// "1.00 MB". A negative size gives "-". Text too long for the buffer is cut; a null buffer or a
// size of 0 writes nothing.
char* QoMemSizeText(int64_t bytes, char* out, size_t size) {
    if (!out || size == 0)
        return out;
    constexpr double kKilo = 1024.0;
    const double b = double(bytes);
    if (bytes < 0)
        std::snprintf(out, size, "-");
    else if (bytes < 1024)
        std::snprintf(out, size, "%d B", int32_t(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(out, size, "%.1f KB", b / kKilo);
    else if (bytes < int64_t(1024) * 1024 * 1024)
        std::snprintf(out, size, "%.2f MB", b / (kKilo * kKilo));
    else
        std::snprintf(out, size, "%.2f GB", b / (kKilo * kKilo * kKilo));
    return out;
}

// ---------------------------------------------------------------------------
// Time bars

namespace {

constexpr int32_t kOverlayBarX = 960;
constexpr int32_t kOverlayBarTop = 304;
constexpr int32_t kOverlayBarStep = 136;
constexpr int32_t kOverlayBarLine = 50;
constexpr int32_t kOverlayBarLineStep = 17;
constexpr uint32_t kOverlayPeakFall = 40;
constexpr uint32_t kOverlayPeakHalving = 40000;
constexpr int32_t kOverlayTimelineSections = 6;
constexpr uint32_t kOverlayMarkerColour = 0x80000064u;

// The selector's low bit picks one of two slots. A negative total reads as 0, so that it cannot
// turn into a huge unsigned time.
uint32_t OverlayReadTime(const QoTimeBarSection& s) {
    const int32_t t = s.totalUs[s.selector & 1];
    return t > 0 ? uint32_t(t) : 0u;
}
uint32_t OverlayReadStart(const QoTimeBarSection& s) {
    const int32_t t = s.startUs[s.selector & 1];
    return t > 0 ? uint32_t(t) : 0u;
}
uint32_t OverlayReadCount(const QoTimeBarSection& s) {
    const int32_t n = s.pairs[s.selector & 1];
    return n > 0 ? uint32_t(n) : 0u;
}

// trunc(scale x us / 1,000,000) in 1/16 units, held to the int range.
int32_t OverlayBarUnits(int64_t scale, int64_t us) {
    // Dividing before multiplying by 16 truncates to whole pixels: scale 12000 and 16667 us give
    // 200, then 3200 units.
    const int64_t units = scale * us / 1000000 * 16;
    return int32_t(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX));
}

// A running average that moves about 1/d of the way to the value; d must be at least 1. With d =
// 80 and a steady 16000 us it goes 0, 200, 397. Both divisions truncate, so a value under 80 adds
// nothing. With d = 1 the result is the value itself. The 64-bit product cannot overflow.
uint32_t OverlaySmooth(uint32_t smoothed, uint32_t value, uint32_t d) {
    return uint32_t(uint64_t(smoothed) * (d - 1) / d + value / d);
}

struct OverlayBarContext {
    int32_t row;
    int32_t mode;
    uint32_t divisor;
    uint32_t timelineStart;  // mode 4: the earliest start of the frame
    bool sample;
};

void OverlayBarSection(const OverlayBarContext& c, QoTimeBarSection& s, int32_t i) {
    const int32_t y = kOverlayBarTop + kOverlayBarStep * i;
    const int32_t line = kOverlayBarLine + kOverlayBarLineStep * i;
    const uint32_t time = OverlayReadTime(s);
    const uint32_t start = OverlayReadStart(s);
    // Smoothing runs before the count test, so that a section that did not run fades out instead
    // of keeping its old average.
    s.smoothedUs = OverlaySmooth(s.smoothedUs, time, c.divisor);
    s.smoothedStartUs = OverlaySmooth(s.smoothedStartUs, start, c.divisor);
    const uint32_t count = OverlayReadCount(s);
    if (count == 0)
        return;

    if (s.peakUs < time)
        s.peakUs = time;
    // A peak rises at once and falls by degrees. From 100000 with a time of 10000, the gap of
    // 90000 is halved to give 55000, then 45000 is halved to give 32500, and from there it drops
    // 40 per draw, never below the time.
    if (s.peakUs > time) {
        uint32_t gap = s.peakUs - time;
        gap = gap > kOverlayPeakHalving ? gap / 2 : std::min(gap, kOverlayPeakFall);
        s.peakUs -= gap;
    }
    if (c.sample)
        s.sampledUs = time;

    if (c.mode != 4) {
        const uint32_t shownBar = c.mode == 3 ? s.smoothedUs : time;
        // The peak goes first, in the section's colour with the top byte replaced by 0x2F, so that
        // the current bar covers its left part.
        QoPrimTexRect(kOverlayBarX, y, OverlayBarUnits(12000, s.peakUs), kOverlayBarStep,
                      (s.colour & 0xFFFFFFu) + 0x2F000000u, QoTimeBarMaterial);
        QoPrimTexRect(kOverlayBarX, y, OverlayBarUnits(12000, shownBar), kOverlayBarStep, s.colour,
                      QoTimeBarMaterial);
    } else if (i < kOverlayTimelineSections) {
        // Sections from the seventh on get a label but no bar. A section that starts 2000 us after
        // the earliest one begins at 960 + 12 x 16 = 1152.
        const uint32_t t = QoTimeBarTimelineSmooth ? s.smoothedUs : time;
        const int32_t x =
            60 * 16 + OverlayBarUnits(6000, int64_t(start) - int64_t(c.timelineStart));
        QoPrimTexRect(x, y, OverlayBarUnits(6000, t), kOverlayBarStep, s.colour, QoTimeBarMaterial);
    }

    const uint32_t shown = c.mode == 3 ? s.smoothedUs : s.sampledUs;
    const char* label = s.label ? s.label : "";
    char countText[32];
    std::snprintf(countText, sizeof countText, " [x%u]", count);
    const float shadowX = 1136.0f, shadowY = float(y + 104);
    const float textX = 1120.0f, textY = float(line * 8);
    if (c.row == -1 && c.mode != 1) {
        const float ms = float(shown) / 1000.0f;
        QoStatPrint(kOverlayBlack, shadowX, shadowY, 16, "%s [%.2fms]%s", label, ms, countText);
        QoStatPrint(kOverlayWhite, textX, textY, 16, "%s [%.2fms]%s", label, ms, countText);
    } else {
        // The product is taken in 64 bits, since it outgrows 32 bits from about 273 ms; 10000 us
        // prints 157.
        const uint32_t lines = uint32_t(uint64_t(shown) * 15734 / 1000000);
        QoStatPrint(kOverlayBlack, shadowX, shadowY, 16, "%s [%us]%s", label, lines, countText);
        QoStatPrint(kOverlayWhite, textX, textY, 16, "%s [%us]%s", label, lines, countText);
    }
}

}  // namespace

// Row -1 uses table slot 0, so valid rows run from -1 to kQoTimeBarSets - 2. A missing or empty
// set draws nothing.
void QoTimeBarDraw(int32_t row) {
    if (row < -1 || row + 1 >= kQoTimeBarSets)
        return;
    QoTimeBarSet* set = QoTimeBarTable[row + 1];
    if (!set || !set->sections || set->columns <= 0)
        return;
    const int32_t mode = QoTimeBarMode;
    // Above 1 means the render column took longer than one frame at the given rate: 20000 us at 60
    // is 1.2, 16000 us is 0.96. It stays 0 on other rows, which therefore get no edge markers.
    float over = 0.0f;
    if (row == -1) {
        if (QoTimeBarOverBudget && set->columns > kQoTimeBarRenderColumn)
            over = float(OverlayReadTime(set->sections[kQoTimeBarRenderColumn])) *
                   QoTimeBarFrameRateFactor / 1000000.0f;
        if (mode == 0 && !(over > 1.0f))
            return;
    }

    OverlayBegin();
    QoQFntSetScale(nullptr, 0.75f, 0.75f);
    // Counts from 10 down to 0 and samples on 0, so one draw in ten refreshes the sampled times.
    if (QoTimeBarSampleCountdown <= 0)
        QoTimeBarSampleCountdown = kOverlayCountdown;
    --QoTimeBarSampleCountdown;

    // A divisor of 0 becomes 1, since OverlaySmooth divides by it.
    OverlayBarContext c{row, mode, QoTimeBarSmoothDivisor ? QoTimeBarSmoothDivisor : 1u, 0u,
                        QoTimeBarSampleCountdown == 0};
    if (mode == 4) {
        // A start of 0 counts as not recorded; taken as the earliest, it would push the other bars
        // far to the right.
        for (int32_t i = 0; i < set->columns; ++i) {
            const uint32_t start = OverlayReadStart(set->sections[i]);
            if (start && (!c.timelineStart || start < c.timelineStart))
                c.timelineStart = start;
        }
    }
    // Row -1 gets here in mode 0 only when over budget, and then shows the markers without bars.
    if (row >= 0 || mode != 0)
        for (int32_t i = 0; i < set->columns; ++i)
            OverlayBarSection(c, set->sections[i], i);
    OverlayEnd();

    if (over > 1.0f) {
        QoPrimTexRect(0, 0, 960, 3584, kOverlayMarkerColour, QoTimeBarMaterial);
        QoPrimTexRect(9280, 0, 960, 3584, kOverlayMarkerColour, QoTimeBarMaterial);
    }
}

// ---------------------------------------------------------------------------
// File statistics

namespace {

constexpr int32_t kOverlayFileKindsListed = 56;
constexpr int32_t kOverlayFileColumnRows = 14;
constexpr uint32_t kOverlayFileBackground = 0x3C000000u;

// The stacked bar of the kinds' shares and its outline, in layout pixels.
void OverlayFileBar(const QoFileStats& st, int32_t kinds) {
    // A total of 0 has no shares and would divide by zero. With a total of 2 and kinds of 0.5 and
    // 1, the second segment starts at 180 and is 280 wide.
    if (st.totalTime > 0.0f) {
        float before = 0.0f;
        for (int32_t k = 0; k < kinds; ++k) {
            const float time = st.kinds[k].time;
            QoPrimTexRectF(40.0f + 560.0f * before / st.totalTime, 195.0f, 0.0f,
                           560.0f * time / st.totalTime, 10.0f, QoDebugPaletteColour(k),
                           QoDebugOverlayMaterial());
            before += time;
        }
    }
    QoPrimRectOutlineF(40.0f, 195.0f, 560.0f, 10.0f, kOverlayWhite);
}

}  // namespace

void QoFileStatsDraw() {
    QoFileStats st;
    QoFileStatsGet(&st);
    if (!st.on)
        return;
    const int32_t kinds = std::clamp(st.kindCount, 0, kQoFileStatsKinds);
    OverlayBegin();
    QoPrimTexRect(0, 240, 10240, 3104, kOverlayFileBackground, QoDebugOverlayMaterial());
    for (int32_t b = 1; b >= 0; --b) {
        QoQFntSetScale(nullptr, 0.8f, 0.8f);
        const uint32_t colour = b ? kOverlayBlack : kOverlayWhite;
        const float y = float(b * 8 + 640);
        QoStatPrint(colour, float((40 + b) * 16), y, 16, "File Time = %f", st.totalTime);
        QoStatPrint(colour, float((190 + b) * 16), y, 16, "File Exists = %d", st.existsCount);
        QoStatPrint(colour, float((340 + b) * 16), y, 16, "File Sizes = %d", st.sizeCount);
        QoStatPrint(colour, float((490 + b) * 16), y, 16, "Files Opened = %d", st.openCount);
        for (int32_t k = 0; k < kinds && k < kOverlayFileKindsListed; ++k) {
            // Kinds fill columns of 14 from the top: kind 15 is column 1, row 1, with its coloured
            // box at x 3040, y 864. Four columns hold the 56 listed; the bar drawn afterwards also
            // takes in the kinds beyond them.
            const int32_t c = k / kOverlayFileColumnRows, r = k % kOverlayFileColumnRows;
            QoPrimTexRect((40 + 150 * c + b) * 16, (20 * r + b) * 8 + 704, 256, 128,
                          b ? kOverlayBlack : QoDebugPaletteColour(k), QoDebugOverlayMaterial());
            const float ty = float((20 * r + b) * 8 + 800);
            QoStatPrint(colour, float((60 + 150 * c + b) * 16), ty, 16, "%s", st.kinds[k].tag);
            QoStatPrint(colour, float((95 + 150 * c + b) * 16), ty, 16, "%f (%d)", st.kinds[k].time,
                        st.kinds[k].count);
        }
    }
    OverlayFileBar(st, kinds);
    OverlayEnd();
}

// ---------------------------------------------------------------------------
// Memory viewer

namespace {

constexpr int32_t kOverlayTreeRows = 14;
constexpr int32_t kOverlayTreeSiblings = 1024;
constexpr uint32_t kOverlayTreeBackground = 0x60000000u;
constexpr uint32_t kOverlaySelection = 0xFF0000FFu;
constexpr uint32_t kOverlayExpandButton = 0x40u;
constexpr float kOverlayScrollRate = 0.005f;

// State of one draw of the tree. The row and offset restart for each pass and run on through the
// recursion, so the walk is passed by reference.
struct OverlayTreeWalk {
    int32_t first;   // the first visible row, the selected one
    bool toggle;     // the selected node's expanded bit flips in this walk
    int32_t total;   // the top-level sizes
    int64_t offset;  // the top-level sizes before the current node
    int32_t row;     // the row counter
    int32_t u;       // 1 in the shadow pass, 0 in the text pass
};

uint32_t OverlayNodeColour(const QoMemTreeNode* node) { return QoDebugPaletteColour(node->serial); }

// The proportional bar's segment of a top-level node, in layout pixels.
void OverlayTreeSegment(const OverlayTreeWalk& w, const QoMemTreeNode* node, bool selected) {
    // A size of -1 is shown as "Calculating" in the list and has no share of the bar.
    if (w.total <= 0 || node->size < 0)
        return;
    const float x = 40.0f + 560.0f * float(w.offset) / float(w.total);
    const float width = 560.0f * float(node->size) / float(w.total);
    QoPrimTexRectF(x, 195.0f, 0.0f, width, 10.0f, OverlayNodeColour(node),
                   QoDebugOverlayMaterial());
    if (selected)
        QoPrimTexRectF(x, 195.0f, 0.0f, std::max(width, 1.0f), 10.0f, kOverlaySelection,
                       QoDebugOverlayMaterial());
}

// Rows outside the window are skipped here but still counted by the caller, so the numbering does
// not depend on the scroll. A null node gives a plain text row without box, plus or highlight.
void OverlayTreeRow(const OverlayTreeWalk& w, const QoMemTreeNode* node, int32_t depth,
                    const char* name, const char* sizeText) {
    const int32_t r = w.row - w.first;
    if (r < 0 || r >= kOverlayTreeRows)
        return;
    const int32_t u = w.u;
    const uint32_t colour = u ? kOverlayBlack : kOverlayWhite;
    const int32_t boxX = (40 + 16 * depth + u) * 16;
    const int32_t boxY = (r * 20 + u) * 8 + 704;
    if (node) {
        QoPrimTexRect(boxX, boxY, 256, 128, u ? kOverlayBlack : OverlayNodeColour(node),
                      QoDebugOverlayMaterial());
        if (node->firstChild) {  // a plus to the box's left
            QoPrimTexRect(boxX - 112, boxY + 24, 32, 80, colour, QoDebugOverlayMaterial());
            QoPrimTexRect(boxX - 176, boxY + 56, 160, 16, colour, QoDebugOverlayMaterial());
        }
    }
    const float nameX = float((60 + 16 * depth + u) * 16);
    const float textY = float((r * 20 + u) * 8 + 800);
    // Drawn before the name so that it lies behind it. The rectangle adds QoStatPrintOffsetH
    // itself, because OverlayPrintText applies that offset to text alone.
    if (!u && r == 0 && node)
        QoPrimTexRect(int32_t(nameX + QoStatPrintOffsetH), boxY,
                      int32_t(QoQFntStrWidth(nullptr, name)), 128, kOverlaySelection,
                      QoDebugOverlayMaterial());
    QoStatPrint(colour, nameX, textY, 16, "%s", name);
    if (sizeText)
        QoStatPrint(colour, float((410 + 16 * depth + u) * 16), textY, 32, "%s", sizeText);
}

// Strictly greater, as std::stable_sort requires; equal sizes keep their list order, so both
// passes number the rows alike.
bool OverlayTreeLarger(const QoMemTreeNode* a, const QoMemTreeNode* b) { return a->size > b->size; }

// Draws one list of siblings, largest first, and recurses into expanded nodes. Each level puts a
// table of 1024 pointers on the stack, 8 KB with 8-byte pointers, so deep trees cost stack.
void OverlayTreeLevel(OverlayTreeWalk& w, const QoMemTreeNode* node, int32_t depth) {
    const QoMemTreeNode* items[kOverlayTreeSiblings];
    int32_t n = 0, left = 0;
    for (; node; node = node->nextSibling) {
        if (n < kOverlayTreeSiblings)
            items[n++] = node;
        else
            ++left;
    }
    std::stable_sort(items, items + n, OverlayTreeLarger);
    for (int32_t i = 0; i < n; ++i) {
        auto* item = const_cast<QoMemTreeNode*>(items[i]);
        const int32_t row = w.row;
        char sizeText[32];
        if (item->size == -1)
            std::snprintf(sizeText, sizeof sizeText, "Calculating");
        else
            QoMemSizeText(item->size, sizeText, sizeof sizeText);
        OverlayTreeRow(w, item, depth, item->name ? item->name : "", sizeText);
        if (depth == 0) {
            if (!w.u)
                OverlayTreeSegment(w, item, row == w.first);
            if (item->size > 0)
                w.offset += item->size;
        }
        ++w.row;
        if (!item->firstChild)
            continue;
        // The flip happens in the shadow pass, which runs first, and clearing toggle stops the
        // text pass from flipping the node back. The shadow pass does not enter the flipped node;
        // if it was opened, the text pass does.
        if (w.toggle && row == w.first) {
            item->flags ^= kQoMemNodeExpanded;
            w.toggle = false;
        } else if (item->flags & kQoMemNodeExpanded) {
            OverlayTreeLevel(w, item->firstChild, depth + 1);
        }
    }
    if (left > 0) {  // the siblings beyond the table are not shown
        char more[48];
        std::snprintf(more, sizeof more, "(%d more not shown)", left);
        OverlayTreeRow(w, nullptr, depth, more, nullptr);
        ++w.row;
    }
}

}  // namespace

void QoMemTreeDraw(QoMemTree* report) {
    if (!report || !report->display)
        return;
    // The top level: the root, the first section ever opened, and the sections
    // that followed it once it had closed.
    const QoMemTreeNode* first = report->root;
    int32_t total = 0, rows = 0, totalB = 0;
    QoMemSectionSum(first, &total, &rows, 0, &totalB);

    OverlayBegin();
    QoPrimTexRect(0, 240, 10240, 3104, kOverlayTreeBackground, QoDebugOverlayMaterial());
    const int64_t heap = int64_t(uint32_t(QoMemGetHeapTotal()));
    char used[32], system[32];
    QoMemSizeText(heap + total, used, sizeof used);
    QoMemSizeText(heap, system, sizeof system);
    for (int32_t u = 1; u >= 0; --u) {
        QoQFntSetScale(nullptr, 0.8f, 0.8f);
        const uint32_t colour = u ? kOverlayBlack : kOverlayWhite;
        const float y = u ? 488.0f : 480.0f;
        QoStatPrint(colour, u ? 656.0f : 640.0f, y, 16, "Total Memory Used = %s", used);
        QoStatPrint(colour, u ? 5456.0f : 5440.0f, y, 16, "System Heap = %s", system);
    }
    QoPrimRectOutlineF(40.0f, 195.0f, 560.0f, 10.0f, kOverlayWhite);

    // The first controller: the stick scrolls, a press of the button toggles.
    bool toggle = false;
    if (const QoPad* pad = QoPadEngine) {
        // Readings below 128 move down the list: 0 adds 0.64 row per draw, 128 adds nothing.
        QoMemViewerScroll += float(128 - int32_t(pad->stick[1])) * kOverlayScrollRate;
        toggle =
            (pad->buttons & kOverlayExpandButton) && !(QoMemViewerButtons & kOverlayExpandButton);
        QoMemViewerButtons = pad->buttons;
    }
    // Runs without a pad too, as the row count may have dropped since the last draw. The inner max
    // keeps the upper limit at 0 for an empty tree, since std::clamp needs its limits in order.
    QoMemViewerScroll = std::clamp(QoMemViewerScroll, 0.0f, float(std::max(rows - 1, 0)));

    // The scroll is cut to a whole row: 2.9 selects row 2.
    OverlayTreeWalk w{int32_t(QoMemViewerScroll), toggle, total, 0, 0, 1};
    for (w.u = 1; w.u >= 0; --w.u) {
        w.offset = 0;
        w.row = 0;
        OverlayTreeLevel(w, first, 0);
    }
    OverlayEnd();
}

// ---------------------------------------------------------------------------
// Render statistics

void QoRenderStatsDraw(float x, float y) {
    OverlayBegin();
    QoQFnt* font = QoQFntGetCurrent();
    QoQFntSetSize(font, 1.0f, 1.0f);
    // Worked out after OverlayBegin, which sets the offset to 16: a scale and glyph height of 1
    // give 12.8. Without a font the step is 0, which does no harm because the lines then go to
    // QoDebugPrint without a position.
    const float step = font && font->scaleY
                           ? 0.8f * (*font->scaleY * font->glyphHeight * QoStatPrintOffsetV)
                           : 0.0f;
    constexpr uint32_t kColour = 0x80008080u;
    const float fps = QoFrameTime != 0.0f ? 1.0f / QoFrameTime : 0.0f;
    QoStatPrint(kColour, x, y, 16, "FPS %3.1f", fps);
    QoStatPrint(kColour, x, y + step, 16, "Scene Gobj drawn %d of %d",
                QoRndrCounterGet(kQoCountObjectsDrawn), QoRndrCounterGet(kQoCountObjectsSubmitted));
    QoStatPrint(kColour, x, y + 2 * step, 16, "Opaque Geoms drawn %d",
                QoRndrCounterGet(kQoCountOpaqueGeoms));
    QoStatPrint(kColour, x, y + 3 * step, 16, "Trans Geoms drawn %d",
                QoRndrCounterGet(kQoCountTransGeoms));
    QoStatPrint(kColour, x, y + 4 * step, 16, "Total 3d geoms drawn %d",
                QoRndrCounterGet(kQoCountGeoms));
    QoStatPrint(kColour, x, y + 5 * step, 16, "Total DIP calls %d",
                QoRndrCounterGet(kQoCountIndexedDraws));
    QoStatPrint(kColour, x, y + 6 * step, 16, "Total DP calls %d", QoRndrCounterGet(kQoCountDraws));
    QoStatPrint(kColour, x, y + 7 * step, 16, "Blank 3d Gobjs drawn %d",
                QoRndrCounterGet(kQoCountBlankGeoms));
    // Cleared only after the last counter is read, so that the lines above print what was counted.
    QoRndrCountersClear();
    OverlayEnd();
}

// These values repeat the initialisers at the top and must change along with them.
void QoOverlayResetForTests() {
    QoTimeBarMode = 0;
    QoTimeBarOverBudget = 0;
    QoTimeBarFrameRateFactor = 60.0f;
    QoTimeBarSmoothDivisor = kOverlayDivisor;
    QoTimeBarSampleCountdown = kOverlayCountdown;
    QoTimeBarTimelineSmooth = 1;
    QoMemViewerScroll = 0.0f;
    QoMemViewerButtons = 0;
    QoStatPrintOffsetH = kOverlayOffset;
    QoStatPrintOffsetV = kOverlayOffset;
}
