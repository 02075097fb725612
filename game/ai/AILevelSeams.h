// The release of the level's AI teams before their per-level parts exist.
// Each call notes itself in the seam log (davade/qocore/qoseams.h); null
// worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void AITeams_Release(WorldInfo* world);
