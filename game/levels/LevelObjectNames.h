// The game's registry of named special objects: the level objects that game
// code names by a 16-bit id (the security doors' frames, hatches, leaves and
// key models). Each level has its own objects of these names; a level that
// lacks one simply has no such object.
#pragma once

#include <cstdint>

// The id of the entry of that name (without regard to case); -1 for a name
// the registry does not hold and for null.
int16_t GameSpecials_FindByName(const char* name);
// The entry's name; "" for an id outside the registry.
const char* GameSpecials_GetName(int32_t id);
// How many entries the registry holds.
int32_t GameSpecials_Count();
