// Complex gizmos: building their graphs and members from the level graph,
// the level's per-frame and progress steps, and the builder's services.
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/GizmoLevelSeams.h"
#include "game/gizmos/GizmoUnlink.h"

#include "davade/qocore/qoseams.h"

void ComplexGizmos_BuildFlows(WorldInfo*, int32_t) {}
int32_t GizFlow_MarkTemplateBoxes(ComplexTemplate*, GIZFLOW*) { return 0; }
GIZFLOW* GizFlow_ExtractTemplate(ComplexTemplate*, GIZFLOW*) { return nullptr; }
void ComplexGizmo::Instantiate(WorldInfo*, int32_t*) {}
GizmoBase* ComplexGizmo::CreateMember(GizmoListItem*, WorldInfo*) { return nullptr; }
int32_t ComplexGizmo::Dissolve(WorldInfo*) { return 0; }

void ComplexGizmos_Update(GizmoSet*, float) { QoSeamCall("ComplexGizmos_Update"); }
void ComplexGizmos_StoreFlowProgress(WorldInfo*, GizmoProgress*) {
    QoSeamCall("ComplexGizmos_StoreFlowProgress");
}
void ComplexGizmos_RestoreFlowProgress(WorldInfo*, GizmoProgress*) {
    QoSeamCall("ComplexGizmos_RestoreFlowProgress");
}
void ComplexGizmos_HoldMembers(GizmoSet*) {}
void ComplexGizmos_ReleaseMembers(GizmoSet*) {}
void ComplexGizmos_Rebuild(WorldInfo*) {}
void ComplexGizmos_MakeBuilderTemplates(WorldInfo*) {}
void ComplexGizmos_RemoveBuilderMade(WorldInfo*) {}
void ComplexGizmo_BuilderTemplateName(const GizmoBase*, char* out, int32_t size) {
    if (out && size > 0)
        out[0] = 0;
}
void ComplexGizmos_HideMarkedMembers(WorldInfo*) {}
