// Running a flow graph: the update pass, box evaluation, reset, relinking
// and the flow progress record.
#include "game/gizmos/FlowBoxes.h"

void GizFlow_Update(GIZFLOW*) {}
void GizFlow_EvaluateBox(GIZFLOW*, FLOWBOX*, uint8_t) {}
void GizFlow_Reset(GIZFLOW*, GizmoProgress*, int32_t) {}
void GizFlow_RelinkGizmos(GIZFLOW*) {}
GizmoProgress* GizFlow_CreateProgress(WorldInfo*) { return nullptr; }
void GizFlow_StoreProgress(GIZFLOW*, GizmoProgress*, int32_t) {}

void GizFlow_BoxInit(GIZFLOW*, FLOWBOX*) {}
int32_t GizFlow_GizmoBoxFire(GIZFLOW*, FLOWBOX*, uint8_t) { return 0; }
int32_t GizFlow_GizmoBoxTest(GIZFLOW*, FLOWBOX*, int32_t) { return 0; }
int32_t GizFlow_ConditionFire(GIZFLOW*, FLOWBOX*, uint8_t) { return 0; }
int32_t GizFlow_ConditionTest(GIZFLOW*, FLOWBOX*, int32_t) { return 0; }
int32_t GizFlow_ActionFire(GIZFLOW*, FLOWBOX*, uint8_t) { return 0; }
int32_t GizFlow_ActionTest(GIZFLOW*, FLOWBOX*, int32_t) { return 0; }
void GizFlow_RunActions(GIZFLOW*, FLOWBOX*) {}

void FlowRunResetForTests() {}
