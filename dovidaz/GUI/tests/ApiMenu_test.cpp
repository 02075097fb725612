#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPages.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/ApiTextStandard.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/GUI/tests/gui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kHeldNone = 0;
constexpr uint32_t kAccept = 0x40;
constexpr uint32_t kBack = 0x20;

// The test pages' entry counts and callbacks seen, by page.
struct ApiMenuTestLog {
    std::vector<std::string> calls;
    int32_t entries[8] = {5, 5, 5, 5, 5, 5, 5, 5};
};
ApiMenuTestLog& TestLog() {
    static ApiMenuTestLog log;
    return log;
}

int32_t TestSlot(const ApiMenuPageState* s) {
    const ApiMenuPageDef* d = ApiMenu_Definition(s->definition);
    return d ? d->id : -1;
}
void TestEnter(ApiMenuPageState* s) {
    TestLog().calls.push_back("enter " + std::to_string(TestSlot(s)));
}
void TestExit(ApiMenuPageState* s) {
    TestLog().calls.push_back("exit " + std::to_string(TestSlot(s)));
}
void TestDraw(ApiMenuPageState* s) {
    const int32_t id = TestSlot(s);
    for (int32_t i = 0; i < TestLog().entries[id & 7]; ++i)
        ApiMenu_PrintEntry(s, ("entry " + std::to_string(i)).c_str(), 128);
}
void TestUpdate(ApiMenuPageState* s) {
    if (s->accept)
        TestLog().calls.push_back("accept " + std::to_string(s->row));
}

// Game pages 0-3 print TestLog().entries[id] entries; page 1 wraps, page 2
// remembers its row, page 3 moves its column on every row.
class ApiMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApiMenuResetForTests();
        ApiTextResetForTests();
        TestLog() = ApiMenuTestLog{};
        for (int32_t i = 0; i < 4; ++i)
            pages[i] = {i, TestEnter, TestDraw, TestUpdate, TestExit, -1, -1, 0, 1, 1, nullptr, 0};
        pages[1].wrap = 1;
        pages[2].rememberedRow = 0;
        ApiMenu_Register(pages, 4, 0, nullptr, 0, 0);
        ApiMenu_Reset();
    }
    void TearDown() override {
        ApiMenuResetForTests();
        ApiTextResetForTests();
    }
    // One frame: the page drawn, then updated with the pressed and held words.
    static int32_t Frame(uint32_t pressed, uint32_t held = kHeldNone, float dt = 0.05f) {
        ApiMenu_Draw(0);
        return ApiMenu_Update(held, pressed, 0, 0, dt, kAccept, kBack, 0x800, 0x100);
    }
    ApiMenuPageDef pages[4] = {};
};

// The framework's rows fill slots 0-30 with their ids; the game's follow from
// slot 32 on.
TEST_F(ApiMenuTest, TheTableHoldsTheFrameworksRowsThenTheGames) {
    const int32_t framework[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                                 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021,
                                 1022, 1023, 1024, 1026, 1027, 1028, 1030, 1031, 1029};
    for (int32_t i = 0; i < 31; ++i) {
        EXPECT_EQ(ApiMenu_Definition(i)->id, framework[i]) << i;
        EXPECT_EQ(ApiMenu_FindPage(framework[i]), i);
        EXPECT_EQ(ApiMenu_Definition(i)->rememberedRow, -1);
        EXPECT_EQ(ApiMenu_Definition(i)->guiMenu, 1);
    }
    EXPECT_EQ(ApiMenu_PageCount, 36);
    EXPECT_EQ(ApiMenu_FindPage(0), 32) << "the empty slot does not hide game page 0";
    EXPECT_EQ(ApiMenu_FindPage(1025), -1);

    // More than 96 game pages keep the first 96.
    ApiMenuRegisterBlankPagesForTests(200);
    EXPECT_EQ(ApiMenu_PageCount, kApiMenuTableSize);
    EXPECT_EQ(ApiMenu_FindPage(95), kApiMenuTableSize - 1);
    EXPECT_EQ(ApiMenu_FindPage(96), -1);
}

// A push counts the page's entries with printing suppressed, runs its enter
// callback and restarts the fade; a push of a missing id empties the current
// level; at level 9 a push replaces the top page.
TEST_F(ApiMenuTest, PushCountsEntriesAndAMissingIdEmptiesTheLevel) {
    TestLog().entries[0] = 4;
    ApiMenuPageState* s = ApiMenu_PushPage(0, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "the count prints nothing";
    EXPECT_EQ(s->rowMax, 3);
    EXPECT_EQ(s->row, 2);
    EXPECT_EQ(s->entryCounter, 4);
    EXPECT_EQ(s->pagePrivate[1], 1);
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"enter 0"}));
    EXPECT_EQ(ApiMenu_Stack.level, 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 0);
    EXPECT_EQ(ApiMenu_IsOpen(), 0) << "a game page";
    EXPECT_EQ(ApiMenu_PushPage(1, 9)->row, 0) << "a start row outside the entries";

    EXPECT_EQ(ApiMenu_PushPage(1025, 0), nullptr);
    EXPECT_EQ(ApiMenu_Stack.level, 2);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_EQ(ApiMenu_IsOpen(), 0);

    ApiMenu_Reset();
    for (int32_t i = 0; i < 12; ++i)
        ASSERT_NE(ApiMenu_PushPage(i & 1, 0), nullptr);
    EXPECT_EQ(ApiMenu_Stack.level, 9);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 1);
    ASSERT_NE(ApiMenu_PushPage(1031, 0), nullptr);
    EXPECT_EQ(ApiMenu_Stack.level, 9);
    EXPECT_EQ(ApiMenu_TopPage()->parent, ApiMenu_FindPage(1));
    EXPECT_EQ(ApiMenu_IsOpen(), 1) << "a framework page";
}

// A pop runs the exit callback, re-opens the page below with its enter
// callback and makes the back sound pending; the quiet pop does neither.
TEST_F(ApiMenuTest, PopReopensThePageBelowAndQuietPopSkipsItsEnter) {
    ApiMenu_SetSounds(11, 12, 13, 14);
    ApiMenu_PushPage(0, 3);
    ApiMenu_PushPage(1, 0);
    TestLog().calls.clear();
    ApiMenu_PopPage();
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"exit 1", "enter 0"}));
    EXPECT_EQ(ApiMenu_TopPage()->row, 3);
    EXPECT_EQ(ApiMenu_Settings.pendingSound, 13);
    EXPECT_EQ(ApiMenu_Stack.levels[2].definition, -1);

    ApiMenu_PushPage(1, 0);
    TestLog().calls.clear();
    ApiMenu_Settings.pendingSound = -1;
    ApiMenu_PopPageQuiet();
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"exit 1"}));
    EXPECT_EQ(ApiMenu_Settings.pendingSound, -1);
    ApiMenu_PopPage();
    ApiMenu_PopPage();  // at level 0: nothing
    EXPECT_EQ(ApiMenu_Stack.level, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
}

// Holding down on a 5-entry page moves the row on the press, after 0.5 s,
// then every 0.1 s, and stops at the last row.
TEST_F(ApiMenuTest, HeldDownRepeatsAfterHalfASecondThenEveryTenth) {
    ApiMenuPageState* s = ApiMenu_PushPage(0, 0);
    Frame(0);
    std::vector<int32_t> moves;
    float t = 0.05f;  // the press frame's time counts: the key is held on it
    Frame(kApiMenuDown, kApiMenuDown, 0.05f);
    moves.push_back(s->row);
    for (int32_t frame = 0; frame < 20; ++frame) {
        const int16_t before = s->row;
        Frame(0, kApiMenuDown, 0.05f);
        t += 0.05f;
        if (s->row != before)
            moves.push_back(int32_t(t * 100.0f + 0.5f));
    }
    // Row 1 at the press; then at 0.50 s, 0.60 s and 0.70 s; row 4 is the last.
    EXPECT_EQ(moves, (std::vector<int32_t>{1, 50, 60, 70}));
    EXPECT_EQ(s->row, 4);
}

// Opposite directions cancel; accept is ignored on a page's first update
// and on the frame the selection moves; with wrap, up from the first row
// goes to the last.
TEST_F(ApiMenuTest, OppositesCancelAndAcceptWaitsForASettledSelection) {
    ApiMenuPageState* s = ApiMenu_PushPage(1, 0);
    Frame(kAccept);
    EXPECT_TRUE(TestLog().calls.size() == 1) << "only the enter: the first update ignores accept";
    TestLog().calls.clear();
    Frame(kApiMenuUp | kApiMenuDown);
    EXPECT_EQ(s->row, 0);
    Frame(kApiMenuUp | kAccept);
    EXPECT_EQ(s->row, 4) << "wrapped";
    EXPECT_EQ(s->accept, 0) << "the selection moved on this frame";
    EXPECT_TRUE(TestLog().calls.empty());
    Frame(kAccept);
    EXPECT_EQ(TestLog().calls, (std::vector<std::string>{"accept 4"}));

    // Without a draw this frame the update does nothing.
    ApiMenu_Settings.drawnThisFrame = 0;
    TestLog().calls.clear();
    EXPECT_EQ(ApiMenu_Update(0, kAccept, 0, 0, 0.05f, kAccept, kBack, 0, 0), 0);
    EXPECT_TRUE(TestLog().calls.empty());
}

// On the save slot page, row 0 is a grid of rows of three: from column 1
// down moves to column 4, down again to row 1.
TEST_F(ApiMenuTest, TheSlotPagesMoveInRowsOfThree) {
    ApiMenu_Pages[0].draw = TestDraw;  // page 1000 prints five entries here
    ApiMenuPageState* s = ApiMenu_PushPage(1000, 0);
    ASSERT_NE(s, nullptr);
    s->columnMax = 5;
    s->column = 1;
    Frame(0);
    Frame(kApiMenuDown);
    EXPECT_EQ(s->row, 0);
    EXPECT_EQ(s->column, 4);
    Frame(kApiMenuDown);
    EXPECT_EQ(s->row, 1);
    Frame(kApiMenuUp);
    Frame(kApiMenuUp);
    EXPECT_EQ(s->column, 1);
}

// A remembered row survives closing and reopening; a page that does not
// remember opens at the start row or at 0.
TEST_F(ApiMenuTest, ARememberedRowSurvivesReopening) {
    ApiMenuPageState* s = ApiMenu_PushPage(2, 0);
    Frame(0);
    Frame(kApiMenuDown);
    Frame(kApiMenuDown);
    ASSERT_EQ(s->row, 2);
    ApiMenu_PopPage();
    EXPECT_EQ(ApiMenu_PushPage(2, -1)->row, 2);
    ApiMenu_PopPage();
    EXPECT_EQ(ApiMenu_PushPage(2, 4)->row, 4) << "a valid start row wins";
    ApiMenu_PopPage();
    EXPECT_EQ(ApiMenu_PushPage(0, -1)->row, 0);
}

// A timed redirect holds navigation until its time has run, then pushes its
// page.
TEST_F(ApiMenuTest, ATimedRedirectPushesItsPageWhenTheTimeHasRun) {
    ApiMenuPageState* s = ApiMenu_PushPage(0, 0);
    s->redirectPage = 1;
    s->redirectDuration = 0.12f;
    Frame(0);
    Frame(kApiMenuDown);
    EXPECT_EQ(s->row, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 0);
    Frame(0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 1);
}

// Entries: the selected one in highlight A or B by the blink, others in the
// override or the entry colour, the alpha capped at 128; each entry moves
// down one line step; entries outside the row limits only advance.
TEST_F(ApiMenuTest, EntriesTakeTheirColourAndPlace) {
    ApiMenuPageState s{};
    s.rowMax = 2;
    s.row = 1;
    s.entryY = 0.5f;
    ApiMenu_BlinkOn = 1;
    ApiMenu_PrintEntry(&s, "plain", 200);
    EXPECT_STREQ(ApiText_LastCall.text, "plain");
    EXPECT_EQ(ApiText_LastCall.colour[0], 255);
    EXPECT_EQ(ApiText_LastCall.colour[1], 191);
    EXPECT_EQ(ApiText_LastCall.colour[3], 128);
    EXPECT_FLOAT_EQ(ApiText_LastCall.y, 0.5f);
    EXPECT_FLOAT_EQ(ApiText_LastCall.width, kApiMenuEntryWrap);
    ApiMenu_PrintEntry(&s, "selected", 100);
    EXPECT_EQ(ApiText_LastCall.colour[1], 255);
    EXPECT_FLOAT_EQ(ApiText_LastCall.y, 0.5f + kApiMenuLineStep);
    ApiMenu_BlinkOn = 0;
    s.entryCounter = 1;
    ApiMenu_PrintEntry(&s, "selected", 100);
    EXPECT_EQ(ApiText_LastCall.colour[1], 175);
    ApiMenu_SetEntryColour({1, 2, 3});
    ApiMenu_PrintEntry(&s, "override", 100);
    EXPECT_EQ(ApiText_LastCall.colour[2], 3);
    const int32_t calls = ApiText_LastCall.calls;
    ApiMenu_PrintEntry(&s, "outside", 100);
    EXPECT_EQ(ApiText_LastCall.calls, calls);
    EXPECT_EQ(s.entryCounter, 4);
    EXPECT_EQ(ApiMenu_Settings.overrideOn, 0);
}

// The draw centres the list, prints the title and, from menu time 0.3, the
// page's prompts right-aligned in the message colour.
TEST_F(ApiMenuTest, DrawCentresTheListAndAddsTheTitleAndPrompts) {
    TestLog().entries[0] = 3;
    ApiMenuPageState* s = ApiMenu_PushPage(0, 0);
    ApiMenu_Draw(7);
    EXPECT_EQ(s->drawArgument, 7);
    EXPECT_EQ(ApiText_Log[0].y, -kApiMenuLineStep);
    EXPECT_EQ(ApiText_LastCall.calls, 3) << "no prompts before menu time 0.3";
    ApiMenu_Update(0, 0, 0, 0, 0.05f, kAccept, kBack, 0, 0);
    ApiTextResetForTests();
    ApiMenu_SetTitle("Title");
    ApiMenu_DrawTitle();
    EXPECT_STREQ(ApiText_LastCall.text, "Title");
    EXPECT_FLOAT_EQ(ApiText_LastCall.y, 0.8f);
    ApiTextResetForTests();
    ApiMenu_Draw(0);
    ASSERT_EQ(ApiText_LastCall.calls, 5);
    EXPECT_STREQ(ApiText_Log[3].text, "Select [[accept]]");
    EXPECT_STREQ(ApiText_Log[4].text, "Back [[back]]");
    EXPECT_EQ(ApiText_Log[4].colour[0], 251);
    EXPECT_EQ(ApiText_Log[4].colour[3], 128);
    EXPECT_EQ(ApiText_Log[4].justify, 12);
}

// The prompt bar: only Back right-aligned is one line with its right edge at
// 0.85 and bottom at about -0.985; all three left-aligned stack upwards.
TEST_F(ApiMenuTest, ThePromptBarStacksItsLinesUpwards) {
    ApiMenu_DrawPromptBar(0, 1, 1, 1, 2, 3, 4);
    ASSERT_EQ(ApiText_LastCall.calls, 1);
    EXPECT_STREQ(ApiText_LastCall.text, "Back [[back]]");
    EXPECT_FLOAT_EQ(ApiText_LastCall.x, 0.85f);
    EXPECT_NEAR(ApiText_LastCall.y, -0.985f, 0.001f);
    EXPECT_FLOAT_EQ(ApiText_LastCall.xScale, 0.4f);

    ApiTextResetForTests();
    ApiMenu_DrawPromptBarEx(1, 1, 1, 0, 1, 2, 3, 4);
    ASSERT_EQ(ApiText_LastCall.calls, 3);
    const char* texts[] = {"[[accept]] Select", "[[back]] Back", nullptr};
    const float ys[] = {-0.815f, -0.90f, -0.985f};
    for (int32_t i = 0; i < 3; ++i) {
        if (texts[i]) {
            EXPECT_STREQ(ApiText_Log[i].text, texts[i]);
        }
        EXPECT_NEAR(ApiText_Log[i].y, ys[i], 0.001f) << i;
        EXPECT_FLOAT_EQ(ApiText_Log[i].x, -0.85f);
        EXPECT_EQ(ApiText_Log[i].justify, 6);
    }
    // The Adjust prompt carries the Select text with the pad icons.
    const std::string adjust = ApiText_Log[2].text;
    EXPECT_NE(adjust.find("Select"), std::string::npos);
    EXPECT_NE(adjust.find("[[padleft]]"), std::string::npos);
    EXPECT_NE(adjust.find("[[padright]]"), std::string::npos);
}

TEST_F(ApiMenuTest, ControlNamesNameBothPlayersOneOrNone) {
    EXPECT_STREQ(ApiText_ControlName(0, 0, 0), "???");
    const std::string both = ApiText_ControlName(0, 1, 1);
    const size_t one = both.find(" (1)/");
    ASSERT_NE(one, std::string::npos) << both;
    EXPECT_EQ(both.substr(both.size() - 4), " (2)");
    const std::string first = ApiText_ControlName(0, 1, 0);
    EXPECT_EQ(first, both.substr(0, one));
    EXPECT_LT(std::string(ApiText_ControlName(0, 1, 1)).size(), size_t(kApiTextControlNameBytes));
}

struct ApiMenuGui : gui_test::GUITest {};

TEST_F(ApiMenuGui, GuiPromptsShowSelectOrAdjust) {
    PageCollection* collection = gui_test::AddCollection();
    GUIPage* page = gui_test::AddPage(collection, "VideoSettings");
    GUIDrawObject* select = gui_test::Add(page, "SelectPrompt");
    GUIDrawObject* adjust = gui_test::Add(page, "AdjustPrompt");
    ApiMenu_ShowGuiPrompts(page, 1);
    EXPECT_EQ(select->VisibilityOverride(), 0);
    EXPECT_EQ(adjust->VisibilityOverride(), 1);
    ApiMenu_ShowGuiPrompts(page, 0);
    EXPECT_EQ(select->VisibilityOverride(), 1);
    EXPECT_EQ(adjust->VisibilityOverride(), 0);
    ApiMenu_ShowGuiPrompts(page, 6);
    EXPECT_EQ(adjust->VisibilityOverride() & 3, 2) << "the low two bits";
    ApiMenu_ShowGuiPrompts(nullptr, 1);
}

}  // namespace

namespace {

int32_t g_apiMenuTestGuiCalls = 0;

// A page that names a GUI page shows it when it opens; its draw and update
// callbacks are not run.
TEST_F(ApiMenuGui, APageNamingAGuiPageShowsItInstead) {
    GUIPage* shown = gui_test::AddPage(gui_test::AddCollection(), "MenuGuiPage", 3);
    ApiMenuResetForTests();
    g_apiMenuTestGuiCalls = 0;
    const ApiMenuPageDef def = {7,
                                nullptr,
                                [](ApiMenuPageState*) { ++g_apiMenuTestGuiCalls; },
                                [](ApiMenuPageState*) { ++g_apiMenuTestGuiCalls; },
                                nullptr,
                                -1,
                                -1,
                                0,
                                0,
                                0,
                                "MenuGuiPage",
                                0};
    ApiMenu_Register(&def, 1, 0, nullptr, 0, 0);
    ApiMenu_Reset();
    ASSERT_NE(ApiMenu_PushPage(7, 0), nullptr);
    EXPECT_EQ(g_gameGUIThing->engine.LayerPage(3), shown);
    ApiMenu_Draw(0);
    ApiMenu_Update(0, 0x40, 0, 0, 0.05f, 0x40, 0x20, 0, 0);
    EXPECT_EQ(g_apiMenuTestGuiCalls, 0);
    ApiMenuResetForTests();
}

}  // namespace
