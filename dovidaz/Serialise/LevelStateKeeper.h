// The level-state keeper as the game flow calls it before it exists: its
// per-frame step with the current world, its area change with the world and
// the options record, its refresh for a requested area and its start with
// the world. The bodies note their calls in the seam log
// (davade/qocore/qoseams.h); null arguments are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void LevelStateKeeper_Step(WorldInfo* world);
void LevelStateKeeper_AreaChange(WorldInfo* world, void* options);
void LevelStateKeeper_Refresh(int32_t area);
void LevelStateKeeper_Start(WorldInfo* world);
