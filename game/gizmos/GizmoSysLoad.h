// What the level sets ask of the gizmo core beside the gizmo and flow files
// (the set is made and destroyed by KindSet.h, its gizmo file read by
// GizDisk.h, its flow graph by LoadGizFlow in FlowBoxes.h, its item types by
// GizItemTypes_Load in Wares.h): its item types applied to a world.
#pragma once

#include <cstdint>

struct GizItemTypeList;
struct WorldInfo;

// The template items of the collection set (the world's own sets, then the
// area's) that holds these item types (GizItems_MakeSetItems); nothing when
// no set holds them.
void PlayerItemTypes_Apply(WorldInfo* world, GizItemTypeList* itemTypes);
