/*
 * Gives the game-state globals their storage and start values. Constant initialisation puts those
 * values in place before any dynamic initialiser runs, so start-up code elsewhere can read them in
 * any order. The test reset assigns the same values again by hand, so a new word or a changed
 * start value has to be entered in both places.
 */
#include "game/flow/GameFlags.h"

constinit uint8_t Game_AreaLoadScreen = 0;
constinit uint32_t Game_FrontEndFlags = 0;
constinit int32_t Game_NoPausePageId = -1;
constinit int32_t CycleAllowedFlag = 0;

constinit int32_t levelExitRequested = 0;
constinit int32_t levelExitArmed = 0;
constinit LevelData* nextLevel = nullptr;
constinit int32_t nextLevelIndex = -1;
constinit LevelData* playedLevel = nullptr;
constinit LevelData* frontEndLevel = nullptr;
constinit int32_t playMode = 0;
constinit int32_t freePlay = 0;
constinit int32_t challengeMode = 0;
constinit int32_t Game_ReturnMode = 0;
constinit LevelData* Game_ReturnModeLevel = nullptr;
constinit int32_t nextAreaIndex = -1;
constinit int32_t currentAreaIndex = -1;
constinit int32_t areaChanged = 0;
constinit int32_t Game_HubAreaEntry = 0;
constinit int32_t Game_LevelWon = 0;
constinit int32_t Game_RestartSwitch = 0;
constinit int32_t Game_FadeWord = 0;
constinit int32_t Game_KeepProgressDefault = 1;
constinit int32_t Game_ListLock = 0;

constinit GameFlowWords g_gameFlow = {};

void GameFlagsResetForTests() {
    // Assigning a fresh GameFlowWords brings back the default member initialisers, so hintIndex
    // and doorIndex return to -1; clearing the bytes would leave both at 0.
    g_gameFlow = GameFlowWords{};
    Game_AreaLoadScreen = 0;
    Game_FrontEndFlags = 0;
    Game_NoPausePageId = -1;
    CycleAllowedFlag = 0;
    levelExitRequested = 0;
    levelExitArmed = 0;
    nextLevel = nullptr;
    nextLevelIndex = -1;
    playedLevel = nullptr;
    frontEndLevel = nullptr;
    playMode = 0;
    freePlay = 0;
    challengeMode = 0;
    Game_ReturnMode = 0;
    Game_ReturnModeLevel = nullptr;
    nextAreaIndex = -1;
    currentAreaIndex = -1;
    areaChanged = 0;
    Game_HubAreaEntry = 0;
    Game_LevelWon = 0;
    Game_RestartSwitch = 0;
    Game_FadeWord = 0;
    Game_KeepProgressDefault = 1;
    Game_ListLock = 0;
}
