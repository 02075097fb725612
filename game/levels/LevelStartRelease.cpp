#include "game/levels/LevelStartRelease.h"

#include "game/flow/gameflow.h"

constinit SoundStateBlocks SoundInterface_State = {};
constinit QoScene* Framework_CurrentSpecialScene = nullptr;

void WorldInfo_StartLevel(WorldInfo*) {}
void WorldInfo_Release(WorldInfo*, int32_t) {}
PholmManager* WorldInfo_PhysicsHolder(WorldInfo*) { return nullptr; }
void WorldInfo_RemoveEditorScenes(WorldInfo*) {}
void WorldInfo_SetUpSceneParticles(WorldInfo*) {}
void WorldInfo_ResetReadyBuffer(WorldInfo*, int32_t) {}
void SoundInterface_SaveState() {}
void WorldInfo_LoadLevelAnims(WorldInfo*) {}
void WorldInfo_ReadEquivalentObjects(WorldInfo*, char*) {}
int32_t WorldInfo_FindEquivalent(WorldInfo*, QoHSpecial*) { return 0; }
void WorldInfo_UpdateFaderVisibility(WorldInfo*) {}
void WorldInfo_RegisterSceneSpecials(WorldInfo*) {}
void LevelSmallList_Init(LevelSmallList*) {}
void* BlowUpDef_Alloc() { return nullptr; }
void BlowUpDef_Free(void*) {}
void* BlowUp_Alloc() { return nullptr; }
void BlowUp_Free(void*) {}
void* BlowUpManager_Alloc(int32_t) { return nullptr; }
void BlowUpManager_Free(void*, int32_t) {}
void LevelStartReleaseResetForTests() {}
