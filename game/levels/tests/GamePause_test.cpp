/*
 * Checks what Game_Pause and Game_Unpause do to the state around them: the pause flags, the music,
 * the pad rumble, the menu stack, the HUD springs and the player characters' controls. The fixture
 * first gives these globals values that a pause must change, so a step left out shows up as an old
 * value. The tests then cover a plain pause, the choice of page, a pause taken over by an
 * interactive display, and unpausing with and without sound, menu closing, music player and hooks.
 */
#include "game/levels/GamePause.h"

#include "davade/pc/qopadrumble.h"
#include "davade/qocore/qoseams.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/framework/GameSeams.h"
#include "game/frontend/InteractiveDisplays.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/HudPauseSeams.h"

#include <gtest/gtest.h>

namespace {

// Counters at namespace scope, because the hooks are set to lambdas without captures.
int g_pauseHookCalls = 0;
int g_resumeHookCalls = 0;

struct GamePauseTest : ::testing::Test {
    QoMusicPlayer player;
    GameObject first{};
    GameObject second{};

    void SetUp() override {
        // The resets come first, since the lines below put a player, characters and hooks into the
        // globals.
        GameSeams_ResetForTests();
        CharInteractionsResetForTests();
        ControlsOverlayResetForTests();
        QoPadRumbleStatesResetForTests();
        QoMusicPlayerResetForTests();
        QoMusicPlayerGlobal = &player;
        // One playing slot gives the pause something to hold. The tests read its groupPaused flag.
        player.slots[0].state = kQoMusicSlotPlaying;
        ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
        QoInputSetPromptDevice(-1);
        g_pauseHookCalls = g_resumeHookCalls = 0;
        PauseHook = [] { ++g_pauseHookCalls; };
        ResumeHook = [] { ++g_resumeHookCalls; };
        // 0.7 and 0.25 are neither the 0 nor the 1 that a pause writes, so both resets can be
        // seen.
        for (GameObject* ch : {&first, &second}) {
            ch->controlValues[0] = ch->controlValues[1] = 0.7f;
            ch->controlScale = 0.25f;
        }
        PlayerCharacters[0] = &first;
        // Far from slot 0, so a pause that handles just the first character or stops at the first
        // empty slot fails.
        PlayerCharacters[31] = &second;
        Hud_PauseSprings[0] = SpringValue{0.5f, 0.6f, 2.0f, 1.0f};
        Hud_PauseSprings[1] = SpringValue{0.1f, 0.2f, 3.0f, 4.0f};
        Hud_PauseValue = 9.0f;
    }
    void TearDown() override {
        // The characters are members of the fixture, so the table must not keep pointing at them.
        PlayerCharacters[0] = PlayerCharacters[31] = nullptr;
        PauseHook = nullptr;
        ResumeHook = nullptr;
        QoMusicPlayerResetForTests();
        GameSeams_ResetForTests();
    }
};

}  // namespace

TEST_F(GamePauseTest, PauseFreezesTheGameBehindThePausePage) {
    // The first argument is the pausing player, who also becomes the prompt device. The second
    // asks for a page to be opened.
    Game_Pause(2, 1);
    EXPECT_EQ(Game_Paused, 1);
    EXPECT_EQ(g_gamePause.enginePause, 1);
    EXPECT_EQ(g_gamePause.pauseDone, 1);
    EXPECT_EQ(g_gamePause.pausingPlayer, 2);
    EXPECT_EQ(QoInputGetPromptDevice(), 2);
    // The music fades to silence over half a second and its group is held.
    EXPECT_EQ(player.musicTarget, 0.0f);
    // A rate of 2 per second takes the volume from 1 to 0 in 0.5 seconds.
    EXPECT_EQ(player.musicFadeRate, 2.0f);
    EXPECT_EQ(player.pausedGroups, kQoMusicGroup);
    EXPECT_EQ(player.slots[0].groupPaused, 1);
    EXPECT_EQ(QoPadRumbleStops, 1);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 1);
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePausePage);
    EXPECT_EQ(ApiMenu_PreviousPageId(), -1);
    for (const SpringValue& s : Hud_PauseSprings) {
        EXPECT_EQ(s.current, 0.0f);
        EXPECT_EQ(s.target, 0.0f);
        EXPECT_EQ(s.velocity, 0.0f);
        EXPECT_EQ(s.timer, 0.0f);
    }
    EXPECT_EQ(Hud_PauseValue, 0.0f);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGamePauseSound);
    for (const GameObject* ch : {&first, &second}) {
        EXPECT_EQ(ch->controlValues[0], 0.0f);
        EXPECT_EQ(ch->controlValues[1], 0.0f);
        EXPECT_EQ(ch->controlScale, 1.0f);
    }
    EXPECT_EQ(g_pauseHookCalls, 1);
}

TEST_F(GamePauseTest, WhichPageAPauseOpens) {
    const struct {
        // Wider than a byte so that 0x100 can be passed. Its low byte is 0, so it counts as not
        // asking for a page.
        int32_t pushPage;
        uint8_t switches[2];
        int32_t configured;
        int32_t depth;
        int32_t page;
    } kCases[] = {
        {1, {1, 1}, 40, 1, kGamePausePage},
        {0, {1, 1}, 40, 0, -1},      // no page asked for
        {0x100, {1, 1}, 40, 0, -1},  // only the low byte counts
        {1, {1, 0}, 40, 1, 40},      // a front-end switch is off: the configured page
        {1, {0, 1}, 40, 1, 40},
        {1, {0, 0}, -1, 0, -1},  // none configured: no page
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.pushPage << " " << int(c.switches[0])
                                        << int(c.switches[1]) << " " << c.configured);
        // Menu and pause state start over in each row, since the expected depth is that of one
        // pause and not a running total. The switches are set after the reset so that it cannot
        // undo them.
        ApiMenu_Reset();
        GamePauseResetForTests();
        g_gamePause.pauseMenuSwitches[0] = c.switches[0];
        g_gamePause.pauseMenuSwitches[1] = c.switches[1];
        g_gamePause.pausePageId = c.configured;
        Game_Pause(0, c.pushPage);
        // The game pauses in all rows, including those that open no page.
        EXPECT_EQ(Game_Paused, 1);
        EXPECT_EQ(g_gamePause.pauseDone, 1);
        EXPECT_EQ(ApiMenu_GetStackDepth(), c.depth);
        EXPECT_EQ(ApiMenu_CurrentPageId(), c.page);
    }
}

TEST_F(GamePauseTest, AnInteractiveDisplayThatTakesThePauseKeepsTheGameRunning) {
    // The display has to be asked before the pause touches anything: the checks below expect the
    // state SetUp left, such as the 0.25 control scale and the prompt device of -1.
    InteractiveDisplays_PauseTaker = 1;
    Game_Pause(1, 1);
    EXPECT_EQ(Game_Paused, 0);
    EXPECT_EQ(g_gamePause.enginePause, 0);
    EXPECT_EQ(g_gamePause.pauseDone, 0);
    EXPECT_EQ(g_gamePause.pausingPlayer, -1);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_EQ(player.musicFadeRate, 0.0f);
    EXPECT_EQ(player.pausedGroups, 0u);
    EXPECT_EQ(QoPadRumbleStops, 0);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(QoInputGetPromptDevice(), -1);
    EXPECT_EQ(first.controlScale, 0.25f);
    EXPECT_EQ(g_pauseHookCalls, 0);
}

TEST_F(GamePauseTest, UnpauseResumesTheGameAndTheMusic) {
    Game_Pause(3, 1);
    // Set after the pause, like the overlay and the hint timer below, so that the unpause has
    // something to clear.
    g_gamePause.pauseWord = 5;
    ControlsOverlay.open = 1;
    ControlsOverlay.mode = kControlsOpen;
    HintBox_Timer = 2.0f;
    // The first argument asks for the resume sound and the second for the menu to close. The next
    // test passes 0 for both.
    Game_Unpause(1, 1);
    EXPECT_EQ(Game_Paused, 0);
    EXPECT_EQ(g_gamePause.enginePause, 0);
    EXPECT_EQ(g_gamePause.pauseWord, 0);
    EXPECT_EQ(g_gameFlow.unpaused, 1);
    EXPECT_EQ(Controls_IsOpen(), 0);
    EXPECT_EQ(ControlsOverlay.mode, kControlsClosed);
    EXPECT_EQ(ApiMenu_GetStackDepth(), 0);
    EXPECT_EQ(player.musicTarget, 1.0f);
    EXPECT_EQ(player.musicFadeRate, 2.0f);
    EXPECT_EQ(player.pausedGroups, 0u);
    EXPECT_EQ(player.slots[0].groupPaused, 0);
    // One call is from the pause and one from the resume, so the resume sound is entry 1 of the
    // history.
    EXPECT_EQ(Sfx_PlayRecord.calls, 2);
    EXPECT_EQ(Sfx_PlayRecord.history[1], kGameResumeSound);
    EXPECT_EQ(g_resumeHookCalls, 1);
    EXPECT_EQ(HintBox_Timer, 0.0f);
    // The pausing player is kept for the HUD until the next pause.
    EXPECT_EQ(g_gamePause.pausingPlayer, 3);
}

TEST_F(GamePauseTest, UnpauseWithoutSoundOrMenuClosing) {
    Game_Pause(0, 1);
    Game_Unpause(0, 0);
    EXPECT_EQ(Game_Paused, 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 1) << "only the pause sound";
    EXPECT_EQ(ApiMenu_CurrentPageId(), kGamePausePage) << "the page stays open";
}

TEST_F(GamePauseTest, UnpauseWhenNotPausedStillRestoresTheMusic) {
    // Silences the music without a pause. The unpause has to bring it back to 1 although there is
    // no pause to end.
    QoMusicSetVolume(&player, 0.0f, 0.0f);
    ResumeHook = nullptr;
    Game_Unpause(0, 0);
    EXPECT_EQ(Game_Paused, 0);
    EXPECT_EQ(g_gameFlow.unpaused, 1);
    EXPECT_EQ(player.musicTarget, 1.0f);
    EXPECT_EQ(player.musicFadeRate, 2.0f);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    // Without a music player or hooks nothing fails either.
    QoMusicPlayerGlobal = nullptr;
    PauseHook = nullptr;
    Game_Pause(0, 0);
    Game_Unpause(1, 1);
    EXPECT_EQ(Game_Paused, 0);
}
