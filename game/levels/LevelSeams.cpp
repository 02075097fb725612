#include "game/levels/LevelSeams.h"

#include "davade/qocore/qoseams.h"
#include "dovidaz/Serialise/EdStream.h"

constinit int32_t Levels_Current = 0;
constinit int32_t Levels_Loading = -1;
constinit LevelData* Levels_FrontEnd = nullptr;

constinit LevelChangeRecord g_levelChangeRecord = {};
constinit int32_t g_superCounterValue = 0;

void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag) {
    g_levelChangeRecord.calls++;
    g_levelChangeRecord.level = level;
    g_levelChangeRecord.entryValue = entryValue;
    g_levelChangeRecord.entryDoor = entryDoor;
    g_levelChangeRecord.flag = flag;
}

void SuperCounter_Serialise(EdStream* stream) {
    if (stream)
        stream->Transfer(&g_superCounterValue, 4, 1);
}

PholmWorld* WorldInfo_PhysicsWorld(WorldInfo*) { return nullptr; }

void WorldInfo_InitOnce(uintptr_t*, uintptr_t) { QoSeamCall("WorldInfo_InitOnce"); }

void GameCam_InitializePerm(uintptr_t*, uintptr_t) { QoSeamCall("GameCam_InitializePerm"); }

void SuperCounter_Refresh(WorldInfo*) { QoSeamCall("SuperCounter_Refresh"); }

void LevelResources_Update(WorldInfo*, float) { QoSeamCall("LevelResources_Update"); }

void LevelAnimSets_Step(WorldInfo*, float) { QoSeamCall("LevelAnimSets_Step"); }

void LevelSeamsResetForTests() {
    Levels_Current = 0;
    Levels_Loading = -1;
    Levels_FrontEnd = nullptr;
    g_levelChangeRecord = LevelChangeRecord{};
    g_superCounterValue = 0;
}
