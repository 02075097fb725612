#include "game/levels/LevelProgress.h"

constinit LevelData* Levels_Next = nullptr;
constinit int32_t Levels_ChangeRequested = 0;
constinit int32_t Levels_EntryValue = 0;
constinit int32_t Levels_EntryDoor = 0;
constinit int32_t Levels_PendingEntry = 0;
constinit int32_t Levels_LevelChange = 0;
constinit int32_t Levels_LevelCompleted = 0;
constinit LevelsChangeRequestHook Levels_ChangeRequestHook = nullptr;
constinit LevelsIndexHook Levels_LevelCompleteHook = nullptr;
constinit LevelsIndexHook Levels_BestTimeHook = nullptr;
constinit LevelsRecordChooser Levels_BestTimeChooser = nullptr;

void Levels_SetNext(int32_t) {}
void Level_Complete(WorldInfo*) { Levels_LevelCompleted = 1; }
void Levels_StartMainIntro() {}
float Levels_GetBestTime(LevelData*, LevelData*, LevelData** chosen) {
    if (chosen) *chosen = nullptr;
    return 0.0f;
}
float Levels_RecordBestTime(LevelData*, LevelData*) { return 0.0f; }
void Level_RunUpdateHook(WorldInfo*) {}
void Level_RunDrawHook(WorldInfo*) {}
int32_t LevelTrigger_Update(int32_t, int32_t, float) { return 0; }
void LevelTrigger_Complete(int32_t, int32_t, float) {}
void LevelTrigger_SetNext(int32_t, int32_t, float, int32_t) {}
void LevelTrigger_PlayCutscene(int32_t, int32_t, float, const char*) {}
void LevelTitle_Draw() {}
LevelData* Areas_NextStoryLevel(AreaData*, int32_t) { return nullptr; }

void LevelProgressResetForTests() {
    Levels_Next = nullptr;
    Levels_ChangeRequested = Levels_EntryValue = Levels_EntryDoor = Levels_PendingEntry = 0;
    Levels_LevelChange = Levels_LevelCompleted = 0;
    Levels_ChangeRequestHook = nullptr;
    Levels_LevelCompleteHook = Levels_BestTimeHook = nullptr;
    Levels_BestTimeChooser = nullptr;
}
