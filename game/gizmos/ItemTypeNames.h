// The name of an item type by its type index, for the AI hooks that turn a
// character type's carried-item columns into names and back.
#pragma once

#include <cstdint>

struct WorldInfo;

// The name of the level's item type with that type index (the world's sets,
// then the area's; world may be null); null when there is none.
const char* ItemType_NameById(WorldInfo* world, int32_t typeId);
