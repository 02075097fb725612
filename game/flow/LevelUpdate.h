// The level update: the game's per-frame logic inside a level, in a fixed
// order: input and pause handling, sound, effects, characters, gizmos, level
// effects, the HUD, the cameras and the co-op views, and the screen
// transition into a requested level. The in-level frame of the game thing
// runs it once a frame unless the game is paused (stream pause or pause
// word). Main thread, update phase 0.
#pragma once

#include <cstdint>

struct WorldInfo;

// The whole per-frame level logic for the world (null is accepted: the
// world's steps get null); the level timer word is set to 0.
void Level_Update(WorldInfo* world, int32_t* levelTimer);

// Whether the frame counts as frozen: the freeze word is set, or the game is
// paused while the stream-pause word is clear and no screen grab runs.
bool Level_IsFrozen();
