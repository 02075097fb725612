// What the level sets ask of the gizmo core beside the gizmo and flow files
// (the set is made and destroyed by KindSet.h, its gizmo file read by
// GizDisk.h, its flow graph by LoadGizFlow in FlowBoxes.h, its item types by
// GizItemTypes_Load in Wares.h): its item types applied to a world (noted in
// the seam log; nothing is applied yet).
#pragma once

#include <cstdint>

struct GizItemTypeList;
struct WorldInfo;

void PlayerItemTypes_Apply(WorldInfo* world, GizItemTypeList* itemTypes);
