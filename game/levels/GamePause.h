// Pausing and resuming the game: Game_Pause freezes the game world behind a
// menu page and quiets the music; Game_Unpause undoes it. The level update,
// the characters, the HUD, the camera and the gizmos read Game_Paused to
// stop their work while the game is paused. Main thread only.
#pragma once

#include <cstdint>

// 1 while the game is paused.
extern int32_t Game_Paused;

// The pause's other words. The just-unpaused flag is g_gameFlow.unpaused
// (GameFlags.h), set by Game_Unpause and cleared by its readers; the pause
// and resume hooks are PauseHook and ResumeHook (GameHooks.h).
struct GamePauseState {
    uint8_t enginePause;    // mirrors Game_Paused for the engine's frame code
    int32_t pauseWord;      // the second pause word, cleared by Game_Unpause
    int32_t pausingPlayer;  // the player (input device) that paused, -1 none
    int32_t pauseDone;      // set at the end of Game_Pause
    // Page ids the front end configures (-1 none): the page a pause opens
    // unless both front-end switches of the pause menu are set (then the
    // pause menu, game page 2), and the menu page.
    int32_t pausePageId;
    int32_t menuPageId;
    uint8_t pauseMenuSwitches[2];
};
extern GamePauseState g_gamePause;

// The menu page a pause opens when both front-end switches are set: the
// game's pause menu.
constexpr int32_t kGamePausePage = 2;
// The music fade time of pausing and resuming (the pause holds the music's
// sound group, kQoMusicGroup).
constexpr float kGamePauseMusicFade = 0.5f;
// Game sounds of pausing and resuming.
constexpr int32_t kGamePauseSound = 75;
constexpr int32_t kGameResumeSound = 76;

// Pauses for the player; a non-zero low byte of pushPage opens the pause
// menu page. Nothing changes when an interactive display takes the pause.
void Game_Pause(int32_t player, int32_t pushPage);
// Resumes; playSound plays the resume sound, closeMenu empties the menu
// page stack. Also when the game is not paused.
void Game_Unpause(int32_t playSound, int32_t closeMenu);
// Clears the paused flag and the pausing player without the unpause's
// actions (no sound, music or menu change): a level starting or ending.
void Game_ClearPause();

void GamePauseResetForTests();
