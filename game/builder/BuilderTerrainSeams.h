// What the character ground code asks of the level builder before the
// builder exists: the height of the builder's terrain under a point, the
// placement of a character at the builder's start point, and the builder's
// drive and terrain modes.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The builder terrain's height at the point; 2,000,000 (no terrain) until
// the builder has a terrain.
float Builder_TerrainHeight(const QoVec* point);
// The kind of the builder terrain grid's cell under (x, z): 4 (no cell)
// while there is no builder grid, which is always until the builder exists.
int32_t BuilderTerrain_CellAt(float x, float z);
// Puts the character at the builder's start point of the world; nothing
// yet (noted in the seam log).
void Builder_PlaceAtStartPoint(WorldInfo* world, GameObject* character, int32_t flags);

// The builder's drive mode: 1 stops the drift of builder levels.
extern int32_t Builder_DriveMode;
// Non-zero while the builder's terrain mode is on: hovering types stand on
// its terrain.
extern int32_t Builder_TerrainMode;

void BuilderTerrainSeamsResetForTests();
