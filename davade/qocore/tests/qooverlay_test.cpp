// The debug overlays: what the time bars, the file statistics, the memory
// viewer and the render statistics draw, read back as the screen list's
// batches and the printed texts.
#include "davade/qocore/qooverlay.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qo3d/qodebugpalette.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrcounters.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/prim_capture.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qothread.h"
#include "davade/qofile/qofilestats.h"
#include "davade/qofile/qotimer.h"
#include "platform/os.h"

#include <string>
#include <vector>

namespace {

using prim_capture::Batch;

class Overlay : public prim_capture::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Reset();
        QoTimeBarInit();
    }
    void TearDown() override {
        Reset();
        ScreenTest::TearDown();
    }
    static void Reset() {
        QoTimeBarResetForTests();
        QoOverlayResetForTests();
        QoDebugPaletteResetForTests();
        QoFileStatsResetForTests();
        QoRndrCountersClear();
        QoMemResetForTests();
        QoPadResetForTests();
        QoFrameTime = 0.0f;
    }
    // The read copy of a section of a row's set.
    static QoTimeBarSection& Section(int32_t row, int32_t column, uint32_t us, uint32_t start = 0,
                                     int32_t pairs = 1) {
        QoTimeBarSection& s = QoTimeBarTable[row + 1]->sections[column];
        s.totalUs[s.selector] = int32_t(us);
        s.startUs[s.selector] = int32_t(start);
        s.pairs[s.selector] = pairs;
        return s;
    }
    static std::vector<Batch> Rects() { return prim_capture::ScreenBatches(); }
};

// ---------------------------------------------------------------------------
// Time bars

TEST_F(Overlay, TheFrameBarInModeZeroWithinBudgetDrawsNothing) {
    QoTimeBarFrameBarOn = true;
    Section(-1, 1, 20000);
    QoTimeBarDraw(-1);
    QoTimeBarOverBudget = 1;
    Section(-1, 1, 16000);  // 16 ms x 60 = 0.96 frames
    QoTimeBarDraw(-1);
    EXPECT_TRUE(Rects().empty());
    EXPECT_TRUE(prim_capture::Prints().empty());
    EXPECT_EQ(QoTimeBarSampleCountdown, 10);
    // Rows without a set, or outside the table.
    QoTimeBarDraw(5);
    QoTimeBarDraw(-2);
    QoTimeBarDraw(kQoTimeBarSets);
    EXPECT_TRUE(Rects().empty());
}

TEST_F(Overlay, OverBudgetDrawsOnlyTheMarkersInModeZero) {
    QoTimeBarOverBudget = 1;
    Section(-1, 1, 20000);  // 1.2 frames at 60
    QoTimeBarDraw(-1);
    const std::vector<Batch> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    const float left[2] = {0.0f, 580.0f};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rects[i].Left(), left[i]);
        EXPECT_EQ(rects[i].Top(), 0.0f);
        EXPECT_EQ(rects[i].Width(), 60.0f);
        EXPECT_EQ(rects[i].Height(), 224.0f);
        EXPECT_EQ(rects[i].Colour(), prim_capture::Stored(0x80000064u, QoTimeBarMaterial));
    }
    EXPECT_TRUE(prim_capture::Prints().empty());
    // The screen mode and the text flags are back.
    EXPECT_EQ(QoPrimGetScreenMode(), 1);
    EXPECT_EQ(QoQFntGetFlags(), 0u);
}

// 16,667 us reads 16.67 ms on the frame bar and 262 scanlines on another row
// (and on the frame bar in mode 1), at the two text positions.
TEST_F(Overlay, SectionTextsInMillisecondsAndScanlines) {
    QoTimeBarMode = 2;
    QoTimeBarSampleCountdown = 1;  // this draw samples
    QoTimeBarSection& frame = Section(-1, 0, 16667);
    frame.label = nullptr;  // Start keeps no label on the frame bar
    QoTimeBarSection& row = Section(0, 2, 16667, 0, 3);
    row.label = "Physics";
    QoTimeBarDraw(-1);
    QoTimeBarSampleCountdown = 1;
    QoTimeBarDraw(0);
    QoTimeBarMode = 1;
    QoTimeBarSampleCountdown = 1;
    QoTimeBarDraw(-1);
    EXPECT_EQ(prim_capture::PrintedTexts(),
              (std::vector<std::string>{" [16.67ms] [x1]", " [16.67ms] [x1]", "Physics [262s] [x3]",
                                        "Physics [262s] [x3]", " [262s] [x1]", " [262s] [x1]"}));
    ASSERT_EQ(prim_capture::Prints().size(), 6u);
    // Section 0: the black copy at (1136, 304 + 104), the white one at
    // (1120, 50 x 8), each moved by the print offsets (16, -8).
    EXPECT_EQ(prim_capture::Prints()[0].x, 1152.0f);
    EXPECT_EQ(prim_capture::Prints()[0].y, 400.0f);
    EXPECT_EQ(prim_capture::Prints()[0].colour, 0xFF000000u);
    EXPECT_EQ(prim_capture::Prints()[1].x, 1136.0f);
    EXPECT_EQ(prim_capture::Prints()[1].y, 392.0f);
    EXPECT_EQ(prim_capture::Prints()[1].colour, 0xFFFFFFFFu);
    // Section 2: two rows further down.
    EXPECT_EQ(prim_capture::Prints()[2].y, float(304 + 2 * 136 + 104 - 8));
    EXPECT_EQ(prim_capture::Prints()[3].y, float((50 + 2 * 17) * 8 - 8));
}

// The sampled text is refreshed every tenth draw; mode 3 shows the smoothed
// time (time / 80 after one draw).
TEST_F(Overlay, SampledTextsRefreshEveryTenthDrawAndModeThreeSmooths) {
    QoTimeBarMode = 2;
    Section(0, 0, 16667);
    for (int i = 0; i < 10; ++i)
        QoTimeBarDraw(0);
    std::vector<std::string> texts = prim_capture::PrintedTexts();
    ASSERT_EQ(texts.size(), 20u);
    EXPECT_EQ(texts[17], " [0s] [x1]");  // ninth draw
    EXPECT_EQ(texts[19], " [262s] [x1]");
    EXPECT_EQ(QoTimeBarSampleCountdown, 0);

    prim_capture::Prints().clear();
    QoTimeBarMode = 3;
    QoTimeBarSection& s = Section(0, 1, 16667);
    QoTimeBarDraw(0);
    EXPECT_EQ(s.smoothedUs, 208u);                             // 16667 / 80
    EXPECT_EQ(prim_capture::PrintedTexts()[2], " [3s] [x1]");  // 208 x 15734 / 1e6
}

// The peak bar lies under the time bar: the peak falls 40 us a frame, or by
// half a gap above 40,000 us.
TEST_F(Overlay, PeaksFallByFortyOrHalveLargeGaps) {
    QoTimeBarMode = 2;
    struct Case {
        uint32_t first, then;
        uint32_t peaks[3];
    } cases[] = {
        {30000, 1000, {30000, 29960, 29920}},
        {100000, 1000, {100000, 50500, 25750}},
        {1000, 1000, {1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        QoTimeBarResetForTests();
        QoTimeBarInit();
        QoTimeBarSection& s = Section(0, 0, c.first);
        for (int frame = 0; frame < 3; ++frame) {
            QoPrimFrameTurnOver();
            if (frame == 1)
                Section(0, 0, c.then);
            QoTimeBarDraw(0);
            EXPECT_EQ(s.peakUs, c.peaks[frame]) << c.first << " frame " << frame;
            const std::vector<Batch> rects = Rects();
            ASSERT_EQ(rects.size(), 2u);
            // 200 layout pixels per 1/60 s, truncated.
            EXPECT_EQ(rects[0].Width(), float(uint64_t(12000) * c.peaks[frame] / 1000000));
            EXPECT_EQ(rects[0].Colour(), prim_capture::Stored((s.colour & 0xFFFFFFu) + 0x2F000000u,
                                                              QoTimeBarMaterial));
            EXPECT_EQ(rects[1].Width(),
                      float(uint64_t(12000) * (frame ? c.then : c.first) / 1000000));
            EXPECT_EQ(rects[1].Colour(), prim_capture::Stored(s.colour, QoTimeBarMaterial));
            EXPECT_EQ(rects[1].Left(), 60.0f);
            EXPECT_EQ(rects[1].Top(), 19.0f);
            EXPECT_EQ(rects[1].Height(), 8.5f);
        }
    }
    // A section not timed this frame keeps its peak and draws nothing.
    QoTimeBarSection& s = Section(0, 0, 0, 0, 0);
    const uint32_t peak = s.peakUs;
    QoPrimFrameTurnOver();
    QoTimeBarDraw(0);
    EXPECT_EQ(s.peakUs, peak);
    EXPECT_TRUE(Rects().empty());
}

// Mode 4: one bar per section from its start relative to the earliest start,
// for the first six sections only.
TEST_F(Overlay, TimelineBarsFromTheEarliestStart) {
    QoTimeBarMode = 4;
    QoTimeBarTimelineSmooth = 0;
    Section(0, 0, 5000, 2000);
    Section(0, 3, 1000, 12000);
    Section(0, 6, 1000, 3000);  // the seventh: text only
    QoTimeBarDraw(0);
    const std::vector<Batch> rects = Rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].Left(), 60.0f);
    EXPECT_EQ(rects[0].Width(), 30.0f);  // 100 x 60 x 5000 / 1e6
    EXPECT_EQ(rects[1].Left(), 120.0f);  // 60 + 6000 x 10000 / 1e6
    EXPECT_EQ(rects[1].Top(), float(304 + 3 * 136) / 16.0f);
    EXPECT_EQ(rects[1].Width(), 6.0f);
    EXPECT_EQ(prim_capture::Prints().size(), 6u);
}

// ---------------------------------------------------------------------------
// File statistics

class OverlayFiles : public Overlay {
protected:
    void SetUp() override {
        Overlay::SetUp();
        plat::os::setTestClock(true, 1000);
        QoTimerInit();
    }
    void TearDown() override {
        plat::os::setTestClock(false);
        QoTimerResetForTests();
        Overlay::TearDown();
    }
    // n kinds "k0".."k(n-1)", kind k opened k + 1 times, 1 ms each.
    static void Kinds(int n) {
        for (int k = 0; k < n; ++k)
            for (int i = 0; i <= k; ++i)
                QoFileStatsAdd(kQoFileStatOpen, ("f.k" + std::to_string(k)).c_str(), 1000000);
    }
};

TEST_F(OverlayFiles, NothingWhileOff) {
    QoFileStatsDraw();
    EXPECT_TRUE(Rects().empty());
    EXPECT_TRUE(prim_capture::Prints().empty());
}

// 60 kinds: 56 listed in four columns of 14, every one in the bar.
TEST_F(OverlayFiles, SixtyKindsListFiftySixAndBarAll) {
    QoFileStatsSetOn(true);
    Kinds(60);
    QoFileStatsDraw();
    QoFileStats st;
    QoFileStatsGet(&st);
    ASSERT_EQ(st.kindCount, 60);

    const std::vector<Batch> all = Rects();
    QoMaterial* m = QoDebugOverlayMaterial();
    // The background, 2 x 56 boxes, 60 bar segments, the outline.
    ASSERT_EQ(all.size(), 1u + 112u + 60u + 1u);
    EXPECT_EQ(all[0].Colour(), prim_capture::Stored(0x3C000000u, m));
    EXPECT_EQ(all[0].Top(), 15.0f);
    EXPECT_EQ(all[0].Height(), 194.0f);
    // Text pass: kind 20 is column 1, row 6.
    const Batch& box = all[1 + 56 + 20];
    EXPECT_EQ(box.Left(), float(40 + 150));
    EXPECT_EQ(box.Top(), float(20 * 6 * 8 + 704) / 16.0f);
    EXPECT_EQ(box.Colour(), prim_capture::Stored(QoDebugPaletteColour(20), m));
    // Shadow pass boxes are black, one pixel over.
    EXPECT_EQ(all[1 + 20].Colour(), prim_capture::Stored(0xFF000000u, m));
    EXPECT_EQ(all[1 + 20].Left(), float(40 + 150 + 1));
    // The bar: kind k starts after the time of the kinds before it.
    const float total = st.totalTime;
    float before = 0.0f;
    for (int k = 0; k < 60; ++k) {
        const Batch& seg = all[1 + 112 + k];
        EXPECT_FLOAT_EQ(seg.Left(), 40.0f + 560.0f * before / total) << k;
        EXPECT_EQ(seg.Top(), 195.0f);
        EXPECT_EQ(seg.Colour(), prim_capture::Stored(QoDebugPaletteColour(k), m));
        before += st.kinds[k].time;
    }
    EXPECT_EQ(all.back().kind, 3);  // the outline's line strip

    const std::vector<std::string> texts = prim_capture::PrintedTexts();
    ASSERT_EQ(texts.size(), 2u * (4 + 2 * 56));
    EXPECT_EQ(texts[0], "File Time = " + std::to_string(total));
    EXPECT_EQ(texts[1], "File Exists = 0");
    EXPECT_EQ(texts[2], "File Sizes = 0");
    EXPECT_EQ(texts[3], "Files Opened = 1830");
    EXPECT_EQ(texts[4], "k0");
    EXPECT_EQ(texts[5], "0.001000 (1)");
    EXPECT_EQ(texts[4 + 2 * 55], "k55");
    EXPECT_EQ(prim_capture::Prints()[4 + 2 * 55].x, float((60 + 150 * 3 + 1) * 16 + 16));
    EXPECT_EQ(prim_capture::Prints()[0].colour, 0xFF000000u);
    EXPECT_EQ(prim_capture::Prints()[116].colour, 0xFFFFFFFFu);
    EXPECT_EQ(prim_capture::Prints()[116].x, float(40 * 16 + 16));
    EXPECT_EQ(prim_capture::Prints()[116].y, 640.0f - 8.0f);
}

// ---------------------------------------------------------------------------
// Memory viewer

class OverlayMemory : public Overlay {
protected:
    QoMemTreeNode nodes[8] = {};
    QoMemTree tree = {};

    // The top level: a (100, the root), b (3000, children c 2000 and d 1000),
    // e (open).
    void SetUp() override {
        Overlay::SetUp();
        const char* names[] = {"unused", "a", "b", "c", "d", "e"};
        const int32_t sizes[] = {0, 100, 3000, 2000, 1000, -1};
        for (int i = 0; i < 6; ++i) {
            nodes[i].name = names[i];
            nodes[i].size = sizes[i];
            nodes[i].serial = uint8_t(i);
        }
        nodes[1].nextSibling = &nodes[2];
        nodes[2].nextSibling = &nodes[5];
        nodes[2].firstChild = &nodes[3];
        nodes[3].nextSibling = &nodes[4];
        tree.root = &nodes[1];
        tree.display = 1;
    }
    // The header lines of both passes come first, then the shadow pass's rows
    // and the text pass's.
    static size_t TextRows() { return 4 + (prim_capture::Prints().size() - 4) / 2; }
    static std::vector<std::string> Names() {
        const std::vector<std::string> texts = prim_capture::PrintedTexts();
        return std::vector<std::string>(texts.begin() + ptrdiff_t(TextRows()), texts.end());
    }
};

TEST_F(OverlayMemory, NothingWithoutTheDisplayFlag) {
    tree.display = 0;
    QoMemTreeDraw(&tree);
    QoMemTreeDraw(nullptr);
    EXPECT_TRUE(Rects().empty());
    EXPECT_TRUE(prim_capture::Prints().empty());
}

TEST_F(OverlayMemory, RowsSortedBySizeWithTotalsAndTheBar) {
    QoMemTreeDraw(&tree);
    const std::vector<std::string> texts = prim_capture::PrintedTexts();
    ASSERT_EQ(texts.size(), 2u * (2 + 3 * 2));
    EXPECT_EQ(texts[0], "Total Memory Used = 3.0 KB");  // 3100 bytes, no engine heap
    EXPECT_EQ(texts[1], "System Heap = 0 B");
    EXPECT_EQ(prim_capture::Prints()[0].x, 656.0f + 16.0f);
    EXPECT_EQ(prim_capture::Prints()[2].x, 640.0f + 16.0f);
    EXPECT_EQ(prim_capture::Prints()[2].y, 480.0f - 8.0f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "2.9 KB", "a", "100 B", "e", "Calculating"}));
    // The size's right edge at 410 layout pixels (one unit wide a character
    // at scale 0.8: 12.8 units, truncated).
    EXPECT_EQ(prim_capture::Prints()[11].x, 410.0f * 16 + 16 - 76);

    QoMaterial* m = QoDebugOverlayMaterial();
    const std::vector<Batch> all = Rects();
    // The background, the bar's outline, per pass three boxes and b's plus,
    // the selected row's name bar, two top-level segments and the selected
    // one's highlight.
    ASSERT_EQ(all.size(), 2u + 2 * 5 + 1 + 2 + 1);
    EXPECT_EQ(all[0].Colour(), prim_capture::Stored(0x60000000u, m));
    const std::vector<Batch> segments =
        prim_capture::WithColour(all, prim_capture::Stored(QoDebugPaletteColour(2), m));
    ASSERT_EQ(segments.size(), 2u);  // b's box and its segment
    EXPECT_EQ(segments[1].Left(), 40.0f);
    EXPECT_FLOAT_EQ(segments[1].Width(), 560.0f * 3000 / 3100);
    const std::vector<Batch> blue =
        prim_capture::WithColour(all, prim_capture::Stored(0xFF0000FFu, m));
    ASSERT_EQ(blue.size(), 2u);                 // the name bar and the segment again
    EXPECT_EQ(blue[0].Width(), 12.0f / 16.0f);  // "b" at scale 0.8
}

// The stick scrolls (128 is rest, 0 moves 0.64 rows a frame, clamped to the
// rows); a press of button bit 6 expands the selected node, holding it does
// not toggle again.
TEST_F(OverlayMemory, StickScrollsAndTheButtonExpands) {
    QoPad pad{};
    QoPadEngine = &pad;
    pad.stick[1] = 128;
    QoMemTreeDraw(&tree);
    EXPECT_EQ(QoMemViewerScroll, 0.0f);
    pad.stick[1] = 0;
    QoMemTreeDraw(&tree);
    EXPECT_FLOAT_EQ(QoMemViewerScroll, 0.64f);
    QoMemTreeDraw(&tree);
    QoMemTreeDraw(&tree);
    EXPECT_FLOAT_EQ(QoMemViewerScroll, 1.92f);
    QoMemTreeDraw(&tree);
    EXPECT_EQ(QoMemViewerScroll, 2.0f);  // three rows
    pad.stick[1] = 255;
    for (int i = 0; i < 10; ++i)
        QoMemTreeDraw(&tree);
    EXPECT_EQ(QoMemViewerScroll, 0.0f);

    pad.stick[1] = 128;
    pad.buttons = 0x40;
    QoMemTreeDraw(&tree);  // b is row 0: expanded
    EXPECT_TRUE(nodes[2].flags & kQoMemNodeExpanded);
    prim_capture::Prints().clear();
    QoMemTreeDraw(&tree);  // still held
    EXPECT_TRUE(nodes[2].flags & kQoMemNodeExpanded);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "2.9 KB", "c", "2.0 KB", "d", "1000 B", "a",
                                                 "100 B", "e", "Calculating"}));
    // c is one level in.
    EXPECT_EQ(prim_capture::Prints()[TextRows() + 2].x, float((60 + 16) * 16 + 16));
    pad.buttons = 0;
    QoMemTreeDraw(&tree);
    pad.buttons = 0x40;
    QoMemTreeDraw(&tree);
    EXPECT_FALSE(nodes[2].flags & kQoMemNodeExpanded);
}

// A level of more than 1024 siblings shows the first 1024 and a row saying
// how many were left out.
TEST_F(OverlayMemory, SiblingsBeyondTheTableAreCounted) {
    std::vector<QoMemTreeNode> many(1030);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].name = "n";
        many[i].size = 1;
        many[i].nextSibling = i + 1 < many.size() ? &many[i + 1] : nullptr;
    }
    tree.root = &many[0];
    QoMemViewerScroll = 1020.0f;
    QoMemTreeDraw(&tree);
    const std::vector<std::string> names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "(6 more not shown)");
}

// ---------------------------------------------------------------------------
// Render statistics and printing

TEST_F(Overlay, RenderStatisticsPrintEightLinesAndZeroTheCounters) {
    QoFrameTime = 0.025f;
    const int32_t counts[8] = {7, 9, 3, 2, 5, 11, 13, 1};
    const int32_t words[8] = {
        kQoCountObjectsDrawn, kQoCountObjectsSubmitted, kQoCountOpaqueGeoms, kQoCountTransGeoms,
        kQoCountGeoms,        kQoCountIndexedDraws,     kQoCountDraws,       kQoCountBlankGeoms};
    for (int i = 0; i < 8; ++i)
        for (int n = 0; n < counts[i]; ++n)
            QoRndrCount(words[i]);
    QoRenderStatsDraw(100.0f, 200.0f);
    EXPECT_EQ(prim_capture::PrintedTexts(),
              (std::vector<std::string>{"FPS 40.0", "Scene Gobj drawn 7 of 9",
                                        "Opaque Geoms drawn 3", "Trans Geoms drawn 2",
                                        "Total 3d geoms drawn 5", "Total DIP calls 11",
                                        "Total DP calls 13", "Blank 3d Gobjs drawn 1"}));
    // Sized 1 by 1: the y scale 9 / glyph height, the step 0.8 x 9 x 16.
    for (size_t i = 0; i < prim_capture::Prints().size(); ++i) {
        EXPECT_EQ(prim_capture::Prints()[i].x, 116.0f);
        EXPECT_FLOAT_EQ(prim_capture::Prints()[i].y, 192.0f + 115.2f * float(i));
        EXPECT_EQ(prim_capture::Prints()[i].colour, 0x80008080u);
    }
    for (int32_t w = 0; w < kQoRndrCounterWords; ++w)
        EXPECT_EQ(QoRndrCounterGet(w), 0);
    prim_capture::Prints().clear();
    QoFrameTime = 0.0f;
    QoRenderStatsDraw(0, 0);
    EXPECT_EQ(prim_capture::PrintedTexts()[0], "FPS 0.0");
}

TEST_F(Overlay, StatPrintJustifiesCutsAndShadows) {
    QoPrimPushScreenMode(1);
    QoQFntSetScale(nullptr, 1.0f, 1.0f);  // 16 units a character
    QoStatPrint(0xFF112233u, 100, 50, 16, "%s", "abc");
    QoStatPrint(0xFF112233u, 100, 50, 32, "%s", "abc");
    QoStatPrint(0xFF112233u, 100, 50, 64, "%s", "abc");
    ASSERT_EQ(prim_capture::Prints().size(), 3u);
    EXPECT_EQ(prim_capture::Prints()[0].x, 116.0f);
    EXPECT_EQ(prim_capture::Prints()[0].y, 42.0f);
    EXPECT_EQ(prim_capture::Prints()[0].colour, 0xFF112233u);
    EXPECT_EQ(prim_capture::Prints()[1].x, 116.0f - 48.0f);
    EXPECT_EQ(prim_capture::Prints()[2].x, 116.0f - 24.0f);

    const std::string huge(5000, 'x');
    QoStatPrint(0xFFFFFFFFu, 0, 0, 16, "%s", huge.c_str());
    EXPECT_EQ(prim_capture::Prints().back().text.size(), 1023u);

    prim_capture::Prints().clear();
    QoStatPrintShadowed(0xFF00FF00u, 100, 50, 16, "%d", 5);
    ASSERT_EQ(prim_capture::Prints().size(), 2u);
    EXPECT_EQ(prim_capture::Prints()[0].colour, 0xFF000000u);
    EXPECT_EQ(prim_capture::Prints()[0].x, 132.0f);
    EXPECT_EQ(prim_capture::Prints()[0].y, 50.0f);
    EXPECT_EQ(prim_capture::Prints()[1].colour, 0xFF00FF00u);
    EXPECT_EQ(prim_capture::Prints()[1].x, 116.0f);
    QoPrimPopScreenMode();

    // Without a font nothing reaches the font layer.
    QoFontResetForTests();
    QoFontSetPrintHook(prim_capture::RecordPrint);
    QoStatPrint(0xFFFFFFFFu, 0, 0, 16, "to the debug output");
    EXPECT_EQ(prim_capture::Prints().size(), 2u);
}

TEST(OverlaySizeText, Units) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},       {1023, "1023 B"},     {1024, "1.0 KB"},
        {3100, "3.0 KB"}, {1048576, "1.00 MB"}, {int64_t(3) << 30, "3.00 GB"},
        {-1, "-"},
    };
    char text[32];
    for (const auto& c : cases)
        EXPECT_STREQ(QoMemSizeText(c.bytes, text, sizeof text), c.text) << c.bytes;
}

}  // namespace
