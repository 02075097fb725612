/*
 * Answers ground queries as if no builder terrain existed, whatever the point, and holds the two
 * mode words, both 0 after a reset.
 */
#include "game/builder/BuilderTerrainSeams.h"

#include "davade/qocore/qoseams.h"

namespace {
constexpr float kBuilderNoTerrain = 2000000.0f;
}

constinit int32_t Builder_DriveMode = 0;
constinit int32_t Builder_TerrainMode = 0;

float Builder_TerrainHeight(const QoVec*) { return kBuilderNoTerrain; }

// Answers the no-cell kind for every position.
int32_t BuilderTerrain_CellAt(float, float) { return 4; }

void Builder_PlaceAtStartPoint(WorldInfo*, GameObject*, int32_t) {
    QoSeamCall("Builder_PlaceAtStartPoint");
}

void BuilderTerrainSeamsResetForTests() {
    Builder_DriveMode = 0;
    Builder_TerrainMode = 0;
}
