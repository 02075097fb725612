#include "game/gizmos/GizmoSysLoad.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/gizmomanager.h"

void* PlayerItemTypes_Read(const char*) {
    QoSeamCall("PlayerItemTypes_Read");
    return nullptr;
}
void PlayerItemTypes_Apply(WorldInfo*, void*) { QoSeamCall("PlayerItemTypes_Apply"); }