// The gizmos' per-level steps before their per-level parts exist: the
// pickup gizmos' (special curios') level set-up, the complex gizmos' flow
// progress and the character objects' gizmo flag clear when a gizmo set goes
// (the gizmo set's own steps are in KindSet.h). Each seam notes itself in
// the seam log (davade/qocore/qoseams.h); null worlds are accepted.
//
// GizFlow_LevelSetUp is not a seam: it puts the level's flow graph to its
// start state at level start.
#pragma once

#include <cstdint>

class GizmoProgress;
struct WorldInfo;

void Pickups_LevelStart(WorldInfo* world);
// Resets the world's flow graph (GizFlow_Reset from index 0), restoring it
// from the flow record of the world's level in the level progress when that
// record has been stored; then the complex gizmos' graphs from the same
// record.
void GizFlow_LevelSetUp(WorldInfo* world);
// The complex gizmos' graphs stored into or restored from the level's flow
// record, each from its first box index (seams until complex gizmos exist).
void ComplexGizmos_StoreFlowProgress(WorldInfo* world, GizmoProgress* record);
void ComplexGizmos_RestoreFlowProgress(WorldInfo* world, GizmoProgress* record);
// Clears the flag byte of the character objects of type 1. Does nothing
// more until the character object list has a type word and a flag byte.
void CharObjects_ClearGizmoFlags();
