// The AI system's terrain-type registry as the game's set-up fills it before
// the AI navigation exists: a recorder. The registry is cleared, told how
// many layer types there are, and given every terrain surface row by index
// with the AI's cost values; the recorder keeps what it was given, and the
// AI properties' surfaces table is cleared and filled alongside (usage =
// kind, weighting = cost).
#pragma once

#include <cstdint>

struct SurfaceType;

constexpr int32_t kAITerrainTypesMax = 32;

struct AITerrainRegistration {
    int32_t index;
    const SurfaceType* row;
    int32_t kind;
    float cost;
};

// Empties the registry (and counts the calls).
void AITerrain_Clear();
// Sets the number of layer types the AI knows.
void AITerrain_SetLayerTypeCount(int32_t count);
// Registers a surface row under its index; rows past kAITerrainTypesMax are
// not kept.
void AITerrain_Register(int32_t index, const SurfaceType* row, int32_t kind, float cost);

struct AITerrainRegistry {
    int32_t clearCalls;
    int32_t layerTypeCount;
    int32_t count;
    AITerrainRegistration entries[kAITerrainTypesMax];
};
extern AITerrainRegistry AITerrain_Registry;

void TerrainRegistrySeamsResetForTests();
