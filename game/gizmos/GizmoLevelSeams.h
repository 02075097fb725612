// The gizmos' per-level steps before their per-level parts exist: the
// pickup gizmos' (special curios') level set-up and the flow graph's set-up
// (the gizmo set's own steps are in KindSet.h). Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void Pickups_LevelStart(WorldInfo* world);
void GizFlow_LevelSetUp(WorldInfo* world);
