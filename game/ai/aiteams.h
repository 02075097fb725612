// The AI groups of a level, as far as the game asks for them by id.
#pragma once

#include <cstdint>

struct AITeam;
struct WorldInfo;

// The AI group record of that id in the world, or null. No groups are kept
// yet: always null.
AITeam* AITeam_FindById(WorldInfo* world, int32_t id);
