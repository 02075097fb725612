// The critter pit's level start and release and the release of the level's
// cut-scenes and mini cut-scenes before their per-level parts exist. Each
// call notes itself in the seam log (davade/qocore/qoseams.h).
#pragma once

#include <cstdint>

struct WorldInfo;

void CritterPit_LevelStart(WorldInfo* world);
void CritterPit_Release(WorldInfo* world);
void MiniCutscenes_Free(WorldInfo* world);
void Cutscenes_Free(WorldInfo* world);
