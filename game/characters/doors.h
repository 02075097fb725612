// Door logic of level entries: places the characters at the entry point the
// player record names when a level is entered. Until the characters exist
// the calls are counted.
#pragma once

#include <cstdint>

struct WorldInfo;

void Doors_PlaceAtEntry(WorldInfo* world);
extern int32_t g_doorsPlaceAtEntryCalls;

void DoorsResetForTests();
