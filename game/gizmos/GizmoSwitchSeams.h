// Switching a gizmo on or off and showing or hiding it, as the level code asks
// before the gizmo kinds do it: the stand-ins keep the gizmo's active byte in
// step (hiding also switches it off) and record the calls: the seam log notes
// "Gizmo_Activate" / "Gizmo_SetVisibility"; the calls and the first switches
// in order are kept.
#pragma once

#include <cstdint>

struct GizmoSet;
struct NamedGizmo;

void Gizmo_Activate(GizmoSet* set, NamedGizmo* gizmo, int32_t on);
void Gizmo_SetVisibility(GizmoSet* set, NamedGizmo* gizmo, int32_t on);

constexpr int32_t kGizmoSwitchHistory = 8;
struct GizmoSwitch {
    NamedGizmo* gizmo;
    char what;  // 'a' activate, 'v' visibility
    int32_t on;
};
struct GizmoSwitchRecord {
    int32_t calls;
    GizmoSwitch history[kGizmoSwitchHistory];  // the first switches
};
extern GizmoSwitchRecord Gizmo_SwitchRecord;

void GizmoSwitchSeamsResetForTests();
