/*
 * Answers a group lookup with null without reading the world or the id.
 */
#include "game/ai/aiteams.h"

AITeam* AITeam_FindById(WorldInfo*, int32_t) { return nullptr; }
