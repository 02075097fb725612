// What the rolling bombs ask of the level data before the level's game
// values carry it: the game's doom particle type. Main thread only.
#pragma once

#include <cstdint>

// The particle type doomed rolling bombs give off; -1 none. Nothing sets it
// yet, so it stays -1 outside tests.
extern int32_t Level_DoomParticleType;

void LevelDragBombSeamsResetForTests();
