// The level's plank chains: the "plankchains" section of the level text, one
// chain a line:
//
//   <plank special> <post special> <start x y z> <end x y z> <width>
//   <sections> <stiffness> <damping> <sag> <push strength> <post offset>
//   <post height> <post interval>
//
// The specials are found in the level scene ("-" for none); the chain's
// planks lie across the line from start to end.
#pragma once

#include <cstdint>

struct WorldInfo;

// Makes the chains of the section; a line with a missing or bad number is
// reported and left out. The chains made.
int32_t PlankChains_Load(WorldInfo* world, const char* levelText);
// Called after each frame's chain step: once 90 frames have passed since
// the load, logs of each chain how many of its inner planks hang below the
// straight line between its ends.
void PlankChains_Report();
