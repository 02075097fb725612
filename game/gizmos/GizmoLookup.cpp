#include "game/gizmos/GizmoLookup.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

constinit NamedGizmo Gizmos_Named[kNamedGizmos] = {};
constinit char DoorSystem_PendingName[32] = {};
constinit int32_t Door_EnterCalls = 0;

NamedGizmo* Gizmos_FindByName(WorldInfo*, const char* name) {
    if (!name)
        return nullptr;
    for (NamedGizmo& g : Gizmos_Named)
        if (g.name && QoStrICmp(g.name, name) == 0)
            return &g;
    return nullptr;
}

void Door_Enter(WorldInfo*, GameObject*, int32_t, int32_t, int32_t) {
    QoSeamCall("Door_Enter");
    ++Door_EnterCalls;
}

void DoorSystem_Reset() { QoSeamCall("DoorSystem_Reset"); }

void DoorSystem_SetupTables() { QoSeamCall("DoorSystem_SetupTables"); }

void GizmoLookupResetForTests() {
    for (NamedGizmo& g : Gizmos_Named)
        g = {};
    DoorSystem_PendingName[0] = 0;
    Door_EnterCalls = 0;
}
