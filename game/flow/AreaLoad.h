// Area data: the area arena with the area's scenes and the characters its
// levels need, the area change that loads it (at once or as background
// jobs), and the customiser characters' block.
#pragma once

#include <cstdint>

struct WorldInfo;

// Game_StartAreaLoad and CustomiserCharacters_UnloadStep are still the
// seams of GameFlowSeams.h.
// Loads the current area's data into the area arena; flag 0 runs directly,
// non-zero as a background job.
void LoadAreaData(int32_t flag);
void LoadAreaData_AreaScenes(int32_t area, uintptr_t arenaEnd, uintptr_t* cursor);
void LoadAreaData_Characters(int32_t area, int32_t selectedLevel, uintptr_t* cursor,
                             uintptr_t arenaEnd);
// Adds an entry to the area character list: 1 when added; 0 for type -1, a
// full list (80) or a type already listed.
int32_t AreaCharList_Add(int32_t type, int32_t kind);
void AreaCharList_Build(int32_t player1Type, int32_t player2Type, int32_t area);
// Drops the area data.
void Area_Release();

// The customiser block of the titles level: reserved from the world's arena
// by the level load (0x600000 bytes; nothing when it does not fit).
void CustomiserCharacters_ReserveBlock(WorldInfo* world);
void CustomiserCharacters_LoadCharacterModels(WorldInfo* world, const int32_t* stopRequest);
void CustomiserCharacters_StartLoad();
void CustomiserCharacters_Release();
