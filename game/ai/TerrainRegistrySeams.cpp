#include "game/ai/TerrainRegistrySeams.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIProperties.h"
#include "game/levels/surfacetypes.h"

constinit AITerrainRegistry AITerrain_Registry = {};

void AITerrain_Clear() {
    const int32_t calls = AITerrain_Registry.clearCalls + 1;
    AITerrain_Registry = {};
    AITerrain_Registry.clearCalls = calls;
    AISurfaceTable::Clear();
}

void AITerrain_SetLayerTypeCount(int32_t count) { AITerrain_Registry.layerTypeCount = count; }

// The row also becomes a walking surface of the graph generation, under its
// name (a full 16-byte name has no terminator of its own).
void AITerrain_Register(int32_t index, const SurfaceType* row, int32_t kind, float cost) {
    if (row) {
        char name[sizeof row->name + 1];
        QoStrNCpy(name, row->name, int(sizeof name));
        AISurfaceTable::Register(index, name, kind, cost);
    }
    if (AITerrain_Registry.count >= kAITerrainTypesMax)
        return;
    AITerrain_Registry.entries[AITerrain_Registry.count++] = {index, row, kind, cost};
}

void TerrainRegistrySeamsResetForTests() {
    AITerrain_Registry = {};
    AISurfaceTable::Clear();
}
