/*
 * Stands in for character activation by noting each call in the seam log and answering with a
 * settable value; no character is touched.
 */
#include "game/characters/LACharSeams.h"

#include "game/gizmokinds/LAGizmoKindSeams.h"

int32_t LAChar_ActivateAnswer = 1;
QoVec LAChar_LastPosition = {};
int32_t LAChar_LastHadPosition = 0;

int32_t Char_ActivateByName(const char* name, const QoVec* position, int32_t useHeading,
                            int32_t heading) {
    LASeam_Note("Char_ActivateByName", nullptr, useHeading, heading, 0.0f, name);
    LAChar_LastHadPosition = position ? 1 : 0;
    // A null position is stored as zeros, so LAChar_LastHadPosition is needed to tell it from the
    // origin.
    LAChar_LastPosition = position ? *position : QoVec{};
    return LAChar_ActivateAnswer;
}

void Char_DeactivateByName(const char* name) {
    LASeam_Note("Char_DeactivateByName", nullptr, 0, 0, 0.0f, name);
}

void LACharSeamsResetForTests() {
    LAChar_ActivateAnswer = 1;
    LAChar_LastPosition = {};
    LAChar_LastHadPosition = 0;
}
