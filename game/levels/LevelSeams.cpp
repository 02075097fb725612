#include "game/levels/LevelSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t Levels_Current = 0;
constinit int32_t Levels_Loading = -1;
constinit LevelData* Levels_FrontEnd = nullptr;

void WorldInfo_InitOnce(uintptr_t*, uintptr_t) { QoSeamCall("WorldInfo_InitOnce"); }

void GameCam_InitializePerm(uintptr_t*, uintptr_t) { QoSeamCall("GameCam_InitializePerm"); }

void SuperCounters_Refresh(WorldInfo*) { QoSeamCall("SuperCounters_Refresh"); }

void LevelResources_Update(WorldInfo*, float) { QoSeamCall("LevelResources_Update"); }

void LevelAnimSets_Step(WorldInfo*, float) { QoSeamCall("LevelAnimSets_Step"); }

void LevelSeamsResetForTests() {
    Levels_Current = 0;
    Levels_Loading = -1;
    Levels_FrontEnd = nullptr;
}
