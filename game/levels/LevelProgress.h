// Level progression: choosing the next level, change requests, completing the
// current level, the main intro, best times, the timed level triggers, the
// per-level update and draw hooks and the level title.
#pragma once

#include <cstdint>

struct LevelData;
struct AreaData;
struct WorldInfo;

// The level to load next is the game's nextLevel (game/flow/GameFlags.h),
// with its index in nextLevelIndex. Beside it: the change-requested flag with
// its entry value and door, the pending-entry word, the level-change flag
// (raised when a next level is chosen while a level runs; the level load
// clears it) and the level-completed flag.
extern int32_t Levels_ChangeRequested;
extern int32_t Levels_EntryValue;
extern int32_t Levels_EntryDoor;
extern int32_t Levels_PendingEntry;
extern int32_t Levels_LevelChange;
extern int32_t Levels_LevelCompleted;

// The level load takes up a change: the change-requested, level-change and
// level-completed flags are cleared.
void Levels_ClearChangeFlags();

// Hooks the game installs; each may be null.
using LevelsChangeRequestHook = void (*)();
using LevelsIndexHook = void (*)(int32_t levelIndex);
using LevelsRecordChooser = int32_t (*)(LevelData* first, LevelData* second);
extern LevelsChangeRequestHook Levels_ChangeRequestHook;
extern LevelsIndexHook Levels_LevelCompleteHook;
extern LevelsIndexHook Levels_BestTimeHook;
extern LevelsRecordChooser Levels_BestTimeChooser;

// What the progression reads and writes of the game's top level. The game
// sets them (tests too); each starts at 0 or null.
struct LevelProgressGameWords {
    int32_t changePrepared;  // set by the first change request after the game prepared
    // Set: a change request outside a hub area copies storedEntry to
    // returnEntry and goes no further.
    int32_t keepEntrySwitch;
    int32_t storedEntry;
    int32_t returnEntry;  // the entry the game returns to the hub by
    // Set: completing a level whose next level is a cut-scene level takes
    // the area's next story level instead.
    int32_t skipCutscenes;
    // The main intro: the game's main-intro level, else its intro level; the
    // intro state (2 once the main intro is chosen) and the intro entry.
    LevelData* mainIntroLevel;
    LevelData* introLevel;
    int32_t introState;
    int32_t introEntry;
    float levelTime;  // the current level time (seconds), the best-time candidate
    // Best times are not recorded while noRecordSwitch is set and its
    // companion clear.
    int32_t noRecordSwitch;
    int32_t noRecordCompanion;
    float tickVolume;   // above 0: the level timer ticks each half second at it
    float levelTimer;   // the level timer's value (seconds)
    int32_t cheatSeen;  // one-shot: set the first time cheat flag bit 14 is on
    // The title: with builderSwitch set it shows only in user areas (area
    // flag bit 27); never on the titles level or on extraUntitledLevel.
    int32_t builderSwitch;
    LevelData* extraUntitledLevel;
    float fadeLevel;         // above 0: the title fades with 1 - fadeLevel
    int32_t userLevelNames;  // the game keeps the names of user-built levels
};
extern LevelProgressGameWords Levels_GameWords;
// The file whose presence makes the main intro play.
extern const char* const kLevelsMainIntroFile;

// The game's routines the progression calls; each may be null (skipped, or
// the stated default).
using LevelsPrepareHook = void (*)(int32_t flag);
extern LevelsPrepareHook Levels_PrepareChangeHook;  // the change preparation, given 1
using LevelsQueryHook = int32_t (*)();
extern LevelsQueryHook Levels_GameStateBusyHook;  // non-zero: no best time is recorded
// The title text of a level (default: its name text, else its file name).
using LevelsTitleTextHook = const char* (*)(LevelData* level);
extern LevelsTitleTextHook Levels_TitleTextHook;
// The state byte of the world's user-built level; -1 (the default) when the
// world holds none.
using LevelsUserLevelStateHook = int32_t (*)(WorldInfo* world);
extern LevelsUserLevelStateHook Levels_UserLevelStateHook;
// Whether a trigger's condition holds (default: never) and the cut-scene
// start of LevelTrigger_PlayCutscene (default: none).
using LevelTriggerConditionHook = int32_t (*)(int32_t condition);
extern LevelTriggerConditionHook LevelTrigger_ConditionHook;
using LevelTriggerCutsceneHook = void (*)(const char* name);
extern LevelTriggerCutsceneHook LevelTrigger_CutsceneHook;

// A boss's screen overlay, which draws itself after the level's draw hook.
class LevelBossOverlay {
public:
    virtual void Draw() = 0;

protected:
    ~LevelBossOverlay() = default;
};
// The world's boss overlay (null: none); the bosses install it.
using LevelsBossOverlayHook = LevelBossOverlay* (*)(WorldInfo* world);
extern LevelsBossOverlayHook Levels_BossOverlayHook;

// The level title's display time (counts the title's display; shown while
// above 0), position, wrap width and scale; the game sets them.
struct LevelTitleState {
    float time;
    float x, y;
    float width;
    float xScale, yScale;
};
extern LevelTitleState LevelTitle;

// Timed triggers: slots 0 to kLevelTriggerSlots - 1 (others never fire).
constexpr int32_t kLevelTriggerSlots = 16;
// Every trigger back to waiting, the level timer's tick forgotten; with the
// level.
void LevelTriggers_Reset();

// The next level = the record at that position of the level list (null
// outside it); the level-change flag rises while a level runs (the current
// level is not -1).
void Levels_SetNext(int32_t position);
// Levels_RequestChange(level, entry value, entry door, flag) is declared in
// LevelSeams.h; the flag is ignored. It clears the level-won word, calls the
// change-request hook, prepares the game once (Levels_PrepareChangeHook with
// 1), sets the next level, the change request, its entry value and door and
// clears the pending entry. Outside a hub area it then copies the stored
// entry when keepEntrySwitch is set, else, with a mission running and a hub
// level asked for, takes the mission's hub entry as the return entry.
//
// Completing: raises the completed flag; with no next level, or a cut-scene
// next level while skipCutscenes is set, the next level becomes the area's
// next story level; raises the level-change flag while a level runs and
// calls the level-complete hook with the level's index.
void Level_Complete(WorldInfo* world);
// The next level = the new-game level, or the main-intro (else intro) level
// when there is one and kLevelsMainIntroFile exists: then the intro state is
// 2 and the pending entry the intro entry.
void Levels_StartMainIntro();
// Best times live in the level progress records (game/progress). The
// chooser, when installed, picks between the two records (non-zero: the
// first), else the first is used. Getting: the chosen record's stored time
// (0 without records, a record or during a player-made adventure; *chosen
// is the record read, null then).
float Levels_GetBestTime(LevelData* level, LevelData* other, LevelData** chosen);
// Recording: the current level time becomes the best time when the stored
// one is 0 or less or the time is strictly lower; the best-time hook is
// called and the time returned. Otherwise, and without records, during a
// player-made adventure or a builder test, while the game-state object is
// busy, while noRecordSwitch is set and its companion clear, and for a
// level time of 0 or less, nothing is recorded: 0.
float Levels_RecordBestTime(LevelData* level, LevelData* other);
// Each frame of a running level: the level's second update hook
// (callbacks[kLevelCallbackUpdate2]); game sound 74 at the tick volume each
// time the level timer passes a half second (not on the first frame after a
// reset); the one-shot cheat switch.
void Level_RunUpdateHook(WorldInfo* world);
// The level's draw hook (callbacks[7]), then the world's boss overlay.
void Level_RunDrawHook(WorldInfo* world);
// A waiting trigger whose condition holds fires at once with a delay of 0
// or less, else starts delaying; a delaying trigger counts the frame time
// (its own count: triggers delaying together do not hurry each other) and
// fires once the count reaches the delay. A trigger fires once: 1 then, else
// 0. The wrappers complete the current level, choose the next level or
// start the cut-scene when theirs fires.
int32_t LevelTrigger_Update(int32_t slot, int32_t condition, float delay);
void LevelTrigger_Complete(int32_t condition, int32_t slot, float delay);
void LevelTrigger_SetNext(int32_t condition, int32_t slot, float delay, int32_t position);
void LevelTrigger_PlayCutscene(int32_t condition, int32_t slot, float delay, const char* name);
// The current level's title, wrapped in white at the title's place: alpha
// sin(time x 16384 as a 16-bit angle), times 1 - fadeLevel while that is
// above 0, kept to 0..1, x 128. A user-built level under a builder test adds
// " ~2(" "BUILDER_VALIDATED" ")" when its state byte is 2, else " ~1("
// "BUILDER_NOTVALIDATED" ")" (the labels' texts; the label when missing).
void LevelTitle_Draw();
// The area's story order is the order of its level list. The next listed
// level of the area after the current level (the current world's, else the
// list's current one), skipping cut-scene levels (intro, midtro and outro);
// null when the current level is not listed in the area or no later level
// qualifies. The flag is not used.
LevelData* Areas_NextStoryLevel(AreaData* area, int32_t flag);

void LevelProgressResetForTests();
