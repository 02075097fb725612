/*
 * Answers the sound list's counts from one global record. The set is tested for null but never
 * read, so two different sets get the same numbers.
 */
#include "game/gizmos/GizmoSoundSeams.h"

constinit GizmoSoundAnswers GizmoSound_Answers = {};

int32_t Gizmos_DoorCount(const GizmoSet* set) { return set ? GizmoSound_Answers.doors : 0; }

int32_t Gizmos_SoundCreatureCount(const GizmoSet* set) {
    return set ? GizmoSound_Answers.creatures : 0;
}

int32_t Gizmos_PushBlockCount(const GizmoSet* set) {
    return set ? GizmoSound_Answers.pushBlocks : 0;
}

// The range test runs before the array read, so 3 or -1 gives 0 instead of indexing past the
// entries.
int32_t Gizmos_NamedTypeCount(const GizmoSet* set, int32_t which) {
    return set && which >= 0 && which < 3 ? GizmoSound_Answers.namedTypes[which] : 0;
}

void GizmoSoundSeamsResetForTests() { GizmoSound_Answers = {}; }
