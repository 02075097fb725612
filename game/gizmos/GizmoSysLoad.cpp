#include "game/gizmos/GizmoSysLoad.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/gizmomanager.h"

void GizmoSys_LinkFlow(void*, void*) { QoSeamCall("GizmoSys_LinkFlow"); }
void* PlayerItemTypes_Read(const char*) {
    QoSeamCall("PlayerItemTypes_Read");
    return nullptr;
}
void PlayerItemTypes_Apply(WorldInfo*, void*) { QoSeamCall("PlayerItemTypes_Apply"); }