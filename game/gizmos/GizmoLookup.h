// The door system as the level code and the level completion use it before
// the door gizmos exist: recorded door calls noted in the seam log.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The door system: a door entry (world, character, three words), its reset,
// and the pending destination name.
void Door_Enter(WorldInfo* world, GameObject* character, int32_t a, int32_t b, int32_t c);
void DoorSystem_Reset();
// The door system's two table set-ups of the start-up (noted).
void DoorSystem_SetupTables();
extern char DoorSystem_PendingName[32];
extern int32_t Door_EnterCalls;

void GizmoLookupResetForTests();
