/*
 * Applies switch and hide requests to a gizmo's active byte and records each one, null gizmos
 * included.
 */
#include "game/gizmos/GizmoSwitchSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmos/GizmoLookup.h"

constinit GizmoSwitchRecord Gizmo_SwitchRecord = {};

namespace {

// The count runs on past the history: after 10 calls it is 10 while 8 entries are held, so readers
// must bound their loop by both.
void GizmoSwitch_note(NamedGizmo* gizmo, char what, int32_t on) {
    GizmoSwitchRecord& r = Gizmo_SwitchRecord;
    if (r.calls < kGizmoSwitchHistory)
        r.history[r.calls] = {gizmo, what, on};
    ++r.calls;
}

}  // namespace

void Gizmo_Activate(GizmoSet*, NamedGizmo* gizmo, int32_t on) {
    QoSeamCall("Gizmo_Activate");
    GizmoSwitch_note(gizmo, 'a', on);
    if (gizmo)
        gizmo->active = on ? 1 : 0;
}

void Gizmo_SetVisibility(GizmoSet*, NamedGizmo* gizmo, int32_t on) {
    QoSeamCall("Gizmo_SetVisibility");
    GizmoSwitch_note(gizmo, 'v', on);
    // Showing a gizmo again does not switch it back on.
    if (gizmo && !on)
        gizmo->active = 0;
}

void GizmoSwitchSeamsResetForTests() { Gizmo_SwitchRecord = {}; }
