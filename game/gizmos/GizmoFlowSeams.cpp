/*
 * Logs the hook reset and passes the test reset to the message board.
 */
#include "game/gizmos/GizmoFlowSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/MessageBoard.h"

void GizmoKindHooks_Reset() { QoSeamCall("GizmoKindHooks_Reset"); }

void GizmoFlowSeamsResetForTests() { MessageBoardResetForTests(); }
