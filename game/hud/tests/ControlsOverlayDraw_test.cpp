// The controller set-up overlay's bars and text fitting, read back from the
// batches and prints they make.
#include "davade/pc/qoinputbind.h"
#include "davade/qo3d/tests/prim_capture.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/hud/ControlsOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct ControlsOverlayDrawTest : prim_capture::ScreenTest {
    void SetUp() override {
        ScreenTest::SetUp();
        ControlsOverlayResetForTests();
        ControlsOverlayDrawResetForTests();
        ApiTextResetForTests();
        ControlsOverlay.shownFade = 1.0f;
    }
    void TearDown() override {
        ControlsOverlayResetForTests();
        ControlsOverlayDrawResetForTests();
        ApiTextResetForTests();
        ScreenTest::TearDown();
    }
    // The overlay open for pads 2 and 3 (players 1 and 2), its text slots
    // named "T<slot>", fully faded in and drawn in a fresh frame.
    void DrawOpenOverlay() {
        ControlsOverlay.font = &font;
        Controls_Configure(nullptr);
        for (int32_t i = 0; i < kControlsTextSlots; ++i) {
            names[i] = "T" + std::to_string(i);
            ControlsOverlay.texts[i] = names[i].c_str();
        }
        QoInputAssignPlayerPad(0, 2);
        QoInputAssignPlayerPad(1, 3);
        Controls_Open(2, 0, -1, 0);
        ControlsOverlay.shownFade = 1.0f;
        QoPrimFrameTurnOver();
        Controls_Draw();
    }
    std::string names[kControlsTextSlots];
};

TEST_F(ControlsOverlayDrawTest, TheBarFillsItsShareOfTheBox) {
    for (float value : {100.0f, 16.0f, 0.0f}) {
        QoPrimFrameTurnOver();
        Controls_DrawBar(0.0f, 0.0f, 0.0f, 0.5f, 0.1f, 1.0f, 1.0f, value);
        const std::vector<prim_capture::Batch> batches = prim_capture::ScreenBatches();
        ASSERT_EQ(batches.size(), 5u) << "box, centre line, long ticks, short ticks, fill";
        for (const prim_capture::Batch& b : batches)
            EXPECT_EQ(b.kind, kQoPrimTypeTriStrip);
        const prim_capture::Batch& box = batches.front();
        const prim_capture::Batch& fill = batches.back();
        EXPECT_NEAR(fill.Width() / box.Width(), value / 100.0f, 1e-5f) << value;
        EXPECT_NEAR(fill.Height() / box.Height(), 0.5f, 1e-5f) << value;
        // Five long ticks (0, 4, 8, 12, 16 on both sides, 0 once) and the rest short.
        EXPECT_EQ(batches[2].vertices.size(), size_t(9 * 4 + 8 * 2));
        EXPECT_EQ(batches[3].vertices.size(), size_t(30 * 4 + 29 * 2));
    }
}

TEST_F(ControlsOverlayDrawTest, TextWiderThanItsRoomIsSqueezedNotWrapped) {
    ControlsOverlay.font = &font;
    float sx = 0.0f, sy = 0.0f;
    Controls_FitFontScale(&font, 2.5f * 0.9f, 1.0f * 0.8f, &sx, &sy);
    EXPECT_FLOAT_EQ(sy, 0.8f * 18.0f / 8.0f);
    EXPECT_FLOAT_EQ(sx, sy / 0.8f) << "a font without \"M\" takes the height rule";
    const std::string wide(60, 'W');
    for (const std::string& text : {std::string("ab"), wide}) {
        ApiTextResetForTests();
        Controls_PrintText(text.c_str(), 0.0f, 0.0f, 0.0f, 1, 2.5f, 1.0f, 0x80FFFFFFu, 1, 0.45f);
        EXPECT_EQ(ApiText_LastCall.calls, 1) << "one print, never wrapped";
        QoQFntSetScale(&font, sx, sy);
        const float width = QoQFntStrWidth(&font, text.c_str());
        const float expected = width > 0.45f ? sx * 0.45f / width : sx;
        EXPECT_FLOAT_EQ(ApiText_LastCall.xScale, expected) << text.size();
        EXPECT_FLOAT_EQ(ApiText_LastCall.yScale, sy);
    }
    EXPECT_LT(ApiText_LastCall.xScale, sx) << "the wide text was squeezed";
}

TEST_F(ControlsOverlayDrawTest, TheOpenOverlayDrawsTitleHeadersLabelsAndBothPlayersBars) {
    DrawOpenOverlay();
    const std::vector<prim_capture::Batch> batches = prim_capture::ScreenBatches();
    EXPECT_EQ(batches.size(), 10u) << "a sensitivity bar of five batches for each pad";
    // The title, the two column headers, then the first row's cells and label.
    ASSERT_GE(ApiText_LastCall.calls, kApiTextLogged);
    EXPECT_STREQ(ApiText_Log[0].text, "T2");
    EXPECT_STREQ(ApiText_Log[1].text, "T23");
    EXPECT_EQ(ApiText_Log[1].x, -0.65f);
    EXPECT_STREQ(ApiText_Log[2].text, "T24");
    EXPECT_EQ(ApiText_Log[2].x, 0.65f);
    EXPECT_STREQ(ApiText_Log[5].text, "T7");
    EXPECT_EQ(ApiText_Log[5].x, 0.0f);
    EXPECT_FLOAT_EQ(ApiText_Log[5].yScale, 0.7f * ApiText_Log[3].yScale)
        << "a label at 0.7 of its row's cells";
    // 19 binding rows of two cells and a label, the sensitivity label (its
    // cells are bars), the four command labels, the title, the headers and
    // the two bottom prompts.
    EXPECT_EQ(ApiText_LastCall.calls, 19 * 3 + 1 + 4 + 3 + 2);
    EXPECT_STREQ(ApiText_LastCall.text, "T33");
    QoInputAssignPlayerPad(0, -1);
    QoInputAssignPlayerPad(1, -1);
}

// In the game slot 0's base coordinate system is 0 (virtual-screen units);
// the overlay's bars are in clip space and its text in virtual-screen units,
// and both have to land on the screen, the title near its top.
TEST_F(ControlsOverlayDrawTest, TextAndBarsLandOnTheScreenInTheGamesCoordinateSystem) {
    QoPrimSlots[0].coordStack[0] = 0;
    // Glyphs for "T" and the digits, 6 units wide.
    QoQFntGlyph glyphs[12] = {};
    QoQFntMapEntry map[11] = {};
    for (int32_t i = 0; i < 11; ++i) {
        glyphs[i + 1] = {float(8 * i), 0.0f, 6.0f};
        map[i] = {uint16_t(i < 10 ? '0' + i : 'T'), uint16_t(i + 1)};
    }
    font.glyphs = glyphs;
    font.glyphCount = 12;
    font.map = map;
    font.mapCount = 11;
    DrawOpenOverlay();
    QoInputAssignPlayerPad(0, -1);
    QoInputAssignPlayerPad(1, -1);
    const std::vector<prim_capture::Batch> batches = prim_capture::ScreenBatches();
    ASSERT_GT(batches.size(), 10u) << "text batches besides the ten of the bars";
    // Batch centres in clip space (the fixture's font has no ascent, which
    // lifts the large title a little).
    for (size_t i = 0; i < batches.size(); ++i) {
        const prim_capture::Batch& b = batches[i];
        EXPECT_LE(std::abs(b.Left() + b.Width() / 2.0f), 1.1f) << "batch " << i;
        EXPECT_LE(std::abs(b.Top() + b.Height() / 2.0f), 1.1f) << "batch " << i;
    }
    // The first batch is the title "T2", centred at the top.
    const prim_capture::Batch& title = batches.front();
    EXPECT_NEAR(title.Left() + title.Width() / 2.0f, 0.0f, 0.05f);
    EXPECT_GT(title.Top(), 0.5f);
}

}  // namespace
