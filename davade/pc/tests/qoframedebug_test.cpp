// The frame end's debug pass: the command-line switches of the debug
// displays, the pass it places over view 0, and a rendered frame that shows
// the frame bar.
#include "davade/pc/qoframedebug.h"

#include "davade/pc/qoentry.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qorenderthread.h"
#include "davade/qo3d/qodebugpanels.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qofont.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrbuildpass.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qo3d/tests/screen_replay.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qooverlay.h"
#include "davade/qofile/qofilestats.h"

#include <string>
#include <vector>

namespace {

struct DebugSwitches : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        QoEntryResetForTests();
        QoFrameDebugResetForTests();
        QoTimeBarResetForTests();
        QoMemResetForTests();
    }
    static std::vector<std::string> Parse(const char* line) {
        static std::vector<char> text;
        text.assign(line, line + std::char_traits<char>::length(line) + 1);
        QoParseCommandLine(text.data());
        std::vector<std::string> words;
        for (int i = 1; i < QoArgc; ++i)
            words.push_back(QoArgv[i]);
        return words;
    }
};

TEST_F(DebugSwitches, WordsSwitchTheDisplaysOnAndAreConsumed) {
    EXPECT_EQ(Parse("-timebars:3 level -MemViewer -FILESTATS -OverBudget -ExposurePanel"),
              (std::vector<std::string>{"level"}));
    EXPECT_EQ(QoTimeBarMode, 3);
    EXPECT_TRUE(QoTimeBarFrameBarOn);
    EXPECT_EQ(QoTimeBarOverBudget, 1);
    EXPECT_EQ(g_qoMemTree.display, 1);
    EXPECT_EQ(g_qoMemTree.enabled, 1);
    EXPECT_TRUE(QoFileStatsOn());
    EXPECT_EQ(QoExposurePanelShown, 1);
    EXPECT_EQ(QoOcclusionPanelHidden, 1);

    ResetAll();
    // A mode outside 0 to 4 is consumed and ignored.
    EXPECT_EQ(Parse("-TimeBars:7 -TimeBars:12 -OcclusionPanel x"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(QoTimeBarMode, 0);
    EXPECT_FALSE(QoTimeBarFrameBarOn);
    EXPECT_EQ(QoOcclusionPanelHidden, 0);
    EXPECT_EQ(QoOccluderDisplayOn, 0);
    Parse("-Occluders");
    EXPECT_EQ(QoOccluderDisplayOn, 1);
}

// The frame bar drawn by the frame end, handed to the render thread in view
// 0's overlay slot and rendered: its bar's pixels are in the frame.
class DebugPass : public mtl_test::MtlShaderTest {
protected:
    std::vector<uint8_t> block = std::vector<uint8_t>(1 << 14);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    uintptr_t end = cursor + block.size();

    void SetUp() override {
        MtlShaderTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        QoMtlShutdown();
        MtlShaderTest::TearDown();
    }
    static void Reset() {
        QoFrameResetForTests();
        QoRenderThreadResetForTests();
        QoEngineViewResetForTests();
        QoRndrBuildPassResetForTests();
        QoRndrPassResetForTests();
        QoFrameDebugResetForTests();
        QoTimeBarResetForTests();
        QoFontResetForTests();
        QoPrimSlotsResetForTests();
        QoPrimResetForTests();
        QoViewResetForTests();
    }
};

TEST_F(DebugPass, NothingWhileEveryDisplayIsOff) {
    StartShaders(64, 32, 6);
    QoPrimInit();
    QoTimeBarInit();
    QoFrameDebugPass();
    EXPECT_EQ(QoRndrFramePassCount(), 0);
    EXPECT_EQ(QoEngineViewBuildSlots(0)[kQoViewSlotOverlay], nullptr);
}

TEST_F(DebugPass, AFrameShowsTheFrameBar) {
    constexpr uint32_t kWidth = 128, kHeight = 64;
    StartShaders(kWidth, kHeight, 6);
    QoPrimInit();
    QoQFntInit(&cursor, &end);
    QoTimeBarInit();
    QoTimeBarFrameBarOn = true;
    QoTimeBarMode = 2;
    // What the frame wrote: section 0 took 1/60 s (200 layout pixels).
    QoTimeBarSection& s = QoTimeBarTable[0]->sections[0];
    s.totalUs[1 - s.selector] = 16667;
    s.pairs[1 - s.selector] = 1;

    QoFrameBegin();
    QoFrameEnd();  // the debug pass exchanges the copies and draws
    EXPECT_EQ(s.totalUs[s.selector], 16667);
    QoRenderFrame();
    // The render section holds the render thread's time of the frame.
    const QoTimeBarSection& render = QoTimeBarTable[0]->sections[kQoTimeBarRenderColumn];
    EXPECT_EQ(render.pairs[1 - render.selector], 1);

    // The bar covers layout x 60 to 260 and y 19 to 27.5 of 640 x 224: pixels
    // 12 to 51 of rows 6 and 7, in section 0's colour (red). Its text is too
    // small at this size to light a pixel; nothing else is drawn.
    const std::vector<uint32_t> pixels = screen_replay::Pixels(kWidth, kHeight);
    int red = 0, other = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + x] & 0xFFFFFFu;
            if (x >= 12 && x < 52 && (y == 6 || y == 7))
                red += p == 0xFE0000u;
            else
                other += p != 0;
        }
    EXPECT_EQ(red, 80);
    EXPECT_EQ(other, 0);
}

}  // namespace
