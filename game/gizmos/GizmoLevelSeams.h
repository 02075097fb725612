// The gizmos' per-level steps before their per-level parts exist: the
// pickup gizmos' (special curios') level set-up, the flow graph's set-up and
// the character objects' gizmo flag clear when a gizmo set goes (the gizmo
// set's own steps are in KindSet.h). Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void Pickups_LevelStart(WorldInfo* world);
void GizFlow_LevelSetUp(WorldInfo* world);
// Clears the flag byte of the character objects of type 1. Does nothing
// more until the character object list has a type word and a flag byte.
void CharObjects_ClearGizmoFlags();
