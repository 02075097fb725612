/*
 * Notes each call's name in the seam log and does nothing else, so the world and time step passed
 * in are not read; the variant switch starts at 0.
 */
#include "game/gizmos/GizmoKindsSeams.h"

#include "davade/qocore/qoseams.h"

void ComplexGizmos_AdvanceFlowClock(WorldInfo*, float) {
    QoSeamCall("ComplexGizmos_AdvanceFlowClock");
}
void DoorNet_ResetArrows() { QoSeamCall("DoorNet_ResetArrows"); }
void DoorNet_ResetRoute() { QoSeamCall("DoorNet_ResetRoute"); }
void DoorNet_ClearRoute() { QoSeamCall("DoorNet_ClearRoute"); }
void DoorWebPointer_Reset() { QoSeamCall("DoorWebPointer_Reset"); }
void SpecialPickups_Update(WorldInfo*) { QoSeamCall("SpecialPickups_Update"); }

constinit int32_t GizBlowup_Variant1 = 0;
