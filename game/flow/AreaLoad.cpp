#include "game/flow/AreaLoad.h"

// Placeholder bodies until the area load is built.
void LoadAreaData(int32_t) {}
void LoadAreaData_AreaScenes(int32_t, uintptr_t, uintptr_t*) {}
void LoadAreaData_Characters(int32_t, int32_t, uintptr_t*, uintptr_t) {}
int32_t AreaCharList_Add(int32_t, int32_t) { return 0; }
void AreaCharList_Build(int32_t, int32_t, int32_t) {}
void Area_Release() {}
void CustomiserCharacters_ReserveBlock(WorldInfo*) {}
void CustomiserCharacters_LoadCharacterModels(WorldInfo*, const int32_t*) {}
void CustomiserCharacters_StartLoad() {}
void CustomiserCharacters_Release() {}
