// What the level sets ask of the gizmo core beside the gizmo and flow files
// (the set is made and destroyed by KindSet.h, its gizmo file read by
// GizDisk.h, its flow graph by LoadGizFlow in FlowBoxes.h, its item types by
// GizItemTypes_Load in Wares.h): its item types applied to a world.
#pragma once

#include <cstdint>

struct WorldInfo;
struct ZuboSet;

// The template items of the set's item types (GizItems_MakeSetItems);
// nothing for a null set or a set without item types.
void PlayerItemTypes_Apply(WorldInfo* world, ZuboSet* set);
