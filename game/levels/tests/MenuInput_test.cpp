/*
 * Feeds simulated pad frames to the menu input reader and checks when held buttons fire, then
 * tests the page stack, the pause text colour, the saved player types and the level exit. The
 * input tests look at the low 16 bits of the output word and at the timers and counters in the
 * global MenuInput. The code under test keeps its state in globals, so the fixture resets them on
 * both sides of a test. The other tests set such globals by hand, call the function and compare
 * what changed.
 */
#include "game/levels/MenuInput.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/tests/menu_entries.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoSharedState.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelSeams.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

class MenuInputTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    // Runs after a test as well as before, because tests leave addresses of their own locals in
    // globals such as WorldInfo_Current.
    static void ResetAll() {
        MenuInputResetForTests();
        ApiMenuResetForTests();
        menu_test::RecordEntries();
        CharacterSeamsResetForTests();
        GameFlagsResetForTests();
        QoSeamsResetForTests();
        GizmoState_Reset();
        Game_Paused = 0;
        WorldInfo_Current = nullptr;
        // At 0 no time passes for the repeat timers until a test sets a frame time.
        QoFrameTime = 0.0f;
    }

    // One frame of the pad holding `held` (the buttons that were not held the
    // frame before count as pressed).
    uint32_t Frame(uint32_t held, int32_t slot = 0, float first = 0.5f, float repeat = 0.1f) {
        // Has to come before buttons is overwritten, as it compares with the frame before. Holding
        // D for two frames gives pressed = D, then 0.
        pad.pressed = held & ~pad.buttons;
        pad.buttons = held;
        MenuInput_ReadRepeat(&nav, &pad, slot, first, repeat, true, 0, 0);
        return nav;
    }

    QoPadState pad{};
    uint32_t nav = 0;
};

TEST_F(MenuInputTest, HeldDirectionFiresOnThePressAfterTheFirstDelayThenEveryRepeat) {
    QoFrameTime = 1.0f / 60.0f;
    std::vector<int> fires;
    for (int frame = 0; frame < 60; ++frame) {
        const uint32_t w = Frame(kMenuMaskD);
        EXPECT_TRUE(w & kMenuHeldD) << frame;
        if (w & kMenuFireD)
            fires.push_back(frame);
    }
    // At 60 frames a second: the press, 0.5 s later, then every 0.1 s.
    ASSERT_GE(fires.size(), 4u);
    EXPECT_EQ(fires[0], 0);
    // 0.5 s is 30 frames and 0.1 s is 6; the margin of one frame takes up float rounding as the
    // frame times add up.
    EXPECT_NEAR(fires[1], 30, 1);
    for (size_t i = 2; i < fires.size(); ++i)
        EXPECT_NEAR(fires[i] - fires[i - 1], 6, 1);
    EXPECT_EQ(MenuInput.counters[0][0], fires.size() - 1);  // the repeats
    EXPECT_EQ(MenuInput.counters[1][0], 0);                 // other slots untouched
}

TEST_F(MenuInputTest, ReleaseStartsTheFirstDelayAgain) {
    QoFrameTime = 0.05f;
    for (int frame = 0; frame < 8; ++frame)  // 0.4 s: not yet repeating
        Frame(kMenuMaskC);
    // The release frame reports neither bit and loads the timer with the full first delay,
    // although 0.4 of the 0.5 s had already run.
    EXPECT_EQ(Frame(0) & (kMenuFireC | kMenuHeldC), 0u);
    EXPECT_FLOAT_EQ(MenuInput.timers[0][1], 0.5f);
    EXPECT_TRUE(Frame(kMenuMaskC) & kMenuFireC);
    int quiet = 0;
    // Counts the frames between press and repeat. The press frame already uses one of the ten
    // steps of 0.05 s, which leaves 8 or 9 quiet ones depending on rounding; the bound of 100 ends
    // the loop if no repeat comes.
    while (!(Frame(kMenuMaskC) & kMenuFireC) && quiet < 100)
        ++quiet;
    EXPECT_NEAR(quiet, 9, 1);  // the whole 0.5 s again, not the 0.1 s left
    EXPECT_EQ(MenuInput.counters[0][1], 1);
}

TEST_F(MenuInputTest, AButtonHeldFromTheFirstCallRepeatsToo) {
    // The timers start at 0; the press itself starts the first delay, whose
    // count takes in the press frame's time.
    QoFrameTime = 0.25f;
    std::vector<bool> fires;
    for (int frame = 0; frame < 5; ++frame)
        fires.push_back((Frame(kMenuMaskE, 0, 0.75f, 0.5f) & kMenuFireE) != 0);
    // The press leaves 0.75 - 0.25 = 0.5 s, so the first repeat comes two frames later, and the
    // 0.5 s repeat takes two more. These times are exact in binary, so no margin is needed.
    EXPECT_EQ(fires, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(MenuInput.counters[0][4], 2);
}

TEST_F(MenuInputTest, BitsOfEachMaskAndOppositesCancel) {
    struct Case {
        uint32_t held;  // pressed on this frame too
        bool stick;
        uint32_t extra1, extra2;
        uint32_t expected;  // bits 0 to 15
    };
    // A button that counts sets two bits, eight apart: E and F together give 0x3300, G gives
    // 0x4400.
    const Case cases[] = {
        {kMenuMaskD, false, 0, 0, kMenuFireD | kMenuHeldD},
        {kMenuMaskD | kMenuMaskC, false, 0, 0, 0},  // opposites fire neither
        {kMenuMaskB | kMenuMaskA, false, 0, 0, 0},
        {kMenuMaskB | kMenuMaskD, false, 0, 0, kMenuFireB | kMenuHeldB | kMenuFireD | kMenuHeldD},
        {0x1, true, 0, 0, kMenuFireB | kMenuHeldB},  // the stick's bits count with the stick
        {0x8, true, 0, 0, kMenuFireA | kMenuHeldA},
        {0x1 | 0x8, false, 0, 0, 0},                              // and not without
        {0x100000, false, 0x100000, 0, kMenuFireD | kMenuHeldD},  // the caller's extra masks
        {0x200000, false, 0, 0x200000, kMenuFireC | kMenuHeldC},
        {kMenuMaskE | kMenuMaskF, false, 0, 0, 0x3300},  // no cancelling from E on
        {kMenuMaskG, false, 0, 0, 0x4400},
        {kMenuMaskH, false, 0, 0, 0x8800},
    };
    for (const Case& c : cases) {
        // Each case is a new press in slot 1, so no timer or counter may carry over from the case
        // before.
        MenuInputResetForTests();
        QoPadState p{};
        p.buttons = p.pressed = c.held;
        // The pattern in the high half shows that only the low half is rewritten.
        uint32_t word = 0xABCD0000u;
        MenuInput_ReadRepeat(&word, &p, 1, 0.5f, 0.1f, c.stick, c.extra1, c.extra2);
        EXPECT_EQ(word, 0xABCD0000u | c.expected) << std::hex << c.held;
    }
    // The stick words of the pad state count as buttons held and pressed.
    QoPadState p{};
    p.stickDirs = p.stickDirsPressed = kQoPadUp;
    // The low bits start set, so a bit that the call left uncleared would show in the comparison.
    uint32_t word = 0xFFFFu;
    MenuInput_ReadRepeat(&word, &p, 0, 0.5f, 0.1f, false, 0, 0);
    EXPECT_EQ(word, kMenuFireD | kMenuHeldD);
}

TEST_F(MenuInputTest, NothingChangesWithoutAWordOrOutsideTheSlots) {
    pad.buttons = pad.pressed = kMenuMaskD;
    // The nearest values outside the valid range on either side. Here even the low bits must stay,
    // unlike with the null pad below, which clears them.
    for (int32_t slot : {-1, kMenuInputSlots}) {
        nav = 0x12345678u;
        MenuInput_ReadRepeat(&nav, &pad, slot, 0.5f, 0.1f, false, 0, 0);
        EXPECT_EQ(nav, 0x12345678u);
    }
    MenuInput_ReadRepeat(nullptr, &pad, 0, 0.5f, 0.1f, false, 0, 0);
    nav = 0x1234FFFFu;  // no pad: nothing held
    MenuInput_ReadRepeat(&nav, nullptr, 0, 0.5f, 0.1f, false, 0, 0);
    EXPECT_EQ(nav, 0x12340000u);
}

TEST_F(MenuInputTest, PageQueriesReadTheMenuStack) {
    ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
    // The current page belongs in notBelow, since the stack query leaves out the top page.
    struct Case {
        std::vector<int32_t> pages;
        int32_t current, previous;
        std::vector<int32_t> below, notBelow;
    };
    const Case cases[] = {
        {{}, -1, -1, {}, {1000, -1}},
        {{1011}, 1011, -1, {}, {1011}},  // one page: nothing below it
        {{1000, 1005, 1011}, 1011, 1005, {1000, 1005}, {1011, 1012}},
    };
    for (const Case& c : cases) {
        // Empties the stack between cases. With no pages both ids are -1, yet asking for page -1
        // still gives false.
        ApiMenu_Reset();
        for (int32_t page : c.pages)
            ASSERT_NE(ApiMenu_PushPage(page, 0), nullptr);
        EXPECT_EQ(ApiMenu_CurrentPageId(), c.current);
        EXPECT_EQ(ApiMenu_PreviousPageId(), c.previous);
        for (int32_t page : c.below)
            EXPECT_TRUE(ApiMenu_IsPageOnStack(page)) << page;
        for (int32_t page : c.notBelow)
            EXPECT_FALSE(ApiMenu_IsPageOnStack(page)) << page;
    }
}

TEST_F(MenuInputTest, PrintTextPausedTakesThePauseColourOnlyWhilePaused) {
    ApiMenuPageState page{};
    page.rowMax = 3;
    page.row = 3;  // the entries printed are not the selected one
    ApiMenuPageState* menu = &page;
    ApiMenu_Settings.entry = {10, 20, 30};
    ApiMenu_PauseColour = {200, 100, 50};
    ApiMenu_Settings.menuAlpha = 77;
    ApiMenu_PrintTextPaused(menu, "Resume");
    // A reference to the shared record, so the second print shows through it too.
    const menu_test::EntryRecord& r = menu_test::Entries();
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.menu, menu);
    EXPECT_STREQ(r.text, "Resume");
    EXPECT_EQ(r.alpha, 77);
    EXPECT_EQ(r.colour.red, 10);
    Game_Paused = 1;
    ApiMenu_PrintTextPaused(menu, "Quit");
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(r.colour.red, 200);
    EXPECT_EQ(r.colour.green, 100);
    EXPECT_EQ(r.colour.blue, 50);
    EXPECT_EQ(page.entryCounter, 2);
}

TEST_F(MenuInputTest, SaveCurrentTypesKeepsEachPlayersTypeAndControlFlag) {
    GameObject first{};
    first.typeIndex = 17;
    // The extra bit 0x4 shows that the flag is saved as 0 or 1, not as the raw bits.
    first.charFlags = kCharFlagPlayerControlled | 0x4;
    PlayerCharacters[0] = &first;
    // Stale values: slot 1 has to keep them while one player is in play, and the spare of slot 0
    // has to be cleared.
    MenuInput.players[1] = {5, 1, 9};
    MenuInput.players[0].spare = 9;
    EXPECT_EQ(Players_SaveCurrentTypes(), 1);
    EXPECT_EQ(MenuInput.players[0].type, 17);
    EXPECT_EQ(MenuInput.players[0].playerControlled, 1);
    EXPECT_EQ(MenuInput.players[0].spare, 0);
    EXPECT_EQ(MenuInput.players[1].type, 5);  // one player in play

    // With the second player active but no character in its slot.
    Player2_Active = 1;
    first.charFlags = 0;
    // The result counts the slots written. A slot without a character is written too, with type
    // -1, so the old 5, 1, 9 must not survive.
    EXPECT_EQ(Players_SaveCurrentTypes(), 2);
    EXPECT_EQ(MenuInput.players[0].playerControlled, 0);
    EXPECT_EQ(MenuInput.players[1].type, -1);
    EXPECT_EQ(MenuInput.players[1].playerControlled, 0);
    EXPECT_EQ(MenuInput.players[1].spare, 0);
}

TEST_F(MenuInputTest, LevelExitResetsTheGizmoStateAndRequestsTheExit) {
    WorldInfo world{};
    WorldInfo_Current = &world;
    GizmoState = GizmoSharedState{{4, 5, 6}, 7};
    Game_ExitFlags = 0x100;
    LevelData levels[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        levels[i].index = i;
    Levels_List = levels;
    Levels_Count = 4;
    Level_ExitTo(3, -1, 2, 9);
    EXPECT_EQ(GizmoState.words[0], 0);
    EXPECT_EQ(GizmoState.words[1], 0);
    EXPECT_EQ(GizmoState.words[2], 0);
    EXPECT_EQ(GizmoState.index, -1);
    // The first word is the level the door code makes the pending one.
    EXPECT_EQ(nextLevel, &levels[3]);
    // nextLevel points into the local array, so it and the list are cleared before that array goes
    // out of scope.
    nextLevel = nullptr;
    nextLevelIndex = -1;
    Levels_List = nullptr;
    Levels_Count = 0;
    EXPECT_EQ(levelExitRequested, 1);
    EXPECT_EQ(levelExitArmed, 1);
    // The exit adds its bits to those already set: 0x100 | 0x21 = 0x121.
    EXPECT_EQ(Game_ExitFlags, 0x121u);
    EXPECT_EQ(Game_ExitPending, 1);
}

}  // namespace
