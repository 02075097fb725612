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

int32_t SignalGizmo_Suit(GizmoBase*) { return -1; }

int32_t SignalGizmo_CharIndex(GizmoBase*) { return -1; }

void SignalGizmo_SetSuit(GizmoBase* signal, int32_t suit) {
    QoSeamCall("SignalGizmo_SetSuit");
    LBGizmoKind_Record.signal = signal;
    LBGizmoKind_Record.signalSuit = suit;
}

void LBGizmoKindSeamsResetForTests() { LBGizmoKind_Record = LBGizmoKindRecord{}; }
