// Level progression: choosing the next level, change requests, completing the
// current level, the main intro, best times, the timed level triggers, the
// per-level update and draw hooks and the level title.
#pragma once

#include <cstdint>

struct LevelData;
struct AreaData;
struct WorldInfo;

// The level to load next (null: none chosen), the change-requested flag with
// its entry value and door, the pending-entry word, the level-change flag
// (raised when a next level is chosen while a level runs) and the
// level-completed flag.
extern LevelData* Levels_Next;
extern int32_t Levels_ChangeRequested;
extern int32_t Levels_EntryValue;
extern int32_t Levels_EntryDoor;
extern int32_t Levels_PendingEntry;
extern int32_t Levels_LevelChange;
extern int32_t Levels_LevelCompleted;

// Hooks the game installs; each may be null.
using LevelsChangeRequestHook = void (*)();
using LevelsIndexHook = void (*)(int32_t levelIndex);
using LevelsRecordChooser = int32_t (*)(LevelData* first, LevelData* second);
extern LevelsChangeRequestHook Levels_ChangeRequestHook;
extern LevelsIndexHook Levels_LevelCompleteHook;
extern LevelsIndexHook Levels_BestTimeHook;
extern LevelsRecordChooser Levels_BestTimeChooser;

void Levels_SetNext(int32_t position);
// Levels_RequestChange(level, entry value, entry door, flag) is declared in
// LevelSeams.h; the flag is ignored.
void Level_Complete(WorldInfo* world);
void Levels_StartMainIntro();
float Levels_GetBestTime(LevelData* level, LevelData* other, LevelData** chosen);
float Levels_RecordBestTime(LevelData* level, LevelData* other);
void Level_RunUpdateHook(WorldInfo* world);
void Level_RunDrawHook(WorldInfo* world);
int32_t LevelTrigger_Update(int32_t slot, int32_t condition, float delay);
void LevelTrigger_Complete(int32_t condition, int32_t slot, float delay);
void LevelTrigger_SetNext(int32_t condition, int32_t slot, float delay, int32_t position);
void LevelTrigger_PlayCutscene(int32_t condition, int32_t slot, float delay, const char* name);
void LevelTitle_Draw();
// The next listed level of the area after the current one, skipping
// cut-scene levels; null when none.
LevelData* Areas_NextStoryLevel(AreaData* area, int32_t flag);

void LevelProgressResetForTests();
