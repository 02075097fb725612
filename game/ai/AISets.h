// The level's AI system as the character code reaches it: the current
// level's AISys (WorldInfo_Current->aiSys) and the number of its spawn
// locators, the creature placement records of its .ai2 data from which the
// spawner makes characters (AISets_SpawnCharacters, CharCreate.h) and which
// place them when their set wakes them (CharActivate.h). A character names
// its record by AICreature::placementIndex (255 none).
#pragma once

#include <cstdint>

struct AISys;

// The current level's AI system, null none.
AISys* AISys_Get();
// How many spawn locators the system has: the indices 0 to the count - 1
// that AISys_GetLocatorByIndex (dovidaz/ai/RouteLookups.h) answers; 0 for
// null.
int32_t AISys_LocatorCount(const AISys* sys);
