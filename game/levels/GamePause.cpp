/*
 * Pauses and resumes the game by flipping Game_Paused together with g_gamePause.enginePause and
 * moving music, rumble, menu pages, HUD springs and player controls along with them. Game_Pause
 * and Game_Unpause are the two halves of one cycle and share the music group and fade time, so a
 * change to one usually needs its counterpart in the other. Game_ClearPause drops the state alone.
 */
#include "game/levels/GamePause.h"

#include "davade/pc/qopadrumble.h"
#include "davade/pc/qoreport.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/frontend/InteractiveDisplays.h"
#include "game/hud/ControlsOverlay.h"
#include "game/hud/HudPauseSeams.h"
#include "game/progress/GameMessagePhase.h"

#include <cstdio>

namespace {
// The page ids start at -1 but both menu switches start at 1, so a pause opens kGamePausePage
// until the front end changes a switch.
constexpr GamePauseState kGamePauseDefaults = {0, 0, -1, 0, -1, -1, {1, 1}};
// The control scale a pause gives every player character back.
constexpr float kGameDefaultControlScale = 1.0f;
}  // namespace

constinit int32_t Game_Paused = 0;
constinit GamePauseState g_gamePause = kGamePauseDefaults;

void Game_Pause(int32_t player, int32_t pushPage) {
    if (InteractiveDisplays_TakePause())
        return;
    Game_Paused = 1;
    g_gamePause.enginePause = 1;

    QoMusicSetVolume(QoMusicPlayerGlobal, 0.0f, kGamePauseMusicFade);
    Music_PauseGroup(QoMusicPlayerGlobal, kQoMusicGroup);
    QoPadStopAllRumble();

    // Just the low byte counts: 1 opens a page, 0x100 does not.
    if (uint8_t(pushPage)) {
        // With both switches set the page is 2; with one cleared and pausePageId 5 it is 5; with
        // pausePageId -1 the game pauses without a page.
        const bool pauseMenu = g_gamePause.pauseMenuSwitches[0] && g_gamePause.pauseMenuSwitches[1];
        const int32_t page = pauseMenu ? kGamePausePage : g_gamePause.pausePageId;
        if (page >= 0) {  // -1: no pause page configured
            ApiMenu_PushPage(page, 0);
            char line[48];
            std::snprintf(line, sizeof line, "game paused: menu page %d\n", int(page));
            QoDebugPrint(line);
        }
    }

    SpringValue_Init(&Hud_PauseSprings[0], 0.0f);
    SpringValue_Init(&Hud_PauseSprings[1], 0.0f);
    Sfx_Play(kGamePauseSound, nullptr, 0);
    Hud_PauseValue = 0.0f;

    g_gamePause.pausingPlayer = player;
    QoInputSetPromptDevice(player);

    for (GameObject* ch : PlayerCharacters) {
        if (!ch)
            continue;
        // Input held at the moment of the pause is zeroed so that it does not carry on in the
        // character.
        ch->controlValues[0] = ch->controlValues[1] = 0.0f;
        ch->controlScale = kGameDefaultControlScale;
    }

    if (PauseHook)
        PauseHook();
    g_gamePause.pauseDone = 1;
}

// pausingPlayer keeps its value here; Game_ClearPause puts it back to -1.
void Game_Unpause(int32_t playSound, int32_t closeMenu) {
    Game_Paused = 0;
    g_gameFlow.unpaused = 1;
    g_gamePause.pauseWord = 0;
    g_gamePause.enginePause = 0;

    if (Controls_IsOpen())
        Controls_Close();
    if (closeMenu)
        ApiMenu_Reset();

    QoMusicSetVolume(QoMusicPlayerGlobal, 1.0f, kGamePauseMusicFade);
    Music_ResumeGroup(QoMusicPlayerGlobal, kQoMusicGroup);
    if (playSound)
        Sfx_Play(kGameResumeSound, nullptr, 0);

    if (ResumeHook)
        ResumeHook();
    HintBox_ClearTimer();
    GameMessages_RephaseKind6();
}

void Game_ClearPause() {
    Game_Paused = 0;
    g_gamePause.enginePause = 0;
    g_gamePause.pausingPlayer = -1;
}

void GamePauseResetForTests() {
    Game_Paused = 0;
    g_gamePause = kGamePauseDefaults;
}
