// The autosave: level scripts and game events ask for one, and it is carried
// out on a later frame when nothing on screen forbids it.
#pragma once

#include <cstdint>

struct LevelData;
struct WorldInfo;

enum : int32_t {
    kAutoSaveIdle = 0,
    kAutoSaveRequested = 1,
    kAutoSaveLeaving = 2,  // saving before leaving the level
};

struct AutoSaveState {
    int32_t state;
    uint16_t progressCounter;  // snapshot of the game's progress counter
    int32_t progressWords[2];  // snapshots of the save buffer's progress words
};
extern AutoSaveState g_autoSaveState;

// The game-flow state the autosave tests before it saves, and the words it
// reads and writes, as far as the game keeps them so far.
struct AutoSaveGates {
    int32_t transition;        // a level transition is running
    int32_t saveDisabled;      // saving is switched off
    int32_t cutsceneBusy;      // a cutscene is starting or ending
    int32_t platformBusy;      // the platform's own interface is up
    int32_t pendingCutscene;   // index of a cutscene about to start, -1 for none
    float levelTimer;          // seconds since the level started
    int32_t creditsReady;      // the credits screen allows a save
    uint16_t progressCounter;  // the game's progress counter
    int32_t gameWord;          // stored into the save buffer at byte 251,428
    uint32_t gameFlags;        // bit 10: left through a save and exit
    LevelData* exitLevel;      // the level chosen as the exit
};
extern AutoSaveGates g_autoSaveGates;

constexpr uint32_t kGameFlagSavedAndExited = 1u << 10;
constexpr int32_t kAutoSaveRefusedPage = 1000;

// State 1 when an autosave is due or force is set.
void AutoSave_Request(WorldInfo* world, int32_t force);
// The same for the current world, without force.
void AutoSave_RequestGlobal();
// Yes in the credits level; no in a level whose kind word has bit 5 or 6,
// whose flags have bit 22 or 23 or lack bit 6, during a transition, with
// saving disabled or a save already asked for; otherwise yes when the
// progress counter or either progress word differs from its snapshot after
// the completion is recounted.
bool AutoSave_CanSave(WorldInfo* world);
// Takes the three snapshots from the game's save buffer.
void AutoSave_Snapshot();
// Suppresses the page shown when the save system refuses a save.
void AutoSave_SetQuiet(int32_t flag);
// Bookkeeping, the game word, the level's extra data, the recount, the
// snapshots and the progress hook; then, unless quiet, the save request,
// with menu page 1000 when it is refused.
void AutoSave_Save(WorldInfo* world);
// Unless already leaving: state 2, the bookkeeping, a save as AutoSave_Save,
// and the game flag of a save and exit.
void AutoSave_SaveAndExit(WorldInfo* world);
// Each frame: a requested save runs once no cutscene, menu, transition or
// platform interface is active (in the credits level once the credits allow
// it); a save before leaving changes to the exit level once the menu is idle.
void AutoSave_Update(WorldInfo* world);

void AutoSaveResetForTests();
