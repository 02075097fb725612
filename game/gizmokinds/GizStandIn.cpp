/*
 * Builds a manager that reads and writes nothing for its kind; a null, negative or too large index
 * falls back to kind 0.
 */
#include "game/gizmokinds/GizStandIn.h"

#include "game/gizmos/GizTypes.h"

int GizmoStandInManager::LoadSection(WorldInfo*, int) { return 0; }

int GizmoStandInManager::SaveSection(GizSaveContext*, int) { return 0; }

GizmoManager* GizStandIn_Make(WorldInfo* world, const int32_t* index) {
    const int32_t kind = index ? *index : -1;
    return new GizmoStandInManager(world,
                                   uint16_t(kind >= 0 && kind < kGizTypeMaxKinds ? kind : 0));
}
