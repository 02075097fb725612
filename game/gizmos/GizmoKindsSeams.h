// What the game's top level asks of the gizmo kinds before they exist: the
// advance of a world's complex-gizmo flow clock, the door network's arrows
// and route, the door-web pointer record and the special
// pickups (the ladders' step and reset: game/gizmokinds/climbing/Ladders.h). The bodies note their
// calls in the seam log; a null world is accepted.
#pragma once

#include <cstdint>

struct GizmoSet;
struct WorldInfo;

void ComplexGizmos_AdvanceFlowClock(WorldInfo* world, float timeStep);
void DoorNet_ResetArrows();
void DoorNet_ResetRoute();
void DoorNet_ClearRoute();
void DoorWebPointer_Reset();
void SpecialPickups_Update(WorldInfo* world);

// The destructible objects' variant-1 switch (1 in variant 1, else 0).
extern int32_t GizBlowup_Variant1;
