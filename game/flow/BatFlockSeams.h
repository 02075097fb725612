// The bat flocks of the scream action before they exist: their set-up at
// the start of play. Noted in the seam log (davade/qocore/qoseams.h); a null
// world is accepted.
#pragma once

struct WorldInfo;

void ScreamBats_LevelStart(WorldInfo* world);
