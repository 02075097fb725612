#include "game/gizmos/GizmoFlowSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/MessageBoard.h"

void CarryItems_Step() { QoSeamCall("CarryItems_Step"); }
void GizmoKindHooks_Reset() { QoSeamCall("GizmoKindHooks_Reset"); }

void GizmoFlowSeamsResetForTests() { MessageBoardResetForTests(); }

void GizmoHack_ReadSection(WorldInfo*, char*) { QoSeamCall("GizmoHack_ReadSection"); }
