// The level builder's release steps before its per-level parts exist: the
// builder pieces and base map of a builder level, and the builder terrain.
// Each call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void Builder_FreePieces(WorldInfo* world);
void BuilderTerrain_Release(WorldInfo* world);
// The builder's handling of a door used in a level "built_by_builder" (the
// world, the character or null, the door).
void Builder_HandleDoor(WorldInfo* world, void* character, void* door);
