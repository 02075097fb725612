// What the level sets ask of the gizmo core beside the gizmo and flow files
// (the set is made and destroyed by KindSet.h, its gizmo file read by
// GizDisk.h, its flow graph by LoadGizFlow in FlowBoxes.h): its player item
// types read and applied (each noted in the seam log; nothing is read yet).
#pragma once

#include <cstdint>

struct GizmoSet;
struct WorldInfo;

// Reads "PlayerItemTypes.txt" at the path (noted; null: none yet) and
// applies item types to a world (noted).
void* PlayerItemTypes_Read(const char* path);
void PlayerItemTypes_Apply(WorldInfo* world, void* itemTypes);
