#include "game/gizmos/MsgGizmo.h"

#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizStandIn.h"

GizmoManager* GizmoAIMessage_CreateManager(WorldInfo* world) {
    return GizStandIn_Make(world, &GizKind_Message);
}
