// The gizmos' per-level steps before their per-level parts exist: the
// character objects' gizmo flag clear when a gizmo set goes
// (the gizmo set's own steps are in KindSet.h). Each seam notes itself in
// the seam log (davade/qocore/qoseams.h); null worlds are accepted.
//
// GizFlow_LevelSetUp is not a seam: it puts the level's flow graph and the
// complex gizmos' graphs (GizCompound.h) to their start state at level
// start.
#pragma once

#include <cstdint>

struct WorldInfo;

// Resets the world's flow graph (GizFlow_Reset from index 0), restoring it
// from the flow record of the world's level in the level progress when that
// record has been stored; then the complex gizmos' graphs from the same
// record.
void GizFlow_LevelSetUp(WorldInfo* world);
// Clears the flag byte of the character objects of type 1. Does nothing
// more until the character object list has a type word and a flag byte.
void CharObjects_ClearGizmoFlags();
