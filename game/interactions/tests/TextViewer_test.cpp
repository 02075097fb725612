// The text viewer: the selected message of the message list on the HUD, the
// game text list page's scrolling and drawing, and the menu pages' own fonts.
#include "game/interactions/TextViewer.h"

#include "game/flow/MessageList.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/PlayerPads.h"

#include "davade/pc/qopad.h"
#include "davade/qo3d/qofont.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/tests/menu_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Answers for one token and turns down the rest. A capacity under 2 is refused because "A" needs a
// second byte for its terminator.
bool TextViewerTestToken(const char* token, char* dest, int32_t capacity) {
    if (std::strcmp(token, "[JUMP]") != 0 || capacity < 2)
        return false;
    std::strcpy(dest, "A");
    return true;
}

// The viewer, message list, menu and fonts under test keep their state in globals, so the fixture
// resets them on both sides of a test. The page states are locals of each test and need no reset.
class TextViewerTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Table tests also call this between rows, so a row never sees the selection, calls or pads of
    // the row before. It leaves texts and marks alone; Texts() writes those afresh.
    void Reset() {
        TextViewerResetForTests();
        MessageListResetForTests();
        ApiTextResetForTests();
        ApiMenuResetForTests();
        menu_test::RecordEntries();
        GameClocksResetForTests();
        PlayerPadsResetForTests();
        ZuboapiTextResetForTests();
        QoFontResetForTests();
        QoTextSetButtonTokenHook(nullptr);
        // HoldJump points this global at the fixture's own padList. Left set, it would outlive the
        // fixture and dangle in the next test.
        Game_Pads = nullptr;
        // Replacing each pad releases a button that HoldJump pressed, and fills padList, which
        // must hold valid pointers before Game_Pads is set to it.
        for (int32_t i = 0; i < 2; ++i) {
            engine[i] = QoPad{};
            padList[i] = &engine[i];
        }
    }
    // The game texts: count texts, the marked ones with their bit set.
    void Texts(const char* const* list, int32_t count, uint32_t marked) {
        // Stores the pointers only, so the strings must live until the last draw. The loop stops
        // at kTexts but the global count is taken as given, so callers pass 64 at most.
        for (int32_t i = 0; i < count && i < kTexts; ++i)
            texts[i] = list[i];
        // Bit i marks text i, so 0x2 marks text 1 alone. Only the first word is written; the
        // second keeps its zeros, and texts from 32 up are unmarked.
        marks[0] = marked;
        g_zuboapiText.texts = texts;
        g_zuboapiText.marks = marks;
        g_zuboapiText.count = count;
    }
    // player is an index into the two pads, 0 or 1. The press stays until the next Reset.
    void HoldJump(int32_t player) {
        Game_Pads = padList;
        engine[player].state.buttons = 0x40;
    }

    // Goes with the size of marks: two words of 32 bits give one bit to each of the 64 texts.
    static constexpr int32_t kTexts = 64;
    // The global text table points straight at this array and at marks, so they are fixture
    // members and not locals of Texts().
    const char* texts[kTexts] = {};
    uint32_t marks[2] = {};
    QoPad engine[2] = {};
    QoPad* padList[2] = {};
};

// ---- The selected message ------------------------------------------------------

TEST_F(TextViewerTest, SelectTakesOnlyAnIndexAboveZeroWithATextThere) {
    // Entries 1 and 3 can be chosen, 2 holds an empty text and 7 is left unfilled, which gives the
    // rows below both kinds of missing text.
    MessageList_Set(1, "first");
    MessageList_Set(2, "");
    MessageList_Set(3, "third");
    EXPECT_EQ(TextViewer_Selected, -1) << "none at start";
    struct Case {
        int32_t index;
        int32_t expected;
    };
    // The rows build on each other with no reset between them: once 3 is taken, the refused 0 and
    // 2 must still read 3, until 1 replaces it. Reordering them changes the expected values.
    const Case cases[] = {
        {0, -1},                    // zero changes nothing
        {-4, -1},                   // nor a negative index
        {2, -1},                    // an empty text
        {7, -1},                    // an entry never filled
        {kMessageListMax + 1, -1},  // past the list
        {3, 3},                     // taken
        {0, 3},                     // and kept against a bad one
        {2, 3},
        {1, 1},
    };
    for (const Case& c : cases) {
        TextViewer_Select(c.index);
        EXPECT_EQ(TextViewer_Selected, c.expected) << "index " << c.index;
    }
}

// Index 0 is refused on writing and reads as null, which fits the viewer taking only indices above
// zero. The upper bound is inclusive: kMessageListMax itself is a usable entry.
TEST_F(TextViewerTest, MessageListKeepsIndicesOneToItsSize) {
    EXPECT_FALSE(MessageList_Set(0, "x"));
    EXPECT_FALSE(MessageList_Set(kMessageListMax + 1, "x"));
    EXPECT_TRUE(MessageList_Set(kMessageListMax, "last"));
    EXPECT_STREQ(MessageList_Get(kMessageListMax), "last");
    EXPECT_EQ(MessageList_Get(0), nullptr);
    EXPECT_EQ(MessageList_Get(-1), nullptr);
    EXPECT_EQ(MessageList_Get(kMessageListMax + 1), nullptr);
    MessageList_Clear();
    EXPECT_EQ(MessageList_Get(kMessageListMax), nullptr);
}

TEST_F(TextViewerTest, DrawSelectedPrintsTheMessageInItsPlaceAndColour) {
    TextViewer_DrawSelected(1.0f);
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "nothing selected";

    // The accented letter takes two bytes in UTF-8, so a conversion that handled bytes singly
    // would show up in the printed text.
    MessageList_Set(4, "Caf\xC3\xA9 open");
    TextViewer_Select(4);
    // A fade of 0.5 should give alpha 64, half of the full 128.
    TextViewer_DrawSelected(0.5f);
    ASSERT_EQ(ApiText_LastCall.calls, 1);
    const ApiTextCall& c = ApiText_LastCall;
    EXPECT_STREQ(c.text, "Caf\xC3\xA9 open") << "the wide text goes back to the same UTF-8";
    EXPECT_FLOAT_EQ(c.x, -0.85f);
    EXPECT_FLOAT_EQ(c.y, 0.175f);
    EXPECT_FLOAT_EQ(c.depth, 1.0f);
    EXPECT_FLOAT_EQ(c.xScale, 0.79f);
    EXPECT_FLOAT_EQ(c.yScale, 0.79f);
    EXPECT_FLOAT_EQ(c.width, 1.7f);
    EXPECT_EQ(c.lineSettings, 1);
    EXPECT_EQ(c.colour[0], 0x7F);
    EXPECT_EQ(c.colour[1], 0x5F);
    EXPECT_EQ(c.colour[2], 0x00);
    EXPECT_EQ(c.colour[3], 64);

    // The entry emptied after the choice: nothing is printed.
    MessageList_Set(4, nullptr);
    TextViewer_DrawSelected(1.0f);
    EXPECT_EQ(ApiText_LastCall.calls, 1);
}

// Alpha is the fade times 128 with the fraction dropped: 0.999 gives 127.87 and so 127, 0.3 gives
// 38.4 and so 38. Values outside the range are held to 0 or 128, and a NaN, which fails every
// ordered comparison, must come out as 0.
TEST_F(TextViewerTest, DrawSelectedAlphaIsTheTruncatedFadeTakenInZeroToOne) {
    MessageList_Set(1, "m");
    TextViewer_Select(1);
    struct Case {
        float fade;
        uint8_t alpha;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.999f, 127},
        {1.0f, 128},
        {0.3f, 38},
        {-2.0f, 0},
        {5.0f, 128},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& k : cases) {
        TextViewer_DrawSelected(k.fade);
        EXPECT_EQ(ApiText_LastCall.colour[3], k.alpha) << "fade " << k.fade;
    }
}

TEST_F(TextViewerTest, DrawSelectedTakesTheHudFontAndBoundsALongOrBrokenMessage) {
    // The font writes its current scale through these pointers, which lets the test read back what
    // the print set.
    float sx = 0.0f, sy = 0.0f;
    QoQFnt hud{};
    hud.glyphHeight = 18.0f;
    hud.spaceWidth = 3.0f;
    hud.scaleX = &sx;
    hud.scaleY = &sy;
    ApiText_SetMainFont(&hud);

    // Far longer than the wide buffer, and ending in a cut UTF-8 sequence.
    std::string text(5000, 'w');
    // These are the first two bytes of a three-byte sequence, so the decoder meets the end of the
    // string before the character is complete.
    text += "\xE2\x82";
    MessageList_Set(9, text.c_str());
    TextViewer_Select(9);
    TextViewer_DrawSelected(1.0f);
    EXPECT_EQ(QoQFntGetCurrent(), &hud) << "the HUD font is current";
    EXPECT_FLOAT_EQ(sy, 0.79f * 0.5f) << "the print's own scale, y halved";
    ASSERT_EQ(ApiText_LastCall.calls, 1);
    // Shows that the recorded text fills its buffer up to the terminator. It does not measure how
    // much was printed, since the record itself cuts the text.
    EXPECT_EQ(std::strlen(ApiText_LastCall.text), sizeof ApiText_LastCall.text - 1);
}

// ---- The list page's input ---------------------------------------------------------

TEST_F(TextViewerTest, ScrollMovesByFiveAndWrapsOnlyWithJumpHeld) {
    // A step that passes a bound lands on the opposite bound, with no remainder carried: 38 + 5 =
    // 43 is past 40 and gives 0, while 35 + 5 = 40 is still inside. The row is the new scroll less
    // the minimum, so 20 + 5 = 25 over a minimum of 10 gives row 15.
    struct Case {
        const char* what;
        int16_t scroll, low, high;
        int32_t up, down, jumpPlayer;  // -1: no pad holds jump
        int16_t scrollAfter, rowAfter;
    };
    const Case cases[] = {
        {"down", 10, 0, 40, 0, 1, 0, 15, 15},
        {"up", 10, 0, 40, 1, 0, 0, 5, 5},
        {"up from the minimum wraps to the maximum", 0, 0, 40, 1, 0, 0, 40, 40},
        {"up below the minimum wraps", 3, 0, 40, 1, 0, 1, 40, 40},
        {"down past the maximum wraps to the minimum", 38, 0, 40, 0, 1, 0, 0, 0},
        {"down onto the maximum stays", 35, 0, 40, 0, 1, 0, 40, 40},
        {"the row counts from the minimum", 20, 10, 60, 0, 1, 0, 25, 15},
        {"player 2's pad", 10, 0, 40, 0, 1, 1, 15, 15},
        {"no jump held", 10, 0, 40, 0, 1, -1, 10, -1},
        {"a maximum below the minimum", 10, 20, 5, 0, 1, 0, 10, -1},
    };
    for (const Case& c : cases) {
        Reset();
        // With -1, Game_Pads stays null from Reset, so the "no jump held" row also covers input
        // with no pad list at all.
        if (c.jumpPlayer >= 0)
            HoldJump(c.jumpPlayer);
        ApiMenuPageState page{};
        page.scroll = c.scroll;
        page.scrollMin = c.low;
        page.scrollMax = c.high;
        // -1 is a value no accepted scroll produces, so a row still at -1 afterwards proves the
        // page was left untouched.
        page.selectedRow = -1;
        page.up = c.up;
        page.down = c.down;
        TextList_Scroll(&page);
        EXPECT_EQ(page.scroll, c.scrollAfter) << c.what;
        EXPECT_EQ(page.selectedRow, c.rowAfter) << c.what;
    }
    // A null page must simply return; there is nothing to check but that the call survives.
    TextList_Scroll(nullptr);
}

TEST_F(TextViewerTest, BackClosesThePageBeforeAnyScroll) {
    // A page has to be on the stack first, otherwise the depth of 0 checked below would hold
    // without any close.
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    ASSERT_NE(ApiMenu_PushPage(37, -1), nullptr);
    HoldJump(0);
    ApiMenuPageState page{};
    page.scrollMax = 40;
    // Back and down are set together while jump is held. If back did not end the step, the scroll
    // would read 5 and not 0.
    page.back = 1;
    page.down = 1;
    TextList_Scroll(&page);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(page.scroll, 0);
}

// ---- The list page's drawing ----------------------------------------------------------

TEST_F(TextViewerTest, DrawListsEveryTextWithItsNumberRowByRow) {
    const char* list[] = {"zero", "one [JUMP]", "two"};
    Texts(list, 3, 0x1);
    QoTextSetButtonTokenHook(TextViewerTestToken);
    ApiMenu_TextColour = {10, 20, 30};
    ApiMenu_Text.lineHeight = 0.05f;
    ApiMenu_Text.scale[0] = 0.9f;
    ApiMenu_Text.scale[1] = 1.1f;
    ApiMenuPageState page{};
    page.selectedRow = -1;
    TextList_Draw(&page);

    // The numbers fit together as 2 lines of 0.05 for a spacing of 0.1, and the rows below step by
    // that same 0.1.
    EXPECT_FLOAT_EQ(page.rowHeight, 2.0f);
    EXPECT_FLOAT_EQ(page.rowSpacing, 0.1f);
    EXPECT_FLOAT_EQ(page.firstRowOffset, -0.75f);
    EXPECT_EQ(menu_test::Entries().calls, 3) << "one blank line a text";
    EXPECT_STREQ(menu_test::Entries().text, "");
    // Each text prints twice, number first, so text i has its number at log entry 2i and its words
    // at 2i + 1. The other drawing tests index the log the same way.
    ASSERT_EQ(ApiText_LastCall.calls, 6);
    const char* numbers[] = {"0", "1", "2"};
    const char* prepared[] = {"zero", "one A", "two"};
    for (int32_t i = 0; i < 3; ++i) {
        const ApiTextCall& n = ApiText_Log[2 * i];
        const ApiTextCall& t = ApiText_Log[2 * i + 1];
        EXPECT_STREQ(n.text, numbers[i]);
        // The number ends at -0.76 and the text starts at -0.74, so numbers of any length grow
        // leftwards, away from the text.
        EXPECT_FLOAT_EQ(n.x, -0.76f);
        EXPECT_EQ(n.justify, 2) << "the number ends at its x";
        EXPECT_STREQ(t.text, prepared[i]) << "button tokens expanded";
        EXPECT_FLOAT_EQ(t.x, -0.74f);
        EXPECT_FLOAT_EQ(n.y, -0.75f + 0.1f * float(i));
        EXPECT_FLOAT_EQ(t.y, n.y);
        EXPECT_FLOAT_EQ(t.xScale, 0.6f);
        EXPECT_EQ(t.lineSettings, 1);
    }
    // Text 0 is marked: the menu's colour; the others red.
    EXPECT_EQ(ApiText_Log[1].colour[0], 10);
    EXPECT_EQ(ApiText_Log[1].colour[1], 20);
    EXPECT_EQ(ApiText_Log[1].colour[2], 30);
    EXPECT_EQ(ApiText_Log[3].colour[0], 255);
    EXPECT_EQ(ApiText_Log[3].colour[1], 0);
    EXPECT_EQ(ApiText_Log[3].colour[2], 0);
    EXPECT_FLOAT_EQ(ApiMenu_Text.scale[0], 0.9f) << "the menu's scale put back";
    EXPECT_FLOAT_EQ(ApiMenu_Text.scale[1], 1.1f);
}

TEST_F(TextViewerTest, DrawShowsOnlyTheRowsInsideTheWindow) {
    const char* list[kTexts];
    for (const char*& t : list)
        t = "text";
    Texts(list, 40, 0);
    ApiMenu_Text.lineHeight = 0.05f;
    ApiMenuPageState page{};
    page.scroll = 10;
    TextList_Draw(&page);
    // y = -0.75 + (i - 10) x 0.1 lies in [-1.25, 1.25) for i = 5 to 29.
    EXPECT_EQ(menu_test::Entries().calls, 40);
    // Twenty-five rows of two prints each. The blank lines above still count all 40 texts, in view
    // or not.
    EXPECT_EQ(ApiText_LastCall.calls, 2 * 25);
    EXPECT_STREQ(ApiText_Log[0].text, "5");
    // The lower edge belongs to the window: text 5 sits at -0.75 - 0.5 = -1.25 and is drawn, while
    // text 30 at 1.25 is not.
    EXPECT_FLOAT_EQ(ApiText_Log[0].y, -1.25f);

    // A busy menu layer draws no row, and the blank lines still run.
    Reset();
    // Reset has emptied the global text table, so it is filled again; without this the draw would
    // list nothing for the wrong reason.
    Texts(list, 40, 0);
    PlayerPad_Words.menuBusy = 1;
    TextList_Draw(&page);
    EXPECT_EQ(menu_test::Entries().calls, 40);
    EXPECT_EQ(ApiText_LastCall.calls, 0);
}

TEST_F(TextViewerTest, DrawWithoutTheGameTextsListsNothing) {
    ApiMenuPageState page{};
    TextList_Draw(&page);
    EXPECT_EQ(menu_test::Entries().calls, 0);
    EXPECT_EQ(ApiText_LastCall.calls, 0);
    const char* list[] = {"a"};
    Texts(list, 1, 0);
    // The text pointers stay valid here, so only the count can stop the listing.
    g_zuboapiText.count = -5;
    TextList_Draw(&page);
    EXPECT_EQ(ApiText_LastCall.calls, 0) << "a negative count is none";
    TextList_Draw(nullptr);
}

TEST_F(TextViewerTest, SelectedRowColoursFollowTheBlinkAndTheFade) {
    // For a marked row the fade blends the highlight towards the text colour: at 0.5, red goes
    // from 200 to midway to 10, which is 105, and green and blue give 60 and 15. A fade of 3
    // counts as 1 and leaves the plain text colour. An unmarked row uses fixed colours and only
    // follows the blink.
    struct Case {
        const char* what;
        bool marked;
        int32_t blink;
        float fade;
        uint8_t r, g, b;
    };
    // Text colour (10, 20, 30); highlights (200, 100, 0) and (0, 100, 200).
    const Case cases[] = {
        {"unmarked, blink on", false, 1, 0.0f, 255, 255, 255},
        {"unmarked, blink off", false, 0, 0.0f, 255, 0xBF, 0},
        {"unmarked ignores the fade", false, 0, 0.5f, 255, 0xBF, 0},
        {"marked, blink on: highlight 0", true, 1, 0.0f, 200, 100, 0},
        {"marked, blink off: highlight 1", true, 0, 0.0f, 0, 100, 200},
        {"marked, half faded", true, 1, 0.5f, 105, 60, 15},
        {"marked, fully faded", true, 0, 3.0f, 10, 20, 30},
    };
    for (const Case& c : cases) {
        Reset();
        const char* list[] = {"a", "b"};
        // 0x2 marks text 1, the row selected below; text 0 stays unmarked in all the cases.
        Texts(list, 2, c.marked ? 0x2 : 0);
        ApiMenu_TextColour = {10, 20, 30};
        ApiMenu_Text.highlight[0] = {200, 100, 0};
        ApiMenu_Text.highlight[1] = {0, 100, 200};
        ApiMenu_Text.fade = c.fade;
        GameClock_Values.blink = c.blink;
        ApiMenuPageState page{};
        page.selectedRow = 1;
        TextList_Draw(&page);
        ASSERT_EQ(ApiText_LastCall.calls, 4) << c.what;
        const ApiTextCall& t = ApiText_Log[3];
        EXPECT_EQ(t.colour[0], c.r) << c.what;
        EXPECT_EQ(t.colour[1], c.g) << c.what;
        EXPECT_EQ(t.colour[2], c.b) << c.what;
        EXPECT_EQ(ApiText_Log[2].colour[0], t.colour[0]) << "the number in the same colour";
    }
}

// ---- Page fonts --------------------------------------------------------------------

TEST_F(TextViewerTest, PushAndPopFontGiveBackTheExactScalePair) {
    float sx = 0.0f, sy = 0.0f;
    QoQFnt own{};
    own.glyphHeight = 18.0f;
    own.scaleX = &sx;
    own.scaleY = &sy;
    ApiMenuPageState page{};
    // Multiplying by such factors and dividing again need not give back the same float, so the
    // exact comparisons after the pop call for a saved pair, not a division.
    page.fontScale[0] = 1.3f;
    page.fontScale[1] = 3.1f;
    ApiMenu_Text.scale[0] = 0.7f;
    ApiMenu_Text.scale[1] = 0.3f;
    ApiMenu_TextColour = {1, 2, 3};

    // A refused push must change nothing, hence the checks that scale and colour keep their values
    // before the font is set.
    EXPECT_EQ(MenuPage_PushFont(&page), 0) << "no font of its own";
    EXPECT_EQ(MenuPage_PushFont(nullptr), 0);
    EXPECT_EQ(ApiMenu_Text.scale[0], 0.7f);
    EXPECT_EQ(ApiMenu_TextColour.red, 1);

    page.font = &own;
    EXPECT_EQ(MenuPage_PushFont(&page), 1);
    EXPECT_EQ(QoQFntGetCurrent(), &own);
    // The y scale is half the size that was set, 24 x 0.5 = 12, the same halving as in the HUD
    // print.
    EXPECT_FLOAT_EQ(sy, 12.0f) << "size 24";
    EXPECT_FLOAT_EQ(ApiMenu_Text.scale[0], 0.7f * 1.3f);
    EXPECT_FLOAT_EQ(ApiMenu_Text.scale[1], 0.3f * 3.1f);
    EXPECT_EQ(ApiMenu_TextColour.red, 255);
    EXPECT_EQ(ApiMenu_TextColour.green, 255);
    EXPECT_EQ(ApiMenu_TextColour.blue, 255);
    // A second push keeps the first saved pair.
    EXPECT_EQ(MenuPage_PushFont(&page), 1);

    float hx = 0.0f, hy = 0.0f;
    QoQFnt hud{};
    hud.scaleX = &hx;
    hud.scaleY = &hy;
    // The HUD font is set only after the push, so the pop must pick the main font of the moment
    // and not one remembered earlier.
    ApiText_SetMainFont(&hud);
    // A colour other than white, so the 255 checked after the pop shows that the pop itself sets
    // white and does not bring back the colour from before the push.
    ApiMenu_TextColour = {4, 5, 6};
    // Pushes do not nest: this single pop ends both of them and returns to the pair saved by the
    // first.
    MenuPage_PopFont(&page);
    EXPECT_EQ(ApiMenu_Text.scale[0], 0.7f) << "exactly";
    EXPECT_EQ(ApiMenu_Text.scale[1], 0.3f);
    EXPECT_EQ(QoQFntGetCurrent(), &hud) << "the HUD font current again";
    EXPECT_EQ(ApiMenu_TextColour.red, 255);

    // A pop with no push before it leaves the scale alone.
    ApiMenu_Text.scale[0] = 0.25f;
    // The saved pair is used up by the first pop. Were it still applied, the scale would jump from
    // 0.25 back to 0.7.
    MenuPage_PopFont(&page);
    EXPECT_EQ(ApiMenu_Text.scale[0], 0.25f);
    MenuPage_PopFont(nullptr);
}

TEST_F(TextViewerTest, NoActionAnswersZero) { EXPECT_EQ(MenuPage_NoAction(), 0); }

}  // namespace
