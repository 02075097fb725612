#include "game/gizmos/GizDisk.h"

#include "game/gizmos/gizmomanager.h"

void LoadGizmoSys(GizmoSet*, WorldInfo*, const char*) {}
int32_t GizLoad_LastResult() { return kGizLoadNone; }
int32_t SaveGizmoSys(GizmoSet*, GizSaveContext*, const char* filePath, const char*) {
    return filePath ? 0 : 1;
}
void LoadGizmoInstances(WorldInfo*, GizmoSet*, int32_t) {}
void SaveGizmoInstances(GizmoSet*, GizSaveContext*) {}
int64_t GizLoad_BytesLeft() { return 0; }
void GizLoad_ReportMissing(GizmoSet*, const char*) {}
void GizDiskResetForTests() {}
void GizmoBase::LoadAttachment(WorldInfo*) {}
void GizmoBase::SaveAttachment(GizSaveContext*) {}
