#include "game/gizmos/GizFind.h"

GIZMO* Gizmos_FindByName(GizmoSet*, int32_t, const char*) { return nullptr; }
GizmoBase* Gizmos_FindObjectByName(GizmoSet*, int32_t, const char*) { return nullptr; }
int32_t Gizmos_FindAllByPrefix(GizmoSet*, int32_t, const char*, GizmoBase**, int32_t) { return 0; }
GizmoBase* Gizmos_FindBySpellItRecord(GizmoSet*, const void*) { return nullptr; }
GIZMO* Gizmos_FindRecord(GizmoSet*, int32_t, void*) { return nullptr; }
void Gizmos_CollectOverlapping(GizmoSet*, GizmoPtrList*, GizmoBase*) {}
void Gizmos_CollectSpellIt(GizmoSet*, GizmoPtrList*) {}
void Gizmos_CollectByMask(GizmoSet*, GizmoPtrList*, int32_t) {}
int32_t Gizmo_InArray(const void*, void* const*, int32_t) { return 0; }
int32_t Gizmos_IsNameUnique(GizmoSet*, const char*) { return 1; }
int32_t Gizmos_NextFreeNumber(GizmoSet*, const char*) { return 0; }
int32_t Gizmos_MakeUniqueName(GizmoSet*, const char*, const char*, char*, int32_t) { return 0; }
const char* Gizmo_GetName(GIZMO*) { return nullptr; }
QoVec* Gizmo_GetPosition(GIZMO*) { return nullptr; }
int32_t Gizmo_IsVisible(GizmoSet*, GIZMO*) { return 0; }
int32_t Gizmo_GetOutputCount(GizmoSet*, GIZMO*) { return 0; }
int32_t Gizmo_GetOutput(GizmoSet*, GIZMO*, int32_t, int32_t) { return 0; }
const char* Gizmo_GetOutputName(GizmoSet*, GIZMO*, int32_t) { return nullptr; }
void Gizmo_GetBounds(GIZMO*, QoVec*, QoVec*) {}
int32_t Gizmo_Activate(GizmoSet*, GIZMO*, int32_t) { return 0; }
int32_t Gizmo_SetVisibility(GizmoSet*, GIZMO*, int32_t) { return 0; }
int32_t Gizmo_SetFinished(GizmoSet*, GIZMO*, int32_t, int32_t) { return 0; }
int32_t Gizmo_Place(GIZMO*, const QoVec*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}
int32_t GizmoOutputs_Export(GizmoSet*, const char*, const char* const*, int32_t) { return 0; }
