// The front end's first pages without a GUI file: the player slots, the new
// game's preparation, the start screen's idle timer and its attract film,
// the main menu's refused back, the sign-in box before its fade-up, the
// online level count and the options menu's write-back.
#include "game/frontend/FrontEndMenus.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qopad.h"
#include "davade/qocore/qoseams.h"
#include "davade/qofile/qotextplaystart.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/FrontEndWizardSeams.h"
#include "game/frontend/GWizMenu.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls the front end's event functions directly, with no page behind them, and reads the outcome
// from the globals they write: the player slots, FrontEnd_MenuWords, the flag words and the PC
// settings. That state outlives a test, so Reset runs both before and after each one; it also
// drops the level list and save option pointers, which some tests aim at their own locals. Frame
// sends the start screen a time event, and the seconds of successive calls add up on its idle
// clock.
class FrontEndMenusTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        FrontEndMenusResetForTests();
        GWizMenuResetForTests();
        FrontEndWizardSeamsResetForTests();
        QoSeamsResetForTests();
        PCSettingsResetForTests();
        TextPlayStartResetForTests();
        g_saveGameOptions = nullptr;
        Levels_List = nullptr;
        Levels_Count = 0;
    }
    // The start screen's frame event after t seconds.
    static void Frame(float t) {
        EventData data;
        data.time = t;
        OnGUIEventStartScreen(nullptr, kGUIEventTime, &data);
    }
};

TEST_F(FrontEndMenusTest, PlayersTakeTheFirstFreeSlotAndAreClearedFromTheFirstOrSecond) {
    QoPad pads[5] = {};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(FrontEnd_RegisterPlayer(&pads[i]), i);
    // A full table answers with the slot count, which is no slot, so a caller has to compare the
    // result before using it as an index.
    EXPECT_EQ(FrontEnd_RegisterPlayer(&pads[4]), kFrontEndPlayerSlots) << "all slots taken";

    // The argument is the first slot to be emptied: 1 clears slots 1 to 3, and 0 further down
    // clears them all.
    FrontEnd_ClearPlayers(1);
    EXPECT_EQ(FrontEnd_Players[0], &pads[0]) << "the first player is kept";
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_EQ(FrontEnd_Players[i], nullptr);
    EXPECT_EQ(FrontEnd_RegisterPlayer(&pads[4]), 1);

    FrontEnd_ClearPlayers(0);
    for (QoPad* p : FrontEnd_Players)
        EXPECT_EQ(p, nullptr);
}

TEST_F(FrontEndMenusTest, ANewGameStartsAtTheFourthBoxWithTheStoryParty) {
    // Starts from another value, so the 2 checked below must come from the call.
    PartySource_Party = 0;
    FrontEnd_PrepareNewGame();
    EXPECT_EQ(theGWizMenu.currentBox, 4);
    EXPECT_EQ(PartySource_Party, 2);
    EXPECT_EQ(FrontEnd_MenuWords.storiesStarted, 0);

    FrontEnd_PrepareNewGameDirect();
    EXPECT_EQ(FrontEnd_MenuWords.storiesStarted, 1) << "the direct form starts the story";
}

TEST_F(FrontEndMenusTest, ThirtyIdleSecondsAskForTheAttractFilmOnceThenTheTimerRestarts) {
    // The init event arms the timer; without it no amount of time asks for the film.
    OnGUIEventStartScreen(nullptr, kGUIEventInit, nullptr);
    Frame(1.0f);  // the clock runs from here
    Frame(28.0f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 0) << "29 s";
    // The first second counts too: 1 + 28 = 29 stays below the 30 seconds, and 1.5 more makes
    // 30.5.
    Frame(1.5f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 1);
    EXPECT_EQ(FrontEnd_MenuWords.attractOption, 1);
    // -1 means that no start time is held. The next frame takes a new one and does not ask again.
    EXPECT_EQ(FrontEnd_MenuWords.idleStart, -1.0f);
    Frame(0.1f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 1) << "the next update only restarts it";
    EXPECT_GT(FrontEnd_MenuWords.idleStart, 0.0f);
    Frame(29.0f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 1);
    // Since the restart 29 + 1.25 = 30.25 seconds have passed, again just over the limit.
    Frame(1.25f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 2) << "another 30 s, another film";
}

TEST_F(FrontEndMenusTest, TheStartScreenShownResetsThePlayStartsValuesAndReleasesThePlayers) {
    QoPad pad = {};
    FrontEnd_RegisterPlayer(&pad);
    // The three values differ from what a reset leaves, so the checks can tell a reset field from
    // an untouched one. The marks go back to -1, not to 0.
    Text_PlayStart.value = 4;
    Text_PlayStart.marks[0] = 1;
    Text_PlayStart.records[1][5] = 9;
    OnGUIEventStartScreen(nullptr, kGUIEventAboutToPlay, nullptr);
    EXPECT_EQ(Text_PlayStart.value, 0);
    EXPECT_EQ(Text_PlayStart.marks[0], -1);
    EXPECT_EQ(Text_PlayStart.records[1][5], 9) << "the short form keeps the records";
    EXPECT_EQ(FrontEnd_Players[0], nullptr);
}

TEST_F(FrontEndMenusTest, TheTimerStaysOffUntilThePageIsLoaded) {
    // 100 seconds would be enough for three films if the timer were running.
    Frame(100.0f);
    EXPECT_EQ(FrontEnd_MenuWords.attractRequests, 0);
}

TEST_F(FrontEndMenusTest, TheMainMenuRefusesBackAndTheSignInBoxIgnoresSelectBeforeItsFadeUp) {
    // 0 refuses the button, while 1 lets the GUI go on with its own handling.
    EXPECT_EQ(OnGUIEventMainMenu(nullptr, kGUIEventInputB, nullptr), 0);
    EXPECT_EQ(OnGUIEventMainMenu(nullptr, kGUIEventInputA, nullptr), 1);

    FrontEndFlags2 = 0;  // kind 0: the warning
    OnGUIEventSignInPrompt(nullptr, kGUIEventAboutToPlay, nullptr);
    EXPECT_NE(FrontEndFlags2 & 0x2u, 0u);
    OnGUIEventSignInPrompt(nullptr, kGUIEventInputA, nullptr);
    EXPECT_EQ(FrontEnd_MenuWords.noSave, 0) << "not faded up yet";
    // Set by hand, since no page runs a fade here. The same press that was ignored above now
    // counts.
    FrontEnd_MenuWords.signInFadedUp = 1;
    OnGUIEventSignInPrompt(nullptr, kGUIEventInputA, nullptr);
    EXPECT_EQ(FrontEnd_MenuWords.noSave, 1);
}

TEST_F(FrontEndMenusTest, OnlineLevelsAreThoseWithAnyOfTheSecondWordsThreeBits) {
    // The three bits are 0x8, 0x10 and 0x20, a mask of 0x38. Five words share a bit with it: 0x8,
    // 0x10, 0x20, 0x38 and 0x1008. The bits of 0x40 and 0x7 lie just above and below it.
    const uint32_t flags[] = {0x0, 0x8, 0x10, 0x20, 0x38, 0x40, 0x7, 0x1008};
    std::vector<LevelData> levels(std::size(flags));
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].flags2 = flags[i];
        // The levels are named a to h by position; the vector clears its elements, so a zero
        // follows the letter.
        levels[i].file[0] = char('a' + i);
    }
    Levels_List = levels.data();
    Levels_Count = int32_t(levels.size());
    EXPECT_EQ(OnGUIEventOnlineLevelEntryCount(nullptr, 0, nullptr), 5);

    GUIMenuEntryEventData entry;
    // The index counts online levels only, not places in the level list: entries 0 to 4 are b, c,
    // d, e and h.
    entry.entryIndex = 4;
    EXPECT_EQ(OnGUIEventSetOnlineLevels(nullptr, 0, &entry), 1);
    EXPECT_STREQ(entry.text, "h");
    EXPECT_STREQ(entry.imageName1, "h");
    entry.entryIndex = 5;
    EXPECT_EQ(OnGUIEventSetOnlineLevels(nullptr, 0, &entry), 0) << "past the last";
    EXPECT_EQ(OnGUIEventSetOnlineLevels(nullptr, 0, nullptr), 0);
}

TEST_F(FrontEndMenusTest, TheOptionsMenuIgnoresEverythingWhileTheOverlayRunsAndCountsFive) {
    EXPECT_EQ(OnGUIEventOptionsCount(nullptr, 0, nullptr), 5);
    FrontEndFlags2 = kFE2ControllerSetUp;
    // The overlay is not open here: the menu takes itself back at once.
    EXPECT_EQ(OnGUIEventOptionsMenu(nullptr, kGUIEventInputA, nullptr), 1);
    EXPECT_EQ(FrontEndFlags2 & kFE2ControllerSetUp, 0u);
}

TEST_F(FrontEndMenusTest, BackWritesTheSettingsIntoTheSaveBufferAndThePCSettings) {
    SaveOptions saved = {};
    // All bits but the two written by the menu are set, so 0xFC | 0x3 gives 0xFF where a plain
    // copy would leave 0x3.
    saved.optionBits = 0xFC;
    saved.sfxVolume = 9;
    g_saveGameOptions = &saved;
    SaveOptions& o = FrontEnd_Options;
    o.optionBits = 0x3;
    o.motionBlur = 1;
    o.sfxVolume = 4;
    o.musicVolume = 5;
    o.masterVolume = 6;
    // A value other than 0 or 1 tells the two targets apart: the save buffer keeps the 7, the PC
    // settings get 1.
    o.musicOn = 7;
    o.brightness = 12.0f;

    OnGUIEventOptionsMenu(nullptr, kGUIEventInputB, nullptr);
    EXPECT_EQ(saved.optionBits, 0xFF) << "only the surround and vertical-sync bits";
    EXPECT_EQ(saved.motionBlur, 1);
    EXPECT_EQ(saved.masterVolume, 6);
    EXPECT_EQ(saved.musicOn, 7);
    EXPECT_EQ(saved.brightness, 12.0f);
    EXPECT_EQ(saved.sfxVolume, 9) << "the effect level goes to the PC settings alone";
    EXPECT_EQ(g_pcSettings.SFXVolume, 4);
    EXPECT_EQ(g_pcSettings.MusicVolume, 5);
    EXPECT_EQ(g_pcSettings.MasterVolume, 6);
    EXPECT_EQ(g_pcSettings.MusicEnabled, 1) << "music on as 0 or 1";
}

}  // namespace
