// Complex gizmos: templates, the gizmo's own operations, the kind's manager
// and its .giz section.
#include "game/gizmos/GizCompound.h"

ComplexTemplate::~ComplexTemplate() = default;
void ComplexTemplate::RebuildOutputs() {}

ComplexGizmo::~ComplexGizmo() = default;
int ComplexGizmo::GetOutputCount() { return 0; }
int ComplexGizmo::GetOutput(int, int) { return 0; }
const char* ComplexGizmo::GetOutputName(int) { return nullptr; }
int ComplexGizmo::SetActive(int on) { return GizmoBase::SetActive(on); }
void ComplexGizmo::SetVisible(int on) { GizmoBase::SetVisible(on); }
void ComplexGizmo::SetLayer(int, int) {}
void ComplexGizmo::SetAnimUpdating(int) {}
void ComplexGizmo::Init(WorldInfo*) {}
int ComplexGizmo::LoadData(WorldInfo*, int) { return 1; }
int ComplexGizmo::SaveData(GizSaveContext*) { return 1; }
void ComplexGizmo::LoadInstanceData(WorldInfo*, int) {}
void ComplexGizmo::SaveInstanceData(GizSaveContext*) {}
void ComplexGizmo::UpdatePlacement() {}
void ComplexGizmo::MoveTo(const QoVec*) {}
void ComplexGizmo::SetHiddenByCutscene(int) {}
int ComplexGizmo::HasBuilderToggle() { return 0; }
int ComplexGizmo::GetBuilderToggle() { return 1; }
void ComplexGizmo::SetBuilderToggle(int) {}
int ComplexGizmo::FlipBuilderToggle() { return 1; }
void ComplexGizmo::SetMode(uint8_t mode) { ApplyMode(mode); }
uint16_t ComplexGizmo::ApplyMode(uint8_t) { return complexFlags; }
GizmoBase* ComplexGizmo::FindMemberByName(const char*) { return nullptr; }
GizmoBase* ComplexGizmo::FindMemberBySource(const GizmoBase*) { return nullptr; }
int32_t ComplexGizmo::TestBlowUpMembers() { return 0; }
int32_t ComplexGizmo::CountBuilderPieces() { return 0; }

ComplexGizmoManager::~ComplexGizmoManager() = default;
void ComplexGizmoManager::Draw(WorldInfo*, float) {}
void* ComplexGizmoManager::CreateProgress(WorldInfo*) { return nullptr; }
void ComplexGizmoManager::StoreProgress(WorldInfo*, void*) {}
void ComplexGizmoManager::RestoreProgress(WorldInfo*, void*) {}
int ComplexGizmoManager::PlaceGizmo(GizmoBase*, const QoVec*, int, int, int, float, int, int,
                                    float) {
    return 0;
}
void ComplexGizmoManager::PlaceGizmoRelative(GizmoBase*, const QoMtx*, const uint16_t*, int, int,
                                             int) {}
int ComplexGizmoManager::GetSectionVersion() { return kComplexSectionVersion; }
int ComplexGizmoManager::LoadSection(WorldInfo*, int) { return 1; }
int ComplexGizmoManager::SaveSection(GizSaveContext*, int) { return 1; }
void ComplexGizmoManager::OnGizmoRemoved(GizmoBase*) {}
void ComplexGizmoManager::OnGizmoDeleted(GizmoBase*) {}
GizmoBase* ComplexGizmoManager::CreateGizmo(WorldInfo*, const QoVec*, uint16_t) {
    return new ComplexGizmo;
}
GizmoBase* ComplexGizmoManager::CloneGizmo(WorldInfo*, GizmoBase*, const QoVec*, uint16_t, uint16_t,
                                           uint16_t, void*) {
    return nullptr;
}
ComplexTemplate* ComplexGizmoManager::FindTemplate(const char*) { return nullptr; }
ComplexTemplate* ComplexGizmoManager::AddTemplate() { return nullptr; }

GizmoManager* ComplexGizmo_CreateManager(WorldInfo*) { return nullptr; }
void ComplexGizmo_ProgressDefaults(WorldInfo*, void*) {}
ComplexGizmoManager* ComplexGizmos_GetManager(const WorldInfo*) { return nullptr; }
ComplexGizmoManager* ComplexGizmos_GetSetManager(const GizmoSet*) { return nullptr; }

void GizCompoundResetForTests() {}
