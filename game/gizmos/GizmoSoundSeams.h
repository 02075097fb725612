// What the level's sound list asks of the gizmo kinds before they exist: how
// many gizmos of the types that bring sounds a level holds. Each answers from GizmoSound_Answers,
// which holds "none" at start (tests fill it); a null set answers none as well.
#pragma once

#include <cstdint>

struct GizmoSet;

struct GizmoSoundAnswers {
    int32_t doors;       // gizmos of the door type
    int32_t creatures;   // creatures of kinds 16, 17 and 18 in the creature type
    int32_t pushBlocks;  // push blocks
    // Gizmos of the first named group's type, of the second and of the third
    // named type.
    int32_t namedTypes[3];
};
extern GizmoSoundAnswers GizmoSound_Answers;

int32_t Gizmos_DoorCount(const GizmoSet* set);
int32_t Gizmos_SoundCreatureCount(const GizmoSet* set);
int32_t Gizmos_PushBlockCount(const GizmoSet* set);
// `which` 0 to 2; 0 for any other.
int32_t Gizmos_NamedTypeCount(const GizmoSet* set, int32_t which);

void GizmoSoundSeamsResetForTests();
