#include "game/gizmos/GizmoFlowSeams.h"

#include "davade/qocore/qoseams.h"

void FlowBoxes_Step(WorldInfo*, float) { QoSeamCall("FlowBoxes_Step"); }
