#include "game/gizmos/GizmoKindsSeams.h"

#include "davade/qocore/qoseams.h"

void ComplexGizmos_AdvanceFlowClock(WorldInfo*, float) {
    QoSeamCall("ComplexGizmos_AdvanceFlowClock");
}
