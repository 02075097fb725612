#include "game/ai/TerrainRegistrySeams.h"

constinit AITerrainRegistry AITerrain_Registry = {};

void AITerrain_Clear() {
    const int32_t calls = AITerrain_Registry.clearCalls + 1;
    AITerrain_Registry = {};
    AITerrain_Registry.clearCalls = calls;
}

void AITerrain_SetLayerTypeCount(int32_t count) { AITerrain_Registry.layerTypeCount = count; }

void AITerrain_Register(int32_t index, const SurfaceType* row, int32_t kind, float cost) {
    if (AITerrain_Registry.count >= kAITerrainTypesMax)
        return;
    AITerrain_Registry.entries[AITerrain_Registry.count++] = {index, row, kind, cost};
}

void TerrainRegistrySeamsResetForTests() { AITerrain_Registry = {}; }
