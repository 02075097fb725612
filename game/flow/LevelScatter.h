// The level's scatter decoration: its scatter file ("%s.sct" beside the
// level's files) read at the level load into a scatter slot of the level's
// scene, built into scatter groups on the level's first tick (the ground
// snap needs the level's world), swayed and pushed by the players each tick
// and drawn by the draw pass.
#pragma once

struct WorldInfo;

// Reads the file when it exists and marks its slot in use with the level
// scene; the slot goes to world->scatterSlot (-1 without one).
void LevelScatter_Load(WorldInfo* world);
// Gives the slot back (its matrices lie in the level's buffer).
void LevelScatter_Release(WorldInfo* world);
// The tick: the slot built when it is not, then the sway and the static
// copies' bodies with the players' characters' positions. 30 and 90 ticks
// after the build the log gets "scatter sway after <n> ticks: <drawn> of
// <groups> groups drawn, <copies> copies, mean bend <x> <z>".
void LevelScatter_Update(WorldInfo* world);
void LevelScatter_Draw();
