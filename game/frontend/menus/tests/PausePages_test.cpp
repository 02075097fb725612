// The pause menu's entries for the level and the players, its actions, and
// the options page's work copy: kept across its sub-pages, accepted into the
// save buffer and the PC settings, undone on leaving.
#include "game/frontend/menus/PausePages.h"

#include "davade/pc/pcsettings.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/flow/GameFlags.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/levels/GamePause.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every page here works on globals, so the fixture's main task is clearing them on both sides of a
// test. SetUp registers no pages: a test that opens one must call GameMenuPages_Register and then
// ApiMenu_Reset first.
class PausePagesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        PausePagesResetForTests();
        GameMenuPagesResetForTests();
        ApiMenuResetForTests();
        QoSeamsResetForTests();
        PCSettingsResetForTests();
        // Tests point this and the level pointers below at locals of their own bodies. Clearing
        // them keeps a dangling address from reaching the next test.
        g_saveGameOptions = nullptr;
        Game_Paused = 0;
        Game_ReturnMode = 0;
        Game_ReturnModeLevel = nullptr;
        ProgressSeamsResetForTests();
        g_levelChangeRecord = {};
        frontEndLevel = nullptr;
        nextLevel = nullptr;
    }
    // Builds the input of a select on one row, with every other field zero. The row is a position
    // in the page's current entry list, not an entry's id, so the same number can mean different
    // entries.
    static ApiMenuPageState Accept(int32_t row) {
        ApiMenuPageState s = {};
        s.accept = 1;
        s.row = int16_t(row);
        return s;
    }
};

TEST_F(PausePagesTest, TheEntriesFollowTheLevelAndTheControlledPlayers) {
    struct Case {
        const char* what;
        // The first five facts are, in order, builder, controlled players, count override, hub and
        // mission. In the third case the override removes the drop-out entry despite two players,
        // and the hub fact, not the override, turns the leave text into 38.
        PauseFacts facts;
        std::vector<PauseEntry> want;
        int32_t leaveText;
    };
    const Case cases[] = {
        {"one player",
         {0, 1, 0, 0, 0},
         {kPauseResume, kPauseOptions, kPauseChangeCharacter, kPauseLeave},
         73},
        {"two players",
         {0, 2, 0, 0, 0},
         {kPauseResume, kPauseOptions, kPauseChangeCharacter, kPauseDropOut, kPauseLeave},
         73},
        {"two players under the count override",
         {0, 2, 1, 1, 0},
         {kPauseResume, kPauseOptions, kPauseChangeCharacter, kPauseLeave},
         38},
        {"builder level",
         {1, 1, 0, 0, 0},
         {kPauseResume, kPauseOptions, kPauseBuilderPlay, kPauseLeave},
         0},
    };
    for (const Case& c : cases) {
        // Larger than the longest list expected here, which has five entries. The returned count
        // bounds the comparison, so unwritten elements are never read.
        PauseEntry got[6];
        const int32_t n = PausePage_Entries(c.facts, got);
        EXPECT_EQ(std::vector<PauseEntry>(got, got + n), c.want) << c.what;
        EXPECT_EQ(PausePage_LeaveText(c.facts), c.leaveText) << c.what;
    }
}

TEST_F(PausePagesTest, TheChangeCharacterEntryIsRefusedUnderAMissionABuilderObjectOrAFlowBlock) {
    struct Case {
        int32_t mission, object, blocked;
        bool usable;
    };
    // Each refusing case sets a single fact, which shows that any one of the three is enough by
    // itself.
    for (const Case& c :
         {Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{0, 1, 0, false}, Case{0, 0, 1, false}}) {
        PauseFacts f = {0, 1, 0, 0, c.mission};
        f.builderObjectRefuses = c.object;
        f.flowBlocked = c.blocked;
        EXPECT_EQ(PausePage_ChangeUsable(f), c.usable)
            << c.mission << " " << c.object << " " << c.blocked;
    }
    // Either game-flow block refuses the entry on the pause page itself.
    GameMenuPages_Register();
    ApiMenu_Reset();
    Game_Pause(0, 1);
    ASSERT_EQ(ApiMenu_CurrentPageId(), kGamePausePage);
    for (int32_t block : {0, 1}) {
        g_gameFlow.menuBlocks[block] = 1;
        // Cleared before each try so that the refusal sound of one block cannot pass for that of
        // the other.
        MenuSound_Pending = 0;
        // With one player the list is resume, options, change character, leave, so row 2 is the
        // change-character entry.
        ApiMenuPageState change = Accept(2);
        PausePage_Update(&change);
        EXPECT_EQ(MenuSound_Pending, 0x8u) << "block " << block;
        EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePausePage) << "block " << block;
        // Lifted again so that the second block is tested alone, and so that the select after the
        // loop finds neither set.
        g_gameFlow.menuBlocks[block] = 0;
    }
    MenuSound_Pending = 0;
    ApiMenuPageState change = Accept(2);
    PausePage_Update(&change);
    EXPECT_EQ(MenuSound_Pending, 0x2u) << "usable again";
    MenuSound_Pending = 0;
}

TEST_F(PausePagesTest, ResumeUnpausesAndOptionsOpensPageFour) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    Game_Pause(0, 1);
    ASSERT_EQ(Game_Paused, 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePausePage);
    ApiMenuPageState options = Accept(1);
    PausePage_Update(&options);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kPauseOptionsPage);
    // The options page is still on top here. The pause page's update is called directly, so it
    // acts on the row it is given whichever page is current.
    ApiMenuPageState resume = Accept(0);
    PausePage_Update(&resume);
    EXPECT_EQ(Game_Paused, 0);
    ApiMenuPageState outside = Accept(9);
    PausePage_Update(&outside);  // no such row: nothing
}

TEST_F(PausePagesTest, TheOptionsCopyIsKeptAcrossSubPagesAndAcceptedOrUndone) {
    SaveOptions stored = {};
    stored.masterVolume = 5;
    stored.musicOn = 1;
    g_saveGameOptions = &stored;
    // Entering copies the stored options into OptionsWork. The rows edit that copy, and the save
    // buffer stays as it was until the accept row, row 5, is selected.
    OptionsPage_Enter(nullptr);
    EXPECT_EQ(OptionsWork.masterVolume, 5);

    // Unchanged and accepted: the back sound.
    ApiMenuPageState accept = Accept(5);
    OptionsPage_Update(&accept);
    EXPECT_EQ(MenuSound_Pending & 0x4u, 0x4u);

    // Right raises to the limit, then a sub-page keeps the copy.
    ApiMenuPageState right = {};
    right.right = 1;
    // The zeroed state leaves the row at 0, the master volume. Five of the eight steps take it
    // from 5 to 10 and the last three must stay at the limit.
    for (int32_t i = 0; i < 8; ++i)
        OptionsPage_Update(&right);
    EXPECT_EQ(OptionsWork.masterVolume, 10);
    ApiMenuPageState controls = Accept(2);
    OptionsPage_Update(&controls);
    // This flag tells a return from a sub-page from a fresh entry. Without it, the next enter
    // would copy the stored volume of 5 over the edited 10.
    EXPECT_EQ(OptionsPage_SubPageOpen, 1);
    OptionsPage_Enter(nullptr);
    EXPECT_EQ(OptionsWork.masterVolume, 10) << "returning from a sub-page";

    // Accepted: the select sound, the save buffer and the PC settings.
    MenuSound_Pending = 0;
    // Row 1 flips the music switch, here from 1 to 0. The copy now differs from the stored options
    // in two fields, so accepting gives the select sound where an unchanged copy gave the back
    // sound.
    ApiMenuPageState toggle = Accept(1);
    OptionsPage_Update(&toggle);
    OptionsPage_Update(&accept);
    EXPECT_EQ(MenuSound_Pending & 0x2u, 0x2u);
    EXPECT_EQ(stored.masterVolume, 10);
    EXPECT_EQ(stored.musicOn, 0);
    EXPECT_EQ(g_pcSettings.MasterVolume, 10);
    EXPECT_EQ(g_pcSettings.MusicEnabled, 0);

    // Entered again from the pause menu: the stored options once more.
    OptionsWork.masterVolume = 0;
    OptionsPage_Enter(nullptr);
    EXPECT_EQ(OptionsWork.masterVolume, 10);
}

TEST_F(PausePagesTest, TheLeaveTextFollowsTheAdventureTheFrontEndAndTheArea) {
    struct Case {
        const char* what;
        PauseFacts facts;
        int32_t text;
        const char* label;
    };
    auto facts = [](int32_t builder, int32_t hub, int32_t adventure, int32_t frontEnd,
                    int32_t build, int32_t refuses, int32_t hero, int32_t villain) {
        // Player count, override and mission stay fixed, since only the remaining facts vary in
        // this table.
        PauseFacts f = {builder, 1, 0, hub, 0};
        f.adventure = adventure;
        f.fromFrontEnd = frontEnd;
        f.buildMode = build;
        f.builderRefuses = refuses;
        f.heroArea = hero;
        f.villainArea = villain;
        return f;
    };
    // The rows set several facts at once to pin their order. Adventure gives 54 although the
    // front-end, builder and hub facts are set too; the front end then gives 73 over builder and
    // hub; the hub gives 38 over the hero area.
    const Case cases[] = {
        {"adventure before everything", facts(1, 1, 1, 1, 1, 0, 1, 0), 54, nullptr},
        {"started from the front end", facts(1, 1, 0, 1, 0, 0, 1, 0), 73, nullptr},
        {"builder in build mode, switch allowed", facts(1, 0, 0, 0, 1, 0, 0, 0), 0,
         "BUILDER_BUILDLEVEL"},
        {"builder in build mode, switch refused", facts(1, 0, 0, 0, 1, 1, 0, 0), 0,
         "BUILDER_EXITBUILDER"},
        {"builder level in play", facts(1, 0, 0, 0, 0, 0, 0, 0), 0, "BUILDER_EXITBUILDER"},
        {"hub", facts(0, 1, 0, 0, 0, 0, 1, 0), 38, nullptr},
        {"hero area", facts(0, 0, 0, 0, 0, 0, 1, 0), 216, nullptr},
        {"villain area", facts(0, 0, 0, 0, 0, 0, 0, 1), 218, nullptr},
        {"plain area", facts(0, 0, 0, 0, 0, 0, 0, 0), 73, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PausePage_LeaveText(c.facts), c.text) << c.what;
        const char* label = PausePage_LeaveLabel(c.facts);
        // EXPECT_STREQ treats null and an empty string as different, so both sides turn null into
        // an empty string before they are compared.
        EXPECT_STREQ(label ? label : "", c.label ? c.label : "") << c.what;
    }
}

TEST_F(PausePagesTest, TheQuitPageHeadingHintAndEntriesFollowTheLevel) {
    struct Case {
        const char* what;
        QuitFacts facts;
        int32_t heading;
        const char* headingLabel;
        // An id of 0 stands for no numbered text. For the hub that means no hint at all, while the
        // builder supplies a label instead, which is checked after the loop.
        int32_t hint;
        // A return target gives three entries, otherwise there are two. Showing the save changes
        // the middle one from 47 to 50.
        std::vector<int32_t> entries;
    };
    // returnTarget, builder, hub, adventure, arcade, otherLeads, hero, villain, saveShown
    const Case cases[] = {
        {"return target", {1, 1, 1, 1, 0, 0, 0, 0, 0}, 74, nullptr, 52, {49, 47, 9}},
        {"return target, hero area, save shown",
         {1, 0, 0, 0, 0, 0, 1, 0, 1},
         217,
         nullptr,
         52,
         {49, 50, 9}},
        {"builder", {0, 1, 1, 0, 0, 0, 0, 0, 0}, 0, "BUILDER_QUITBUILDER", 0, {10, 11}},
        {"hub: no hint", {0, 0, 1, 1, 0, 0, 0, 0, 0}, 40, nullptr, 0, {10, 11}},
        {"adventure", {0, 0, 0, 1, 0, 0, 1, 0, 0}, 55, nullptr, 66, {10, 11}},
        {"villain area", {0, 0, 0, 0, 0, 0, 0, 1, 0}, 219, nullptr, 52, {10, 11}},
        {"arcade, the other player leads", {0, 0, 0, 0, 1, 1, 0, 0, 0}, 74, nullptr, 114, {10, 11}},
        {"arcade, leading", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 74, nullptr, 115, {10, 11}},
    };
    for (const Case& c : cases) {
        QuitText heading, hint;
        QuitPage_Heading(c.facts, &heading, &hint);
        EXPECT_EQ(heading.id, c.heading) << c.what;
        EXPECT_STREQ(heading.label ? heading.label : "", c.headingLabel ? c.headingLabel : "")
            << c.what;
        EXPECT_EQ(hint.id, c.hint) << c.what;
        // Three is the longest list QuitPage_Entries gives in this table, so a further entry would
        // need a larger array here.
        int32_t got[3];
        const int32_t n = QuitPage_Entries(c.facts, got);
        EXPECT_EQ(std::vector<int32_t>(got, got + n), c.entries) << c.what;
    }
    QuitText heading, hint;
    QuitPage_Heading({0, 1, 0, 0, 0, 0, 0, 0, 0}, &heading, &hint);
    EXPECT_STREQ(hint.label, "BUILDER_QUITMESSAGE");
}

TEST_F(PausePagesTest, LeavingWithoutAReturnTargetTriesTheDestinationsInOrder) {
    // Each destination is tested with all the later facts still set, so the table fixes the order
    // and not just the mapping. For example, hub with everything after it gives kQuitHubOwn, and
    // with no fact set the exit callback is what remains.
    struct Case {
        QuitLeaveFacts facts;
        QuitDestination want;
    };
    // adventure, fromFrontEnd, hub, builtLevelLeft, defaultHubOrCustomiser, storyHub
    const Case cases[] = {
        {{1, 0, 1, 1, 1, 1}, kQuitToFrontEnd},   {{0, 1, 1, 1, 1, 1}, kQuitToFrontEnd},
        {{0, 0, 1, 1, 1, 1}, kQuitHubOwn},       {{0, 0, 0, 1, 1, 1}, kQuitLastBuilt},
        {{0, 0, 0, 0, 1, 1}, kQuitFrontEndHub},  {{0, 0, 0, 0, 0, 1}, kQuitStoryHub},
        {{0, 0, 0, 0, 0, 0}, kQuitExitCallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuitPage_Destination(c.facts), c.want);
}

TEST_F(PausePagesTest, TheQuitPageLeavesStaysOrSavesFirst) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    LevelData hub = {};
    LevelData target = {};
    frontEndLevel = &hub;
    // Without a return target: back and "no" close the page; "yes" leaves
    // and evens the arcade score.
    ApiMenu_PushPage(kPauseQuitPage, 1);
    ApiMenuPageState back = {};
    back.back = 1;
    // Back closes the only open page, so the current page id becomes -1, and no level change is
    // asked for.
    QuitPage_Update(&back);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1);
    EXPECT_EQ(g_levelChangeRecord.calls, 0);
    Arcade_On = 1;
    Arcade_Scores[0] = 3;
    Arcade_Scores[1] = 7;
    ApiMenuPageState yes = Accept(0);
    // The page is already closed, so its update is called directly. Row 0 is "yes" and asks for
    // frontEndLevel, which is the local hub; the seam's record shows the request. With scores of 3
    // and 7, the first becomes 8.
    QuitPage_Update(&yes);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);
    EXPECT_EQ(g_levelChangeRecord.level, &hub);
    EXPECT_EQ(g_levelChangeRecord.flag, 1);
    EXPECT_EQ(Arcade_Scores[0], 8);
    EXPECT_EQ(QoSeamCalls("Char_StorePlayersState"), 1);
    // A pending change holds the page.
    nextLevel = &hub;
    QuitPage_Update(&yes);
    EXPECT_EQ(g_levelChangeRecord.calls, 1);
    nextLevel = nullptr;

    // With a return target: the middle row saves first (page 9), the last
    // closes the page.
    Game_ReturnMode = 1;
    Game_ReturnModeLevel = &target;
    ApiMenu_PushPage(kPauseQuitPage, 2);
    // A return target makes the list three rows long, so row 1 is now the saving entry; in the
    // two-row list it is "no".
    ApiMenuPageState save = Accept(1);
    // One update opens two pages: the save page, whose request is refused as it is entered, and
    // the built-in page above it. That is why the save page is the previous one below.
    QuitPage_Update(&save);
    // Nothing is registered to save: page 9 opens the built-in save page.
    EXPECT_EQ(ApiMenu_CurrentPageId(), kQuitBuiltInSavePage);
    EXPECT_EQ(ApiMenu_PreviousPageId(), kQuitSavePage);
}

TEST_F(PausePagesTest, ARefusedSaveGoesThroughTheBuiltInPageAndItsReturnOnlyClearsTheFlag) {
    GameMenuPages_Register();
    ApiMenu_Reset();
    // No save buffer is registered: the request is refused.
    SaveLeavePage_Enter(nullptr);
    // The flag marks the built-in page as already tried. Page 9 itself was never pushed, so the
    // built-in page is alone on the stack and popping it leaves -1.
    EXPECT_EQ(SaveLeavePage_StepFlag, 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kQuitBuiltInSavePage);
    EXPECT_EQ(ApiMenu_Settings.hold[1], 1);
    ApiMenu_PopPageQuiet();
    // Stands for the return from the built-in page. With the flag set, entering makes no new
    // request; a second one would be refused again and reopen the built-in page, so the player
    // could not get past it.
    SaveLeavePage_Enter(nullptr);
    EXPECT_EQ(SaveLeavePage_StepFlag, 0);
    EXPECT_EQ(ApiMenu_CurrentPageId(), -1) << "the return only clears the flag";
}

}  // namespace
