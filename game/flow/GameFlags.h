// Game-wide words of the game state: the switches the pause rule reads (the
// area-load screen flag, raised while an area loads behind the loading
// screen, the game's front-end flags and the menu page during which the game
// may not pause), and the game flags the game-state machine and the level
// flow share. All are main-thread words; the flags that background loads
// write are the loaders' own atomics, read through their accessors.
#pragma once

#include "game/characters/SpringValue.h"

#include <cstdint>

struct LevelData;

extern uint8_t Game_AreaLoadScreen;
extern uint32_t Game_FrontEndFlags;
constexpr uint32_t kGameFrontEndMayPause = 0x2;  // pausing allowed on the front-end level
extern int32_t Game_NoPausePageId;               // -1: none
// Non-zero while a script may ask for the player's character to be cycled
// (the gizmo-use actions' fallback and "CycleCharacter"); 0 at start.
extern int32_t CycleAllowedFlag;

// ---- The game flags -------------------------------------------------------

// Raised together by a level-exit request: the first asks the in-level frame
// to end the level; the second is set again whenever play starts and
// cleared when a level end goes back to play.
extern int32_t levelExitRequested;
extern int32_t levelExitArmed;
// The level requested next (non-null asks the in-level frame to end the
// level) and its index (-1 none).
extern LevelData* nextLevel;
extern int32_t nextLevelIndex;
// The level of the world that just ended.
extern LevelData* playedLevel;
// The front-end level's record, once the level list names it; null before.
extern LevelData* frontEndLevel;
// 0 plain play, non-zero while a hub-driven level sequence runs, 2 when the
// level is entered and left through bookend scenes.
extern int32_t playMode;
extern int32_t freePlay;
extern int32_t challengeMode;
// The third game mode beside free play and the player-made adventure: it
// carries its own return level, where "CompleteLevel" sends the game while
// the mode is on and the level is set (off and null at start).
extern int32_t Game_ReturnMode;
extern LevelData* Game_ReturnModeLevel;
// The requested and the current area of the area list (-1 none), and
// whether the area changed.
extern int32_t nextAreaIndex;
extern int32_t currentAreaIndex;
extern int32_t areaChanged;
// Set at a level end when the next level's area is a hub-entry area (area
// flag 0x20000000); while set, the area-load start does not treat the area
// as a builder area.
extern int32_t Game_HubAreaEntry;

// The level-won word: raised by a completion step of the level layer,
// cleared when a level loads and by a level-change request, read at a level
// end.
extern int32_t Game_LevelWon;
// The restart switch: a level end with it set chooses the next level even
// when a level exit was requested.
extern int32_t Game_RestartSwitch;
// The fade word of the fade-in state: raised while the screen is held black.
extern int32_t Game_FadeWord;

// The game's keep-progress default (on at start): new level records start
// with their keep-progress flag while it is on.
extern int32_t Game_KeepProgressDefault;

// The list-lock word: while set, the players' types are not refreshed from
// the unlocked characters (0 at start).
extern int32_t Game_ListLock;

// ---- Words of the game flow -------------------------------------------------------
// The words the state machine and the level update set and read that belong
// to no other module yet.
struct GameFlowWords {
    int32_t memReportRequest;  // write the main memory report at the end of the update
    int32_t levelSelect;
    int32_t sameGroup;
    int32_t levelSelectHold;
    int32_t levelStarted;
    int32_t levelReady;
    int32_t playStarted;
    int32_t heldWord;
    int32_t hintIndex = -1;
    int32_t clearedWords[2];
    int32_t unpaused;
    int32_t levelTimerWords[2];
    int32_t areaGroupChanged;
    int32_t musicMayChange;
    int32_t sameAreaCount;
    int32_t selectedLevel;
    int32_t stayOption;  // 2: a plain level end keeps the requested level
    SpringValue springValue;
    int32_t freezeWord;
    int32_t engineThreads;
    uint8_t fading;  // the fade word of state 18 was set at the start of the level update
    int32_t interactionWord;
    float gameFloats[2];
    int32_t doorIndex = -1;
    int32_t lockWord;
    int32_t firstFrame;
    int32_t mathsWord;
    float countdowns[2];       // the game's countdown timers (seconds)
    float levelCountdowns[6];  // the level systems' countdown timers
    int32_t pauseChanged;
    int32_t playerSlotWords[32];
    int32_t forcedLevel;               // a forced-level override is active
    int32_t moviesEnabled;             // the attract movie switch
    int32_t optionsWidescreenPending;  // the options page's pending widescreen choice
    int32_t startScreenPassed;
    int32_t adaptiveTotal;  // the adaptive difficulty's total
    int32_t sameLevelWord;  // the level end's next level differs from the played one
    // The menu driver's words: two switches that hold the menu layer's update
    // back while either is set; the running level was started from the front
    // end; a pending level change is a reload (the state machine reads it).
    int32_t menuBlocks[2];
    int32_t levelFromFrontEnd;
    int32_t levelChangeReload;
};
extern GameFlowWords g_gameFlow;

void GameFlagsResetForTests();
