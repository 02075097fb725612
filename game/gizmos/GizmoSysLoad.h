// What the level sets ask of the gizmo core before the gizmo files are read:
// a borrowed level's gizmo set linked to its flow (the set is made and
// destroyed by KindSet.h, its gizmo file read by GizDisk.h), its flow read,
// its player item types read and applied (each noted in the seam log;
// nothing is read yet).
#pragma once

#include <cstdint>

struct GizmoSet;
struct WorldInfo;

// Links the set and its flow (noted).
void GizmoSys_LinkFlow(void* set, void* flow);
// Reads "PlayerItemTypes.txt" at the path (noted; null: none yet) and
// applies item types to a world (noted).
void* PlayerItemTypes_Read(const char* path);
void PlayerItemTypes_Apply(WorldInfo* world, void* itemTypes);
