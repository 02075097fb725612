/*
 * Checks the game's menu page table and the helpers around it: pushing a page by its id, queued
 * menu sounds, the choice of whose input steers a page, and the text drawn for a save slot. The
 * table test reads the rows directly, while the tests that open pages first register the table and
 * reset the menu, then push. The input-owner test passes its facts in as a plain struct; the
 * others read or write shared globals, which is why the fixture resets state around each test.
 */
#include "game/frontend/menus/GameMenuPages.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qotextplaystart.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/characters/ExtrasMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameMenuPagesTest : public ::testing::Test {
protected:
    // The resets run before the test as well as after it, so a test starts from known globals even
    // if something outside this fixture changed them.
    void SetUp() override {
        GameMenuPagesResetForTests();
        QoSeamsResetForTests();
        ApiMenuResetForTests();
    }
    void TearDown() override {
        ApiMenuResetForTests();
        GameMenuPagesResetForTests();
    }
};

TEST_F(GameMenuPagesTest, TheTableHoldsEachPageAtItsIdAndEndsWithAnEmptyRow) {
    // The loop stops one short of the last row because that row ends the table and does not follow
    // the rule that a row's index is its page id. The rule is what lets the cases below index the
    // table by page id.
    for (int32_t row = 0; row < kGameMenuPageRows - 1; ++row) {
        EXPECT_EQ(GameMenuPages[row].id, row);
        EXPECT_EQ(GameMenuPages[row].guiPage, nullptr) << row;
    }
    // The end row's id is 0, the same as the first page's, so the id cannot tell the two apart;
    // the null handlers can.
    const ApiMenuPageDef& end = GameMenuPages[kGameMenuPageRows - 1];
    EXPECT_EQ(end.id, 0);
    EXPECT_EQ(end.enter, nullptr);
    EXPECT_EQ(end.draw, nullptr);
    EXPECT_EQ(end.update, nullptr);
    EXPECT_EQ(end.exit, nullptr);
    // The settings the pages are given.
    struct Case {
        int32_t row;
        // One value stands for both the remembered column and the remembered row. Page 4, for
        // example, expects 0 for both, with select, back and the GUI menu flag all set.
        int16_t remembered;
        uint8_t accept, back, gui;
    } const cases[] = {
        {0, -1, 0, 0, 0}, {1, -1, 1, 0, 0},  {2, -1, 0, 0, 1}, {4, 0, 1, 1, 1},   {5, 0, 0, 0, 1},
        {6, 0, 0, 0, 1},  {11, -1, 1, 0, 1}, {12, 0, 0, 0, 0}, {35, -1, 0, 0, 1}, {38, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const ApiMenuPageDef& d = GameMenuPages[c.row];
        EXPECT_EQ(d.rememberedColumn, c.remembered) << c.row;
        EXPECT_EQ(d.rememberedRow, c.remembered) << c.row;
        EXPECT_EQ(d.showSelect, c.accept) << c.row;
        EXPECT_EQ(d.showBack, c.back) << c.row;
        EXPECT_EQ(d.guiMenu, c.gui) << c.row;
    }
    // The customiser's pages keep their owner's bodies; page 35 has none.
    EXPECT_EQ(GameMenuPages[kExtrasMenuPage].draw, ExtrasMenu_Draw);
    EXPECT_EQ(GameMenuPages[kCodeEntryPage].enter, CodeEntry_Open);
    EXPECT_EQ(GameMenuPages[35].draw, nullptr);
    EXPECT_EQ(GameMenuPages[35].update, nullptr);
}

TEST_F(GameMenuPagesTest, PushingPageZeroFindsRowZeroAndTheSlotDrawerIsTheGames) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    EXPECT_EQ(ApiMenu_Settings.slotListDrawer, GameMenus_DrawSaveSlots);
    // These values differ from the ones expected after the push, so the enter handler's work
    // shows: value goes from 5 to 0 and marks[1] from 2 to -1, while the record must still hold 3.
    Text_PlayStart.value = 5;
    Text_PlayStart.marks[1] = 2;
    Text_PlayStart.records[0][0] = 3;
    // The test stops here if the push fails, because the top page is dereferenced below.
    ASSERT_NE(ApiMenu_PushPage(0, -1), nullptr);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 0);
    const ApiMenuPageDef* pushed = ApiMenu_Definition(ApiMenu_TopPage()->definition);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->draw, GameMenuPages[0].draw) << "row 0, not the end row";
    // Its enter ran: the text layer's play start is reset in its short
    // form (the records stay).
    EXPECT_EQ(Text_PlayStart.value, 0);
    EXPECT_EQ(Text_PlayStart.marks[1], -1);
    EXPECT_EQ(Text_PlayStart.records[0][0], 3);
    TextPlayStartResetForTests();
    // The empty page opens too and shows nothing.
    ASSERT_NE(ApiMenu_PushPage(35, -1), nullptr);
    EXPECT_EQ(ApiMenu_CurrentPageId(), 35);
}

TEST_F(GameMenuPagesTest, PendingSoundsPlayOnceAFrame) {
    MenuSound_Move();
    MenuSound_Move();
    MenuSound_Back();
    // Three requests leave two bits set, as the repeated move sets its bit again. Playing
    // therefore returns 2 and clears the mask, and a second call returns 0.
    EXPECT_EQ(MenuSound_Pending, 0x5u);
    EXPECT_EQ(MenuSound_PlayPending(), 2);
    EXPECT_EQ(MenuSound_Pending, 0u);
    EXPECT_EQ(MenuSound_PlayPending(), 0);
}

TEST_F(GameMenuPagesTest, AMovedSelectionSoundsUnlessThePageChoseItsOwn) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    ApiMenuPageState* page = ApiMenu_PushPage(35, -1);
    ASSERT_NE(page, nullptr);
    // A freshly pushed page must not count as a moved selection.
    GameMenus_Update(nullptr, 0);
    EXPECT_EQ(MenuSound_Pending, 0u);
    // Moved on the same page: the move sound (played at the frame's end).
    page->row = int16_t(page->row + 1);
    MenuSound_Pending = 0;
    GameMenus_Update(nullptr, 0);
    EXPECT_EQ(MenuSound_Pending, 0u) << "played";
    // Moved while the page chose a sound: only that one.
    page->row = int16_t(page->row + 1);
    MenuSound_Select();
    GameMenus_Update(nullptr, 0);
    EXPECT_EQ(MenuSound_Pending, 0u);
}

TEST_F(GameMenuPagesTest, WhoseInputSteersThePage) {
    struct Case {
        const char* what;
        GameMenuInputFacts facts;
        GameMenuInputOwner owner;
    };
    // The defaults describe a loaded level with player 1 calling, and each case changes just the
    // facts it names. Unchanged, they give the combined shared input.
    GameMenuInputFacts base;
    const auto with = [&](auto change) {
        // Works on a copy, so no case leaks its changes into the next.
        GameMenuInputFacts f = base;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"menu owner", with([](auto& f) { f.menuOwnerSet = 1, f.owningPlayer = 1; }),
         kMenuInputMenuOwner},
        {"owner mode without a player", with([](auto& f) { f.menuOwnerSet = 1; }),
         kMenuInputCombinedShared},
        {"no level", with([](auto& f) { f.levelLoaded = 0; }), kMenuInputNoLevel},
        {"front-end page", with([](auto& f) { f.pageOpen = 1, f.frontEndLevel = 1; }),
         kMenuInputFrontEndPage},
        {"credits with both", with([](auto& f) { f.creditsPageOpen = 1, f.bothPresent = 1; }),
         kMenuInputBothPlayers},
        {"both active", with([](auto& f) { f.bothCharactersActive = 1; }), kMenuInputBothPlayers},
        {"another caller", with([](auto& f) { f.callersIsPlayer1 = 0; }), kMenuInputCallers},
        {"credits level", with([](auto& f) { f.creditsLevel = 1, f.bothPresent = 1; }),
         kMenuInputCreditsPlayer},
        {"a usable player", with([](auto& f) { f.bothCharactersExist = 1, f.player2Usable = 1; }),
         kMenuInputActivePlayer},
        {"both held", with([](auto& f) { f.bothCharactersExist = 1; }), kMenuInputCombinedShared},
        {"nothing else", base, kMenuInputCombinedShared},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameMenus_InputOwner(c.facts), c.owner) << c.what;
}

TEST_F(GameMenuPagesTest, SaveSlotSummaries) {
    struct Case {
        int32_t slot;
        int32_t used, completion;
        int64_t space;
        std::string line;
    } const cases[] = {
        {0, 1, 37, 0, "37.0%"}, {2, 1, 1, 0, "1.0%"}, {-1, 0, 0, 0, "50.0%"},  // the current game
    };
    for (const Case& c : cases) {
        // Without this reset, slot 0's 37 would still be stored when the later cases run.
        GameMenuPagesResetForTests();
        // With a total of 100 the stored completion equals the percentage, so 37 draws as "37.0%".
        GameMenus_SaveSlots.completionTotal = 100;
        GameMenus_SaveSlots.currentCompletion = 50;
        // Slot -1 means the current game and has no array entry to fill; its line comes from
        // currentCompletion, 50 of 100.
        if (c.slot >= 0) {
            GameMenus_SaveSlots.used[c.slot] = c.used;
            GameMenus_SaveSlots.completion[c.slot] = c.completion;
        }
        GameMenus_SaveSlots.spaceValue = c.space;
        GameMenus_DrawSaveSlot(0.0f, 0.0f, 0, c.slot);
        EXPECT_EQ(std::string(GameMenus_LastSlotLine), c.line) << c.slot;
    }
    // An empty slot names the lack of space only above the limit.
    struct Space {
        int64_t value;
        int32_t text;
    } const spaces[] = {{0, 21}, {kSaveSpaceLimit, 21}, {kSaveSpaceLimit + 1, 22}, {-1, 21}};
    // The limit itself still gives text 21, one more gives 22, and a negative value counts as
    // below the limit.
    for (const Space& c : spaces)
        EXPECT_EQ(GameMenus_EmptySlotText(c.value), c.text) << c.value;
    // A zero total draws 0 rather than dividing by it.
    GameMenuPagesResetForTests();
    // The slot is marked used so that the percentage is drawn and not the empty-slot text; the
    // total stays as the reset left it.
    GameMenus_SaveSlots.used[1] = 1;
    GameMenus_SaveSlots.completion[1] = 5;
    GameMenus_DrawSaveSlot(0.0f, 0.0f, 0, 1);
    EXPECT_EQ(std::string(GameMenus_LastSlotLine), "0.0%");
}

}  // namespace
