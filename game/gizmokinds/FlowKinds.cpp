#include "game/gizmokinds/FlowKinds.h"

#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizStandIn.h"

GizmoManager* GizmoTimer_CreateManager(WorldInfo* world) {
    return GizStandIn_Make(world, &GizKind_Timer);
}
GizmoManager* GizmoRandom_CreateManager(WorldInfo* world) {
    return GizStandIn_Make(world, &GizKind_Random);
}

GizmoTimer* GizmoTimer_Make(WorldInfo*, GizmoSet*, const char*, float, float, int32_t) {
    return nullptr;
}
GizmoRandom* GizmoRandom_Make(WorldInfo*, GizmoSet*, const char*, int32_t, const int32_t*) {
    return nullptr;
}
GizmoBase* GizmoSpecial_FindOrMake(WorldInfo*, GizmoSet*, const char*) { return nullptr; }
void GizmoGroupTemplate_FlowSetUp(WorldInfo*) {}
