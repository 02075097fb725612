/*
 * Answers the camera's questions from one shared record, which the reset puts back to its
 * defaults.
 */
#include "game/builder/BuilderCameraSeams.h"

constinit BuilderCameraRecord Builder_CameraRecord = {};

int32_t Builder_ModeWord() { return Builder_CameraRecord.mode; }

int32_t Builder_FocusPoint(const GameObject*, QoVec* point) {
    const BuilderCameraRecord& r = Builder_CameraRecord;
    // On a zero answer the caller's point keeps its old value.
    if (r.focusResult != 0 && point)
        *point = r.focusPoint;
    return point ? r.focusResult : 0;
}

bool Builder_ClaimsCharacter(const GameObject* character, int32_t slot) {
    const BuilderCameraRecord& r = Builder_CameraRecord;
    // The sign test stops slot -1 from matching the unclaimed default of -1.
    return (character && r.claimed == character) || (slot >= 0 && r.claimedSlot == slot);
}

void BuilderCameraSeamsResetForTests() { Builder_CameraRecord = BuilderCameraRecord{}; }
