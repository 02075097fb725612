/*
 * Forwards world and set unchanged; null handling is left to GizItems_MakeSetItems.
 */
#include "game/gizmos/GizmoSysLoad.h"

#include "game/gizmos/WareGizmo.h"

void PlayerItemTypes_Apply(WorldInfo* world, ZuboSet* set) { GizItems_MakeSetItems(world, set); }
