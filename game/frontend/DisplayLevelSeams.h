// The interactive displays' level start and level end before their per-level
// parts exist. Each call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void InteractiveDisplays_LevelStart(WorldInfo* world);
void InteractiveDisplays_LevelEnd(WorldInfo* world);
