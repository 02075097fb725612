// A gizmo's proximity trigger as the gizmo kinds will report it: until they
// do, tests (and level code built in code) say which character set a
// gizmo's trigger off. A gizmo without an entry has not been triggered.
#pragma once

#include <cstdint>

class GizmoBase;
struct GameObject;

// The character that set the gizmo's proximity trigger off while it has its
// proximity-triggered flag; null when it has not (or for a null gizmo).
GameObject* Gizmo_ProximityTriggerer(const GizmoBase* gizmo);
// Sets (a character) or clears (null) the gizmo's trigger; at most
// kGizmoProximityEntries gizmos at once, further ones are dropped.
constexpr int32_t kGizmoProximityEntries = 16;
void Gizmo_SetProximityTriggerer(const GizmoBase* gizmo, GameObject* character);

void ProximitySeamsResetForTests();
