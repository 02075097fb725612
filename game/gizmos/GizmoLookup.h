// Gizmos found by name and the door system, as the level code and the level
// completion use them before the gizmo kinds exist: a table of named gizmos
// (tests fill it) and recorded door calls noted in the seam log.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// A gizmo as the level code reads it: its name, position and active flag,
// and its kind (the kind's registry index, -1 unknown).
struct NamedGizmo {
    const char* name;
    QoVec position;
    uint8_t active;
    int32_t kind = -1;
};
constexpr int32_t kNamedGizmos = 16;
extern NamedGizmo Gizmos_Named[kNamedGizmos];
// The gizmo of that name in the world (without regard to case); null when
// there is none.
NamedGizmo* Gizmos_FindByName(WorldInfo* world, const char* name);

// The door system: a door entry (world, character, three words), its reset,
// and the pending destination name.
void Door_Enter(WorldInfo* world, GameObject* character, int32_t a, int32_t b, int32_t c);
void DoorSystem_Reset();
// The door system's two table set-ups of the start-up (noted).
void DoorSystem_SetupTables();
extern char DoorSystem_PendingName[32];
extern int32_t Door_EnterCalls;

void GizmoLookupResetForTests();
