#include "game/gizmos/GizmoSysLoad.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/gizmomanager.h"

#include <strings.h>
#include <string>

void GizmoSys_Release(void* set) {
    if (set)
        QoSeamCall("GizmoSys_Release");
}
void GizmoSys_LinkFlow(void*, void*) { QoSeamCall("GizmoSys_LinkFlow"); }
void* LoadGizFlow(WorldInfo*, void*, const char*, uintptr_t*, uintptr_t*, void*) {
    QoSeamCall("LoadGizFlow");
    return nullptr;
}
void* PlayerItemTypes_Read(const char*) {
    QoSeamCall("PlayerItemTypes_Read");
    return nullptr;
}
void PlayerItemTypes_Apply(WorldInfo*, void*) { QoSeamCall("PlayerItemTypes_Apply"); }
void Gizmos_RestoreProgress(GizmoSet*, void*) { QoSeamCall("Gizmos_RestoreProgress"); }

GizmoRecord* Gizmos_FindObjectByName(GizmoSet* set, int32_t kind, const char* name,
                                     uint8_t requiredFlags) {
    if (!set || !name || !set->records)
        return nullptr;
    for (int32_t i = 0; i < set->recordCount; ++i) {
        GizmoRecord& r = set->records[i];
        if ((kind < 0 || r.kind == kind) && (r.flags & requiredFlags) == requiredFlags &&
            strncasecmp(r.name, name, sizeof r.name) == 0 &&
            std::char_traits<char>::length(name) < sizeof r.name)
            return &r;
    }
    return nullptr;
}
