// What the game's top level asks of the gizmo kinds before they exist: the
// advance of a world's complex-gizmo flow clock, the door network's arrows
// and route, the door-web pointer record, the locomote step, the world's
// ladders and the special pickups. The bodies note their calls in the seam
// log; a null world is accepted.
#pragma once

struct WorldInfo;

void ComplexGizmos_AdvanceFlowClock(WorldInfo* world, float timeStep);
void DoorNet_ResetArrows();
void DoorNet_ResetRoute();
void DoorNet_ClearRoute();
void DoorWebPointer_Reset();
void Locomote_Step();
void Ladders_Update(WorldInfo* world);
void Ladders_Reset(WorldInfo* world);
void SpecialPickups_Step(WorldInfo* world);
void SpecialPickups_Update(WorldInfo* world);
