#include "game/gizmos/KindSet.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/gizmomanager.h"

GizmoSet* CreateGizmoSys(WorldInfo*, uintptr_t*, uintptr_t*) {
    QoSeamCall("CreateGizmoSys");
    return nullptr;
}
void Gizmos_DestroySet(GizmoSet*) {}
void Gizmos_RecreateManagers(WorldInfo*, GizmoSet*) {}
GIZMO* Gizmos_AddLightRecord(GizmoSet*, int32_t, const char*, void*) { return nullptr; }
int32_t Gizmos_ClearLightRecords(GizmoSet*, int32_t, const char*) { return 0; }
void Gizmos_RebuildLightRecords(GizmoSet*, void*, WorldInfo*) {}
void Gizmos_ClearErrorText(GizmoSet*) {}
int32_t Gizmos_FindSpecial(QoScene*, QoHSpecial*, const char*, int32_t, GizmoSet*, const char*,
                           const char*) {
    return 0;
}
void Gizmos_ResetForLoad(GizmoSet*, WorldInfo*) {}
void Gizmos_PostLoad(GizmoSet*, WorldInfo*) {}
void Gizmos_Update(GizmoSet*, WorldInfo*, float) {}
void Gizmos_PostUpdate(GizmoSet*, WorldInfo*, float) {}
void Gizmos_Draw(GizmoSet*, WorldInfo*, float) {}
void Gizmos_DrawOverlay(GizmoSet*, void*, float) {}
void Gizmos_CollectSounds(GizmoSet*, WorldInfo*, int32_t*, int32_t*, int32_t) {}
int32_t Gizmos_OnObjectHit(GizmoSet*, WorldInfo*, void*, void*) { return 0; }
void Gizmos_LevelStart(GizmoSet*, WorldInfo*) {}
void Gizmos_LevelEnd(GizmoSet*, int32_t) {}
void Gizmos_AfterLevelLoad(WorldInfo*) {}
void Gizmos_SetLayer(WorldInfo*) {}
void Gizmos_SetCollisionGroup(GizmoSet*) {}
void Gizmos_ResetModes(GizmoSet*) {}
void Gizmos_SetHiddenByCutscene(GizmoSet*, int32_t) {}
void Gizmos_RefreshGroups(WorldInfo*) {}

GizmoManager* Gizmos_GetManager(GizmoSet* set, int32_t typeIndex) {
    if (!set || !set->kinds || typeIndex < 0 || typeIndex >= set->kindCount)
        return nullptr;
    return set->kinds[typeIndex].manager;
}
