// The pause menu's entries for the level and the players, its actions, and
// the options page's work copy: kept across its sub-pages, accepted into the
// save buffer and the PC settings, undone on leaving.
#include "game/frontend/menus/PausePages.h"

#include "davade/pc/pcsettings.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiMenuPage.h"
#include "game/frontend/menus/GameMenuPages.h"
#include "game/levels/GamePause.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        g_saveGameOptions = nullptr;
        Game_Paused = 0;
    }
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
        PauseEntry got[6];
        const int32_t n = PausePage_Entries(c.facts, got);
        EXPECT_EQ(std::vector<PauseEntry>(got, got + n), c.want) << c.what;
        EXPECT_EQ(PausePage_LeaveText(c.facts), c.leaveText) << c.what;
    }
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
    OptionsPage_Enter(nullptr);
    EXPECT_EQ(OptionsWork.masterVolume, 5);

    // Unchanged and accepted: the back sound.
    ApiMenuPageState accept = Accept(5);
    OptionsPage_Update(&accept);
    EXPECT_EQ(MenuSound_Pending & 0x4u, 0x4u);

    // Right raises to the limit, then a sub-page keeps the copy.
    ApiMenuPageState right = {};
    right.right = 1;
    for (int32_t i = 0; i < 8; ++i)
        OptionsPage_Update(&right);
    EXPECT_EQ(OptionsWork.masterVolume, 10);
    ApiMenuPageState controls = Accept(2);
    OptionsPage_Update(&controls);
    EXPECT_EQ(OptionsPage_SubPageOpen, 1);
    OptionsPage_Enter(nullptr);
    EXPECT_EQ(OptionsWork.masterVolume, 10) << "returning from a sub-page";

    // Accepted: the select sound, the save buffer and the PC settings.
    MenuSound_Pending = 0;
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

}  // namespace
