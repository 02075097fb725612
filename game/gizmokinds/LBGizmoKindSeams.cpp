/*
 * Each setter notes its name through QoSeamCall and then overwrites its own two fields of one
 * shared record, so only its latest arguments remain until the reset restores the defaults.
 */
#include "game/gizmokinds/LBGizmoKindSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/gizmomanager.h"

LBGizmoKindRecord LBGizmoKind_Record;

void GizmoObstacle_SetLooping(GizmoBase* obstacle, int32_t on) {
    QoSeamCall("GizmoObstacle_SetLooping");
    LBGizmoKind_Record.looped = obstacle;
    LBGizmoKind_Record.loopOn = on;
}

void Gizmo_SetDynamic(GizmoBase* gizmo, int32_t on) {
    QoSeamCall("Gizmo_SetDynamic");
    LBGizmoKind_Record.dynamicGizmo = gizmo;
    LBGizmoKind_Record.dynamicOn = on;
}

void LBGizmoKindSeamsResetForTests() { LBGizmoKind_Record = LBGizmoKindRecord{}; }
