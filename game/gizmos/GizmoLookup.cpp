/*
 * Logs door calls by name and counts the entries. The reset empties the pending name by zeroing
 * its first character and sets the count back to 0.
 */
#include "game/gizmos/GizmoLookup.h"

#include "davade/qocore/qoseams.h"

constinit char DoorSystem_PendingName[32] = {};
constinit int32_t Door_EnterCalls = 0;

void Door_Enter(WorldInfo*, GameObject*, int32_t, int32_t, int32_t) {
    QoSeamCall("Door_Enter");
    ++Door_EnterCalls;
}

void DoorSystem_Reset() { QoSeamCall("DoorSystem_Reset"); }

void DoorSystem_SetupTables() { QoSeamCall("DoorSystem_SetupTables"); }

void GizmoLookupResetForTests() {
    DoorSystem_PendingName[0] = 0;
    Door_EnterCalls = 0;
}
