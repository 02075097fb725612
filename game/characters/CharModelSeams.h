// Two operations of the level's model table that the pending model load
// uses and that are not built yet: registering a model load with the level
// (noted in the seam log) and the scene record the level specials of kind 4
// are matched against (none: null, so no special is marked).
#pragma once

#include <cstdint>

struct CharModelTable;

void CharModels_RegisterLoaded(CharModelTable* table, int32_t flag, void* levelA, void* levelB);
const void* CharModels_SceneFor(int32_t typeId);
