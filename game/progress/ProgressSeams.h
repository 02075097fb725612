// What the game's top level asks of the gameplay objects before they exist:
// the per-frame update of a world's specials list. The body notes its call
// in the seam log; a null world is accepted.
#pragma once

struct WorldInfo;

void SpecialsList_Update(WorldInfo* world);
