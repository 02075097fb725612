// The level builder's start-point placement before the builder exists: it
// puts nothing anywhere yet; each call is noted in the seam log and counted.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// Puts the character at the builder's start point of the world.
void Builder_PlaceAtStartPoint(WorldInfo* world, GameObject* character, int32_t flags);

struct BuilderPlaceRecord {
    int32_t calls = 0;
    GameObject* character = nullptr;
};
extern BuilderPlaceRecord Builder_PlaceRecord;

void BuilderPlaceSeamsResetForTests();
